/*
 * Chooses which service buttons a distribution channel shows and puts the grown-ups gate in front
 * of what they open. AutoTester holds the channel, taken from the scene, the build settings or a
 * test message, and passes it to the SDK; APKManager turns it into a bit mask and shows or hides
 * its four buttons. A click stores the SDK call in g_exit and opens the gate. The call runs only
 * if an answer click finds the gate hidden, and is dropped if the gate closes otherwise.
 */
#include "services/channel.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <exception>
#include <functional>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"
#include "platform/build_settings.h"
#include "scenes/gates.h"

using namespace ph;

namespace ph {
// A channel is written by its member name ("Vivo") or its number; the SDK
// numbers its channels from 100 to 117.
template <>
struct Codec<SdkChannel> {
    static json write(SdkChannel v) { return sdkChannelName(v); }
    static void read(const json& j, SdkChannel& v, FieldSink& s) {
        if (j.is_string()) {
            if (auto c = sdkChannelFromName(j.get<std::string>())) return void(v = *c);
            return s.error("expected a channel name such as \"Vivo\"");
        }
        // The range is tested at 64 bits before narrowing to int; otherwise 4294967396 could wrap
        // to 100 and pass as a channel.
        if (j.is_number_integer() && j.get<std::int64_t>() >= 100 && j.get<std::int64_t>() <= 117)
            return void(v = static_cast<SdkChannel>(j.get<int>()));
        s.error("expected a channel name or a number from 100 to 117");
    }
};
}  // namespace ph

namespace {
constexpr int kFirstChannel = 100, kLastChannel = 117;

// ------------------------------------------------ the grown-ups gate in front of a way out
//
// The store gate only closes on a right answer, so the call waits on the
// gate's answer buttons: a click after which the gate is hidden was the right
// answer. Closing the gate any other way drops the call. One call waits at a time.
struct WaitingExit {
    std::string what;
    std::function<void()> call;
    // Ids are kept rather than pointers, because a button may be destroyed while the call waits;
    // dropExit looks each one up again.
    std::vector<std::pair<int, int>> listeners;  // (button object id, token)
};
// Shared by the gate helpers below and by APKManager; empty means that no call is waiting.
std::optional<WaitingExit> g_exit;

Button* buttonOf(const Text* label) {
    if (!alive(label) || !label->transform().parent()) return nullptr;
    return label->transform().parent()->gameObject().getComponent<Button>();
}

void dropExit() {
    if (!g_exit) return;
    // When the world is already gone there are no buttons to unsubscribe from, and only the record
    // is cleared.
    if (World::exists())
        for (auto [id, token] : g_exit->listeners)
            if (GameObject* g = World::current().findById(id); alive(g))
                if (auto* b = g->getComponent<Button>()) b->removeListener(token);
    g_exit.reset();
}

bool gateShowing() {
    ParentalControlStore* gate = ParentalControlStore::instance;
    return alive(gate) && gate->gameObject().activeInHierarchy();
}

void answerClicked() {
    // A hidden gate is the only sign of a right answer, so the gate must have handled the click
    // before this listener runs.
    if (!g_exit || gateShowing()) return;  // a wrong answer keeps the gate up
    // The call is moved out because dropExit destroys the record holding it. Clearing before
    // calling also means that a call which opens the gate again does not have its new wait wiped.
    auto call = std::move(g_exit->call);
    dropExit();
    if (call) call();
}

void afterGate(const std::string& what, std::function<void()> call) {
    // A new request replaces the waiting one and takes its listeners off, so one answer cannot run
    // two calls.
    dropExit();
    ParentalControlStore* gate = alive(ParentalControlStore::instance) ? ParentalControlStore::instance : nullptr;
    if (!gate) {
        Log::line("### APK MANAGER: no grown-ups gate here; " + what + " is not opened");
        return;
    }
    // The gate has to be showing by the next update, or APKManager::onUpdate takes it as closed
    // and drops the call.
    ParentalControlStore::ShowParentalControl("APKManager");
    g_exit = WaitingExit{what, std::move(call), {}};
    for (const Text* label : {gate->answer1, gate->answer2, gate->answer3})
        if (Button* b = buttonOf(label)) g_exit->listeners.emplace_back(b->gameObject().id(), b->addListener(answerClicked));
}

void bindButton(GameObject* object, void (*op)()) {
    Button* b = alive(object) ? object->getComponent<Button>() : nullptr;
    if (!b) return;
    // A new click event with this one listener.
    b->target = nullptr;
    b->method.clear();
    b->removeAllListeners();
    b->addListener(op);
}

std::string lower(std::string s) {
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // of non-ASCII text can have as plain char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::optional<SdkChannel> channelFromText(const std::string& text) {
    if (auto c = sdkChannelFromName(text)) return c;
    // The SDK's own channels beyond the named ones, by number.
    auto digit = [](unsigned char c) { return std::isdigit(c) != 0; };
    // Three digits at most keep stoi from overflowing, and the digit test keeps it from throwing.
    // "105" gives channel 105, while "99" passes here and fails the range test below.
    if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), digit)) return std::nullopt;
    int n = std::stoi(text);
    if (n < kFirstChannel || n > kLastChannel) return std::nullopt;
    return static_cast<SdkChannel>(n);
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a `to` that contains `from` is not replaced
    // again. `from` must not be empty, or the loop would not end.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}
}  // namespace

// ---------------------------------------------------------------- APKManager

std::optional<int> APKManager::MaskFor(SdkChannel channel, bool isRongYao) {
    // No value means "leave the buttons alone", which differs from a mask of 0, as that would hide
    // all four.
    switch (channel) {
        // The conditional covers the whole OR: isRongYao gives the privacy button alone, otherwise
        // the clean button joins it.
        case SdkChannel::Hw: return isRongYao ? kPrivacy : kPrivacy | kClean;
        case SdkChannel::Oppo: return kPrivacy | kService | kMore;
        case SdkChannel::Vivo: return kPrivacy | kService;
        case SdkChannel::Xm: return kPrivacy;
        default: return std::nullopt;
    }
}

void APKManager::Set(int b) {
    auto show = [](GameObject* g, bool on) {
        if (alive(g)) g->setActive(on);
    };
    // Each button is set either way, so a mask also hides what an earlier one showed: kPrivacy |
    // kService turns more and clean off.
    show(privacy, b & kPrivacy);
    show(service, b & kService);
    show(more, b & kMore);
    show(clean, b & kClean);
}

void APKManager::chooseButtons() {
    AutoTester* tester = AutoTester::Instance();
    if (!tester) {
        Log::line("### APK MANAGER: no channel holder; the service buttons stay as they are");
        return;
    }
    // An unknown channel in the build settings was reported once already.
    if (!tester->channelKnown()) return;
    if (auto mask = MaskFor(tester->platform, tester->isRongYao))
        Set(*mask);
    else
        Log::line("不支持自动设置的平台 :" + sdkChannelName(tester->platform));
}

void APKManager::Refresh() {
    if (!World::exists()) return;
    if (APKManager* m = World::current().findObjectOfType<APKManager>(true)) m->chooseButtons();
}

void APKManager::Privacy() {
    afterGate("the privacy policy", [] { Sdk::get().PrivacyPolicy({}); });
}
void APKManager::Service() {
    afterGate("customer service", [] { Sdk::get().ContactCustomerService({}); });
}
void APKManager::More() {
    afterGate("more games", [] { Sdk::get().MoreWonderful({}); });
}
void APKManager::CleanPackage() {
    // Wipes the hearts and gifts: a grown-up's decision as well.
    afterGate("clearing the data", [] { Sdk::get().CleanPackageData({}); });
}

void APKManager::onCreate() {
    bindButton(privacy, &APKManager::Privacy);
    bindButton(service, &APKManager::Service);
    bindButton(more, &APKManager::More);
    bindButton(clean, &APKManager::CleanPackage);
}

void APKManager::onEnable() { chooseButtons(); }

void APKManager::onUpdate() {
    // The gate was closed without the right answer.
    if (g_exit && !gateShowing()) dropExit();
}

void APKManager::onDestroy() {
    // Drops the waiting call first, so that a later answer at the gate cannot run a request from
    // buttons that are gone.
    dropExit();
    for (GameObject* g : {privacy, service, more, clean})
        if (Button* b = alive(g) ? g->getComponent<Button>() : nullptr) b->removeAllListeners();
}

// ---------------------------------------------------------------- AutoTester

void AutoTester::onCreate() {
    // The spare marks itself so that its onEnable and onStart do nothing should they still run; it
    // never becomes instance_, so its destructor leaves the first holder registered.
    if (Instance()) {
        // A scene visited again brings another holder; the first serves on.
        spare_ = true;
        world().destroy(&gameObject());
        return;
    }
    instance_ = this;
    SceneManager::dontDestroyOnLoad(&gameObject());
    const BuildSettings& settings = BuildSettings::get();
    // With no channel in the build settings, the platform and isRongYao values set on the scene
    // object stand.
    if (settings.sdkChannel.empty()) return;
    if (auto c = channelFromText(settings.sdkChannel)) {
        platform = *c;
        isRongYao = settings.sdkChannelHonor;
    } else {
        // Makes chooseButtons return without a second log line; a later SetData marks the channel
        // as known again.
        channelKnown_ = false;
        Log::line("### AUTO TESTER: the build settings name an unknown channel \"" + settings.sdkChannel +
                  "\"; the service buttons stay as they are");
    }
}

void AutoTester::onEnable() {
    if (enabledOnce_ || spare_) return;
    enabledOnce_ = true;
    Init();
}

void AutoTester::onStart() {
    if (spare_) return;
    if (auto msg = Sdk::get().testToolMessage()) Receiver(*msg);
}

AutoTester::~AutoTester() {
    if (instance_ == this) instance_ = nullptr;
}

void AutoTester::Init() { Sdk::get().SetCurrentChannel(platform); }

void AutoTester::SetData(SdkChannel pf, bool rongYao) {
    platform = pf;
    isRongYao = rongYao;
    // Set before Refresh, because chooseButtons would otherwise still skip the buttons after an
    // unknown build setting.
    channelKnown_ = true;
    Refresh();
}

void AutoTester::Refresh() {
    // The SDK gets the channel before its Init runs. The two try blocks are separate so that a
    // failing Init does not keep the buttons from following the new channel.
    Init();
    try {
        Sdk::get().Init();
    } catch (const std::exception& e) {
        Log::line(std::string("### AUTO TESTER: the SDK's Init failed: ") + e.what());
    }
    try {
        APKManager::Refresh();
    } catch (const std::exception& e) {
        Log::line(std::string("### AUTO TESTER: refreshing the service buttons failed: ") + e.what());
    }
}

// Expects "channel#flag", with the flag in any letter case: "105#True" gives channel 105 and true.
// Further parts are ignored; a missing part, an unknown channel or another flag gives no value.
std::optional<std::pair<SdkChannel, bool>> AutoTester::ParseMsg(const std::string& msg) {
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        size_t at = msg.find('#', start);
        // Unescaping comes after the split, so an escaped "#" inside a part is not taken for a
        // separator. For the last part `at` is npos, and substr cuts the huge length down to what
        // remains.
        parts.push_back(replaceAll(msg.substr(start, at - start), "\\x", "#"));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    if (parts.size() < 2) return std::nullopt;
    auto channel = channelFromText(parts[0]);
    std::string flag = lower(parts[1]);
    if (!channel || (flag != "true" && flag != "false")) return std::nullopt;
    return std::make_pair(*channel, flag == "true");
}

bool AutoTester::Receiver(const std::string& msg) {
    auto parsed = ParseMsg(msg);
    if (!parsed) {
        Log::line("### AUTO TESTER: not a channel message; nothing changes");
        return false;
    }
    // Reached only with a fully parsed message, so a bad one changes neither the channel nor the
    // buttons.
    SetData(parsed->first, parsed->second);
    return true;
}

std::string AutoTester::MakeMsg(const std::vector<std::string>& objects) {
    std::string out;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (i) out += "#";
        // Escapes "#" as a backslash and an x, which ParseMsg turns back: the parts "a#b" and "c"
        // travel as "a\xb#c".
        out += replaceAll(objects[i], "#", "\\x");
    }
    return out;
}

// ---------------------------------------------------------------- registration

PH_COMPONENT(APKManager) {
    t.field("privacy", &APKManager::privacy);
    t.field("service", &APKManager::service);
    t.field("more", &APKManager::more);
    t.field("clean", &APKManager::clean);
}

PH_COMPONENT(AutoTester) {
    t.field("模拟激励", &AutoTester::模拟激励);
    t.field("platform", &AutoTester::platform);
    t.field("isRongYao", &AutoTester::isRongYao);
    t.method("Receiver", &AutoTester::ReceiveMessage);
}
