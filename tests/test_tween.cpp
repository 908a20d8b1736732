/*
 * Checks the tweens by stepping a world through frames of fixed length and reading transforms,
 * colours and the screen fade between the steps. A test starts a tween, runs part of its duration,
 * compares the value with one worked out by hand, then runs on to or past the end. Completion
 * messages go by method name to a small component that writes them down, so both their order and
 * their absence can be checked. The time scale and the screen fade are static and outlive a test's
 * world, so the fixture resets them around the tests.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/ease.h"
#include "engine/core/reflect.h"
#include "engine/scene/scene.h"
#include "engine/render/sprite.h"
#include "engine/anim/tween.h"
#include "engine/ui/ui.h"
#include "engine/core/world.h"

namespace ph {

// Hears tween completions.
struct TweenProbe : Component {
    std::vector<std::string> heard;
    void OnArrived() { heard.push_back("arrived"); }
    void Note(std::string what) { heard.push_back(what); }
};
// onComplete finds its target through these strings, so a renamed method must keep its entry here
// and the names used in the tests in step.
PH_COMPONENT_NAMED(TweenProbe, "TweenProbe") {
    t.method("OnArrived", &TweenProbe::OnArrived);
    t.method("Note", &TweenProbe::Note);
}

// Starts a tween from its first update, as game components do.
struct MoveOnFirstUpdate : Component {
    // Without this flag a new move would start on every update and take over from the previous
    // one, so the object would not arrive on time.
    bool done = false;
    void onUpdate() override {
        if (done) return;
        done = true;
        Tween::moveTo(gameObject(), {8, 0, 0}, 1);
    }
};
PH_COMPONENT_NAMED(MoveOnFirstUpdate, "MoveOnFirstUpdate") {}

// A coloured thing the engine does not know of.
struct TintedPanel : Component {
    Color tint{};
};
// The field is not listed here; the fade reaches it only through the member pointer that the fade
// test registers.
PH_COMPONENT_NAMED(TintedPanel, "TintedPanel") {}

}  // namespace ph

namespace {

using namespace ph;

class TweenTest : public ::testing::Test {
protected:
    // Two tests leave the time scale at 0. Without the reset, a later test's scaled tweens would
    // stand still.
    void SetUp() override {
        Time::reset();
        Tween::resetScreenFade();
    }
    void TearDown() override { Tween::resetScreenFade(); }

    // Steps the world by equal frames. Lengths such as 0.25 and 0.125 are exact in binary, so
    // their sums hit a duration exactly; 1/60 is not, and the tests using it allow for that.
    void run(int frames, float dt) {
        for (int i = 0; i < frames; ++i) world.step(dt);
    }

    World world;
};

// Each property tween: halfway at half time, exactly the target at the end,
// and not there a frame early. 1/60 s frames do not add up to 1 s exactly.
TEST_F(TweenTest, EachPropertyReachesItsTargetExactlyAtItsDuration) {
    // One property tween: how to start it, how to read its value as a Vec3, and what to expect at
    // half time and at the end. All cases last 1 s with the default curve.
    struct Case {
        const char* name;
        std::function<TweenHandle(GameObject&)> start;
        std::function<Vec3(GameObject&)> read;
        Vec3 half, end;
    };
    // The halves follow from the starting values. The child starts at its parent's (10, 10, 0), so
    // halfway to (30, 50, 2) is (20, 30, 1); scale starts at 1, so halfway to 0.5 is 0.75. The
    // rotation must read 360 at the end, not a wrapped 0.
    const std::vector<Case> cases = {
        {"moveTo (world, under a moved parent)",
         [](GameObject& g) { return Tween::moveTo(g, {30, 50, 2}, 1); },
         [](GameObject& g) { return g.transform().position(); }, {20, 30, 1}, {30, 50, 2}},
        {"moveLocalTo", [](GameObject& g) { return Tween::moveLocalTo(g, {-10, 4, 0}, 1); },
         [](GameObject& g) { return g.transform().localPosition(); }, {-5, 2, 0}, {-10, 4, 0}},
        {"scaleTo", [](GameObject& g) { return Tween::scaleTo(g, {3, 0.5f, 1}, 1); },
         [](GameObject& g) { return g.transform().localScale(); }, {2, 0.75f, 1}, {3, 0.5f, 1}},
        {"rotateTo (one full turn)", [](GameObject& g) { return Tween::rotateTo(g, 360, 1); },
         [](GameObject& g) { return Vec3{g.transform().localRotation(), 0, 0}; }, {180, 0, 0}, {360, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* parent = world.createObject("Parent");
        parent->transform().setPosition({10, 10, 0});
        GameObject* g = world.createObject("Thing", &parent->transform());
        TweenHandle h = c.start(*g);
        run(30, 1 / 60.f);
        Vec3 half = c.read(*g);
        EXPECT_NEAR(half.x, c.half.x, 1e-3f);
        EXPECT_NEAR(half.y, c.half.y, 1e-3f);
        EXPECT_NEAR(half.z, c.half.z, 1e-3f);
        // Frame 59 of 60: the value must still differ from the target and the handle must still be
        // active.
        run(29, 1 / 60.f);
        EXPECT_NE(c.read(*g), c.end);
        EXPECT_TRUE(h.active());
        run(1, 1 / 60.f);
        // Exact comparison on purpose: the last frame has to set the target itself, because a
        // value computed from the summed frame times could miss it by a rounding error.
        EXPECT_EQ(c.read(*g), c.end);
        EXPECT_FALSE(h.active());
        EXPECT_FALSE(Tween::isTweening(*g));
    }
}

TEST_F(TweenTest, DelayWaitsAndTheStartValueIsReadWhenTheTweenStarts) {
    GameObject* g = world.createObject("Cup");
    Tween::moveTo(*g, {100, 0, 0}, 1).delay(0.5f);
    run(3, 0.125f);
    // Something else moves it during the delay: the tween goes on from there.
    g->transform().setPosition({50, 0, 0});
    // The fourth frame brings the time to 0.5 s, the end of the delay. The start is read as 50
    // here, so half a second later the object is at 75, halfway from 50 to 100.
    run(1, 0.125f);
    EXPECT_EQ(g->transform().position(), (Vec3{50, 0, 0}));
    run(4, 0.125f);
    EXPECT_FLOAT_EQ(g->transform().position().x, 75);
    run(4, 0.125f);
    EXPECT_EQ(g->transform().position(), (Vec3{100, 0, 0}));
}

TEST_F(TweenTest, ATweenMadeDuringAFrameStartsMovingOnTheNextOne) {
    GameObject* g = world.createObject("Cup");
    Tweener::of(*g);  // runs after game components, in the same frame
    g->addComponent<MoveOnFirstUpdate>();
    world.step(0.25f);
    EXPECT_EQ(g->transform().position(), (Vec3{0, 0, 0}));
    // Three frames after the starting one give 0.75 of the way to 8, which is 6. Had the starting
    // frame counted, the object would already be at 8.
    run(3, 0.25f);
    EXPECT_FLOAT_EQ(g->transform().position().x, 6);
    run(1, 0.25f);
    EXPECT_FLOAT_EQ(g->transform().position().x, 8);
}

TEST_F(TweenTest, EasesStartAtZeroEndAtOneAndKeepTheirShape) {
    // The cast relies on the eases being numbered from 0 without gaps up to kEaseCount.
    for (int i = 0; i < kEaseCount; ++i) {
        Ease e = static_cast<Ease>(i);
        SCOPED_TRACE(easeName(e));
        EXPECT_EQ(evaluate(e, 0), 0.0f);
        EXPECT_EQ(evaluate(e, 1), 1.0f);
        // Inputs outside 0..1 are held to the end values, even for curves that overshoot in
        // between.
        EXPECT_EQ(evaluate(e, -0.5f), 0.0f);
        EXPECT_EQ(evaluate(e, 1.5f), 1.0f);
        Ease back;
        ASSERT_TRUE(easeFromName(easeName(e), back));
        EXPECT_EQ(back, e);
    }
    struct Shape {
        Ease e;
        float at, low, high;  // evaluate(e, at) lies in [low, high]
    };
    // Equal bounds pin an exact value, such as 0.5 squared = 0.25 for InQuad. The wider ones only
    // pin the character: InBack dips below 0, OutBack and OutElastic pass 1.
    const Shape shapes[] = {
        {Ease::Linear, 0.3f, 0.3f, 0.3f},        {Ease::InQuad, 0.5f, 0.25f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f, 0.75f},     {Ease::InOutQuad, 0.25f, 0.125f, 0.125f},
        {Ease::InOutSine, 0.5f, 0.5f, 0.5f},     {Ease::InBack, 0.2f, -0.2f, -0.001f},
        {Ease::OutBack, 0.7f, 1.001f, 1.2f},     {Ease::OutElastic, 0.1f, 1.001f, 1.5f},
        {Ease::OutBounce, 0.5f, 0.6f, 0.9f},     {Ease::InBounce, 0.5f, 0.1f, 0.4f},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(easeName(s.e));
        float v = evaluate(s.e, s.at);
        // The small margin lets the rows with equal bounds pass despite float rounding.
        EXPECT_GE(v, s.low - 1e-6f);
        EXPECT_LE(v, s.high + 1e-6f);
    }
    for (float t = 0; t <= 1; t += 0.01f) EXPECT_LE(evaluate(Ease::OutBounce, t), 1.0f);
}

TEST_F(TweenTest, TheChosenCurveShapesTheTween) {
    GameObject* g = world.createObject("Cup");
    Tween::moveTo(*g, {100, 0, 0}, 1).ease(Ease::OutQuad);
    // Half the time on OutQuad gives 0.75 of the way; a linear tween would be at 50.
    run(2, 0.25f);
    EXPECT_FLOAT_EQ(g->transform().position().x, 75);
}

TEST_F(TweenTest, CompletionMessageIsSentOnceWithItsArgument) {
    GameObject* listener = world.createObject("Listener");
    auto* probe = listener->addComponent<TweenProbe>();
    GameObject* g = world.createObject("Cup");
    Tween::moveTo(*g, {1, 0, 0}, 0.5f).onComplete(listener, "Note", std::string("shelf"));
    // Three loops of 0.25 s end at 0.75 s, after the move's 0.5 s, which fixes the order below.
    // The message comes after the last loop, not after each one.
    Tween::scaleTo(*g, {2, 2, 1}, 0.25f).loops(3).onComplete(listener, "OnArrived");
    run(20, 0.125f);
    EXPECT_EQ(probe->heard, (std::vector<std::string>{"shelf", "arrived"}));
}

TEST_F(TweenTest, LoopsRepeatAndYoyoEndsWhereItBegan) {
    GameObject* g = world.createObject("Cup");
    GameObject* listener = world.createObject("Listener");
    auto* probe = listener->addComponent<TweenProbe>();
    Tween::moveTo(*g, {10, 0, 0}, 1).loops(2, true).onComplete(listener, "OnArrived");
    // At 1.25 s the first leg is over and the second has gone a quarter of the way from 10 to 0,
    // hence 7.5. Both legs together send a single message.
    run(5, 0.25f);  // a quarter of the way back
    EXPECT_FLOAT_EQ(g->transform().position().x, 7.5f);
    run(3, 0.25f);
    EXPECT_EQ(g->transform().position(), (Vec3{0, 0, 0}));
    EXPECT_EQ(probe->heard.size(), 1u);

    GameObject* spinner = world.createObject("Spinner");
    TweenHandle forever = Tween::rotateTo(*spinner, 90, 1).loops(-1);
    // Ten seconds are ten full loops. On the boundary the value belongs to the start of the next
    // loop, so it reads 0 and not 90.
    run(40, 0.25f);
    EXPECT_TRUE(forever.active());
    EXPECT_FLOAT_EQ(spinner->transform().localRotation(), 0);  // whole number of loops: back at the start
}

TEST_F(TweenTest, IgnoringTheTimeScaleKeepsGoingWhileTheGameIsPaused) {
    GameObject* paused = world.createObject("Paused");
    GameObject* free = world.createObject("Free");
    Tween::moveTo(*paused, {10, 0, 0}, 1);
    Tween::moveTo(*free, {10, 0, 0}, 1).ignoreTimeScale();
    Time::timeScale = 0;
    run(4, 0.25f);
    EXPECT_EQ(paused->transform().position(), (Vec3{0, 0, 0}));
    EXPECT_EQ(free->transform().position(), (Vec3{10, 0, 0}));
}

TEST_F(TweenTest, CancelStopsWhereItIsWithoutTheMessage) {
    GameObject* listener = world.createObject("Listener");
    auto* probe = listener->addComponent<TweenProbe>();
    GameObject* g = world.createObject("Cup");
    GameObject* child = world.createObject("Handle", &g->transform());

    TweenHandle h = Tween::moveTo(*g, {10, 0, 0}, 1).onComplete(listener, "OnArrived");
    run(2, 0.25f);
    h.cancel();
    run(4, 0.25f);
    // Cancelled at half time, so it keeps the 5 it had reached. A cancelled punch, by contrast,
    // goes back to rest.
    EXPECT_FLOAT_EQ(g->transform().position().x, 5);
    EXPECT_FALSE(h.active());

    // The object's own tweens, or with its children's too.
    Tween::scaleTo(*g, {2, 2, 1}, 1);
    Tween::scaleTo(*child, {2, 2, 1}, 1).onComplete(listener, "OnArrived");
    Tween::cancel(*g);
    EXPECT_FALSE(Tween::isTweening(*g));
    EXPECT_TRUE(Tween::isTweening(*child));
    Tween::cancelAll(*g);
    EXPECT_FALSE(Tween::isTweening(*child));
    // Two seconds, longer than either scale tween, so one that had survived the cancelling would
    // show in the scale or in the messages.
    run(8, 0.25f);
    EXPECT_EQ(child->transform().localScale(), (Vec3{1, 1, 1}));
    EXPECT_TRUE(probe->heard.empty());
}

TEST_F(TweenTest, TweensOfADestroyedObjectJustStop) {
    GameObject* listener = world.createObject("Listener");
    auto* probe = listener->addComponent<TweenProbe>();
    GameObject* g = world.createObject("Cup");
    TweenHandle h = Tween::moveTo(*g, {10, 0, 0}, 1).onComplete(listener, "OnArrived");
    run(2, 0.25f);
    world.destroy(g);
    run(8, 0.25f);
    // The handle outlives the object it was made for and must answer inactive.
    EXPECT_FALSE(h.active());
    EXPECT_TRUE(probe->heard.empty());

    // And a message for a listener that is gone goes nowhere.
    GameObject* other = world.createObject("Other");
    Tween::moveTo(*other, {1, 0, 0}, 0.5f).onComplete(listener, "OnArrived");
    world.destroy(listener);
    run(4, 0.25f);
    EXPECT_EQ(other->transform().position(), (Vec3{1, 0, 0}));
}

TEST_F(TweenTest, ANewTweenOfTheSamePropertyTakesOver) {
    GameObject* listener = world.createObject("Listener");
    auto* probe = listener->addComponent<TweenProbe>();
    GameObject* g = world.createObject("Cup");
    Tween::moveTo(*g, {100, 0, 0}, 2).onComplete(listener, "Note", std::string("first"));
    Tween::scaleTo(*g, {2, 2, 1}, 1);  // another property: untouched
    // After 0.5 s of its 2 s the first move is at x = 25, and the second sets out from there.
    run(2, 0.25f);
    Tween::moveTo(*g, {0, 20, 0}, 0.5f).onComplete(listener, "Note", std::string("second"));
    // Three more seconds take the clock past the end of the first move, so a leftover of it would
    // show. Being replaced sends no message: only "second" is heard.
    run(12, 0.25f);
    // The older, longer move must not pull the object on after the newer one ended.
    EXPECT_EQ(g->transform().position(), (Vec3{0, 20, 0}));
    EXPECT_EQ(g->transform().localScale(), (Vec3{2, 2, 1}));
    EXPECT_EQ(probe->heard, (std::vector<std::string>{"second"}));
}

TEST_F(TweenTest, PunchesShakeAroundRestAndAlwaysEndAtRest) {
    GameObject* g = world.createObject("Teddy");
    g->transform().setLocalScale({1, 1, 1});
    Tween::punchScale(*g, {0.5f, 0.5f, 0}, 1, 4, 0);
    float lowest = 1, highest = 1;
    // Stops one frame short of the full second, so the extremes come from the swing itself and the
    // exact return to rest is checked separately on frame 60.
    for (int i = 0; i < 59; ++i) {
        world.step(1 / 60.f);
        lowest = std::min(lowest, g->transform().localScale().x);
        highest = std::max(highest, g->transform().localScale().x);
    }
    EXPECT_GT(highest, 1.2f);
    EXPECT_GE(lowest, 1.0f);  // no elasticity: never swings below rest
    world.step(1 / 60.f);
    EXPECT_EQ(g->transform().localScale(), (Vec3{1, 1, 1}));

    // Taps come quickly: a punch over a punch, or a cancelled one, still
    // leaves the object at its real rest.
    g->transform().setLocalRotation(10);
    g->transform().setLocalPosition({3, 4, 1});
    Tween::punchRotation(*g, 30, 0.5f);
    Tween::punchPosition(*g, {5, 5, 0}, 0.5f);
    run(3, 1 / 60.f);
    // The object is off its rest when this punch begins. The rest must be carried over from the
    // first punch; reading the current pose instead would leave the object displaced for good.
    Tween::punchRotation(*g, 30, 0.5f);
    TweenHandle p = Tween::punchPosition(*g, {5, 5, 0}, 0.5f);
    run(3, 1 / 60.f);
    p.cancel();
    // Read without a step in between: cancelling itself puts the position back.
    EXPECT_EQ(g->transform().localPosition(), (Vec3{3, 4, 1}));
    run(40, 1 / 60.f);
    EXPECT_FLOAT_EQ(g->transform().localRotation(), 10);
}

TEST_F(TweenTest, FadeDrivesEveryColourUnderTheObjectFromItsOwnAlpha) {
    // The static initialiser runs once per process, so repeating the test does not register the
    // field again.
    static bool registered = [] {
        Tween::fadesColorOf(&TintedPanel::tint);
        return true;
    }();
    (void)registered;
    GameObject* g = world.createObject("Lamp");
    auto* own = g->addComponent<SpriteRenderer>();
    GameObject* child = world.createObject("Shade", &g->transform());
    auto* hidden = child->addComponent<SpriteRenderer>();
    hidden->color.a = 0.5f;
    // Switches off Shade and, with it, Badge below it. Their colours must fade all the same.
    child->setActive(false);
    GameObject* panelObj = world.createObject("Label", &g->transform());
    auto* panel = panelObj->addComponent<TintedPanel>();
    GameObject* badge = world.createObject("Badge", &child->transform());
    auto* image = badge->addComponent<Image>();

    Tween::fadeTo(*g, 0, 1);
    run(2, 0.25f);
    EXPECT_FLOAT_EQ(own->color.a, 0.5f);
    // Each colour is scaled from its own start: 0.5 becomes 0.25 at half time while the others go
    // from 1 to 0.5.
    EXPECT_FLOAT_EQ(hidden->color.a, 0.25f);
    EXPECT_FLOAT_EQ(panel->tint.a, 0.5f);
    EXPECT_FLOAT_EQ(image->color.a, 0.5f);
    world.destroyImmediate(panelObj);  // a child going mid-fade is simply left out
    run(2, 0.25f);
    EXPECT_FLOAT_EQ(panel->tint.a, 0.5f);  // the remains of the component are not written
    EXPECT_EQ(own->color.a, 0.0f);
    EXPECT_EQ(hidden->color.a, 0.0f);
    EXPECT_EQ(own->color.r, 1.0f);
}

TEST_F(TweenTest, CameraFadeDrivesTheOverlayInRealTime) {
    GameObject* listener = world.createObject("Listener");
    auto* probe = listener->addComponent<TweenProbe>();
    EXPECT_EQ(Tween::screenFade().a, 0.0f);
    Tween::cameraFade(0, 1, 1, {0.2f, 0.1f, 0, 1}).onComplete(listener, "OnArrived");
    // The overlay takes the colour at once, but its alpha comes from the first argument, 0, and
    // not from the colour's own 1.
    EXPECT_EQ(Tween::screenFade().a, 0.0f);
    EXPECT_EQ(Tween::screenFade().r, 0.2f);
    Time::timeScale = 0;  // the game is paused for a scene change
    run(2, 0.25f);
    EXPECT_FLOAT_EQ(Tween::screenFade().a, 0.5f);
    run(2, 0.25f);
    EXPECT_EQ(Tween::screenFade().a, 1.0f);
    EXPECT_EQ(probe->heard.size(), 1u);

    // A new fade replaces the running one and starts from its own alpha at once.
    Tween::cameraFade(1, 0, 2);
    TweenHandle second = Tween::cameraFade(0.5f, 0, 0.5f);
    EXPECT_EQ(Tween::screenFade().a, 0.5f);
    run(1, 0.25f);
    EXPECT_FLOAT_EQ(Tween::screenFade().a, 0.25f);
    run(1, 0.25f);
    EXPECT_EQ(Tween::screenFade().a, 0.0f);
    EXPECT_FALSE(second.active());
    // One more second: had the replaced 2 s fade lived on, its alpha would now be about 0.25. The
    // old completion message must not come again either.
    run(4, 0.25f);
    EXPECT_EQ(Tween::screenFade().a, 0.0f);
    EXPECT_EQ(probe->heard.size(), 1u);
}

TEST_F(TweenTest, ACopyOfATweeningObjectDoesNotTween) {
    GameObject* g = world.createObject("Cup");
    Tween::moveTo(*g, {10, 0, 0}, 1);
    run(2, 0.25f);
    GameObject* copy = SceneLoader::instantiate(*g);
    ASSERT_NE(copy, nullptr);
    // Compared with its own place just after copying, so the test assumes nothing about where a
    // copy of a half-moved object appears.
    Vec3 where = copy->transform().position();
    run(4, 0.25f);
    EXPECT_EQ(copy->transform().position(), where);
    EXPECT_FALSE(Tween::isTweening(*copy));
    EXPECT_EQ(g->transform().position(), (Vec3{10, 0, 0}));
}

TEST_F(TweenTest, EasesReadFromSceneFilesByName) {
    // Collects errors so they can be counted. An ease refers to no object, so deferRef has nothing
    // to do.
    struct Errors : FieldSink {
        std::vector<std::string> list;
        void error(const std::string& m) override { list.push_back(m); }
        void deferRef(const std::string&, std::function<void(GameObject*)>) override {}
    } sink;
    Ease e = Ease::Linear;
    Codec<Ease>::read("OutBounce", e, sink);
    EXPECT_EQ(e, Ease::OutBounce);
    EXPECT_EQ(Codec<Ease>::write(e), "OutBounce");
    // A name that is no ease and the number 99 report one error each and leave the earlier value
    // in place.
    Codec<Ease>::read("Wobbly", e, sink);
    Codec<Ease>::read(99, e, sink);
    EXPECT_EQ(sink.list.size(), 2u);
    EXPECT_EQ(e, Ease::OutBounce);
}

}  // namespace
