// The play scene's switch between the house and the in-game menu.
//
// The in-game menu itself (its template "InGameMenu" with the menu component)
// is not part of the game yet. Until it is, LoadInGameMenu does what does not
// need it: it drops the house background copy if one is set, frees unused
// pictures, builds the "InGameMenu" template when one exists, marks the menu
// as open (so the back key quits next), raises the go-to-main-screen event
// with true and asks for an interstitial ad. The house stays on screen and
// playable meanwhile.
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

    ph::GameObject* inGameMenu() const { return InGameMenu; }

    void onCreate() override;
    ~InGameScenesSwitch() override;

private:
    ph::GameObject* InGameMenu = nullptr;  // the live copy of "InGameMenu", or none
};
