// The start-up chain of the outside services with fake answers (in order, out
// of order, never), conversion data from outside, push registration, and the
// remarketing ping against a web server of the test's own on 127.0.0.1.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "crosspromo/parse_manager.h"
#include "crosspromo_fixture.h"
#include "engine/core/world.h"
#include "platform/analytics.h"
#include "platform/android.h"
#include "platform/attribution.h"
#include "platform/build_settings.h"
#include "platform/push.h"
#include "services/fb_manager.h"
#include "services/service_chain.h"

using namespace crosspromo_test;
using Zephlo::ServicesManager;

namespace {

// One sixtieth of a second of game time. Stepping the world by it does not wait, so frames(120)
// plays two seconds at once; a test that needs real time to pass has to sleep as well.
constexpr float kFrame = 1 / 60.f;

// Analytics that is ready only when the test says so.
struct FakeAnalytics : ph::Analytics {
    // Points at the fixture's list, because the fake itself is given away to
    // ph::Analytics::install while the test still has to reach the stored callbacks. The list must
    // outlive the fake.
    std::vector<std::function<void()>>* starts;
    explicit FakeAnalytics(std::vector<std::function<void()>>* s) : starts(s) {}
    void logEvent(const std::string&) override {}
    // Only stores the callback. Readiness comes when analyticsReady() runs what was stored, and
    // the length of the list tells how often a start was asked for.
    void start(std::function<void()> onReady) override { starts->push_back(std::move(onReady)); }
};

// Attribution that records what it was asked and answers only when the test
// delivers; it may refuse the conversion-data request.
struct FakeAttribution : ph::Attribution {
    std::vector<std::string>* calls;
    bool refuse = false;
    explicit FakeAttribution(std::vector<std::string>* c, bool r = false) : calls(c), refuse(r) {}
    // Records only whether a key was given, so a failed comparison cannot print the key itself.
    void setDeveloperKey(const std::string& key) override { calls->push_back(key.empty() ? "key:none" : "key:set"); }
    void init(const std::string& appId) override { calls->push_back("init:" + appId); }
    void setAppId(const std::string& appId) override { calls->push_back("appId:" + appId); }
    // A refusal throws before anything is recorded, so a refused request leaves no "load:" entry.
    // The name of the error method is not recorded either.
    void loadConversionData(const std::string& object, const std::string& ok, const std::string&) override {
        if (refuse) throw ph::ServiceError("service down");
        calls->push_back("load:" + object + "." + ok);
    }
    void setCustomerUserId(const std::string&) override { calls->push_back("user"); }
};

// One web server connection at a time on 127.0.0.1; it takes requests until
// stopped or five seconds have passed, whichever comes first.
class PingServer {
public:
    // The port is left at zero, so the system picks a free one and getsockname reads it back.
    // Listening starts before the thread does, so base() can be used as soon as the constructor
    // returns.
    PingServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        // On failure port_ stays 0 and no thread is started, which is why the destructor asks
        // joinable() before it joins.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd_, 4) != 0) return;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // The order matters: the thread is told to stop and joined before the socket is closed, so it
    // never polls a descriptor that is already closed or given to something else.
    ~PingServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Returns a copy made under the lock, since the server thread may add to the list while the
    // test compares it.
    std::vector<std::string> requests() {
        std::lock_guard g(lock_);
        return requests_;
    }

private:
    void serve() {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!stop_ && std::chrono::steady_clock::now() < end) {
            // Waits at most 20 ms at a time so that stop_ and the deadline are looked at often. A
            // timeout and an error both just go round the loop again.
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string got;
            char buf[1024];
            // A request can arrive in several pieces, so reading goes on until the blank line that
            // ends the headers. The size is tested before each read: 8191 bytes still allow one
            // more read of up to 1024.
            while (got.find("\r\n\r\n") == std::string::npos && got.size() < 8192) {
                pollfd q{c, POLLIN, 0};
                // A client that stays silent for a second is given up on; what it sent so far is
                // still answered and recorded.
                if (::poll(&q, 1, 1000) <= 0) break;
                ssize_t n = ::read(c, buf, sizeof buf);
                if (n <= 0) break;
                got.append(buf, static_cast<size_t>(n));
            }
            const char reply[] = "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            (void)!::write(c, reply, sizeof reply - 1);
            ::close(c);
            std::lock_guard g(lock_);
            // Keeps the request line only, such as "GET /x HTTP/1.1". Without a line end, find
            // gives npos and the whole text is kept.
            requests_.push_back(got.substr(0, got.find("\r\n")));
        }
    }
    int fd_ = -1;
    int port_ = 0;
    // Set by the destructor on the test's thread and read by the server thread, hence atomic.
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex lock_;
    std::vector<std::string> requests_;
};

// The lines of the log that begin with one of `prefixes`, in order.
std::vector<std::string> linesStarting(std::initializer_list<const char*> prefixes) {
    std::vector<std::string> out;
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test. A line that fits two of the prefixes would be listed twice, so they should not
    // overlap.
    for (const std::string& l : ph::Log::lines())
        for (const char* p : prefixes)
            if (l.rfind(p, 0) == 0) out.push_back(l);
    return out;
}

// Puts the two fakes in place of the outside services and keeps what they record. The tests then
// play the services' part through analyticsReady() and deliver(), and compare the log with the
// expected chain. The push and remarketing tests build on it too.
class ServiceChainTest : public CacheTest {
protected:
    void SetUp() override {
        CacheTest::SetUp();
        // Both fakes must be in place before a component is created, since components call the
        // services as they start.
        ph::Analytics::install(std::make_unique<FakeAnalytics>(&analyticsStarts));
        ph::Attribution::install(std::make_unique<FakeAttribution>(&attributionCalls));
        world = std::make_unique<ph::World>();
    }
    void TearDown() override {
        // The world goes first, so its components are gone before the services are exchanged.
        // Installing null then drops the fakes, which hold pointers into this fixture, and brings
        // back the desktop services.
        world.reset();
        ph::Analytics::install(nullptr);
        ph::Attribution::install(nullptr);
        // The build settings belong to the whole process; without this the address set by a
        // remarketing test would still be there in the next test.
        ph::BuildSettings::load(ph::BuildSettings::defaultPath());
        CacheTest::TearDown();
    }

    // The services object as the start scene has it, with the manager last.
    void buildChain() {
        // ServicesManager looks for the others as soon as it is added, so it has to stay last.
        ph::GameObject* services = world->createObject("Services");
        manager = services->addComponent<FBManager>();
        services->addComponent<FBAnalytics>();
        messaging = services->addComponent<FBMessaging>();
        parse = services->addComponent<Zephlo::ParseManager>();
        vantrel = world->createObject("Attribution")->addComponent<Vantrel>();
        services->addComponent<ServicesManager>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world->step(kFrame);
    }
    void analyticsReady() {
        // Runs over a copy, so the loop stays valid if a callback asks for another start and the
        // list grows.
        auto starts = analyticsStarts;
        for (auto& f : starts) f();
    }
    void deliver(const std::string& data) {
        // Finds the receiver by name, the way an outside service answers. If there is none,
        // ASSERT_TRUE ends only this helper and the calling test goes on with a recorded failure.
        ph::GameObject* target = world->find(ph::Attribution::kCallbackObjectName);
        ASSERT_TRUE(target);
        target->sendMessage("didReceiveConversionData", std::string(data));
    }
    std::vector<std::string> chainLines() {
        return linesStarting({"### SERVICES", "### VANTREL - START", "### PARSE MANAGER: Start"});
    }

    // These two lists are declared before the world, so they are destroyed after it.
    std::vector<std::function<void()>> analyticsStarts;
    std::vector<std::string> attributionCalls;
    std::unique_ptr<ph::World> world;
    // The world owns the components. The pointers are null until buildChain() and no longer valid
    // once the world is reset.
    FBManager* manager = nullptr;
    FBMessaging* messaging = nullptr;
    Zephlo::ParseManager* parse = nullptr;
    Vantrel* vantrel = nullptr;
};

// Other tests use the first entries by index to describe a chain that stopped halfway, so a change
// of order here changes what they expect too.
const std::vector<std::string> kWholeChain = {
    "### SERVICES - starting analytics and messaging",
    "### SERVICES - analytics and messaging ready; starting attribution",
    "### VANTREL - START",
    "### SERVICES - conversion data arrived (media source: promo); starting the cross-promo manager",
    "### PARSE MANAGER: Start initialization...",
};

TEST_F(ServiceChainTest, AnswersInOrderRunEachStepOnce) {
    buildChain();
    // The object was created as "Attribution"; it can be found under this name only because
    // Vantrel renamed it. Answers are sent to that name.
    EXPECT_EQ(world->find("AttributionCallbacks"), &vantrel->gameObject());
    frames(2);
    // Two frames and still one start: analytics is asked for once, not once per frame.
    ASSERT_EQ(analyticsStarts.size(), 1u);
    EXPECT_TRUE(attributionCalls.empty()) << "attribution waits for analytics";

    analyticsReady();
    messaging->TriggerInitializationComplete();  // a second readiness changes nothing
    // No frame has passed since analyticsReady(), so the whole attribution sequence runs inside
    // the readiness callback. The list is compared in order: the request comes after key and app
    // id.
    EXPECT_EQ(attributionCalls, (std::vector<std::string>{"key:none", "init:", "appId:", "load:AttributionCallbacks.didReceiveConversionData", "user"}));

    deliver(R"({"media_source":"promo","campaign":"winter"})");
    deliver(R"({"media_source":"other"})");  // a second answer starts nothing again
    EXPECT_EQ(chainLines(), kWholeChain);
    // The wrapper does take over the later source; it is only the chain that ignores a second
    // answer.
    EXPECT_EQ(vantrel->MediaSource(), "other");
    EXPECT_EQ(attributionCalls.size(), 5u);
}

TEST_F(ServiceChainTest, AnswersOutOfOrderOrNeverLeaveLaterStepsWaiting) {
    buildChain();
    frames(1);
    // Conversion data before the chain asked for it: remembered, but the
    // cross-promo manager still waits for the steps before it.
    deliver(R"({"media_source":"early"})");
    EXPECT_EQ(vantrel->MediaSource(), "early");
    EXPECT_EQ(chainLines(), std::vector<std::string>{kWholeChain[0]});

    analyticsReady();
    frames(120);  // attribution never answers: play goes on, nothing times out
    // The early answer does not count as the answer to the request made later: the chain has asked
    // and is waiting again.
    EXPECT_EQ(chainLines(), (std::vector<std::string>{kWholeChain[0], kWholeChain[1], kWholeChain[2]}));

    deliver(R"({"other":1})");  // no media source: the previous one is passed on
    EXPECT_TRUE(ph::Log::lines().size() > 0);
    EXPECT_EQ(chainLines().back(), "### PARSE MANAGER: Start initialization...");
    EXPECT_TRUE(logHas("### SERVICES - conversion data arrived (media source: early)"));
}

TEST_F(ServiceChainTest, ARefusedRequestOrMissingServicesStopTheChainWithALogLine) {
    // Must come before buildChain(), so that the chain meets the refusing fake. It writes to the
    // same list as the one it replaces.
    ph::Attribution::install(std::make_unique<FakeAttribution>(&attributionCalls, true));
    buildChain();
    frames(1);
    analyticsReady();
    // The exception from the request ends as this log line and does not reach the test, so a
    // refusal cannot stop the game.
    EXPECT_TRUE(logHas("### VANTREL - request failed: service down"));
    EXPECT_FALSE(logHas("### PARSE MANAGER"));

    // No analytics manager at all: the chain says so and starts nothing.
    world.reset();
    world = std::make_unique<ph::World>();
    // Without clearing, lines of the first world could satisfy the check below.
    ph::Log::clear();
    world->createObject("Services")->addComponent<ServicesManager>();
    EXPECT_TRUE(logHas("no analytics and messaging manager"));
}

TEST_F(ServiceChainTest, TheDesktopServicesRunTheWholeChainWithConfiguredConversionData) {
    ph::Analytics::install(nullptr);
    ph::Attribution::install(nullptr);
    // The desktop service reads this file when the conversion data is asked for, so it has to be
    // written before the frames run.
    ph::Files::writeData(ph::Attribution::kConversionFile, R"({"media_source":"promo"})");
    buildChain();
    frames(3);
    EXPECT_EQ(chainLines(), kWholeChain);
}

TEST(ConversionData, IsReadAsUntrustedText) {
    // Two outcomes are kept apart: readable data without a usable media source succeeds with an
    // empty one, while unreadable data fails. The "huge" text is well-formed, but its 19 bytes
    // around the kMaxBytes letters push it over the limit.
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        const char* source;
    } cases[] = {
        {"good", R"({"media_source":"promo"})", true, "promo"},
        {"unknown fields", R"({"campaign":"x","media_source":"ads","n":[1,{"a":2}]})", true, "ads"},
        {"missing media source", R"({"campaign":"x"})", true, ""},
        {"media source not a text", R"({"media_source":42})", true, ""},
        {"malformed", R"({"media_source":"pro)", false, ""},
        {"not an object", R"(["promo"])", false, ""},
        {"empty", "", false, ""},
        {"huge", R"({"media_source":")" + std::string(ConversionData::kMaxBytes, 'a') + "\"}", false, ""},
        {"nested too deeply", std::string(1000, '[') + std::string(1000, ']'), false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto got = ConversionData::parse(c.text, error);
        ASSERT_EQ(got.has_value(), c.ok) << error;
        if (got) {
            EXPECT_EQ(got->media_source, c.source);
        }
        // An error text is given exactly when parsing fails.
        EXPECT_EQ(error.empty(), c.ok);
    }
}

TEST_F(ServiceChainTest, AMalformedOrEmptyAnswerKeepsThePreviousMediaSource) {
    buildChain();
    std::vector<std::string> told;
    vantrel->OnVantrelComplete.add([&](const std::string& s) { told.push_back(s); });
    deliver(R"({"media_source":""})");
    deliver(R"({"media_source":"first"})");
    deliver("{not json");
    deliver(R"({"media_source":"second"})");
    // One call per answer, unreadable ones included, so a listener is never left waiting. With
    // nothing earlier to fall back on the first is "", and the malformed third repeats "first".
    EXPECT_EQ(told, (std::vector<std::string>{"", "first", "first", "second"}));
    EXPECT_TRUE(logHas("### VANTREL - conversion data not read"));
}

// ---------------------------------------------------------------- push

TEST_F(ServiceChainTest, PushFailsToRegisterAndDrivesTheSecondAttributionWrapperOnlyIfItListenedFirst) {
    // Created in the scene's order; each is enabled as it is made. Only the
    // registration failure's subscriber decides what runs.
    ph::GameObject* earlyPush = world->createObject("PushNotificator");
    earlyPush->addComponent<PushNotificator>();  // enabled before any listener
    auto* late = world->createObject("LateController")->addComponent<VanTrelController>();
    EXPECT_TRUE(attributionCalls.empty()) << "the failure came before the controller listened";
    world->destroy(earlyPush);
    world->destroy(&late->gameObject());
    // Destroyed objects go away during a step. The frame makes sure the old pair is gone before
    // objects of the same kind are created.
    world->step(kFrame);
    ph::Log::clear();

    // Both created, the controller enabled first.
    ph::GameObject* pushObject = world->createObject("PushNotificator");
    // With the object inactive, adding the component does not enable it. Disabling the component
    // and then activating the object creates it without registering, so the controller can
    // subscribe first.
    pushObject->setActive(false);
    auto* push = pushObject->addComponent<PushNotificator>();
    push->setEnabled(false);
    pushObject->setActive(true);
    EXPECT_EQ(PushNotificator::Instance, push);
    auto* controller = world->createObject("VanTrelController")->addComponent<VanTrelController>();
    EXPECT_EQ(VanTrelController::Instance, controller);
    // Enabling registers at once, registration fails at once, and the listening controller answers
    // the failure by asking for the conversion data.
    push->setEnabled(true);
    EXPECT_EQ(linesStarting({"### PUSH"}),
              (std::vector<std::string>{"### PUSH - START",
                                        "### PUSH - Error ocurred while registering to push notifications: \n"
                                        "No GMC project number"}));
    // Unlike Vantrel, this wrapper sets no key and no app id before it asks.
    EXPECT_EQ(attributionCalls, (std::vector<std::string>{"load:AttributionCallbacks.didReceiveConversionData", "user"}));
    EXPECT_EQ(dynamic_cast<ph::DesktopPushService&>(ph::PushService::get()).receiver(), "PushNotificator");

    std::vector<bool> results;
    push->OnPushNotificatorResponse.add([&](bool ok) { results.push_back(ok); });
    ASSERT_TRUE(dynamic_cast<ph::DesktopPushService&>(ph::PushService::get()).deliverToken("tok-123456789"));
    EXPECT_EQ(results, std::vector<bool>{true});
    // Only the first four characters of the token reach the log.
    EXPECT_TRUE(logHas("### PUSH - Received token: \ntok-..."));
    EXPECT_FALSE(logHas("123456789"));
    EXPECT_EQ(attributionCalls.size(), 2u) << "the controller asked once";

    std::vector<std::string> responses;
    controller->OnVanTrelResponse.add([&](const std::string& s) { responses.push_back(s); });
    controller->didReceiveConversionData(R"({"media_source":"x"})");
    controller->didReceiveConversionData("broken");
    // An unreadable answer gives an empty text here, not the previous "x" as Vantrel would give.
    EXPECT_EQ(responses, (std::vector<std::string>{"x", ""}));
}

// ---------------------------------------------------------------- remarketing

TEST(RemarketingAddress, EncodesEveryValue) {
    // The slash inside the id becomes %2F, so it cannot add a path segment, and & and = inside a
    // value cannot start a new parameter. One trailing slash of the base address is dropped, so
    // both forms of base give the same path.
    EXPECT_EQ(RemarketingController::PingAddress("https://ads.example.org/", "AW-1/2", "ab c+&=?#", true,
                                                 "com.maker house&x=1"),
              "https://ads.example.org/pagead/conversion/AW-1%2F2/?rdid=ab%20c%2B%26%3D%3F%23&lat=True"
              "&bundleid=com.maker%20house%26x%3D1&idtype=advertisingid&remarketing_only=1");
    EXPECT_EQ(RemarketingController::PingAddress("http://h", "1", "id", false, "b"),
              "http://h/pagead/conversion/1/?rdid=id&lat=False&bundleid=b&idtype=advertisingid&remarketing_only=1");
}

class RemarketingTest : public ServiceChainTest {
protected:
    // Settings and advertising id must be set before the controller is added, because adding it
    // starts the ping. The values contain a slash, an ampersand and a space so that the request
    // line shows whether they were encoded.
    void pingWith(const std::string& base) {
        ph::BuildSettings settings;
        settings.adConversionBaseAddress = base;
        settings.remarketingConversionId = "AW-9/9";
        settings.remarketingBundleId = "com.maker.house&more";
        ph::BuildSettings::set(settings);
        dynamic_cast<ph::DesktopAndroidBridge&>(ph::AndroidBridge::get())
            .setAdvertisingId(ph::AdvertisingIdInfo{"38400000-8cf0 11bd?&b23e", true});
        controller = world->createObject("Remarketing")->addComponent<RemarketingController>();
    }
    // Frames until the ping's routine has ended, at most five seconds of real time.
    void untilDone() {
        // Stepping moves the ping's routine on, and sleeping gives the network real time. The
        // limit turns a ping that never ends into a failed test instead of a hanging one.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (controller->Pinging() && std::chrono::steady_clock::now() < end) {
            world->step(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Null until pingWith() has run, so untilDone() may be called only after it.
    RemarketingController* controller = nullptr;
};

TEST_F(RemarketingTest, OnePingWithEncodedValuesAndNoAdvertisingIdInTheLog) {
    PingServer server;
    pingWith(server.base());
    EXPECT_TRUE(controller->Pinging());
    untilDone();
    EXPECT_FALSE(controller->Pinging());
    EXPECT_EQ(server.requests(),
              std::vector<std::string>{"GET /pagead/conversion/AW-9%2F9/?rdid=38400000-8cf0%2011bd%3F%26b23e&lat=True"
                                       "&bundleid=com.maker.house%26more&idtype=advertisingid&remarketing_only=1 HTTP/1.1"});
    // The first digits are enough to look for: even a shortened id in the log would fail here.
    EXPECT_FALSE(logHas("38400000"));
    EXPECT_TRUE(logHas("### REMARKETING - ping sent"));
}

TEST_F(RemarketingTest, NoBaseAddressOrNoAdvertisingIdSendsNothing) {
    PingServer server;
    ph::BuildSettings::load(ph::BuildSettings::defaultPath());  // the shipped, empty settings
    // An advertising id is available here, so the missing base address alone is what stops the
    // ping.
    dynamic_cast<ph::DesktopAndroidBridge&>(ph::AndroidBridge::get())
        .setAdvertisingId(ph::AdvertisingIdInfo{"38400000", false});
    controller = world->createObject("Remarketing")->addComponent<RemarketingController>();
    EXPECT_FALSE(controller->Pinging());
    EXPECT_EQ(linesStarting({"### REMARKETING"}),
              std::vector<std::string>{
                  "### REMARKETING - no ad-conversion base address in the build settings; no ping is sent"});

    // A base address but no advertising-id service: the ping ends quietly.
    ph::AndroidBridge::install(nullptr);
    ph::BuildSettings settings;
    settings.adConversionBaseAddress = server.base();
    ph::BuildSettings::set(settings);
    world->createObject("Remarketing2")->addComponent<RemarketingController>();
    EXPECT_TRUE(logHas("### REMARKETING - no advertising id"));
    // Gives a wrongly sent request at least 50 ms to reach the server before its list is checked.
    for (int i = 0; i < 10; ++i) {
        world->step(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
