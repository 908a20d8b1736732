/*
 * Lets the pointer pick up, carry and drop items, and puts them back at their start on a reset.
 * The shared pointer current names the held item, and the update of that item moves it with the
 * pointer until the release. A drop finds a region, raises the item's sort order above what lies
 * there, makes it the region's child and starts a routine that glides it to target over the next
 * frames. The sort order methods shift an item's sprites together, so that their order among
 * themselves survives.
 */
#include "core/draggable_item.h"

#include <algorithm>
#include <functional>

#include "characters/character.h"
#include "characters/hands.h"
#include "core/drop_regions.h"
#include "core/item_states.h"
#include "core/tag_manager.h"
#include "core/mouse_over.h"
#include "core/utilities.h"
#include "engine/scene/dump.h"
#include "engine/core/input.h"
#include "engine/physics/physics.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

using namespace ph;

namespace {
// Looks at direct children only. Falling back to the item itself means the three points set in
// onCreate are not null even when an item has no such child.
Transform* childOrSelf(Transform& t, const char* name) {
    for (Transform* c : t.children())
        if (c->name() == name) return c;
    return &t;
}

// An inactive object ends the descent, so nothing below it is collected either.
void collectSprites(Transform& t, std::vector<SpriteRenderer*>& out) {
    if (!t.gameObject().activeInHierarchy()) return;
    for (auto* s : t.gameObject().getComponents<SpriteRenderer>()) out.push_back(s);
    for (Transform* c : t.children()) collectSprites(*c, out);
}
}  // namespace

// ---------------------------------------------------------------- life cycle

void DraggableItem::onCreate() {
    FallDownRotation = childOrSelf(transform(), "FallPoint");
    SelectedRotation = childOrSelf(transform(), "SelectedPoint");
    InHandsPoint = childOrSelf(transform(), "HandsPoint");
}

// Records the position, order, rotation and parent that ResetItem returns to. The parent is also
// where selectThis puts the item when it is picked up.
void DraggableItem::onStart() {
    startPos = transform().position();
    auto* own = getComponent<SpriteRenderer>();
    sortingOrder = own ? own->sortingOrder : 0;
    startRotation = transform().rotation();
    defaultParent = transform().parent();
    AllItems.push_back(this);
}

// Both current and AllItems are shared by all items and hold plain pointers, so the item must
// leave them before it goes.
void DraggableItem::onDestroy() {
    if (current == this) current = nullptr;
    AllItems.erase(std::remove(AllItems.begin(), AllItems.end(), this), AllItems.end());
}

void DraggableItem::onUpdate() {
    // Selection: a press on this item picks up the first item it carries, or itself.
    if (!current && Input::pointerPressed() && MouseOver::instance && MouseOver::instance->current == &gameObject() &&
        !Character::current) {
        // Pressing a loaded item takes what it carries first, one per press; the item itself can
        // be picked up once it is empty. It is taken out of the list in case the search returns it
        // too.
        std::vector<DraggableItem*> inside = gameObject().getComponentsInChildren<DraggableItem>();
        inside.erase(std::remove(inside.begin(), inside.end(), this), inside.end());
        (inside.empty() ? this : inside.front())->selectThis();
    }
    if (current != this) {
        // Clearing the lift while not held makes the first carried frame follow the pointer
        // without it; kLift applies from the next frame.
        UpPos = 0;
        return;
    }
    if (Input::pointerReleased()) {
        current = nullptr;  // before any message, so receivers see nothing held
        GameObject* under = MouseOver::instance ? MouseOver::instance->current : nullptr;
        // An Interactable receives the item's transform through DoAction, and no drop region is
        // searched for in that case.
        if (alive(under) && under->tag == "Interactable")
            under->sendMessage("DoAction", Arg{&transform()});
        else
            FindDropRegionDown();
        setTrigger(false);
        UpPos = kLift;
        return;
    }
    Vec2 p = Zephlo::Utilities::MousePosition();
    transform().setPosition({p.x, p.y, transform().position().z});
    // The lift grows with the clock in the first ten seconds of a game.
    float t = std::min(1.0f, 0.1f * Time::time);
    // The position was just set afresh from the pointer, so the lift doesn't add up from frame to
    // frame. Four seconds into the game t is 0.4, and from ten seconds on the lift is full.
    transform().setLocalPosition(transform().localPosition() + Vec3{0, UpPos * t, 0});
    UpPos = kLift;
}

// ---------------------------------------------------------------- operations

void DraggableItem::setTrigger(bool on) {
    if (auto* c = getComponent<Collider2D>()) c->setTrigger(on);
}

void DraggableItem::selectThis() {
    // Taken mid-fall, it no longer heads for where it was falling to.
    stopRoutine("moveToDestination");
    current = this;
    setTrigger(true);
    // The lowest sprite lands on kHeldOrder, so the item's other sprites lie at or above it.
    setSortingOrderFromLowest(kHeldOrder);
    Transform* parent = transform().parent();
    // SetInHandsPoint gave the item the hand's z; taking it out of the hands puts it back to 0.
    if (parent && parent->gameObject().getComponent<Hands>()) {
        Vec3 p = transform().position();
        transform().setPosition({p.x, p.y, 0});
    }
    transform().setParent(alive(defaultParent) ? defaultParent : nullptr);
    SetSelectedRotation();
}

// Ends the carry without looking for a drop region: the item stays where it is and the caller
// places it, as a towel does on its rail.
void DraggableItem::DeselectItem() {
    current = nullptr;
    setTrigger(false);
}

// Drops the item at the pointer. It must be active before the rest runs, since an inactive item
// yields no sprites to the order search and SetFallDownRotation skips an inactive point. The last
// call turns the item even when no region was found and dropOnto didn't run.
void DraggableItem::DropItem() {
    current = nullptr;
    Vec2 p = Zephlo::Utilities::MousePosition();
    transform().setPosition({p.x, p.y, transform().position().z});
    gameObject().setActive(true);
    FindDropRegion();
    setTrigger(false);
    SetFallDownRotation();
}

// Like DropItem, but the search starts from where the item is, not from the pointer.
void DraggableItem::DropItemDown() {
    current = nullptr;
    gameObject().setActive(true);
    FindDropRegionDown();
    setTrigger(false);
    SetFallDownRotation();
}

void DraggableItem::DropItemFromPosition(Vec3 pos) {
    transform().setPosition({pos.x, pos.y, transform().position().z});
    DropItemDown();
}

void DraggableItem::dropOnto(Transform& region, bool keepOwnZ) {
    transform().setParent(nullptr);
    // Without a parent the local scale is the world scale, so this clears whatever scaling the
    // item had under its old parent.
    transform().setLocalScale({1, 1, 1});
    transform().setParent(&region);
    Vec3 p = transform().position(), r = region.position();
    // The item falls straight down: it keeps its x and takes the region's y.
    target = {p.x, r.y, keepOwnZ ? p.z : r.z};
    // Let go at a region's end, the item lands wholly on it.
    if (auto* own = getComponent<SpriteRenderer>(); own && own->picture()) {
        Bounds b = own->bounds();
        // The edges are passed as offsets from the item's position: at x 100 with bounds from 70
        // to 140 they are -30 and 40.
        target.x = DropRegions::keepInside(region, p.x, b.min.x - p.x, b.max.x - p.x);
    }
    startGlide();
    SetFallDownRotation();
}

void DraggableItem::FindDropRegion() {
    Vec2 pw = Zephlo::Utilities::MousePosition();
    Vec3 probe{pw.x, pw.y, 0};
    GameObject* under = MouseOver::instance ? MouseOver::instance->current : nullptr;
    const std::string& n = name();
    // Over a person, other items fall to the person's feet, while one with "Plate" or "plate" in
    // its name is searched for from the pointer's own height.
    if (alive(under) && n.find("Plate") == std::string::npos && n.find("plate") == std::string::npos) {
        if (auto* ch = under->getComponent<Character>(); ch && ch->postureImage())
            probe.y = ch->postureImage()->bounds().min.y;  // fall to the floor at that person's feet
    }
    Transform* region = DropRegions::FindClosest(probe, true, false);
    if (!region) return;
    // The item itself is left out of the count, as it may already lie on this region. If the
    // others reach 12 and it has 13, it gets 13 again instead of climbing with each drop.
    setSortingOrder(getHighestSortingOrder(*region, this) + 1);
    dropOnto(*region, false);
}

void DraggableItem::FindDropRegionDown() {
    Transform* region = DropRegions::FindClosest(transform().position(), true, false);
    if (!region) return;
    // Here the lowest sprite goes above the region's contents, whereas FindDropRegion places the
    // item's own sprite there and lets its children keep their distance to it.
    setSortingOrderFromLowest(getHighestSortingOrder(*region, this) + 1);
    dropOnto(*region, true);
}

// Stopping the earlier glide first keeps two of them from moving the item at once. selectThis and
// ResetItem stop it by the same name.
void DraggableItem::startGlide() {
    stopRoutine("moveToDestination");
    startRoutine("moveToDestination", moveToDestination());
}

Routine DraggableItem::moveToDestination() {
    for (;;) {
        if (distance(transform().position(), target) <= kSnapDistance) co_return;
        if (current != this) {
            Vec3 p = transform().position();
            // Each frame covers a share of the remaining way, so the glide slows towards the end:
            // with a share of 0.25, a gap of 80 shrinks to 60, then 45. The cap at 1 keeps a long
            // frame from overshooting, and the snap below ends an approach that would otherwise
            // only get nearer.
            Vec3 next = p + (target - p) * std::min(1.0f, kGlideRate * Time::deltaTime);
            if (distance(next, target) <= kSnapDistance) next = target;
            transform().setPosition(next);
        }
        co_await nextFrame();
    }
}

Routine DraggableItem::fadeIn() {
    // Ease out: quick at first, settling gently at full opacity.
    const float duration = 1.5f;
    for (float t = 0; t < duration; t += Time::deltaTime) {
        // Halfway through, at 0.75 seconds, the opacity is already 0.75.
        float k = 1 - (1 - t / duration) * (1 - t / duration);
        for (auto* s : sprites()) s->color.a = k;
        co_await nextFrame();
    }
    // The loop ends before it writes a value for the full duration, so the last step to 1 is made
    // here.
    for (auto* s : sprites()) s->color.a = 1;
}

void DraggableItem::ResetItem(bool fade) {
    // A glide still running would pull the item away from its start again.
    stopRoutine("moveToDestination");
    transform().setPosition(startPos);
    setSortingOrderFromLowest(sortingOrder);
    // An inactive item gets only its position and sort order back; its looks, parent, rotation and
    // children are left alone.
    if (!gameObject().activeInHierarchy()) return;
    // Looks go back to their first picture and the tag list to its defaults.
    bool restored = false;
    if (auto* multi = getComponent<MultiItemStates>()) {
        multi->setDefaultState();
        restored = true;
    } else if (auto* single = getComponent<ItemStates>()) {
        single->setDefaultState();
        restored = true;
    }
    if (restored)
        if (auto* tags = getComponent<TagManager>()) tags->Reset();
    if (fade) {
        for (auto* s : sprites()) s->color = {1, 1, 1, 0};
        stopRoutine("fadeIn");
        startRoutine("fadeIn", fadeIn());
    }
    transform().setParent(alive(defaultParent) ? defaultParent : nullptr);
    gameObject().sendMessage("Reset");
    // Runs over a copy, because a child's own reset can move it to another parent and so change
    // the list being walked.
    for (Transform* child : std::vector<Transform*>(transform().children())) {
        if (auto* item = child->gameObject().getComponent<DraggableItem>()) item->ResetItem(fade);
        if (child->gameObject().activeInHierarchy()) child->gameObject().sendMessage("Reset");
    }
    // startRotation was read as a world rotation, so it is set once the parent is in place.
    transform().setRotation(startRotation);
}

// Moves the item so that its HandsPoint lies on the hand, at the hand's z. With the item at x 100,
// its point at 110 and the hand at 300, the offset is -10 and the item goes to 290.
void DraggableItem::SetInHandsPoint(Transform& hand) {
    Vec3 anchor = InHandsPoint->position();
    Vec3 offset = transform().position() - anchor;
    Vec3 h = hand.position();
    Vec3 p = Vec3{h.x, h.y, transform().position().z} + offset;
    transform().setPosition({p.x, p.y, h.z});
    // Turning about the point keeps it on the hand. A point at 30 and an item at 10 give a turn of
    // 20. An item that is its own point gets no turn.
    float turn = InHandsPoint->localRotation() - transform().localRotation();
    transform().rotateAround(InHandsPoint->position(), turn);
}

// The point's local rotation becomes the item's world rotation; an inactive point leaves the item
// as it is turned.
void DraggableItem::SetFallDownRotation() {
    if (FallDownRotation && FallDownRotation->gameObject().activeInHierarchy())
        transform().setRotation(FallDownRotation->localRotation());
}

void DraggableItem::SetSelectedRotation() {
    if (SelectedRotation && SelectedRotation->gameObject().activeInHierarchy())
        transform().setRotation(SelectedRotation->localRotation());
}

// Leaves the shared list and current at once, without waiting for onDestroy, which can repeat both
// steps with no effect.
void DraggableItem::Destroy() {
    AllItems.erase(std::remove(AllItems.begin(), AllItems.end(), this), AllItems.end());
    if (current == this) current = nullptr;
    world().destroy(&gameObject());
}

// ---------------------------------------------------------------- sort orders

std::vector<SpriteRenderer*> DraggableItem::sprites() const {
    std::vector<SpriteRenderer*> out;
    collectSprites(transform(), out);
    return out;
}

// Puts the item's own sprite on n and keeps the distance of its direct children: own 5 and child 7
// moved to 20 become 20 and 22. Deeper sprites are not touched. Without an own sprite, the
// children are shifted from 0.
void DraggableItem::setSortingOrder(int n) {
    auto* own = getComponent<SpriteRenderer>();
    int a = own ? own->sortingOrder : 0;
    if (own) own->sortingOrder = n;
    for (Transform* c : transform().children())
        if (auto* s = c->gameObject().getComponent<SpriteRenderer>()) s->sortingOrder = n + s->sortingOrder - a;
}

namespace {
// Shifts every sprite so that the first after sorting lands on n.
void shiftFrom(std::vector<SpriteRenderer*> list, int n, bool lowest) {
    if (list.empty()) return;
    std::stable_sort(list.begin(), list.end(), [lowest](SpriteRenderer* a, SpriteRenderer* b) {
        return lowest ? a->sortingOrder < b->sortingOrder : a->sortingOrder > b->sortingOrder;
    });
    // Copied before the loop, which changes this very sprite first.
    int a = list.front()->sortingOrder;
    // Orders 3, 5 and 8 moved to 20 become 20, 22 and 25 from the lowest, or 15, 17 and 20 from
    // the highest.
    for (auto* s : list) s->sortingOrder = n + s->sortingOrder - a;
}
}  // namespace

// The sprites to shift: an inactive item still carries its own picture's order along.
std::vector<SpriteRenderer*> DraggableItem::spritesWithOwn() const {
    auto list = sprites();
    if (auto* own = getComponent<SpriteRenderer>(); own && std::find(list.begin(), list.end(), own) == list.end())
        list.push_back(own);
    return list;
}

void DraggableItem::setSortingOrderFromLowest(int n) { shiftFrom(spritesWithOwn(), n, true); }

void DraggableItem::setSortingOrderFromHighest(int n) { shiftFrom(spritesWithOwn(), n, false); }

// Counts active sprites only and returns 0 when there are none, as does its counterpart for the
// highest.
int DraggableItem::getLowestSortingOrder() const {
    auto list = sprites();
    int best = list.empty() ? 0 : list.front()->sortingOrder;
    for (auto* s : list) best = std::min(best, s->sortingOrder);
    return best;
}

int DraggableItem::getHighestSortingOrder() const {
    auto list = sprites();
    int best = list.empty() ? 0 : list.front()->sortingOrder;
    for (auto* s : list) best = std::max(best, s->sortingOrder);
    return best;
}

// Gives the highest order among what lies on t, leaving out the sprites of except. The order of
// t's own sprite counts only when nothing else is there: own 10 with children 4 and 7 gives 7, and
// 10 without them.
int DraggableItem::getHighestSortingOrder(Transform& t, const DraggableItem* except) {
    std::vector<SpriteRenderer*> list;
    collectSprites(t, list);
    if (except && &except->transform() != &t) {
        auto own = except->sprites();
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](SpriteRenderer* s) { return std::find(own.begin(), own.end(), s) != own.end(); }),
                   list.end());
    }
    auto* own = t.gameObject().getComponent<SpriteRenderer>();
    int ownOrder = own ? own->sortingOrder : 0;
    std::vector<int> orders;
    for (auto* s : list) orders.push_back(s->sortingOrder);
    std::sort(orders.begin(), orders.end(), std::greater<>());
    if (own) {
        // Removes a single entry, so another sprite with the same order as t's own still counts.
        auto it = std::find(orders.begin(), orders.end(), ownOrder);
        if (it != orders.end()) orders.erase(it);
    }
    return orders.empty() ? ownOrder : orders.front();
}

// Among overlapping items on one region, the one standing lower must be drawn in front. If this
// item reaches 12 and a lower neighbour starts at 12, the neighbour is moved up to start at 13.
// The held item keeps its order.
void DraggableItem::reorderItemsOnDropRegion() {
    Transform* parent = transform().parent();
    if (!parent || !parent->gameObject().getComponent<DropRegions>()) return;
    auto* mine = getComponent<Collider2D>();
    if (!mine) return;
    for (Transform* child : parent->children()) {
        auto* d = child->gameObject().getComponent<DraggableItem>();
        auto* dc = child->gameObject().getComponent<Collider2D>();
        if (!d || d == this || !dc) continue;
        if (d == current || this == current) continue;
        if (!dc->bounds().intersects(mine->bounds())) continue;
        if (child->position().y >= transform().position().y) continue;
        if (getHighestSortingOrder() >= d->getLowestSortingOrder()) d->setSortingOrderFromLowest(getHighestSortingOrder() + 1);
    }
}

// ---------------------------------------------------------------- registration

PH_COMPONENT(DraggableItem) {
    t.readOnly("startPos", [](const DraggableItem& d) { return Codec<Vec3>::write(d.startPos); });
    t.readOnly("sortingOrder", [](const DraggableItem& d) { return d.sortingOrder; });
    t.readOnly("startRotation", [](const DraggableItem& d) { return d.startRotation; });
    // The parent may have been destroyed since onStart, so it is written only while alive.
    t.readOnly("defaultParent", [](const DraggableItem& d) { return Codec<Transform*>::write(alive(d.defaultParent) ? d.defaultParent : nullptr); });
    t.readOnly("target", [](const DraggableItem& d) { return Codec<Vec3>::write(d.target); });
    t.readOnly("UpPos", [](const DraggableItem& d) { return d.upPos(); });
    t.method("selectThis", &DraggableItem::selectThis);
    t.method("DeselectItem", &DraggableItem::DeselectItem);
    t.method("DropItem", &DraggableItem::DropItem);
    t.method("DropItemDown", &DraggableItem::DropItemDown);
    t.method("FindDropRegion", &DraggableItem::FindDropRegion);
    t.method("FindDropRegionDown", &DraggableItem::FindDropRegionDown);
    t.method("ResetItem", &DraggableItem::ResetItem);
    t.method("SetFallDownRotation", &DraggableItem::SetFallDownRotation);
    t.method("SetSelectedRotation", &DraggableItem::SetSelectedRotation);
    t.method("Destroy", &DraggableItem::Destroy);
}

namespace {
// The constant exists to run this function during static initialisation, which installs both hooks
// without a call from elsewhere.
[[maybe_unused]] const bool kDumpHeld = [] {
    DumpHooks::heldItem = []() -> GameObject* {
        return alive(DraggableItem::current) ? &DraggableItem::current->gameObject() : nullptr;
    };
    DumpHooks::heldCharacter = []() -> GameObject* {
        return alive(Character::current) ? &Character::current->gameObject() : nullptr;
    };
    return true;
}();
}  // namespace
