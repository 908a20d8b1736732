// Lights, curtains and the alarm clock: switches that show and hide a room's
// dark, lit and lamp-lit overlays, curtains pulled with the finger that darken
// the room through a black mask, and a clock that rings when tapped.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace ph {
class SpriteRenderer;
}

// A switch that shows its own lit overlay and the room's dark one directly.
class LightSwitch : public ph::Component {
public:
    ph::GameObject* On = nullptr;
    ph::GameObject* Off = nullptr;
    ph::GameObject* light = nullptr;         // this light's lit overlay
    ph::GameObject* ambientLight = nullptr;  // the room's dark overlay
    std::vector<ph::GameObject*> otherLightsInRoom;
    ph::Transform* soundOn = nullptr;
    ph::Transform* soundOff = nullptr;

    void onUpdate() override;
};

// A switch that leaves the overlays to the room's mask component: it calls
// `Method` on `light` after each toggle.
class LightSwitchV2 : public ph::Component {
public:
    ph::GameObject* On = nullptr;
    ph::GameObject* Off = nullptr;
    ph::GameObject* light = nullptr;  // the object holding the room's mask component
    ph::Transform* soundOn = nullptr;
    ph::Transform* soundOff = nullptr;
    std::string Method;

    void onUpdate() override;
};

// A room with one light: exactly one of its dark and lit overlays is shown.
class Masking_OneLight : public ph::Component {
public:
    ph::GameObject* AmbientLight = nullptr;
    ph::GameObject* RoomLight = nullptr;
    bool RoomLightOn = false;

    void TurnRoomLightOn(ph::Transform* pressed);

    void onCreate() override;
};

// A room with a ceiling light and a lamp: the lit overlay while the ceiling
// light is on, else the lamp's while the lamp is on, else the dark one.
class Masking_OneLightOneLamp : public ph::Component {
public:
    ph::GameObject* AmbientLight = nullptr;
    ph::GameObject* RoomLight = nullptr;
    ph::GameObject* RoomLamp = nullptr;
    bool RoomLightOn = false;
    bool RoomLampOn = false;

    void TurnRoomLightOn(ph::Transform* pressed);
    void TurnRoomLampOn(ph::Transform* pressed);
    void TurnRoomLampOn() { TurnRoomLampOn(&transform()); }

    void onCreate() override;
};

// A black mask whose sprite and whose direct children's sprites darken a room
// as far as its curtains are drawn.
class LightMask : public ph::Component {
public:
    float shadowMaxValue = 150;  // on a 0 to 255 scale

    void setStrenght(float value, float percent);
    float alpha() const { return alpha_; }

    void onCreate() override;

private:
    // Found once: the mask is set every frame a curtain moves, and its cost
    // must not grow with the rest of the house.
    std::vector<ph::SpriteRenderer*> renderers_;
    float alpha_ = 0;
};

enum class sides { left = 0, right = 1, down = 2 };
constexpr int enumCount(sides) { return 3; }

// A curtain pulled open and shut with the finger: its first child, the
// cloth, is scaled along x from 0.2 (open) to 1 (shut).
class Curtain : public ph::Component {
public:
    static inline Curtain* current = nullptr;

    sides side = sides::left;
    ph::Transform* OpenSound = nullptr;
    ph::Transform* CloseSound = nullptr;
    ph::Transform* Sound = nullptr;
    ph::Vec3 lastScale{1, 1, 1};
    LightMask* lightMask = nullptr;
    float percentOfMask = 0.5f;
    bool StopSoundOnUp = true;
    bool useStaticCollider = true;
    Curtain* connectedCurrtain = nullptr;

    void onEnable() override;
    void onUpdate() override;
    void onDestroy() override;

private:
    ph::Transform* cloth() const;
    void pull();
    float minX = 0, maxX = 0;
    bool enabledOnce_ = false;
};

// A clock that rings when tapped, even with something in the hand.
class AlarmClock : public ph::Component {
public:
    ph::Transform* sound = nullptr;
    std::string animation;

    void onUpdate() override;
};
