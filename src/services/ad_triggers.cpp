/*
 * Connects button clicks and object enabling to interstitial requests, and empties the buttons'
 * listener lists on destruction.
 */
#include "services/ad_triggers.h"

#include "engine/core/reflect.h"
#include "engine/ui/ui.h"
#include "services/ad_event_utils.h"

using namespace ph;

namespace {
void clearListeners(Component& self) {
    // Removes every listener on the button, including those added by other code, not just the one
    // from ADBtn::onCreate.
    if (auto* b = self.getComponent<Button>()) b->removeAllListeners();
}
}  // namespace

void ADBtn::onCreate() {
    if (auto* button = getComponent<Button>()) button->addListener([] { AdEventUtils::ShowInterstitialAd(); });
}

void ADBtn::onDestroy() { clearListeners(*this); }

void BoxBtn::onDestroy() { clearListeners(*this); }

void ShowAD::onEnable() { AdEventUtils::ShowInterstitialAd(); }

PH_COMPONENT(ADBtn) {}
PH_COMPONENT(BlackADBtn) {}
PH_COMPONENT(BoxBtn) {}
PH_COMPONENT(ShowAD) {}
PH_COMPONENT(ShowBlackAd) {}
PH_COMPONENT(ShowBox) {}
