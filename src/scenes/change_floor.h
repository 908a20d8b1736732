// The floors of the house: the switches (stairs) that move the camera from one
// floor to another, and the tracker that tells which room the camera shows.
//
// A change runs smoothly on an ordinary device (the camera's height eases to
// the floor's) and on a low-end one as a fade to black, a jump at full black
// and a rebuild of the background set, which then holds only the new floor.
// Only one change runs at a time anywhere; a switch pressed during one does
// nothing. Things held while the camera moves stay in the finger and come
// along to the other floor.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"

class ChangeFloor : public ph::Component {
public:
    static constexpr float kSnap = 3;        // units from the floor's height at which the move ends
    static constexpr float kFadeTime = 0.5f;  // seconds to black, and back
    static constexpr float kFadeBackDelay = 0.6f;

    ph::Transform* floor = nullptr;                       // where the switch leads: its y and its name
    static inline bool changing = false;                  // a floor change is running
    static inline std::string currentFloor = "Floor0";

    // The pointer's ray hits this switch first.
    bool CheckClick() const;
    void Fade();
    void SetCamPos();

    bool moving() const { return moving_; }

    void onUpdate() override;
    void onLateUpdate() override;
    void onDestroy() override;

private:
    void startChange(bool byCarry);
    bool pointerInside() const;

    bool moving_ = false;
    float speed = 5;
    bool fading_ = false;  // this switch's fade is under way (the jump is still due)

    // A carry that changed floor must leave every switch (or be let go and a
    // frame pass) before it may start another, or its release count as a tap:
    // stairs that stand where the pointer arrives would send it straight back.
    static inline bool carryLatched_ = false;
    static inline long long lastFrameOverSwitch_ = -10;
};

// Reports the room the camera looks at, about once a second.
class AnalyticsTrackRooms : public ph::Component {
public:
    static inline AnalyticsTrackRooms* instance = nullptr;
    std::function<void()> OnRoomChange;
    std::string currentScreen = "MainMenu";
    ph::GameObject* FishTank = nullptr;
    ph::GameObject* MainMenu = nullptr;  // stands for the in-game menu as a "room"
    std::vector<ph::GameObject*> Rooms;
    std::string cRoom;

    ph::GameObject* currentRoom() const { return currentRoom_; }

    void onCreate() override;
    void onUpdate() override;
    ~AnalyticsTrackRooms() override;

private:
    void check();

    ph::GameObject* currentRoom_ = nullptr;
    float time = 1;
};
