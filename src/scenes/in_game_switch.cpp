#include "scenes/in_game_switch.h"

#include "crosspromo/event_processor.h"
#include "engine/io/assets.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/scene/scene.h"
#include "engine/core/world.h"
#include "services/ad_event_utils.h"

using namespace ph;

namespace {
constexpr const char* kMenuTemplate = "InGameMenu";
constexpr const char* kHouseTemplate = "BackgroundImages";

bool haveTemplate(const char* name) { return Assets::exists(std::string("templates/") + name + ".json"); }
}  // namespace

void InGameScenesSwitch::onCreate() { instance = this; }

InGameScenesSwitch::~InGameScenesSwitch() {
    if (instance == this) instance = nullptr;
}

void InGameScenesSwitch::LoadInGameMenu() {
    Log::line("Load In Game Menu");
    if (alive(backgroundImages)) world().destroyImmediate(backgroundImages);
    backgroundImages = nullptr;
    Assets::unloadUnusedAssets();
    if (haveTemplate(kMenuTemplate)) InGameMenu = SceneLoader::instantiateTemplate(kMenuTemplate);
    InMenu = true;
    Zephlo::EventsManager::Instance().TriggerGoToMainScreen(true);
    AdEventUtils::ShowInterstitialAd();
}

void InGameScenesSwitch::CloseInGameMenu() {
    if (alive(InGameMenu)) world().destroyImmediate(InGameMenu);
    InGameMenu = nullptr;
    if (haveTemplate(kHouseTemplate)) backgroundImages = SceneLoader::instantiateTemplate(kHouseTemplate);
    InMenu = false;
}

// The cross-promotion canvas that would be reset here is not part of the game yet.
void InGameScenesSwitch::RefreshCrossPromo() {}

PH_COMPONENT(InGameScenesSwitch) {
    t.field("backgroundImages", &InGameScenesSwitch::backgroundImages);
    t.field("InMenu", &InGameScenesSwitch::InMenu);
    t.method("LoadInGameMenu", &InGameScenesSwitch::LoadInGameMenu);
    t.method("CloseInGameMenu", &InGameScenesSwitch::CloseInGameMenu);
    t.method("RefreshCrossPromo", &InGameScenesSwitch::RefreshCrossPromo);
}
