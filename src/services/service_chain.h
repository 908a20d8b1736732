// The start-up chain of the outside services and their thin wrappers.
//
// ServicesManager starts them in a fixed order, each step once: the analytics
// and messaging service (FBManager), then the attribution service (Vantrel)
// with its conversion data, then the cross-promo manager (ParseManager). A
// service that never answers leaves the chain waiting; nothing on the main
// thread waits for it.
//
// Vantrel and VanTrelController wrap the attribution service, PushNotificator
// the push service; RemarketingController sends one remarketing ping;
// UpdateDialog is a dialog whose pictures can be replaced.
//
// Nothing here writes the attribution developer key, the advertising id or
// the device identifier to the log, and a push token only shortened.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "platform/push.h"
#include "services/callbacks.h"

namespace ph {
class FetchJob;
}

// What the game reads of the attribution service's conversion data: a JSON
// object of which only "media_source" (a text) is used; other fields are
// ignored. The text comes from outside: it is bounded in size and depth.
struct ConversionData {
    static constexpr size_t kMaxBytes = 64 * 1024;
    std::string media_source;

    // None, with `error` saying why, for a text that is too long, not JSON
    // or not an object. A "media_source" that is not a text reads as empty.
    static std::optional<ConversionData> parse(const std::string& text, std::string& error);
};

// An identifier as it may stand in the log: its first four characters and
// a mark for the rest.
std::string shortenedForLog(const std::string& id);

class Vantrel : public ph::Component {
public:
    ph::CallbackList<std::string> OnVantrelComplete;  // told the media source
    static inline Vantrel* Instance = nullptr;
    std::string VanTrelKey;    // the build's attribution developer key; never logged
    std::string iOSAppID;      // not read
    std::string AndroidAppID;  // the build's app id unless the scene sets one

    Vantrel();
    // The last non-empty media source received.
    const std::string& MediaSource() const { return _mediaSource; }

    void Initialize();
    void didReceiveConversionData(std::string conversionData);

    void onCreate() override;
    ~Vantrel() override;

private:
    std::string _mediaSource;
};

class VanTrelController : public ph::Component {
public:
    ph::CallbackList<std::string> OnVanTrelResponse;
    static inline VanTrelController* Instance = nullptr;
    std::string iOSAppID, AndroidAppID;  // not read

    void HandlePushNotificatorResponse(bool state);
    void didReceiveConversionData(std::string conversionData);
    void TriggerVanTrelResponse(const std::string& mediaSource);

    void onCreate() override;
    void onEnable() override;
    void onDestroy() override;
    ~VanTrelController() override;

private:
    void unsubscribe();
    bool enabledOnce_ = false;
    int pushToken_ = 0;
};

class PushNotificator : public ph::Component {
public:
    static inline PushNotificator* Instance = nullptr;
    std::string ApplicationCode, GCMProjectNumber;  // not read
    ph::CallbackList<bool> OnPushNotificatorResponse;  // registration succeeded

    void OnFailedToRegisteredForPushNotifications(std::string error);
    void OnRegisteredForPushNotifications(std::string token);
    void OnPushNotificationsReceived(std::string payload);

    void onCreate() override;
    void onEnable() override;
    ~PushNotificator() override;

private:
    bool enabledOnce_ = false;
};

// The push service's own component; adds nothing.
class PushNotificationsIOS : public ph::PushServiceComponent {};

class RemarketingController : public ph::Component {
public:
    static constexpr long kTimeoutMs = 10000;
    std::string ID;        // the ad account's conversion id (the build's by default)
    std::string BundleID;  // the app's bundle id (the build's by default)

    RemarketingController();
    ~RemarketingController() override;

    // The ping's address; every value is percent-encoded.
    static std::string PingAddress(const std::string& baseAddress, const std::string& conversionId,
                                   const std::string& advertisingId, bool limitAdTracking,
                                   const std::string& bundleId);
    bool Pinging() const;

    void onEnable() override;

private:
    ph::Routine ping(std::string address);
    bool enabledOnce_ = false;
    std::shared_ptr<ph::FetchJob> job_;
};

class UpdateDialog : public ph::Component {
public:
    static inline UpdateDialog* instance = nullptr;
    ph::GameObject* YesButton = nullptr;
    ph::GameObject* NoButton = nullptr;

    void SetBackgroundImage(std::string picture);
    void SetYesImage(std::string picture);
    void SetNoImage(std::string picture);
    // Shows the picture on the image of `p`'s button.
    static void SetImage(ph::GameObject* p, const std::string& picture);

    void onCreate() override;
    ~UpdateDialog() override;
};

namespace Zephlo {

class ServicesManager : public ph::Component {
public:
    static inline ServicesManager* instance = nullptr;

    void HandleCorvaleInitializationComplete(bool state);
    void HandleVantrelComplete(const std::string& mediaSource);

    void onCreate() override;
    void onEnable() override;
    void onDestroy() override;
    ~ServicesManager() override;

private:
    void unsubscribe();
    bool enabledOnce_ = false;
    int analyticsToken_ = 0;
    int attributionToken_ = 0;
};

}  // namespace Zephlo
