/*
 * Runs a person through being picked up, carried, let go and set down, and keeps picture, collider
 * and draw order in step with the posture. In each late update a press starts the carry, the carry
 * picks a target (a place that accepts the age, or a spot on the floor), and the release leaves
 * that target for the glide routine to approach. Posture changes pass through setPosture, which
 * moves the draw order and the collider over to the new picture. The static current, Characters
 * and AllItems lists are shared between all people and places, so creation and destruction must
 * keep them up to date. Once a released person arrives, overlapping people are sorted again by how
 * low they stand.
 */
#include "characters/character.h"

#include <algorithm>
#include <climits>

#include "characters/hands.h"
#include "core/draggable_item.h"
#include "core/drop_regions.h"
#include "core/mouse_over.h"
#include "core/scene_helpers.h"
#include "core/utilities.h"
#include "engine/render/camera.h"
#include "engine/scene/dump.h"
#include "engine/core/input.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "rewards/hearts_bar.h"

using namespace ph;

namespace {
// Both tables are indexed by enum value, so their order must follow the enumerators in the header.
constexpr const char* kAgeNames[] = {"Grownup", "Teen", "Kid", "Baby"};
constexpr const char* kInteractionNames[] = {"Standing", "Sitting", "Sleeping"};

// Takes an exact, case-sensitive name or its index. On an error the output keeps the value it had.
template <class E, size_t N>
void readNamedEnum(const json& j, E& out, FieldSink& s, const char* const (&names)[N]) {
    std::string all;
    for (size_t i = 0; i < N; ++i) all += (i ? ", " : "") + std::string(names[i]);
    if (j.is_string()) {
        for (size_t i = 0; i < N; ++i)
            if (j.get<std::string>() == names[i]) {
                out = static_cast<E>(i);
                return;
            }
        return s.error("expected one of " + all);
    }
    // The range is checked as long long before narrowing, so a huge number cannot wrap round into
    // a valid index. With four names, 3 is accepted and 4 is an error.
    if (j.is_number_integer() && j.get<long long>() >= 0 && j.get<long long>() < static_cast<long long>(N)) {
        out = static_cast<E>(j.get<int>());
        return;
    }
    s.error("expected one of " + all + " (or 0-" + std::to_string(N - 1) + ")");
}

// Gives null for a missing transform as well as a missing renderer, so callers may pass an unset
// anchor or a failed find.
SpriteRenderer* rendererOf(Transform* t) { return alive(t) ? t->gameObject().getComponent<SpriteRenderer>() : nullptr; }

int highestOrderIn(Transform& t) {
    // INT_MIN marks that no renderer was found, which is reported as 0 so that callers can add 1
    // without trouble.
    int best = INT_MIN;
    for (auto* s : t.gameObject().getComponentsInChildren<SpriteRenderer>()) best = std::max(best, s->sortingOrder);
    return best == INT_MIN ? 0 : best;
}
}  // namespace

const char* ageName(AllAges age) {
    int i = static_cast<int>(age);
    return i >= 0 && i < 4 ? kAgeNames[i] : "Grownup";
}

const char* interactionName(InteractionType type) {
    int i = static_cast<int>(type);
    return i >= 0 && i < 3 ? kInteractionNames[i] : "Standing";
}

namespace ph {
void Codec<AllAges>::read(const json& j, AllAges& a, FieldSink& s) { readNamedEnum(j, a, s, kAgeNames); }
void Codec<InteractionType>::read(const json& j, InteractionType& t, FieldSink& s) {
    readNamedEnum(j, t, s, kInteractionNames);
}
}  // namespace ph

// ---------------------------------------------------------------- life cycle

void Character::onCreate() {
    // The order given to the standing picture in the scene becomes the resting order, used again
    // whenever the person is over no place or region.
    if (auto* standing = rendererOf(Standing)) sortingOrder = standing->sortingOrder;
    currentState = Standing;
    // A separate object without a parent, so it stays put while the person glides towards it.
    // release() also knows the floor target by its missing parent.
    FloatingTarget = &world().createObject(name() + " Floor Target")->transform();
    // The offset from origin to feet is measured once, in local space, and later used to put the
    // feet on the floor.
    if (alive(Legs)) {
        Vec2 local = transform().inverseTransformPoint(Legs->position().xy());
        legsPos = {local.x, local.y, 0};
    }
    Characters.push_back(this);
    hands = gameObject().getComponentsInChildren<Hands>();
    collider = getComponent<BoxCollider2D>();
    // Stores the collider as fractions of the standing picture. A 50 by 100 box on a 100 by 200
    // picture gives 0.5 and 0.5. An empty picture is left out, as it would mean dividing by zero,
    // and colliderShaped_ then stays false so fitCollider does nothing.
    Bounds r = postureRect(Standing);
    if (collider && r.valid && r.size().x > 0 && r.size().y > 0) {
        Bounds c = collider->localBounds();
        colliderSize_ = {c.size().x / r.size().x, c.size().y / r.size().y};
        colliderCentre_ = {(c.center().x - r.min.x) / r.size().x, (c.center().y - r.min.y) / r.size().y};
        colliderShaped_ = true;
    }
}

void Character::onEnable() { startRoutine("moveToDestination", moveToDestination()); }

void Character::onDisable() {
    // onEnable starts the routine afresh, so it has to be stopped here or two glides would run at
    // once.
    stopRoutine("moveToDestination");
    // A character put away (into the picker) is no longer in anyone's hand.
    if (current == this) current = nullptr;
    dragging = false;
    // The target is kept, so an enabled person resumes the glide but without the sort on arrival.
    landing = false;
    targetScale = {1, 1, 1};
}

void Character::onDestroy() {
    if (current == this) current = nullptr;
    Characters.erase(std::remove(Characters.begin(), Characters.end(), this), Characters.end());
    // The floor target is not a child of the person, so it has to be destroyed separately.
    if (alive(FloatingTarget)) world().destroy(&FloatingTarget->gameObject());
    FloatingTarget = nullptr;
}

// After all per-frame work: grab, release, carry, then ease the scale.
void Character::onLateUpdate() {
    // The order matters: a press is carried in the same frame, and a release uses the target found
    // by the previous frame's carry, after which carry() does nothing.
    grab();
    release();
    carry();
    Vec3 s = transform().localScale();
    // The share is capped at 1 so that a frame longer than 1/8 second lands on the target scale
    // instead of overshooting it.
    transform().setLocalScale(lerp(s, targetScale, std::min(1.0f, Time::deltaTime * kScaleRate)));
}

// ---------------------------------------------------------------- pointer

void Character::grab() {
    // A press is ignored while an item is already in hand, so one pointer never carries both.
    if (!Input::pointerPressed() || DraggableItem::current) return;
    GameObject* under = MouseOver::instance ? MouseOver::instance->current : nullptr;
    if (!alive(under)) return;
    // The person's own object or one of the first two hands counts as a hit.
    bool mine = under == &gameObject();
    for (size_t i = 0; i < hands.size() && i < 2; ++i)
        if (alive(hands[i]) && under == &hands[i]->gameObject()) mine = true;
    if (!mine) return;
    transform().setParent(nullptr);
    // Lifted off a rocking seat, a person hangs upright again.
    transform().setRotation(0);
    Vec2 p = Zephlo::Utilities::MousePosition();
    // Taken after the parent and rotation are reset, because both change the local space that the
    // grab point is stored in.
    Vec2 local = transform().inverseTransformPoint(p);
    clickPos = {local.x, local.y, 0};
    dragging = true;
    current = this;
    landing = false;
    targetScale = {kCarriedScale, kCarriedScale, kCarriedScale};
    SoundManager::PlaySound(TouchSound);
}

void Character::release() {
    if (!Input::pointerReleased()) return;
    // The sound goes by the shared current, but landing goes by this person's own flag. Whichever
    // person updates first on a release plays the sound and clears current, so it plays once, and
    // the held person still lands when its turn comes later.
    bool wasHeld = dragging;
    dragging = false;
    if (alive(current) && alive(current->target)) {
        // The target can be a place itself, the parentless floor target, or a location directly
        // under a place. Each finds its sound differently.
        Transform* t = current->target;
        if (auto* place = t->gameObject().getComponent<CharacterInteractable>())
            place->PlaySound();
        else if (!t->parent())
            SoundManager::PlaySound(current->DropSound);  // the floor target
        else if (auto* owner = t->parent()->gameObject().getComponent<CharacterInteractable>())
            owner->PlaySound();
    }
    if (wasHeld && alive(target)) landing = true;
    // The carry kept the standing shape. With dragging now false, the collider takes the shape of
    // the posture the person was let go in.
    if (wasHeld) fitCollider(currentState);
    current = nullptr;
    targetScale = {1, 1, 1};
}

void Character::carry() {
    if (!dragging) return;
    Vec2 p = Zephlo::Utilities::MousePosition();
    Vec3 own = transform().position();
    // The grab point stays under the finger as the person grows in the hand:
    // the offset is the grab point's place on the body, scaled as the body is.
    Vec2 held = transform().transformPoint(clickPos.xy()) - own.xy();
    // A point grabbed 50 units right of the origin is 50 away at scale 1 and 56 at 1.12, so the
    // body moves 6 further left to keep it under the pointer. The depth is unchanged.
    transform().setPosition({p.x - held.x, p.y - held.y, own.z});
    int order = sortingOrder;
    bool matched = false;
    // There is no early exit: if several places match, the last one in AllItems sets the target
    // and the order.
    for (CharacterInteractable* place : CharacterInteractable::AllItems) {
        // A hidden place (furniture put away) takes no one.
        if (!alive(place) || !place->gameObject().activeInHierarchy() || !place->accepts(age)) continue;
        // The test is whether the place's own position lies inside the person's collider, not
        // whether the two pictures overlap.
        if (!collider || !collider->overlapPoint(place->transform().position().xy())) continue;
        // The method is found by a name built from kInteractionNames, Sitting giving SetSitting,
        // so the table and the method names must stay in step.
        invoke(std::string("Set") + interactionName(place->interaction), 0);
        target = alive(place->InteractionLocation) ? place->InteractionLocation : &place->transform();
        Vec2 local = transform().inverseTransformPoint(p);
        clickPos = {local.x, local.y, 0};
        auto* s = place->getComponent<SpriteRenderer>();
        // One above the place's picture. A place without a picture counts as 0, which gives 1.
        order = (s ? s->sortingOrder : 0) + 1;
        matched = true;
    }
    if (!matched) {
        SetStanding();
        target = nullptr;
        // With no legs or no region the target stays null, so a person let go here neither glides
        // nor lands.
        Transform* region = alive(Legs) ? DropRegions::FindClosest(&Legs->gameObject(), true, true) : nullptr;
        if (region) {
            placeFloorTarget(*region);
            target = FloatingTarget;
            order = 1 + highestOrderIn(*region);
        }
    }
    SetSortingOrder(order);
}

void Character::placeFloorTarget(Transform& region) {
    // Made again if the earlier target object has been destroyed.
    if (!alive(FloatingTarget)) FloatingTarget = &world().createObject(name() + " Floor Target")->transform();
    Vec3 own = transform().position();
    float x = own.x - legsPos.x;
    // The whole standing picture, at full size, comes to rest on the region,
    // not half beyond its end.
    if (Bounds r = postureRect(Standing); r.valid) x = DropRegions::keepInside(region, x, r.min.x, r.max.x);
    // Subtracting the foot offset puts the feet, not the origin, on the region: for a region at y
    // 100 and feet at -80, the origin goes to 180.
    FloatingTarget->setPosition({x, region.position().y - legsPos.y, own.z});
}

// ---------------------------------------------------------------- postures

SpriteRenderer* Character::postureImage() const { return rendererOf(currentState); }

// The check on currentState comes first because an unset Sitting or Sleeping would otherwise equal
// a null state and give the wrong name.
const char* Character::postureName() const {
    if (currentState && currentState == Sitting) return "Sitting";
    if (currentState && currentState == Sleeping) return "Sleeping";
    return "Standing";
}

void Character::SetStanding() { setPosture(Standing); }
void Character::SetSitting() { setPosture(Sitting); }
void Character::SetSleeping() { setPosture(Sleeping); }

// A null anchor, for a posture the person does not have, hides the other pictures and leaves the
// parts where they are.
void Character::setPosture(Transform* anchor) {
    SpriteRenderer* image = postureImage();
    // Read before the switch, since postureImage() follows currentState. It is given to the new
    // picture below, so a change of posture does not change the person's depth.
    int remembered = image ? image->sortingOrder : sortingOrder;
    for (Transform* t : {Standing, Sitting, Sleeping})
        if (alive(t)) t->gameObject().setActive(t == anchor);
    currentState = anchor;
    // The character's own parts (hands, mouth, heart) go where this posture
    // marks them: a child of the anchor with the same name.
    if (alive(anchor)) {
        for (Transform* part : transform().children()) {
            // The posture anchors are children too and must not be moved as if they were parts.
            if (part == Standing || part == Sitting || part == Sleeping) continue;
            if (Transform* mark = anchor->find(part->name())) {
                Vec3 m = mark->position();
                part->setPosition({m.x, m.y, part->position().z});
            }
        }
    }
    SetSortingOrder(remembered);
    // Carried, a person keeps the standing shape, so the places it is held
    // over do not change with the posture they ask for.
    fitCollider(dragging ? Standing : anchor);
}

// A posture picture's rectangle in the character's own space.
Bounds Character::postureRect(Transform* anchor) const {
    Bounds out;
    SpriteRenderer* image = rendererOf(anchor);
    const Sprite* picture = image ? image->picture() : nullptr;
    if (!picture) return out;
    // Going out to world space and back cancels the person's own position and scale, so the
    // rectangle is the same at rest and while enlarged in the hand. Without a picture the result
    // stays invalid, which callers check.
    for (Vec2 corner : {picture->localMin(), picture->localMax()})
        out.encapsulate(transform().inverseTransformPoint(image->transform().transformPoint(corner)));
    return out;
}

// A lying or sitting person is pressed where the picture is, not where the
// standing shape was.
void Character::fitCollider(Transform* anchor) {
    Bounds r = postureRect(anchor);
    if (!colliderShaped_ || !collider || !r.valid) return;
    Vec2 size = r.size();
    // Applies the stored fractions to this picture: fractions of 0.5 on a 120 by 150 picture give
    // a 60 by 75 box. The centre is measured from the picture's lower-left corner.
    Vec2 newSize{colliderSize_.x * size.x, colliderSize_.y * size.y};
    Vec2 newOffset{r.min.x + colliderCentre_.x * size.x, r.min.y + colliderCentre_.y * size.y};
    // A carry can set the posture every frame, so the collider is refreshed only when its shape
    // really changes.
    if (newSize == collider->size && newOffset == collider->offset) return;
    collider->size = newSize;
    collider->offset = newOffset;
    collider->refresh();
}

void Character::SetSortingOrder(int n) {
    SpriteRenderer* image = postureImage();
    // The anchor's direct children keep their distance from the picture: with the picture at 120
    // and a child at 122, setting 200 puts the child at 202. Without a picture old equals n, so
    // the children do not move.
    int old = image ? image->sortingOrder : n;
    if (image) image->sortingOrder = n;
    if (alive(currentState))
        for (Transform* part : currentState->children())
            if (auto* s = part->gameObject().getComponent<SpriteRenderer>()) s->sortingOrder = n + (s->sortingOrder - old);
    if (auto* heart = rendererOf(transform().find("Heart"))) heart->sortingOrder = n;
    Transform* root = alive(currentState) ? currentState->parent() : &transform();
    if (auto* own = rendererOf(root)) own->sortingOrder = n;
}

// Returns the highest order among the picture and its direct children, so it can exceed the number
// last passed to SetSortingOrder. One above it clears the whole person.
int Character::GetSortingOrder() const {
    SpriteRenderer* image = postureImage();
    int best = image ? image->sortingOrder : sortingOrder;
    if (alive(currentState))
        for (Transform* part : currentState->children())
            if (auto* s = part->gameObject().getComponent<SpriteRenderer>()) best = std::max(best, s->sortingOrder);
    return best;
}

void Character::SortCharacter() {
    SpriteRenderer* mine = postureImage();
    if (!mine) return;
    // The list includes this person, which changes nothing, as its own order is not below itself.
    for (Character* other : Characters) {
        if (!alive(other) || !other->gameObject().activeInHierarchy()) continue;
        SpriteRenderer* theirs = other->postureImage();
        if (!theirs) continue;
        Bounds mb = mine->bounds(), tb = theirs->bounds();
        if (!mb.intersects(tb)) continue;
        int a = other->GetSortingOrder();
        // The lower bottom edge goes in front, and on a tie the person being sorted does.
        if (mb.min.y <= tb.min.y && GetSortingOrder() < a) {
            // Never over the furniture this person stands behind.
            int order = std::min(a + 1, behindCap());
            // Orders are raised here and never lowered. Against someone at 130 with a cap of 125,
            // a person at 120 moves to 125, but with a cap of 119 stays at 120.
            if (order > GetSortingOrder()) SetSortingOrder(order);
        }
    }
}

// One below the lowest furniture this person stands behind (a table they
// stand at), or no limit.
int Character::behindCap() const {
    // INT_MAX means no limit, so the caller's min() then leaves its own number alone. Furniture at
    // 150 gives a cap of 149.
    int cap = INT_MAX;
    if (!alive(currentState)) return cap;
    for (zDepthItem* f : zDepthItem::AllItems) {
        if (!alive(f) || !f->gameObject().activeInHierarchy() || !f->IsOver(*currentState)) continue;
        if (auto* s = f->getComponent<SpriteRenderer>()) cap = std::min(cap, s->sortingOrder - 1);
    }
    return cap;
}

// Once a let-go character has arrived, whoever of two overlapping people
// stands lower on the screen is drawn in front.
void Character::sortAfterLanding() {
    SortCharacter();
    // The newly landed person goes first. The others are then sorted against its new order,
    // walking a copy of the list.
    for (Character* other : std::vector<Character*>(Characters))
        if (other != this && alive(other) && other->gameObject().activeInHierarchy()) other->SortCharacter();
}

// ---------------------------------------------------------------- picker and heart

void Character::DragFromMenu() {
    Vec2 p = Zephlo::Utilities::MousePosition();
    transform().setPosition({p.x, p.y, transform().position().z});
    Vec2 local = transform().inverseTransformPoint(p);
    clickPos = {local.x, local.y, 0};
    // Starts a carry without a press on the person, so the state that grab() would set is set
    // here. The origin was just put at the pointer, which makes the grab offset practically zero.
    dragging = true;
    current = this;
    landing = false;
    SetStanding();
    target = nullptr;
    if (auto* own = getComponent<SpriteRenderer>()) own->sortingOrder = sortingOrder;
    ShowHeart();
}

void Character::FallFromMenu(Vec3 pos) {
    SetStanding();
    target = nullptr;
    Transform* region = nullptr;
    if (Camera* cam = Camera::main()) {
        const World& w = world();
        Vec3 centre = cam->screenToWorldPoint({static_cast<float>(w.screenWidth / 2), static_cast<float>(w.screenHeight / 2)});
        // The region is the one closest to the middle of the screen, not to the drop position.
        region = DropRegions::FindClosest(centre, true, true);
    }
    // Must come before placeFloorTarget, which reads the person's x to choose where on the region
    // to land. Without a region the person simply stays here.
    transform().setPosition({pos.x, pos.y, transform().position().z});
    if (!region) return;
    placeFloorTarget(*region);
    target = FloatingTarget;
    landing = true;
    if (auto* own = getComponent<SpriteRenderer>()) own->sortingOrder = sortingOrder;
    SoundManager::PlaySound(DropSound);
}

void Character::ShowHeart() {
    // The clock is shared, so one person's heart holds back everyone's. It starts at -300, so at
    // time 0 the gap is exactly 300 and not yet enough, while any later time passes.
    if (!(Time::time - lastHeartTime > HeartTime)) return;
    lastHeartTime = Time::time;
    Transform* heart = transform().find("Heart");
    if (!heart) return;
    heart->gameObject().setActive(true);
    if (auto* h = heart->gameObject().getComponent<HeartOnCharacter>()) h->added = false;
}

// ---------------------------------------------------------------- glide

Routine Character::moveToDestination() {
    for (;;) {
        // While dragging, the pointer sets the position and the target is just remembered.
        if (alive(target) && !dragging) {
            Vec3 p = transform().position(), t = target->position();
            Vec3 goal{t.x, t.y, p.z};
            // Covers a share of the remaining way, about a sixth per frame at 60 frames a second,
            // so it slows down as it nears. The cap prevents overshooting on a long frame.
            transform().setPosition(lerp(p, goal, std::min(1.0f, Time::deltaTime * kGlideRate)));
            // The easing may never hit the goal exactly, so within one unit counts as arrived.
            // Clearing landing makes the sort run once, while the glide goes on and follows a
            // target that moves.
            if (landing && distance(transform().position().xy(), goal.xy()) < 1) {
                landing = false;
                sortAfterLanding();
            }
        }
        co_await nextFrame();
    }
}

// ---------------------------------------------------------------- places

void CharacterInteractable::onCreate() {
    // A place without a location of its own receives people at its own position.
    if (!InteractionLocation) InteractionLocation = &transform();
    AllItems.push_back(this);
}

void CharacterInteractable::onDestroy() {
    // The list holds plain pointers, so a destroyed place must leave it.
    AllItems.erase(std::remove(AllItems.begin(), AllItems.end(), this), AllItems.end());
}

bool CharacterInteractable::accepts(AllAges a) const {
    // An empty list of ages accepts no one.
    return std::find(SupportedAges.begin(), SupportedAges.end(), a) != SupportedAges.end();
}

void CharacterInteractable::PlaySound() { SoundManager::PlaySound(Sound); }

// ---------------------------------------------------------------- registration

namespace {
json pathOf(const Transform* t) { return Codec<Transform*>::write(alive(t) ? t : nullptr); }
}  // namespace

PH_COMPONENT(Character) {
    t.field("Standing", &Character::Standing);
    t.field("Sitting", &Character::Sitting);
    t.field("Sleeping", &Character::Sleeping);
    t.field("Legs", &Character::Legs);
    // State that the carry and the glide work out is exposed read-only, so a scene can set the
    // anchors, age and sounds but not these.
    t.readOnly("currentState", [](const Character& c) { return pathOf(c.currentState); });
    t.field("age", &Character::age);
    t.field("TouchSound", &Character::TouchSound);
    t.field("DropSound", &Character::DropSound);
    t.readOnly("hands", [](const Character& c) {
        json a = json::array();
        // A destroyed hand is written as null rather than skipped, so the others keep their index.
        for (Hands* h : c.hands) a.push_back(alive(h) ? pathOf(&h->transform()) : json(nullptr));
        return a;
    });
    t.readOnly("target", [](const Character& c) { return pathOf(c.target); });
    t.readOnly("posture", [](const Character& c) { return json(c.postureName()); });
    t.readOnly("dragging", [](const Character& c) { return json(c.isDragging()); });
    t.readOnly("sortingOrder", [](const Character& c) { return json(c.restingOrder()); });
    t.readOnly("clickPos", [](const Character& c) { return Codec<Vec3>::write(c.grabOffset()); });
    t.readOnly("targetScale", [](const Character& c) { return Codec<Vec3>::write(c.scaleGoal()); });
    t.method("SetStanding", &Character::SetStanding);
    t.method("SetSitting", &Character::SetSitting);
    t.method("SetSleeping", &Character::SetSleeping);
    t.method("SetSortingOrder", &Character::SetSortingOrder);
    t.method("SortCharacter", &Character::SortCharacter);
    t.method("DragFromMenu", &Character::DragFromMenu);
    t.method("ShowHeart", &Character::ShowHeart);
}

PH_COMPONENT(CharacterInteractable) {
    t.field("interaction", &CharacterInteractable::interaction);
    t.field("InteractionLocation", &CharacterInteractable::InteractionLocation);
    t.field("SupportedAges", &CharacterInteractable::SupportedAges);
    t.field("Sound", &CharacterInteractable::Sound);
    t.method("PlaySound", &CharacterInteractable::PlaySound);
}

namespace {
// Each person's posture in the dump, beside its position.
[[maybe_unused]] const bool kDumpPosture = [] {
    // Runs during static initialisation, and the constant exists to trigger it. Objects without a
    // Character get no posture entry.
    DumpHooks::extras.push_back([](GameObject& g, json& o) {
        if (auto* c = g.getComponent<Character>()) o["posture"] = c->postureName();
    });
    return true;
}();
}  // namespace
