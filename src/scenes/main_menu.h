// The scene flow and the main menu: the menu that prepares the play scene in
// the background while a label counts up, the play button, the store buttons,
// the clearing of every registry before a fresh play scene, the device back
// key, and two small start-up components.
//
// Scenes: the start scene (position 0) opens "MainMenu" (position 1); the
// play button opens "GamePlay"; the back key quits from the menu and opens
// the in-game menu in play (quitting when that menu is already open).
#pragma once

#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace ph {
class AsyncOperation;
class Text;
}  // namespace ph

class MainMenu : public ph::Component {
public:
    bool playPressed = false;
    ph::Text* progress = nullptr;        // the percentage; its parent is the loading display
    ph::GameObject* loadingBar = nullptr;  // the spinner
    ph::Transform* ClickSound = nullptr;
    ph::GameObject* animation = nullptr;   // shown once the play scene is ready
    // The menu created last (test it with alive(); it is let go with its memory).
    static inline MainMenu* instance = nullptr;

    static constexpr float kSpinnerSpeed = 100;  // degrees per second
    static constexpr float kReady = 0.9f;         // a held background load stops here

    void StartLoading();
    ph::Routine load();
    void PlayButtonPressed();
    // Empties every registry a fresh play scene must find empty.
    static void ClearAllData();
    void BuyRemoveAds();
    void CallRestorePurchases();

    // The background load of the play scene (none before StartLoading).
    const std::shared_ptr<ph::AsyncOperation>& loadOperation() const { return async; }
    const std::string& sceneToPlay() const { return levelName; }

    void onCreate() override;
    void onEnable() override;
    void onUpdate() override;
    ~MainMenu() override;

private:
    std::string levelName = "GamePlay";
    std::shared_ptr<ph::AsyncOperation> async;
    float lastValue = -1;
    bool enabledOnce_ = false;
};

// On the play button, with an animator on the same object.
class PlayButton : public ph::Component {
public:
    static constexpr float kPressedScale = 0.7f;
    void OnPointerDown();
    void OnPointerUp();
};

// Hands the attribution service its developer key (a build setting).
class StartUp : public ph::Component {
public:
    void onEnable() override;

private:
    bool done_ = false;
};

// In the play scene: takes the publisher's loading panel and log canvas away.
class GameScene : public ph::Component {
public:
    void onEnable() override;

private:
    bool done_ = false;
};

// The device back key, for every scene: one object lives for the whole run.
class BackButton : public ph::Component {
public:
    static inline BackButton* instance = nullptr;

    void onCreate() override;
    void onUpdate() override;
    ~BackButton() override;
};
