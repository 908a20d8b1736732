/*
 * Starts the services as a chain of callbacks: ServicesManager starts FBManager, its answer starts
 * Vantrel, and the conversion data Vantrel receives starts ParseManager. Each link subscribes
 * before it starts the next service and drops the subscription when the answer comes; a missing
 * link is logged and ends the chain. Beside it, VanTrelController requests conversion data once
 * PushNotificator has reported, and RemarketingController sends one ping. UpdateDialog takes no
 * part in the chain and only has its pictures swapped.
 */
#include "services/service_chain.h"

#include "crosspromo/parse_manager.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/io/assets.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"
#include "platform/android.h"
#include "platform/attribution.h"
#include "platform/browser.h"
#include "platform/build_settings.h"
#include "platform/device.h"
#include "platform/network.h"
#include "services/fb_manager.h"

using ph::Log;

namespace {
// The attribution service gets this name as text, so it must stay equal to the name the method is
// registered under below.
constexpr const char* kSuccessMethod = "didReceiveConversionData";
constexpr const char* kFailureMethod = "didReceiveConversionDataWithError";
constexpr size_t kRawLogChars = 300;

// The raw text as it may stand in one log line: cut short, controls blanked.
std::string rawForLog(const std::string& text) {
    std::string out = text.substr(0, kRawLogChars);
    // Codes below 0x20 include line breaks, so the text cannot spill into further log lines. The
    // cast keeps bytes from 0x80 up, negative where char is signed, from being blanked too.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    // The size given is the full one: 1000 bytes are logged as the first 300 followed by "...
    // (1000 bytes)".
    if (text.size() > kRawLogChars) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

// Asks the attribution service for the conversion data of this install and
// gives it the device identifier; false (logged) when it refuses either.
bool requestConversionData(const char* who) {
    // One try covers both calls, so false can also mean that the request went out and only the
    // identifier was refused.
    try {
        ph::Attribution& attribution = ph::Attribution::get();
        attribution.loadConversionData(ph::Attribution::kCallbackObjectName, kSuccessMethod, kFailureMethod);
        std::string id = ph::Device::uniqueIdentifier();
        // The identifier itself stays out of the log.
        Log::line(std::string("#### DEVICE ID: ") + (id.empty() ? "none" : "given"));
        attribution.setCustomerUserId(id);
        return true;
    } catch (const ph::ServiceError& e) {
        Log::line(std::string("### ") + who + " - request failed: " + e.what());
        return false;
    }
}

// The media source of a conversion-data text, logged on the way; none when
// it is empty or the text does not parse.
std::optional<std::string> mediaSourceOf(const char* who, const std::string& text) {
    Log::line(std::string("### ") + who + " - conversion data: " + rawForLog(text));
    std::string error;
    std::optional<ConversionData> data = ConversionData::parse(text, error);
    if (!data) {
        Log::line(std::string("### ") + who + " - conversion data not read: " + error);
        return std::nullopt;
    }
    Log::line(std::string("### ") + who + " - media source: " + rawForLog(data->media_source));
    // A media_source that was absent, not a string or empty ends up here as an empty text, and the
    // callers see the same nullopt as for unreadable data.
    if (data->media_source.empty()) return std::nullopt;
    return data->media_source;
}
}  // namespace

std::string shortenedForLog(const std::string& id) {
    // Short ids are starred completely, since their first four characters would be the whole id:
    // "abcd" gives "****", "abcde" gives "abcd...".
    if (id.size() <= 4) return std::string(id.size(), '*');
    return id.substr(0, 4) + "...";
}

std::optional<ConversionData> ConversionData::parse(const std::string& text, std::string& error) {
    // Checked before parsing, so an oversized text costs no parser work. error is written only on
    // the paths that return nullopt.
    if (text.size() > kMaxBytes) {
        error = "longer than " + std::to_string(kMaxBytes) + " bytes";
        return std::nullopt;
    }
    nlohmann::json j;
    try {
        // The engine's reader bounds the depth and names the place of a fault,
        // never the text itself.
        j = ph::Assets::parseJson(text, "conversion data");
    } catch (const ph::AssetError& e) {
        error = e.what();
        return std::nullopt;
    }
    if (!j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    ConversionData out;
    auto it = j.find("media_source");
    // A missing or non-string media_source is no error, as the data may simply name none. The type
    // test is needed because get<std::string>() throws on other types.
    if (it != j.end() && it->is_string()) out.media_source = it->get<std::string>();
    return out;
}

// ---------------------------------------------------------------- Vantrel

Vantrel::Vantrel() {
    // Read in the constructor, before a scene can set fields, so a scene's own AndroidAppID still
    // replaces the build setting.
    const ph::BuildSettings& settings = ph::BuildSettings::get();
    VanTrelKey = settings.attributionDeveloperKey;
    AndroidAppID = settings.attributionAppId;
}

void Vantrel::onCreate() {
    // The request names kCallbackObjectName as the object to answer, so this object has to carry
    // that name whatever the scene called it.
    gameObject().name = ph::Attribution::kCallbackObjectName;
    Instance = this;
}

Vantrel::~Vantrel() {
    if (Instance == this) Instance = nullptr;
}

void Vantrel::Initialize() {
    Log::line("### VANTREL - START");
    ph::Attribution& attribution = ph::Attribution::get();
    // Key and app id are handed over first, so that the service has them when the conversion data
    // is requested.
    attribution.setDeveloperKey(VanTrelKey);
    attribution.init(AndroidAppID);
    attribution.setAppId(AndroidAppID);
    requestConversionData("VANTREL");
}

void Vantrel::didReceiveConversionData(std::string conversionData) {
    Log::line("### VANTREL - conversion data arrived");
    // Data without a usable source leaves the earlier _mediaSource in place, and the subscribers
    // are told regardless, because ServicesManager waits for this call to go on. A source "x"
    // followed by an answer of {} therefore reports "x" twice.
    if (std::optional<std::string> source = mediaSourceOf("VANTREL", conversionData)) _mediaSource = *source;
    OnVantrelComplete.invoke(_mediaSource);
}

// ---------------------------------------------------------------- VanTrelController

void VanTrelController::onCreate() {
    Instance = this;
    ph::SceneManager::dontDestroyOnLoad(&gameObject());
}

void VanTrelController::onEnable() {
    if (enabledOnce_) return;
    enabledOnce_ = true;
    if (!ph::alive(PushNotificator::Instance)) {
        Log::line("### VANTREL CONTROLLER - no push notificator to wait for");
        return;
    }
    // The lambda holds this, so the token is kept to remove it before the controller goes.
    pushToken_ = PushNotificator::Instance->OnPushNotificatorResponse.add(
        [this](bool state) { HandlePushNotificatorResponse(state); });
}

void VanTrelController::unsubscribe() {
    // Zero means not subscribed, which makes repeated calls harmless: this runs on the answer, in
    // onDestroy and in the destructor. If the notificator has gone, its list went with it and only
    // the token is cleared.
    if (pushToken_ && ph::alive(PushNotificator::Instance))
        PushNotificator::Instance->OnPushNotificatorResponse.remove(pushToken_);
    pushToken_ = 0;
}

void VanTrelController::onDestroy() { unsubscribe(); }

VanTrelController::~VanTrelController() {
    unsubscribe();
    if (Instance == this) Instance = nullptr;
}

void VanTrelController::HandlePushNotificatorResponse(bool state) {
    // Unsubscribing first means only the first push answer leads to a request. Success and failure
    // both do; state changes nothing but the log line.
    unsubscribe();
    Log::line(std::string("### VANTREL CONTROLLER - push registration ") + (state ? "succeeded" : "failed"));
    Log::line("### VANTREL CONTROLLER - requesting conversion data");
    requestConversionData("VANTREL CONTROLLER");
}

void VanTrelController::didReceiveConversionData(std::string conversionData) {
    Log::line("### VANTREL CONTROLLER - conversion data arrived");
    // Unreadable data or data without a source still produces a response, with an empty text, so
    // the subscribers hear of every arrival.
    TriggerVanTrelResponse(mediaSourceOf("VANTREL CONTROLLER", conversionData).value_or(""));
}

void VanTrelController::TriggerVanTrelResponse(const std::string& mediaSource) { OnVanTrelResponse.invoke(mediaSource); }

// ---------------------------------------------------------------- PushNotificator

void PushNotificator::onCreate() {
    Instance = this;
    ph::SceneManager::dontDestroyOnLoad(&gameObject());
}

PushNotificator::~PushNotificator() {
    if (Instance == this) Instance = nullptr;
}

void PushNotificator::onEnable() {
    if (enabledOnce_) return;
    enabledOnce_ = true;
    Log::line("### PUSH - START");
    // The service answers this object by name.
    ph::PushService::get().setReceiver(gameObject().name);
    // Reports failure at once, inside this first onEnable. A subscriber such as VanTrelController
    // has to be enabled earlier to hear this call.
    OnFailedToRegisteredForPushNotifications("No GMC project number");
}

void PushNotificator::OnFailedToRegisteredForPushNotifications(std::string error) {
    Log::line("### PUSH - Error ocurred while registering to push notifications: \n" + error);
    OnPushNotificatorResponse.invoke(false);
}

void PushNotificator::OnRegisteredForPushNotifications(std::string token) {
    // A device token identifies the device: only its start goes to the log.
    Log::line("### PUSH - Received token: \n" + shortenedForLog(token));
    OnPushNotificatorResponse.invoke(true);
}

void PushNotificator::OnPushNotificationsReceived(std::string payload) {
    Log::line("### PUSH - Received push notificaiton: \n" + rawForLog(payload));
}

// ---------------------------------------------------------------- RemarketingController

RemarketingController::RemarketingController() {
    const ph::BuildSettings& settings = ph::BuildSettings::get();
    ID = settings.remarketingConversionId;
    BundleID = settings.remarketingBundleId;
}

RemarketingController::~RemarketingController() {
    // ping() lets go of job_ when the fetch is done, so one still held here may be under way and
    // is cancelled with its owner.
    if (job_) job_->cancel();
}

std::string RemarketingController::PingAddress(const std::string& baseAddress, const std::string& conversionId,
                                               const std::string& advertisingId, bool limitAdTracking,
                                               const std::string& bundleId) {
    using ph::Network;
    // Trailing slashes go, so a base with or without them gives the same address: "base//" and
    // "base" both lead to "base/pagead/conversion/...". The ids are percent-encoded so that a & or
    // = inside one cannot start another parameter.
    std::string base = baseAddress;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/pagead/conversion/" + Network::percentEncoded(conversionId) +
           "/?rdid=" + Network::percentEncoded(advertisingId) + "&lat=" + (limitAdTracking ? "True" : "False") +
           "&bundleid=" + Network::percentEncoded(bundleId) + "&idtype=advertisingid&remarketing_only=1";
}

// The name must match the one onEnable gives to startRoutine.
bool RemarketingController::Pinging() const { return isRoutineRunning("ping"); }

void RemarketingController::onEnable() {
    if (enabledOnce_) return;
    // Set before the checks below, so each early return is final for this object: being offline
    // now, for example, means no ping after a later enable either.
    enabledOnce_ = true;
    const std::string& base = ph::BuildSettings::get().adConversionBaseAddress;
    if (base.empty()) {
        Log::line("### REMARKETING - no ad-conversion base address in the build settings; no ping is sent");
        return;
    }
    if (!ph::Network::isReachable()) return;
    ph::AdvertisingIdInfo info;
    try {
        info = ph::AndroidBridge::get().advertisingIdInfo();
    } catch (const ph::AndroidError& e) {
        Log::line(std::string("### REMARKETING - no advertising id: ") + e.what());
        return;
    }
    std::string address = PingAddress(base, ID, info.id, info.limitAdTracking, BundleID);
    // Tests the finished address, so a base that is set but unusable stops here instead of
    // reaching the network.
    if (!ph::Browser::isWebAddress(address)) {
        Log::line("### REMARKETING - the ad-conversion base address is not a web address; no ping is sent");
        return;
    }
    startRoutine("ping", ping(std::move(address)));
}

ph::Routine RemarketingController::ping(std::string address) {
    // The address holds the advertising id: it stays out of the log.
    Log::line("### REMARKETING - ping sent");
    ph::FetchLimits limits;
    limits.timeoutMs = kTimeoutMs;
    limits.maxBytes = 64 * 1024;
    // The empty callback throws the answer away; only the sending matters, and the limits bound
    // what it may cost.
    job_ = ph::Network::fetch(std::move(address), [](ph::FetchResult&&) {}, limits);
    while (!job_->done()) co_await ph::nextFrame();
    // Waiting frame by frame keeps the routine, and with it Pinging(), running until the fetch has
    // ended; only then is the job released.
    job_.reset();
}

// ---------------------------------------------------------------- UpdateDialog

void UpdateDialog::onCreate() {
    instance = this;
    ph::Transform* parent = transform().parent();
    // With a parent, the parent is what gets kept across scene loads, and the dialog stays with it
    // as its child.
    ph::SceneManager::dontDestroyOnLoad(parent ? &parent->gameObject() : &gameObject());
    // Starts hidden. instance is already set, so the dialog can be reached while it is inactive.
    gameObject().setActive(false);
}

UpdateDialog::~UpdateDialog() {
    if (instance == this) instance = nullptr;
}

void UpdateDialog::SetImage(ph::GameObject* p, const std::string& picture) {
    // A button that is unset or gone, or an object without an Image, is passed over silently, so a
    // dialog lacking one can still take all three setters.
    if (!ph::alive(p)) return;
    if (auto* image = p->getComponent<ph::Image>()) image->sprite = picture;
}

void UpdateDialog::SetBackgroundImage(std::string picture) { SetImage(&gameObject(), picture); }
void UpdateDialog::SetYesImage(std::string picture) { SetImage(YesButton, picture); }
void UpdateDialog::SetNoImage(std::string picture) { SetImage(NoButton, picture); }

// ---------------------------------------------------------------- ServicesManager

namespace Zephlo {

void ServicesManager::onCreate() {
    instance = this;
    ph::SceneManager::dontDestroyOnLoad(&gameObject());
}

void ServicesManager::onEnable() {
    if (enabledOnce_) return;
    enabledOnce_ = true;
    if (!ph::alive(FBManager::Instance)) {
        Log::line("### SERVICES - no analytics and messaging manager; the services are not started");
        return;
    }
    Log::line("### SERVICES - starting analytics and messaging");
    // Subscribing has to come before Initialize(): an answer given inside that call would
    // otherwise find no listener and the chain would stop. The token is stored by then too, so the
    // handler can remove itself.
    analyticsToken_ = FBManager::Instance->OnCorvaleInitializationCmplete.add(
        [this](bool state) { HandleCorvaleInitializationComplete(state); });
    FBManager::Instance->Initialize();
}

void ServicesManager::HandleCorvaleInitializationComplete(bool state) {
    (void)state;  // the service goes on either way
    // The token is zero when the method is called by name without a subscription. Removing it
    // keeps a second completion from starting attribution again.
    if (analyticsToken_ && ph::alive(FBManager::Instance))
        FBManager::Instance->OnCorvaleInitializationCmplete.remove(analyticsToken_);
    analyticsToken_ = 0;
    Log::line("### SERVICES - analytics and messaging ready; starting attribution");
    if (!ph::alive(Vantrel::Instance)) {
        Log::line("### SERVICES - no attribution wrapper; the cross-promo manager is not started");
        return;
    }
    // Same order as with FBManager: listener and token first, then the start, as the conversion
    // data may arrive at any point after it.
    attributionToken_ =
        Vantrel::Instance->OnVantrelComplete.add([this](const std::string& source) { HandleVantrelComplete(source); });
    Vantrel::Instance->Initialize();
}

void ServicesManager::HandleVantrelComplete(const std::string& mediaSource) {
    // Later conversion data no longer reaches this handler, so the cross-promo manager is started
    // by the first arrival only.
    if (attributionToken_ && ph::alive(Vantrel::Instance)) Vantrel::Instance->OnVantrelComplete.remove(attributionToken_);
    attributionToken_ = 0;
    Log::line("### SERVICES - conversion data arrived (media source: " +
              (mediaSource.empty() ? std::string("none") : rawForLog(mediaSource)) + "); starting the cross-promo manager");
    // The media source is just logged; an empty one does not hold the manager back.
    if (ParseManager* manager = ParseManager::instance())
        manager->Initialize();
    else
        Log::line("### SERVICES - no cross-promo manager in the loaded scenes");
}

void ServicesManager::unsubscribe() {
    // Both lambdas hold this, and the manager may go while either answer is outstanding, so both
    // tokens are handled. The second call, from the destructor after onDestroy, finds zeros and
    // does nothing.
    if (analyticsToken_ && ph::alive(FBManager::Instance))
        FBManager::Instance->OnCorvaleInitializationCmplete.remove(analyticsToken_);
    if (attributionToken_ && ph::alive(Vantrel::Instance)) Vantrel::Instance->OnVantrelComplete.remove(attributionToken_);
    analyticsToken_ = attributionToken_ = 0;
}

void ServicesManager::onDestroy() { unsubscribe(); }

ServicesManager::~ServicesManager() {
    unsubscribe();
    if (instance == this) instance = nullptr;
}

}  // namespace Zephlo

// ---------------------------------------------------------------- descriptions

PH_COMPONENT(Vantrel) {
    // The developer key is a build setting and a secret: it is not a field
    // of the scene files or the dump.
    t.field("iOSAppID", &Vantrel::iOSAppID);
    t.field("AndroidAppID", &Vantrel::AndroidAppID);
    // Offered without a setter: the value comes from received conversion data, not from a scene.
    t.readOnly("MediaSource", [](const Vantrel& v) { return ph::json(v.MediaSource()); });
    t.method("Initialize", &Vantrel::Initialize);
    t.method("didReceiveConversionData", &Vantrel::didReceiveConversionData);
}

PH_COMPONENT(VanTrelController) {
    t.field("iOSAppID", &VanTrelController::iOSAppID);
    t.field("AndroidAppID", &VanTrelController::AndroidAppID);
    t.method("HandlePushNotificatorResponse", &VanTrelController::HandlePushNotificatorResponse);
    t.method("didReceiveConversionData", &VanTrelController::didReceiveConversionData);
}

PH_COMPONENT(PushNotificator) {
    t.field("ApplicationCode", &PushNotificator::ApplicationCode);
    t.field("GCMProjectNumber", &PushNotificator::GCMProjectNumber);
    // The push service answers by object and method name, so these names must stay as they are for
    // its answers to arrive.
    t.method("OnFailedToRegisteredForPushNotifications", &PushNotificator::OnFailedToRegisteredForPushNotifications);
    t.method("OnRegisteredForPushNotifications", &PushNotificator::OnRegisteredForPushNotifications);
    t.method("OnPushNotificationsReceived", &PushNotificator::OnPushNotificationsReceived);
}

PH_COMPONENT(PushNotificationsIOS) {}

PH_COMPONENT(RemarketingController) {
    t.field("ID", &RemarketingController::ID);
    t.field("BundleID", &RemarketingController::BundleID);
    // Worked out from the running routine at each read; there is no stored flag to keep in step.
    t.readOnly("pinging", [](const RemarketingController& r) { return ph::json(r.Pinging()); });
}

PH_COMPONENT(UpdateDialog) {
    t.field("YesButton", &UpdateDialog::YesButton);
    t.field("NoButton", &UpdateDialog::NoButton);
    t.method("SetBackgroundImage", &UpdateDialog::SetBackgroundImage);
    t.method("SetYesImage", &UpdateDialog::SetYesImage);
    t.method("SetNoImage", &UpdateDialog::SetNoImage);
}

namespace Zephlo {
PH_COMPONENT(ServicesManager) {
    // A call by name moves the chain on to attribution without FBManager's answer.
    t.method("HandleCorvaleInitializationComplete", &ServicesManager::HandleCorvaleInitializationComplete);
}
}  // namespace Zephlo
