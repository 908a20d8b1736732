/*
 * Implements the small scene components that react to presses, held items and visibility. Press
 * handling reads two shared pointers: MouseOver::instance->current, the object under the pointer,
 * and DraggableItem::current, the item in hand; either may be null. Components that make copies
 * keep a raw pointer to them and test it with alive() on later frames, since a copy can be
 * destroyed elsewhere. Item sounds go through SoundManager, which looks for an audio source on the
 * object first and on its children second. The registrations at the end publish fields and methods
 * by name.
 */
#include "core/scene_helpers.h"

#include <string>

#include "core/draggable_item.h"
#include "core/item_states.h"
#include "core/mouse_over.h"
#include "core/tag_manager.h"
#include "core/utilities.h"
#include "engine/audio/audio.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/render/particles.h"
#include "engine/physics/physics.h"
#include "engine/core/reflect.h"
#include "engine/scene/scene.h"
#include "engine/render/sprite.h"
#include "engine/anim/tween.h"
#include "engine/core/world.h"

using namespace ph;

namespace {
// Compares object addresses, so a press on a child with its own collider does not count for the
// parent. MouseOver clears current while it finds a UI object under the pointer, so a press on a
// button drawn over the object is ignored here too.
bool pressedOn(const GameObject& g) {
    return Input::pointerPressed() && MouseOver::instance && MouseOver::instance->current == &g;
}

std::string clockText() {
    std::string s = std::to_string(Time::time);
    s.erase(s.find_last_not_of('0') + 1);  // "12.500000" reads "12.5"
    // A whole number of seconds leaves its point behind: "10.000000" is cut to "10." and then to
    // "10". The point also keeps the zero search from reaching the 0 of the 10.
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}
}  // namespace

// ---------------------------------------------------------------- SoundManager

bool keepFirstForTheRun(Component& self, const Component* instance) {
    // A destroyed holder counts as none, so the next caller takes its place. The holder itself may
    // call again without removing its own object.
    if (alive(instance) && instance != &self) {
        self.world().destroy(&self.gameObject());
        return false;
    }
    SceneManager::dontDestroyOnLoad(&self.gameObject());
    return true;
}

void SoundManager::PlaySound(Transform* Sound) {
    if (!alive(Sound)) return;
    if (auto* a = Sound->gameObject().getComponent<AudioSource>()) return a->Play();
    const auto& kids = Sound->children();
    if (kids.empty()) return;
    // One child is picked at random; if it has no audio source nothing sounds, and no other child
    // is tried.
    Transform* pick = kids[Random::range(0, static_cast<int>(kids.size()))];
    if (auto* a = pick->gameObject().getComponent<AudioSource>()) a->Play();
}

void SoundManager::StopSound(Transform* Sound) {
    if (!alive(Sound)) return;
    if (auto* a = Sound->gameObject().getComponent<AudioSource>()) return a->Stop();
    // PlaySound keeps no record of the alternative it picked, so every child is stopped.
    for (Transform* c : Sound->children())
        if (auto* a = c->gameObject().getComponent<AudioSource>()) a->Stop();
}

bool SoundManager::IsPlaying(Transform* Sound) {
    if (!alive(Sound)) return false;
    if (auto* a = Sound->gameObject().getComponent<AudioSource>()) return a->isPlaying();
    for (Transform* c : Sound->children())
        if (auto* a = c->gameObject().getComponent<AudioSource>(); a && a->isPlaying()) return true;
    return false;
}

void SoundManager::KeepPlaying(Transform* Sound) {
    if (!IsPlaying(Sound)) PlaySound(Sound);
}

// ---------------------------------------------------------------- ObjectReseter

void ObjectReseter::onEnable() {
    if (!objectCollider) objectCollider = getComponent<Collider2D>();
}

void ObjectReseter::onUpdate() {
    // DraggableItem::current must still be set when this runs on the release frame; if it has been
    // cleared by then, nothing is sent home.
    if (!Input::pointerReleased() || !DraggableItem::current) return;
    // MouseOver skips trigger colliders, so a trigger zone has to test the pointer itself, and
    // does so whatever is drawn over it. With a solid collider, or none, the object must be the
    // one MouseOver chose.
    bool over = objectCollider && objectCollider->isTrigger
                    ? objectCollider->overlapPoint(Zephlo::Utilities::MousePosition())
                    : MouseOver::instance && MouseOver::instance->current == &gameObject();
    if (over) ResetObjects();
}

void ObjectReseter::ResetObjects() {
    // Held in a local, so ResetItem reaches the same item whatever DeselectItem does to
    // DraggableItem::current.
    DraggableItem* held = DraggableItem::current;
    if (!held) return;
    const GameObject& g = held->gameObject();
    bool listed = std::find(objects.begin(), objects.end(), &g) != objects.end();
    for (const std::string& n : objectNames)
        if (g.name == n || g.name == n + "(Clone)") listed = true;
    if (!listed) return;
    held->DeselectItem();
    held->ResetItem(false);
}

// ---------------------------------------------------------------- ItemRegenerator

void ItemRegenerator::onStart() {
    // The object placed in the scene becomes the hidden template. current is then cleared so that
    // regenerate does not take the template for a live copy. The first copy appears without a
    // fade, because onUpdate finds it alive.
    templateObject = current;
    if (templateObject) templateObject->setActive(false);
    current = nullptr;
    regenerate();
}

void ItemRegenerator::regenerate() {
    if (alive(current) || !alive(templateObject)) return;
    GameObject* copy = SceneLoader::instantiate(*templateObject, templateObject->transform().parent());
    copy->setActive(true);
    copy->transform().setPosition(templateObject->transform().position());
    current = copy;
}

void ItemRegenerator::onUpdate() {
    if (alive(current)) return;
    // regenerate leaves current untouched once the template is gone, so it is cleared first rather
    // than left pointing at a destroyed object.
    current = nullptr;
    regenerate();
    if (!current) return;
    // Made transparent at once, or the copy would show at full strength during the 0.1 s delay; it
    // is fully visible about 1.6 s after it is made. The colour is set to white too, so a tint on
    // the template is not kept.
    for (auto* s : current->getComponentsInChildren<SpriteRenderer>(true)) s->color = {1, 1, 1, 0};
    Tween::fadeTo(*current, 1, kFadeTime).delay(kFadeDelay).ease(Ease::OutQuad);
}

// ---------------------------------------------------------------- InstantiateItem

bool InstantiateItem::full() {
    // Destroyed copies are dropped before counting, which is what reopens a full jar. With
    // MaxCopies 8 the ninth press is refused while eight copies live; 0 refuses every press.
    copies_.erase(std::remove_if(copies_.begin(), copies_.end(), [](GameObject* g) { return !alive(g); }), copies_.end());
    return MaxCopies >= 0 && static_cast<int>(copies_.size()) >= MaxCopies;
}

void InstantiateItem::onUpdate() {
    // With as many copies out as it may hand out, the jar stays shut until one is gone.
    if (enabled_ && pressedOn(gameObject()) && !full()) {
        // One step per press. With states {3, 5, 7} the first press applies 3, the second applies
        // 5 and ends the stepping, leaving 7 unused. A single entry is applied by the first press,
        // which also ends it. The press that clears enabled_ still hands out its copy below, since
        // the flag was tested before.
        if (changeState) {
            if (states.empty()) {
                changeState = false;  // nothing to step through
            } else {
                if (auto* looks = getComponent<ItemStates>()) looks->setState(states[stateIndex]);
                ++stateIndex;
                // The last entry is never applied: it marks the picture the jar ends on.
                if (stateIndex >= static_cast<int>(states.size()) - 1) {
                    changeState = false;
                    if (DisableAfterStateChanges) enabled_ = false;
                }
            }
        }
        if (!ToInstantiate.empty()) {
            GameObject* pick = ToInstantiate[Random::range(0, static_cast<int>(ToInstantiate.size()))];
            if (alive(pick)) {
                GameObject* copy = SceneLoader::instantiate(*pick);
                copy->setActive(true);
                Vec2 p = Zephlo::Utilities::MousePosition();
                // The pointer gives x and y in world space. The local position is read back only
                // after that move, so that zeroing the local z starts from the new place.
                copy->transform().setPosition({p.x, p.y, copy->transform().position().z});
                Vec3 local = copy->transform().localPosition();
                copy->transform().setLocalPosition({local.x, local.y, 0});
                if (auto* item = copy->getComponent<DraggableItem>()) item->selectThis();
                // A copy made this frame starts next frame, after the press has passed,
                // so its own pick sound is played here.
                if (auto* sounds = copy->getComponent<ItemSounds>()) SoundManager::PlaySound(sounds->PickSound);
                LastItem = copy;
                copies_.push_back(copy);
            }
        }
    }
    // Kept outside the press test, so the copy from the last press before the jar was disabled is
    // still handled. An untagged copy stays in LastItem and is checked again on later releases
    // until another replaces it.
    if (Input::pointerReleased() && alive(LastItem)) {
        if (TagManager::GetTag(LastItem, "DestroyOnDrop")) {
            if (auto* item = LastItem->getComponent<DraggableItem>()) item->Destroy();
            LastItem = nullptr;
        }
    }
}

// ---------------------------------------------------------------- ItemSounds

// Every item asks each frame; comparing objects spares a component search.
bool ItemSounds::held() const { return DraggableItem::current && &DraggableItem::current->gameObject() == &gameObject(); }

void ItemSounds::onUpdate() {
    if (held() && Input::pointerReleased()) SoundManager::PlaySound(DropSound);
}

// Tested in the late step, so an item that became current during this frame's updates still gets
// its sound on the same press.
void ItemSounds::onLateUpdate() {
    if (held() && Input::pointerPressed()) SoundManager::PlaySound(PickSound);
}

// ---------------------------------------------------------------- one-liners

void ObjectEnabler::showAll() {
    for (GameObject* g : toEnable)
        if (alive(g)) g->setActive(true);
}

void ObjectEnabler::onCreate() {
    if (enableOn == EnableOn::awake) showAll();
}

void ObjectEnabler::onStart() {
    if (enableOn == EnableOn::start) showAll();
}

void ObjectCooling::onBecameVisible() {
    if (alive(loaded)) return;
    try {
        loaded = SceneLoader::instantiateTemplate(ToLoad);
        loaded->transform().setPosition(transform().position());
    } catch (const LoadError& e) {
        // After a failed load nothing is kept, so the load is tried again the next time the object
        // comes into view.
        Log::line(e.what());
        loaded = nullptr;
    }
    Log::line("Visible" + clockText());
}

void ObjectCooling::onBecameInvisible() {
    // The copy goes with its state; coming back into view makes a fresh one from the template.
    if (alive(loaded)) world().destroy(loaded);
    loaded = nullptr;
    Log::line("InVisible" + clockText());
}

void ParticleOrder::onStart() {
    // Applied once; changing order after the start has no effect on the particle system.
    if (auto* p = getComponent<ParticleSystem>()) p->sortingOrder = order;
}

void DontDestroy::onStart() {
    // Only a top-level object can be kept across scene loads.
    if (!transform().parent()) gameObject().persistent = true;
    else Log::line("DontDestroy: " + gameObject().name + " is not a top-level object");
}

// ---------------------------------------------------------------- descriptions

PH_COMPONENT(ObjectReseter) {
    t.field("objectNames", &ObjectReseter::objectNames);
    t.field("objects", &ObjectReseter::objects);
    t.method("ResetObjects", &ObjectReseter::ResetObjects);
}

PH_COMPONENT(ItemRegenerator) {
    t.field("current", &ItemRegenerator::current);
    t.method("regenerate", &ItemRegenerator::regenerate);
}

PH_COMPONENT(InstantiateItem) {
    t.field("ToInstantiate", &InstantiateItem::ToInstantiate);
    t.field("changeState", &InstantiateItem::changeState);
    t.field("states", &InstantiateItem::states);
    t.field("DisableAfterStateChanges", &InstantiateItem::DisableAfterStateChanges);
    t.field("MaxCopies", &InstantiateItem::MaxCopies);
    // Read-only: onUpdate clears the flag and nothing sets it again, so a disabled jar stays
    // disabled.
    t.readOnly("enabled", [](const InstantiateItem& i) { return json(i.answering()); });
}

PH_COMPONENT(ItemSounds) {
    t.field("PickSound", &ItemSounds::PickSound);
    t.field("DropSound", &ItemSounds::DropSound);
}

PH_COMPONENT(ObjectEnabler) {
    t.field("toEnable", &ObjectEnabler::toEnable);
    t.field("enableOn", &ObjectEnabler::enableOn);
}

PH_COMPONENT(ObjectCooling) { t.field("ToLoad", &ObjectCooling::ToLoad); }
PH_COMPONENT(ParticleOrder) { t.field("order", &ParticleOrder::order); }
PH_COMPONENT(DontDestroy) {}
PH_COMPONENT(Interactable) {}
