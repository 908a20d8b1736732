// The promo icons and banners: cached and fetched pictures, failed fetches,
// crafted records, installed games, the open flow and store links, and a
// scripted run of the cross-promo test scene against a local web server.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "crosspromo/event_processor.h"
#include "crosspromo/widgets.h"
#include "crosspromo_fixture.h"
#include "engine/core/world.h"
#include "engine/render/pictures.h"
#include "engine/ui/ui.h"
#include "game_binary.h"
#include "platform/browser.h"
#include "platform/build_settings.h"

using namespace Zephlo;
using namespace crosspromo_test;

namespace {

// One step of a world running at 60 frames a second; the tests count time in these steps.
constexpr float kFrame = 1 / 60.f;

// Plain pointers to the parts of one widget that make() built. The world owns the objects, so a
// Rig must not be used after the world is reset. The check mark stays null for banners.
template <class W>
struct Rig {
    W* widget = nullptr;
    ph::Image* picture = nullptr;
    ph::Image* check = nullptr;
    UILoading* loader = nullptr;
};

// Gives each test a new world with an event processor and a canvas, next to the cache directory of
// CacheTest. The server directory stands in for the remote side: tests put pictures there and
// point records at them.
class WidgetTest : public CacheTest {
protected:
    // The base set-up has to come first, because the server path is built from root.
    void SetUp() override {
        CacheTest::SetUp();
        world = std::make_unique<ph::World>();
        world->createObject("EventProcessor")->addComponent<EventProcessor>();
        canvas = world->createObject("Canvas");
        canvas->addComponent<ph::Canvas>();
        server = root / "server";
        fs::create_directories(server);
    }
    void TearDown() override {
        // The world goes before the base fixture is taken down, so its components are destroyed
        // while the cache they work with still stands.
        world.reset();
        // The gate is a static shared by all icons, and a test's gate may hold references to that
        // test's local variables. Left in place, it would be called after they are gone.
        UIIconCrossPromo::openGate = nullptr;
        CacheTest::TearDown();
    }

    // Builds a widget by hand: the widget object under the canvas, with the picture, the loading
    // sign and, for icons, the check mark as its children. The id doubles as object name and
    // uniqueID, so make("promo_0") works with kvp_promo_0.xml and kvp_promo_0.png.
    template <class W>
    Rig<W> make(const std::string& id) {
        Rig<W> r;
        ph::GameObject* g = world->createObject(id);
        g->transform().setParent(&canvas->transform());
        g->addComponent<ph::RectTransform>();
        r.widget = g->addComponent<W>();
        r.widget->uniqueID = id;
        ph::GameObject* pic = world->createObject("Picture");
        pic->transform().setParent(&g->transform());
        pic->addComponent<ph::RectTransform>();
        r.picture = pic->addComponent<ph::Image>();
        ph::GameObject* spin = world->createObject("Loading");
        spin->transform().setParent(&g->transform());
        r.loader = spin->addComponent<UILoading>();
        // The loading sign and the check mark start hidden, so when a test finds one active, the
        // widget has switched it on.
        spin->setActive(false);
        r.widget->loader = r.loader;
        r.widget->showLoader = true;
        // The choice must be made at compile time: a plain if would need both branches to compile
        // for both widget types, and imgIcon and imgBanner do not exist on the same class.
        if constexpr (std::is_same_v<W, UIIconCrossPromo>) {
            ph::GameObject* check = world->createObject("Check");
            check->transform().setParent(&g->transform());
            r.check = check->addComponent<ph::Image>();
            check->setActive(false);
            r.widget->imgIcon = r.picture;
            r.widget->imgCheckMark = r.check;
            r.widget->defaultImg = "crosspromo/icon_placeholder";
            r.picture->sprite = r.widget->defaultImg;
        } else {
            r.widget->imgBanner = r.picture;
        }
        g->setActive(false);  // inactive until shown
        return r;
    }

    // Frames enough for the queued request, the fetch and its posted result.
    void settle(int frames = 4) {
        for (int i = 0; i < frames; ++i) world->step(kFrame);
    }

    // Builds a record whose icon and big banner both point at one file in the server directory.
    // The version goes into updatedAt and decides the path taken: equal to the stored one means
    // the cached picture is used, a different one means a new fetch.
    CrossPromoGameItem record(const std::string& iconFile, const std::string& version = "v1") {
        CrossPromoGameItem r = sampleRecord(5);
        r.crossMarketingData.serverIconURL = "file://" + (server / iconFile).string();
        r.crossMarketingData.serverBigBannerURL = "file://" + (server / iconFile).string();
        r.crossMarketingData.updatedAt = version;
        return r;
    }

    // Owns all the objects the tests create, canvas included, and is released by hand in TearDown
    // because the order matters there.
    std::unique_ptr<ph::World> world;
    ph::GameObject* canvas = nullptr;
    fs::path server;
};

// Follows one icon through its life: first fetch, showing again from the cache, a newer version
// and the reset. Each stage relies on the files the stage before it left.
TEST_F(WidgetTest, AnIconFetchesCachesAndThenShowsItsCachedPicture) {
    // Width and height differ, so a swap of the two would be noticed, and each picture in this
    // test has its own size to tell it by.
    writeAll(server / "red.png", pngOf(64, 32, 0xff0000));
    auto icon = make<UIIconCrossPromo>("promo_0");
    icon.widget->Show(record("red.png"));
    EXPECT_TRUE(icon.widget->gameObject().activeSelf());
    // No record is stored under this id yet, so the widget has to go to the server.
    EXPECT_FALSE(icon.widget->LocalRequest());
    EXPECT_EQ(icon.picture->sprite, "crosspromo/icon_placeholder");  // the load starts on a later frame
    ASSERT_TRUE(fs::exists(file("kvp_promo_0.xml")));
    // No frame has run since Show, so the record is on disk before its picture is. It already
    // names the path where the PNG will be put.
    CrossPromoGameItem stored;
    stored.LoadData("promo_0");
    EXPECT_EQ(stored.crossMarketingData.localIconURL, file("kvp_promo_0.png").string());
    settle();
    std::string first = icon.widget->RequestedSprite();
    EXPECT_EQ(icon.picture->sprite, first);
    EXPECT_TRUE(ph::Pictures::isLoaded(first));
    EXPECT_EQ(pngSize(file("kvp_promo_0.png")), (std::pair{64, 32}));
    EXPECT_FALSE(icon.loader->Active());

    // Shown again, unchanged: the cached picture, and the record is not rewritten.
    fs::remove(server / "red.png");
    // With the source deleted, the picture can come only from the cache. Both text and write time
    // are kept, because a rewrite with the same content would show in the time alone.
    std::string recordText = readAll(file("kvp_promo_0.xml"));
    auto written = fs::last_write_time(file("kvp_promo_0.xml"));
    icon.widget->Show(record("red.png"));
    EXPECT_TRUE(icon.widget->LocalRequest());
    EXPECT_EQ(icon.widget->DownloadURL(), "file://" + file("kvp_promo_0.png").string());
    settle();
    // Even the same picture gets a new sprite name on each load. This lets the new one be put in
    // place first and the old one be unloaded without touching it.
    EXPECT_NE(icon.picture->sprite, first);
    EXPECT_EQ(icon.picture->sprite, icon.widget->RequestedSprite());
    EXPECT_FALSE(ph::Pictures::isLoaded(first));  // the replaced picture went
    EXPECT_EQ(readAll(file("kvp_promo_0.xml")), recordText);
    EXPECT_EQ(fs::last_write_time(file("kvp_promo_0.xml")), written);

    // A new version: the record is rewritten and the new picture replaces the cached one.
    writeAll(server / "blue.png", pngOf(20, 40, 0x0000ff));
    // The version differs from the stored "v1", so the cached copy counts as out of date and the
    // widget fetches again.
    icon.widget->Show(record("blue.png", "v2"));
    EXPECT_FALSE(icon.widget->LocalRequest());
    settle();
    EXPECT_EQ(pngSize(file("kvp_promo_0.png")), (std::pair{20, 40}));
    stored.LoadData("promo_0");
    EXPECT_EQ(stored.crossMarketingData.updatedAt, "v2");

    // Reset: the default picture, the sprite gone, the cache kept.
    std::string last = icon.widget->RequestedSprite();
    icon.widget->Reset();
    EXPECT_EQ(icon.picture->sprite, "crosspromo/icon_placeholder");
    EXPECT_FALSE(ph::Pictures::isLoaded(last));
    EXPECT_TRUE(fs::exists(file("kvp_promo_0.png")));
}

// Tries three sources that fail in different ways: a file that is not there, one that is no
// picture, and one of 4194305 bytes, a byte more than 4 MiB. After each, the placeholder and the
// earlier cached picture must be untouched.
TEST_F(WidgetTest, AFailedFetchLeavesTheWidgetAndTheCacheAsTheyWere) {
    writeAll(server / "not_a_picture.png", "<html>oops</html>");
    writeAll(server / "huge.png", std::string((4u << 20) + 1, '\x89'));
    // Puts a picture into the cache beforehand, so that a failed fetch which deletes or overwrites
    // the file would be seen.
    writeAll(file("kvp_promo_1.png"), pngOf(8, 8, 0x00ff00));
    const std::string cached = readAll(file("kvp_promo_1.png"));
    for (std::string source : {"missing.png", "not_a_picture.png", "huge.png"}) {
        SCOPED_TRACE(source);
        // A new widget each time but the same id, so all three share one cache file and one stored
        // record.
        auto icon = make<UIIconCrossPromo>("promo_1");
        ph::Log::clear();
        // The version carries the source's name. With one version for all, the record stored in
        // the first pass would count as current in the second, and the widget would use the cache
        // without fetching.
        icon.widget->Show(record(source, "v-" + source));
        settle();
        EXPECT_EQ(icon.picture->sprite, "crosspromo/icon_placeholder");
        EXPECT_TRUE(icon.widget->RequestedSprite().empty());
        // A failure has to stop the loading sign just as a success does, or it would stay on for
        // good.
        EXPECT_FALSE(icon.loader->Active());
        EXPECT_EQ(readAll(file("kvp_promo_1.png")), cached);
        EXPECT_TRUE(logHas("no picture for \"promo_1\""));
        icon.widget->gameObject().setActive(false);
    }
}

TEST_F(WidgetTest, ACraftedRecordNeverMakesTheWidgetReadOrWriteOutsideItsCache) {
    fs::path elsewhere = root / "elsewhere.png";
    // Valid pictures lie in the cache for both ids, so if nothing is shown the reason is the path
    // in the record and not a missing file.
    writeAll(file("kvp_promo_2.png"), pngOf(8, 8, 0x00ff00));
    CrossPromoGameItem crafted = record("red.png");
    // Two ways out of the cache are tried: a full path to another place for the icon, and a
    // relative one that climbs upwards for the banner.
    crafted.crossMarketingData.localIconURL = elsewhere.string();
    crafted.crossMarketingData.localBigBannerURL = "../../elsewhere.png";
    // The same record is stored first and shown afterwards, so the widgets find it up to date and
    // take the route that trusts the local path. A differing version would send them to the server
    // instead.
    crafted.SaveData("promo_2");
    crafted.SaveData("banner_2");
    writeAll(file("kvp_banner_2.png"), pngOf(8, 8, 0x00ff00));

    auto icon = make<UIIconCrossPromo>("promo_2");
    icon.widget->Show(crafted);  // current: the cached copy's own path is used only if it is the widget's own
    EXPECT_TRUE(icon.widget->LocalRequest());
    // An empty address means that there is nothing to load; the widget does not fall back to the
    // server when the local path is refused.
    EXPECT_EQ(icon.widget->DownloadURL(), "");
    auto banner = make<UIBannerCrossPromo>("banner_2");
    banner.widget->Show(crafted);
    EXPECT_EQ(banner.widget->DownloadURL(), "");
    settle();
    EXPECT_TRUE(logHas("names a picture outside its cache"));
    EXPECT_FALSE(fs::exists(elsewhere));
    EXPECT_EQ(icon.picture->sprite, "crosspromo/icon_placeholder");

    // A refused id: nothing is written at all.
    auto bad = make<UIIconCrossPromo>("../promo");
    // Here the refusal ends up in the log. Show does not pass on the CacheError that SaveData
    // throws for such an id, as an exception here would fail the test.
    bad.widget->Show(record("red.png"));
    settle();
    EXPECT_TRUE(logHas("refused widget id \"../promo\""));
    EXPECT_FALSE(fs::exists(root / "kvp_promo.xml"));
}

TEST_F(WidgetTest, BannersShowTheBannerOfTheirTypeAndNothingWithoutAPath) {
    writeAll(server / "big.png", pngOf(30, 10, 0xffaa00));
    auto big = make<UIBannerCrossPromo>("banner_big");
    big.widget->type = UIClickable::Type::BigBanner;
    big.widget->Reset();
    // A banner has no placeholder to return to, so Reset makes it fully transparent. The alpha
    // goes back to 1 once a picture has arrived.
    EXPECT_EQ(big.picture->color.a, 0.0f);
    big.widget->Show(record("big.png"));
    settle();
    EXPECT_EQ(big.picture->sprite, big.widget->RequestedSprite());
    EXPECT_EQ(big.picture->color.a, 1.0f);
    EXPECT_EQ(pngSize(file("kvp_banner_big.png")), (std::pair{30, 10}));

    // A current record whose big-banner path is empty loads nothing, though the PNG is there.
    CrossPromoGameItem noPath = record("big.png", "v9");
    noPath.crossMarketingData.localBigBannerURL = "";
    // Stored and shown with the same "v9", the record counts as current, so the widget looks only
    // at the local path. An empty one must not be replaced by a path guessed from the id.
    noPath.SaveData("banner_empty");
    writeAll(file("kvp_banner_empty.png"), pngOf(8, 8, 0));
    auto empty = make<UIBannerCrossPromo>("banner_empty");
    empty.widget->Show(noPath);
    settle();
    EXPECT_TRUE(empty.widget->RequestedSprite().empty());

    // A banner of another type fetches nothing and writes nothing.
    auto other = make<UIBannerCrossPromo>("banner_button");
    // The Button type has no banner address to pick from the record, so the download address stays
    // empty and no request is made.
    other.widget->type = UIClickable::Type::Button;
    other.widget->Show(record("big.png"));
    EXPECT_EQ(other.widget->DownloadURL(), "");
    settle();
    EXPECT_FALSE(fs::exists(file("kvp_banner_button.png")));
}

TEST_F(WidgetTest, InstalledGamesAreMarkedAndEveryWayOutGoesThroughTheGate) {
    // The line with "#" is a comment. The device lists org.example.farm.full while the record says
    // org.example.farm, so the lookup has to match the longer name and return it, because the full
    // name is what gets launched.
    writeAll(file("installed_packages.txt"), "# the device\ncom.other.app\norg.example.farm.full\n");
    int gates = 0;
    UIIconCrossPromo* asking = nullptr;
    // This gate only remembers who asked and does not let the player through. That gives the test
    // a moment between the click and GatePassed to see that nothing has been opened yet.
    UIIconCrossPromo::openGate = [&](UIIconCrossPromo& icon) {
        ++gates;
        asking = &icon;
    };

    // An installed game can be launched without a network, so its gate opens online and offline.
    // One that is not installed needs the store, so offline there is nowhere to go and the gate is
    // not even shown. The empty bundle id needs its own case because an empty string is a prefix
    // of every package name.
    struct Case {
        const char* what;
        std::string bundle;
        bool online;
        bool launches;
        int gates;
    } cases[] = {
        {"installed", "org.example.farm", true, true, 1},
        {"installed, offline", "org.example.farm", false, true, 1},
        {"not installed, online", "org.example.zoo", true, false, 1},
        {"not installed, offline", "org.example.zoo", false, false, 0},
        {"an empty bundle id matches nothing", "", true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ph::Log::clear();
        gates = 0;
        // Reachability is shared by the whole process, which is why it is set back to true after
        // the loop; later tests would otherwise run as if offline.
        ph::Network::setReachable(c.online);
        auto icon = make<UIIconCrossPromo>("promo_click");
        // The case's name serves as the version, so each record counts as new although all the
        // cases share one id.
        CrossPromoGameItem r = record("none.png", c.what);
        r.gamesIDData.bundleID = c.bundle;
        // The mark is worked out from the device's list just before showing, as it is never read
        // from a stored record. The check mark then has to agree with it.
        r.gamesIDData.isInstalled = UIIconCrossPromo::FindInstalledPackage(c.bundle).has_value();
        icon.widget->Show(r);
        EXPECT_EQ(icon.check->gameObject().activeSelf(), c.launches);
        settle(1);
        // Cleared before the click, so that in the offline case, where no gate opens, the icon of
        // the case before is not taken for this one.
        asking = nullptr;
        icon.widget->OnPointerClick();
        // Nothing leaves the game before the gate is passed.
        EXPECT_FALSE(logHas("### ANDROID: launch"));
        EXPECT_FALSE(logHas("storeURL:"));
        EXPECT_EQ(gates, c.gates);
        if (asking) {
            // Only now may the game be left. Exactly one way is taken: a launch for an installed
            // game, the store link for the others.
            asking->GatePassed();
            EXPECT_EQ(logHas("### ANDROID: launch org.example.farm.full"), c.launches);
            EXPECT_EQ(logHas("storeURL:"), !c.launches);
        }
        icon.widget->gameObject().setActive(false);
    }
    ph::Network::setReachable(true);
}

TEST_F(WidgetTest, AClickPlaysThePressEffectAndTellsTheThreeListsInOrder) {
    auto icon = make<UIIconCrossPromo>("promo_press");
    // The widget is made active directly, without Show, so the click is tested with no record and
    // no picture load behind it.
    icon.widget->gameObject().setActive(true);
    std::vector<std::string> heard;
    UIClickable* self = nullptr;
    icon.widget->OnClick.add([&] { heard.push_back("click"); });
    icon.widget->OnClickWithType.add([&](UIClickable::Type t) { heard.push_back(t == UIClickable::Type::Icon ? "icon" : "?"); });
    icon.widget->OnClickThis.add([&](UIClickable* c) {
        heard.push_back("this");
        self = c;
    });
    icon.widget->OnPointerClick();
    // All three lists are called within the click itself, before any frame runs, and listeners may
    // count on this order.
    EXPECT_EQ(heard, (std::vector<std::string>{"click", "icon", "this"}));
    EXPECT_EQ(self, icon.widget);
    // The shrink to 0.9 is there at once. The 20 frames below last a third of a second, by which
    // time the scale must be back at exactly full size.
    EXPECT_FLOAT_EQ(icon.widget->transform().localScale().x, 0.9f);
    for (int i = 0; i < 20; ++i) world->step(kFrame);
    EXPECT_FLOAT_EQ(icon.widget->transform().localScale().x, 1.0f);
}

TEST_F(WidgetTest, StoreLinksCarryTheTrackingParametersOnlyForTrackingHosts) {
    // Takes the place of the platform's browser and notes each address without opening it.
    // Returning true tells the caller that the page was opened.
    struct Recorder : ph::Browser {
        std::vector<std::string>* opened;
        explicit Recorder(std::vector<std::string>* o) : opened(o) {}
        bool openURL(const std::string& url) override {
            opened->push_back(url);
            return true;
        }
    };
    std::vector<std::string> opened;
    ph::Browser::install(std::make_unique<Recorder>(&opened));
    ph::BuildSettings settings = ph::BuildSettings::get();
    // A store address counts as a tracking one when its host contains this marker:
    // app.track.example does, store.example.org does not. The settings are shared, so the marker
    // is emptied again at the end of the test.
    settings.attributionLinkHostMarker = "track.example";
    ph::BuildSettings::set(settings);
    auto icon = make<UIIconCrossPromo>("promo_store");
    // The bundle id goes into the query as pid and has to be escaped: in "a&b=c#d" a bare "&"
    // would start a new parameter and a bare "#" would end the query, so they become %26 and %23,
    // and "=" becomes %3D.
    struct Case {
        std::string store, bundle, opened;
    } cases[] = {
        {"https://store.example.org/farm", "org.example.farm", "https://store.example.org/farm"},
        {"https://app.track.example/farm", "org.example.farm",
         "https://app.track.example/farm?pid=org.example.farm&c=icon&af_sub1="},
        {"https://app.track.example/x", "a&b=c#d", "https://app.track.example/x?pid=a%26b%3Dc%23d&c=icon&af_sub1="},
    };
    for (const Case& c : cases) {
        opened.clear();
        // The record is changed in place through DataRef, so the link can be tested without
        // showing the icon or fetching a picture.
        icon.widget->DataRef().gamesIDData.storeURL = c.store;
        icon.widget->DataRef().gamesIDData.bundleID = c.bundle;
        icon.widget->OpenStoreLink();
        EXPECT_EQ(opened, std::vector<std::string>{c.opened});
    }
    opened.clear();
    ph::Log::clear();
    // Without a store address the app id is used instead, and this goes to the store page call and
    // not to the browser, so the list of opened addresses stays empty.
    icon.widget->DataRef().gamesIDData.storeURL = "";
    icon.widget->DataRef().gamesIDData.appID = "12345";
    icon.widget->OpenStoreLink();
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(logHas("appID: 12345"));
    EXPECT_TRUE(logHas("### APPSTORE: show page 12345"));
    settings.attributionLinkHostMarker = "";
    ph::BuildSettings::set(settings);
}

// Runs the fetch over HTTP, where the tests above use file addresses, and expects the same rules:
// a good picture is shown and cached, a missing or oversized one leaves neither sprite nor file.
TEST_F(WidgetTest, PicturesComeFromALocalWebServerWithinTheLimits) {
    writeAll(server / "green.png", pngOf(50, 50, 0x00ff00));
    writeAll(server / "big.bin", std::string((4u << 20) + 100, 'x'));
    LocalServer web(server);
    ASSERT_TRUE(web.running());
    struct Case {
        std::string file;
        bool shows;
    } cases[] = {{"green.png", true}, {"missing.png", false}, {"big.bin", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The id is put together from the expected result and the first three letters of the file,
        // giving promo_web_1gre, promo_web_0mis and promo_web_0big. No case can then find a cache
        // file left by another.
        auto icon = make<UIIconCrossPromo>("promo_web_" + std::to_string(c.shows) + c.file.substr(0, 3));
        CrossPromoGameItem r = record("x");
        // Replaces the file address that record() filled in, so the name "x" given there is never
        // fetched.
        r.crossMarketingData.serverIconURL = web.url(c.file);
        icon.widget->Show(r);
        settle();
        EXPECT_EQ(!icon.widget->RequestedSprite().empty(), c.shows);
        EXPECT_EQ(fs::exists(file("kvp_" + icon.widget->uniqueID + ".png")), c.shows);
    }
}

// ---------------------------------------------------------------- the test scene, scripted

TEST_F(CacheTest, TheTestSceneShowsFetchedPicturesThenTheCachedOnesWithoutTheServer) {
    fs::path server = root / "server";
    fs::create_directories(server);
    writeAll(server / "icon.png", pngOf(128, 128, 0xf47c6b));
    writeAll(server / "banner.png", pngOf(300, 90, 0x6fb7d9));
    LocalServer web(server);
    ASSERT_TRUE(web.running());
    // The cache the screens would have left: three games, this game (id 1) among them.
    for (int i = 0; i < 3; ++i) {
        // Index and id differ by one: game_icon_0 holds game 1, which is this game and is left
        // out. The first icon on screen therefore shows game 2, the one listed as installed below.
        CrossPromoGameItem r = sampleRecord(i + 1);
        r.crossMarketingData.serverIconURL = web.url("icon.png");
        r.crossMarketingData.serverBigBannerURL = web.url("banner.png");
        r.crossMarketingData.serverSmallBannerURL = web.url("banner.png");
        r.gamesIDData.bundleID = "org.example.game" + std::to_string(i + 1);
        r.SaveData("game_icon_" + std::to_string(i));
    }
    writeAll(file("installed_packages.txt"), "org.example.game2.full\n");
    // The test's own settings are closed before another process is started on the data directory.
    ph::Settings::close();
    // Taps on the first icon (an installed game) and the second (not installed, online).
    writeAll(root / "script.txt", "frames 5\ntap 640 770\nframes 1\ntap 960 770\nframes 20\n");

    // Runs the scene once with the tap script and returns the state it dumped. The name keeps the
    // dump and screenshot of each run apart, while the data directory is the same for all, so what
    // one run caches the next one finds.
    auto run = [&](const std::string& name) {
        GameRun r = runGame("--scene CrossPromoTest --script " + shellQuoted((root / "script.txt").string()) +
                                " --dump " + shellQuoted((root / (name + ".json")).string()) + " --screenshot " +
                                shellQuoted((root / (name + ".png")).string()) + " --data-dir " +
                                shellQuoted(data.string()),
                            (root / "err.txt").string());
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        return nlohmann::json::parse(readAll(root / (name + ".json")));
    };
    // Answers "?" when the object is not in the dump, which fails the prefix checks below with a
    // readable message where following a null pointer would crash the test.
    auto pictureOf = [](const nlohmann::json& dump, const std::string& path) {
        const nlohmann::json* o = dumpObject(dump, path);
        return o ? (*o)["fields"]["Image"]["sprite"].get<std::string>() : std::string("?");
    };
    auto widgetField = [](const nlohmann::json& dump, const std::string& path, const std::string& type,
                          const std::string& field) {
        const nlohmann::json* o = dumpObject(dump, path);
        return o ? (*o)["fields"][type][field] : nlohmann::json();
    };

    nlohmann::json online = run("online");
    for (std::string icon : {"Icon 0", "Icon 1"}) {
        std::string path = "Cross Promo/Icons/" + icon;
        // rfind with a start of 0 can only match at the very beginning, so a result of 0 means
        // that the name starts with "crosspromo/".
        EXPECT_EQ(pictureOf(online, path + "/Picture").rfind("crosspromo/", 0), 0u) << icon;
        EXPECT_EQ(widgetField(online, path, "UIIconCrossPromo", "downloadURL"), web.url("icon.png"));
    }
    // Two games besides this one: the third icon stays hidden.
    EXPECT_FALSE((*dumpObject(online, "Cross Promo/Icons/Icon 2"))["activeSelf"].get<bool>());
    // The game found on the device (game 2, the first listed) carries the installed mark.
    EXPECT_TRUE((*dumpObject(online, "Cross Promo/Icons/Icon 0/Check Mark"))["activeSelf"].get<bool>());
    EXPECT_FALSE((*dumpObject(online, "Cross Promo/Icons/Icon 1/Check Mark"))["activeSelf"].get<bool>());
    EXPECT_EQ(pictureOf(online, "Cross Promo/Banners/Big Banner/Picture").rfind("crosspromo/", 0), 0u);
    EXPECT_EQ(pngSize(file("kvp_showcase_icon_0.png")), (std::pair{128, 128}));
    // Compares whole log lines, so the text has to match from beginning to end.
    auto logged = [&](const std::string& line) {
        const auto& log = online["log"];
        return std::find(log.begin(), log.end(), line) != log.end();
    };
    // The test scene has no gate: neither tap leaves the game.
    EXPECT_FALSE(logged("### ANDROID: launch org.example.game2.full"));
    EXPECT_TRUE(logged("### CROSSPROMO: no grown-ups gate to open for \"showcase_icon_0\""));
    EXPECT_TRUE(logged("### CROSSPROMO: no grown-ups gate to open for \"showcase_icon_1\""));
    EXPECT_EQ(pngSize(file("kvp_showcase_banner_small.png")), (std::pair{300, 90}));

    // The server is stopped and given a moment to go down before the next run, so that the offline
    // pictures cannot come from it.
    web.stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    nlohmann::json offline = run("offline");
    // The records still name the web server, but they are unchanged since the first run, so the
    // widget now asks for its own cached PNG.
    EXPECT_EQ(widgetField(offline, "Cross Promo/Icons/Icon 0", "UIIconCrossPromo", "downloadURL"),
              "file://" + file("kvp_showcase_icon_0.png").string());
    EXPECT_EQ(pictureOf(offline, "Cross Promo/Icons/Icon 0/Picture").rfind("crosspromo/", 0), 0u);
    EXPECT_EQ(pictureOf(offline, "Cross Promo/Banners/Small Banner/Picture").rfind("crosspromo/", 0), 0u);
    // The same run again gives the same dump.
    nlohmann::json again = run("again");
    // Compared with the offline run and not the first one, whose addresses pointed at the server.
    // The dumps are compared whole, so anything in them that changed from run to run, such as a
    // time of day, would break this.
    EXPECT_EQ(again, offline);
}

}  // namespace
