// The play scene's switch between the house and the in-game menu: exactly one
// of the house background set ("BackgroundImages"), the in-game menu
// ("InGameMenu") and the gift screen's background is alive at a time, and
// every switch drops the old copy and frees unused pictures before it builds
// the new one. Furniture, items and the family live in the room templates,
// outside the background set, so nothing the child placed (or holds) is moved
// or lost by a switch.
#pragma once

#include "engine/core/object.h"

class InGameScenesSwitch : public ph::Component {
public:
    // The switch of the play scene (test it with alive(); it is let go with its memory).
    static inline InGameScenesSwitch* instance = nullptr;
    ph::GameObject* backgroundImages = nullptr;  // the live copy of "BackgroundImages", or none
    bool InMenu = false;

    void LoadInGameMenu();
    void CloseInGameMenu();
    void RefreshCrossPromo();
    void LoadGameBg();
    void LoadFishTankBG();
    void ReloadGameBG();

    ph::GameObject* inGameMenu() const { return InGameMenu; }

    void onCreate() override;
    ~InGameScenesSwitch() override;

private:
    void dropBackground();
    void buildBackground();

    ph::GameObject* InGameMenu = nullptr;  // the live copy of "InGameMenu", or none
    ph::GameObject* FishTankBG = nullptr;  // the live copy of "FishTankBG", or none
};
