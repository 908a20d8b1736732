// The in-game cross-promo link and the full-screen interstitial: a picture
// served from 127.0.0.1, a failed download, the grown-ups gate in front of
// the store page and the installed game, and the delayed routine.
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "crosspromo/interstitial.h"
#include "crosspromo_fixture.h"
#include "engine/core/world.h"
#include "game_binary.h"
#include "engine/render/pictures.h"
#include "engine/ui/text.h"
#include "engine/ui/ui.h"
#include "platform/android.h"
#include "platform/browser.h"
#include "platform/device.h"
#include "engine/io/settings.h"
#include "scenes/gates.h"

using namespace crosspromo_test;

namespace {

// One simulated step at 60 per second, so frames(30) is half a second of game time and frames(70)
// about 1.17 seconds.
constexpr float kFrame = 1 / 60.f;

// Stands in for the system browser. It notes each address and returns true, so the caller sees a
// successful opening while the test machine opens nothing.
struct RecordingBrowser : ph::Browser {
    // Borrowed, not owned: the list belongs to the fixture and has to outlive the installed
    // browser.
    std::vector<std::string>* opened;
    explicit RecordingBrowser(std::vector<std::string>* o) : opened(o) {}
    bool openURL(const std::string& url) override {
        opened->push_back(url);
        return true;
    }
};

class InterstitialTest : public CacheTest {
protected:
    // The base fixture goes first because the folder made at the end lies under root. The
    // recording browser is in place before the world has objects, so no address can reach a real
    // one.
    void SetUp() override {
        CacheTest::SetUp();
        ph::Browser::install(std::make_unique<RecordingBrowser>(&opened));
        world = std::make_unique<ph::World>();
        buildGate();
        buildInterstitial();
        link = world->createObject("Promo")->addComponent<OpenCrossMarketing>();
        world->createObject("Installed")->transform().setParent(&link->transform());
        link->setItWasInstalled(false);
        served = root / "served";
        fs::create_directories(served);
    }
    // The world goes first, while the recorder is still installed for whatever its objects do as
    // they are destroyed. The browser is then removed before the fixture's list dies, and the
    // memory override is cleared so that it does not leak into the next test.
    void TearDown() override {
        world.reset();
        ph::Browser::install(nullptr);
        ph::Device::overrideMemoryMB(std::nullopt);
        CacheTest::TearDown();
    }

    ph::Text* text(ph::GameObject* parent, const char* name) {
        ph::GameObject* g = world->createObject(name);
        g->transform().setParent(&parent->transform());
        return g->addComponent<ph::Text>();
    }
    // The gate object is switched off before the component is added and stays off until its labels
    // and fade are wired, so its first enabling finds the fields set. Afterwards the gate is
    // hidden, which lets the tests read gateShown() as the effect of their own action.
    void buildGate() {
        ph::GameObject* canvas = world->createObject("GateCanvas");
        ph::GameObject* fade = world->createObject("Fade");
        fade->transform().setParent(&canvas->transform());
        ph::GameObject* g = world->createObject("StoreGate");
        g->transform().setParent(&canvas->transform());
        g->setActive(false);
        gate = g->addComponent<ParentalControlStore>();
        gate->question = text(g, "Question");
        gate->TryAgain = text(g, "TryAgain");
        gate->answer1 = text(g, "Answer1");
        gate->answer2 = text(g, "Answer2");
        gate->answer3 = text(g, "Answer3");
        gate->Fade = fade;
        g->setActive(true);  // first enabled: publishes itself and hides
    }
    // Builds a whole canvas with its own controller and points the controller member at the newest
    // one. A test that calls this again must keep the earlier pointer itself.
    void buildInterstitial() {
        ph::GameObject* canvas = world->createObject("InterstitialCanvas");
        canvas->addComponent<ph::Canvas>();
        // The three children start inactive, so an active one later in a test was switched on by
        // the controller.
        auto child = [&](const char* name) {
            ph::GameObject* g = world->createObject(name);
            g->transform().setParent(&canvas->transform());
            g->addComponent<ph::RectTransform>();
            g->addComponent<ph::Image>();
            g->setActive(false);
            return g;
        };
        ph::GameObject* fade = child("Fade");
        ph::GameObject* picture = child("Interstitial");
        ph::GameObject* loading = child("Loading");
        ph::GameObject* host = world->createObject("Controller");
        host->transform().setParent(&canvas->transform());
        controller = host->addComponent<InterstitialController>();
        controller->Interstitial = picture;
        controller->LoadingImage = loading;
        controller->Fade = fade;
    }

    // Takes a sample record and replaces just the values these tests check: the picture to
    // download, the store page to open and the package to look for among the installed ones.
    Zephlo::CrossPromoGameItem game(const std::string& pictureAddress) {
        Zephlo::CrossPromoGameItem r = sampleRecord(9);
        r.crossMarketingData.serverBigBannerURL = pictureAddress;
        r.gamesIDData.storeURL = "https://store.example.org/app?id=farm";
        r.gamesIDData.bundleID = "org.example.farm";
        return r;
    }
    // Steps by a fixed amount rather than by the clock, so springs and delays end after the same
    // number of frames on a slow machine.
    void frames(int n) {
        for (int i = 0; i < n; ++i) world->step(kFrame);
    }
    // The answer button (1 to 3) whose label is the sum, or another one.
    int button(bool right) {
        // The question holds the two numbers to add at 0 and 1 and the three labels at 2 to 4, so
        // button b has its label at 1 + b. With 3, 4, 6, 7, 9 the right button is 2 (label 7) and
        // the first wrong one is 1 (label 6). A question must be on show, since the result is
        // dereferenced unchecked.
        const auto& q = *gate->shownQuestion();
        for (int b = 1; b <= 3; ++b)
            if ((q[static_cast<size_t>(1 + b)] == q[0] + q[1]) == right) return b;
        // Reached when no label fits; answer() would then send ClickedButton0, which is none of
        // the three buttons.
        return 0;
    }
    // Presses the button by message name, such as ClickedButton2. The question is read afresh on
    // each call, so an answer fits whatever the gate shows at that moment.
    void answer(bool right) { gate->gameObject().sendMessage("ClickedButton" + std::to_string(button(right))); }
    bool gateShown() const { return gate->gameObject().activeSelf(); }
    ph::Image* pictureImage() const { return controller->Interstitial->getComponent<ph::Image>(); }

    // Owns the objects behind the three raw pointers below, which dangle once TearDown has reset
    // it.
    std::unique_ptr<ph::World> world;
    ParentalControlStore* gate = nullptr;
    InterstitialController* controller = nullptr;
    OpenCrossMarketing* link = nullptr;
    // Collects addresses over the whole test and is not cleared between cases, so an empty list at
    // the end speaks for the earlier steps too.
    std::vector<std::string> opened;
    fs::path served;
};

TEST_F(InterstitialTest, AServedPictureShowsFullScreenAndItsButtonLeadsThroughTheGate) {
    writeAll(served / "big.png", pngOf(300, 200, 0x3a7bd5));
    LocalServer server(served);
    ASSERT_TRUE(server.running());
    link->game = game(server.url("big.png"));

    // The call returns with the download still pending: the loading picture is up at once, and the
    // result is looked at after two steps.
    controller->ShowInterstitial(link);
    EXPECT_TRUE(controller->Downloading());
    EXPECT_TRUE(controller->LoadingImage->activeSelf());
    frames(2);
    EXPECT_FALSE(controller->Downloading());
    EXPECT_FALSE(controller->LoadingImage->activeSelf());
    ASSERT_TRUE(controller->IsVisible());
    EXPECT_TRUE(controller->Interstitial->activeSelf());
    EXPECT_TRUE(controller->Fade->activeSelf());
    // Copied now because the name is needed after hiding, to check that this same picture was
    // unloaded.
    std::string picture = controller->PictureName();
    EXPECT_EQ(pictureImage()->sprite, picture);
    EXPECT_EQ(InterstitialController::LastImageName, picture);
    EXPECT_TRUE(ph::Pictures::isLoaded(picture));
    frames(40);  // the spring has settled
    EXPECT_NEAR(controller->Interstitial->transform().localScale().x, 1, 1e-3);

    // The gate opens at once, while the interstitial needs time to leave, hence the 40 steps
    // before its objects are expected to be inactive.
    controller->InstallClicked();
    EXPECT_TRUE(gateShown());
    frames(40);
    EXPECT_FALSE(controller->Interstitial->activeSelf());
    EXPECT_FALSE(controller->Fade->activeSelf());
    EXPECT_FALSE(controller->IsVisible());
    // Compared exactly, unlike the settled spring above: 0.75 has an exact float value, and the
    // hidden picture must rest at that scale for its next showing.
    EXPECT_EQ(controller->Interstitial->transform().localScale().x, 0.75f);
    // The image has to drop the name as well as the picture being unloaded, or it would refer to a
    // picture that is no longer there.
    EXPECT_EQ(pictureImage()->sprite, "");
    EXPECT_FALSE(ph::Pictures::isLoaded(picture));
    EXPECT_TRUE(logHas("HIDE interstitial"));

    // A wrong answer leaves the gate up and opens nothing; the right one that follows closes it
    // and opens the store page exactly once, as the comparison with a one-entry list shows.
    answer(false);
    EXPECT_TRUE(gateShown());
    EXPECT_TRUE(opened.empty());
    answer(true);
    EXPECT_FALSE(gateShown());
    EXPECT_EQ(opened, std::vector<std::string>{"https://store.example.org/app?id=farm"});
}

TEST_F(InterstitialTest, AFailedDownloadOpensTheGateAndForgetsTheLastPicture) {
    LocalServer server(served);
    ASSERT_TRUE(server.running());
    // A static that outlives a single controller. It is given a value here so that the first
    // failure has something to clear.
    InterstitialController::LastImageName = "old";
    struct Case {
        const char* what;
        std::string address;
    } cases[] = {
        {"not on the server", server.url("missing.png")},
        {"not a picture", server.url("notes.txt")},
        {"no address", ""},
    };
    // Written after the addresses were put together but before the first request, which is soon
    // enough because the server is not asked until the loop runs.
    writeAll(served / "notes.txt", "hello");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case left the gate open and its message in the log. Both are reset so that
        // this case has to produce them itself.
        gate->HideParentalControl();
        ph::Log::clear();
        link->game = game(c.address);
        controller->ShowInterstitial(link);
        frames(2);
        EXPECT_FALSE(controller->IsVisible());
        EXPECT_FALSE(controller->Interstitial->activeSelf());
        EXPECT_FALSE(controller->LoadingImage->activeSelf());
        EXPECT_TRUE(gateShown());
        EXPECT_EQ(InterstitialController::LastImageName, "");
        EXPECT_TRUE(logHas("Error downloading Interstitial image. Opening parental control"));
    }
    // Closed without an answer: a later pass of the same gate for the
    // remove-ads button opens nothing of the promoted game.
    gate->gameObject().sendMessage("HideParentalControl");
    EXPECT_FALSE(gateShown());
    ParentalControlStore::ShowParentalControl("MainMenu");
    // A right answer would open the store page if the gate still remembered the promoted game from
    // the failed downloads.
    answer(true);
    EXPECT_TRUE(opened.empty());
}

TEST_F(InterstitialTest, PassingTheGateLaunchesAnInstalledGame) {
    // One package name per line. The record says org.example.farm while the list has
    // org.example.farm.full, and the launch must use the name found in the list.
    ph::Files::writeData(ph::AndroidBridge::kInstalledPackagesFile, "com.other\norg.example.farm.full\n");
    link->game = game("");
    link->OnPointerClick();
    ASSERT_TRUE(gateShown());
    EXPECT_TRUE(logHas("SHOW parental control"));
    answer(true);
    EXPECT_TRUE(logHas("### ANDROID: launch org.example.farm.full"));
    // SetUp marked the game as not installed, so the mark was changed on the way from the click to
    // the launch.
    EXPECT_TRUE(link->ItWasInstalled());
    EXPECT_TRUE(opened.empty());
}

TEST_F(InterstitialTest, TheDelayedRoutineShowsNothingOnceTheGameWasLeft) {
    writeAll(served / "big.png", pngOf(64, 64, 0xf2a65a));
    // The first three flags are the conditions of the run and the last two what must be on screen
    // after it. Offline shows neither screen, while a low-end device skips the picture and goes
    // straight to the gate.
    struct Case {
        const char* what;
        bool pause, offline, lowEnd;
        bool interstitial, gate;
    } cases[] = {
        {"stays", false, false, false, true, false},
        {"left for another app", true, false, false, false, false},
        {"offline", false, true, false, false, false},
        {"low-end device", false, false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts away what the previous row left on screen; otherwise the picture from the first row
        // would still count as visible in the second.
        gate->HideParentalControl();
        controller->resetScaleInterstitialDone();
        ph::Network::setReachable(!c.offline);
        ph::Device::overrideMemoryMB(c.lowEnd ? 512 : 2048);
        // A local file loads without a server, so the offline row is decided by the reachability
        // setting. A mere failed load would have opened the gate, which that row forbids.
        link->game = game("file://" + (served / "big.png").string());
        link->StartOpenFacebook();
        // The pause falls half a second in, before the picture is due. With the 40 steps below
        // each row gets 70 in total, enough for the first row to show its picture.
        frames(30);
        if (c.pause) link->OnApplicationPause(true);
        frames(40);
        EXPECT_EQ(controller->IsVisible(), c.interstitial);
        EXPECT_EQ(gateShown(), c.gate);
        if (c.pause) {
            link->OnApplicationPause(false);  // back: the next run clears the mark and does nothing
            EXPECT_TRUE(link->AppLeft());
            link->StartOpenFacebook();
            // As many steps as the row that does show the picture, so its absence means the run
            // was skipped and not just unfinished.
            frames(70);
            EXPECT_FALSE(link->AppLeft());
            EXPECT_FALSE(controller->IsVisible());
        }
    }
}

TEST_F(InterstitialTest, ASecondControllerGivesWayToTheKeptOne) {
    // Saved because buildInterstitial() overwrites the member with the second controller.
    InterstitialController* kept = controller;
    EXPECT_TRUE(kept->transform().parent()->gameObject().persistent);  // its parent is kept
    buildInterstitial();  // the start scene visited again
    // Gives the world a step to finish removing the newcomer before the controllers are counted.
    frames(1);
    EXPECT_EQ(InterstitialController::Instance, kept);
    EXPECT_EQ(world->findObjectsOfType<InterstitialController>(true).size(), 1u);
}

// ---------------------------------------------------------------- through the binary

class ScriptedRun : public CacheTest {
protected:
    // Runs the game as a separate process and hands back its JSON dump. A bad exit code is
    // reported with EXPECT, since ASSERT cannot be used in a function that returns a value.
    nlohmann::json run(const std::string& script, const std::string& args) {
        writeAll(root / "script.txt", script);
        GameRun r = runGame("--script " + shellQuoted((root / "script.txt").string()) + " --data-dir " +
                                shellQuoted(data.string()) + " --dump " + shellQuoted((root / "dump.json").string()) +
                                " " + args,
                            (root / "stderr.txt").string());
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        std::ifstream in(root / "dump.json");
        // Parses without exceptions: a missing or broken dump gives a discarded value, which the
        // callers catch with is_object() before they index it.
        return nlohmann::json::parse(in, nullptr, false);
    }
    // Keeps the order of the log, which is what the start-up test compares. A line is added once
    // per prefix it begins with, so prefixes that overlap would list it twice.
    static std::vector<std::string> linesStarting(const nlohmann::json& dump, std::initializer_list<const char*> starts) {
        std::vector<std::string> out;
        for (const auto& l : dump["log"])
            for (const char* p : starts)
                if (l.get<std::string>().rfind(p, 0) == 0) out.push_back(l);
        return out;
    }
};

TEST_F(ScriptedRun, FromTheStartSceneTheServicesStartInOrderAndNoPingLeaves) {
    // Placed in the data folder before the game starts, so that conversion data is there to
    // arrive; its media source returns in the expected log line.
    writeAll(data / "attribution_conversion.json", R"({"media_source":"promo","extra":[1,2]})");
    nlohmann::json dump = run("wait 1\n", "");
    ASSERT_TRUE(dump.is_object());
    // Comparing the whole list checks the order of the services and also that none of these lines
    // is missing or repeated.
    EXPECT_EQ(linesStarting(dump, {"### SERVICES", "### VANTREL - START", "### PARSE MANAGER: Start", "### PUSH - START",
                                   "### REMARKETING"}),
              (std::vector<std::string>{
                  "### REMARKETING - no ad-conversion base address in the build settings; no ping is sent",
                  "### SERVICES - starting analytics and messaging",
                  "### PUSH - START",
                  "### SERVICES - analytics and messaging ready; starting attribution",
                  "### VANTREL - START",
                  "### SERVICES - conversion data arrived (media source: promo); starting the cross-promo manager",
                  "### PARSE MANAGER: Start initialization...",
              }));
    std::string device = ph::Settings::getString(ph::Device::kDeviceIdKey);
    // Looks for the first eight characters of the device id, so a shortened id in the log fails as
    // well as a full one.
    for (const auto& l : dump["log"]) EXPECT_EQ(l.get<std::string>().find(device.substr(0, 8)), std::string::npos) << l;
    ASSERT_TRUE(dumpObject(dump, "Interstitial Canvas"));
    EXPECT_FALSE((*dumpObject(dump, "Interstitial Canvas/Interstitial"))["activeSelf"].get<bool>());
}

TEST_F(ScriptedRun, TheTestSceneShowsThePromotedGamesInterstitial) {
    fs::path picture = root / "promo.png";
    writeAll(picture, pngOf(1200, 720, 0x8fbf7a));
    Zephlo::CrossPromoGameItem record = sampleRecord(5);
    record.crossMarketingData.serverBigBannerURL = "file://" + picture.string();
    // Saved before the process is launched, because the game gets the promoted record from storage
    // and not from this test's memory.
    record.SaveData("game_icon_0");
    const char* keep = std::getenv("PLAYHOUSE_KEEP_SHOT");  // where to leave the screenshot to look at
    fs::path shot = keep ? fs::path(keep) : root / "shot.png";
    nlohmann::json dump = run("tap @UI/Promo\nwait 2\n", "--scene InterstitialTest --screenshot " + shellQuoted(shot.string()));
    ASSERT_TRUE(dump.is_object());
    const nlohmann::json* shown = dumpObject(dump, "Interstitial Canvas/Interstitial");
    // A null here means that the object is not in the dump; stopping avoids dereferencing it
    // below.
    ASSERT_TRUE(shown);
    EXPECT_TRUE((*shown)["activeSelf"].get<bool>());
    EXPECT_TRUE((*dumpObject(dump, "Interstitial Canvas/Fade"))["activeSelf"].get<bool>());
    EXPECT_TRUE(fs::exists(shot));
}

}  // namespace
