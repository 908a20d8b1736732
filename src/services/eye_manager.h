// The eye-rest panel: now and then it asks the child to rest their eyes,
// with an interstitial behind it. Kept across scene loads, one for the run.
#pragma once

#include "engine/core/object.h"

class EyeManager : public ph::Component {
public:
    static EyeManager* Instance() { return ph::alive(instance_) ? instance_ : nullptr; }

    // Set on the scene object.
    ph::GameObject* eyePanel = nullptr;
    float firstTime = 180;   // seconds
    float repeatTime = 120;  // seconds

    void RepeatEye();
    void ShowEye();
    void HideEye();

    void onCreate() override;
    void onEnable() override;
    ~EyeManager() override;

private:
    static inline EyeManager* instance_ = nullptr;
    bool enabledOnce_ = false;
};
