/*
 * Runs two timed offers and the tapping round on the box's panel. Timers call RepeatBox and
 * RepeatAd; a BoxOffered answer activates boxPanel, and enabling the manager starts a round. Taps
 * raise the bar while a routine drains it, until the per-frame check ends the round, asks for the
 * reward and hides the panel. Where an answer matters, its handler is registered before the SDK is
 * called.
 */
#include "services/treasure_box.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"
#include "services/ad_event_utils.h"
#include "services/sdk_answers.h"

using namespace ph;

namespace {
// A repeat time of 0 or less offers once.
void schedule(Component& self, const char* method, int first, int repeat) {
    // With first 180 and repeat 120, calls fall due after 180, 300 and 420 seconds.
    if (repeat > 0)
        self.invokeRepeating(method, static_cast<float>(first), static_cast<float>(repeat));
    else
        self.invoke(method, static_cast<float>(first));
}
}  // namespace

// ---------------------------------------------------------------- TreasureBox

void TreasureBox::onCreate() {
    // A destroyed box reads as none here, so a new one can take its place.
    if (Instance()) return;  // a later box does nothing
    instance_ = this;
    SceneManager::dontDestroyOnLoad(&gameObject());
}

void TreasureBox::onEnable() {
    // Enabling the object again must not start a second set of timers, and a box that isn't the
    // held one starts none.
    if (enabledOnce_ || instance_ != this) return;
    enabledOnce_ = true;
    if (alive(boxPanel)) boxPanel->setActive(false);
    if (boxEnabled) schedule(*this, "RepeatBox", boxFirstTime, boxRepeatTime);
    if (adEnabled) schedule(*this, "RepeatAd", adFirstTime, adRepeatTime);
}

TreasureBox::~TreasureBox() {
    // A later box was never held, so its end must leave the first one's pointer alone.
    if (instance_ == this) instance_ = nullptr;
}

void TreasureBox::RepeatBox() {
    // The SDK answers whether it wants the box shown now.
    SdkAnswers::expect("BaoXiang", *this, [](Component& self, SdkOutcome outcome) {
        if (outcome == SdkOutcome::BoxOffered) static_cast<TreasureBox&>(self).ShowBoxHanler();
    });
    AdEventUtils::BaoXiang();
}

void TreasureBox::RepeatAd() { AdEventUtils::ShowInterstitialAd(); }

void TreasureBox::ShowBoxHanler() {
    if (alive(boxPanel)) boxPanel->setActive(true);
}

// ---------------------------------------------------------------- TreasureBoxManager

void TreasureBoxManager::Init() {
    // Cleared before the routine starts: if it were still true from the last round, the drain
    // would stop at once and no reward could be asked for.
    IsFinish = false;
    if (alive(BoxSlider)) {
        BoxSlider->setMaxValue(MaxValue);
        BoxSlider->setValue(0);
    }
    startRoutine("LoseProgress", LoseProgress());
}

Routine TreasureBoxManager::LoseProgress() {
    while (!IsFinish) {
        // Scaled by frame time: at LostSpeed 2 a 0.02 s frame takes 0.04, so with Increment 1 the
        // bar only gains above two taps a second.
        if (alive(BoxSlider)) BoxSlider->setValue(BoxSlider->value() - LostSpeed * Time::deltaTime);
        co_await nextFrame();
    }
}

void TreasureBoxManager::onDisable() { stopRoutine("LoseProgress"); }

// Init gives the slider the same maximum as MaxValue. With 10, a value of 4 leaves 6, more than 5,
// and the round goes on; a value of 5 leaves 5 and ends it.
void TreasureBoxManager::CheckIsFinish() {
    if (!alive(BoxSlider)) return;
    // Opens once the bar is at least half full.
    if (MaxValue - BoxSlider->value() > BoxSlider->maxValue / 2) return;
    // Lets one round ask for its reward only once.
    if (IsFinish) return;
    IsFinish = true;
    SdkAnswers::expect("ShowRewardedVideoAd", *this, [](Component& self, SdkOutcome outcome) {
        static_cast<TreasureBoxManager&>(self).rewardAnswered(outcome);
    });
    AdEventUtils::BaoXiangReward({});
    gameObject().setActive(false);
}

// The outcome is kept whatever it is, so lastReward() also shows a refusal; only Granted brings up
// the toast.
void TreasureBoxManager::rewardAnswered(SdkOutcome outcome) {
    lastReward_ = outcome;
    if (outcome == SdkOutcome::Granted) {
        Log::line("### TREASURE BOX: reward granted");
        AdEventUtils::Notify(kRewardToast, kToastSeconds);
    } else {
        // A refused or failed reward changes nothing in the game.
        Log::line("### TREASURE BOX: reward " + sdkOutcomeName(outcome) + "; nothing changes");
    }
}

void TreasureBoxManager::OnClickOpenBox() { IncreaseSliderValue(BoxSlider, Increment); }

void TreasureBoxManager::Close() { gameObject().setActive(false); }

float TreasureBoxManager::GetCurrentSliderValue(const Slider* slider) { return alive(slider) ? slider->value() : 0; }

void TreasureBoxManager::IncreaseSliderValue(Slider* slider, float value) {
    if (alive(slider)) slider->setValue(slider->value() + value);
}

// ---------------------------------------------------------------- registration

PH_COMPONENT(TreasureBox) {
    t.field("boxEnabled", &TreasureBox::boxEnabled);
    t.field("boxFirstTime", &TreasureBox::boxFirstTime);
    t.field("boxRepeatTime", &TreasureBox::boxRepeatTime);
    t.field("boxPanel", &TreasureBox::boxPanel);
    t.field("adEnabled", &TreasureBox::adEnabled);
    t.field("adFirstTime", &TreasureBox::adFirstTime);
    t.field("adRepeatTime", &TreasureBox::adRepeatTime);
    t.method("RepeatBox", &TreasureBox::RepeatBox);
    t.method("RepeatAd", &TreasureBox::RepeatAd);
    t.method("ShowBoxHanler", &TreasureBox::ShowBoxHanler);
}

PH_COMPONENT(TreasureBoxManager) {
    t.field("BoxSlider", &TreasureBoxManager::BoxSlider);
    t.field("MaxValue", &TreasureBoxManager::MaxValue);
    t.field("LostSpeed", &TreasureBoxManager::LostSpeed);
    t.field("Increment", &TreasureBoxManager::Increment);
    t.readOnly("IsFinish", [](const TreasureBoxManager& m) { return m.isFinish(); });
    t.method("OnClickOpenBox", &TreasureBoxManager::OnClickOpenBox);
    t.method("Close", &TreasureBoxManager::Close);
}
