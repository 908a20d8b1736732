// The interface over the house and the in-game menu: the characters panel
// that slides in and out and closes by itself, the home button, the menu with
// back-to-game, reset, the store buttons and its music, and small pieces the
// cross-promotion screens build on (a base for interface elements, a button
// that replays its appear animation, a scene navigator).
#pragma once

#include <string>

#include "engine/core/object.h"

namespace ph {
class AudioSource;
class Camera;
class Image;
}  // namespace ph

class UI_Controller : public ph::Component {
public:
    static constexpr float kOff = -999;     // the countdown is off
    static constexpr float kRestTime = 3;   // seconds a rested-on panel stays open
    static inline UI_Controller* instance = nullptr;

    ph::Transform* clickSound = nullptr;
    ph::GameObject* ButtonShowCrossMarketing = nullptr;  // may be unset
    ph::GameObject* NextGameIcon = nullptr;              // may be unset
    ph::GameObject* crossPromoPanel = nullptr;           // answers "HideAllCrossPromo"; may be unset
    ph::GameObject* CharactersPanel = nullptr;
    bool CharactersPanelOn = false;
    bool CrossMarketingPanelOn = false;

    void hidePanels();
    void ToggleCharactersPanel();
    void loadMainMenu();
    static void HideUI();
    static void ShowUI();
    void ToggleCrossPromoPanel();
    void SetCrossMarketingPanelOff() { CrossMarketingPanelOn = false; }
    void ShowHideCrossMarketingPanel() {}
    void InvokeShowCrossPromo() {}

    float countdown() const { return closeTime; }

    void onEnable() override;
    void onLateUpdate() override;
    ~UI_Controller() override;

private:
    void setCanvasMode(bool overlay);

    float closeTime = 2;
    bool enabledOnce_ = false;
};

class InGameMainMenu : public ph::Component {
public:
    static inline InGameMainMenu* instance = nullptr;
    ph::Camera* InGameMenuCamera = nullptr;  // may be unset: the scene then places ResetButton
    ph::GameObject* PlayButton = nullptr;
    ph::GameObject* ResetButton = nullptr;
    ph::Transform* clickSound = nullptr;
    ph::AudioSource* music = nullptr;

    void OpenInGameMenu();
    void CloseInGameMenu();
    void GoToGame();
    void ResetScene();
    void BuyRemoveAds();
    void CallRestorePurchases();
    void OpenYouTubeView() {}

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    ~InGameMainMenu() override;
};

class UIObject : public ph::Component {
public:
    std::string uniqueID;

    bool Active() const;
    void setActive(bool value);
    ph::Image* ObjectImage() const;
    void setObjectImage(const ph::Image* image);
    void Show() { setActive(true); }
    void Hide() { setActive(false); }
};

class NextGameIcon : public ph::Component {
public:
    void onEnable() override;
};

class Navigator : public ph::Component {
public:
    void NavigateTo(int level);
};
