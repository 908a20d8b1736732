/*
 * The first manager created claims instance_ and survives scene loads. Its first enabling hides
 * the panel and schedules RepeatEye by its registered name; each firing goes through ShowEye, and
 * the panel then stays up until HideEye is called.
 */
#include "services/eye_manager.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/scene/scene.h"
#include "services/ad_event_utils.h"

using namespace ph;

void EyeManager::onCreate() {
    // A scene visited again brings another; the first keeps the timing.
    if (Instance()) return;
    instance_ = this;
    SceneManager::dontDestroyOnLoad(&gameObject());
}

void EyeManager::onEnable() {
    // Later copies fail the instance_ test and start no timer; the flag keeps a re-enable from
    // scheduling a second one.
    if (enabledOnce_ || instance_ != this) return;
    enabledOnce_ = true;
    if (alive(eyePanel)) eyePanel->setActive(false);
    // With the defaults RepeatEye runs after 180 s and then every 120 s.
    if (repeatTime > 0)
        invokeRepeating("RepeatEye", firstTime, repeatTime);
    else
        invoke("RepeatEye", firstTime);
}

EyeManager::~EyeManager() {
    if (instance_ == this) instance_ = nullptr;
}

void EyeManager::RepeatEye() {
    Log::line("RepeatEye");
    ShowEye();
}

void EyeManager::ShowEye() {
    Log::line("ShowEye");
    if (alive(eyePanel)) eyePanel->setActive(true);
    AdEventUtils::ShowInterstitialAd();
}

void EyeManager::HideEye() {
    Log::line("HideEye");
    if (alive(eyePanel)) eyePanel->setActive(false);
}

PH_COMPONENT(EyeManager) {
    t.field("eyePanel", &EyeManager::eyePanel);
    t.field("firstTime", &EyeManager::firstTime);
    t.field("repeatTime", &EyeManager::repeatTime);
    t.method("RepeatEye", &EyeManager::RepeatEye);
    t.method("ShowEye", &EyeManager::ShowEye);
    t.method("HideEye", &EyeManager::HideEye);
}
