// The publisher's advertising and compliance SDK: ads, the treasure box, the
// policy and service pages, the publishing channel, the anti-addiction panels
// and toasts. The game calls Sdk::get(); nothing else reaches an
// implementation.
//
// The desktop implementation shows no ads. It writes one debug-log line per
// call, "### SDK " + the operation + its arguments as a JSON list, e.g.
//   ### SDK ShowRewardedVideoAd [""]
// and keeps the toast of Notify for the renderer to draw (toast()). It
// offers its treasure box at once and grants every rewarded video, so the
// game's side of both can be played on a desktop.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace ph {

// Every SDK call takes a list of arguments; the game passes texts.
using SdkArgs = std::vector<std::string>;

// An event the game reports through a rewarded video.
struct SdkEvent {
    std::string id;
};

// The SDK's publishing channels. The SDK numbers further channels up to 117;
// the game handles only these.
enum class SdkChannel : int {
    Hw = 100,
    HwOverseas = 101,
    Oppo = 102,
    Vivo = 103,
    Google = 104,
    Toutiao = 105,
    Xm = 106,
};
// The member name of a channel ("Vivo"), or its number for one without a name here.
std::string sdkChannelName(SdkChannel channel);
// A member name, exactly as written; nullopt for anything else.
std::optional<SdkChannel> sdkChannelFromName(std::string_view name);

// How the SDK answered a call. It may answer later and on its own thread;
// the game ignores refusals and failures.
enum class SdkOutcome : int {
    Granted = 0,     // a rewarded video watched to its end
    Refused = 1,     // skipped or closed early
    Failed = 2,      // nothing to show, no network
    BoxOffered = 3,  // the treasure box wants its panel shown
};
std::string sdkOutcomeName(SdkOutcome outcome);

struct SdkResult {
    std::string operation;  // "ShowRewardedVideoAd", "BaoXiang", ...
    SdkOutcome outcome = SdkOutcome::Failed;
};

struct Toast {
    std::string text;
    float remaining = 0;        // seconds, real time
    bool hasBackground = false;
    Color background{0, 0, 0, 0.75f};
};

class Sdk {
public:
    virtual ~Sdk() = default;

    // The ad component.
    virtual void ShowInterstitialAd(const SdkArgs& args) = 0;
    virtual void ShowRewardedVideoAd(const SdkArgs& args) = 0;
    virtual void BaoXiang(const SdkArgs& args) = 0;  // the treasure box
    virtual void PrivacyPolicy(const SdkArgs& args) = 0;
    virtual void ContactCustomerService(const SdkArgs& args) = 0;
    virtual void MoreWonderful(const SdkArgs& args) = 0;  // more games
    virtual void CleanPackageData(const SdkArgs& args) = 0;
    virtual void SetCurrentChannel(SdkChannel channel) = 0;
    virtual void Init() = 0;
    // The anti-addiction component.
    virtual void ShowLoadingPanel(bool show) = 0;
    virtual void CanvasLog(bool enabled) = 0;
    // The notification component: a short text over the game.
    virtual void Notify(const std::string& text, float seconds) = 0;
    virtual void Notify(const std::string& text, Color background, float seconds) = 0;
    virtual std::optional<Toast> currentToast() const = 0;
    // A message of the SDK's test tool for the channel holder, if it sent one.
    virtual std::optional<std::string> testToolMessage() const { return std::nullopt; }

    // Where answers go; one receiver, which any thread may reach. Without one
    // an answer is only logged.
    using ResultReceiver = std::function<void(const SdkResult&)>;
    static void setResultReceiver(ResultReceiver receiver);
    // Implementations (and tests standing in for the SDK) answer through here.
    static void deliver(const SdkResult& result);

    // The implementation in use (the desktop one until another is installed).
    static Sdk& get();
    static void install(std::unique_ptr<Sdk> sdk);

    // For the renderer: the toast showing now, if any.
    static std::optional<Toast> toast() { return get().currentToast(); }
    static std::string toastText();
};

class DesktopSdk : public Sdk {
public:
    void ShowInterstitialAd(const SdkArgs& args) override;
    void ShowRewardedVideoAd(const SdkArgs& args) override;
    void BaoXiang(const SdkArgs& args) override;
    void PrivacyPolicy(const SdkArgs& args) override;
    void ContactCustomerService(const SdkArgs& args) override;
    void MoreWonderful(const SdkArgs& args) override;
    void CleanPackageData(const SdkArgs& args) override;
    void SetCurrentChannel(SdkChannel channel) override;
    void Init() override;
    void ShowLoadingPanel(bool show) override;
    void CanvasLog(bool enabled) override;
    void Notify(const std::string& text, float seconds) override;
    void Notify(const std::string& text, Color background, float seconds) override;
    std::optional<Toast> currentToast() const override;
    // On a desktop the test tool's message is PLAYHOUSE_SDK_TEST_TOOL.
    std::optional<std::string> testToolMessage() const override;

private:
    Toast toast_;
    float shownAt_ = 0;  // Time::unscaledTime when the toast appeared
    bool hasToast_ = false;
};

}  // namespace ph
