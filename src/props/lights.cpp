/*
 * Turns taps and drags into shown overlays, cloth scale, mask darkness and sound, by polling the
 * pointer every frame. A switch keeps no flag: which of its two pictures is shown is its state,
 * and toggle() reads and flips it. LightSwitch then sets the overlays itself, while LightSwitchV2
 * sends a message to a mask component that keeps its own booleans. A curtain claims the shared
 * Curtain::current on press, is pulled while the pointer is held, and passes its cloth's scale
 * averaged with its partner's to the LightMask.
 */
#include "props/lights.h"

#include <algorithm>
#include <cmath>

#include "core/draggable_item.h"
#include "core/mouse_over.h"
#include "core/scene_helpers.h"
#include "core/utilities.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/input.h"
#include "engine/core/reflect.h"
#include "engine/physics/physics.h"
#include "engine/render/sprite.h"

using namespace ph;

namespace {

// Only the object under the pointer at the release counts, wherever the press began. Without a
// MouseOver nothing is ever hit.
bool releasedOn(const Component& c) {
    return Input::pointerReleased() && MouseOver::instance && MouseOver::instance->current == &c.gameObject();
}

bool shown(const GameObject* g) { return alive(g) && g->activeSelf(); }

void show(GameObject* g, bool on) {
    if (alive(g)) g->setActive(on);
}

// Whether a sound object, or one of its alternatives, is playing.
bool playing(const Transform* sound) {
    if (!alive(sound)) return false;
    // The object's own source is asked first, then its direct children; deeper descendants are not
    // searched.
    if (auto* own = sound->gameObject().getComponent<AudioSource>(); own && own->isPlaying()) return true;
    for (const Transform* child : sound->children())
        if (auto* a = child->gameObject().getComponent<AudioSource>(); a && a->isPlaying()) return true;
    return false;
}

// Turns a switch drawn on or off by which of its two pictures is shown:
// answers +1 for switched on, -1 for off, 0 when neither is shown.
int toggle(GameObject* On, GameObject* Off, Transform* soundOn, Transform* soundOff) {
    // Off is tested first, so if both pictures are shown the switch turns on and ends with On
    // alone.
    if (shown(Off)) {
        SoundManager::PlaySound(soundOn);
        show(Off, false);
        show(On, true);
        return 1;
    }
    if (shown(On)) {
        SoundManager::PlaySound(soundOff);
        show(On, false);
        show(Off, true);
        return -1;
    }
    return 0;
}

}  // namespace

// ---------------------------------------------------------------- switches

void LightSwitch::onUpdate() {
    // An item in the hand blocks the switch, so dropping something over it does not change the
    // light.
    if (!releasedOn(*this) || alive(DraggableItem::current)) return;
    int turned = toggle(On, Off, soundOn, soundOff);
    if (turned > 0) {
        show(light, true);
        show(ambientLight, false);
    } else if (turned < 0) {
        // This light is hidden before the others are checked, so it cannot count as still burning
        // even if the list names it. With two lights on, the first one off leaves the dark overlay
        // hidden and the second brings it back.
        show(light, false);
        bool otherOn = std::any_of(otherLightsInRoom.begin(), otherLightsInRoom.end(), shown);
        if (!otherOn) show(ambientLight, true);
    }
}

void LightSwitchV2::onUpdate() {
    if (!releasedOn(*this) || alive(DraggableItem::current)) return;
    // The message is the same for on and off, and the room masks below flip their own flag on each
    // call. Pictures and flag must therefore start in agreement, or they stay opposite.
    if (toggle(On, Off, soundOn, soundOff) == 0) return;
    if (alive(light)) light->sendMessage(Method, Arg(static_cast<Transform*>(&transform())), true);
}

// ---------------------------------------------------------------- room masks

void Masking_OneLight::onCreate() {
    show(AmbientLight, true);
    show(RoomLight, false);
    if (RoomLightOn) {
        // Two turns apply the starting state: the first flips true to false and shows the dark
        // overlay, the second flips back to true and shows the lit one. A single call would leave
        // the light off.
        TurnRoomLightOn(&transform());
        TurnRoomLightOn(&transform());
    }
}

void Masking_OneLight::TurnRoomLightOn(Transform*) {
    RoomLightOn = !RoomLightOn;
    show(RoomLight, RoomLightOn);
    show(AmbientLight, !RoomLightOn);
}

void Masking_OneLightOneLamp::onCreate() {
    show(AmbientLight, true);
    show(RoomLight, false);
    show(RoomLamp, false);
    if (RoomLightOn) {
        TurnRoomLightOn(&transform());
        TurnRoomLightOn(&transform());
    }
    // With both flags true, the light's two turns have already left only the lit overlay. The
    // lamp's two turns then end with RoomLampOn true and its overlay hidden, because the ceiling
    // light outranks it.
    if (RoomLampOn) {
        TurnRoomLampOn(&transform());
        TurnRoomLampOn(&transform());
    }
}

void Masking_OneLightOneLamp::TurnRoomLightOn(Transform*) {
    if (RoomLightOn) {
        RoomLightOn = false;
        // Switching the ceiling light off uncovers whatever the lamp's flag says: its overlay if
        // the lamp is on, the dark one if not.
        show(RoomLamp, RoomLampOn);
        show(AmbientLight, !RoomLampOn);
        show(RoomLight, false);
    } else {
        RoomLightOn = true;
        show(AmbientLight, false);
        show(RoomLamp, false);
        show(RoomLight, true);
    }
}

void Masking_OneLightOneLamp::TurnRoomLampOn(Transform*) {
    if (RoomLampOn) {
        RoomLampOn = false;
        if (!RoomLightOn) show(AmbientLight, true);
        show(RoomLamp, false);
    } else {
        RoomLampOn = true;
        show(AmbientLight, false);
        // Under a lit ceiling light only the flag changes; the lamp's overlay appears once that
        // light goes off.
        if (!RoomLightOn) show(RoomLamp, true);
    }
}

// ---------------------------------------------------------------- curtain mask

void LightMask::onCreate() {
    renderers_.clear();
    if (auto* own = getComponent<SpriteRenderer>()) renderers_.push_back(own);
    for (Transform* child : transform().children())
        if (auto* r = child->gameObject().getComponent<SpriteRenderer>()) renderers_.push_back(r);
}

void LightMask::setStrenght(float value, float percent) {
    // The factor 2 cancels the default percent of 0.5. With shadowMaxValue 150, a value of 1 gives
    // 150 / 255 = 0.59 and 0.5 gives 0.29, while a fully open 0.2 gives no shadow at all.
    alpha_ = value <= 0.2f ? 0.0f : shadowMaxValue / 255.0f * value * percent * 2.0f;
    for (SpriteRenderer* r : renderers_)
        if (alive(r)) r->color = Color{0, 0, 0, alpha_};
}

// ---------------------------------------------------------------- curtains

Transform* Curtain::cloth() const { return transform().childCount() > 0 ? transform().child(0) : nullptr; }

void Curtain::onEnable() {
    // Measured at the first enabling only, so minX and maxX keep the original edges even after
    // pull() has resized the box.
    if (enabledOnce_) return;
    enabledOnce_ = true;
    Transform* c = cloth();
    if (c) lastScale = c->localScale();
    if (alive(lightMask) && c) lightMask->setStrenght(c->localScale().x, percentOfMask);
    if (auto* box = getComponent<BoxCollider2D>()) {
        Bounds b = box->bounds();
        minX = b.min.x;
        maxX = b.max.x;
    }
    // A curtain without a partner is its own, so the average in pull() comes out as its own scale.
    if (!connectedCurrtain) connectedCurrtain = this;
}

void Curtain::onDestroy() {
    // The static pointer must not outlive the curtain it names.
    if (current == this) current = nullptr;
}

void Curtain::pull() {
    Transform* c = cloth();
    auto* box = getComponent<BoxCollider2D>();
    if (!c) return;
    float r = side == sides::left ? minX : maxX;
    // A box that is never resized can be measured as it stands. Otherwise the edges from the first
    // enabling serve, since the box changes with the cloth.
    if (useStaticCollider && box) {
        Bounds b = box->bounds();
        r = side == sides::left ? b.min.x : b.max.x;
    }
    float x = transform().position().x;
    float a = std::fabs(x - r);
    if (a <= 0) return;  // a collider without width gives no reach to pull along
    float reach = std::fabs(x - Zephlo::Utilities::MousePosition().x);
    // The scale is the pointer's share of the way from the curtain's x to the edge. With x 0 and
    // the edge at 4, a pointer at 2 gives 0.5, one at 0.4 is raised to 0.2, and one at 3.3 gives
    // 0.825 and snaps to 1.
    float d = std::max(0.2f, reach / a);
    if (d > 0.8f) d = 1;

    Vec3 scale = c->localScale();
    // Jumps of half the range or more are ignored: a cloth at 0.2 does not leap to 1 but has to be
    // drawn there through scales in between.
    if (std::fabs(scale.x - d) >= 0.5f) return;
    float before = scale.x;
    c->setLocalScale({d, scale.y, scale.z});
    // Sound, when set, replaces the open and close pair. The playing() checks keep a sound from
    // being started again each frame of a pull.
    if (Sound) {
        if (!playing(Sound)) SoundManager::PlaySound(Sound);
    } else if (d > before) {
        if (!playing(CloseSound)) SoundManager::PlaySound(CloseSound);
        SoundManager::StopSound(OpenSound);
    } else if (d < before) {
        if (!playing(OpenSound)) SoundManager::PlaySound(OpenSound);
        SoundManager::StopSound(CloseSound);
    }
    // Stored before the mask is set, because a curtain that is its own partner reads it back
    // there.
    lastScale = c->localScale();
    if (!useStaticCollider && box) {
        if (auto* sprite = c->gameObject().getComponent<SpriteRenderer>()) {
            Bounds b = sprite->bounds();
            if (b.valid) {
                float w = b.size().x, h = b.size().y;
                // Half the cloth's width, shifted by a quarter: a width of 4 gives size 2 and
                // offset 1, spanning 0 to 2 from the origin.
                box->size = {w * 0.5f, h};
                box->offset = {w * 0.25f, 0};
                box->refresh();
            }
        }
    }
    if (alive(lightMask)) {
        const Curtain* pair = alive(connectedCurrtain) ? connectedCurrtain : this;
        lightMask->setStrenght((d + pair->lastScale.x) * 0.5f, percentOfMask);
    }
}

void Curtain::onUpdate() {
    GameObject* over = MouseOver::instance ? MouseOver::instance->current : nullptr;
    // This comes before the press is handled, so pulling starts the frame after it. With a resized
    // box the pull goes on even when the pointer leaves the curtain.
    if (Input::pointerHeld() && current == this && (over == &gameObject() || !useStaticCollider)) pull();
    if (Input::pointerPressed() && over == &gameObject()) {
        current = this;
        if (Sound) SoundManager::PlaySound(Sound);
    }
    if (Input::pointerReleased()) {
        current = nullptr;
        if (StopSoundOnUp) {
            SoundManager::StopSound(OpenSound);
            SoundManager::StopSound(CloseSound);
            SoundManager::StopSound(Sound);
        }
    }
}

// ---------------------------------------------------------------- alarm clock

void AlarmClock::onUpdate() {
    if (!releasedOn(*this)) return;
    if (auto* animator = getComponent<Animator>()) animator->Play(animation, 0);
    // Stopped first, so a tap during the ring starts it afresh.
    SoundManager::StopSound(sound);
    SoundManager::PlaySound(sound);
}

// ---------------------------------------------------------------- scene data

PH_COMPONENT(LightSwitch) {
    t.field("On", &LightSwitch::On);
    t.field("Off", &LightSwitch::Off);
    t.field("light", &LightSwitch::light);
    t.field("ambientLight", &LightSwitch::ambientLight);
    t.field("otherLightsInRoom", &LightSwitch::otherLightsInRoom);
    t.field("soundOn", &LightSwitch::soundOn);
    t.field("soundOff", &LightSwitch::soundOff);
}

PH_COMPONENT(LightSwitchV2) {
    t.field("On", &LightSwitchV2::On);
    t.field("Off", &LightSwitchV2::Off);
    t.field("light", &LightSwitchV2::light);
    t.field("soundOn", &LightSwitchV2::soundOn);
    t.field("soundOff", &LightSwitchV2::soundOff);
    t.field("Method", &LightSwitchV2::Method);
}

PH_COMPONENT(Masking_OneLight) {
    t.field("AmbientLight", &Masking_OneLight::AmbientLight);
    t.field("RoomLight", &Masking_OneLight::RoomLight);
    t.field("RoomLightOn", &Masking_OneLight::RoomLightOn);
    t.method("TurnRoomLightOn", &Masking_OneLight::TurnRoomLightOn);
}

PH_COMPONENT(Masking_OneLightOneLamp) {
    t.field("AmbientLight", &Masking_OneLightOneLamp::AmbientLight);
    t.field("RoomLight", &Masking_OneLightOneLamp::RoomLight);
    t.field("RoomLamp", &Masking_OneLightOneLamp::RoomLamp);
    t.field("RoomLightOn", &Masking_OneLightOneLamp::RoomLightOn);
    t.field("RoomLampOn", &Masking_OneLightOneLamp::RoomLampOn);
    t.method("TurnRoomLightOn", &Masking_OneLightOneLamp::TurnRoomLightOn);
    // TurnRoomLampOn is overloaded, so the cast picks the version that takes a Transform.
    t.method("TurnRoomLampOn", static_cast<void (Masking_OneLightOneLamp::*)(Transform*)>(
                                   &Masking_OneLightOneLamp::TurnRoomLampOn));
}

PH_COMPONENT(LightMask) {
    t.field("shadowMaxValue", &LightMask::shadowMaxValue);
    t.readOnly("alpha", [](const LightMask& m) { return json(m.alpha()); });
}

PH_COMPONENT(Curtain) {
    t.field("side", &Curtain::side);
    t.field("OpenSound", &Curtain::OpenSound);
    t.field("CloseSound", &Curtain::CloseSound);
    t.field("Sound", &Curtain::Sound);
    t.field("lightMask", &Curtain::lightMask);
    t.field("percentOfMask", &Curtain::percentOfMask);
    t.field("StopSoundOnUp", &Curtain::StopSoundOnUp);
    t.field("useStaticCollider", &Curtain::useStaticCollider);
    t.field("connectedCurrtain", &Curtain::connectedCurrtain);
    t.readOnly("lastScale", [](const Curtain& c) { return json{c.lastScale.x, c.lastScale.y, c.lastScale.z}; });
}

PH_COMPONENT(AlarmClock) {
    t.field("sound", &AlarmClock::sound);
    t.field("animation", &AlarmClock::animation);
}
