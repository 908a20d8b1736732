#include "scenes/in_game_switch.h"

#include "crosspromo/event_processor.h"
#include "crosspromo/screens.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/io/assets.h"
#include "engine/scene/scene.h"
#include "rewards/gift_screen.h"
#include "scenes/in_game_ui.h"
#include "services/ad_event_utils.h"

using namespace ph;

namespace {
constexpr const char* kMenuTemplate = "InGameMenu";
constexpr const char* kHouseTemplate = "BackgroundImages";
constexpr const char* kTankTemplate = "FishTankBG";

bool haveTemplate(const char* name) { return Assets::exists(std::string("templates/") + name + ".json"); }

void destroy(World& world, GameObject*& object) {
    if (alive(object)) world.destroyImmediate(object);
    object = nullptr;
}
}  // namespace

void InGameScenesSwitch::onCreate() { instance = this; }

InGameScenesSwitch::~InGameScenesSwitch() {
    if (instance == this) instance = nullptr;
}

void InGameScenesSwitch::dropBackground() { destroy(world(), backgroundImages); }

void InGameScenesSwitch::buildBackground() {
    if (haveTemplate(kHouseTemplate)) backgroundImages = SceneLoader::instantiateTemplate(kHouseTemplate);
}

void InGameScenesSwitch::LoadInGameMenu() {
    Log::line("Load In Game Menu");
    dropBackground();
    Assets::unloadUnusedAssets();
    if (haveTemplate(kMenuTemplate)) InGameMenu = SceneLoader::instantiateTemplate(kMenuTemplate);
    InMenu = true;
    if (InGameMainMenu* menu = alive(InGameMenu) ? InGameMenu->getComponent<InGameMainMenu>() : nullptr)
        menu->OpenInGameMenu();
    Zephlo::EventsManager::Instance().TriggerGoToMainScreen(true);
    AdEventUtils::ShowInterstitialAd();
}

void InGameScenesSwitch::CloseInGameMenu() {
    if (InGameMainMenu* menu = alive(InGameMainMenu::instance) ? InGameMainMenu::instance : nullptr)
        menu->CloseInGameMenu();
    // The menu's own button usually asks for this: the menu, now hidden, goes
    // at the end of the frame, once its button has finished its click.
    if (alive(InGameMenu)) world().destroy(InGameMenu);
    InGameMenu = nullptr;
    if (!alive(backgroundImages)) buildBackground();
    InMenu = false;
}

// The cross-promotion canvas that would be reset here is not part of the game yet.
void InGameScenesSwitch::RefreshCrossPromo() {
    if (Zephlo::UICanvasMainScene* canvas = alive(Zephlo::UICanvasMainScene::Instance) ? Zephlo::UICanvasMainScene::Instance : nullptr)
        canvas->Reset();
}

void InGameScenesSwitch::LoadGameBg() {
    destroy(world(), FishTankBG);
    destroy(world(), InGameMenu);
    Assets::unloadUnusedAssets();
    if (!alive(backgroundImages)) buildBackground();
}

// The tank's background goes under the gift screen, in place of the house's.
void InGameScenesSwitch::LoadFishTankBG() {
    dropBackground();
    Assets::unloadUnusedAssets();
    destroy(world(), FishTankBG);
    if (!haveTemplate(kTankTemplate)) return;
    FishTankBG = SceneLoader::instantiateTemplate(kTankTemplate);
    if (FishTank* tank = alive(FishTank::instance) ? FishTank::instance : nullptr) {
        FishTankBG->transform().setParent(&tank->transform(), false);
        FishTankBG->transform().setLocalPosition({0, 0, 0});
    }
}

void InGameScenesSwitch::ReloadGameBG() {
    // A low-end floor change that ends behind the menu: closing the menu
    // builds the house's background, so two are never alive at once.
    if (InMenu) return;
    dropBackground();
    Assets::unloadUnusedAssets();
    buildBackground();
}

PH_COMPONENT(InGameScenesSwitch) {
    t.field("backgroundImages", &InGameScenesSwitch::backgroundImages);
    t.field("InMenu", &InGameScenesSwitch::InMenu);
    t.readOnly("InGameMenu", [](const InGameScenesSwitch& s) {
        return Codec<GameObject*>::write(alive(s.inGameMenu()) ? s.inGameMenu() : nullptr);
    });
    t.method("LoadInGameMenu", &InGameScenesSwitch::LoadInGameMenu);
    t.method("CloseInGameMenu", &InGameScenesSwitch::CloseInGameMenu);
    t.method("RefreshCrossPromo", &InGameScenesSwitch::RefreshCrossPromo);
    t.method("LoadGameBg", &InGameScenesSwitch::LoadGameBg);
    t.method("ReloadGameBG", &InGameScenesSwitch::ReloadGameBG);
    t.method("LoadFishTankBG", &InGameScenesSwitch::LoadFishTankBG);
}
