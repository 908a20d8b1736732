// The analytics and messaging wrapper. Its start-up and logging operations
// hand nothing to the service's SDK: FBManager carries the completion
// callback list that the service start-up chain waits on, and analytics
// events go to the platform's analytics layer, which on the desktop only
// remembers them.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "services/callbacks.h"

class FBAnalytics : public ph::Component {
public:
    void Initialize() {}
    void LogNewEvent(const std::string& eventName);
};

class FBMessaging : public ph::Component {
public:
    std::string topic = "Test";

    void Initialize() {}
    // Tells the subscribers of FBManager::Instance that the service finished
    // starting (with false). Nothing in the game calls it; a scene, tool or
    // test may, by name.
    void TriggerInitializationComplete();
};

class FBManager : public ph::Component {
public:
    ph::CallbackList<bool> OnCorvaleInitializationCmplete;
    // The manager of the loaded scene; none once it is destroyed.
    static inline FBManager* Instance = nullptr;

    // The companion components on the same object (none when missing).
    FBAnalytics* Analytics();
    FBMessaging* Messaging();

    // Starts the analytics and messaging service; when it is ready the
    // subscribers of OnCorvaleInitializationCmplete are told (true).
    void Initialize();

    void onCreate() override { Instance = this; }
    void onDestroy() override;
    ~FBManager() override;

private:
    FBAnalytics* _fbAnalytics = nullptr;
    FBMessaging* _fbMessaging = nullptr;
};
