/*
 * Passes analytics events to the platform layer and reports the end of its start-up through
 * FBManager's callback list. Initialize leads to true for the subscribers,
 * TriggerInitializationComplete to false.
 */
#include "services/fb_manager.h"

#include "platform/analytics.h"
#include "engine/core/reflect.h"

void FBAnalytics::LogNewEvent(const std::string& eventName) { ph::Analytics::get().logEvent(eventName); }

void FBMessaging::TriggerInitializationComplete() {
    if (FBManager::Instance) FBManager::Instance->OnCorvaleInitializationCmplete.invoke(false);
}

void FBManager::Initialize() {
    ph::Analytics::get().start([] {
        // Instance is looked up when the answer comes, not captured, so a manager destroyed
        // meanwhile is not touched.
        if (ph::alive(Instance)) Instance->OnCorvaleInitializationCmplete.invoke(true);
    });
}

FBAnalytics* FBManager::Analytics() {
    // A found component is cached; a missing one is searched for again on the next call.
    if (!_fbAnalytics) _fbAnalytics = getComponent<FBAnalytics>();
    return _fbAnalytics;
}

FBMessaging* FBManager::Messaging() {
    if (!_fbMessaging) _fbMessaging = getComponent<FBMessaging>();
    return _fbMessaging;
}

// A destroyed manager must not be reached through Instance any more.
void FBManager::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

FBManager::~FBManager() {
    if (Instance == this) Instance = nullptr;
}

PH_COMPONENT(FBAnalytics) {
    t.method("Initialize", &FBAnalytics::Initialize);
    t.method("LogNewEvent", &FBAnalytics::LogNewEvent);
}

PH_COMPONENT(FBMessaging) {
    t.field("topic", &FBMessaging::topic);
    t.method("Initialize", &FBMessaging::Initialize);
    t.method("TriggerInitializationComplete", &FBMessaging::TriggerInitializationComplete);
}

PH_COMPONENT(FBManager) { t.method("Initialize", &FBManager::Initialize); }
