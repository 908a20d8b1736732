/*
 * Runs the kitchen props by checking each frame what the pointer carries, where it is let go and
 * what lies under it. One path links three of them: a scooper held over the tub gets a ball as its
 * child, the cone takes that child off the scooper once the ball reaches its collider, and the
 * held cone is then eaten in bites at a mouth. Props and tools know each other by object name,
 * child name or tag, so those strings must match the scene. A flame switched on at the stove heats
 * a kettle that lists it and covers it. The descriptions at the end publish the fields and hold
 * the setup rules, while the code before them still copes with objects destroyed later.
 */
#include "props/kitchen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "characters/hands.h"
#include "core/draggable_item.h"
#include "core/item_states.h"
#include "core/mouse_over.h"
#include "core/scene_helpers.h"
#include "core/tag_manager.h"
#include "core/utilities.h"
#include "engine/anim/animator.h"
#include "engine/anim/tween.h"
#include "engine/audio/audio.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene.h"

using namespace ph;

namespace {

// Null while nothing is carried, so callers test the result before using it.
GameObject* carried() { return DraggableItem::current ? &DraggableItem::current->gameObject() : nullptr; }

GameObject* underPointer() { return MouseOver::instance ? MouseOver::instance->current : nullptr; }

// The centre of an object's own picture; its position when it has none.
Vec2 centreOf(const GameObject& g) {
    if (auto* r = g.getComponent<SpriteRenderer>()) {
        // Bounds can be invalid even with a renderer present; the position is then used, as for an
        // object without a picture.
        Bounds b = r->bounds();
        if (b.valid) return b.center();
    }
    return g.transform().position().xy();
}

// A missing or disabled collider contains nothing, so callers may pass the result of getComponent
// unchecked.
bool contains(const Collider2D* c, Vec2 p) { return c && c->isActiveAndEnabled() && c->overlapPoint(p); }

// Looks at direct children only and needs the exact name, which is why callers also ask for the
// "(Clone)" form.
bool hasChildNamed(const GameObject& g, const std::string& name) {
    for (Transform* c : g.transform().children())
        if (c->name() == name) return true;
    return false;
}

int orderOf(const GameObject& g) {
    auto* r = g.getComponent<SpriteRenderer>();
    return r ? r->sortingOrder : 0;
}

// A draggable item gets its order through its own setter; the renderer is written directly only
// when there is no such item.
void setOrder(GameObject& g, int n) {
    if (auto* item = g.getComponent<DraggableItem>()) return item->setSortingOrder(n);
    if (auto* r = g.getComponent<SpriteRenderer>()) r->sortingOrder = n;
}

bool inRange(int i, size_t n) { return i >= 0 && static_cast<size_t>(i) < n; }

// A copy of a template handed to a tool: placed at the tool's child `at`,
// drawn just in front of the tool and carried by it. A template's own
// animation must not run on the copy.
GameObject* handOut(GameObject& original, GameObject& tool, Transform& at) {
    // The copy starts beside its template, under the same parent, and moves to the tool only at
    // the end.
    GameObject* copy = SceneLoader::instantiate(original, original.transform().parent());
    // The tweens are switched off before the copy is activated, so that none gets to run on it in
    // between.
    for (auto* tween : copy->getComponents<Tweener>()) tween->setEnabled(false);
    copy->setActive(true);
    // The world position is set before the parent changes, so the copy stays at the right spot
    // only as long as setParent keeps world positions.
    copy->transform().setPosition(at.position());
    setOrder(*copy, orderOf(tool) + 1);
    copy->transform().setParent(&tool.transform());
    return copy;
}

// Steps a tub's or a cake's picture along its list of picture indices; a
// picture its looks do not have is refused and the prop stays as it was.
void stepPicture(Component& prop, const std::vector<int>& states, int& stateIndex, bool& eated) {
    // Once the prop is used up, or with an empty list, nothing changes and the index stays in
    // range for the lookup below.
    if (eated || !inRange(stateIndex, states.size())) return;
    auto* looks = prop.getComponent<ItemStates>();
    int picture = states[static_cast<size_t>(stateIndex)];
    if (!looks || !inRange(picture, looks->states.size())) {
        Log::line(prop.typeName() + " on " + prop.name() + ": no picture " + std::to_string(picture));
        return;
    }
    looks->setState(picture);
    ++stateIndex;
    // The index has already moved on here. With four states, the call that shows states[2] raises
    // it from 2 to 3 and sets eated, and later calls return at the top.
    if (stateIndex >= static_cast<int>(states.size()) - 1) eated = true;
}

// Setup rules shared by the tub and the cake: each state names a picture.
std::string picturesProblem(const Component& prop, const std::vector<int>& states) {
    auto* looks = prop.getComponent<ItemStates>();
    if (!looks) return "needs an ItemStates beside it";
    // Checks the whole list when the prop is set up, whereas stepPicture would meet a bad entry
    // only on reaching it. With three pictures, the valid entries are 0 to 2.
    for (size_t i = 0; i < states.size(); ++i)
        if (!inRange(states[i], looks->states.size()))
            return "states[" + std::to_string(i) + "] = " + std::to_string(states[i]) + " is not one of the " +
                   std::to_string(looks->states.size()) + " pictures of its ItemStates";
    return "";
}

std::string missingEntry(const std::vector<GameObject*>& list, const std::string& field) {
    for (size_t i = 0; i < list.size(); ++i)
        if (!list[i]) return field + "[" + std::to_string(i) + "] is none";
    return "";
}

}  // namespace

// ---------------------------------------------------------------- IceCream

void IceCream::resetRandomList() { IceCreamBallsAdded = IceCreamBalls; }

// Rewinds the progress and brings the templates back under the tub. The picture on show stays
// until the next scoop, which applies states[0]; the flavours still to be drawn are left as they
// are.
void IceCream::Reset() {
    stateIndex = 0;
    for (GameObject* b : IceCreamBalls)
        if (alive(b)) b->transform().setParent(&transform());
    eated = false;
}

// Works on whichever item is being dragged. A scooper gets its ball as soon as its centre is over
// the tub, with no release needed. Since this runs every frame, the child name checks are what
// limit it to one ball: without them a resting scooper would gain one per frame.
void IceCream::onUpdate() {
    DraggableItem* held = DraggableItem::current;
    if (!held) return;
    GameObject& item = held->gameObject();
    auto* area = getComponent<Collider2D>();
    Vec2 centre = centreOf(item);
    if (contains(area, centre) && item.name == scooperName && !hasChildNamed(item, ballInstanceName) &&
        !hasChildNamed(item, ballInstanceName + "(Clone)"))
        scoop(item);
    // Anything let go over the tub goes back where it came from.
    if (Input::pointerReleased() && (contains(area, centre) || contains(area, Zephlo::Utilities::MousePosition()))) {
        // A release counts if either the item's centre or the pointer is over the tub, as an item
        // may be gripped far from its centre. This comes after scooping, so a scooper let go here
        // can go back with its ball.
        held->ResetItem(false);
        held->DeselectItem();
    }
}

void IceCream::scoop(GameObject& scooper) {
    // Looked up before anything changes, so a scooper without this child uses up neither a picture
    // nor a flavour.
    Transform* at = scooper.transform().find("IceCreamBall Position");
    if (!at) {
        Log::line("IceCream on " + name() + ": the scooper has no \"IceCreamBall Position\"");
        return;
    }
    stepPicture(*this, states, stateIndex, eated);
    // Flavours are drawn without repeats from a working copy that is refilled only when empty.
    // With three templates, the first three scoops give each one once in random order, and the
    // fourth starts a new round.
    if (IceCreamBallsAdded.empty()) resetRandomList();
    if (IceCreamBallsAdded.empty()) return;  // no flavours at all: refused when the scene loads
    // Relies on range leaving out its upper bound; a pick equal to the size would index past the
    // end.
    int pick = Random::range(0, static_cast<int>(IceCreamBallsAdded.size()));
    GameObject* flavour = IceCreamBallsAdded[static_cast<size_t>(pick)];
    IceCreamBallsAdded.erase(IceCreamBallsAdded.begin() + pick);
    if (!alive(flavour)) {
        Log::line("IceCream on " + name() + ": a flavour template is gone");
        return;
    }
    GameObject* ball = handOut(*flavour, scooper, *at);
    // The fixed name is what the cone looks for and what stops a second scoop, so it must be set
    // whichever flavour was copied.
    ball->name = ballInstanceName;
    SoundManager::PlaySound(sound);
}

// ---------------------------------------------------------------- IceCreamCone

void IceCreamCone::onStart() { MagnetCollider = getComponent<Collider2D>(); }

// Takes at most one ball a frame off a carried scooper, then lets the cone be eaten. The ball's
// own centre must be inside the cone's collider, not the scooper's.
void IceCreamCone::onUpdate() {
    GameObject* item = carried();
    if (item && item->name == IceCream::scooperName) {
        // A copy of the list: attracting takes the ball off the scooper.
        std::vector<Transform*> onScooper = item->transform().children();
        for (Transform* c : onScooper) {
            if (c->name() != IceCream::ballInstanceName) continue;
            if (!contains(MagnetCollider, centreOf(c->gameObject()))) continue;
            attract(&c->gameObject());
            break;
        }
    }
    Eat();
}

// A ball is attracted to the cone; another draggable item is sent to look for a drop region
// instead.
void IceCreamCone::DoAction(Transform* other) {
    if (!alive(other)) return;
    if (other->name() == IceCream::ballInstanceName) return attract(&other->gameObject());
    if (auto* item = other->gameObject().getComponent<DraggableItem>()) item->FindDropRegion();
}

// Makes the ball a child of the cone and starts its glide to the next free place. A refused ball
// keeps its parent, so it stays on the scooper and onUpdate offers it again the next frame.
void IceCreamCone::attract(GameObject* o) {
    if (!alive(o) || ballCount >= maxBallCount) return;
    size_t slot = static_cast<size_t>(ballCount);
    if (slot >= ballPositions.size() || !alive(ballPositions[slot])) {
        // The same ball may be refused frame after frame, so the flag keeps this to one log line
        // per cone.
        if (!warned) Log::line("IceCreamCone on " + name() + ": no place for ball " + std::to_string(ballCount + 1));
        warned = true;
        return;
    }
    Transform& t = o->transform();
    t.setParent(&transform());
    Vec3 p = t.position();
    t.setPosition({p.x, p.y, p.z - static_cast<float>(ballCount + 2)});
    Vec3 place = ballPositions[slot]->transform().localPosition();
    // Local to the cone, so the ball keeps heading for its place while the cone is dragged. With
    // the cone at local z 0, the first ball ends at z -1 and the second at -2; they share the
    // cone's sorting order and differ in depth.
    Vec3 destination{place.x, place.y, transform().localPosition().z - static_cast<float>(ballCount + 1)};
    if (auto* r = o->getComponent<SpriteRenderer>()) r->sortingOrder = orderOf(gameObject());
    // The object's id gives each ball its own routine name, so several can glide at once.
    startRoutine("moveToDestination " + std::to_string(o->id()), moveToDestination(o, destination));
    // Raised last, because the slot and both depths above are worked out from the count before
    // this ball.
    ++ballCount;
    SoundManager::PlaySound(BallSound);
}

Routine IceCreamCone::moveToDestination(GameObject* g, Vec3 target) {
    for (;;) {
        // The ball can be destroyed between two frames while the routine waits, so this is tested
        // again on every pass.
        if (!alive(g)) co_return;
        Vec3 l = g->transform().localPosition();
        if (distance(l, target) <= DraggableItem::kSnapDistance) co_return;
        // Covers a share of the remaining way each frame, so the ball slows as it arrives. With a
        // share of 0.25, a distance of 8 becomes 6, then 4.5. The cap of 1 stops a long frame from
        // overshooting, and the snap distance ends an approach that would otherwise only get
        // closer.
        Vec3 next = l + (target - l) * std::min(1.0f, Time::deltaTime * DraggableItem::kGlideRate);
        if (distance(next, target) <= DraggableItem::kSnapDistance) {
            g->transform().setLocalPosition(target);
            co_return;
        }
        g->transform().setLocalPosition(next);
        co_await nextFrame();
    }
}

// Counts down one bite at a time while the cone is dragged at a mouth. Here eated is what remains,
// not what is gone, and the cone is destroyed when it reaches zero. Each call takes off a full
// deltaTime, so calling it in addition to onUpdate speeds up the eating.
void IceCreamCone::Eat() {
    // The last test matters when the cone has no DraggableItem: both sides of the comparison are
    // then null and would count as equal.
    if (ballCount < 1 || DraggableItem::current != getComponent<DraggableItem>() || !DraggableItem::current) return;
    auto* r = getComponent<SpriteRenderer>();
    Bounds b = r ? r->bounds() : Bounds{};
    Vec2 centre = b.valid ? b.center() : transform().position().xy();
    Vec2 above{centre.x, centre.y + 2 * b.extents().y};  // where the balls are
    bool atMouth = false;
    for (Mouth* m : Mouth::AllMouths) {
        if (!alive(m)) continue;
        auto* c = m->getComponent<Collider2D>();
        if (contains(c, centre) || contains(c, above)) {
            atMouth = true;
            break;
        }
    }
    // Leaving the mouth refills the timer, so a bite needs one unbroken stay; bites already taken
    // still count.
    if (!atMouth) {
        currentEatTime = maxEatTime;
        SoundManager::StopSound(EatSound);
        return;
    }
    currentEatTime -= Time::deltaTime;
    if (currentEatTime > 0) return;
    currentEatTime = maxEatTime;
    SoundManager::PlaySound(EatSound);
    eated -= maxEatTime;
    if (eated <= 0) {
        if (auto* item = getComponent<DraggableItem>()) item->Destroy();
        return;
    }
    showBallsLeft();
}

// Each bite takes its share of the balls from the top, so the cone is seen
// going down ball by ball.
void IceCreamCone::showBallsLeft() {
    // Rounds up, so a partly eaten ball stays visible: three balls with half the time left give
    // 1.5, and two are kept. The small subtraction absorbs float error, so that a result a hair
    // above 2 does not keep a third ball.
    int keep = static_cast<int>(std::ceil(static_cast<float>(ballCount) * eated / kEatTime - 1e-4f));
    int seen = 0;
    for (Transform* c : transform().children()) {
        if (c->name() != IceCream::ballInstanceName) continue;
        // Counts only balls, in child order, and hides those after the first keep; they stay
        // children of the cone.
        if (seen++ >= keep) c->gameObject().setActive(false);
    }
}

// ---------------------------------------------------------------- Cake

void Cake::Reset() {
    stateIndex = 0;
    if (alive(Slice)) Slice->transform().setParent(&transform());
    eated = false;
}

// Gives a carried slicer one slice when its centre is over the cake. The slice hanging on the
// slicer blocks another until it is gone, whether the copy kept the template's name or had
// "(Clone)" added.
void Cake::onUpdate() {
    GameObject* item = carried();
    if (!item || !alive(Slice) || item->name != slicerName) return;
    if (!contains(getComponent<Collider2D>(), centreOf(*item))) return;
    if (hasChildNamed(*item, Slice->name) || hasChildNamed(*item, Slice->name + "(Clone)")) return;
    Transform* at = item->transform().find("Slice Position");
    if (!at) {
        Log::line("Cake on " + name() + ": the slicer has no \"Slice Position\"");
        return;
    }
    if (states.empty()) {
        Log::line("Cake on " + name() + ": no states to show");
    } else {
        stepPicture(*this, states, stateIndex, eated);
    }
    // Does not depend on the picture step: a slice is handed out even when stepPicture changed
    // nothing.
    handOut(*Slice, *item, *at);
    SoundManager::PlaySound(sound);
}

// ---------------------------------------------------------------- Stove

GameObject* Stove::flameFor(const std::vector<GameObject*>& buttons, const std::vector<GameObject*>& particles,
                            const GameObject* knob) {
    // Knobs and flames are paired by index and the first match decides. A knob beyond the end of
    // the flame list gets null, which Switch logs.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (knob && buttons[i] == knob) return i < particles.size() ? particles[i] : nullptr;
    return nullptr;
}

void Stove::Switch(GameObject* knob) {
    GameObject* flame = flameFor(buttons, particles, knob);
    if (!alive(flame)) {
        Log::line("Stove on " + name() + ": knob " + (knob ? knob->name : std::string("none")) + " has no flame");
        return;
    }
    // The flame's own active flag is the only record of on or off, so a flame toggled elsewhere
    // stays in step with the next press, which also sets the knob's turn.
    bool on = !flame->activeSelf();
    flame->setActive(on);
    if (alive(knob)) knob->transform().setLocalRotation(on ? kKnobTurn : 0);
    SoundManager::PlaySound(sound);
}

void Stove::onUpdate() {
    // A release while an item is carried belongs to the drag and must not turn a knob beneath it.
    if (!Input::pointerReleased() || DraggableItem::current) return;
    GameObject* under = underPointer();
    if (!under) return;
    for (GameObject* knob : buttons)
        if (knob == under) Switch(knob);
}

// ---------------------------------------------------------------- TeaPot

ParticleSystem* TeaPot::steam() const {
    return alive(BoilingParticle) ? BoilingParticle->getComponent<ParticleSystem>() : nullptr;
}

bool TeaPot::hot() const {
    auto* box = getComponent<Collider2D>();
    // A flame heats only while it is active along with its parents and its position lies inside
    // the pot's collider, so moving the pot away cools it just as switching off does.
    for (GameObject* fire : StoveFires)
        if (alive(fire) && fire->activeInHierarchy() && contains(box, fire->transform().position().xy())) return true;
    return false;
}

void TeaPot::onStart() {
    if (auto* s = steam()) s->Stop();
}

// Runs every frame while the pot is not boiling, so the state is checked first to avoid replaying
// the same animation.
void TeaPot::showStill() {
    if (auto* a = alive(BoilingObject) ? BoilingObject->getComponent<Animator>() : nullptr)
        if (a->currentState() != "Empty State") a->Play("Empty State");
    if (auto* s = steam()) s->Stop();
    SoundManager::StopSound(sound);
}

// Treats boilTime as stored heat in seconds, rising over a flame and falling away from it. With a
// startBoilTime of 5, the pot boils after 5 seconds on the fire and goes on for about 5 seconds
// once taken off.
void TeaPot::onUpdate() {
    if (!hot()) {
        boilTime -= Time::deltaTime;
        if (boilTime > 0) return;  // a boiling kettle boils on while it cools
        boilTime = 0;
        return showStill();
    }
    boilTime += Time::deltaTime;
    if (boilTime < startBoilTime) return showStill();
    // Capped here so that a long stay on the fire does not lengthen the cooling.
    boilTime = startBoilTime;
    if (auto* a = alive(BoilingObject) ? BoilingObject->getComponent<Animator>() : nullptr)
        if (a->currentState() != "Boil") a->Play("Boil");
    if (auto* s = steam(); s && !s->isPlaying()) s->Play();
    // The sound is started again whenever its source has fallen silent, so it lasts as long as the
    // boiling.
    auto* source = alive(sound) ? sound->gameObject().getComponent<AudioSource>() : nullptr;
    if (!source || !source->isPlaying()) SoundManager::PlaySound(sound);
}

// ---------------------------------------------------------------- CoffeMaker

void CoffeMaker::DoAction(Transform* current) {
    if (!alive(current)) return;
    current->setParent(&transform());
    Vec3 here = transform().position();
    // Centres the cup on the machine but keeps its depth; a living coffeCupLocation then overrides
    // the whole position, depth included.
    current->setPosition({here.x, here.y, current->position().z});
    if (auto* item = current->gameObject().getComponent<DraggableItem>()) item->setSortingOrder(orderOf(gameObject()) + 1);
    if (alive(coffeCupLocation)) current->setPosition(coffeCupLocation->position());
    cup = current;
}

void CoffeMaker::onUpdate() {
    if (!Input::pointerReleased() || !alive(button) || underPointer() != &button->gameObject()) return;
    // The cup field keeps naming the last cup after it is taken away, so the parent test decides
    // whether one is still in the machine.
    if (alive(cup) && cup->parent() == &transform()) FillCoffee();
}

void CoffeMaker::FillCoffee() {
    // The "Empty" tag is both the condition and the record: it is removed only after the picture
    // has changed, so a refused cup stays empty and a filled one ignores further presses.
    if (!alive(cup) || !TagManager::GetTag(cup, "Empty")) return;  // a full cup is left alone
    auto* looks = cup->gameObject().getComponent<MultiItemStates>();
    if (!looks || !looks->HaveState("Coffe")) {
        Log::line("CoffeMaker on " + name() + ": " + cup->name() + " cannot hold coffee");
        return;
    }
    looks->setState(std::string("Coffe"));
    if (auto* tags = cup->gameObject().getComponent<TagManager>()) tags->RemoveTag("Empty");
    SoundManager::PlaySound(sound);
}

// ---------------------------------------------------------------- SaltAndPepper

void SaltAndPepper::stopSpray() {
    if (alive(sprayParticle)) sprayParticle->Stop();
    SoundManager::StopSound(sound);
}

void SaltAndPepper::onStart() {
    if (alive(sprayParticle)) sprayParticle->Stop();
}

// Detects shaking from quick reversals of the pointer while this item is dragged. Spray and sound
// start together when shaking begins and stop when it ends.
void SaltAndPepper::onUpdate() {
    auto* item = getComponent<DraggableItem>();
    if (!item || DraggableItem::current != item) return;
    // Seen only if the item is still the current one in the frame of the release, since the test
    // above returns otherwise.
    if (Input::pointerReleased()) {
        // Let go, the shaking is over: nothing may go on spraying or rattling.
        shaking = false;
        stopSpray();
        // Zero is opposite to neither direction, so the next drag must first record a direction
        // before a reversal can count.
        lastDirection = 0;
        lastChangeTime = Time::time;
        return;
    }
    float h = Input::pointerDeltaX();
    if (h != 0) {
        float direction = h > 0 ? 1.0f : -1.0f;
        // Movement in the recorded direction keeps refreshing the time; movement against it is a
        // shake if it follows soon enough. Right at 2.0 s and left at 2.1 s counts when
        // kShakeWindow is more than 0.1. Moving one way only never starts a shake.
        if (lastDirection == -direction) {
            shaking = Time::time - lastChangeTime < kShakeWindow;
        } else {
            lastDirection = direction;
            lastChangeTime = Time::time;
        }
        idleTime = 0;
    } else {
        // A short pause between strokes is allowed; the shaking ends only once the pointer has
        // rested longer than kIdleStop.
        idleTime += Time::deltaTime;
        if (idleTime > kIdleStop) shaking = false;
    }
    if (!shaking) return stopSpray();
    if (alive(sprayParticle) && !sprayParticle->isPlaying()) {
        sprayParticle->Play();
        SoundManager::PlaySound(sound);
    }
}

// ---------------------------------------------------------------- descriptions

PH_COMPONENT(IceCream) {
    t.field("IceCreamBalls", &IceCream::IceCreamBalls);
    t.field("states", &IceCream::states);
    t.field("sound", &IceCream::sound);
    t.readOnly("eated", [](const IceCream& c) { return json(c.used()); });
    t.readOnly("stateIndex", [](const IceCream& c) { return json(c.nextState()); });
    t.readOnly("IceCreamBallsAdded", [](const IceCream& c) { return Codec<std::vector<GameObject*>>::write(c.flavoursLeft()); });
    t.method("Reset", &IceCream::Reset);
    t.method("resetRandomList", &IceCream::resetRandomList);
    // The first problem found is the one reported. Missing templates are checked here because
    // scoop can only skip or log them during play.
    t.setupRules([](const IceCream& c) -> std::string {
        if (c.IceCreamBalls.empty()) return "has no ball templates (IceCreamBalls is empty)";
        if (std::string m = missingEntry(c.IceCreamBalls, "IceCreamBalls"); !m.empty()) return m;
        return picturesProblem(c, c.states);
    });
}

PH_COMPONENT(IceCreamCone) {
    t.field("ballPositions", &IceCreamCone::ballPositions);
    t.field("EatSound", &IceCreamCone::EatSound);
    t.field("BallSound", &IceCreamCone::BallSound);
    t.readOnly("ballCount", [](const IceCreamCone& c) { return json(c.balls()); });
    t.readOnly("eated", [](const IceCreamCone& c) { return json(c.left()); });
    t.method("DoAction", &IceCreamCone::DoAction);
    t.method("attract", &IceCreamCone::attract);
    t.method("Eat", &IceCreamCone::Eat);
    t.setupRules([](const IceCreamCone& c) -> std::string {
        // More places than kMaxBalls are accepted, and every listed one must be set, the extra
        // ones included.
        if (c.ballPositions.size() < IceCreamCone::kMaxBalls)
            return "needs " + std::to_string(IceCreamCone::kMaxBalls) + " ballPositions, has " +
                   std::to_string(c.ballPositions.size());
        return missingEntry(c.ballPositions, "ballPositions");
    });
}

PH_COMPONENT(Cake) {
    t.field("Slice", &Cake::Slice);
    t.field("states", &Cake::states);
    t.field("sound", &Cake::sound);
    t.readOnly("eated", [](const Cake& c) { return json(c.used()); });
    t.readOnly("stateIndex", [](const Cake& c) { return json(c.nextState()); });
    t.method("Reset", &Cake::Reset);
    t.setupRules([](const Cake& c) -> std::string {
        if (c.states.empty()) return "has no states";
        if (!c.Slice) return "has no Slice";
        return picturesProblem(c, c.states);
    });
}

PH_COMPONENT(Stove) {
    t.field("buttons", &Stove::buttons);
    t.field("particles", &Stove::particles);
    t.field("sound", &Stove::sound);
    t.setupRules([](const Stove& s) -> std::string {
        // Spare flames are allowed, since flameFor never reaches them; a knob without a flame is
        // not.
        if (s.particles.size() < s.buttons.size())
            return "has " + std::to_string(s.particles.size()) + " flames (particles) for " +
                   std::to_string(s.buttons.size()) + " knobs (buttons)";
        if (std::string m = missingEntry(s.buttons, "buttons"); !m.empty()) return m;
        return missingEntry(s.particles, "particles");
    });
}

PH_COMPONENT(TeaPot) {
    t.field("BoilingObject", &TeaPot::BoilingObject);
    t.field("BoilingParticle", &TeaPot::BoilingParticle);
    t.field("StoveFires", &TeaPot::StoveFires);
    t.field("sound", &TeaPot::sound);
    t.readOnly("boilTime", [](const TeaPot& p) { return json(p.heat()); });
}

PH_COMPONENT(CoffeMaker) {
    t.field("coffeCupLocation", &CoffeMaker::coffeCupLocation);
    t.field("sound", &CoffeMaker::sound);
    t.field("button", &CoffeMaker::button);
    // Writes null for a destroyed cup, so a dead pointer is never handed to the codec.
    t.readOnly("cup", [](const CoffeMaker& m) { return Codec<Transform*>::write(alive(m.lastCup()) ? m.lastCup() : nullptr); });
    t.method("DoAction", &CoffeMaker::DoAction);
    t.method("FillCoffee", &CoffeMaker::FillCoffee);
}

PH_COMPONENT(SaltAndPepper) {
    t.field("sprayParticle", &SaltAndPepper::sprayParticle);
    t.field("sound", &SaltAndPepper::sound);
    t.readOnly("shaking", [](const SaltAndPepper& s) { return json(s.isShaking()); });
}
