/*
 * Gives a person breathing, blinking, glances, weight shifts and facial expressions. onStart()
 * records the rest pose of the parts in each of the three postures, and every late update
 * Animate() advances the timers and then lets pose() write the transforms and show() choose the
 * pictures. Poses are computed from the recorded rest values, not from the previous frame, so the
 * motion cannot drift; the recording therefore has to happen before the first pose. Bites are
 * recognised by watching the mouth's countdown.
 */
#include "characters/liveliness.h"

#include <algorithm>
#include <cmath>

#include "characters/character.h"
#include "characters/clothes.h"
#include "characters/hands.h"
#include "core/draggable_item.h"
#include "core/tag_manager.h"
#include "engine/anim/ease.h"
#include "engine/anim/tween.h"
#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/sprite.h"

using namespace ph;

namespace {

constexpr float kLookRate = 12;      // share of the way to where the eyes look, per second
constexpr float kEatingLinger = 0.25f;  // chewing goes on this long after the food leaves the mouth

// A name's hash that is the same on every machine, so each person's own
// sequence of blinks is too.
unsigned stableHash(const std::string& s) {
    // Each byte is mixed in by an xor and a multiplication. Unsigned overflow wraps by definition,
    // which keeps the result the same everywhere; std::hash gives no such promise across
    // implementations.
    unsigned h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// The same tag test as in Mouth::Eat(), so the face chews only on what a bite would accept.
bool edibleAt(Transform* item) {
    if (!alive(item)) return false;
    return (TagManager::GetTag(item, "CanEat") || TagManager::GetTag(item, "CanDrink")) &&
           !TagManager::GetTag(item, "Empty");
}

void setPicture(Transform* part, const std::string& sprite) {
    if (!alive(part)) return;
    // Written only when it differs, because this runs every frame.
    if (auto* r = part->gameObject().getComponent<SpriteRenderer>(); r && r->sprite != sprite) r->sprite = sprite;
}

}  // namespace

float Liveliness::draw(float min, float max) {
    return min + (max - min) * std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
}

// Starts from an empty posture, so a missing anchor leaves no stale parts behind. The rest values
// are whatever the parts have at this moment, which is why no pose may have moved them yet.
void Liveliness::capture(Posture& p, Transform* anchor) {
    p = Posture{};
    if (!alive(anchor)) return;
    p.anchor = anchor;
    p.chest = anchor->find("Chest");
    p.eyes = anchor->find("Eyes");
    p.lips = anchor->find("Lips");
    if (p.chest) p.chestRest = p.chest->localPosition();
    if (p.eyes) p.eyesRest = p.eyes->localPosition(), p.eyesTurn = p.eyes->localRotation();
    if (p.lips) p.lipsRest = p.lips->localPosition(), p.lipsTurn = p.lips->localRotation();
}

// The parts draw at their picture's own order, so the person's highest order
// is the picture's, whatever order the scene gave it.
void Liveliness::matchOrders() {
    if (!person) return;
    // All three postures are matched, not just the visible one, so a switch of posture needs no
    // correction.
    for (Transform* anchor : {person->Standing, person->Sitting, person->Sleeping}) {
        if (!alive(anchor)) continue;
        auto* image = anchor->gameObject().getComponent<SpriteRenderer>();
        if (!image) continue;
        for (const char* name : {"Chest", "Eyes", "Lips"})
            if (Transform* part = anchor->find(name))
                if (auto* r = part->gameObject().getComponent<SpriteRenderer>(); r && r->sortingOrder != image->sortingOrder)
                    r->sortingOrder = image->sortingOrder;
    }
}

void Liveliness::onCreate() {
    person = getComponent<Character>();
    matchOrders();
}

void Liveliness::onStart() {
    person = getComponent<Character>();
    if (Transform* m = transform().find("Mouth")) mouth = m->gameObject().getComponent<Mouth>();
    if (person) {
        capture(postures[0], person->Standing);
        capture(postures[1], person->Sitting);
        capture(postures[2], person->Sleeping);
    }
    // A copy of the game's seeded generator, so scripted runs repeat exactly
    // while the draws of everything else stay as they were.
    std::mt19937 game = Random::engine();
    // People created alike would draw the same number from their copies; the hash of the name sets
    // their sequences apart.
    rng.seed(game() ^ stableHash(gameObject().name));
    // A random starting phase keeps several people from breathing in step.
    breath = draw(0, 1);
    nextBlink = draw(blinkMin, blinkMax);
    nextLean = draw(leanMin, leanMax);
    // Starts from the mouth's present count, so that the first frame is not compared with a
    // made-up value.
    if (mouth) lastBiteLeft = mouth->timeLeft();
}

// Null when the current state is none of the captured postures; Animate() then does nothing.
Liveliness::Posture* Liveliness::active() {
    if (!person || !alive(person->currentState)) return nullptr;
    for (Posture& p : postures)
        if (p.anchor == person->currentState) return &p;
    return nullptr;
}

// Places the parts for a lean in degrees and a stretch given as a fraction of the height. All
// zeros give the rest pose, which is how a posture is put back.
void Liveliness::pose(Posture& p, float lean, float stretch, Vec2 eyesOffset) {
    const float a = lean * kDeg2Rad, c = std::cos(a), s = std::sin(a);
    const Vec3 pivot = p.chest ? p.chestRest : Vec3{};
    // Where a point of the picture goes when the chest above the waist
    // stretches and tips: the face rides along with the head.
    auto carried = [&](Vec3 rest, Vec2 extra) {
        // First the stretch away from the waist, then the turn about it. With the pivot at (0, 0),
        // eyes at rest at (0, 100), a stretch of 0.02 and a lean of 2 degrees, y becomes 102 and
        // the turn gives about (-3.6, 101.9): a positive lean tips to the left.
        float x = rest.x + extra.x - pivot.x, y = (rest.y + extra.y - pivot.y) * (1 + stretch);
        return Vec3{pivot.x + x * c - y * s, pivot.y + x * s + y * c, rest.z};
    };
    auto place = [](Transform* t, Vec3 at, float turn) {
        if (!alive(t)) return;
        Vec3 now = t->localPosition();
        // Unchanged values are not written again, so a part at rest causes no transform updates.
        if (now.x != at.x || now.y != at.y || now.z != at.z) t->setLocalPosition(at);
        if (t->localRotation() != turn) t->setLocalRotation(turn);
    };
    if (alive(p.chest)) {
        place(p.chest, p.chestRest, lean);
        Vec3 scale{1, 1 + stretch, 1};
        if (p.chest->localScale().y != scale.y) p.chest->setLocalScale(scale);
    }
    // A worn top rides with the chest and is drawn over it, so the shirt
    // put on shows, not the one the picture was drawn in.
    if (Transform* top = alive(p.anchor) ? p.anchor->find(Clothes::currentName(p.anchor->name().c_str(), TypesOfCloth::shirt)) : nullptr) {
        // The top is carried from the picture's origin, as it has no recorded rest position, and
        // keeps its own z.
        place(top, carried({0, 0, top->localPosition().z}, {}), lean);
        Vec3 scale{1, 1 + stretch, 1};
        if (top->localScale().y != scale.y) top->setLocalScale(scale);
    }
    // Eyes and lips move and turn with the head but are not stretched themselves. The glance is
    // added before the turn, so it tips along with the face.
    place(p.eyes, carried(p.eyesRest, eyesOffset), p.eyesTurn + lean);
    place(p.lips, carried(p.lipsRest, {}), p.lipsTurn + lean);
}

void Liveliness::watchMouth(float dt) {
    if (!alive(mouth)) return;
    const float left = mouth->timeLeft();
    // The mouth does not announce a bite. A count below the full time means something is being
    // held to it.
    const bool counting = left < Mouth::kBiteTime;
    // A count that ran out this frame was a bite; one broken off restarts
    // without reaching zero.
    if (edible && lastBiteLeft < Mouth::kBiteTime && !counting && lastBiteLeft - dt <= 1e-5f) {
        // With 0.01 s left, a frame of 0.016 s and the count now back at 0.5, a bite was taken.
        // With 0.3 s left the same jump means the item was pulled away. The small tolerance
        // absorbs rounding, and edible is the value from an earlier counting frame, because the
        // bite may already have emptied the food.
        happy = happyLength;
        if (Posture* p = active(); p && p->lips) Tween::punchScale(p->lips->gameObject(), {0.25f, 0.25f, 0}, 0.3f, 6);
    }
    if (counting) {
        edible = edibleAt(mouth->inMouth());
        // Renewed on every frame of the count, so it starts to run down only when the count ends.
        if (edible) chewing = kEatingLinger;
    }
    lastBiteLeft = left;
    if (!counting) chewing = std::max(0.0f, chewing - dt);
}

Vec2 Liveliness::lookGoal(const Posture& p) const {
    if (Character::current == person && person->isDragging()) return {0, lookDistance};  // up, at the finger
    if (!p.eyes) return {};
    Transform* thing = nullptr;
    // A dragged item draws the eyes before a dragged person does.
    if (alive(DraggableItem::current)) thing = &DraggableItem::current->transform();
    else if (alive(Character::current) && Character::current != person) thing = &Character::current->transform();
    if (!thing) return {};
    Vec3 from = p.eyes->position(), to = thing->position();
    float dx = to.x - from.x, dy = to.y - from.y, d = std::sqrt(dx * dx + dy * dy);
    // Beyond the range the eyes return to the middle. The lower limit avoids a division by almost
    // zero when the thing is right at the eyes.
    if (d > lookRange || d < 1e-3f) return {};
    // Into the picture's own frame: undo its turn in the world.
    const float a = -(p.anchor->rotation() + (p.chest ? p.chest->localRotation() : 0)) * kDeg2Rad;
    const float c = std::cos(a), s = std::sin(a);
    // Only the direction is kept, so the glance has the length lookDistance however far away the
    // thing is. Something to the right of an upright picture gives (lookDistance, 0); with the
    // picture turned by 90 degrees the same thing gives (0, -lookDistance).
    dx /= d;
    dy /= d;
    return {(dx * c - dy * s) * lookDistance, (dx * s + dy * c) * lookDistance};
}

void Liveliness::show(Posture& p, bool sleeping) {
    const bool held = Character::current == person && person->isDragging();
    // The order of the tests is the priority: sleep hides everything, and a blink is not shown
    // over a surprised or happy face.
    if (sleeping) eyesShown = Eyes::Closed;
    else if (surprise > 0) eyesShown = Eyes::Wide;
    else if (happy > 0) eyesShown = Eyes::Happy;
    else if (blinking > 0) eyesShown = Eyes::Closed;
    else eyesShown = Eyes::Open;

    // Chewing comes before the smile, so after a bite the mouth finishes chewing before it smiles.
    if (sleeping) lipsShown = Lips::Closed;
    else if (surprise > 0) lipsShown = Lips::Surprised;
    else if (chewing > 0) lipsShown = Lips::Chew;
    else if (happy > 0 || held) lipsShown = Lips::Smile;
    else lipsShown = Lips::Neutral;

    // Both arrays are indexed by the enum values, so their entries have to stay in the order of
    // the enumerators.
    const std::string* eyePictures[] = {&eyesOpen, &eyesClosed, &eyesHappy, &eyesWide};
    const std::string* lipPictures[] = {&mouthNeutral, &mouthSmile, &mouthChew, &mouthSurprised, &mouthClosed};
    setPicture(p.eyes, *eyePictures[static_cast<int>(eyesShown)]);
    // Chewing opens and closes the mouth.
    const bool open = lipsShown == Lips::Chew && std::fmod(Time::time, 2 * chewStep) >= chewStep;
    // With a chewStep of 0.2 the mouth shows the chewing picture for 0.2 s and the neutral one for
    // the next 0.2 s, in time with the global clock.
    setPicture(p.lips, open ? mouthNeutral : *lipPictures[static_cast<int>(lipsShown)]);
}

void Liveliness::Animate(float dt) {
    Posture* p = active();
    if (!p) return;
    // The posture just left is put back to rest, or it would still be tipped and stretched when it
    // is shown again.
    if (p != last) {
        if (last) pose(*last, 0, 0, {});
        last = p;
    }
    const bool sleeping = p == &postures[2];
    const bool standing = p == &postures[0];
    const bool held = Character::current == person && person->isDragging();

    // Surprise needs the very frame in which a drag ends, hence wasHeld, and a target at least
    // surpriseHeight below the person, meaning that a real drop lies ahead.
    if (wasHeld && !held && !sleeping && alive(person->target) &&
        transform().position().y - person->target->position().y >= surpriseHeight) {
        surprise = surpriseLength;
        if (p->eyes) Tween::punchScale(p->eyes->gameObject(), {0.3f, 0.3f, 0}, 0.35f, 6);
    }
    wasHeld = held;
    happy = std::max(0.0f, happy - dt);
    surprise = std::max(0.0f, surprise - dt);
    // Comes after the timers have run down, so a bite noticed in this frame gets its full
    // happyLength.
    watchMouth(dt);

    // The wait for the next blink does not run during a blink, so the drawn interval lies between
    // the end of one and the start of the next.
    if (blinking > 0) {
        blinking = std::max(0.0f, blinking - dt);
    } else if ((nextBlink -= dt) <= 0) {
        blinking = blinkLength;
        ++blinks;
        nextBlink = draw(blinkMin, blinkMax);
    }

    Vec2 goal = sleeping ? Vec2{} : lookGoal(*p);
    // The eyes close a share of the gap each frame, 12/60 = 0.2 at 60 frames a second. The cap
    // keeps a long frame from overshooting the goal.
    const float k = std::min(1.0f, dt * kLookRate);
    look = {look.x + (goal.x - look.x) * k, look.y + (goal.y - look.y) * k};

    // The phase runs from 0 to 1 over one breath. Falling asleep changes only how fast it
    // advances, so the chest does not jump.
    breath += dt / (sleeping ? sleepBreathPeriod : breathPeriod);
    breath -= std::floor(breath);
    // Folds the phase into a rise and a fall: 0.25 and 0.75 both give 0.5, and 0.5 gives the full
    // breath. The easing then rounds off the turning points.
    const float wave = breath < 0.5f ? 2 * breath : 2 - 2 * breath;
    const float stretch = (sleeping ? sleepBreathAmount : breathAmount) * evaluate(Ease::InOutSine, wave);

    // Weight shifts: now and then lean a little to one side, or stand straight.
    float leanNow = leanFrom + (leanTo - leanFrom) * evaluate(Ease::InOutSine, leanT);
    // Held or not standing, the person straightens up from the present lean. The test of leanTo
    // starts this return only once; restarting it every frame would keep it from getting anywhere.
    // The wait for the next shift is paused meanwhile.
    if (!standing || held) {
        if (leanTo != 0) {
            leanFrom = leanNow;
            leanTo = 0;
            leanT = 0;
        }
    } else if ((nextLean -= dt) <= 0) {
        const float sides[] = {-leanDegrees, 0, leanDegrees};
        float next = sides[std::uniform_int_distribution<int>(0, 2)(rng)];
        // Drawing the present side again would mean no movement, so the other choice is forced:
        // from upright to leanDegrees, from a side to upright.
        if (next == leanTo) next = leanTo == 0 ? leanDegrees : 0;
        // Starting from the lean shown now lets a new shift begin in the middle of another without
        // a jump.
        leanFrom = leanNow;
        leanTo = next;
        leanT = 0;
        nextLean = draw(leanMin, leanMax);
    }
    leanT = std::min(1.0f, leanT + dt / leanLength);
    // Evaluated again, because the start, goal and progress may all have changed since the first
    // time.
    leanNow = leanFrom + (leanTo - leanFrom) * evaluate(Ease::InOutSine, leanT);

    // Only the standing posture leans; the other two go straight to 0.
    pose(*p, standing ? leanNow : 0, stretch, look);
    show(*p, sleeping);
}

// The late step sees the mouth's count and the posture as this frame's ordinary updates left them.
void Liveliness::onLateUpdate() {
    matchOrders();
    Animate(Time::deltaTime);
}

// Put away (the picker takes the person back), everything goes back to rest
// and a person brought back out starts afresh.
void Liveliness::onDisable() {
    for (Posture& p : postures) pose(p, 0, 0, {});
    // The postures are already at rest, so Animate() must not treat the next one as a switch. The
    // phase of the breath and the waits for blinks and shifts are not reset.
    last = nullptr;
    wasHeld = false;
    happy = surprise = chewing = 0;
    look = {};
}

namespace {
const char* eyesName(Liveliness::Eyes e) {
    switch (e) {
        case Liveliness::Eyes::Open: return "Open";
        case Liveliness::Eyes::Closed: return "Closed";
        case Liveliness::Eyes::Happy: return "Happy";
        case Liveliness::Eyes::Wide: return "Wide";
    }
    return "";
}
const char* lipsName(Liveliness::Lips l) {
    switch (l) {
        case Liveliness::Lips::Neutral: return "Neutral";
        case Liveliness::Lips::Smile: return "Smile";
        case Liveliness::Lips::Chew: return "Chew";
        case Liveliness::Lips::Surprised: return "Surprised";
        case Liveliness::Lips::Closed: return "Closed";
    }
    return "";
}
}  // namespace

PH_COMPONENT(Liveliness) {
    t.field("eyesOpen", &Liveliness::eyesOpen);
    t.field("eyesClosed", &Liveliness::eyesClosed);
    t.field("eyesHappy", &Liveliness::eyesHappy);
    t.field("eyesWide", &Liveliness::eyesWide);
    t.field("mouthNeutral", &Liveliness::mouthNeutral);
    t.field("mouthSmile", &Liveliness::mouthSmile);
    t.field("mouthChew", &Liveliness::mouthChew);
    t.field("mouthSurprised", &Liveliness::mouthSurprised);
    t.field("mouthClosed", &Liveliness::mouthClosed);
    t.field("blinkMin", &Liveliness::blinkMin);
    t.field("blinkMax", &Liveliness::blinkMax);
    t.field("blinkLength", &Liveliness::blinkLength);
    t.field("breathPeriod", &Liveliness::breathPeriod);
    t.field("sleepBreathPeriod", &Liveliness::sleepBreathPeriod);
    t.field("breathAmount", &Liveliness::breathAmount);
    t.field("sleepBreathAmount", &Liveliness::sleepBreathAmount);
    t.field("leanDegrees", &Liveliness::leanDegrees);
    t.field("leanMin", &Liveliness::leanMin);
    t.field("leanMax", &Liveliness::leanMax);
    t.field("leanLength", &Liveliness::leanLength);
    t.field("lookRange", &Liveliness::lookRange);
    t.field("lookDistance", &Liveliness::lookDistance);
    t.field("happyLength", &Liveliness::happyLength);
    t.field("surpriseLength", &Liveliness::surpriseLength);
    t.field("surpriseHeight", &Liveliness::surpriseHeight);
    t.field("chewStep", &Liveliness::chewStep);
    // These report what the last Animate() settled on, so they keep their old values while no
    // posture is active.
    t.readOnly("eyes", [](const Liveliness& l) { return json(eyesName(l.eyes())); });
    t.readOnly("lips", [](const Liveliness& l) { return json(lipsName(l.lips())); });
    t.readOnly("look", [](const Liveliness& l) { return json::array({l.lookOffset().x, l.lookOffset().y}); });
    t.readOnly("blinks", [](const Liveliness& l) { return json(l.blinkCount()); });
}
