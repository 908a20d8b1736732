/*
 * Turns taps, drags and releases into what the bathroom props do. Most props poll the pointer in
 * their updates and tell a tap from a drop by DraggableItem::current and Character::current, the
 * item and the person in hand. The flush works differently: a piece of paper is handed to the
 * toilet, and a routine moves it frame by frame until it is gone or grabbed again. Shampoo and
 * toothbrush share one search for a mouth and place their foam by the person found there. The
 * registrations at the end tie names to fields, states and methods.
 */
#include "props/bathroom.h"

#include <algorithm>

#include "characters/character.h"
#include "characters/hands.h"
#include "core/draggable_item.h"
#include "core/item_states.h"
#include "core/mouse_over.h"
#include "core/scene_helpers.h"
#include "core/tag_manager.h"
#include "core/utilities.h"
#include "engine/anim/animator.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene.h"

using namespace ph;

namespace {
// Without a MouseOver instance nothing counts as under the finger, so taps have no effect.
bool over(const GameObject& g) { return MouseOver::instance && MouseOver::instance->current == &g; }
bool tappedOn(const GameObject& g) { return Input::pointerReleased() && over(g); }

ParticleSystem* emitterOf(const GameObject* g) { return alive(g) ? g->getComponent<ParticleSystem>() : nullptr; }

// Starting an emitter that already runs would throw away the particle it is
// part way to, so one asked every frame would never send any.
void keepEmitting(ParticleSystem* p) {
    if (p && !p->isPlaying()) p->Play();
}
void stopEmitting(ParticleSystem* p) {
    if (p) p->Stop();
}

float planarDistance(const Transform& a, const Transform& b) { return distance(a.position().xy(), b.position().xy()); }

// The first mouth whose collider holds one of the points.
Mouth* mouthAt(std::initializer_list<Vec2> points) {
    // Mouths without a collider are passed over, so a caller may use the collider of the result
    // unchecked. One point inside is enough, and where mouths overlap the order of AllMouths
    // decides.
    for (Mouth* m : Mouth::AllMouths) {
        if (!alive(m) || !m->gameObject().activeInHierarchy()) continue;
        auto* c = m->getComponent<Collider2D>();
        if (!c) continue;
        for (Vec2 p : points)
            if (c->overlapPoint(p)) return m;
    }
    return nullptr;
}

// The middle of what is drawn, since the position marks the pivot, which may lie at an edge of the
// picture. The position stands in when there are no valid bounds.
Vec2 pictureCentre(const GameObject& g) {
    auto* r = g.getComponent<SpriteRenderer>();
    return r && r->bounds().valid ? r->bounds().center() : g.transform().position().xy();
}

bool isHeld(const GameObject& g) { return DraggableItem::current && &DraggableItem::current->gameObject() == &g; }
}  // namespace

// ---------------------------------------------------------------- Toilet

void Toilet::onStart() {
    // The flush needs a place to sink to. Without one DoAction() drops paper back down, while the
    // lid and the seat go on working.
    if (!alive(fallLocation)) {
        usable = false;
        Log::line("Toilet " + gameObject().name + " has no fallLocation: it does not flush");
    }
}

void Toilet::onUpdate() {
    // With an item in hand the release is a drop, not a tap, and must leave the lid alone.
    if (!Input::pointerReleased() || DraggableItem::current) return;
    // A release with a person in hand ends here, near the seat or not, so setting somebody down on
    // the toilet does not also move the lid.
    if (Character* person = Character::current) {
        if (alive(interactionLocation) && planarDistance(*interactionLocation, person->transform()) < kSeatReach)
            invoke("PlayFart", kFartDelay);
        return;
    }
    if (over(gameObject())) toggleLid();
}

// The state flips even when there is no animator to show it, because DoAction() goes by `opened`
// and not by the lid's animation.
void Toilet::toggleLid() {
    auto* animator = alive(lid) ? lid->getComponent<Animator>() : nullptr;
    if (opened) {
        if (animator) animator->Play("Close");
        SoundManager::PlaySound(CloseSound);
    } else {
        if (animator) animator->Play("Open");
        SoundManager::PlaySound(OpenSound);
    }
    opened = !opened;
}

void Toilet::PlayFart() { SoundManager::PlaySound(FartSound); }

// Starts a flush or turns the thing away. The name only has to contain kPaperName, so a copy with
// something added to its name still matches. Other items, and paper over a closed lid, drop down
// instead.
void Toilet::DoAction(Transform* current) {
    if (!alive(current) || alive(item)) return;  // one flush at a time: the newcomer stays where it was let go
    auto* piece = current->gameObject().getComponent<DraggableItem>();
    if (!piece) return;
    if (!usable || current->name().find(kPaperName) == std::string::npos || !opened) {
        piece->DropItemDown();
        return;
    }
    Log::line(current->name());
    item = current;
    done = false;
    // The paper starts at the top edge of the toilet's box, keeping its x and z, and one order
    // above the bowl's sprite: with the bowl at 12 it gets 13. Without a box the toilet's own
    // position gives the height.
    auto* box = getComponent<BoxCollider2D>();
    Vec3 p = current->position();
    float top = box ? box->bounds().max.y : transform().position().y;
    current->setPosition({p.x, top, p.z});
    auto* bowl = fallLocation->gameObject().getComponent<SpriteRenderer>();
    piece->setSortingOrderFromLowest((bowl ? bowl->sortingOrder : 0) + 1);
    startRoutine("moveToDestination", moveToDestination());
    SoundManager::PlaySound(sound);
}

// Takes one step per frame until `done`. Each way out also clears `item`, which is what lets
// DoAction() accept the next piece.
Routine Toilet::moveToDestination() {
    while (!done) {
        if (!alive(item) || !alive(fallLocation)) {
            item = nullptr;
            done = true;
            break;
        }
        auto* piece = item->gameObject().getComponent<DraggableItem>();
        if (piece && DraggableItem::current == piece) {
            // Snatched back out of the bowl: it is the finger's again.
            item = nullptr;
            done = true;
            break;
        }
        // Sinking, it is neither pressed nor in the way of a press on the
        // toilet (its own release step made it solid again).
        auto* body = item->gameObject().getComponent<Collider2D>();
        if (body) body->setTrigger(true);
        Vec3 p = item->position(), goal = fallLocation->position();
        // Each step covers a share of the way that is left, so the paper slows down as it sinks.
        // At 60 frames a second the share is 3/60 = 0.05, and 200 units become 190, then 180.5.
        // The cap at 1 keeps a frame longer than a third of a second from overshooting the goal.
        item->setPosition(lerp(p, goal, std::min(1.0f, Time::deltaTime * kFlushRate)));
        // Such steps only creep towards the goal, so the flush ends once the piece is less than 10
        // units away.
        if (distance(item->position().xy(), goal.xy()) < kFlushedDistance) {
            done = true;
            // Undone before the piece is put away, because one without the "Destroy" tag is reset
            // and not destroyed, and has to answer to presses again.
            if (body) body->setTrigger(false);
            if (piece && TagManager::GetTag(item, "Destroy"))
                piece->Destroy();
            else if (piece)
                piece->ResetItem(true);
            item = nullptr;
        }
        co_await nextFrame();
    }
}

// ---------------------------------------------------------------- ToiletPot

void ToiletPot::onUpdate() {
    if (!Input::pointerReleased() || DraggableItem::current) return;
    Character* person = Character::current;
    // Only a baby uses the potty. Its reach is half the toilet's, 50 against 100, but the delay is
    // the toilet's own constant.
    if (!person || person->age != AllAges::Baby || !alive(interactionLocation)) return;
    if (planarDistance(*interactionLocation, person->transform()) < kSeatReach) invoke("PlayFart", Toilet::kFartDelay);
}

void ToiletPot::PlayFart() { SoundManager::PlaySound(FartSound); }

// ---------------------------------------------------------------- ToiletPaper

void ToiletPaper::onStart() {
    // show() indexes `states` up to kEmpty without a check, so a shorter list has to switch the
    // whole roll off here.
    if (static_cast<int>(states.size()) <= kEmpty) {
        usable = false;
        Log::line("ToiletPaper " + gameObject().name + " needs three pictures (full, half, empty): it gives no paper");
    }
}

void ToiletPaper::show(int picture) {
    if (auto* r = getComponent<SpriteRenderer>()) r->sprite = states[picture];
}

void ToiletPaper::onUpdate() {
    if (!usable) return;
    // Paper comes off on the press, so that the same touch can go on dragging the piece; a fresh
    // roll is taken on the release that drops it.
    if (Input::pointerPressed() && over(gameObject()) && currentState != kEmpty) pull();
    if (Input::pointerReleased() && DraggableItem::current) refill();
}

// Copies the template to the finger and puts the copy in hand at once. Each third piece moves the
// roll on one picture: the first three come off the full roll, the next three off the half one,
// and after the sixth `currentState` is 2 and onUpdate() pulls no more.
void ToiletPaper::pull() {
    if (!alive(Paper_Piece)) return;
    GameObject* piece = SceneLoader::instantiate(*Paper_Piece);
    piece->setActive(true);
    Vec2 p = Zephlo::Utilities::MousePosition();
    piece->transform().setPosition({p.x, p.y, piece->transform().position().z});
    if (auto* drag = piece->getComponent<DraggableItem>()) drag->selectThis();
    if (++index == kPiecesPerPicture) {
        index = 0;
        show(++currentState);
    }
    SoundManager::PlaySound(Paper_Piece_Sound);
}

void ToiletPaper::refill() {
    DraggableItem* held = DraggableItem::current;
    // Either the finger is over the holder or the roll's own position lies in `collider`, so a
    // roll held off-centre can still land. It is used up only if the holder is empty and the item
    // shows exactly the PaperRoll picture.
    bool here = over(gameObject()) || (collider && collider->overlapPoint(held->transform().position().xy()));
    if (!here || currentState != kEmpty) return;
    auto* picture = held->getComponent<SpriteRenderer>();
    if (!picture || picture->sprite != PaperRoll) return;
    index = 0;
    currentState = 0;
    show(0);
    held->Destroy();
}

// ---------------------------------------------------------------- Shower

void Shower::onUpdate() {
    if (!tappedOn(gameObject())) return;
    ParticleSystem* water = emitterOf(ShowerParticle);
    // Leaves before IsOpen changes, so the flag does not report water that has no emitter.
    if (!water) {
        Log::line("particle is null");
        return;
    }
    if (IsOpen) {
        water->Stop();
        SoundManager::StopSound(sound);
    } else {
        water->Play();
        SoundManager::PlaySound(sound);
    }
    IsOpen = !IsOpen;
}

// ---------------------------------------------------------------- WaterSource

void WaterSource::onStart() {
    // The state changer's enabled flag is the only on/off state a tap has. Clearing it here means
    // the tap starts closed even if the scene has it enabled.
    if (alive(stateChanger)) stateChanger->setEnabled(false);
}

bool WaterSource::running() const { return alive(stateChanger) && stateChanger->enabled(); }

void WaterSource::onUpdate() {
    // Letting go of an item over the tap is a drop and must not switch the water.
    if (!tappedOn(gameObject()) || DraggableItem::current || !alive(stateChanger)) return;
    ParticleSystem* water = alive(WaterParticle) ? WaterParticle->gameObject().getComponent<ParticleSystem>() : nullptr;
    if (stateChanger->enabled()) {
        stateChanger->setEnabled(false);
        SoundManager::StopSound(sound);
        stopEmitting(water);
    } else {
        stateChanger->setEnabled(true);
        SoundManager::PlaySound(sound);
        // The water object may be switched off in the scene, so it is made active before its
        // emitter is started.
        if (alive(WaterParticle)) WaterParticle->gameObject().setActive(true);
        if (water) water->Play();
    }
}

// ---------------------------------------------------------------- Shampoo

void Shampoo::onStart() {
    item = getComponent<DraggableItem>();
    // The foam stays on the head it was poured on, not in the moving bottle.
    if (alive(ShampooParticle)) ShampooParticle->transform().setParent(nullptr);
}

bool Shampoo::held() const { return item && DraggableItem::current == item; }

void Shampoo::onUpdate() {
    // Closing the bottle also clears `selected`, and the late update then stops foam and sound.
    if (Input::pointerReleased() && held()) {
        if (auto* r = getComponent<SpriteRenderer>()) r->sprite = ClosedState;
        selected = false;
    }
}

// Opens the bottle on the press and looks for a mouth in each frame while it is selected. Being a
// late update, it already sees an item that was put in hand during the ordinary updates of the
// same frame.
void Shampoo::onLateUpdate() {
    if (Input::pointerPressed() && held()) {
        if (auto* r = getComponent<SpriteRenderer>()) r->sprite = OpenedState;
        selected = true;
    }
    // Either the middle of the bottle or the finger may be over the mouth.
    Mouth* mouth = selected ? mouthAt({pictureCentre(gameObject()), Zephlo::Utilities::MousePosition()}) : nullptr;
    if (!mouth || !alive(ShampooParticle)) {
        stopParticle(ShampooParticle);
        return;
    }
    auto* c = mouth->getComponent<Collider2D>();
    Vec3 m = mouth->transform().position();
    ShampooParticle->transform().setPosition({m.x, c->bounds().max.y, m.z});
    Transform* parent = mouth->transform().parent();
    auto* person = parent ? parent->gameObject().getComponent<Character>() : nullptr;
    SpriteRenderer* posture = person ? person->postureImage() : nullptr;
    // One order above the person's posture picture, so that the body does not cover the foam. If
    // the mouth's parent is no Character, the foam keeps the order it had.
    if (auto* foam = emitterOf(ShampooParticle); foam && posture) foam->sortingOrder = posture->sortingOrder + 1;
    playParticle(ShampooParticle);
}

// Called in each frame of pouring, so it has to bear repeating: the emitter is started only when
// idle, and the sound goes through KeepPlaying() instead of PlaySound().
void Shampoo::playParticle(GameObject* g) {
    keepEmitting(emitterOf(g));
    SoundManager::KeepPlaying(sound);
}

void Shampoo::stopParticle(GameObject* g) {
    stopEmitting(emitterOf(g));
    SoundManager::StopSound(sound);
}

// ---------------------------------------------------------------- ThootBrush

void ThootBrush::onUpdate() { Wash(); }

// Brushes while held over a mouth. The timer counts down from maxWashTime and replays the sound at
// zero. Away from a mouth it is set to 0, so the sound comes at once on return and then about once
// a second.
void ThootBrush::Wash() {
    if (isHeld(gameObject())) {
        Mouth* mouth = mouthAt({pictureCentre(gameObject())});
        ParticleSystem* foam = emitterOf(FoamParticle);
        if (mouth) {
            currentWashTime -= Time::deltaTime;
            if (currentWashTime <= 0) {
                currentWashTime = maxWashTime;
                SoundManager::PlaySound(sound);
            }
            if (foam) {
                Vec3 m = mouth->transform().position();
                FoamParticle->transform().setPosition({m.x, m.y, m.z});
                Transform* parent = mouth->transform().parent();
                auto* person = parent ? parent->gameObject().getComponent<Character>() : nullptr;
                if (SpriteRenderer* posture = person ? person->postureImage() : nullptr)
                    foam->sortingOrder = posture->sortingOrder + 1;
                keepEmitting(foam);
            }
        } else {
            currentWashTime = 0;
            SoundManager::StopSound(sound);
            stopEmitting(foam);
        }
    }
    // Stands outside the held check because the brush may already be out of hand in the frame of
    // the release; foam and sound would then run on.
    if (Input::pointerReleased()) {
        SoundManager::StopSound(sound);
        stopEmitting(emitterOf(FoamParticle));
    }
}

// ---------------------------------------------------------------- descriptions

PH_COMPONENT(Toilet) {
    t.field("OpenSound", &Toilet::OpenSound);
    t.field("CloseSound", &Toilet::CloseSound);
    t.field("lid", &Toilet::lid);
    t.field("FartSound", &Toilet::FartSound);
    t.field("interactionLocation", &Toilet::interactionLocation);
    t.field("sound", &Toilet::sound);
    t.field("fallLocation", &Toilet::fallLocation);
    t.readOnly("opened", [](const Toilet& o) { return json(o.isOpen()); });
    // The opposite of flushing(): true while the toilet is at rest.
    t.readOnly("done", [](const Toilet& o) { return json(!o.flushing()); });
    t.method("DoAction", &Toilet::DoAction);
    // onUpdate() asks for this method by the same string, so the two names have to change
    // together.
    t.method("PlayFart", &Toilet::PlayFart);
}

PH_COMPONENT(ToiletPot) {
    t.field("FartSound", &ToiletPot::FartSound);
    t.field("interactionLocation", &ToiletPot::interactionLocation);
    t.method("PlayFart", &ToiletPot::PlayFart);
}

PH_COMPONENT(ToiletPaper) {
    t.field("states", &ToiletPaper::states);
    t.field("Paper_Piece", &ToiletPaper::Paper_Piece);
    t.field("Paper_Piece_Sound", &ToiletPaper::Paper_Piece_Sound);
    t.field("PaperRoll", &ToiletPaper::PaperRoll);
    t.field("collider", &ToiletPaper::collider);
    // Counts pieces since the last change of picture, so it runs from 0 to 2 and not up to the
    // whole roll.
    t.readOnly("index", [](const ToiletPaper& o) { return json(o.piecesTaken()); });
    t.readOnly("currentState", [](const ToiletPaper& o) { return json(o.pictureIndex()); });
}

PH_COMPONENT(Shower) {
    t.field("ShowerParticle", &Shower::ShowerParticle);
    t.field("sound", &Shower::sound);
    t.readOnly("IsOpen", [](const Shower& o) { return json(o.isOpen()); });
}

PH_COMPONENT(WaterSource) {
    t.field("stateChanger", &WaterSource::stateChanger);
    t.field("sound", &WaterSource::sound);
    t.field("WaterParticle", &WaterSource::WaterParticle);
    t.readOnly("running", [](const WaterSource& o) { return json(o.running()); });
}

PH_COMPONENT(Shampoo) {
    t.field("OpenedState", &Shampoo::OpenedState);
    t.field("ClosedState", &Shampoo::ClosedState);
    t.field("ShampooParticle", &Shampoo::ShampooParticle);
    t.field("sound", &Shampoo::sound);
    t.readOnly("selected", [](const Shampoo& o) { return json(o.isSelected()); });
    t.method("playParticle", &Shampoo::playParticle);
    t.method("stopParticle", &Shampoo::stopParticle);
}

PH_COMPONENT(ThootBrush) {
    t.field("sound", &ThootBrush::sound);
    t.field("FoamParticle", &ThootBrush::FoamParticle);
    // Seconds until the sound plays again, not the time spent brushing.
    t.readOnly("currentWashTime", [](const ThootBrush& o) { return json(o.washTime()); });
    t.method("Wash", &ThootBrush::Wash);
}
