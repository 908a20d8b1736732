// The push-message service. It answers by messages by name to the receiver
// object: "OnRegisteredForPushNotifications" (the device token),
// "OnFailedToRegisteredForPushNotifications" (an error text) and
// "OnPushNotificationsReceived" (the payload).
//
// The desktop service registers nothing on its own; deliverToken(),
// deliverFailure() and deliverNotification() play the service's part (tools,
// tests) and send the message at once, on the calling (main) thread.
#pragma once

#include <memory>
#include <string>

#include "engine/core/object.h"

namespace ph {

class PushService {
public:
    virtual ~PushService() = default;
    // The name of the scene object that receives the service's messages.
    virtual void setReceiver(const std::string& objectName) = 0;
    virtual void registerForNotifications(const std::string& projectNumber) = 0;

    static PushService& get();
    static void install(std::unique_ptr<PushService> service);
};

class DesktopPushService : public PushService {
public:
    void setReceiver(const std::string& objectName) override { receiver_ = objectName; }
    void registerForNotifications(const std::string& projectNumber) override;

    // False when no receiver object is there.
    bool deliverToken(const std::string& token);
    bool deliverFailure(const std::string& error);
    bool deliverNotification(const std::string& payload);
    const std::string& receiver() const { return receiver_; }

private:
    bool deliver(const std::string& method, const std::string& text);
    std::string receiver_;
};

// The service's own component, for platform handlers to derive from.
class PushServiceComponent : public Component {};

}  // namespace ph
