/*
 * Stands in for the publisher's SDK on the desktop by logging calls, answering two of them at once
 * and remembering the latest toast. Answers go through Sdk::deliver() to a single receiver,
 * guarded by a lock because any thread may answer. The toast is not counted down: Notify() stores
 * its start time, and currentToast() works out what is left when asked.
 */
#include "platform/sdk.h"
#include "platform/service_slot.h"

#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace ph {

namespace {
struct ChannelName {
    SdkChannel channel;
    const char* name;
};
// Read in both directions. A channel without a row here is written as its number, and
// sdkChannelFromName() does not turn that number back into a channel.
constexpr ChannelName kChannels[] = {
    {SdkChannel::Hw, "Hw"},         {SdkChannel::HwOverseas, "HwOverseas"}, {SdkChannel::Oppo, "Oppo"},
    {SdkChannel::Vivo, "Vivo"},     {SdkChannel::Google, "Google"},         {SdkChannel::Toutiao, "Toutiao"},
    {SdkChannel::Xm, "Xm"},
};

void logCall(std::string_view op, const nlohmann::json& args) {
    // Texts from the game may hold any bytes; the log line must not throw.
    Log::line("### SDK " + std::string(op) + " " + args.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void logList(std::string_view op, const SdkArgs& args) { logCall(op, nlohmann::json(args)); }
}  // namespace

std::string sdkChannelName(SdkChannel channel) {
    for (const auto& c : kChannels)
        if (c.channel == channel) return c.name;
    return std::to_string(static_cast<int>(channel));
}

std::optional<SdkChannel> sdkChannelFromName(std::string_view name) {
    for (const auto& c : kChannels)
        if (name == c.name) return c.channel;
    return std::nullopt;
}

std::string sdkOutcomeName(SdkOutcome outcome) {
    switch (outcome) {
        case SdkOutcome::Granted: return "Granted";
        case SdkOutcome::Refused: return "Refused";
        case SdkOutcome::Failed: return "Failed";
        case SdkOutcome::BoxOffered: return "BoxOffered";
    }
    // Reached only by a value cast from outside the enumerators. With no default case, compilers
    // can warn when a new outcome lacks a name.
    return std::to_string(static_cast<int>(outcome));
}

namespace {
std::mutex g_receiverLock;
Sdk::ResultReceiver g_receiver;
}  // namespace

void Sdk::setResultReceiver(ResultReceiver receiver) {
    std::lock_guard lock(g_receiverLock);
    g_receiver = std::move(receiver);
}

void Sdk::deliver(const SdkResult& result) {
    ResultReceiver receiver;
    {
        // The receiver is copied under the lock and called outside it, so it may itself call
        // setResultReceiver() or deliver() without deadlocking. In return, a replaced receiver may
        // still be running after setResultReceiver() has returned.
        std::lock_guard lock(g_receiverLock);
        receiver = g_receiver;
    }
    if (receiver) receiver(result);
}

Sdk& Sdk::get() { return ServiceSlot<Sdk, DesktopSdk>::get(); }

void Sdk::install(std::unique_ptr<Sdk> sdk) { ServiceSlot<Sdk, DesktopSdk>::install(std::move(sdk)); }

std::string Sdk::toastText() {
    auto t = toast();
    return t ? t->text : std::string();
}

void DesktopSdk::ShowInterstitialAd(const SdkArgs& args) { logList("ShowInterstitialAd", args); }
void DesktopSdk::ShowRewardedVideoAd(const SdkArgs& args) {
    logList("ShowRewardedVideoAd", args);
    // The receiver runs inside this call, before it returns, so the game's side must be ready for
    // the answer when it asks for the video.
    deliver({"ShowRewardedVideoAd", SdkOutcome::Granted});
}
void DesktopSdk::BaoXiang(const SdkArgs& args) {
    logList("BaoXiang", args);
    deliver({"BaoXiang", SdkOutcome::BoxOffered});
}
void DesktopSdk::PrivacyPolicy(const SdkArgs& args) { logList("PrivacyPolicy", args); }
void DesktopSdk::ContactCustomerService(const SdkArgs& args) { logList("ContactCustomerService", args); }
void DesktopSdk::MoreWonderful(const SdkArgs& args) { logList("MoreWonderful", args); }
void DesktopSdk::CleanPackageData(const SdkArgs& args) { logList("CleanPackageData", args); }

void DesktopSdk::SetCurrentChannel(SdkChannel channel) {
    logCall("SetCurrentChannel", nlohmann::json::array({sdkChannelName(channel)}));
}

void DesktopSdk::Init() { logCall("Init", nlohmann::json::array()); }
void DesktopSdk::ShowLoadingPanel(bool show) { logCall("ShowLoadingPanel", nlohmann::json::array({show})); }
void DesktopSdk::CanvasLog(bool enabled) { logCall("CanvasLog", nlohmann::json::array({enabled})); }

void DesktopSdk::Notify(const std::string& text, float seconds) {
    logCall("Notify", nlohmann::json::array({text, seconds}));
    toast_ = Toast{text, seconds, false, {}};
    shownAt_ = Time::unscaledTime;
    // Zero or negative seconds show nothing and also take down the toast on screen, since its text
    // has just been replaced.
    hasToast_ = seconds > 0;
}

void DesktopSdk::Notify(const std::string& text, Color background, float seconds) {
    logCall("Notify", nlohmann::json::array({text, {background.r, background.g, background.b, background.a}, seconds}));
    toast_ = Toast{text, seconds, true, background};
    shownAt_ = Time::unscaledTime;
    hasToast_ = seconds > 0;
}

std::optional<Toast> DesktopSdk::currentToast() const {
    if (!hasToast_) return std::nullopt;
    // A restarted clock (a new play session) counts from its new zero.
    float now = Time::unscaledTime;
    // A toast shown at 100 for 3 seconds has 2 left at 101. If the clock restarts and reads 0.5,
    // elapsed is 0.5 and 2.5 seconds are left.
    float elapsed = now >= shownAt_ ? now - shownAt_ : now;
    float left = toast_.remaining - elapsed;
    if (left <= 0) return std::nullopt;
    // Only the copy gets the reduced time; toast_ must keep the full duration, as each call
    // subtracts the whole elapsed time from it.
    Toast t = toast_;
    t.remaining = left;
    return t;
}

std::optional<std::string> DesktopSdk::testToolMessage() const {
    const char* msg = std::getenv("PLAYHOUSE_SDK_TEST_TOOL");
    // Only an unset variable means no message; one set to nothing gives an empty message.
    if (!msg) return std::nullopt;
    return std::string(msg);
}

}  // namespace ph
