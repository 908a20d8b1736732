// The service wrappers (device and store facts, ad requests, rich text, the
// singleton bases, the analytics wrapper) and the desktop outside services.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/analytics.h"
#include "platform/android.h"
#include "platform/appstore.h"
#include "platform/attribution.h"
#include "platform/browser.h"
#include "platform/build_settings.h"
#include "platform/device.h"
#include "engine/io/files.h"
#include "engine/core/log.h"
#include "platform/network.h"
#include "platform/push.h"
#include "engine/core/reflect.h"
#include "platform/sdk.h"
#include "platform/services_setup.h"
#include "engine/io/settings.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "services/ad_event_utils.h"
#include "services/fb_manager.h"
#include "services/general.h"
#include "services/singleton.h"

namespace fs = std::filesystem;
using ph::Log;

// Receivers of messages sent by name by the desktop services.
class ServiceProbe : public ph::Component {
public:
    // Messages in the order they came, each with a prefix for its kind, so one comparison checks
    // kind, content and order.
    std::vector<std::string> got;
    void OnRegisteredForPushNotifications(std::string t) { got.push_back("token:" + t); }
    void OnFailedToRegisteredForPushNotifications(std::string e) { got.push_back("error:" + e); }
    void OnPushNotificationsReceived(std::string p) { got.push_back("push:" + p); }
    void didReceiveConversionData(std::string d) { got.push_back("conversion:" + d); }
};
// The services know these methods only by name, so the registered texts must match theirs letter
// for letter, "FailedToRegistered" included.
PH_COMPONENT_NAMED(ServiceProbe, "ServiceProbe") {
    t.method("OnRegisteredForPushNotifications", &ServiceProbe::OnRegisteredForPushNotifications);
    t.method("OnFailedToRegisteredForPushNotifications", &ServiceProbe::OnFailedToRegisteredForPushNotifications);
    t.method("OnPushNotificationsReceived", &ServiceProbe::OnPushNotificationsReceived);
    t.method("didReceiveConversionData", &ServiceProbe::didReceiveConversionData);
}

// One component type per singleton case: each base keeps its state per type
// for the whole process.
class PlainHeld : public Singleton<PlainHeld> {};
class MonoMade : public SingletonMonoBase<MonoMade> {};
class MonoFound : public SingletonMonoBase<MonoFound> {};
class StoreHandlerMade : public SingletonNativeAppstore<StoreHandlerMade> {};
class StoreHandlerFound : public SingletonNativeAppstore<StoreHandlerFound> {};
class StoreHandlerTwice : public SingletonNativeAppstore<StoreHandlerTwice> {};
// Once its handler is destroyed this base gives null from then on, even after the world is gone,
// so the case that destroys one needs a type nothing else uses.
class StoreHandlerGone : public SingletonNativeAppstore<StoreHandlerGone> {};

namespace {

// Finds a part of a line, for lines whose remaining text varies or does not matter.
bool logHas(const std::string& part) {
    return std::any_of(Log::lines().begin(), Log::lines().end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Needs the complete line, so extra or changed text around it counts as missing.
bool logHasLine(const std::string& line) {
    return std::find(Log::lines().begin(), Log::lines().end(), line) != Log::lines().end();
}

// Gives each test a new temporary directory for settings and data files, and puts the process-wide
// state back afterwards, so the tests do not depend on their order.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ph::Time::reset();
        Log::clear();
        std::string tmpl = (fs::temp_directory_path() / "playhouse-services-XXXXXX").string();
        // mkdtemp writes the final name over the six X's in the string itself, so it needs a
        // string that can be changed, and dir_ is taken from it afterwards.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        ph::configureServices(dir_, false);
        // Cleared a second time because setting up the services may log, and many tests compare
        // the whole log.
        Log::clear();
    }
    void TearDown() override {
        // A static value shared by the whole process; StoreTable expects to find AppStore selected
        // when it starts.
        General::SelectedStore = General::Store::AppStore;
        ph::Device::reset();
        // The settings file lies inside dir_, so it is closed before the directory is removed.
        ph::Settings::close();
        ph::Files::setDataDir("");
        // With an error code remove_all reports a failure instead of throwing, so leftovers cannot
        // fail a test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string dir_;
};

// ---------------------------------------------------------------- device and store facts

TEST_F(ServicesTest, LowEndDeviceIsBelow550MB) {
    // The limit itself is not low end: 549 is, 550 is not. A memory size of 0 counts as low end as
    // well.
    struct Case {
        int memory;
        bool lowEnd;
    } cases[] = {{549, true}, {550, false}, {0, true}, {8192, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memory);
        // Cleared for each case, or the line logged for 549 would still be there for 550.
        Log::clear();
        ph::Device::overrideMemoryMB(c.memory);
        EXPECT_EQ(General::IsLowEndDevice(), c.lowEnd);
        EXPECT_EQ(logHasLine("##### This is a low end device!!!"), c.lowEnd);
    }
}

TEST_F(ServicesTest, LowEndFlagAndSettingReport512MB) {
    // 4096 MB is well above the limit, so each low-end answer below must come from the flag or the
    // setting, and both win over this value. They are switched on one at a time to show that
    // either is enough, and 512 lies below the limit of 550.
    ph::Device::overrideMemoryMB(4096);
    EXPECT_FALSE(General::IsLowEndDevice());
    ph::Device::setLowEnd(true);
    EXPECT_EQ(ph::Device::systemMemoryMB(), 512);
    EXPECT_TRUE(General::IsLowEndDevice());
    ph::Device::setLowEnd(false);
    ph::Settings::setInt(ph::Device::kLowEndKey, 1);
    EXPECT_EQ(ph::Device::systemMemoryMB(), 512);
    ph::Settings::setInt(ph::Device::kLowEndKey, 0);
    EXPECT_EQ(ph::Device::systemMemoryMB(), 4096);

    // The second argument of configureServices is the third way to ask for a low-end device.
    ph::configureServices(dir_, true);
    EXPECT_EQ(ph::Device::systemMemoryMB(), 512);
}

TEST_F(ServicesTest, MemoryIsReadFromTheSystem) {
    // The size in kB is divided by 1024 and cut off, not rounded: 16318412 gives 15935.95 and so
    // 15935, and 562176 gives exactly 549. A missing or unreadable line gives no value, which
    // differs from a size of 0.
    struct Case {
        const char* text;
        std::optional<int> mb;
    } cases[] = {
        {"MemTotal:       16318412 kB\nMemFree:  1000 kB\n", 15935},
        {"MemFree:  1000 kB\nMemTotal: 562176 kB", 549},
        {"MemFree:  1000 kB\n", std::nullopt},
        {"MemTotal: lots\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ph::Device::parseMeminfoMB(c.text), c.mb) << c.text;
    // No override is set here, so this is a real reading from the machine that runs the test.
    EXPECT_GT(ph::Device::systemMemoryMB(), 0);
    EXPECT_FALSE(ph::Device::operatingSystem().empty());
}

TEST_F(ServicesTest, DeviceIdentifierIsMadeOnceAndKept) {
    std::string id = ph::Device::uniqueIdentifier();
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(ph::Settings::getString(ph::Device::kDeviceIdKey), id);
    ph::configureServices(dir_, false);  // a restart
    EXPECT_EQ(ph::Device::uniqueIdentifier(), id);
    ph::Settings::deleteAll();  // wiped during the run: the run keeps its identifier
    EXPECT_EQ(ph::Device::uniqueIdentifier(), id);
    // Asking for the identifier after the wipe also wrote it back, so the next start finds the
    // same one.
    EXPECT_EQ(ph::Settings::getString(ph::Device::kDeviceIdKey), id);

    // Another directory has its own settings, so it counts as another device and gets a new
    // identifier.
    std::string other = dir_ + "/other-device";
    ph::configureServices(other, false);
    EXPECT_NE(ph::Device::uniqueIdentifier(), id);

    Log::clear();
    std::string udid = General::GetUDID();
    EXPECT_EQ(udid, ph::Device::uniqueIdentifier());
    EXPECT_TRUE(logHasLine("#### PARSE DEVICE ID: " + udid));
}

TEST_F(ServicesTest, StoreTable) {
    // The store is given as a number and cast, so the table also fixes the numbering of the enum.
    // Stores 2 and 3 share the "android" system and differ in platform and priority texts.
    struct Case {
        int store;
        const char* platform;
        const char* priority;
        const char* os;
        bool amazon;
    } cases[] = {
        {0, "", "iOS_banner_priority", "ios", false},
        {1, "_android", "android_banner_priority", "android", false},
        {2, "_amazon_paid", "amazon_banner_priority_paid", "android", true},
        {3, "_amazon", "amazon_banner_priority", "android", true},
    };
    // Holds because each test's TearDown selects this store again.
    EXPECT_EQ(General::SelectedStore, General::Store::AppStore);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.store);
        Log::clear();
        General::SelectedStore = static_cast<General::Store>(c.store);
        EXPECT_EQ(General::GetPlatform(), c.platform);
        EXPECT_EQ(General::GetPriority(), c.priority);
        EXPECT_EQ(General::GetOS(), c.os);
        EXPECT_EQ(General::GetOSVersion(), ph::Device::operatingSystem());
        EXPECT_EQ(General::IsAmazon(), c.amazon);
        EXPECT_FALSE(logHas("incorrect"));
    }
}

TEST_F(ServicesTest, OutOfRangeStoreLogsAndGivesEmptyTexts) {
    // The values just outside both ends of the valid range 0 to 3.
    for (int bad : {4, -1}) {
        General::SelectedStore = static_cast<General::Store>(bad);
        // The four functions have the same signature, so one loop can call them through pointers.
        // GetOSVersion is among them although its text is the same for each valid store: it checks
        // the store too.
        for (auto fn : {&General::GetPlatform, &General::GetPriority, &General::GetOS, &General::GetOSVersion}) {
            Log::clear();
            EXPECT_EQ(fn(), "");
            EXPECT_EQ(Log::lines(), std::vector<std::string>{"### SelectedStore is incorrect!!"});
        }
        EXPECT_FALSE(General::IsAmazon());
    }
}

// ---------------------------------------------------------------- ad requests and rich text

TEST_F(ServicesTest, AdRequestsReachTheSdkWithTheirArguments) {
    // The desktop SDK logs each request as its method name and a JSON list of the arguments, which
    // makes the log line the full record of a call. A reward request without arguments or with an
    // empty list still sends one empty text, and PostEvent goes out as a rewarded video request.
    struct Case {
        std::function<void()> call;
        const char* line;
    } cases[] = {
        {[] { AdEventUtils::ShowInterstitialAd(); }, "### SDK ShowInterstitialAd []"},
        {[] { AdEventUtils::BaoXiang(); }, "### SDK BaoXiang []"},
        {[] { AdEventUtils::BaoXiangReward(); }, "### SDK ShowRewardedVideoAd [\"\"]"},
        {[] { AdEventUtils::BaoXiangReward({}); }, "### SDK ShowRewardedVideoAd [\"\"]"},
        {[] { AdEventUtils::BaoXiangReward({"box", "2"}); }, "### SDK ShowRewardedVideoAd [\"box\",\"2\"]"},
        {[] { AdEventUtils::PostEvent({"reward_7"}); }, "### SDK ShowRewardedVideoAd [\"reward_7\"]"},
        {[] { AdEventUtils::PostEvent({"say \"hi\"\n"}); }, "### SDK ShowRewardedVideoAd [\"say \\\"hi\\\"\\n\"]"},
        {[] { ph::Sdk::get().SetCurrentChannel(ph::SdkChannel::Vivo); }, "### SDK SetCurrentChannel [\"Vivo\"]"},
        {[] { ph::Sdk::get().ShowLoadingPanel(false); }, "### SDK ShowLoadingPanel [false]"},
        {[] { ph::Sdk::get().PrivacyPolicy({}); }, "### SDK PrivacyPolicy []"},
    };
    for (const auto& c : cases) {
        Log::clear();
        c.call();
        // Comparing the whole log also shows that one call makes one request.
        EXPECT_EQ(Log::lines(), std::vector<std::string>{c.line});
    }
    Log::clear();
    ph::Sdk::get().ShowInterstitialAd({std::string("bad \xff byte")});  // never throws on odd bytes
    EXPECT_EQ(Log::lines().size(), 1u);
}

TEST_F(ServicesTest, ChannelNames) {
    EXPECT_EQ(ph::sdkChannelFromName("Vivo"), ph::SdkChannel::Vivo);
    EXPECT_EQ(ph::sdkChannelFromName("HwOverseas"), ph::SdkChannel::HwOverseas);
    EXPECT_EQ(ph::sdkChannelFromName("vivo"), std::nullopt);
    EXPECT_EQ(ph::sdkChannelFromName(""), std::nullopt);
    // A channel number without a name is written as the number, whereas an unknown name gives no
    // channel at all. Names are compared with upper and lower case kept apart.
    EXPECT_EQ(ph::sdkChannelName(static_cast<ph::SdkChannel>(110)), "110");
}

TEST(AdEventUtilsText, ColourAndSize) {
    EXPECT_EQ(AdEventUtils::SetColor("Hi", {1, 0, 0, 1}), "<color=#FF0000FF>Hi</color>");
    // Each part is multiplied by 255 and cut off: 0.2 gives 51, which is 33, and 0.999 gives
    // 254.7, which is FE. Out of range, 2.0 gives 510 or 1FE and keeps FE, and -0.5 gives -127,
    // whose low byte is 81. Not-a-number becomes 00 and 1e30 becomes FF.
    struct Case {
        ph::Color c;
        const char* hex;
    } cases[] = {
        {{0.5f, 0.5f, 0.5f, 0.5f}, "7F7F7F7F"},  // 127.5 truncated
        {{0, 1, 0.2f, 0.999f}, "00FF33FE"},
        {{2.0f, -0.5f, NAN, 1e30f}, "FE8100FF"},  // out of range: low byte of the truncated value
    };
    for (const auto& c : cases) EXPECT_EQ(AdEventUtils::ToHexString(c.c), c.hex);
    EXPECT_EQ(AdEventUtils::SetSize("Hi", 32), "<size=32>Hi</size>");
    EXPECT_EQ(AdEventUtils::Hex[10], "A");
}

TEST(AdEventUtilsText, LogWritesAndReturnsItsValue) {
    Log::clear();
    // Log hands its argument back, so it can be wrapped around a value inside an expression.
    // Booleans are written with a capital, and 0.1f in its short form rather than with all its
    // float digits.
    EXPECT_EQ(AdEventUtils::Log(42), 42);
    EXPECT_EQ(AdEventUtils::Log(std::string("text")), "text");
    EXPECT_EQ(AdEventUtils::Log(true), true);
    EXPECT_EQ(AdEventUtils::Log(0.1f), 0.1f);
    EXPECT_EQ(Log::lines(), (std::vector<std::string>{"42", "text", "True", "0.1"}));
}

TEST_F(ServicesTest, ToastsShowForTheirTime) {
    // Stepping a world moves the time on, and the toast's remaining time falls with it.
    ph::World world;
    AdEventUtils::Notify("Saved!", 2.0f);
    EXPECT_TRUE(logHasLine("### SDK Notify [\"Saved!\",2.0]"));
    EXPECT_EQ(ph::Sdk::toastText(), "Saved!");
    // Sixty steps are one second, which leaves one of the two. The comparison allows a small
    // difference because sixty float steps do not add up to exactly 1.
    for (int i = 0; i < 60; ++i) world.step(1 / 60.f);
    auto t = ph::Sdk::toast();
    ASSERT_TRUE(t);
    EXPECT_NEAR(t->remaining, 1.0f, 0.01f);
    EXPECT_FALSE(t->hasBackground);
    AdEventUtils::Notify("On red", {1, 0, 0, 1}, 0.5f);  // replaces the first
    t = ph::Sdk::toast();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text, "On red");
    EXPECT_TRUE(t->hasBackground);
    EXPECT_EQ(t->background, (ph::Color{1, 0, 0, 1}));
    // Half a second is 30 steps; the extra one makes sure rounding cannot leave a sliver of time.
    for (int i = 0; i < 31; ++i) world.step(1 / 60.f);
    EXPECT_FALSE(ph::Sdk::toast());
    EXPECT_EQ(ph::Sdk::toastText(), "");
}

// ---------------------------------------------------------------- analytics wrapper

TEST_F(ServicesTest, AnalyticsManagerAndItsCompanions) {
    ph::World world;
    ph::GameObject* g = world.createObject("Services");
    auto* manager = g->addComponent<FBManager>();
    auto* analytics = g->addComponent<FBAnalytics>();
    auto* messaging = g->addComponent<FBMessaging>();
    EXPECT_EQ(FBManager::Instance, manager);
    // The manager finds both companions although they were added to the object after it.
    EXPECT_EQ(manager->Analytics(), analytics);
    EXPECT_EQ(manager->Messaging(), messaging);
    EXPECT_EQ(messaging->topic, "Test");

    std::vector<bool> told;
    // add returns a token, and that token is the only handle for taking the listener off again.
    auto token = manager->OnCorvaleInitializationCmplete.add([&](bool s) { told.push_back(s); });
    messaging->TriggerInitializationComplete();
    // This trigger hands on false, so what matters to a listener is that the call came.
    EXPECT_EQ(told, std::vector<bool>{false});
    manager->OnCorvaleInitializationCmplete.remove(token);
    messaging->TriggerInitializationComplete();
    EXPECT_EQ(told.size(), 1u);

    Log::clear();
    manager->Analytics()->LogNewEvent("MainMenu");
    manager->Initialize();
    auto& desktop = dynamic_cast<ph::DesktopAnalytics&>(ph::Analytics::get());
    // The one event is the one logged by hand: Initialize() adds none of its own.
    EXPECT_EQ(desktop.events(), std::vector<std::string>{"MainMenu"});
    EXPECT_TRUE(Log::lines().empty());  // the analytics service writes nothing to the log

    world.destroy(g);
    // The destruction is carried out during this step, and only after it is Instance checked for
    // null.
    world.step(1 / 60.f);
    EXPECT_EQ(FBManager::Instance, nullptr);
    FBMessaging lone;
    lone.TriggerInitializationComplete();  // no manager: nothing happens
}

TEST(CallbackLists, SubscribersRemovedDuringACallAreSkipped) {
    ph::CallbackList<bool> list;
    std::vector<std::string> calls;
    // Declared ahead of the first subscriber because that one captures it by reference; its value
    // is known only once the second has been added.
    ph::CallbackList<bool>::Token second = 0;
    list.add([&](bool) {
        calls.push_back("first");
        list.remove(second);
        list.add([&](bool) { calls.push_back("added"); });
    });
    second = list.add([&](bool) { calls.push_back("second"); });
    // The first subscriber removes the second before its turn and adds a new one. The removed one
    // is skipped, and the new one has to wait for the next round.
    list.invoke(true);
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    calls.clear();
    // Removing the same token again does no harm. This round adds yet another subscriber, which is
    // not called before the round after it.
    list.invoke(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

// ---------------------------------------------------------------- singleton bases

TEST_F(ServicesTest, PlainSingletonFindsButNeverCreates) {
    {
        ph::World world;
        EXPECT_EQ(PlainHeld::instance(), nullptr);
        // Asking for the instance left the world empty, so nothing was created on the way.
        EXPECT_TRUE(world.roots().empty());
        ph::GameObject* a = world.createObject("A");
        auto* first = a->addComponent<PlainHeld>();
        EXPECT_EQ(PlainHeld::instance(), first);
        // A second component of the type does not replace the first while that one lives; it is
        // found by a new search once the first is destroyed.
        auto* second = world.createObject("B")->addComponent<PlainHeld>();
        world.destroy(a);
        world.step(1 / 60.f);
        EXPECT_EQ(PlainHeld::instance(), second);  // the destroyed one is not handed out
    }
    // The world and its objects are gone: nothing dangles.
    EXPECT_EQ(PlainHeld::instance(), nullptr);
}

TEST_F(ServicesTest, MonoSingletonCreatesAPersistentObject) {
    ph::World world;
    MonoMade* made = MonoMade::Instance();
    ASSERT_NE(made, nullptr);
    // The object made for it carries the name of the type.
    EXPECT_EQ(made->gameObject().name, "MonoMade");
    EXPECT_TRUE(made->gameObject().persistent);
    EXPECT_EQ(MonoMade::Instance(), made);
    // Clearing the scene leaves persistent objects alone, so the same object is handed out
    // afterwards and no second one is made.
    world.clearScene();
    EXPECT_EQ(MonoMade::Instance(), made);
    EXPECT_EQ(world.findObjectsOfType<MonoMade>().size(), 1u);
}

TEST_F(ServicesTest, MonoSingletonAdoptsOneInTheScene) {
    ph::World world;
    ph::GameObject* g = world.createObject("AgreementCanvas");
    // On an inactive object the component is added but not yet created, so its own set-up runs
    // only with the setActive(true) below.
    g->setActive(false);
    auto* found = g->addComponent<MonoFound>();
    g->setActive(true);  // created here: it marks itself persistent
    EXPECT_TRUE(g->persistent);
    // Taken back by hand to show that Instance() makes the object persistent as well when it takes
    // over one from the scene.
    g->persistent = false;
    EXPECT_EQ(MonoFound::Instance(), found);
    EXPECT_TRUE(g->persistent);
}

TEST_F(ServicesTest, NativeStoreSingletonCreatesItsHandler) {
    ph::World world;
    StoreHandlerMade* made = StoreHandlerMade::Instance();
    ASSERT_NE(made, nullptr);
    // Unlike SingletonMonoBase, this base puts a tilde before the type name and logs that it had
    // to create an object.
    EXPECT_EQ(made->gameObject().name, "~StoreHandlerMade");
    EXPECT_TRUE(made->gameObject().persistent);
    EXPECT_TRUE(logHas("[Singleton] An instance of StoreHandlerMade is needed in the scene, so '~StoreHandlerMade'"));
    Log::clear();
    EXPECT_EQ(StoreHandlerMade::Instance(), made);
    EXPECT_TRUE(Log::lines().empty());  // held: no second search
}

TEST_F(ServicesTest, NativeStoreSingletonUsesTheOneThere) {
    ph::World world;
    auto* there = world.createObject("StorePlugin")->addComponent<StoreHandlerFound>();
    EXPECT_EQ(StoreHandlerFound::Instance(), there);
    // The line names the object that holds the component, not the type, and nothing new is
    // created.
    EXPECT_TRUE(logHasLine("[Singleton] Using instance already created: StorePlugin"));
}

TEST_F(ServicesTest, NativeStoreSingletonComplainsAboutTwo) {
    ph::World world;
    auto* first = world.createObject("One")->addComponent<StoreHandlerTwice>();
    world.createObject("Two")->addComponent<StoreHandlerTwice>();
    // Two instances are reported, yet the first one created is still returned, so callers go on
    // working.
    EXPECT_EQ(StoreHandlerTwice::Instance(), first);
    EXPECT_TRUE(logHasLine(
        "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopenning the "
        "scene might fix it."));
    EXPECT_EQ(world.findObjectsOfType<StoreHandlerTwice>().size(), 2u);  // nothing made
}

TEST_F(ServicesTest, NativeStoreSingletonReadAfterDestructionIsNone) {
    {
        ph::World world;
        StoreHandlerGone* made = StoreHandlerGone::Instance();
        ASSERT_NE(made, nullptr);
        world.destroy(&made->gameObject());
        world.step(1 / 60.f);
        // Leaves only what the next read logs, so the whole log can be compared below.
        Log::clear();
        // After its handler is destroyed the base gives null instead of making a new one, which
        // would otherwise leave a new object behind while the game shuts down. Callers have to
        // expect null then.
        EXPECT_EQ(StoreHandlerGone::Instance(), nullptr);
        EXPECT_EQ(Log::lines(), std::vector<std::string>{"[Singleton] Instance 'StoreHandlerGone' already destroyed on "
                                                         "application quit. Won't create again - returning null."});
        EXPECT_TRUE(world.findObjectsOfType<StoreHandlerGone>().empty());
    }
    EXPECT_EQ(StoreHandlerGone::Instance(), nullptr);
}

// ---------------------------------------------------------------- desktop outside services

TEST_F(ServicesTest, OnlyWebAddressesAreOpened) {
    // An address needs the http or https scheme, in upper or lower case, followed by a host. An
    // empty host, a space, a line break or a space in front makes it unacceptable, and so does any
    // other scheme in the table.
    struct Case {
        std::string url;
        bool web;
    } cases[] = {
        {"https://example.org/app?id=1&c=icon", true},
        {"HTTP://example.org", true},
        {"http://", false},
        {"https:///path", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"market://details?id=x", false},
        {"ftp://example.org", false},
        {" https://example.org", false},
        {"https://exa mple.org", false},
        {"https://example.org/\n--help", false},
        {"", false},
    };
    // The command "true" ends at once with success, so accepted addresses go through the whole
    // path without a browser being opened.
    ph::Browser::install(std::make_unique<ph::DesktopBrowser>("true"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        Log::clear();
        EXPECT_EQ(ph::Browser::isWebAddress(c.url), c.web);
        EXPECT_EQ(ph::Browser::get().openURL(c.url), c.web);
        EXPECT_EQ(logHas("### OPEN URL: refused"), !c.web);
    }
}

TEST_F(ServicesTest, AnAddressReachesTheOpenerAsOneArgumentWithoutAShell) {
    std::string script = dir_ + "/opener.sh";
    std::string out = dir_ + "/argv.txt";
    std::string marker = dir_ + "/injected";
    {
        // The inner block closes the stream, so the script is complete on disk before it is run.
        std::ofstream s(script);
        // The script writes its argument count and first argument to a ".part" file and then
        // renames it. The test waits for the final name and so cannot read a half-written file.
        s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << out << ".part\"\nmv \"" << out << ".part\" \"" << out
          << "\"\n";
    }
    ::chmod(script.c_str(), 0755);
    // Each piece would create the marker file if a shell read the address. ${IFS} stands in for a
    // space, since an address with a real space is refused before the opener is started.
    std::string url = "https://example.org/x;touch${IFS}" + marker + "&`touch${IFS}" + marker + "`$(touch${IFS}" + marker + ")";
    ph::DesktopBrowser browser(script);
    ASSERT_TRUE(browser.openURL(url));
    // openURL does not wait for the opener to finish, so the test looks for the result for up to
    // five seconds.
    for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::string count, arg;
    std::getline(in, count);
    std::getline(in, arg);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(arg, url);
    EXPECT_FALSE(fs::exists(marker));

    Log::clear();
    // An opener that cannot be started is reported to the caller as false, although the address
    // itself is fine.
    ph::DesktopBrowser missing(dir_ + "/no-such-opener");
    EXPECT_FALSE(missing.openURL("https://example.org"));
    EXPECT_TRUE(logHas("### OPEN URL: cannot start"));
}

TEST_F(ServicesTest, InstalledPackagesComeFromTheDataDirectory) {
    auto& bridge = ph::AndroidBridge::get();
    EXPECT_TRUE(bridge.installedPackages().empty());
    EXPECT_EQ(bridge.launchIntentForPackage("com.maker.game"), std::nullopt);
    // Covers what a file edited by hand may contain: a comment, a Windows line end, an empty line,
    // spaces around a name and a last line without an end. The names come out trimmed, and no
    // restart is needed for the file to count.
    ph::Files::writeData(ph::AndroidBridge::kInstalledPackagesFile,
                         "# installed on this desk\ncom.maker.farm\r\n\n  com.maker.game.full  \nlast.no.newline");
    EXPECT_EQ(bridge.installedPackages(),
              (std::vector<std::string>{"com.maker.farm", "com.maker.game.full", "last.no.newline"}));
    auto intent = bridge.launchIntentForPackage("com.maker.game.full");
    ASSERT_TRUE(intent);
    Log::clear();
    // On the desktop a launch is only a log line; no program is started.
    bridge.startActivity(*intent);
    EXPECT_EQ(Log::lines(), std::vector<std::string>{"### ANDROID: launch com.maker.game.full"});
    EXPECT_EQ(bridge.launchIntentForPackage("com.maker.game"), std::nullopt);  // only whole names launch

    // Until a test sets an advertising id this throws, as on a device without that service, so
    // callers have to catch it.
    EXPECT_THROW(bridge.advertisingIdInfo(), ph::AndroidError);
    auto& desktop = dynamic_cast<ph::DesktopAndroidBridge&>(bridge);
    desktop.setAdvertisingId(ph::AdvertisingIdInfo{"ad-id-1", true});
    EXPECT_EQ(bridge.advertisingIdInfo().id, "ad-id-1");
    EXPECT_TRUE(bridge.advertisingIdInfo().limitAdTracking);
}

TEST_F(ServicesTest, NetworkReachabilityIsASetting) {
    EXPECT_TRUE(ph::Network::isReachable());
    ph::Network::setReachable(false);
    // Reachability is kept in the settings, so it survives a restart in the same directory.
    ph::configureServices(dir_, false);
    EXPECT_FALSE(ph::Network::isReachable());
    ph::Network::setReachable(true);
    EXPECT_TRUE(ph::Network::isReachable());
}

TEST_F(ServicesTest, ConversionDataArrivesByMessageOnlyWhenConfigured) {
    ph::World world;
    // The answer goes to an object found by name, so the probe has to sit on one with the callback
    // name.
    auto* probe = world.createObject(ph::Attribution::kCallbackObjectName)->addComponent<ServiceProbe>();
    auto& attribution = ph::Attribution::get();
    attribution.setDeveloperKey("dev-KEY-s3cret");
    attribution.loadConversionData(ph::Attribution::kCallbackObjectName, "didReceiveConversionData",
                                   "didReceiveConversionDataWithError");
    // Without a configured file there is no conversion message even after a frame, so whoever
    // asked must be able to wait for ever.
    world.step(1 / 60.f);
    EXPECT_TRUE(probe->got.empty());

    ph::Files::writeData(ph::Attribution::kConversionFile, R"({"media_source":"promo"})");
    attribution.loadConversionData(ph::Attribution::kCallbackObjectName, "didReceiveConversionData",
                                   "didReceiveConversionDataWithError");
    EXPECT_TRUE(probe->got.empty());  // answers later, not inside the request
    world.step(1 / 60.f);
    EXPECT_EQ(probe->got, std::vector<std::string>{R"(conversion:{"media_source":"promo"})"});
    // The key was handed over above; neither that nor the two requests may write it to the log.
    EXPECT_FALSE(logHas("s3cret"));
}

TEST_F(ServicesTest, PushServiceAnswersTheReceiverByMessage) {
    ph::World world;
    auto* probe = world.createObject("PushNotificator")->addComponent<ServiceProbe>();
    // The deliver functions belong to the desktop class alone, hence the cast; with another
    // service installed it would throw.
    auto& push = dynamic_cast<ph::DesktopPushService&>(ph::PushService::get());
    EXPECT_FALSE(push.deliverToken("t0"));  // no receiver named yet
    push.setReceiver("PushNotificator");
    EXPECT_TRUE(push.deliverToken("t1"));
    EXPECT_TRUE(push.deliverFailure("offline"));
    EXPECT_TRUE(push.deliverNotification("{\"msg\":1}"));
    // No frame was stepped: push messages arrive inside the deliver call, while conversion data
    // waits for the next step.
    EXPECT_EQ(probe->got, (std::vector<std::string>{"token:t1", "error:offline", "push:{\"msg\":1}"}));
}

TEST_F(ServicesTest, StorePageIsLogged) {
    ph::AppStorePage::get().showStorePage("id12345");
    // SetUp left the log empty, so this one line is all the desktop store page does.
    EXPECT_EQ(Log::lines(), std::vector<std::string>{"### APPSTORE: show page id12345"});
}

TEST_F(ServicesTest, BuildSettingsAreEmptyByDefaultAndNeverLeakTheKey) {
    EXPECT_TRUE(ph::BuildSettings::load(ph::BuildSettings::defaultPath()));
    const auto& shipped = ph::BuildSettings::get();
    EXPECT_EQ(shipped.attributionDeveloperKey, "");
    EXPECT_EQ(shipped.adConversionBaseAddress, "");

    // Each faulty text except the last also holds a readable key, so a log line that quotes its
    // input would give the key away. The last two members say whether loading succeeds and which
    // text the log line must contain; an empty one is not checked.
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        const char* mention = "";  // in the log line: where the fault is
    } cases[] = {
        {"filled", R"({"attribution_developer_key":"k-s3cret","remarketing_conversion_id":"123"})", true},
        {"cut off", R"({"attribution_developer_key":"k-s3cret)", false},
        {"not an object", R"(["k-s3cret"])", false},
        {"number too big", R"({"attribution_developer_key":"k-s3cret","remarketing_conversion_id":1e400})", false,
         "build_settings.json: remarketing_conversion_id: not valid JSON (number overflow"},
        {"nested too deeply", R"({"attribution_developer_key":"k-s3cret","x":)" + std::string(100000, '[') +
                                  std::string(100000, ']') + "}",
         false, "build_settings.json: x: nested more than 512 levels deep"},
        {"not text", R"({"attribution_developer_key":42,"remarketing_bundle_id":"com.maker.house"})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Log::clear();
        ph::Files::writeData("build_settings.json", c.text);
        EXPECT_EQ(ph::BuildSettings::load(ph::Files::dataPath("build_settings.json")), c.ok);
        EXPECT_FALSE(logHas("s3cret"));
        // A log line is written exactly when loading fails.
        EXPECT_EQ(Log::lines().empty(), c.ok);
        if (*c.mention) {
            EXPECT_TRUE(logHas(c.mention)) << (Log::lines().empty() ? "" : Log::lines().back());
        }
    }
    // These two lines read the result of the last case, so "not text" must stay last. Loading
    // reports failure for it, yet keeps the field that could be read and leaves the wrong one
    // empty.
    EXPECT_EQ(ph::BuildSettings::get().attributionDeveloperKey, "");
    EXPECT_EQ(ph::BuildSettings::get().remarketingBundleId, "com.maker.house");
    EXPECT_FALSE(ph::BuildSettings::load(dir_ + "/missing.json"));
    // A missing file does not keep the previous values: the settings are empty afterwards.
    EXPECT_EQ(ph::BuildSettings::get().remarketingBundleId, "");
}

TEST_F(ServicesTest, ConfigureServicesStartsAFreshRunInTheGivenDirectory) {
    EXPECT_EQ(ph::Settings::path(), dir_ + "/settings.db");
    EXPECT_EQ(ph::Files::dataDir(), dir_);
    // A toast of 100 seconds and a user id are left behind on purpose, to be gone after the second
    // start.
    AdEventUtils::Notify("left over", 100);
    ph::Attribution::get().setCustomerUserId("someone");

    // Neither part of this path exists yet, so the start has to create both levels.
    std::string next = dir_ + "/second/run";
    ph::configureServices(next, false);
    EXPECT_TRUE(fs::is_directory(next));
    EXPECT_EQ(ph::Settings::path(), next + "/settings.db");
    EXPECT_EQ(ph::Sdk::toastText(), "");
    EXPECT_EQ(dynamic_cast<ph::DesktopAttribution&>(ph::Attribution::get()).customerUserId(), "");
    // No identifier was asked for since the second start, so making and storing it is part of the
    // start itself.
    EXPECT_FALSE(ph::Settings::getString(ph::Device::kDeviceIdKey).empty());
}

}  // namespace
