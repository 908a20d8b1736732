// The grown-ups gates and the cross-promo canvas: the random draws and the
// questions made from them, the gate screen and the table gate of the in-game
// link, the canvas's screens built from the real template, a walk over every
// button of them that checks nothing leaves the game before a right answer,
// and scripted runs of the house with and without cached games.
#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "crosspromo/event_processor.h"
#include "crosspromo/screens.h"
#include "crosspromo/widgets.h"
#include "crosspromo_fixture.h"
#include "engine/anim/animator.h"
#include "engine/core/input.h"
#include "engine/core/world.h"
#include "engine/scene/scene.h"
#include "engine/ui/text.h"
#include "engine/ui/ui.h"
#include "game_binary.h"
#include "scenes/change_floor.h"
#include "scenes/gates.h"

using namespace Zephlo;
using namespace crosspromo_test;

namespace {

// Length of one simulated step in seconds. Frame counts in these tests turn into time through it:
// 30 frames are half a second, 180 are 3 s.
constexpr float kFrame = 1 / 60.f;

// ---------------------------------------------------------------- draws and questions

TEST(Randomizer, ScalingRoundsHalvesToTheEvenNeighbour) {
    // The value is lo + u * (hi - lo), rounded to the nearest integer with halves going to the
    // even one: 1..8 at 0.5 is 4.5 and gives 4, while 2..4 at 0.75 is 3.5 and also gives 4. The
    // draw u may be 1 itself, and a reversed range counts down: 5 - 0.5 = 4.5, again 4.
    struct Case {
        int lo, hi;
        float u;
        int want;
    } cases[] = {
        {1, 8, 0.f, 1},     {1, 8, 1.f, 8},    {1, 8, 0.5f, 4},     // 4.5
        {0, 2, 0.25f, 0},   {0, 2, 0.75f, 2},  {0, 2, 0.5f, 1},     // 0.5, 1.5, 1
        {0, 4, 0.625f, 2},  {2, 4, 0.25f, 2},  {2, 4, 0.75f, 4},    // 2.5, 2.5, 3.5
        {0, 8, 0.3f, 2},    {0, 8, 0.32f, 3},  {-4, 4, 0.5625f, 0}, // 2.4, 2.56, 0.5
        {5, 3, 0.25f, 4},                                           // a reversed range: 4.5
    };
    for (const Case& c : cases)
        EXPECT_EQ(Randomizer::scaled(c.lo, c.hi, c.u), c.want) << c.lo << ".." << c.hi << " at " << c.u;
}

// Rounding a uniform draw over 1..4 spreads it over a span of 3. The value 2 collects 1.5 to 2.5,
// a full unit or 1/3 of the span, but 1 collects only 1 to 1.5, which is 1/6. A switch to an even
// integer draw would fail here.
TEST(Randomizer, TheEndsComeUpHalfAsOftenAsTheInnerValues) {
    ph::Random::seed(7);
    std::map<int, int> seen;
    // With this many draws the random spread of a share is below 0.002, so the tolerance of 0.01
    // leaves room for noise yet still tells 1/6 from the 1/4 of an even draw.
    const int n = 80000;
    for (int i = 0; i < n; ++i) ++seen[Randomizer::randomNr(1, 4)];
    // Must come before the shares are read: operator[] on the map adds a missing key, which would
    // hide a value that never came up.
    ASSERT_EQ(seen.size(), 4u);
    // Shares 1/6, 1/3, 1/3, 1/6.
    EXPECT_NEAR(seen[1] / double(n), 1 / 6.0, 0.01);
    EXPECT_NEAR(seen[2] / double(n), 1 / 3.0, 0.01);
    EXPECT_NEAR(seen[3] / double(n), 1 / 3.0, 0.01);
    EXPECT_NEAR(seen[4] / double(n), 1 / 6.0, 0.01);
}

// Draws without replacement: each value of the range comes once, then drawing throws until reset.
// The cases include a range with zero in it, a reversed one and one of a single value.
TEST(Randomizer, DrawsEveryValueOnceThenFailsUntilReset) {
    ph::Random::seed(3);
    struct Case {
        int min, max;
    } cases[] = {{1, 8}, {0, 2}, {5, 3}, {4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
        Randomizer r(c.min, c.max);
        EXPECT_EQ(r.lastNumber(), Randomizer::kNone);
        // Both ends belong to the range, so 5..3 holds three values and 4..4 holds one.
        const int size = std::abs(c.max - c.min) + 1;
        EXPECT_EQ(r.nrLeft(), size);
        std::set<int> got;
        for (int i = 0; i < size; ++i) got.insert(r.getRandom());
        // No duplicates among size draws, together with the right smallest and largest value
        // below, proves that the whole range was drawn and nothing outside it.
        EXPECT_EQ(static_cast<int>(got.size()), size);
        EXPECT_EQ(*got.begin(), std::min(c.min, c.max));
        EXPECT_EQ(*got.rbegin(), std::max(c.min, c.max));
        EXPECT_EQ(r.lastNumber(), r.drawn().back());
        EXPECT_EQ(r.nrLeft(), 0);
        // Caught by hand because the message is checked too. It names the ends in the order they
        // were given, so the reversed range reports (5,3) and not (3,5).
        try {
            r.getRandom();
            ADD_FAILURE() << "an exhausted draw did not fail";
        } catch (const std::out_of_range& e) {
            EXPECT_EQ(std::string(e.what()),
                      "You have generated all numbers between min and max, call reset if you want to begin again.(" +
                          std::to_string(c.min) + "," + std::to_string(c.max) + ")");
        }
        // A reset empties the list of drawn values and restores the full count, but the last
        // number survives it.
        const int last = r.lastNumber();
        r.reset();
        EXPECT_EQ(r.nrLeft(), size);
        EXPECT_TRUE(r.drawn().empty());
        EXPECT_EQ(r.lastNumber(), last);
        // Drawing works again after the reset; an exception here would fail the test.
        r.getRandom();
    }
}

// Checks the rules of a question over many draws: two different terms, a sum from 3 to 9, and
// three distinct labels from 1 to 9 of which exactly one is the sum.
TEST(MathQuestion, EveryQuestionHasOneRightAnswerAmongDistinctLabels) {
    ph::Random::seed(11);
    std::map<int, int> rightOn;
    std::set<int> sums;
    for (int i = 0; i < 3000; ++i) {
        MathQuestion q = makeMathQuestion();
        // The terms are a and c. As they differ and start at 1, the smallest sum is 1 + 2 = 3.
        const int s = q.a + q.c;
        ASSERT_GE(q.a, 1);
        ASSERT_LE(q.a, 8);
        ASSERT_GE(q.c, 1);
        ASSERT_NE(q.a, q.c) << "a number added to itself";
        ASSERT_LE(s, 9);
        ASSERT_GE(s, 3);
        sums.insert(s);
        // The field correct is an index into labels, not the answer itself, and the button shares
        // below are counted by it.
        ASSERT_EQ(q.labels[static_cast<size_t>(q.correct)], s);
        ASSERT_EQ(std::count(q.labels.begin(), q.labels.end(), s), 1);
        std::set<int> distinct(q.labels.begin(), q.labels.end());
        ASSERT_EQ(distinct.size(), 3u);
        for (int l : q.labels) {
            ASSERT_GE(l, 1);
            ASSERT_LE(l, 9);
        }
        ++rightOn[q.correct];
    }
    // Proves that the whole range of sums is really reached, not merely that no sum falls outside
    // it.
    EXPECT_EQ(sums, (std::set<int>{3, 4, 5, 6, 7, 8, 9}));
    // The right answer lands on every button, about as often: a tap at random passes a third of the time.
    for (int b = 0; b < 3; ++b) EXPECT_NEAR(rightOn[b] / 3000.0, 1 / 3.0, 0.04) << "button " << b;
}

// ---------------------------------------------------------------- the canvas from its template

class CanvasTest : public CacheTest {
protected:
    // The base fixture goes first, since it prepares the data folder that the records are written
    // to. The fixed seed makes the questions the same on each run.
    void SetUp() override {
        CacheTest::SetUp();
        world = std::make_unique<ph::World>();
        world->createObject("EventSystem")->addComponent<ph::EventSystem>();
        ph::Random::seed(5);
    }
    // Reverse order of the set-up: the world and its objects go while the base fixture's state
    // still exists.
    void TearDown() override {
        world.reset();
        CacheTest::TearDown();
    }

    // Records for games 2.. as "game_icon_" + i, with pictures from files; this game is 1.
    void cacheGames(int count, bool firstInstalled = false) {
        // The pictures come from a local file, so loading them needs no network. Record i
        // describes game i + 2: game_icon_0 is game 2, with a bundle id and store address ending
        // in the same number.
        writeAll(data / "pic.png", pngOf(64, 64, 0xf3c14f));
        for (int i = 0; i < count; ++i) {
            CrossPromoGameItem r = sampleRecord(i + 2);
            r.crossMarketingData.serverIconURL = "file://" + (data / "pic.png").string();
            r.crossMarketingData.serverBigBannerURL = r.crossMarketingData.serverIconURL;
            r.gamesIDData.bundleID = "org.example.game" + std::to_string(i + 2);
            r.gamesIDData.storeURL = "https://store.example.org/app?id=game" + std::to_string(i + 2);
            r.SaveData("game_icon_" + std::to_string(i));
        }
        // The listed package is the bundle id of the first cached game with ".full" added, not the
        // bare id.
        if (firstInstalled) writeAll(data / "installed_packages.txt", "org.example.game2.full\n");
    }
    // Makes the canvas the way the game does, from its template, and lets two frames pass. Call
    // cacheGames first: records written after the canvas exists are picked up only when a test
    // calls LoadLocalData itself.
    void build() {
        ph::GameObject* made = ph::SceneLoader::instantiateTemplate("CrossPromoCanvas");
        ASSERT_NE(made, nullptr);
        canvas = made->getComponent<UICanvasMainScene>();
        ASSERT_EQ(UICanvasMainScene::Instance, canvas);
        frames(2);
    }
    // Input is begun anew before each step, in the order a running frame needs. Timers and
    // animations in the tests move only through this call.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ph::Input::beginFrame();
            world->step(kFrame);
        }
    }
    // An instance made from a template has "(Clone)" added to its name, so the root is put in
    // front here and tests give paths below the canvas.
    ph::GameObject* at(const std::string& path) const { return world->resolvePath("CrossPromoCanvas(Clone)/" + path); }
    // A missing object counts as inactive. An expectation that something is not active therefore
    // also passes when its path is misspelled or renamed.
    bool active(const std::string& path) const { return at(path) && at(path)->activeInHierarchy(); }
    UIMathBoard* board() const { return at("ParentalGate/MathBoard")->getComponent<UIMathBoard>(); }
    // Finds a button by its isCorrect flag, not by its place, and returns null if none matches. A
    // wrong answer asks a new question, so look the button up again after each tap instead of
    // keeping the pointer.
    UITextButton* answer(bool right) const {
        for (UITextButton* b : board()->txtBtnAnswers)
            if (b->isCorrect == right) return b;
        return nullptr;
    }
    // Leaving the game is seen only through the log: a store address, an app launch or an app
    // store request. The log keeps growing, so clear it before a step whose own effect is to be
    // judged.
    static bool leftTheGame() { return logHas("storeURL:") || logHas("### ANDROID: launch") || logHas("### APPSTORE"); }

    std::unique_ptr<ph::World> world;
    // The world owns the canvas; this pointer is good only while that object lives.
    UICanvasMainScene* canvas = nullptr;
};

TEST_F(CanvasTest, StartsHiddenBuildsOneIconPerGameAndShowsTheFeaturedGameOnTop) {
    cacheGames(3);
    build();
    for (const char* part : {"PopUpBanner", "CrossPromoScreen", "ParentalGate"}) EXPECT_FALSE(active(part)) << part;
    // Icons are made one a frame, so three games need a few frames beyond the two in build.
    frames(4);
    auto* bottom = at("CrossPromoScreen/ScrollView/Container/Bottom");
    ASSERT_EQ(bottom->transform().childCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bottom->transform().child(i)->name(), "game_icon_" + std::to_string(i));

    canvas->ShowCrossPromo();
    frames(3);
    EXPECT_TRUE(active("CrossPromoScreen/ScrollView/Container/Top"));
    EXPECT_TRUE(active("CrossPromoScreen/ScrollView/Container/Middle"));
    EXPECT_FLOAT_EQ(bottom->transform().localPosition().y, UIScreenCrossPromo::kBottomWithTop);
    // The featured game is the first cached one, game 2. It is not taken out of the list below,
    // where it appears again as the first icon.
    auto* top = at("CrossPromoScreen/ScrollView/Container/Top/Icon")->getComponent<UIIconCrossPromo>();
    EXPECT_EQ(top->DataRef().crossMarketingData.gameID, 2);
    for (int i = 0; i < 3; ++i) {
        auto* icon = bottom->transform().child(i)->gameObject().getComponent<UIIconCrossPromo>();
        EXPECT_TRUE(icon->gameObject().activeSelf());
        EXPECT_EQ(icon->DataRef().crossMarketingData.gameID, i + 2);
    }
    // The content is taller than the scroll area: the container holds it and 100 more.
    auto* container = at("CrossPromoScreen/ScrollView/Container")->getComponent<ph::RectTransform>();
    // Sums the heights of the three parts so that the check follows the template's sizes instead
    // of repeating them as numbers.
    float parts = 0;
    for (const char* p : {"Top", "Middle", "Bottom"})
        parts += at(std::string("CrossPromoScreen/ScrollView/Container/") + p)->getComponent<ph::RectTransform>()->size.y;
    EXPECT_FLOAT_EQ(container->size.y, parts + 100);
    EXPECT_FALSE(active("PopUpBanner")) << "games from the cache show no pop-up banner";
}

// With an empty cache the screen still opens, but the bottom part moves to its own position and
// the container is sized from that part alone, with 200 added instead of 100.
TEST_F(CanvasTest, WithoutGamesTheScreenHasNeitherTopNorMiddleNorIcons) {
    build();
    frames(3);
    canvas->ShowCrossPromo();
    frames(2);
    EXPECT_TRUE(active("CrossPromoScreen"));
    EXPECT_FALSE(active("CrossPromoScreen/ScrollView/Container/Top"));
    EXPECT_FALSE(active("CrossPromoScreen/ScrollView/Container/Middle"));
    auto* bottom = at("CrossPromoScreen/ScrollView/Container/Bottom");
    EXPECT_EQ(bottom->transform().childCount(), 0);
    EXPECT_FLOAT_EQ(bottom->transform().localPosition().y, UIScreenCrossPromo::kBottomAlone);
    EXPECT_FLOAT_EQ(at("CrossPromoScreen/ScrollView/Container")->getComponent<ph::RectTransform>()->size.y,
                    bottom->getComponent<ph::RectTransform>()->size.y + 200);
}

// Each call into the canvas has to cope with the manager being gone: opening, completing the
// requests, resetting and being destroyed.
TEST_F(CanvasTest, WithoutAManagerNothingBreaks) {
    build();
    // Destroyed at once and not at the end of a frame, so the very next call already runs without
    // a manager.
    world->destroyImmediate(at("ParseManager"));
    canvas->ShowCrossPromo();
    canvas->HandleCompleteAllRequests(ParseManager::RequestResult::NO_EXCEPTION);
    frames(3);
    canvas->Reset();
    EXPECT_FALSE(active("CrossPromoScreen"));
    world->destroyImmediate(&canvas->gameObject());
    // Code that reaches the canvas through Instance relies on alive() being false once the canvas
    // is destroyed.
    EXPECT_FALSE(ph::alive(UICanvasMainScene::Instance));
}

// The banner needs two things: a load that ended without error, and a current screen that is the
// main menu or no tracker to ask. An error hides it even on the main menu.
TEST_F(CanvasTest, ThePopUpBannerShowsOnlyForAFullLoadOnTheMainMenu) {
    cacheGames(2);
    build();
    ph::GameObject* tracker = world->createObject("Tracker");
    auto* rooms = tracker->addComponent<AnalyticsTrackRooms>();
    struct Case {
        ParseManager::RequestResult result;
        const char* screen;  // nullptr: no tracker
        bool shows;
    } cases[] = {
        {ParseManager::RequestResult::NO_EXCEPTION, nullptr, true},
        {ParseManager::RequestResult::NO_EXCEPTION, "MainMenu", true},
        {ParseManager::RequestResult::NO_EXCEPTION, "GamePlay", false},
        {ParseManager::RequestResult::CONNECTION_ERROR, "MainMenu", false},
        {ParseManager::RequestResult::SERVER_ERROR, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen ? c.screen : "no tracker") + " " + std::to_string(int(c.result)));
        tracker->setActive(c.screen != nullptr);
        if (c.screen) rooms->currentScreen = c.screen;
        // The case without a tracker needs it gone, not just inactive, so it is destroyed here and
        // made again at the end of the round; otherwise both pointers would dangle in the next
        // case.
        if (!c.screen) world->destroyImmediate(tracker);
        canvas->HandleCompleteAllRequests(c.result);
        EXPECT_EQ(active("PopUpBanner"), c.shows);
        // Every go-to-main-screen event hides it.
        EventsManager::Instance().TriggerGoToMainScreen(false);
        EXPECT_FALSE(active("PopUpBanner"));
        if (!c.screen) {
            tracker = world->createObject("Tracker");
            rooms = tracker->addComponent<AnalyticsTrackRooms>();
        }
    }
    // A tap on the banner opens the cross-promo screen.
    canvas->HandleCompleteAllRequests(ParseManager::RequestResult::NO_EXCEPTION);
    // The tracker was made anew after the last case, so its screen is set and the load completed
    // once more. That is the pair which the table above shows to bring up the banner.
    rooms->currentScreen = "MainMenu";
    canvas->HandleCompleteAllRequests(ParseManager::RequestResult::NO_EXCEPTION);
    at("PopUpBanner/Banner")->getComponent<UIBannerCrossPromo>()->OnPointerClick();
    EXPECT_TRUE(active("CrossPromoScreen"));
}

// After a reset the existing icons are filled again before new ones are made, and new ones
// continue the numbering, so names and unique ids stay free of duplicates.
TEST_F(CanvasTest, IconsAreReusedAfterAResetAndNewOnesTakeTheNextIndex) {
    cacheGames(3);
    build();
    frames(4);
    auto* bottom = at("CrossPromoScreen/ScrollView/Container/Bottom");
    ASSERT_EQ(bottom->transform().childCount(), 3);
    // Writes records 0 to 2 again and adds 3 and 4. The manager already holds the old three, hence
    // the LoadLocalData below.
    cacheGames(5);
    auto* manager = at("ParseManager")->getComponent<ParseManager>();
    manager->LoadLocalData();
    // Frees the three icons for reuse. Without it they would still count as taken.
    canvas->screenCrossPromo->bottomContent->Reset();
    // Icons are filled from the local records even after a failed connection; only the pop-up
    // banner depends on the result.
    canvas->HandleCompleteAllRequests(ParseManager::RequestResult::CONNECTION_ERROR);
    // One call a frame, the first at once.
    EXPECT_EQ(bottom->transform().childCount(), 3);
    // The first call reused icon 0 at once. These frames reuse icons 1 and 2 and then make the
    // fourth, and one more frame makes the fifth.
    frames(3);
    EXPECT_EQ(bottom->transform().childCount(), 4);
    frames(1);
    ASSERT_EQ(bottom->transform().childCount(), 5);
    EXPECT_EQ(bottom->transform().child(3)->name(), "game_icon_3");
    EXPECT_EQ(bottom->transform().child(4)->gameObject().getComponent<UIIconCrossPromo>()->uniqueID, "game_icon_4");
    // None may still be free: all five must have been given a game, the three reused ones
    // included.
    for (UIIconCrossPromo* icon : canvas->screenCrossPromo->bottomContent->icons()) EXPECT_FALSE(icon->CanBeUsed());
}

TEST_F(CanvasTest, TheGateOpensAnIconsStorePageOnlyAfterTheRightAnswer) {
    cacheGames(3);
    build();
    frames(4);
    // Icon 1 belongs to the second cached game, number 3, which is why the store address expected
    // at the end is that of game3.
    auto* icon = at("CrossPromoScreen/ScrollView/Container/Bottom/game_icon_1")->getComponent<UIIconCrossPromo>();
    canvas->ShowCrossPromo();
    frames(3);
    icon->OnPointerClick();
    ASSERT_TRUE(active("ParentalGate"));
    // The gate does not know the store page itself. The canvas remembers the tapped icon until the
    // gate is passed, then forgets it.
    EXPECT_EQ(canvas->SelectedItem(), icon);
    auto* tryAgain = at("ParentalGate/MathBoard/TryAgain")->getComponent<ph::Text>();
    EXPECT_FALSE(tryAgain->enabled());
    // Wrong answers never add up to a pass, however many are given. The button is looked up again
    // each time because the right one can move with the new question.
    for (int i = 0; i < 5; ++i) {
        std::string before = board()->txtQuestion->text;
        answer(false)->OnPointerClick();
        EXPECT_TRUE(active("ParentalGate"));
        EXPECT_TRUE(tryAgain->enabled());
        EXPECT_FALSE(leftTheGame());
        (void)before;
    }
    // A button without "answer" in its id is no answer, right-looking or not.
    UITextButton* right = answer(true);
    // The flag isCorrect stays true, only the id changes. The tap must count neither as right nor
    // as wrong, so no new question comes and the same button can be used again below.
    right->uniqueID = "button_1";
    right->OnPointerClick();
    EXPECT_TRUE(active("ParentalGate"));
    EXPECT_FALSE(leftTheGame());
    // Only the "answer" part of the id matters; what follows it is free.
    right->uniqueID = "answer_x";
    right->OnPointerClick();
    EXPECT_FALSE(active("ParentalGate"));
    EXPECT_TRUE(logHas("storeURL: https://store.example.org/app?id=game3"));
    EXPECT_EQ(canvas->SelectedItem(), nullptr);

    // Passed with no icon selected, the gate only closes.
    ph::Log::clear();
    // The log was cleared just before, as the store line of the pass above would otherwise be
    // taken for a new one.
    canvas->ShowScreen(UIScreen::Type::ParentalControl);
    answer(true)->OnPointerClick();
    EXPECT_FALSE(active("ParentalGate"));
    EXPECT_FALSE(leftTheGame());
}

TEST_F(CanvasTest, AnswerButtonsAreLargeAndFarApart) {
    build();
    std::vector<ph::RectTransform*> rects;
    for (UITextButton* b : board()->txtBtnAnswers) rects.push_back(b->getComponent<ph::RectTransform>());
    ASSERT_EQ(rects.size(), 3u);
    for (size_t i = 0; i < rects.size(); ++i) {
        // The smaller side counts, so a wide but flat button fails.
        EXPECT_GE(std::min(rects[i]->size.x, rects[i]->size.y), 96);
        for (size_t j = i + 1; j < rects.size(); ++j) {
            // Free space between two edges: the distance of the centres less half of both widths.
            // Centres 300 apart with widths of 200 leave 100, which passes. Only x is compared, so
            // the buttons have to stand side by side.
            float gap = std::abs(rects[i]->transform().localPosition().x - rects[j]->transform().localPosition().x) -
                        (rects[i]->size.x + rects[j]->size.x) / 2;
            // Wider than a small finger: a tap between two answers hits neither.
            EXPECT_GE(gap, 96) << i << " and " << j;
        }
    }
}

// Taps every clickable thing of the canvas, over and over in every order the
// screens allow, and checks that a store page or a launch follows only a
// right answer of the gate.
TEST_F(CanvasTest, NothingLeavesTheGameWithoutARightAnswer) {
    // The first game is marked as installed, so the walk meets an installed game as well as ones
    // that are not.
    cacheGames(3, true);
    build();
    frames(4);
    canvas->HandleCompleteAllRequests(ParseManager::RequestResult::NO_EXCEPTION);  // the pop-up banner too
    frames(3);
    int passes = 0, leaves = 0;
    for (int round = 0; round < 12; ++round) {
        // A tap of the round before may have closed the screen, so it is opened again. Every
        // fourth round, starting with the first, also completes a load to bring the banner back.
        if (!active("CrossPromoScreen")) canvas->ShowCrossPromo();
        if (round % 4 == 0) canvas->HandleCompleteAllRequests(ParseManager::RequestResult::NO_EXCEPTION);
        frames(2);
        std::vector<std::pair<ph::GameObject*, std::function<void()>>> taps;
        // Both kinds of button are gathered, the canvas's own clickables and the engine's, so that
        // none escapes the walk. A new kind of clickable thing would have to be added here.
        for (UIClickable* c : canvas->gameObject().getComponentsInChildren<UIClickable>())
            taps.emplace_back(&c->gameObject(), [c] { c->OnPointerClick(); });
        for (ph::Button* b : canvas->gameObject().getComponentsInChildren<ph::Button>())
            taps.emplace_back(&b->gameObject(), [b] { b->click(); });
        ASSERT_FALSE(taps.empty());
        // A different start each round, so each button comes first now and then.
        std::rotate(taps.begin(), taps.begin() + static_cast<long>(round % taps.size()), taps.end());
        for (auto& [object, tap] : taps) {
            // The list is made once a round, but each tap can hide, show or destroy objects. What
            // can be tapped is therefore decided just before the tap.
            if (!ph::alive(object) || !object->activeInHierarchy()) continue;
            auto* text = object->getComponent<UITextButton>();
            // Read before the tap: afterwards the gate may be closed or show another question,
            // with the flag on another button.
            const bool rightAnswer = text && text->isCorrect && active("ParentalGate");
            // Cleared for each tap, so that a departure found below can be blamed on this very
            // button.
            ph::Log::clear();
            tap();
            // One frame gives work put off by the tap the chance to show up in the log before it
            // is judged.
            frames(1);
            if (leftTheGame()) {
                ++leaves;
                EXPECT_TRUE(rightAnswer) << "left the game from " << object->name;
            }
            passes += rightAnswer;
        }
    }
    // Without these two checks the walk could succeed by never opening the gate at all. The two
    // counts need not be equal, since a pass with no icon selected just closes the gate.
    EXPECT_GT(passes, 0) << "the walk never reached a right answer";
    EXPECT_GT(leaves, 0) << "the walk never left the game";
}

// ---------------------------------------------------------------- the side panel

TEST_F(CanvasTest, TheSidePanelSlidesByItsAnimatorStatesAndHidesAgainByItself) {
    // Builds a small animator by hand: show runs into endShow and hide into endHide, while the two
    // end states loop until told otherwise. The panel reads its own state from these names, so
    // they must match exactly.
    ph::GameObject* g = world->createObject("Panel");
    auto* anim = g->addComponent<ph::Animator>();
    for (const char* name : {"endHide", "show", "endShow", "hide"}) {
        ph::AnimState st;
        st.name = name;
        st.length = 0.4f;
        // rfind with position 0 tests whether the name starts with "end".
        st.loop = std::string(name).rfind("end", 0) == 0;
        st.next = std::string(name) == "show" ? "endShow" : std::string(name) == "hide" ? "endHide" : "";
        anim->states.push_back(st);
    }
    anim->defaultState = "endHide";
    auto* panel = g->addComponent<UICrossPromoPanel>();
    panel->anim = anim;
    panel->lastCrossPromo = world->createObject("Last");
    ph::GameObject* strip = world->createObject("Strip");
    // The x of 30 is there to be kept: the last check proves that moving the strip changes y
    // alone.
    strip->transform().setLocalPosition({30, 0, 0});
    panel->parentCrossPromo = &strip->transform();
    frames(1);

    panel->ShowOrHide();
    EXPECT_EQ(anim->currentState(), "show");
    EXPECT_FALSE(panel->lastCrossPromo->activeSelf());
    // Between states a call does nothing but cancel the pending one.
    panel->ShowOrHide();
    EXPECT_FALSE(panel->isInvoking("ShowOrHide"));
    EXPECT_EQ(anim->currentState(), "show");
    // 40 frames are about 0.67 s, enough for the 0.4 s of the show state to run out into endShow.
    frames(40);
    ASSERT_EQ(anim->currentState(), "endShow");
    panel->ShowOrHide();
    EXPECT_EQ(anim->currentState(), "hide");
    // Long enough for both the hide animation and the half second until the last-game entry
    // returns. The panel is then in endHide, from which it can be shown again.
    frames(40);
    EXPECT_TRUE(panel->lastCrossPromo->activeSelf()) << "the last-game entry comes back half a second later";

    // Shown again, it hides by itself 3 s later; a drag holds it, its end waits 3 s anew.
    panel->ShowOrHide();
    // Half a second: the show animation ends, while the 3 s wait for hiding still runs.
    frames(30);
    panel->OnDrag();
    // 200 frames are 3.3 s, more than the wait, so the panel would be gone by now if the drag had
    // not stopped it.
    frames(200);
    EXPECT_EQ(anim->currentState(), "endShow");
    panel->OnEndDrag();
    // 170 frames are 2.8 s, just short of the new wait. The 20 after them pass the mark at 180 but
    // stay within the 24 frames of the hide state, so it is still hide and not yet endHide.
    frames(170);
    EXPECT_EQ(anim->currentState(), "endShow");
    frames(20);
    EXPECT_EQ(anim->currentState(), "hide");

    // The strip moves in only with a network.
    ph::Network::setReachable(false);
    // With no network the call leaves the strip where it was, at y 0.
    panel->ShowAllCrossPromo();
    EXPECT_FLOAT_EQ(strip->transform().localPosition().y, 0);
    ph::Network::setReachable(true);
    panel->ShowAllCrossPromo();
    EXPECT_FLOAT_EQ(strip->transform().localPosition().y, UICrossPromoPanel::kShownY);
    panel->HideAllCrossPromo();
    EXPECT_FLOAT_EQ(strip->transform().localPosition().y, UICrossPromoPanel::kHiddenY);
    EXPECT_FLOAT_EQ(strip->transform().localPosition().x, 30);
}

// ---------------------------------------------------------------- the table gate of the in-game link

TEST_F(CanvasTest, TheLinksTableGateClosesOnlyOnTheRightAnswerOfAnAskingLink) {
    ph::GameObject* holder = world->createObject("Gates");
    ph::GameObject* g = world->createObject("LinkGate");
    g->transform().setParent(&holder->transform());
    auto* gate = g->addComponent<ParentalControl>();
    // Makes a text as a child of the gate, so it is shown and hidden with it. The fade below is no
    // child and has to be switched by the gate itself.
    auto label = [&](const std::string& name) {
        ph::GameObject* o = world->createObject(name);
        o->transform().setParent(&g->transform());
        return o->addComponent<ph::Text>();
    };
    gate->question = label("Q");
    gate->TryAgain = label("Try");
    gate->answer1 = label("A1");
    gate->answer2 = label("A2");
    gate->answer3 = label("A3");
    gate->Fade = world->createObject("Fade");
    // The gate registers itself as the instance, hides its object and makes its parent persistent
    // only once the world has run.
    frames(1);
    ASSERT_EQ(ParentalControl::Instance, gate);
    EXPECT_FALSE(g->activeSelf());
    EXPECT_TRUE(holder->persistent);

    // The asking link: any live one; the gate only keeps it.
    int asking = 0;
    // The pointer is really the address of an int, so the gate may test it for null but must not
    // read through it. A gate that calls into the link needs a real one here.
    auto* link = reinterpret_cast<OpenCrossMarketing*>(&asking);
    ParentalControl::ShowParentalControl(link);
    EXPECT_TRUE(logHas("SHOW parental control"));
    EXPECT_TRUE(gate->IsVisible());
    EXPECT_TRUE(g->activeSelf());
    EXPECT_TRUE(gate->Fade->activeSelf());
    // A question is laid out as two terms followed by three labels. The result counts from 0, or
    // is -1 if no label equals the sum.
    auto rightButton = [&]() -> int {
        const auto& q = *gate->shownQuestion();
        for (int i = 0; i < 3; ++i)
            if (q[2 + i] == q[0] + q[1]) return i;
        return -1;
    };
    auto click = [&](int i) {
        if (i == 0) gate->ClickedButton1();
        if (i == 1) gate->ClickedButton2();
        if (i == 2) gate->ClickedButton3();
    };
    for (int i = 0; i < 6; ++i) {
        // A copy, because the wrong answer replaces the question that is shown.
        auto before = *gate->shownQuestion();
        // The button after the right one, wrapping round: if 2 is right, 0 is tapped. Labels are
        // distinct, so this one is wrong.
        click((rightButton() + 1) % 3);
        EXPECT_TRUE(gate->IsVisible());
        EXPECT_TRUE(gate->TryAgain->gameObject().activeSelf());
        EXPECT_NE(*gate->shownQuestion(), before) << "the same question twice in a row";
    }
    click(rightButton());
    EXPECT_FALSE(gate->IsVisible());
    EXPECT_FALSE(g->activeSelf());
    EXPECT_FALSE(gate->Fade->activeSelf());
    EXPECT_TRUE(logHas("HIDE parental control"));

    // Without an asking link a right answer keeps it shown.
    ParentalControl::ShowParentalControl(nullptr);
    // The answer is right, yet with no link to answer to the gate stays open.
    click(rightButton());
    EXPECT_TRUE(gate->IsVisible());
}

// ---------------------------------------------------------------- scripted runs of the house

class HouseCrossPromo : public CacheTest {
protected:
    // Runs the real game as a process of its own on a script and returns the state it dumps at the
    // end. No run continues another: a test that goes further replays the longer script from the
    // start.
    nlohmann::json run(const std::string& script, const std::string& scene = "GamePlay") {
        writeAll(root / "script.txt", script);
        // Closes this process's settings first, so that the game opens the same data folder with
        // the saved records in it.
        ph::Settings::close();
        GameRun r = runGame("--scene " + scene + " --script " + shellQuoted((root / "script.txt").string()) +
                                " --dump " + shellQuoted((root / "dump.json").string()) + " --data-dir " +
                                shellQuoted(data.string()),
                            (root / "err.txt").string());
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        return nlohmann::json::parse(readAll(root / "dump.json"));
    }
    // False both for an inactive object and for one missing from the dump.
    static bool activeIn(const nlohmann::json& dump, const std::string& path) {
        const nlohmann::json* o = dumpObject(dump, path);
        return o && (*o)["activeInHierarchy"].get<bool>();
    }
    static bool logged(const nlohmann::json& dump, const std::string& part) {
        for (const auto& l : dump["log"])
            if (l.get<std::string>().find(part) != std::string::npos) return true;
        return false;
    }
    // The tap on the right (or a wrong) answer of the gate shown in a dump.
    static std::string tapAnswer(const nlohmann::json& dump, const std::string& board, bool right) {
        // Reads the wanted button off a dump and returns the script lines that tap it, or an empty
        // string if there is none. The dump must come from a run of the same script that the lines
        // are added to.
        for (int i = 1; i <= 3; ++i) {
            std::string path = board + "/Answer" + std::to_string(i);
            const nlohmann::json* o = dumpObject(dump, path);
            if (o && (*o)["fields"]["UITextButton"]["isCorrect"].get<bool>() == right)
                return "tap @" + path + "\nframes 2\n";
        }
        return "";
    }
    static constexpr const char* kCanvas = "CrossPromoCanvas";
};

TEST_F(HouseCrossPromo, TheInGameButtonOpensTheScreenAndAnIconsStorePageWaitsForTheRightAnswer) {
    for (int i = 0; i < 3; ++i) {
        CrossPromoGameItem r = sampleRecord(i + 2);
        r.crossMarketingData.serverIconURL = "";
        r.gamesIDData.storeURL = "https://store.example.org/app?id=game" + std::to_string(i + 2);
        r.gamesIDData.bundleID = "org.example.game" + std::to_string(i + 2);
        r.SaveData("game_icon_" + std::to_string(i));
    }
    const std::string board = std::string(kCanvas) + "/ParentalGate/MathBoard";
    // The five frames after the first tap give the screen time to fill before its top icon is
    // tapped.
    const std::string open = "wait 1\ntap @UI/MoreGames\nframes 5\n"
                             "tap @CrossPromoCanvas/CrossPromoScreen/ScrollView/Container/Top/Icon\nframes 2\n";
    nlohmann::json asked = run(open);
    EXPECT_TRUE(activeIn(asked, std::string(kCanvas) + "/CrossPromoScreen/ScrollView/Container/Middle"));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(activeIn(asked, std::string(kCanvas) + "/CrossPromoScreen/ScrollView/Container/Bottom/game_icon_" +
                                        std::to_string(i)));
    ASSERT_TRUE(activeIn(asked, board));
    EXPECT_FALSE(logged(asked, "storeURL:"));

    // The same run again (same seed, same question), now answered wrong, then right.
    std::string wrongTap = tapAnswer(asked, board, false);
    // An empty tap would just replay the opening, and the checks on the wrong answer would say
    // nothing about one.
    ASSERT_FALSE(wrongTap.empty());
    nlohmann::json wrong = run(open + wrongTap);
    EXPECT_TRUE(activeIn(wrong, board));
    EXPECT_TRUE((*dumpObject(wrong, board + "/TryAgain"))["fields"]["Text"]["enabled"].get<bool>());
    EXPECT_FALSE(logged(wrong, "storeURL:"));
    // The wrong tap asked a new question: the right button is read off the new dump.
    nlohmann::json passed = run(open + wrongTap + tapAnswer(wrong, board, true));
    EXPECT_FALSE(activeIn(passed, board));
    // The tapped top icon is the featured game, the first record, hence game2.
    EXPECT_TRUE(logged(passed, "storeURL: https://store.example.org/app?id=game2"));
}

TEST_F(HouseCrossPromo, WithoutCachedGamesTheScreenShowsOnlyItsBoard) {
    nlohmann::json dump = run("wait 1\ntap @UI/MoreGames\nframes 5\n");
    const std::string c = std::string(kCanvas) + "/CrossPromoScreen/ScrollView/Container/";
    EXPECT_TRUE(activeIn(dump, std::string(kCanvas) + "/CrossPromoScreen"));
    EXPECT_FALSE(activeIn(dump, c + "Top"));
    EXPECT_FALSE(activeIn(dump, c + "Middle"));
    // Index 1 is y: the position of the bottom part when nothing stands above it.
    EXPECT_EQ((*dumpObject(dump, c + "Bottom"))["localPosition"][1].get<float>(), -100);
    EXPECT_EQ(dumpObject(dump, c + "Bottom/game_icon_0"), nullptr);
}

TEST_F(HouseCrossPromo, TheMenusRemoveAdsGateTakesAWrongAnswerThenTheRightOne) {
    const std::string gate = "GateCanvas/StoreGate";
    const std::string open = "wait 1\ntap @UI/RemoveAds\nframes 2\n";
    nlohmann::json asked = run(open, "MainMenu");
    ASSERT_TRUE(activeIn(asked, gate));
    auto rightOf = [&](const nlohmann::json& d) {
        // The same layout as in the other table gate, two terms and three labels, here read from
        // the dumped field. The result counts from 1 to match the button names, so 0 is left to
        // mean none.
        const auto& q = (*dumpObject(d, gate))["fields"]["ParentalControlStore"]["lastQuestion"];
        for (int i = 0; i < 3; ++i)
            if (q[2 + i].get<int>() == q[0].get<int>() + q[1].get<int>()) return i + 1;
        return 0;
    };
    int right = rightOf(asked);
    ASSERT_GT(right, 0);
    // The next button, wrapping round: 1 leads to 2 and 3 to 1.
    std::string wrongTap = "tap @" + gate + "/Answer" + std::to_string(right % 3 + 1) + "\nframes 2\n";
    nlohmann::json wrong = run(open + wrongTap, "MainMenu");
    EXPECT_TRUE(activeIn(wrong, gate));
    EXPECT_TRUE(activeIn(wrong, gate + "/TryAgain"));
    // The right answer is taken from the second dump, since the wrong tap changed the question.
    // The replay repeats that tap and so arrives at the same one.
    nlohmann::json passed =
        run(open + wrongTap + "tap @" + gate + "/Answer" + std::to_string(rightOf(wrong)) + "\nframes 2\n", "MainMenu");
    EXPECT_FALSE(activeIn(passed, gate));
    // The fade lies beside the gate, not below it, so closing the gate does not hide it by itself.
    EXPECT_FALSE(activeIn(passed, "GateCanvas/Fade"));
}

}  // namespace
