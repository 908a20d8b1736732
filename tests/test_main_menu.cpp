// The main menu as the game's own scene file builds it: the background load
// of the play scene with its label and spinner, the play button, the store
// gate behind the remove-ads button, the back key, and the clearing of the
// registries before a fresh play scene. Last, the flow through the binary.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "characters/character.h"
#include "core/draggable_item.h"
#include "core/drop_regions.h"
#include "crosspromo/event_processor.h"
#include "platform/analytics.h"
#include "engine/anim/animator.h"
#include "platform/attribution.h"
#include "platform/build_settings.h"
#include "engine/scene/dump.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"
#include "engine/core/world.h"
#include "scenario_fixture.h"
#include "scene_folder.h"
#include "scenes/change_floor.h"
#include "scenes/gates.h"
#include "scenes/in_game_switch.h"
#include "scenes/main_menu.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using json = nlohmann::json;

namespace {

// One frame lasts a sixtieth of a second, so 30 frames make half a second and 120 make two. Waits
// counted in frames below follow from this, and changing the step changes them all.
constexpr float kDt = 1.0f / 60;

// A play scene small enough to load at once, with the play scene's switch.
json tinyPlayScene() {
    // House is the mark by which a test knows the play scene has opened. The scene holds no
    // characters, items or regions, so it puts nothing of its own into the registries that a test
    // expects to find empty.
    return json::array({
        {{"name", "House"}, {"components", json::array({{{"type", "SpriteRenderer"}, {"sprite", "kitchen/wall"}}})}},
        {{"name", "GameScene"}, {"components", json::array({{{"type", "GameScene"}}, {{"type", "InGameScenesSwitch"}}})}},
    });
}

// Each test gets a scene folder and a world of its own, but time, input, log, analytics and scene
// loading are reached through statics that outlive a test. The constructor therefore puts those in
// order before anything is opened.
class MenuTest : public ::testing::Test {
protected:
    // The load failure is taken and dropped here, so that one left by an earlier test is not read
    // as this test's. Installing new analytics does the same for counted events: the check for
    // exactly one MainMenu event depends on it.
    MenuTest() {
        ph::Time::reset();
        ph::Input::reset();
        ph::Log::clear();
        ph::SceneManager::takeLoadFailure();
        ph::Analytics::install(std::make_unique<ph::DesktopAnalytics>());
        folder.copyFromGame("scenes/MainMenu.json");
        folder.copyFromGame("templates/Publisher.json");  // the publisher's hooks the menu brings
        folder.copyFromGame("templates/CrossPromoCanvas.json");
        folder.scene("GamePlay", tinyPlayScene());
    }

    // The load puts the scene in place at once, and the frame after it gives the new objects their
    // first step before a test looks at them or taps.
    void open() {
        ph::SceneManager::loadSceneNow("MainMenu");
        frame();
    }
    // Input is opened for the frame before the world steps. Tests change the pointer or keys
    // between two calls, and the step inside the next call is the one that reacts to them.
    void frame() {
        ph::Input::beginFrame();
        world.step(kDt);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Past the title's intro, at whose end the menu starts preparing the play scene.
    ph::AsyncOperation& loading() {
        // The wait ends as soon as the menu has a load operation and gives up after 120 frames,
        // two seconds of game time. Callers need the menu open already, since its instance is used
        // straight away.
        for (int i = 0; i < 120 && !menu()->loadOperation(); ++i) frame();
        EXPECT_TRUE(menu()->loadOperation());
        return *menu()->loadOperation();
    }
    MainMenu* menu() const { return MainMenu::instance; }
    ph::GameObject* at(const std::string& path) const { return world.resolvePath(path); }
    // The path must exist here, whereas shown() takes a missing object as not shown. Ask shown()
    // when an object may be gone, as after a change of scene.
    ph::Text* text(const std::string& path) const { return at(path)->getComponent<ph::Text>(); }
    bool shown(const std::string& path) const { return at(path) && at(path)->activeInHierarchy(); }

    void press(ph::Vec2 p) {
        ph::Input::setPointer(p, true);
        frame();
    }
    void release(ph::Vec2 p) {
        ph::Input::setPointer(p, false);
        frame();
    }
    // The point is worked out once, before the press. The button may shrink while it is held, and
    // the release can open another scene in which the path no longer exists. A tap takes two
    // frames, one down and one up.
    void tap(const std::string& path) {
        ph::Vec2 p = ph::screenPointOf(*at(path));
        press(p);
        release(p);
    }
    // The whole line has to match; a part of it is not enough.
    bool logged(const std::string& line) const {
        const auto& l = ph::Log::lines();
        return std::find(l.begin(), l.end(), line) != l.end();
    }

    // The folder is declared before the world, so it is built first and destroyed last. The scene
    // files are there for as long as the world is.
    SceneFolder folder;
    ph::World world;
};

}  // namespace

TEST_F(MenuTest, LoadingLabelShowsWholePercentsAndGivesWayToTheReadyTwinklesAtNinetyPercent) {
    // A play scene that cannot load keeps the menu in its loading phase; the
    // test sets the progress the load reports.
    folder.write("scenes/GamePlay.json", R"({"objects": [{"name": "House", "components": [{"type": "Teapot"}]}]})");
    open();
    ph::AsyncOperation& op = loading();
    struct Step {
        float progress;
        const char* label;
    };
    // The last two steps tell cutting off from rounding: 0.899 is 89.9 percent and 0.8999 is
    // 89.99, and both must read 89%, where rounding would give 90%. All five lie below the
    // threshold, so the loading group stays up throughout.
    for (Step s : {Step{0, "0%"}, Step{0.25f, "25%"}, Step{0.5f, "50%"}, Step{0.899f, "89%"}, Step{0.8999f, "89%"}}) {
        SCOPED_TRACE(s.label);
        op.showProgress(s.progress);
        frames(3);
        EXPECT_EQ(text("UI/Loading/Percent")->text, s.label);
        EXPECT_TRUE(shown("UI/Loading"));
        EXPECT_FALSE(shown("UI/Ready"));
    }
    // Exactly 0.9 already counts as ready. The label is no longer written from then on, so it
    // keeps the 89% of the last step even though it is hidden.
    op.showProgress(0.9f);
    frames(3);
    EXPECT_FALSE(shown("UI/Loading")) << "hidden the moment the threshold is reached";
    EXPECT_TRUE(shown("UI/Ready"));
    EXPECT_EQ(text("UI/Loading/Percent")->text, "89%") << "never 90%";
    // Each turn sleeps for a millisecond of real time to let the worker run, then steps a frame in
    // which its result can be picked up. With 5000 turns the worker has at least five seconds
    // before the test gives up.
    for (int i = 0; i < 5000 && !op.isDone(); ++i) {  // the worker's verdict arrives on a later frame
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        frame();
    }
    EXPECT_TRUE(op.failed());
    // The message must name the file that failed. Taking it here also leaves nothing behind for a
    // later reader.
    EXPECT_THAT(ph::SceneManager::takeLoadFailure(), HasSubstr("scenes/GamePlay.json"));
    EXPECT_EQ(text("UI/Loading/Percent")->text, "89%");

    // The spinner turns on in both phases, 100 degrees a second.
    ph::Transform& spinner = at("UI/Loading/Spinner")->transform();
    float before = spinner.localRotation();
    frames(30);
    // Thirty frames are half a second, and half of 100 degrees is 50. Adding 360 before the
    // remainder copes with a turn past the full circle: from 340 to 30 is -310, plus 360 gives 50.
    // A spinner turning the other way would give 310 and fail.
    EXPECT_NEAR(std::fmod(spinner.localRotation() - before + 360.0f, 360.0f), 50.0f, 0.1f);

    auto* analytics = dynamic_cast<ph::DesktopAnalytics*>(&ph::Analytics::get());
    ASSERT_TRUE(analytics);
    // Hundreds of frames may have run by now, so this also shows that the event belongs to the
    // opening of the menu and is not sent again by later frames.
    EXPECT_EQ(std::count(analytics->events().begin(), analytics->events().end(), "MainMenu"), 1);
}

TEST_F(MenuTest, PlayPressedWhileLoadingClearsEveryRegistryAndOpensThePlayScene) {
    open();
    ph::AsyncOperation& op = loading();
    op.showProgress(0.4f);  // still counting, whatever the worker has done
    frames(2);
    // If the menu had already moved on to its ready phase, the tap below would test a different
    // case, so the test stops here.
    ASSERT_TRUE(shown("UI/Loading"));
    // Left over from an earlier visit of the play scene.
    ph::GameObject* junk = world.createObject("Junk");
    Character::Characters.push_back(junk->addComponent<Character>());
    DraggableItem::AllItems.push_back(junk->addComponent<DraggableItem>());
    DropRegions::AllRegions.push_back(&junk->transform());
    zDepthItem::AllItems.push_back(junk->addComponent<zDepthItem>());
    ChangeFloor::currentFloor = "Floor1";
    std::vector<bool> mainScreenEvents;
    // The token is the only handle for taking the listener off again. The listener writes into a
    // local vector by reference, so it must be removed before this test returns; put no fatal
    // assertion between here and the removal.
    auto token = Zephlo::EventsManager::Instance().OnGoToMainScreen.add([&](bool v) { mainScreenEvents.push_back(v); });
    // Cleared last before the tap, because the log is compared as a complete list further down and
    // lines from opening the menu would break it.
    ph::Log::clear();

    tap("UI/Play");

    Zephlo::EventsManager::Instance().OnGoToMainScreen.remove(token);
    EXPECT_EQ(world.sceneName, "GamePlay");
    EXPECT_TRUE(at("House"));
    // House present and the play button gone together show that the play scene replaced the menu
    // and was not added beside it.
    EXPECT_FALSE(at("UI/Play"));
    EXPECT_TRUE(Character::Characters.empty());
    EXPECT_TRUE(DraggableItem::AllItems.empty());
    EXPECT_TRUE(DropRegions::AllRegions.empty());
    EXPECT_TRUE(zDepthItem::AllItems.empty());
    EXPECT_EQ(ChangeFloor::currentFloor, "Floor0");
    // One event and no more, with the value false: a second call or a true would both fail.
    EXPECT_THAT(mainScreenEvents, ElementsAre(false));
    // The treasure box first, then the interstitial; then the play scene tidies the publisher's panels.
    EXPECT_THAT(ph::Log::lines(), ElementsAre("### SDK ShowRewardedVideoAd [\"\"]", "### SDK ShowInterstitialAd []",
                                              "### SDK ShowLoadingPanel [false]", "### SDK CanvasLog [false]"));
    EXPECT_EQ(ph::SceneManager::takeLoadFailure(), "");
}

TEST_F(MenuTest, PlayButtonShrinksWhilePressedAndSpringsBackOnlyIfPlayWasNotPressed) {
    open();
    // The order matters, since both rounds use the same button. The first ends with the animator
    // running and back in Idle; the second leaves the button shrunk with its animator off, which
    // would spoil a round after it.
    for (bool playPressed : {false, true}) {
        SCOPED_TRACE(playPressed ? "play already pressed" : "released off the button");
        // The flag is set by hand because a real click on play would leave the menu, and the
        // button could not be looked at afterwards.
        menu()->playPressed = playPressed;
        ph::GameObject* button = at("UI/Play");
        auto* animator = button->getComponent<ph::Animator>();
        press(ph::screenPointOf(*button));
        EXPECT_FALSE(animator->enabled());
        EXPECT_FLOAT_EQ(button->transform().localScale().x, PlayButton::kPressedScale);
        release({20, 20});  // off the button: no click, the scene stays
        ASSERT_EQ(world.sceneName, "MainMenu");
        if (playPressed) {
            // Ten more frames show that the button really stays shrunk, and is not merely late in
            // springing back.
            frames(10);
            EXPECT_FALSE(animator->enabled());
            EXPECT_FLOAT_EQ(button->transform().localScale().x, PlayButton::kPressedScale);
        } else {
            EXPECT_TRUE(animator->enabled());
            EXPECT_EQ(animator->currentState(), "PlayButtonScale");
            // The spring-back state is seen right after the release; half a second later it must
            // have run out into Idle by itself.
            frames(30);
            EXPECT_EQ(animator->currentState(), "Idle");
        }
    }
}

TEST_F(MenuTest, BackKeyQuitsFromTheMenuOpensTheInGameMenuInPlayAndQuitsWithItOpen) {
    open();
    // The id is kept as a number so the handler can be recognised after the scene change, when a
    // pointer would say nothing about whether it is still the same object.
    int backId = at("BackButton")->id();
    ph::Input::pressKey("escape");
    frame();
    ph::Input::releaseKey("escape");
    EXPECT_TRUE(world.quitRequested) << "in the menu";
    // The request is only a flag on the world, and stepping goes on here regardless. It has to be
    // lowered by hand before each next check, or an old request would pass for a new one.
    world.quitRequested = false;

    ph::SceneManager::loadSceneNow("GamePlay");
    frame();
    ASSERT_TRUE(at("BackButton"));
    EXPECT_EQ(at("BackButton")->id(), backId) << "the same handler serves the play scene";
    // The second frame runs with the key up, so that the next call is a fresh press and not the
    // same one still held. Two calls in a row thus count as two back presses.
    auto escape = [&] {
        ph::Input::pressKey("escape");
        frame();
        ph::Input::releaseKey("escape");
        frame();
    };
    escape();
    EXPECT_FALSE(world.quitRequested);
    ASSERT_TRUE(InGameScenesSwitch::instance);
    EXPECT_TRUE(InGameScenesSwitch::instance->InMenu);
    EXPECT_TRUE(logged("Load In Game Menu"));
    // The same key now gives the other result, because the first press left InMenu set. Nothing
    // may close the in-game menu between the two presses.
    escape();
    EXPECT_TRUE(world.quitRequested) << "with the in-game menu open";
    world.quitRequested = false;

    // Back in the menu the play scene's switch is gone, and the menu's own copy of the handler removed itself.
    ph::SceneManager::loadSceneNow("MainMenu");
    frames(2);
    EXPECT_EQ(world.findObjectsOfType<BackButton>().size(), 1u);
    EXPECT_EQ(InGameScenesSwitch::instance, nullptr);
    escape();
    EXPECT_TRUE(world.quitRequested);
}

TEST(StoreGateTable, SevenSmallSumsWithExactlyOneRightAnswerThatMovesBetweenButtons) {
    ph::World world;
    auto* gate = world.createObject("Gate")->addComponent<ParentalControlStore>();
    // A row holds the two summands first and then the three answers offered. A row of 3, 4, 6, 7,
    // 9 would ask 3+4 and have its right answer on the second button.
    const auto& table = gate->questionTable();
    ASSERT_EQ(table.size(), 7u);
    std::set<int> rightButtons;
    for (const auto& q : table) {
        SCOPED_TRACE(std::to_string(q[0]) + "+" + std::to_string(q[1]));
        EXPECT_TRUE(q[0] >= 1 && q[0] <= 7 && q[1] >= 1 && q[1] <= 7);
        EXPECT_LE(q[0] + q[1], 9);
        int right = 0;
        for (int b = 0; b < 3; ++b) {
            EXPECT_TRUE(q[2 + b] >= 0 && q[2 + b] <= 9);
            if (q[2 + b] == q[0] + q[1]) {
                ++right;
                rightButtons.insert(b);
            }
        }
        EXPECT_EQ(right, 1);
    }
    // The set gathers the button positions that were right in some row. More than one entry means
    // a child cannot pass by pressing the same button each time.
    EXPECT_GT(rightButtons.size(), 1u);
}

TEST_F(MenuTest, StoreGateOpensFromRemoveAdsAndOnlyTheRightAnswerPassesIt) {
    open();
    ASSERT_FALSE(shown("GateCanvas/StoreGate"));
    tap("UI/Restore");
    EXPECT_TRUE(logged("RestorePurchases Button Pressed"));
    EXPECT_FALSE(shown("GateCanvas/StoreGate"));

    tap("UI/RemoveAds");
    EXPECT_TRUE(logged("RemoveAds Button Pressed"));
    ParentalControlStore* gate = ParentalControlStore::instance;
    ASSERT_TRUE(gate);
    EXPECT_TRUE(shown("GateCanvas/StoreGate"));
    EXPECT_TRUE(shown("GateCanvas/Fade"));
    EXPECT_FALSE(shown("GateCanvas/StoreGate/TryAgain"));
    // A copy, because the wrong answer further down makes the gate draw another question, and the
    // old one is needed then for comparison.
    auto q = *gate->shownQuestion();
    EXPECT_EQ(text("GateCanvas/StoreGate/Question")->text, std::to_string(q[0]) + "+" + std::to_string(q[1]) + "=?");
    // Question and labels are read anew at each call, since both change after a wrong answer. With
    // 2+3 and labels 5, 4, 6, asking for right gives the first button and asking for wrong gives
    // the second. If none fits, the path comes back empty.
    auto buttonWith = [&](bool right) {
        for (int b = 1; b <= 3; ++b) {
            std::string path = "GateCanvas/StoreGate/Answer" + std::to_string(b);
            bool isSum = text(path + "/Label")->text == std::to_string((*gate->shownQuestion())[0] + (*gate->shownQuestion())[1]);
            if (isSum == right) return path;
        }
        return std::string();
    };

    tap(buttonWith(false));
    EXPECT_TRUE(shown("GateCanvas/StoreGate")) << "a wrong answer never closes the gate";
    EXPECT_TRUE(shown("GateCanvas/StoreGate/TryAgain"));
    EXPECT_NE(*gate->shownQuestion(), q) << "and asks another question";

    tap(buttonWith(true));
    EXPECT_FALSE(shown("GateCanvas/StoreGate"));
    EXPECT_FALSE(shown("GateCanvas/Fade"));
    EXPECT_EQ(world.sceneName, "MainMenu") << "passing the gate opens nothing";

    // Asked again, it starts without the try-again line; the close button leaves it too.
    tap("UI/RemoveAds");
    EXPECT_FALSE(shown("GateCanvas/StoreGate/TryAgain"));
    tap("GateCanvas/StoreGate/Close");
    EXPECT_FALSE(shown("GateCanvas/StoreGate"));
}

TEST_F(MenuTest, StoreGateNeverAsksTheSameQuestionTwiceInARowAndOutlivesTheMenu) {
    open();
    ParentalControlStore* gate = ParentalControlStore::instance;
    ASSERT_TRUE(gate);
    std::set<ParentalControlStore::Question> seen;
    // Empty before the first draw, so the first comparison holds for any question and fails only
    // if the gate shows none at all.
    std::optional<ParentalControlStore::Question> last;
    for (int i = 0; i < 300; ++i) {
        // Draws 0, 10, 20 and so on go through hiding and showing the gate, 30 in all; the other
        // 270 ask for a question directly. Both ways must remember the question before.
        if (i % 10 == 0) {
            gate->HideParentalControl();
            ParentalControlStore::ShowParentalControl("MainMenu");  // a later showing counts too
        } else {
            gate->GenerateQuestion();
        }
        ASSERT_NE(gate->shownQuestion(), last) << "draw " << i;
        last = gate->shownQuestion();
        seen.insert(*last);
    }
    EXPECT_EQ(seen.size(), 7u);

    int gateId = gate->gameObject().id();
    ph::SceneManager::loadSceneNow("GamePlay");
    ph::SceneManager::loadSceneNow("MainMenu");  // brings its own gate, which gives way
    frames(2);
    EXPECT_EQ(world.findObjectsOfType<ParentalControlStore>(true).size(), 1u);
    ASSERT_TRUE(ParentalControlStore::instance);
    // The surviving gate is the first one, and the static instance still points to it. The tap
    // that follows shows that the button of the newly loaded menu reaches this older gate.
    EXPECT_EQ(ParentalControlStore::instance->gameObject().id(), gateId);
    tap("UI/RemoveAds");
    EXPECT_TRUE(ParentalControlStore::instance->gameObject().activeInHierarchy());
}

TEST(StartUpPieces, AttributionGetsTheBuildKey) {
    ph::BuildSettings settings;
    settings.attributionDeveloperKey = "build-key";
    ph::BuildSettings::set(settings);
    ph::Attribution::install(std::make_unique<ph::DesktopAttribution>());
    ph::World world;
    // Settings and attribution have to be in place before this line: no frame is stepped, so the
    // key is handed over while the component is being added.
    world.createObject("StartUp")->addComponent<StartUp>();
    EXPECT_TRUE(dynamic_cast<ph::DesktopAttribution&>(ph::Attribution::get()).hasDeveloperKey());
}

// ---------------------------------------------------------------- through the binary

TEST_F(Scenario, FromTheMainMenuThePlayButtonOpensTheHouseAndTheBackKeyLeadsOut) {
    PlayResult menu = play("wait 1\nwait load\n", "--scene MainMenu");
    ASSERT_EQ(menu.exitCode, 0) << menu.stderrText;
    EXPECT_EQ(menu.dump["scene"], "MainMenu");
    // Both objects are checked before they are dereferenced below, so a missing one ends the test
    // with a message and not with a crash.
    ASSERT_TRUE(object(menu.dump, "UI/Loading") && object(menu.dump, "UI/Ready"));
    EXPECT_FALSE((*object(menu.dump, "UI/Loading"))["activeSelf"].get<bool>()) << "the play scene is ready";
    EXPECT_TRUE((*object(menu.dump, "UI/Ready"))["activeSelf"].get<bool>());
    EXPECT_FLOAT_EQ((*object(menu.dump, "MainMenu"))["fields"]["MainMenu"]["loadProgress"].get<float>(), 0.9f);

    // One script covers the whole way, with a dump written at each stop. The steps after the
    // second escape are there to be ignored: had they run, the final dump would lie a second or
    // more further on.
    PlayResult r = play("wait 1\nwait load\ntap @UI/Play\nwait 0.2\ndump " + (dir / "play.json").string() +
                            "\nkey escape\nwait 0.1\ndump " + (dir / "ingame.json").string() +
                            "\nkey escape\ntap @UI/Play\nwait 1\n",
                        "--scene MainMenu");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    json inPlay = json::parse(std::ifstream(dir / "play.json"));
    EXPECT_EQ(inPlay["scene"], "GamePlay");
    EXPECT_TRUE(object(inPlay, "Kitchen/Shelf/Shelf Top/Cup")) << "the house, built from the prepared scene";
    EXPECT_TRUE(object(inPlay, "BackButton")) << "the back key came along";
    json inGame = json::parse(std::ifstream(dir / "ingame.json"));
    EXPECT_FALSE(inGame["quit"].get<bool>());
    EXPECT_THAT(inGame["log"], Contains("Load In Game Menu"));
    EXPECT_TRUE(r.dump["quit"].get<bool>()) << "the second back press quits";
    // The second escape takes one frame, in which the game quits. If the in-game dump was made at
    // frame 200, the final one must say 201.
    EXPECT_EQ(r.dump["frame"], inGame["frame"].get<int>() + 1) << "nothing runs after quitting";
}
