// The publisher's hooks: the service buttons each publishing channel shows,
// the channel messages of the SDK's test tool, the treasure box from offer to
// reward, answers of the SDK that come late or after their scene went, the
// ad trigger components, the grown-ups gate in front of the ways out, and
// every hook reached in a headless run of the game.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "crosspromo/event_processor.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"
#include "game_binary.h"
#include "platform/build_settings.h"
#include "platform/sdk.h"
#include "scene_folder.h"
#include "scenes/gates.h"
#include "services/ad_triggers.h"
#include "services/channel.h"
#include "services/sdk_answers.h"
#include "services/treasure_box.h"

namespace fs = std::filesystem;
using json = nlohmann::json;
using ph::SdkChannel;
using ph::SdkOutcome;

namespace {

// The desktop SDK, with the answers a test chooses; answers can be held back
// and given later, as a real SDK does.
class ScriptedSdk : public ph::DesktopSdk {
public:
    std::optional<SdkOutcome> rewardAnswer = SdkOutcome::Granted;  // nullopt: held back
    // Answers not yet given, in the order they were asked for. An answer goes in as Granted and
    // nothing here sends it on; the test itself passes an entry to deliver when the SDK is meant
    // to reply.
    std::vector<ph::SdkResult> held;

    // The log line keeps the form that the counts look for: the name, then the arguments as
    // compact JSON, so one empty string reads [""] and no arguments at all read []. The line is
    // written before the answer is delivered, so an ad that is held back still counts as asked.
    void ShowRewardedVideoAd(const ph::SdkArgs& args) override {
        ph::Log::line("### SDK ShowRewardedVideoAd " + json(args).dump());
        if (rewardAnswer)
            deliver({"ShowRewardedVideoAd", *rewardAnswer});
        else
            held.push_back({"ShowRewardedVideoAd", SdkOutcome::Granted});
    }
};

// Counts lines, not occurrences: a line holding the part twice adds one. A part that ends in its
// argument list, such as "### SDK Init []", matches only that call form, while a bare name matches
// the call with whatever arguments it had.
int count(const std::string& part) {
    const auto& lines = ph::Log::lines();
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

// Base of the in-process tests. It owns one world and steps it by hand at a fixed 60 frames a
// second. Time, input, log, SDK, waiting answers and build settings are shared by the whole
// process, so the constructor and destructor put them back between tests.
class Hooks : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60;

    Hooks() {
        ph::Time::reset();
        ph::Input::reset();
        ph::Log::clear();
        SdkAnswers::reset();
        auto s = std::make_unique<ScriptedSdk>();
        // The raw pointer has to be taken before the move, since s is empty afterwards. It stays
        // good only until the next install replaces this SDK.
        sdk = s.get();
        ph::Sdk::install(std::move(s));
    }
    // The world goes first, so that components shutting down still find the scripted SDK in place.
    // Then the answers still waiting are dropped, a plain desktop SDK takes over, and the build
    // settings return to their defaults, so that a channel loaded by one test can't choose the
    // buttons of the next.
    ~Hooks() override {
        world.reset();
        SdkAnswers::reset();
        ph::Sdk::install(std::make_unique<ph::DesktopSdk>());
        ph::BuildSettings::set({});
    }

    void frame() {
        ph::Input::beginFrame();
        world->step(kDt);
    }
    void wait(float seconds) {
        // The half rounds to the nearest whole frame, as the float division may land just under
        // it: 1.05 seconds at 1/60 is 63 frames, and plain truncation could make it 62.
        for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5f); i < n; ++i) frame();
    }
    // An object woken once `fill` has set its components up.
    template <class F>
    ph::GameObject* make(const std::string& name, ph::Transform* parent, F fill) {
        // The fields must be in place before activate, because components act on them as they
        // wake. A channel holder, for example, needs its platform set by then.
        ph::GameObject* g = world->createObject(name, parent, true);
        fill(*g);
        world->activate(g);
        return g;
    }
    ph::GameObject* queue() {
        return make("Queue", nullptr, [](ph::GameObject& g) { g.addComponent<Zephlo::EventProcessor>(); });
    }

    // Not owned: the installed SDK belongs to ph::Sdk. A test that installs another one must point
    // this at the new one too.
    ScriptedSdk* sdk = nullptr;
    std::unique_ptr<ph::World> world = std::make_unique<ph::World>();
};

// ---------------------------------------------------------------- channels

struct ChannelCase {
    const char* name;
    SdkChannel channel;
    // Matters in the table for Hw alone: without it the clear button shows ("pc"), with it only
    // privacy does ("p").
    bool rongYao;
    const char* shown;  // letters p s m c of the buttons shown; "keep" leaves them as they were
};

// GoogleTest finds this by argument lookup when it prints a parameter. Without it the case would
// be printed as raw bytes, pointers included, which differ from run to run.
void PrintTo(const ChannelCase& c, std::ostream* os) { *os << c.name; }

class ChannelButtons : public Hooks, public ::testing::WithParamInterface<ChannelCase> {
protected:
    // The channel holder, then the buttons as a scene leaves them before
    // any channel chose: privacy and more shown, service and clear hidden.
    void build(std::optional<SdkChannel> channel, bool rongYao = false) {
        // The holder is made before the buttons' manager, so a channel is there to be read when
        // the manager wakes. An empty channel would leave the component's own default platform.
        make("Publisher", nullptr, [&](ph::GameObject& g) {
            auto* t = g.addComponent<AutoTester>();
            if (channel) t->platform = *channel;
            t->isRongYao = rongYao;
        });
        ph::GameObject* holder = world->createObject("Buttons");
        for (const char* n : {"Privacy", "Service", "More", "Clean"}) {
            ph::GameObject* b = world->createObject(n, &holder->transform());
            b->addComponent<ph::Button>();
            // This starting state is what a "keep" case must still show at the end: the letters
            // "pm".
            b->setActive(std::string(n) == "Privacy" || std::string(n) == "More");
        }
        make("Service Buttons", nullptr, [&](ph::GameObject& g) {
            auto* m = g.addComponent<APKManager>();
            m->privacy = world->find("Buttons/Privacy");
            m->service = world->resolvePath("Buttons/Service");
            m->more = world->find("Buttons/More");
            m->clean = world->resolvePath("Buttons/Clean");
        });
        frame();
    }
    // The letters come out in the fixed order p, s, m, c, so expected strings must be written that
    // way: "psm" can match, "pms" never would. All four buttons must exist, as the lookup isn't
    // checked.
    std::string shown() const {
        std::string out;
        // The first entry names std::pair to settle the element type of the list; the bare braces
        // after it give the compiler nothing to deduce from.
        for (auto [path, letter] : {std::pair{"Buttons/Privacy", 'p'}, {"Buttons/Service", 's'}, {"Buttons/More", 'm'},
                                    {"Buttons/Clean", 'c'}})
            if (world->resolvePath(path)->activeSelf()) out += letter;
        return out;
    }
};

TEST_P(ChannelButtons, EachChannelShowsItsButtonsAndAnUnhandledOneKeepsThemAndSaysSo) {
    const ChannelCase& c = GetParam();
    build(c.channel, c.rongYao);
    // For an unhandled channel the buttons stay as build left them and one line says so. The
    // channel is still handed to the SDK, so the last check expects one SetCurrentChannel in every
    // case, handled or not.
    bool keep = std::string(c.shown) == "keep";
    EXPECT_EQ(shown(), keep ? "pm" : c.shown);
    EXPECT_EQ(count("不支持自动设置的平台 :" + ph::sdkChannelName(c.channel)), keep ? 1 : 0);
    EXPECT_EQ(count("### SDK SetCurrentChannel [\"" + ph::sdkChannelName(c.channel) + "\"]"), 1);
}

// The last case casts a bare number to the enum, to cover a channel value the buttons have no rule
// for. The case names become test names, so they must be unique and made of letters and digits,
// which is why the two Hw cases differ.
INSTANTIATE_TEST_SUITE_P(
    Table, ChannelButtons,
    ::testing::Values(ChannelCase{"Hw", SdkChannel::Hw, false, "pc"}, ChannelCase{"HwHonor", SdkChannel::Hw, true, "p"},
                      ChannelCase{"Oppo", SdkChannel::Oppo, false, "psm"},
                      ChannelCase{"Vivo", SdkChannel::Vivo, false, "ps"}, ChannelCase{"Xm", SdkChannel::Xm, false, "p"},
                      ChannelCase{"Google", SdkChannel::Google, false, "keep"},
                      ChannelCase{"HwOverseas", SdkChannel::HwOverseas, false, "keep"},
                      ChannelCase{"Toutiao", SdkChannel::Toutiao, false, "keep"},
                      ChannelCase{"Unnamed110", static_cast<SdkChannel>(110), false, "keep"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every round builds a scene that asks for Oppo, whose buttons are "psm", so any other result
// comes from the settings file. A readable file with an unknown name doesn't fall back to Oppo:
// the buttons keep "pm" and one line is logged. A file that fails to load leaves the scene's
// choice, and the channel of the round before doesn't linger either.
TEST_F(ChannelButtons, TheBuildSettingsChannelWinsAndAnUnknownOrMalformedOneChangesNothing) {
    // The process id keeps test processes running side by side from writing over each other's
    // file.
    fs::path file = fs::temp_directory_path() / ("playhouse-channel-" + std::to_string(::getpid()) + ".json");
    struct Case {
        const char* settings;
        bool loads;
        std::string shown;
        int unknownLines;
    } cases[] = {
        {R"({"sdk_channel": "Vivo"})", true, "ps", 0},
        {R"({"sdk_channel": "Hw", "sdk_channel_honor": true})", true, "p", 0},
        {R"({"sdk_channel": "Huawei"})", true, "pm", 1},
        {R"({"sdk_channel": 104, "sdk_channel_honor": "yes"})", false, "psm", 0},  // the scene's Oppo stays
        {R"({"sdk_channel": )", false, "psm", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        // Assigning a new world directly would create it while the old one is still alive, hence
        // the separate reset first.
        world.reset();  // one world at a time
        world = std::make_unique<ph::World>();
        ph::Log::clear();
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before load reads it.
        std::ofstream(file) << c.settings;
        EXPECT_EQ(ph::BuildSettings::load(file.string()), c.loads);
        build(SdkChannel::Oppo);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(count("unknown channel"), c.unknownLines);
        EXPECT_EQ(count("不支持自动设置的平台"), 0);
    }
    fs::remove(file);
}

// A message is a channel, '#', and a true or false for the honor flag. The cases show that the
// flag is required, that its letter case doesn't matter, that a channel may be given by number
// (102 gives Oppo's buttons), and that further parts are ignored.
TEST_F(ChannelButtons, TheTestToolsMessageSetsTheChannelAndABadOneChangesNothing) {
    // Google is unhandled, so the buttons start at "pm". The cases share this one scene and the
    // bad messages come first; after an accepted one, a rejected message would have to show that
    // one's buttons instead.
    build(SdkChannel::Google);
    ASSERT_EQ(shown(), "pm");
    struct Case {
        const char* msg;
        bool ok;
        const char* shown;
    } cases[] = {
        {"Vivo", false, "pm"},       {"Huawei#True", false, "pm"}, {"Vivo#yes", false, "pm"},
        {"Vivo#false", true, "ps"},  {"Hw#TRUE", true, "p"},       {"102#False#extra", true, "psm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        EXPECT_EQ(AutoTester::Instance()->Receiver(c.msg), c.ok);
        EXPECT_EQ(shown(), c.shown);
    }
    // Refresh hands the channel to the SDK and starts its ad component each time.
    EXPECT_EQ(count("### SDK Init []"), 3);
    // Parts are joined with '#', and a '#' inside a part is written as a backslash and an x, so
    // that it can't be taken for a separator: a#b becomes a\xb. The empty third part leaves just
    // the closing '#'.
    EXPECT_EQ(AutoTester::MakeMsg({"Oppo", "a#b", ""}), "Oppo#a\\xb#");
    auto back = AutoTester::ParseMsg(AutoTester::MakeMsg({"Xm", "True"}));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->first, SdkChannel::Xm);
    EXPECT_TRUE(back->second);
}

TEST_F(ChannelButtons, ASecondHolderFromAVisitedSceneLeavesTheFirstInCharge) {
    build(SdkChannel::Vivo);
    AutoTester* first = AutoTester::Instance();
    make("Publisher 2", nullptr, [](ph::GameObject& g) { g.addComponent<AutoTester>()->platform = SdkChannel::Xm; });
    // The second holder is looked for only after a frame has passed, which gives its removal time
    // to take effect.
    frame();
    EXPECT_EQ(AutoTester::Instance(), first);
    EXPECT_EQ(world->find("Publisher 2"), nullptr);
    EXPECT_EQ(count("### SDK SetCurrentChannel [\"Xm\"]"), 0);
}

// ---------------------------------------------------------------- treasure box

class TreasureFlow : public Hooks {
protected:
    // Sets up the queue, a box that offers after 1 second and then every 100, and a bar of 10
    // whose half, 5, triggers the reward. The slider and manager pointers lead into this world, so
    // they are stale once it is reset, until build runs again.
    void build(bool persistentQueue = true) {
        ph::GameObject* q = queue();
        if (persistentQueue) ph::SceneManager::dontDestroyOnLoad(q);
        make("Box", nullptr, [&](ph::GameObject& g) {
            auto* box = g.addComponent<TreasureBox>();
            box->boxEnabled = true;
            box->boxFirstTime = 1;
            box->boxRepeatTime = 100;
            ph::GameObject* panel = world->createObject("Panel", &g.transform());
            ph::GameObject* bar = world->createObject("Bar", &panel->transform());
            slider = bar->addComponent<ph::Slider>();
            manager = panel->addComponent<TreasureBoxManager>();
            manager->BoxSlider = slider;
            manager->MaxValue = 10;
            // With no drain the bar holds exactly what a test puts in, so the checks around the
            // halfway mark don't depend on how many frames pass. The drain test sets a speed of
            // its own.
            manager->LostSpeed = 0;
            box->boxPanel = panel;
        });
        frame();
    }
    bool panelShown() const { return manager->gameObject().activeSelf(); }

    ph::Slider* slider = nullptr;
    TreasureBoxManager* manager = nullptr;
};

TEST_F(TreasureFlow, OfferedShownFilledToHalfThenTheRewardAsked) {
    build();
    EXPECT_FALSE(panelShown());
    // 63 frames, just past the first offer at 1 second.
    wait(1.05f);
    EXPECT_EQ(count("### SDK BaoXiang []"), 1);
    frame();  // the offer comes through the queue
    ASSERT_TRUE(panelShown());
    EXPECT_FALSE(manager->isFinish());
    // Each click adds 1, so four clicks and 0.9 make 4.9, just short of 5. The 0.1 below brings
    // the bar to half exactly, which is enough.
    for (int i = 0; i < 4; ++i) manager->OnClickOpenBox();
    TreasureBoxManager::IncreaseSliderValue(slider, 0.9f);
    frame();
    EXPECT_TRUE(panelShown()) << "4.9 of 10 is not half";
    TreasureBoxManager::IncreaseSliderValue(slider, 0.1f);
    frame();
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(manager->isFinish());
    EXPECT_EQ(count("### SDK ShowRewardedVideoAd [\"\"]"), 1);
    // The bar is still at half during these 30 frames, so a manager that only compared the value
    // each frame would ask again and again.
    wait(0.5f);
    EXPECT_EQ(count("### SDK ShowRewardedVideoAd"), 1) << "asked once per opening";
}

TEST_F(TreasureFlow, AGrantedRewardSaysSoARefusedOneChangesNothing) {
    for (SdkOutcome outcome : {SdkOutcome::Granted, SdkOutcome::Refused, SdkOutcome::Failed}) {
        SCOPED_TRACE(ph::sdkOutcomeName(outcome));
        world.reset();  // one world at a time
        world = std::make_unique<ph::World>();
        // The clock starts over with the new world, so that each outcome gets its first offer at
        // the same moment.
        ph::Time::reset();
        ph::Log::clear();
        auto fresh = std::make_unique<ScriptedSdk>();  // no toast left from the last case
        sdk = fresh.get();
        ph::Sdk::install(std::move(fresh));
        sdk->rewardAnswer = outcome;
        build();
        wait(1.1f);
        ASSERT_TRUE(panelShown());
        TreasureBoxManager::IncreaseSliderValue(slider, 6);
        // Two frames are needed: in the first the manager sees 6 of 10 and asks, and the answer,
        // though given at once, comes round through the queue.
        frame();
        frame();
        ASSERT_TRUE(manager->lastReward());
        EXPECT_EQ(*manager->lastReward(), outcome);
        bool granted = outcome == SdkOutcome::Granted;
        EXPECT_EQ(ph::Sdk::toastText(), granted ? TreasureBoxManager::kRewardToast : "");
        EXPECT_FALSE(panelShown());
        // The next offer opens a fresh bar either way.
        wait(100);
        // About 101.1 seconds have now been stepped. The first offer came near 1 second and the
        // repeat time is 100, so the second has just arrived.
        EXPECT_TRUE(panelShown());
        EXPECT_FALSE(manager->isFinish());
        EXPECT_EQ(slider->value(), 0);
    }
}

TEST_F(TreasureFlow, TheBarDrainsWhileShownAndStopsWhenThePanelCloses) {
    build();
    wait(1.1f);
    manager->LostSpeed = 2;
    // 4 stays under the half of 5, so no reward is asked and the panel remains open to drain. At 2
    // a second, one second leaves about 2; the tolerance of 0.1 covers a frame or so, at 0.033
    // each.
    TreasureBoxManager::IncreaseSliderValue(slider, 4);
    wait(1);
    EXPECT_NEAR(slider->value(), 2, 0.1f);
    manager->Close();
    frame();
    float left = slider->value();
    wait(1);
    EXPECT_EQ(slider->value(), left);
    // Three more seconds at this speed would take 6, far more than is left, so a drain still
    // running while hidden would show.
    wait(3);
    EXPECT_EQ(slider->value(), left) << "never below nothing, never draining hidden";
}

TEST_F(TreasureFlow, AnswersAfterTheAskersSceneWentTouchNothing) {
    SceneFolder folder;
    folder.scene("Other", json::array({{{"name", "Marker"}}}));
    // Emptying the optional makes the SDK hold its answer, so the scene can change between the
    // question and the reply.
    sdk->rewardAnswer.reset();  // the SDK answers later
    // The asker belongs to the scene; the queue stays.
    ph::GameObject* q = queue();
    // The queue has to outlive the scene: it is what brings the late answer to the main loop,
    // where the missing asker is noticed.
    ph::SceneManager::dontDestroyOnLoad(q);
    ph::GameObject* panel = make("Panel", nullptr, [&](ph::GameObject& g) {
        slider = g.addComponent<ph::Slider>();
        manager = g.addComponent<TreasureBoxManager>();
        manager->BoxSlider = slider;
        manager->LostSpeed = 0;
    });
    (void)panel;
    frame();
    TreasureBoxManager::IncreaseSliderValue(slider, 5);
    frame();
    ASSERT_EQ(sdk->held.size(), 1u);
    // This destroys the panel, so slider and manager must not be used from here on.
    ph::SceneManager::loadSceneNow("Other");
    frame();
    ASSERT_TRUE(world->find("Marker"));
    // From the SDK's own thread, as a real one answers.
    std::thread([r = sdk->held.front()] { ph::Sdk::deliver(r); }).join();
    frame();
    EXPECT_EQ(count("came after its asker was gone; ignored"), 1);
    EXPECT_EQ(ph::Sdk::toastText(), "");
    // The late answer also used up its entry in the waiting list, so the next one finds nobody
    // waiting and takes the other path.
    EXPECT_EQ(SdkAnswers::waiting(), 0u);
    // An answer nobody waits for (the play button's, say) is only logged.
    ph::Sdk::deliver({"ShowRewardedVideoAd", SdkOutcome::Granted});
    frame();
    EXPECT_EQ(count("nothing waits for it"), 1);
}

TEST_F(TreasureFlow, ALateAnswerFromAnotherThreadReachesAnAskerStillThere) {
    sdk->rewardAnswer.reset();
    build();
    wait(1.1f);
    TreasureBoxManager::IncreaseSliderValue(slider, 5);
    frame();
    ASSERT_EQ(sdk->held.size(), 1u);
    // The thread gets its own copy of the result, and the join makes sure the answer has been
    // handed in before the checks go on. What follows then depends on the frame alone, not on
    // thread timing.
    std::thread([r = sdk->held.front()] { ph::Sdk::deliver(r); }).join();
    EXPECT_FALSE(manager->lastReward()) << "not inside the SDK's thread";
    frame();
    ASSERT_TRUE(manager->lastReward());
    EXPECT_EQ(ph::Sdk::toastText(), TreasureBoxManager::kRewardToast);
}

TEST_F(TreasureFlow, TheFirstBoxServesTheRunAndALaterOneOffersNothing) {
    build();
    make("Box 2", nullptr, [](ph::GameObject& g) {
        auto* b = g.addComponent<TreasureBox>();
        b->boxEnabled = true;
        b->boxFirstTime = 1;
    });
    // 66 frames take both boxes past their first second, so a second box that was working would
    // have raised the count to 2.
    wait(1.1f);
    EXPECT_EQ(count("### SDK BaoXiang []"), 1);
    EXPECT_EQ(TreasureBox::Instance(), world->find("Box")->getComponent<TreasureBox>());
}

// ---------------------------------------------------------------- ad triggers

TEST_F(Hooks, AdButtonsAskOnEveryClickAndLetGoOfTheButtonWhenTheyGo) {
    // Both kinds of button make the same SDK call, so one set of checks serves both. The log is
    // cleared each round to keep the count at that round's two clicks.
    for (bool black : {false, true}) {
        ph::Log::clear();
        ph::GameObject* g = make("Button", nullptr, [&](ph::GameObject& o) {
            o.addComponent<ph::Button>();
            if (black)
                o.addComponent<BlackADBtn>();
            else
                o.addComponent<ADBtn>();
        });
        auto* b = g->getComponent<ph::Button>();
        b->click();
        b->click();
        EXPECT_EQ(count("### SDK ShowInterstitialAd []"), 2);
        world->destroy(g);
        frame();
        EXPECT_EQ(b->listenerCount(), 0u);
    }
    // Without a button nothing is asked.
    make("Bare", nullptr, [](ph::GameObject& o) { o.addComponent<ADBtn>(); });
    // Still the two clicks of the last round, as the log was not cleared since: the component
    // without a button added nothing.
    EXPECT_EQ(count("### SDK ShowInterstitialAd []"), 2);
}

TEST_F(Hooks, ShowAdAsksEachTimeItsObjectShows) {
    ph::GameObject* g = make("Moment", nullptr, [](ph::GameObject& o) {
        o.addComponent<ShowAD>();
        o.addComponent<ShowBlackAd>();
    });
    // One from each of the two components as the object wakes. Hiding it asks for nothing and
    // showing it again adds one each, which makes 4.
    EXPECT_EQ(count("### SDK ShowInterstitialAd []"), 2);
    g->setActive(false);
    g->setActive(true);
    EXPECT_EQ(count("### SDK ShowInterstitialAd []"), 4);
}

// ---------------------------------------------------------------- the gate before a way out

class WayOut : public Hooks {
protected:
    // The store gate with its three answer buttons, and the service buttons.
    void build(bool withGate = true) {
        if (withGate) {
            make("GateCanvas", nullptr, [&](ph::GameObject& canvas) {
                ph::GameObject* g = world->createObject("StoreGate", &canvas.transform());
                gate = g->addComponent<ParentalControlStore>();
                ph::Text* labels[3];
                for (int i = 0; i < 3; ++i) {
                    ph::GameObject* b = world->createObject("Answer" + std::to_string(i + 1), &g->transform());
                    auto* button = b->addComponent<ph::Button>();
                    // The answer buttons reach the gate by method name, ClickedButton1 to
                    // ClickedButton3, so those names must match the gate's methods.
                    button->target = g;
                    button->method = "ClickedButton" + std::to_string(i + 1);
                    labels[i] = world->createObject("Label", &b->transform())->addComponent<ph::Text>();
                }
                gate->answer1 = labels[0];
                gate->answer2 = labels[1];
                gate->answer3 = labels[2];
            });
        }
        make("Publisher", nullptr, [](ph::GameObject& g) { g.addComponent<AutoTester>()->platform = SdkChannel::Oppo; });
        make("Service Buttons", nullptr, [&](ph::GameObject& g) {
            auto* m = g.addComponent<APKManager>();
            // Pairs each field of APKManager with its button's name through a pointer to member,
            // so that one loop can create the button and store it.
            for (auto [field, name] : {std::pair{&APKManager::privacy, "Privacy"}, {&APKManager::service, "Service"},
                                       {&APKManager::more, "More"}, {&APKManager::clean, "Clean"}}) {
                ph::GameObject* b = world->createObject(name, &g.transform());
                b->addComponent<ph::Button>();
                m->*field = b;
            }
        });
        frame();
    }
    ph::Button* button(const std::string& path) { return world->resolvePath(path)->getComponent<ph::Button>(); }
    // Answers the shown question right (or wrong).
    void answer(bool right) {
        // On failure this leaves only the helper, not the test that called it.
        ASSERT_TRUE(gate->shownQuestion());
        const auto& q = *gate->shownQuestion();
        // The question holds two numbers to add, then the three answers offered. With 3, 4, 6, 7,
        // 9 the sum is 7, so a right answer clicks Answer2 and a wrong one Answer1. The return
        // keeps it to one click, since a wrong answer usually has two candidates.
        for (int i = 0; i < 3; ++i)
            if ((q[static_cast<size_t>(2 + i)] == q[0] + q[1]) == right) {
                button("GateCanvas/StoreGate/Answer" + std::to_string(i + 1))->click();
                return;
            }
    }
    bool gateShown() const { return gate->gameObject().activeSelf(); }

    ParentalControlStore* gate = nullptr;
};

TEST_F(WayOut, EachServiceButtonCallsTheSdkOnlyAfterTheRightAnswer) {
    build();
    struct Case {
        const char* button;
        const char* call;
    } cases[] = {{"Service Buttons/Privacy", "PrivacyPolicy"},
                 {"Service Buttons/Service", "ContactCustomerService"},
                 {"Service Buttons/More", "MoreWonderful"},
                 {"Service Buttons/Clean", "CleanPackageData"}};
    // Clean is tried as well, although Oppo's buttons leave it out: click() is called on the
    // component directly, so it works whether or not the button is shown.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        std::string line = std::string("### SDK ") + c.call + " []";
        button(c.button)->click();
        EXPECT_TRUE(gateShown());
        answer(false);
        frame();
        EXPECT_TRUE(gateShown());
        EXPECT_EQ(count(line), 0);
        answer(true);
        EXPECT_FALSE(gateShown());
        // Checked before a frame passes, as the call is made within the click itself. The count
        // after the next frame shows that it isn't made a second time.
        EXPECT_EQ(count(line), 1);
        frame();
        EXPECT_EQ(count(line), 1);
    }
}

TEST_F(WayOut, AGateClosedWithoutAnAnswerForgetsTheWayOut) {
    build();
    button("Service Buttons/More")->click();
    gate->HideParentalControl();  // the gate's close button
    frame();
    // The same gate, asked later by the remove-ads button, opens nothing of ours.
    ParentalControlStore::ShowParentalControl("MainMenu");
    // A right answer is what would set off a way out left over from the closed gate, so it is the
    // one to give here.
    answer(true);
    frame();
    EXPECT_EQ(count("### SDK MoreWonderful"), 0);
    for (const char* n : {"Answer1", "Answer2", "Answer3"})
        EXPECT_EQ(button(std::string("GateCanvas/StoreGate/") + n)->listenerCount(), 0u);
}

TEST_F(WayOut, WithoutAGateNothingLeavesTheGame) {
    // gate stays null in this test, so answer and gateShown can't be used.
    build(false);
    button("Service Buttons/Privacy")->click();
    frame();
    EXPECT_EQ(count("### SDK PrivacyPolicy"), 0);
    EXPECT_EQ(count("no grown-ups gate here"), 1);
}

// ---------------------------------------------------------------- headless runs of the game

struct GameLog {
    json dump;
    std::vector<std::string> log;
    // Looks for a part of a line, as count does, but in the log dumped by a separate run of the
    // game.
    bool has(const std::string& part) const {
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
};

// Runs the game as its own process on a script and reads back its dump. The folder name joins the
// run's name and the process id, so runs don't share files.
GameLog runScript(const std::string& name, const std::string& script, const std::string& env) {
    fs::path dir = fs::temp_directory_path() / ("playhouse-hooks-" + name + "-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "run.txt") << script;
    GameRun r = runGame("--scene MainMenu --script " + shellQuoted((dir / "run.txt").string()) + " --dump " +
                            shellQuoted((dir / "dump.json").string()),
                        (dir / "err.txt").string(), env);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    GameLog out;
    std::ifstream in(dir / "dump.json");
    // Without a dump the JSON stays null and the log empty, so a failed run shows up as failed
    // expectations in the test and not as a parse error here.
    if (in) out.dump = json::parse(in);
    if (out.dump.contains("log")) out.log = out.dump["log"].get<std::vector<std::string>>();
    fs::remove_all(dir);
    return out;
}

TEST(HeadlessHooks, EveryHookIsReachedAndLogsItsSdkCall) {
    // The same message form that Receiver takes. Hw without the honor flag is a channel that shows
    // the clear button, which the script taps at its end.
    const std::string env = "PLAYHOUSE_SDK_TEST_TOOL='Hw#False'";
    // The channel, the ready moment, the treasure box with its reward, the eye panel.
    std::string script = "wait load\n wait 181\n frames 2\n";
    for (int i = 0; i < 8; ++i) script += "tap @Publisher/TreasureBox/Panel/Card/Box\n";
    // At 15 minutes the eye panel shows over a box offered again; both close.
    script += "frames 3\n wait 720\n frames 2\n tap @Publisher/EyeManager/Panel/Card/Close\n frames 2\n";
    script += "tap @Publisher/TreasureBox/Panel/Card/Close\n frames 2\n";
    // This run stops with the gate open, so that its question can be read from the dump. script
    // itself isn't changed, and the second run repeats the same steps before it answers.
    GameLog menu = runScript("menu", script + "tap @UI/Clean\n frames 2\n", env);
    for (const char* line :
         {"### SDK SetCurrentChannel [\"Hw\"]", "### SDK Init []", "### SDK ShowInterstitialAd []", "### SDK BaoXiang []",
          "### SDK ShowRewardedVideoAd [\"\"]", "### SDK Notify [\"A treasure for you!\"", "ShowEye", "HideEye"})
        EXPECT_TRUE(menu.has(line)) << line;
    // The clear-data button waits behind the gate; answered right it calls the SDK.
    EXPECT_FALSE(menu.has("### SDK CleanPackageData"));
    const json* gate = dumpObject(menu.dump, "GateCanvas/StoreGate");
    ASSERT_TRUE(gate);
    json q = (*gate)["fields"]["ParentalControlStore"]["lastQuestion"];
    ASSERT_TRUE(q.is_array());
    // The number of the right button, counted from 1. A question of 3, 4, 6, 7, 9 matches at i = 1
    // and gives Answer2. This holds for the second run only if the same script brings up the same
    // question there.
    int right = 0;
    for (int i = 0; i < 3; ++i)
        if (q[2 + i] == q[0].get<int>() + q[1].get<int>()) right = i + 1;
    GameLog passed = runScript("gate", script + "tap @UI/Clean\n frames 2\n tap @GateCanvas/StoreGate/Answer" +
                                       std::to_string(right) + "\n frames 2\n",
                           env);
    EXPECT_TRUE(passed.has("### SDK CleanPackageData []"));

    // The in-game menu's home and reset buttons each ask for an ad.
    GameLog play = runScript("play",
                         "wait load\n tap @UI/Play\n wait load\n frames 5\n key escape\n frames 5\n"
                         "tap @InGameMenu(Clone)/Reset\n frames 5\n wait load\n frames 5\n key escape\n frames 5\n"
                         "tap @InGameMenu(Clone)/Home\n frames 5\n",
                         "");
    // Compares whole lines, unlike has, so only calls logged in exactly this form are counted.
    auto ads = std::count(play.log.begin(), play.log.end(), "### SDK ShowInterstitialAd []");
    // Play and the two menu openings ask by themselves; reset and home add theirs.
    EXPECT_EQ(ads, 5);
    EXPECT_EQ(play.dump["scene"], "MainMenu");
}

}  // namespace
