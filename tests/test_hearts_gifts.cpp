// Hearts, the hearts bar and the gift screen: the arithmetic of slots,
// shelf and tank as tables, the gate in front of a prop's heart, gift names
// checked at load, and whole loops played through the real house with the
// settings kept in a data directory across restarts.
#include <cmath>
#include <limits>

#include "engine/io/settings.h"
#include "engine/scene/scene.h"
#include "interaction_fixture.h"
#include "rewards/gift_screen.h"
#include "rewards/hearts_bar.h"
#include "scenario_fixture.h"

namespace {

// Tests the hearts reward loop at three levels. Tables feed edge values to the pure functions for
// slots, shelf places, tank limits and depths; a small room drives one prop's heart through its
// cool-down; and scripted plays run the whole house. A scenario seeds the settings, plays a script
// that can dump the scene on the way, then checks the dumps and reads the settings again. The data
// directory is what carries state from one play to the next, so the order of seeding, playing and
// reading matters.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The extreme integers stand beside the ordinary counts because a stored value may be anything.
// Seven is kept but no longer collects: the limit for collecting is one below the limit for
// keeping.
TEST(HeartsArithmetic, CountsSlotsAndShelfPlacesStayInRange) {
    struct Count {
        int stored, kept;
        bool collect;
    };
    for (Count c : std::vector<Count>{{-5, 0, true},
                                      {0, 0, true},
                                      {3, 3, true},
                                      {6, 6, true},
                                      {7, 7, false},
                                      {8, 7, false},
                                      {std::numeric_limits<int>::max(), 7, false},
                                      {std::numeric_limits<int>::min(), 0, true}}) {
        EXPECT_EQ(hearts::clampCount(c.stored), c.kept) << c.stored;
        EXPECT_EQ(hearts::canCollect(hearts::clampCount(c.stored)), c.collect) << c.stored;
        // shownSlots gets the raw stored number, unlike canCollect, so it has to limit the value
        // itself.
        EXPECT_EQ(hearts::shownSlots(c.stored), c.kept) << c.stored;
    }
    // The n-th heart lands in slot n - 1; the seventh in the last slot.
    for (int n = 1; n <= 7; ++n) EXPECT_EQ(hearts::targetSlot(n), n - 1);
    // A count past the bar still has to give a valid slot index, here the last one, 6.
    EXPECT_EQ(hearts::targetSlot(9), 6);

    // With two or more gifts the place equals the number of gifts left of the pointer: for 0, 200,
    // 400 and a pointer at 300 that is 2. A lone gift is the exception, where the pointer's side
    // does not matter.
    struct Shelf {
        std::vector<float> xs;
        float pointer;
        size_t at;
    };
    for (const Shelf& s : std::vector<Shelf>{{{}, 50, 0},
                                             {{0}, -500, 1},  // one gift: the new one goes to its right
                                             {{0}, 500, 1},
                                             {{0, 200}, -50, 0},
                                             {{0, 200}, 100, 1},
                                             {{0, 200, 400}, 300, 2},
                                             {{0, 200}, 900, 2}})
        EXPECT_EQ(giftscreen::plankInsertIndex(s.xs, s.pointer), s.at) << s.pointer;
}

// The centre may move only as far as the gift's half size allows. The tank spans -800 to 800 and
// -370 to 450, so with a half size of 50 by 40 the centre stays within -750 to 750 and -330 to
// 410.
TEST(HeartsArithmetic, GiftsArePulledInsideTheTankAndBadDepthsAreNotUsed) {
    ph::Bounds tank;
    tank.encapsulate(ph::Vec2{-800, -370});
    tank.encapsulate(ph::Vec2{800, 450});
    struct Case {
        ph::Vec2 centre, want;
    };
    // One bad coordinate discards both: a NaN in x alone still gives the tank's centre (0, 40),
    // not the y that was passed in.
    const ph::Vec2 half{50, 40};
    for (const Case& c : std::vector<Case>{{{0, 0}, {0, 0}},
                                           {{2000, 0}, {750, 0}},
                                           {{-900, -900}, {-750, -330}},
                                           {{0, 1e30f}, {0, 410}},
                                           {{kNaN, 0}, tank.center()},
                                           {{0, kInf}, tank.center()}}) {
        ph::Vec2 got = giftscreen::clampInto(tank, c.centre, half);
        EXPECT_FLOAT_EQ(got.x, c.want.x) << c.centre.x << "," << c.centre.y;
        EXPECT_FLOAT_EQ(got.y, c.want.y) << c.centre.x << "," << c.centre.y;
    }
    // A gift wider than the tank sits in its middle rather than outside it.
    EXPECT_FLOAT_EQ(giftscreen::clampInto(tank, {300, 0}, {2000, 10}).x, 0);

    // The last argument, 2, is the depth to fall back on. It is used when nothing was stored, and
    // also when the stored number is NaN, infinite or far too large; a negative depth such as -100
    // is valid.
    struct Depth {
        float stored;
        bool present;
        float want;
    };
    for (Depth d : std::vector<Depth>{{5, true, 5}, {-100, true, -100}, {5, false, 2}, {kNaN, true, 2},
                                      {-kInf, true, 2}, {1e9f, true, 2}})
        EXPECT_FLOAT_EQ(giftscreen::storedDepth(d.stored, d.present, 2), d.want) << d.stored;
}

// ---------------------------------------------------------------- a prop's heart

class PropHeart : public RoomTest {
protected:
    // The heart is a child of the holder and is switched off before the action is wired to it, so
    // a test that finds it active knows that Show did it.
    PropHeart() {
        holder = world.createObject("Holder");
        heart = world.createObject("Heart", &holder->transform());
        heart->addComponent<ph::SpriteRenderer>();
        heart->addComponent<HeartOnCharacter>();
        heart->setActive(false);
        action = holder->addComponent<HeartsAction>();
        action->heart = heart;
        action->actionType = ActionTypes::None;
        frame();
    }
    // Takes the heart away without collecting it, so the tests reach the next trigger without a
    // tap or a change to the count.
    void hide() { heart->setActive(false); }
    // Sixty frames count as one second. The tests pass 301 seconds, which is 18060 frames, to be
    // beyond the cool-down.
    void pass(int seconds) { frames(seconds * 60); }
    ph::GameObject* holder;
    ph::GameObject* heart;
    HeartsAction* action;
};

TEST_F(PropHeart, ShowsOncePerCoolDownAndEveryOffsetTrigger) {
    action->Show();
    EXPECT_TRUE(heart->activeSelf());
    // A heart that has just appeared must not count as collected yet.
    EXPECT_FALSE(heart->getComponent<HeartOnCharacter>()->added);
    // A trigger while the heart is up shows nothing and does not restart the cool-down.
    frames(10);
    action->Show();
    // Ten frames have run since the first Show. Had the second one restarted the cool-down, the
    // time left would be back at the full value.
    EXPECT_LT(action->coolDownLeft(), HeartsAction::kCoolDown);
    hide();
    action->Show();
    EXPECT_FALSE(heart->activeSelf()) << "within the cool-down";
    pass(301);
    action->Show();
    EXPECT_TRUE(heart->activeSelf()) << "the cool-down is over";

    // With an offset of 3 only the 1st, 4th, 7th ... trigger passes.
    hide();
    pass(301);
    action->offset = 3;
    // The earlier triggers in this test may have moved the counter, so it is set back to make the
    // next trigger the first of its group.
    action->currentOffset = 0;
    const std::vector<bool> shows = {true, false, false, true};
    for (size_t i = 0; i < shows.size(); ++i) {
        action->Show();
        EXPECT_EQ(heart->activeSelf(), shows[i]) << "trigger " << i + 1;
        hide();
        // Waiting out the cool-down in every round leaves the offset as the only possible reason
        // for a trigger to show nothing.
        pass(301);
    }
    // Refused triggers count as well. The counter stood at 0, 1, 2 and 3 before the four calls,
    // and the two multiples of 3 are the ones that passed.
    EXPECT_EQ(action->currentOffset, 4);
}

TEST_F(PropHeart, ADelayedHeartAppearsAfterItsDelayAndFadesIn) {
    action->showAfter = 1;
    action->Show();
    EXPECT_FALSE(heart->activeSelf());
    // At 60 frames a second this is about 1.08 s, just after the delay of 1 s, so the heart is up
    // but still partly transparent. The 70 frames further on give the fade time to finish.
    frames(65);
    EXPECT_TRUE(heart->activeSelf());
    EXPECT_LT(heart->getComponent<ph::SpriteRenderer>()->color.a, 1.0f);
    frames(70);
    EXPECT_FLOAT_EQ(heart->getComponent<ph::SpriteRenderer>()->color.a, 1.0f);
}

// ---------------------------------------------------------------- gift names

TEST(GiftNames, TwoGiftsOfOneNameAreALoadErrorNamingFileObjectAndField) {
    // The loader is not handed a world, yet its objects are looked up in this one, so the world
    // has to exist before the first load.
    ph::World world;
    auto gift = [](const std::string& name) {
        // In this JSON library a brace list made up of string-led pairs turns into an object, so
        // json::array marks the places where a list is meant.
        return json{{"name", name}, {"components", json::array({{{"type", "Gift"}}})}};
    };
    json doc = json::array({{{"name", "Tank"}, {"children", json::array({gift("Duck"), gift("Shell"), gift("Duck")})}}});
    try {
        ph::SceneLoader::loadObjects(doc, "scenes/Tank.json");
        // Reached only if the load did not throw. FAIL leaves the test at once, so the later
        // checks do not run on a wrongly loaded tank.
        FAIL() << "duplicate gift names were accepted";
    } catch (const ph::LoadError& e) {
        std::string what = e.what();
        EXPECT_THAT(what, ::testing::HasSubstr("scenes/Tank.json: Tank/Duck: name"));
        EXPECT_THAT(what, ::testing::HasSubstr("Duck"));
    }
    // A failed load has to be all or nothing. The second document builds a Tank in the same world,
    // so leftovers of the first would get in its way.
    EXPECT_EQ(world.find("Tank"), nullptr) << "nothing half-built is left";
    // Other objects may share names; gifts of different names load.
    json fine = json::array({{{"name", "Tank"}, {"children", json::array({gift("Duck"), gift("Shell")})}},
                             {{"name", "Duck"}}});
    EXPECT_NO_THROW(ph::SceneLoader::loadObjects(fine, "scenes/Tank.json"));
}

// ---------------------------------------------------------------- in the house

class HeartsScenario : public Scenario {
protected:
    // Writes settings into the data directory the game will use.
    template <class F>
    void seed(F write) {
        // The store is closed again before the game is played, so the values are handed over
        // through the directory and not through an open store in the test.
        ph::Settings::open((dir / "data").string());
        write();
        ph::Settings::close();
    }
    template <class F>
    void read(F look) {
        // Meant for after a play has ended, when what the game stored can be read from the same
        // directory.
        ph::Settings::open((dir / "data").string());
        look();
        ph::Settings::close();
    }
    static const json& fields(const json& dump, const std::string& path, const std::string& type) {
        const json* o = dumpObject(dump, path);
        // Static because the function returns a reference, which must stay valid when the path is
        // not found. For an object that is found, the type has to be among its fields, since a
        // const value cannot add a missing key.
        static const json none;
        return o ? (*o)["fields"][type] : none;
    }
    static bool active(const json& dump, const std::string& path) {
        const json* o = dumpObject(dump, path);
        // False means either switched off, itself or through a parent, or absent from the dump.
        // Tests that must tell these apart look the object up with dumpObject.
        return o && (*o)["activeInHierarchy"].get<bool>();
    }
    static bool logged(const json& dump, const std::string& line) {
        // Compares whole lines, so the expected text has to match the log exactly, numbers
        // included.
        for (const json& l : dump["log"])
            if (l == line) return true;
        return false;
    }
    // The baby carried onto the high chair, where a heart rises; then a tap on it.
    static std::string heartAtTheHighChair() {
        // The wait of 2.5 s gives the heart time to rise before the tap at its place. The text
        // ends with a newline so that callers can append further commands directly.
        return "wait 1\npress 790 200\nmove 490 420 0.5\nrelease\nwait 2.5\ntap 490 730\n";
    }
    static constexpr const char* kBar = "UI/Hearts";
    static constexpr const char* kHighChairHeart = "Kitchen/Hearts/High Chair Heart/Heart";
    static const std::vector<std::string>& giftNames() {
        // The order matters: the shelf test puts the first n names on the shelf, so with 11 only
        // the last one, Whale, stays in the tank.
        static const std::vector<std::string> n = {"Duck", "Fish", "Turtle", "Crab", "Starfish", "Shell",
                                                   "Octopus", "Teddy", "Ball", "Boat", "Car", "Whale"};
        return n;
    }
};

TEST_F(HeartsScenario, AFirstRunShowsThreeHeartsAndTheFourthIsStoredAsItsFlightStarts) {
    // Two dumps are taken on the way because the count and the slot change at different times: 0.1
    // s after the tap the heart is still in flight, and the last wait lets it land and the bar
    // slide back.
    PlayResult r = play("wait 1\ndump " + (dir / "start.json").string() + "\n" + "press 790 200\nmove 490 420 0.5\n" +
                        "release\nwait 2.5\ntap 490 730\nwait 0.1\ndump " + (dir / "tapped.json").string() +
                        "\nwait 3\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    json start = json::parse(std::ifstream(dir / "start.json")), tapped = json::parse(std::ifstream(dir / "tapped.json"));
    EXPECT_EQ(fields(start, kBar, "HeartsBar")["heartsCount"], 3);
    EXPECT_TRUE(active(start, "UI/Hearts/Bar/Slot 3"));
    EXPECT_FALSE(active(start, "UI/Hearts/Bar/Slot 4"));
    // The count is already 4 while the heart flies, so ending the game during the flight would not
    // lose it.
    EXPECT_EQ(fields(tapped, kBar, "HeartsBar")["heartsCount"], 4);
    EXPECT_EQ(fields(tapped, kBar, "HeartsBar")["BarState"], "Out");
    // Landed, the fourth slot shows, the tapped heart is gone and the bar slides back 2 s later.
    EXPECT_TRUE(active(r.dump, "UI/Hearts/Bar/Slot 4"));
    EXPECT_FALSE(active(r.dump, kHighChairHeart));
    EXPECT_EQ(dumpObject(r.dump, "UI/Hearts/Bar/Flying Heart"), nullptr);
    EXPECT_EQ(fields(r.dump, kBar, "HeartsBar")["BarState"], "In");
    read([] {
        // The fallback values differ from the expected ones, so a key that was not written fails
        // the check.
        EXPECT_EQ(ph::Settings::getInt("HeartsCount", -1), 4);
        EXPECT_EQ(ph::Settings::getInt("FirstRunHearts", 0), 1);
    });
}

// A stored count wins over the three starting hearts: with the mark lost and 5 stored, the bar
// shows 5. The three are given only when both keys are absent.
TEST_F(HeartsScenario, TheBarShowsWhatTheStoreCouldRead) {
    struct Case {
        const char* what;
        int firstRun;  // -1: absent
        int count;     // -1: absent
        int shown;
    };
    for (Case c : std::vector<Case>{{"a first run", -1, -1, 3},
                                    {"a later run before any heart was collected", 1, -1, 0},
                                    {"a later run", 1, 5, 5},
                                    {"the first-run mark lost, the count kept", -1, 5, 5},
                                    {"a count below the bar", 1, -4, 0}}) {
        // Each case starts from an empty directory, as the marks and counts of the one before
        // would otherwise be read again.
        fs::remove_all(dir / "data");
        seed([&] {
            if (c.firstRun >= 0) ph::Settings::setInt("FirstRunHearts", c.firstRun);
            // Only -1 means absent, so the test is for inequality and not for a negative number;
            // otherwise the -4 of the last case would not be written.
            if (c.count != -1) ph::Settings::setInt("HeartsCount", c.count);
        });
        PlayResult r = play("wait 1\n");
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        EXPECT_EQ(fields(r.dump, kBar, "HeartsBar")["heartsCount"], c.shown) << c.what;
        // The slots fill from the left without gaps: for 5 hearts, slots 1 to 5 are on and 6 and 7
        // are off.
        for (int slot = 1; slot <= 7; ++slot)
            EXPECT_EQ(active(r.dump, "UI/Hearts/Bar/Slot " + std::to_string(slot)), slot <= c.shown) << c.what << slot;
    }
}

// Starts one heart short, so the seventh comes from real play. The script then opens the screen,
// reveals a gift, unlocks it and closes, with a dump after each of the first three steps, as later
// steps overwrite what earlier ones show.
TEST_F(HeartsScenario, SevenHeartsOpenTheGiftScreenAndTheUnlockedGiftSurvivesARestart) {
    seed([] {
        ph::Settings::setInt("FirstRunHearts", 1);
        ph::Settings::setInt("HeartsCount", 6);
    });
    const std::string d = (dir / "open.json").string(), rev = (dir / "revealed.json").string();
    // Both taps name Box2. The first hides the box and puts a gift in its place, so the second,
    // aimed at the same spot, lands on the gift and unlocks it.
    PlayResult r = play(heartAtTheHighChair() + "wait 2\ntap @UI/Hearts/GiftIcon\nwait 0.5\ndump " + d +
                        "\ntap @FishTank/GiftsPanel/Box2\nwait 0.3\ndump " + rev +
                        "\ntap @FishTank/GiftsPanel/Box2\nwait 1\ndump " + (dir / "unlocked.json").string() +
                        "\ntap @FishTankUI/CloseButton\nwait 3\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    json open = json::parse(std::ifstream(d)), revealed = json::parse(std::ifstream(rev)),
         unlocked = json::parse(std::ifstream(dir / "unlocked.json"));
    EXPECT_TRUE(logged(open, "Open Gift Screen"));
    EXPECT_EQ((*dumpObject(open, "UI/Hearts/GiftIcon"))["animator"], "Gift");
    EXPECT_TRUE(active(open, "FishTank"));
    EXPECT_TRUE(active(open, "FishTank/GiftsPanel")) << "a full bar with locked gifts shows the panel";
    // While the screen is open the camera's pointer and drag handling are off, so input meant for
    // the tank does not reach the house behind it. Both dumps matter, because closing must switch
    // the handling back on.
    EXPECT_FALSE(fields(open, "Main Camera", "MouseOver")["enabled"].get<bool>());
    EXPECT_FALSE(fields(open, "Main Camera", "DragCamera")["enabled"].get<bool>());
    // Three gifts are offered at a time, although twelve exist.
    EXPECT_EQ(fields(open, "FishTank", "FishTank")["LockedGifts"],
              json::array({"FishTank/GiftsPanel/ChoiceDuck", "FishTank/GiftsPanel/ChoiceFish",
                           "FishTank/GiftsPanel/ChoiceTurtle"}));
    // The middle box reveals the first offered gift in its place.
    EXPECT_FALSE(active(revealed, "FishTank/GiftsPanel/Box2"));
    EXPECT_EQ((*dumpObject(revealed, "FishTank/GiftsPanel/ChoiceDuck"))["position"],
              (*dumpObject(open, "FishTank/GiftsPanel/Box2"))["position"]);
    // Unlocking empties the bar, hides the panel and lets the gift swim.
    EXPECT_EQ(fields(unlocked, kBar, "HeartsBar")["heartsCount"], 0);
    EXPECT_FALSE(active(unlocked, "FishTank/GiftsPanel"));
    EXPECT_TRUE(active(unlocked, "FishTank/Gifts/Duck"));
    EXPECT_FALSE(active(unlocked, "FishTank/Gifts/Fish"));
    // Closed, the house is back.
    EXPECT_FALSE(active(r.dump, "FishTank"));
    EXPECT_TRUE(fields(r.dump, "Main Camera", "MouseOver")["enabled"].get<bool>());
    read([] {
        // An empty bar is stored as 0, so the fallback of -1 tells it from a missing key. Fish was
        // offered but not chosen and must stay locked.
        EXPECT_EQ(ph::Settings::getInt("HeartsCount", -1), 0);
        EXPECT_EQ(ph::Settings::getInt("Duck_Gift_Unlocked", 0), 1);
        EXPECT_EQ(ph::Settings::getInt("Fish_Gift_Unlocked", 0), 0);
        EXPECT_TRUE(ph::Settings::hasKey("Duck_gift_position_z"));
    });

    // Restarted, the bar is empty and the tank on the living-room table shows the duck.
    const std::string pan = "press 1800 900\nmove 100 900 0.3\nrelease\nwait 3\n";
    PlayResult look = play(pan);
    ASSERT_EQ(look.exitCode, 0) << look.stderrText;
    const json* prop = dumpObject(look.dump, "Living Room/Fish Tank");
    ASSERT_NE(prop, nullptr);
    const json& c = (*prop)["collider"];
    int x = static_cast<int>((*prop)["screen"][0].get<float>()),
        y = static_cast<int>((*prop)["screen"][1].get<float>() + 80);  // the tank's middle, above its foot
    // Without a collider there would be nothing for the tap to meet, so this fails early with a
    // clear cause.
    ASSERT_TRUE(c.is_object());
    PlayResult again = play(pan + "tap " + std::to_string(x) + " " + std::to_string(y) + "\nwait 1\n");
    ASSERT_EQ(again.exitCode, 0) << again.stderrText;
    EXPECT_EQ(fields(again.dump, kBar, "HeartsBar")["heartsCount"], 0);
    EXPECT_FALSE(active(again.dump, "UI/Hearts/Bar/Slot 1"));
    EXPECT_TRUE(active(again.dump, "FishTank")) << "the tank prop opens the screen";
    EXPECT_FALSE(active(again.dump, "FishTank/GiftsPanel")) << "no panel without a full bar";
    EXPECT_TRUE(active(again.dump, "FishTank/Gifts/Duck"));
    EXPECT_FALSE(active(again.dump, "FishTank/Gifts/Fish"));
}

TEST_F(HeartsScenario, AGiftPutOnTheShelfIsStillThereAfterARestart) {
    // Every gift unlocked: the full bar's icon opens a tank without the panel.
    seed([] {
        ph::Settings::setInt("FirstRunHearts", 1);
        // Set full from the start, because the gift icon needs a full bar to open the tank and
        // this test is not about collecting.
        ph::Settings::setInt("HeartsCount", 7);
        for (const std::string& n : giftNames()) ph::Settings::setInt(n + "_Gift_Unlocked", 1);
    });
    const std::string open = "wait 1\ntap @UI/Hearts/GiftIcon\nwait 0.5\n";
    // The gift is pressed by name, since it is in the tank and has no fixed place to write down;
    // the end of the drag is a fixed point on the shelf.
    PlayResult r = play(open + "press @FishTank/Gifts/Shell\nmove 960 90 0.4\nrelease\nwait 0.5\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_FALSE(active(r.dump, "FishTank/GiftsPanel"));
    EXPECT_EQ(fields(r.dump, "FishTank/Plank", "FishTankPlank")["allGifts"], json::array({"FishTank/Gifts/Shell"}));
    const json* shell = dumpObject(r.dump, "FishTank/Gifts/Shell");
    const json* start = dumpObject(r.dump, "FishTank/Plank/Start");
    ASSERT_TRUE(shell && start);
    // The first gift on the shelf stands at the row's start, wherever the finger let go.
    EXPECT_NEAR((*shell)["position"][0].get<float>(), (*start)["position"][0].get<float>(), 0.01);
    EXPECT_NEAR((*shell)["position"][1].get<float>(), (*start)["position"][1].get<float>(), 0.01);
    // Shown 100 units wide, whatever its picture's size.
    const json& b = (*shell)["bounds"];
    EXPECT_NEAR(b["max"][0].get<float>() - b["min"][0].get<float>(), 100, 0.5);
    read([] { EXPECT_EQ(ph::Settings::getInt("Shell_on_plank", 0), 1); });

    // Nothing is seeded in between, so the shelf's content can come only from what the first play
    // stored.
    PlayResult again = play(open);
    ASSERT_EQ(again.exitCode, 0) << again.stderrText;
    EXPECT_EQ(fields(again.dump, "FishTank/Plank", "FishTankPlank")["allGifts"],
              json::array({"FishTank/Gifts/Shell"}));
    const json* swimmer = dumpObject(again.dump, "FishTank/Gifts/Duck");
    ASSERT_NE(swimmer, nullptr);
    // Gifts that were not put on the shelf stay active in the tank.
    EXPECT_TRUE((*swimmer)["activeInHierarchy"].get<bool>());
}

// Gifts on the shelf are 100 units wide, so eleven take at least 1100 and make a row long enough
// to scroll, while a single one does not. The same drag is used for both lengths.
TEST_F(HeartsScenario, TheShelfScrollsOnlyWhenItsRowIsLongerThanTheShelf) {
    struct Case {
        size_t onShelf;
        bool scrolls;
    };
    for (Case c : std::vector<Case>{{1, false}, {11, true}}) {
        fs::remove_all(dir / "data");
        seed([&] {
            ph::Settings::setInt("FirstRunHearts", 1);
            ph::Settings::setInt("HeartsCount", 7);
            for (size_t i = 0; i < giftNames().size(); ++i) {
                // All gifts are unlocked in both cases, so no panel covers the tank; only the
                // shelf flag depends on the case.
                ph::Settings::setInt(giftNames()[i] + "_Gift_Unlocked", 1);
                if (i < c.onShelf) ph::Settings::setInt(giftNames()[i] + "_on_plank", 1);
            }
        });
        PlayResult r = play("wait 1\ntap @UI/Hearts/GiftIcon\nwait 0.5\ndump " + (dir / "before.json").string() +
                            "\npress 1500 40\nmove 1000 40 0.5\nrelease\nwait 0.2\n");
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        json before = json::parse(std::ifstream(dir / "before.json"));
        EXPECT_EQ(fields(before, "FishTank/Plank", "FishTankPlank")["allGifts"].size(), c.onShelf);
        // The row's start point moves with the row, so its x before and after the drag shows the
        // scrolling. The drag goes 500 to the left, and more than 100 of movement is asked for,
        // which leaves room for limits at the row's end.
        float was = (*dumpObject(before, "FishTank/Plank/Start"))["position"][0].get<float>(),
              now = (*dumpObject(r.dump, "FishTank/Plank/Start"))["position"][0].get<float>();
        if (c.scrolls)
            EXPECT_LT(now, was - 100) << c.onShelf;
        else
            EXPECT_FLOAT_EQ(now, was) << c.onShelf;
    }
}

// Puts bad values for the count and for two depths into one store, to show that the game still
// starts and that each is dealt with on its own.
TEST_F(HeartsScenario, AFullBarCollectsNothingAndStoredValuesOutOfRangeAreBroughtInside) {
    seed([] {
        ph::Settings::setInt("FirstRunHearts", 1);
        ph::Settings::setInt("HeartsCount", 99);
        ph::Settings::setInt("Whale_Gift_Unlocked", 1);
        ph::Settings::setFloat("Whale_gift_position_z", kNaN);
        ph::Settings::setInt("Crab_Gift_Unlocked", 1);
        // Finite but far too large, so a check for NaN and infinity alone would let it through.
        ph::Settings::setFloat("Crab_gift_position_z", 1e30f);
    });
    PlayResult r = play(heartAtTheHighChair() + "wait 1\ndump " + (dir / "tapped.json").string() +
                        "\ntap @UI/Hearts/GiftIcon\nwait 0.5\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    json tapped = json::parse(std::ifstream(dir / "tapped.json"));
    // The correction is logged with both numbers, so a changed count can be traced to the store.
    EXPECT_TRUE(logged(tapped, "hearts count 99 out of range, kept as 7"));
    EXPECT_EQ(fields(tapped, kBar, "HeartsBar")["heartsCount"], 7);
    EXPECT_TRUE(active(tapped, kHighChairHeart)) << "the heart stays up, to be collected later";
    EXPECT_EQ(dumpObject(tapped, "UI/Hearts/Bar/Flying Heart"), nullptr);
    // With a full bar, tapping a heart does not open the screen; only the tap on the icon further
    // on does.
    EXPECT_FALSE(logged(tapped, "Open Gift Screen"));
    // The tank opens with gifts whose stored depth could not be used at their own depth, inside the tank.
    const json* tank = dumpObject(r.dump, "FishTank/TankBounds");
    ASSERT_NE(tank, nullptr);
    for (const char* name : {"Whale", "Crab"}) {
        const json* g = dumpObject(r.dump, std::string("FishTank/Gifts/") + name);
        ASSERT_NE(g, nullptr) << name;
        EXPECT_TRUE((*g)["activeInHierarchy"].get<bool>()) << name;
        // Local depth 0 is the fallback for both gifts, whether the stored number was NaN or
        // merely too large.
        EXPECT_FLOAT_EQ((*g)["localPosition"][2].get<float>(), 0) << name;
        const json &gb = (*g)["collider"], &tb = (*tank)["collider"];
        // The whole collider has to be inside, not just the gift's centre. The sides allow one
        // unit of slack, the bottom and top none.
        EXPECT_GE(gb["min"][0].get<float>(), tb["min"][0].get<float>() - 1) << name;
        EXPECT_LE(gb["max"][0].get<float>(), tb["max"][0].get<float>() + 1) << name;
        EXPECT_GE(gb["min"][1].get<float>(), tb["min"][1].get<float>()) << name;
        EXPECT_LE(gb["max"][1].get<float>(), tb["max"][1].get<float>()) << name;
    }
}

}  // namespace
