/*
 * Moves the camera between floors and separately tracks which room it is nearest to. A switch's
 * onUpdate decides whether a tap, a release or a carry starts a change; then onLateUpdate eases
 * the height over several frames, or Fade and SetCamPos jump at full black. The static changing
 * flag is shared by all switches: it blocks new starts while set, so every way a change can end
 * has to clear it. The tracker polls on its own timer and notifies listeners through OnRoomChange.
 */
#include "scenes/change_floor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "characters/character.h"
#include "core/draggable_item.h"
#include "core/mouse_over.h"
#include "core/utilities.h"
#include "engine/render/camera.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/anim/tween.h"
#include "engine/core/world.h"
#include "scenes/in_game_switch.h"
#include "services/fb_manager.h"
#include "services/general.h"

using namespace ph;

// ---------------------------------------------------------------- ChangeFloor

bool ChangeFloor::CheckClick() const { return RayCastHepler::CheckClick(gameObject().name); }

// A switch may be shaped by several boxes (stairs follow their steps).
bool ChangeFloor::pointerInside() const {
    const Vec2 p = Zephlo::Utilities::MousePosition();
    for (BoxCollider2D* box : gameObject().getComponents<BoxCollider2D>())
        if (box->isActiveAndEnabled() && box->overlapPoint(p)) return true;
    return false;
}

void ChangeFloor::onUpdate() {
    if (!alive(floor)) return;
    MouseOver* over = alive(MouseOver::instance) ? MouseOver::instance : nullptr;
    const bool idle = !changing && !moving_;

    // Off while a screen over the house has switched pointer tracking off.
    if (Input::pointerPressed() && idle && (!over || over->enabled()) && CheckClick()) {
        startChange(false);
        return;
    }
    // Letting go of something a carry just brought here does not send it back.
    if (Input::pointerReleased() && idle && !carryLatched_ && over && over->current == &gameObject()) {
        startChange(false);
        return;
    }

    const bool itemHeld = alive(DraggableItem::current);
    const bool personHeld = alive(Character::current) && !(over && over->currentUI);
    // Counts any held character, even one over the interface where personHeld is false, so the
    // latch holds for as long as the pointer stays on the switch.
    const bool inside = (itemHeld || alive(Character::current)) && pointerInside();
    // With the last overlap in frame 100, the latch survives frame 101 and drops in frame 102.
    if (inside) lastFrameOverSwitch_ = Time::frameCount;
    // Judged on the last frame, so the order in which switches run does not matter.
    if (carryLatched_ && lastFrameOverSwitch_ < Time::frameCount - 1) carryLatched_ = false;
    if ((itemHeld || personHeld) && inside && idle && !carryLatched_) startChange(true);
}

void ChangeFloor::startChange(bool byCarry) {
    // Set before the paths split, so the eased move and the fade are both covered.
    if (byCarry) carryLatched_ = true;
    if (General::IsLowEndDevice()) {
        Fade();
        return;
    }
    changing = true;
    moving_ = true;
    // The name changes as the move starts, so during the ride it already tells the destination.
    currentFloor = floor->gameObject().name;
}

void ChangeFloor::onLateUpdate() {
    if (!moving_) return;
    Camera* cam = Camera::main();
    // With no camera or floor the move could never arrive, and the shared flag would keep blocking
    // the switches.
    if (!cam || !alive(floor)) {
        moving_ = false;
        changing = false;
        return;
    }
    Vec3 p = cam->transform().position();
    const float target = floor->position().y;
    // Covers a share of the remaining distance: at speed 5 and a 0.02 s frame, 100 units shrink by
    // 10. The cap at 1 stops a frame longer than 0.2 s from overshooting.
    float y = p.y + (target - p.y) * std::min(1.0f, speed * Time::deltaTime);
    // Easing by shares only creeps closer, so the last few units are jumped to give the move a
    // definite end.
    if (std::fabs(y - target) < kSnap) {
        y = target;
        changing = false;
        moving_ = false;
    }
    cam->transform().setPosition({p.x, y, p.z});
}

void ChangeFloor::Fade() {
    if (!alive(floor)) return;
    // Stored before the fade, because the background rebuilt in SetCamPos is chosen by this name.
    currentFloor = floor->gameObject().name;
    changing = true;
    fading_ = true;
    // The second half is called by its name as text, so renaming SetCamPos means changing this
    // string and its registration too.
    Tween::cameraFade(0, 1, kFadeTime).onComplete(&gameObject(), "SetCamPos");
}

void ChangeFloor::SetCamPos() {
    fading_ = false;
    if (Camera* cam = Camera::main(); cam && alive(floor)) {
        Vec3 p = cam->transform().position();
        cam->transform().setPosition({p.x, floor->position().y, p.z});
    }
    changing = false;
    // The fade back starts 0.6 s after the fade out began; one screen fade runs
    // at a time, so it is started here, at full black, with the rest of that wait.
    Tween::cameraFade(1, 0, kFadeTime).delay(kFadeBackDelay - kFadeTime);
    // Comes after the jump and while the screen is still black, so the swap of backgrounds is not
    // seen.
    if (InGameScenesSwitch* sw = alive(InGameScenesSwitch::instance) ? InGameScenesSwitch::instance : nullptr)
        sw->ReloadGameBG();
}

void ChangeFloor::onDestroy() {
    // A scene left in the middle of a change must not leave every switch of
    // the next one blocked.
    if (moving_ || fading_) changing = false;
    moving_ = fading_ = false;
}

// ---------------------------------------------------------------- AnalyticsTrackRooms

void AnalyticsTrackRooms::onCreate() { instance = this; }

AnalyticsTrackRooms::~AnalyticsTrackRooms() {
    // A newer tracker may have taken the place already, and its registration must survive this
    // one's end.
    if (instance == this) instance = nullptr;
}

void AnalyticsTrackRooms::onUpdate() {
    time -= Time::deltaTime;
    if (time > 0) return;
    time = 1;
    check();
}

// Tests in order of priority: an active fish tank hides the menu, and the menu hides the rooms.
// Entering the fish tank updates the names but does not call OnRoomChange.
void AnalyticsTrackRooms::check() {
    if (!alive(FishTank)) FishTank = world().findWithTag("FishTank");
    if (alive(FishTank) && FishTank->activeInHierarchy()) {
        if (currentRoom_ != FishTank) {
            currentRoom_ = FishTank;
            currentScreen = "FishTank";
            cRoom = "FishTank";
        }
        return;
    }
    InGameScenesSwitch* sw = alive(InGameScenesSwitch::instance) ? InGameScenesSwitch::instance : nullptr;
    if (sw && sw->InMenu) {
        // The name is compared as well because MainMenu may be null, which would equal the initial
        // null currentRoom_ and leave the first menu visit unreported.
        if (currentRoom_ != MainMenu || cRoom != "MainMenu") {
            currentRoom_ = MainMenu;
            currentScreen = "MainMenu";
            cRoom = "MainMenu";
            if (OnRoomChange) OnRoomChange();
        }
        return;
    }
    currentScreen = "GamePlay";
    Camera* cam = Camera::main();
    if (!cam) return;
    const Vec3 c = cam->transform().position();
    GameObject* nearest = nullptr;
    float best = 10000000000.0f;
    for (GameObject* room : Rooms) {
        if (!alive(room)) continue;
        const Vec3 r = room->transform().position();
        // Depth is left out, since the camera stands well away from the rooms along z. On a tie
        // the room earlier in Rooms wins.
        const float d = std::hypot(r.x - c.x, r.y - c.y);
        if (d < best) {
            best = d;
            nearest = room;
        }
    }
    // Reports once per change rather than at each poll. Coming back from the menu or fish tank to
    // the same room counts as a change, as currentRoom_ was replaced meanwhile.
    if (!nearest || nearest == currentRoom_) return;
    // Both fields are updated before the callback, so a listener reads the new room.
    currentRoom_ = nearest;
    cRoom = nearest->name;
    Log::line("currentRoom: " + nearest->name);
    if (OnRoomChange) OnRoomChange();
    if (alive(FBManager::Instance))
        if (FBAnalytics* analytics = FBManager::Instance->Analytics()) analytics->LogNewEvent(nearest->name);
}

// ---------------------------------------------------------------- registration

PH_COMPONENT(ChangeFloor) {
    t.field("floor", &ChangeFloor::floor);
    t.readOnly("moving", [](const ChangeFloor& c) { return c.moving(); });
    t.readOnly("changing", [](const ChangeFloor&) { return ChangeFloor::changing; });
    t.readOnly("currentFloor", [](const ChangeFloor&) { return ChangeFloor::currentFloor; });
    t.method("Fade", &ChangeFloor::Fade);
    t.method("SetCamPos", &ChangeFloor::SetCamPos);
}

PH_COMPONENT(AnalyticsTrackRooms) {
    t.field("currentScreen", &AnalyticsTrackRooms::currentScreen);
    t.field("FishTank", &AnalyticsTrackRooms::FishTank);
    t.field("MainMenu", &AnalyticsTrackRooms::MainMenu);
    t.field("Rooms", &AnalyticsTrackRooms::Rooms);
    t.readOnly("cRoom", [](const AnalyticsTrackRooms& a) { return a.cRoom; });
}
