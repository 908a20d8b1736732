/*
 * Sends push-message answers to one named scene object: each public deliver function supplies its
 * fixed message name and passes through deliver(), which looks the receiver up by name at the
 * moment of the call, so the object may be created or replaced after setReceiver().
 */
#include "platform/push.h"
#include "platform/service_slot.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace ph {

PushService& PushService::get() { return ServiceSlot<PushService, DesktopPushService>::get(); }

void PushService::install(std::unique_ptr<PushService> service) {
    ServiceSlot<PushService, DesktopPushService>::install(std::move(service));
}

void DesktopPushService::registerForNotifications(const std::string& projectNumber) {
    (void)projectNumber;
    Log::line("### PUSH SERVICE: registration requested; the desktop has no push service");
}

bool DesktopPushService::deliver(const std::string& method, const std::string& text) {
    // World::exists() has to be tested before World::current() is used. With no receiver named or
    // no world running, the answer is dropped and false returned.
    if (receiver_.empty() || !World::exists()) return false;
    GameObject* target = World::current().find(receiver_);
    if (!target) return false;
    target->sendMessage(method, text);
    return true;
}

bool DesktopPushService::deliverToken(const std::string& token) {
    return deliver("OnRegisteredForPushNotifications", token);
}

bool DesktopPushService::deliverFailure(const std::string& error) {
    return deliver("OnFailedToRegisteredForPushNotifications", error);
}

bool DesktopPushService::deliverNotification(const std::string& payload) {
    return deliver("OnPushNotificationsReceived", payload);
}

PH_COMPONENT(PushServiceComponent) {}

}  // namespace ph
