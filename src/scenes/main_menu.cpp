/*
 * Takes the player from the menu into play and handles the device back key. StartLoading runs a
 * routine that loads the play scene with activation held and writes its progress to a label, while
 * the update turns the spinner. A play press sets playPressed, empties the static registries and
 * only then loads the scene by name. PlayButton finds the menu through MainMenu::instance and
 * reads that flag on release, and BackButton asks InGameScenesSwitch whether to open the in-game
 * menu or quit.
 */
#include "scenes/main_menu.h"

#include <cmath>

#include "characters/character.h"
#include "core/draggable_item.h"
#include "core/drop_regions.h"
#include "core/scene_helpers.h"
#include "crosspromo/event_processor.h"
#include "platform/analytics.h"
#include "engine/anim/animator.h"
#include "platform/attribution.h"
#include "engine/audio/audio.h"
#include "platform/build_settings.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/scene/scene.h"
#include "platform/sdk.h"
#include "rewards/gift_screen.h"
#include "engine/core/time.h"
#include "engine/ui/ui.h"
#include "engine/core/world.h"
#include "scenes/change_floor.h"
#include "scenes/gates.h"
#include "scenes/in_game_switch.h"
#include "services/ad_event_utils.h"
#include "services/fb_manager.h"

using namespace ph;

// ---------------------------------------------------------------- MainMenu

void MainMenu::onCreate() { instance = this; }

void MainMenu::onEnable() {
    // Hiding and showing the menu enables it again; the flag keeps the event to one for each
    // component.
    if (enabledOnce_) return;
    enabledOnce_ = true;
    FBManager* services = alive(FBManager::Instance) ? FBManager::Instance : nullptr;
    if (FBAnalytics* analytics = services ? services->Analytics() : nullptr)
        analytics->LogNewEvent("MainMenu");
    else
        ph::Analytics::get().logEvent("MainMenu");  // before the services exist the event still counts
}

void MainMenu::onUpdate() {
    if (!alive(loadingBar)) return;
    Transform& t = loadingBar->transform();
    // The remainder keeps the angle below a full turn, so it does not grow and lose float
    // precision: 359 plus a step of 1.6 gives 360.6, stored as about 0.6.
    t.setLocalRotation(std::fmod(t.localRotation() + kSpinnerSpeed * Time::deltaTime, 360.0f));
}

MainMenu::~MainMenu() {
    // A newer menu may have taken the pointer in its onCreate before this one is destroyed, so
    // only the current holder clears it.
    if (instance == this) instance = nullptr;
}

void MainMenu::StartLoading() { startRoutine("load", load()); }

Routine MainMenu::load() {
    co_await endOfFrame();
    async = SceneManager::loadSceneAsync(levelName);
    if (!async) co_return;
    async->allowSceneActivation = false;  // play opens the scene, not the load
    // Runs until progress reaches kReady, where a held load stops; waiting for 1.0 would never
    // end. The label truncates, so 0.256 shows as "25%".
    for (float value = async->progress(); value < kReady; value = async->progress()) {
        if (alive(progress)) {
            progress->text = std::to_string(static_cast<int>(value * 100.0f)) + "%";
            if (progress->text.empty()) progress->text = "Loading...";
        }
        // lastValue starts at -1, so the first pass counts as a change. A change waits for the end
        // of this frame and then the next one, and an unchanged value waits for the next frame
        // only. Both branches must yield, or the loop would block the game.
        if (lastValue != value) {
            lastValue = value;
            co_await endOfFrame();
            co_await nextFrame();
        } else {
            co_await nextFrame();
        }
    }
    // The label may have been destroyed while the routine was waiting, so it is tested again here.
    // Hiding its parent takes the whole loading display away.
    if (alive(progress) && progress->transform().parent()) progress->transform().parent()->gameObject().setActive(false);
    if (alive(animation)) animation->setActive(true);
}

void MainMenu::PlayButtonPressed() {
    // PlayButton::OnPointerUp reads this flag; once it is set, a release leaves the button shrunk
    // instead of springing back.
    playPressed = true;
    SoundManager::PlaySound(ClickSound);
    // Must come before the load: clearing afterwards could drop objects the new scene had already
    // registered.
    ClearAllData();
    SceneManager::loadScene(levelName);
    Zephlo::EventsManager::Instance().TriggerGoToMainScreen(false);
    AdEventUtils::BaoXiangReward({});
    AdEventUtils::ShowInterstitialAd();
}

void MainMenu::ClearAllData() {
    // The registries of play objects, emptied in place and in this order so
    // that the next play scene registers into empty lists. Every registry of
    // the play scene belongs here as it is added: the character interactables
    // after the draggable items, the fish tank's gifts and the gift buttons
    // at the end, then the floor reset to "Floor0".
    Character::Characters.clear();
    DraggableItem::AllItems.clear();
    CharacterInteractable::AllItems.clear();
    DropRegions::AllRegions.clear();
    zDepthItem::AllItems.clear();
    FishTank::AllGifts.clear();
    SelectGiftButton::AllGiftButtons.clear();
    ChangeFloor::currentFloor = "Floor0";
}

void MainMenu::BuyRemoveAds() {
    Log::line("RemoveAds Button Pressed");
    ParentalControlStore::ShowParentalControl("MainMenu");
}

void MainMenu::CallRestorePurchases() { Log::line("RestorePurchases Button Pressed"); }

// ---------------------------------------------------------------- PlayButton

void PlayButton::OnPointerDown() {
    // The animator goes off first, since a running scale animation could overwrite the pressed
    // scale set below.
    if (auto* animator = getComponent<Animator>()) animator->setEnabled(false);
    transform().setLocalScale({kPressedScale, kPressedScale, 1});
}

void PlayButton::OnPointerUp() {
    // Without a living menu the press counts as not played, and the button springs back.
    MainMenu* menu = alive(MainMenu::instance) ? MainMenu::instance : nullptr;
    if (menu && menu->playPressed) return;
    // A press that did not play (released off the button) springs back.
    if (auto* animator = getComponent<Animator>()) {
        animator->setEnabled(true);
        animator->Play("PlayButtonScale");
    }
}

// ---------------------------------------------------------------- StartUp, GameScene

void StartUp::onEnable() {
    if (done_) return;
    done_ = true;
    Attribution::get().setDeveloperKey(BuildSettings::get().attributionDeveloperKey);
}

void GameScene::onEnable() {
    if (done_) return;
    done_ = true;
    Sdk::get().ShowLoadingPanel(false);
    Sdk::get().CanvasLog(false);
}

// ---------------------------------------------------------------- BackButton

// A scene visited again brings its own copy; the first one serves on.
void BackButton::onCreate() {
    // instance is set only for the object that is kept. A later copy never becomes instance, so
    // its onUpdate returns at once.
    if (keepFirstForTheRun(*this, instance)) instance = this;
}

void BackButton::onUpdate() {
    if (instance != this || !Input::keyPressed("escape")) return;
    InGameScenesSwitch* play = alive(InGameScenesSwitch::instance) ? InGameScenesSwitch::instance : nullptr;
    // In play with the menu closed, the key opens the in-game menu and returns before the quit
    // request. With no living switch, or with its menu already open, control falls through to
    // quitting.
    if (play && !play->InMenu) {
        play->RefreshCrossPromo();
        play->LoadInGameMenu();
        return;
    }
    world().quitRequested = true;
}

BackButton::~BackButton() {
    if (instance == this) instance = nullptr;
}

// ---------------------------------------------------------------- registration

PH_COMPONENT(MainMenu) {
    t.field("playPressed", &MainMenu::playPressed);
    t.field("progress", &MainMenu::progress);
    t.field("loadingBar", &MainMenu::loadingBar);
    t.field("ClickSound", &MainMenu::ClickSound);
    t.field("animation", &MainMenu::animation);
    t.readOnly("levelName", [](const MainMenu& m) { return m.sceneToPlay(); });
    t.readOnly("loadProgress", [](const MainMenu& m) {
        // Reads null while there is no load operation, which a reader can tell apart from a
        // progress of 0.
        return m.loadOperation() ? json(m.loadOperation()->progress()) : json(nullptr);
    });
    t.method("StartLoading", &MainMenu::StartLoading);
    t.method("PlayButtonPressed", &MainMenu::PlayButtonPressed);
    t.method("BuyRemoveAds", &MainMenu::BuyRemoveAds);
    t.method("CallRestorePurchases", &MainMenu::CallRestorePurchases);
}

PH_COMPONENT(PlayButton) {
    t.method("OnPointerDown", &PlayButton::OnPointerDown);
    t.method("OnPointerUp", &PlayButton::OnPointerUp);
}

PH_COMPONENT(StartUp) {}

PH_COMPONENT(GameScene) {}

PH_COMPONENT(BackButton) {}
