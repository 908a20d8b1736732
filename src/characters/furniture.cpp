/*
 * Turns the release of a dragged person into lying, sitting, sliding or bouncing. Each component
 * polls releasedPerson() in its own onUpdate, tests the person's position (for the trampoline, the
 * feet) against its collider, and then sets what it needs of posture, sort order, position and
 * target. Bed and Slide remember one person in character, Chair remembers no one, and Trampoline
 * keeps two parallel vectors that onFixedUpdate advances. The polling needs Character::current to
 * still name the person on the release frame, so these updates have to run before whatever clears
 * it.
 */
#include "characters/furniture.h"

#include <algorithm>
#include <cmath>

#include "characters/hands.h"
#include "core/drop_regions.h"
#include "core/mouse_over.h"
#include "core/scene_helpers.h"
#include "engine/audio/audio.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/render/sprite.h"

using namespace ph;

namespace {

// The held person, on the frame the pointer lets go of them; else none.
Character* releasedPerson() {
    return Input::pointerReleased() && alive(Character::current) ? Character::current : nullptr;
}

// Only x and y count, so a person's depth makes no difference. A missing area contains no one,
// which spares callers a check of their own.
bool contains(const Collider2D* area, const Character& c) {
    return alive(area) && area->overlapPoint(c.transform().position().xy());
}

// Furniture decides the posture on the release: a switch the carry scheduled
// for its last frame (the place hovered over) would run after it and undo it.
void takeOver(Character& c) {
    // Scheduled calls are cancelled by name, so these strings have to match the ones used when
    // scheduling. All three go, because the pending posture need not be the one the furniture is
    // about to set.
    for (const char* posture : {"SetStanding", "SetSitting", "SetSleeping"}) c.cancelInvoke(posture);
}

// Stays where it was put: the glide routine has nowhere else to go.
void stayPut(Character& c) { c.target = &c.transform(); }

// Looks at the component's own picture first, then at that of its direct parent and no further up.
// With no picture in either place the order counts as 0.
int orderOf(const Component& c) {
    if (auto* s = c.getComponent<SpriteRenderer>()) return s->sortingOrder;
    const Transform* up = c.transform().parent();
    auto* s = up ? up->gameObject().getComponent<SpriteRenderer>() : nullptr;
    return s ? s->sortingOrder : 0;
}

// Unlike the overload for components, this one does not fall back to the parent.
int orderOf(const GameObject* g) {
    auto* s = alive(g) ? g->getComponent<SpriteRenderer>() : nullptr;
    return s ? s->sortingOrder : 0;
}

// The assigned field wins over a child named "Legs". The result can be null, so callers have to
// test it.
Transform* legsOf(const Character& c) {
    if (alive(c.Legs)) return c.Legs;
    return c.transform().find("Legs");
}

// Moves the person in x and y only and keeps their own z, so that being placed does not change
// their depth.
void placeAt(Character& c, Vec3 spot) {
    Vec3 own = c.transform().position();
    c.transform().setPosition({spot.x, spot.y, own.z});
}

}  // namespace

// ---------------------------------------------------------------- bed

std::string Bed::missingPart() const {
    // The first gap found is the one that gets logged. Only an empty list of sitting places counts
    // as missing; dead entries pass here and are skipped in freeSittingPlace().
    if (!alive(target)) return "target";
    if (!alive(blanked)) return "blanked";
    if (!alive(bedCollider)) return "bedCollider";
    if (sittingPositions.empty()) return "sittingPositions";
    return "";
}

// An empty list supports no age, and then a newcomer released on the bed can at best get a place
// on the edge.
bool Bed::SupportigAge(AllAges age) const {
    return std::find(SupportedAges.begin(), SupportedAges.end(), age) != SupportedAges.end();
}

bool Bed::SupportigAge(const Character* c) const { return alive(c) && SupportigAge(c->age); }

int Bed::blanketOrder() const { return orderOf(blanked); }

// Occupancy is not stored but worked out from the characters' targets on each call, so a place is
// free again as soon as its sitter gets another target. The person asked for is left out of the
// count and may therefore get their own place back.
Transform* Bed::freeSittingPlace(const Character* forWhom) const {
    for (Transform* place : sittingPositions) {
        if (!alive(place)) continue;
        bool taken = std::any_of(Character::Characters.begin(), Character::Characters.end(), [&](Character* c) {
            // Someone put away into the picker no longer sits anywhere.
            return c != forWhom && alive(c) && c->gameObject().activeInHierarchy() && c->target == place;
        });
        if (!taken) return place;
    }
    return nullptr;
}

void Bed::onStart() { startRoutine("startUp", startUp()); }

Routine Bed::startUp() {
    // Hidden before the wait, so a bed with nobody to add starts uncovered.
    if (alive(blanked)) blanked->setActive(false);
    // The person is moved only at the end of the frame, after the ordinary steps of that frame
    // have had their turn at them.
    co_await endOfFrame();
    // Having nobody to add is a normal setup and is not logged.
    if (!alive(CharacterToAddOnStart)) co_return;
    if (std::string missing = missingPart(); !missing.empty()) {
        // The flag is shared with release(), so a bed logs a missing part once, whichever of the
        // two meets it first.
        if (!reported) Log::line("Bed " + name() + " has no " + missing + "; " + CharacterToAddOnStart->name() + " stays up");
        reported = true;
        co_return;
    }
    addCharacter(CharacterToAddOnStart);
    // addCharacter() leaves the target alone. Without this the person would still have their old
    // target and could glide out of the bed towards it.
    stayPut(*CharacterToAddOnStart);
    SoundManager::StopSound(sound);  // the snoring goes on
}

// Clears a lost sleeper before looking at the hand, so a person released in the same frame finds
// the bed empty. The pointer handed to removeCharacter() may be dead here; that method only tests
// it for null and must not dereference it.
void Bed::onUpdate() {
    // The sleeper put away into the picker (or gone) leaves the bed empty.
    if (character && (!alive(character) || !character->gameObject().activeInHierarchy())) removeCharacter(character);
    if (!alive(Character::current)) return;
    if (Input::pointerHeld()) SoundManager::StopSound(SnoringSound);
    if (Character* held = releasedPerson()) release(held);
}

void Bed::release(Character* held) {
    if (std::string missing = missingPart(); !missing.empty()) {
        // A bed set up without its parts takes no one; say so once.
        if (!reported) Log::line("Bed " + name() + " has no " + missing + "; it takes no one");
        reported = true;
        return;
    }
    // A release away from the bed matters only for its own sleeper, whose leaving uncovers and
    // empties it.
    if (!contains(bedCollider, *held)) {
        if (held == character) removeCharacter(held);
        return;
    }
    Transform* place = freeSittingPlace(held);
    switch (choose(alive(character), held == character, SupportigAge(held), place != nullptr)) {
        case Choice::PutToBed:
            addCharacter(held);
            stayPut(*held);
            break;
        case Choice::SitOnEdge:
            takeOver(*held);
            // The person is not moved here. The target tells them where to go and at the same time
            // marks the place as taken for freeSittingPlace(). With a blanket order of 20, a place
            // with z 3 gives the sitter order 18, behind the blanket, and one with z 0 gives 21,
            // in front of it.
            held->target = place;
            held->SetSitting();
            // A place's z says how far behind the blanket's front the sitter is drawn.
            held->SetSortingOrder(edgeOrder(blanketOrder(), place->localPosition().z));
            break;
        case Choice::Nothing: break;  // a full bed: the person's own release decides
    }
}

// The sleeper may lie down again without an age test, so a person added at the start can be put
// back whatever their age. For example, with someone else asleep the newcomer gets the edge if a
// place is left, and nothing otherwise.
Bed::Choice Bed::choose(bool hasSleeper, bool isTheSleeper, bool ageSupported, bool edgePlaceLeft) {
    if ((!hasSleeper && ageSupported) || isTheSleeper) return Choice::PutToBed;
    return edgePlaceLeft ? Choice::SitOnEdge : Choice::Nothing;
}

bool Bed::sleepsUnderBlanket(AllAges age, bool babySupported, bool grownUpSit) {
    switch (age) {
        case AllAges::Baby: return babySupported;
        case AllAges::Teen:
        case AllAges::Kid: return true;
        case AllAges::Grownup: return !grownUpSit;
    }
    // Reached only by a value outside the listed ages.
    return true;
}

// Expects the bed to be empty or current to be its sleeper already, which choose() ensures for
// releases, because an earlier sleeper is replaced without being removed. Callers follow up with
// stayPut().
void Bed::addCharacter(Character* current) {
    if (!alive(current) || !alive(target)) return;
    character = current;
    takeOver(*current);
    current->SetSortingOrder(orderOf(*this) + 1);
    placeAt(*current, target->transform().position());
    // With the bed's picture at order 10 and the blanket at 12, a sleeper gets 11, between the
    // two, while someone sitting up gets 13, in front of both. Only the sleeping branch shows the
    // blanket.
    if (sleepsUnderBlanket(current->age, SupportigAge(AllAges::Baby), GrownUpSit)) {
        current->SetSleeping();
        if (alive(blanked)) blanked->setActive(true);
        current->SetSortingOrder(orderOf(*this) + 1);
    } else {
        current->SetSitting();
        current->SetSortingOrder(blanketOrder() + 1);
    }
    SoundManager::PlaySound(sound);
    SoundManager::PlaySound(SnoringSound);
    // Both hands let go of what they hold. A person without one of these children, or without a
    // Hands component on it, is skipped for that side.
    for (const char* side : {"LeftHand", "RightHand"})
        if (Transform* hand = current->transform().find(side))
            if (auto* h = hand->gameObject().getComponent<Hands>()) h->DropItems();
}

// The argument is not compared with the sleeper: a call with any non-null pointer empties the bed,
// so callers have to make sure it is the right person. Posture, position and target stay as they
// are.
void Bed::removeCharacter(Character* current) {
    if (!current) return;
    if (alive(blanked)) blanked->setActive(false);
    character = nullptr;
    SoundManager::StopSound(SnoringSound);
}

// ---------------------------------------------------------------- chair

void Chair::onEnable() {
    // The seat's area may sit on a child off the hit-tested layers.
    if (!collider2d) collider2d = gameObject().getComponentInChildren<Collider2D>();
    // onUpdate() repeats this fallback for a seat point that is destroyed later.
    if (!target) target = &transform();
}

// No occupant is recorded, so a second person released over the chair is seated just like the
// first. The position is left alone; the target alone says where the sitter belongs.
void Chair::onUpdate() {
    Character* held = releasedPerson();
    if (!held || !contains(collider2d, *held)) return;
    takeOver(*held);
    held->SetSitting();
    held->SetSortingOrder(orderOf(*this) + 1);
    held->target = alive(target) ? target : &transform();
}

// ---------------------------------------------------------------- slide

void Slide::onUpdate() {
    if (Character* held = releasedPerson()) {
        if (!contains(slideCollider, *held)) {
            character = nullptr;  // let go elsewhere: a slide under way stops where it is
        } else if (!alive(startPos) || !alive(endPos)) {
            if (!reported) Log::line("Slide " + name() + " has no " + (alive(startPos) ? "endPos" : "startPos"));
            reported = true;
        } else {
            addCharacter(held);
            stayPut(*held);
            SoundManager::PlaySound(SlideSound);
        }
    }
    // A slider who is destroyed or put away, or an end point that is gone, ends the slide at once
    // without a change of posture.
    if (!alive(character) || !character->gameObject().activeInHierarchy() || !alive(endPos)) {
        character = nullptr;
        return;
    }
    // This also holds on the release frame itself, since releasedPerson() found them through
    // Character::current. The descent begins once current no longer names them.
    if (character == Character::current) return;  // picked up mid-slide: the hand has them
    Transform& body = character->transform();
    Vec3 p = body.position(), e = endPos->transform().position();
    Vec3 goal{e.x, e.y, p.z};
    // Each frame covers a share of the distance that is left, so the slide is fast at first and
    // slows down. At 60 frames a second the share is 3/60 = 0.05: from 200 units away the first
    // step is 10 and the next 9.5. The cap at 1 keeps a frame longer than a third of a second from
    // overshooting the end.
    body.setPosition(lerp(p, goal, std::min(1.0f, Time::deltaTime * kSlideRate)));
    // The shrinking steps would take very long to reach the goal exactly, so being within 5 units
    // counts as arrived. The body is not snapped onto the end point.
    if (distance(body.position().xy(), goal.xy()) < kArrivalDistance) {
        character->SetStanding();
        character = nullptr;
    }
}

// Puts the person at the top, seated. The end point is not tested here; onUpdate() does that
// before each step.
void Slide::addCharacter(Character* current) {
    if (!alive(current) || !alive(startPos)) return;
    character = current;
    takeOver(*current);
    current->SetSortingOrder(orderOf(*this) + 1);
    placeAt(*current, startPos->transform().position());
    current->SetSitting();
}

// The argument is ignored: whoever is on the slide is forgotten and stays where they are.
void Slide::removeCharacter(Character*) { character = nullptr; }

// ---------------------------------------------------------------- trampoline

void Trampoline::onStart() {
    // The child's world height is where the feet land. It is read once, so floorHeight does not
    // follow a trampoline that is moved afterwards.
    JumpHeight = transform().find("Jump Height");
    if (JumpHeight)
        floorHeight = JumpHeight->position().y;
    else
        Log::line("Trampoline " + name() + " has no \"Jump Height\" child; it bounces no one");
}

void Trampoline::onUpdate() {
    Character* held = releasedPerson();
    if (!held || !JumpHeight) return;
    // The feet decide, not the root: someone whose body overlaps the trampoline but whose legs are
    // beside it is not taken on.
    Transform* legs = legsOf(*held);
    if (!legs) {
        Log::line("Trampoline " + name() + ": " + held->name() + " has no \"Legs\"");
        removeCharacter(held);
        return;
    }
    // A release over a UI element does not count as one on the trampoline, even where the two
    // overlap.
    bool overUI = MouseOver::instance && alive(MouseOver::instance->currentUI);
    auto* area = gameObject().getComponentInChildren<Collider2D>();
    if (alive(area) && area->overlapPoint(legs->position().xy()) && !overUI) {
        addCharacter(held);
        stayPut(*held);
    } else {
        // Does nothing for a person who was not on the trampoline.
        removeCharacter(held);
    }
}

// Removing first keeps a person in the list at most once and restarts them with no speed. On a
// trampoline at order 10 the first person gets 10 + 1 + 2 = 13 and a second one 14.
void Trampoline::addCharacter(Character* character) {
    if (!alive(character)) return;
    removeCharacter(character);
    characters.push_back(character);
    velocities.push_back({0, 0, 0});
    character->SetSortingOrder(orderOf(*this) + static_cast<int>(characters.size()) + 2);
}

void Trampoline::removeCharacter(Character* toRemove) {
    auto it = std::find(characters.begin(), characters.end(), toRemove);
    if (it == characters.end()) return;
    // The velocity has to go first: its index is computed from the iterator, which is no longer
    // valid once characters has been erased from.
    velocities.erase(velocities.begin() + (it - characters.begin()));
    characters.erase(it);
    // Taken off by anything but a hand (the hand's carry finds them a floor),
    // a person left in the air comes down onto the floor below.
    if (!alive(toRemove) || toRemove == Character::current || toRemove->target != &toRemove->transform()) return;
    Transform* legs = legsOf(*toRemove);
    Transform* region = legs ? DropRegions::FindClosest(&legs->gameObject(), true, true) : nullptr;
    Transform* floor = toRemove->floorTarget();
    // With no region or no floor target the person stays at their present height.
    if (!region || !alive(floor)) return;
    Vec3 own = toRemove->transform().position(), feet = toRemove->legsOffset();
    // The offset of the legs is taken off so that the feet, not the root, end up at the region's
    // height. With an offset of -120 and a region at -300 the root's goal is -180.
    floor->setPosition({own.x - feet.x, region->position().y - feet.y, own.z});
    toRemove->target = floor;
}

void Trampoline::onDisable() {
    // Walks over a copy, because removeCharacter() erases from the list itself.
    for (Character* c : std::vector<Character*>(characters)) removeCharacter(c);
}

// Someone who is not on the trampoline has zero velocity; that is no error.
Vec3 Trampoline::velocityOf(const Character* c) const {
    auto it = std::find(characters.begin(), characters.end(), c);
    return it == characters.end() ? Vec3{} : velocities[it - characters.begin()];
}

void Trampoline::onFixedUpdate() {
    // The index moves on only when nobody was erased, since an erase shifts the next person into
    // the same slot. Both vectors lose the same index to stay in step.
    for (size_t i = 0; i < characters.size();) {
        if (!alive(characters[i]) || !characters[i]->gameObject().activeInHierarchy()) {
            // Put away (into the picker): off the trampoline, not bounced back in later.
            characters.erase(characters.begin() + i);
            velocities.erase(velocities.begin() + i);
            continue;
        }
        // A person in the hand keeps their entry but is not moved; the release then either adds
        // them anew or removes them.
        if (characters[i] != Character::current) bounce(i, Time::fixedDeltaTime);
        ++i;
    }
}

void Trampoline::bounce(size_t i, float dt) {
    Character& c = *characters[i];
    Transform* legs = legsOf(c);
    if (!legs) return;
    Transform& body = c.transform();
    float offset = body.position().y - legs->position().y;  // the root's height above the feet
    Vec3 v = velocities[i];
    Vec3 p = body.position();
    // Someone standing exactly on the floor without speed gets no gravity, but still passes the
    // landing test below, which gives them their first push.
    if (v.length() > sleepThreshold || p.y - offset > floorHeight) v.y += gravity * dt;
    p = p + v * dt;
    body.setPosition(p);
    if (p.y - offset <= floorHeight) {
        body.setPosition({p.x, floorHeight + offset, p.z});
        // The upward speed is 1000 * 0.8 = 800 after every landing, whatever the speed of the
        // fall, so the bounces do not die out. Against a gravity of 900.8 that carries the feet
        // about 800 * 800 / (2 * 900.8) = 355 units up. Sideways speed shrinks to 0.8 of itself
        // each time.
        v = Vec3{v.x, kBounceSpeed, v.z} * bounceCooef;
        if (alive(sound))
            if (auto* a = sound->gameObject().getComponent<AudioSource>()) a->PlayOneShot(a->clip);
    }
    velocities[i] = v;
}

// ---------------------------------------------------------------- registration

PH_COMPONENT(Bed) {
    t.field("target", &Bed::target);
    t.field("blanked", &Bed::blanked);
    t.field("bedCollider", &Bed::bedCollider);
    t.field("GrownUpSit", &Bed::GrownUpSit);
    t.field("sound", &Bed::sound);
    t.field("SnoringSound", &Bed::SnoringSound);
    t.field("sittingPositions", &Bed::sittingPositions);
    t.field("SupportedAges", &Bed::SupportedAges);
    t.field("CharacterToAddOnStart", &Bed::CharacterToAddOnStart);
    // A sleeper destroyed since the last update is written as none, so no dead pointer reaches the
    // codec.
    t.readOnly("character", [](const Bed& b) { return Codec<Character*>::write(alive(b.sleeper()) ? b.sleeper() : nullptr); });
}

PH_COMPONENT(Chair) {
    t.field("collider2d", &Chair::collider2d);
    t.field("target", &Chair::target);
}

PH_COMPONENT(Slide) {
    t.field("startPos", &Slide::startPos);
    t.field("endPos", &Slide::endPos);
    t.field("slideCollider", &Slide::slideCollider);
    t.field("SlideSound", &Slide::SlideSound);
    t.readOnly("character", [](const Slide& s) { return Codec<Character*>::write(alive(s.slider()) ? s.slider() : nullptr); });
}

PH_COMPONENT(Trampoline) {
    t.field("sound", &Trampoline::sound);
    t.readOnly("characters", [](const Trampoline& tr) {
        json a = json::array();
        // A dead person still gets an entry, so the indices here keep matching those of
        // "velocities".
        for (Character* c : tr.bouncers()) a.push_back(Codec<Character*>::write(alive(c) ? c : nullptr));
        return a;
    });
    t.readOnly("velocities", [](const Trampoline& tr) {
        json a = json::array();
        for (Character* c : tr.bouncers()) a.push_back(Codec<Vec3>::write(tr.velocityOf(c)));
        return a;
    });
    t.readOnly("floorHeight", [](const Trampoline& tr) { return json(tr.floor()); });
}
