// The treasure box: the SDK offers it now and then, its panel asks the child
// to tap the box until the bar is half full, and then the reward is asked
// for as a rewarded video. Besides the box, the same holder asks for an
// interstitial now and then. Both offers are off unless the scene turns
// them on.
#pragma once

#include <optional>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "platform/sdk.h"

namespace ph {
class Slider;
}

class TreasureBox : public ph::Component {
public:
    // The first box of the run; it keeps its object across scene loads.
    static TreasureBox* Instance() { return ph::alive(instance_) ? instance_ : nullptr; }

    bool boxEnabled = false;
    int boxFirstTime = 180;   // seconds
    int boxRepeatTime = 120;  // seconds
    ph::GameObject* boxPanel = nullptr;  // holds TreasureBoxManager
    bool adEnabled = false;
    int adFirstTime = 45;
    int adRepeatTime = 45;

    void RepeatBox();
    void RepeatAd();
    void ShowBoxHanler();

    void onCreate() override;
    void onEnable() override;
    ~TreasureBox() override;

private:
    static inline TreasureBox* instance_ = nullptr;
    bool enabledOnce_ = false;
};

class TreasureBoxManager : public ph::Component {
public:
    static constexpr const char* kRewardToast = "A treasure for you!";
    static constexpr float kToastSeconds = 2.5f;

    ph::Slider* BoxSlider = nullptr;
    float MaxValue = 10;
    float LostSpeed = 2.0f;  // fill lost per second
    float Increment = 1.0f;  // fill per tap

    void Init();
    void CheckIsFinish();
    void OnClickOpenBox();
    // The panel's close control: the box goes away without a reward.
    void Close();
    static float GetCurrentSliderValue(const ph::Slider* slider);
    static void IncreaseSliderValue(ph::Slider* slider, float value);

    bool isFinish() const { return IsFinish; }
    // What the SDK said to the last reward asked for (none yet: nullopt).
    const std::optional<ph::SdkOutcome>& lastReward() const { return lastReward_; }

    void onEnable() override { Init(); }
    void onUpdate() override { CheckIsFinish(); }
    void onDisable() override;

private:
    ph::Routine LoseProgress();
    void rewardAnswered(ph::SdkOutcome outcome);

    bool IsFinish = false;
    std::optional<ph::SdkOutcome> lastReward_;
};
