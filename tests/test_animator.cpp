/*
 * Steps a small world frame by frame and checks what an Animator does to a three-object tree:
 * poses, pictures, active flags, state changes and events. The playback tests fill in the states,
 * start one through Play or as the default state, advance the world and compare with values worked
 * out from the keys. A probe on the animated object receives events by name and can call Play from
 * inside one. The last two tests step nothing: they pass states through the JSON codec and collect
 * its errors in a sink.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/scene/scene.h"
#include "engine/render/sprite.h"
#include "engine/core/world.h"

namespace ph {

// Hears animation events; can take over the animator from inside one.
struct AnimProbe : Component {
    std::vector<std::string> heard;
    std::string playOnDone;
    void OnDone() {
        heard.push_back("done");
        // Calls back into the animator that sent the event, so Play has to work while a state is
        // still being ended.
        if (!playOnDone.empty()) getComponent<Animator>()->Play(playOnDone);
    }
};
// Registers the method under the text that the states put in their event field. The two strings
// must stay the same, or the event finds no receiver and heard stays empty.
PH_COMPONENT_NAMED(AnimProbe, "AnimProbe") { t.method("OnDone", &AnimProbe::OnDone); }

}  // namespace ph

namespace {

using namespace ph;

// Gathers codec errors so that a test can read them afterwards. Object references are dropped, so
// a state that needed one would be left without it.
struct Errors : FieldSink {
    std::vector<std::string> list;
    void error(const std::string& m) override { list.push_back(m); }
    void deferRef(const std::string&, std::function<void(GameObject*)>) override {}
};

class AnimatorTest : public ::testing::Test {
protected:
    // The clock and the log are global, so they are reset before each test. The parents are
    // created first because each child needs its parent's transform.
    void SetUp() override {
        Time::reset();
        Log::clear();
        body = world.createObject("Mum");
        arm = world.createObject("Arm", &body->transform());
        hand = world.createObject("Hand", &arm->transform());
        face = body->addComponent<SpriteRenderer>();
        probe = body->addComponent<AnimProbe>();
        anim = body->addComponent<Animator>();
    }

    // The default step of 0.125 s is exact in binary floating point, so its sums land exactly on
    // key times such as 0.25 and 0.5. Sums of 0.2 or 0.3 do not, hence the EXPECT_NEAR checks on
    // running times.
    void run(int frames, float dt = 0.125f) {
        for (int i = 0; i < frames; ++i) world.step(dt);
    }

    World world;
    GameObject *body, *arm, *hand;
    SpriteRenderer* face;
    AnimProbe* probe;
    Animator* anim;
};

// Leaves loop, next and event at their defaults; tests that need them set them afterwards.
AnimState makeState(std::string name, float length, std::vector<AnimTrack> tracks) {
    AnimState s;
    s.name = std::move(name);
    s.length = length;
    s.tracks = std::move(tracks);
    return s;
}

TEST_F(AnimatorTest, PoseTracksInterpolateBetweenKeysAndHoldOutside) {
    hand->transform().setLocalPosition({0, 0, 3});
    arm->transform().setLocalScale({1, 1, 7});
    // Track paths start below the animator's own object: "Arm/Hand" goes down through two
    // children, and an empty path is the object itself.
    anim->states = {makeState("Wave", 2,
                              {AnimTrack::position("Arm/Hand", {{0.5f, {0, 0}}, {1, {10, 20}}, {2, {10, 0}}}),
                               AnimTrack::scale("Arm", {{0, {1, 1}}, {2, {3, 2}}}),
                               AnimTrack::rotation("", {{0, 0}, {1, 90}})})};
    anim->Play("Wave");
    // Before the first key: its value. Applied at once, not on the next frame.
    EXPECT_EQ(hand->transform().localPosition(), (Vec3{0, 0, 3}));
    run(6);  // 0.75 s
    // 0.75 s lies halfway between the keys at 0.5 and 1, so {0, 0} and {10, 20} give {5, 10}. The
    // scale is 0.75 / 2 of the way from 1 to 3, which is 1.75, and the rotation is 0.75 * 90 =
    // 67.5.
    EXPECT_FLOAT_EQ(hand->transform().localPosition().x, 5);
    EXPECT_FLOAT_EQ(hand->transform().localPosition().y, 10);
    EXPECT_EQ(hand->transform().localPosition().z, 3);  // drawing depth is left alone
    EXPECT_FLOAT_EQ(arm->transform().localScale().x, 1.75f);
    EXPECT_EQ(arm->transform().localScale().z, 7);
    EXPECT_FLOAT_EQ(body->transform().localRotation(), 67.5f);
    run(4);  // 1.25 s: past the last rotation key
    EXPECT_FLOAT_EQ(hand->transform().localPosition().y, 15);
    EXPECT_EQ(body->transform().localRotation(), 90);
}

TEST_F(AnimatorTest, PictureAndActiveTracksStepAtTheirKeys) {
    GameObject* spark = world.createObject("Spark", &hand->transform());
    // Hidden from the start, so the key at 0.25 also shows that a track can find and switch on an
    // inactive object.
    spark->setActive(false);
    anim->states = {makeState("Blink", 1,
                              {AnimTrack::picture("", {{0, "mum/eyes_open"}, {0.5f, "mum/eyes_shut"}}),
                               AnimTrack::active("Arm/Hand/Spark", {{0, false}, {0.25f, true}, {0.75f, false}})})};
    anim->Play("Blink");
    EXPECT_EQ(face->sprite, "mum/eyes_open");
    EXPECT_FALSE(spark->activeSelf());
    run(2);  // 0.25: the key time itself switches
    EXPECT_TRUE(spark->activeSelf());
    run(1);  // 0.375: still the earlier picture, no blending
    EXPECT_EQ(face->sprite, "mum/eyes_open");
    run(1);
    EXPECT_EQ(face->sprite, "mum/eyes_shut");
    run(2);
    EXPECT_FALSE(spark->activeSelf());
}

TEST_F(AnimatorTest, LoopingStateWrapsAndSendsItsEventEachTime) {
    AnimState idle = makeState("Idle", 1, {AnimTrack::rotation("Arm", {{0, 0}, {1, 40}})});
    idle.loop = true;
    idle.event = "OnDone";
    anim->states = {idle};
    anim->Play("Idle");
    run(4, 0.3f);  // 1.2 s: the time past the end is carried into the next loop
    EXPECT_EQ(anim->currentState(), "Idle");
    // 1.2 s in a state of length 1 leaves 0.2, and 0.2 * 40 gives the rotation of 8. By 2.4 s the
    // end has been passed twice, hence two events.
    EXPECT_NEAR(anim->normalizedTime(), 0.2f, 1e-5f);
    EXPECT_NEAR(arm->transform().localRotation(), 8, 1e-3f);
    EXPECT_EQ(probe->heard.size(), 1u);
    run(4, 0.3f);
    EXPECT_EQ(probe->heard.size(), 2u);
    EXPECT_FALSE(anim->finished());
}

TEST_F(AnimatorTest, AStateThatEndsGoesToItsNextOrHoldsItsLastPose) {
    AnimState wave = makeState("Wave", 0.5f, {AnimTrack::rotation("Arm", {{0, 0}, {0.5f, 30}})});
    wave.next = "Rest";
    wave.event = "OnDone";
    AnimState rest = makeState("Rest", 1, {AnimTrack::position("Arm", {{0, {0, 0}}, {1, {0, 8}}})});
    anim->states = {wave, rest};
    anim->Play("Wave");
    run(3, 0.2f);  // 0.6 s: 0.1 s into Rest, the leftover is carried over
    EXPECT_EQ(anim->currentState(), "Rest");
    EXPECT_NEAR(anim->normalizedTime(), 0.1f, 1e-5f);
    EXPECT_NEAR(arm->transform().localPosition().y, 0.8f, 1e-4f);
    // The frames go from 0.4 s to 0.6 s and skip Wave's last key at 0.5, so the final pose must be
    // applied before Rest takes over.
    EXPECT_EQ(arm->transform().localRotation(), 30);  // Wave still reached its last pose
    EXPECT_EQ(probe->heard.size(), 1u);
    run(10, 0.2f);
    EXPECT_TRUE(anim->finished());
    EXPECT_EQ(anim->normalizedTime(), 1.0f);
    EXPECT_EQ(arm->transform().localPosition().y, 8);
    EXPECT_EQ(probe->heard.size(), 1u);  // Rest has no event
}

TEST_F(AnimatorTest, AnEventReceiverCanPlayAnotherState) {
    AnimState wave = makeState("Wave", 0.5f, {});
    wave.next = "Rest";
    wave.event = "OnDone";
    anim->states = {wave, makeState("Rest", 1, {}), makeState("Cheer", 1, {})};
    probe->playOnDone = "Cheer";
    anim->Play("Wave");
    run(5);
    // The receiver's choice wins over Wave's own next, which would have led to Rest. The small
    // time checked below shows that Cheer began from its start instead of taking over Wave's 0.5
    // s.
    EXPECT_EQ(anim->currentState(), "Cheer");
    EXPECT_LT(anim->normalizedTime(), 0.25f);
}

TEST_F(AnimatorTest, PlayAtANormalizedTimeAndSpeed) {
    anim->states = {makeState("Swing", 2, {AnimTrack::rotation("Arm", {{0, 0}, {2, 100}})})};
    // The second argument is a fraction of the length: 0.5 of 2 s is 1 s, halfway to 100 degrees.
    anim->Play("Swing", 0.5f);
    EXPECT_EQ(arm->transform().localRotation(), 50);
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.5f);
    anim->speed = 2;
    run(4);  // 0.5 s of game time moves 1 s through the state
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 1.0f);
    EXPECT_TRUE(anim->finished());
    // At speed 0 the state never advances, so a rotation of 0 proves that Play went back to the
    // first pose from the finished one.
    anim->speed = 0;
    anim->Play("Swing");
    run(4);
    EXPECT_EQ(arm->transform().localRotation(), 0);

    // An unknown state changes nothing and says so.
    anim->Play("Dance");
    EXPECT_EQ(anim->currentState(), "Swing");
    ASSERT_FALSE(Log::lines().empty());
    EXPECT_NE(Log::lines().back().find("Dance"), std::string::npos);
}

TEST_F(AnimatorTest, TheDefaultStatePlaysWhenTheAnimatorComesAlive) {
    // Built in code: the states are filled in after the animator was added.
    anim->states = {makeState("Idle", 1, {AnimTrack::rotation("Arm", {{0, 0}, {1, 20}})})};
    anim->defaultState = "Idle";
    world.step(0.125f);
    EXPECT_EQ(anim->currentState(), "Idle");
    EXPECT_EQ(arm->transform().localRotation(), 0);  // the first frame shows the first pose
    run(4);
    EXPECT_FLOAT_EQ(arm->transform().localRotation(), 10);

    // From a scene file: playing before the first frame, and by name as a message.
    json doc = json::parse(R"({"objects": [{"name": "Dad", "components": [{
        "type": "Animator", "defaultState": "Nod",
        "states": [
          {"name": "Nod", "length": 1, "loop": true,
           "tracks": [{"path": "", "property": "rotation", "keys": [[0, 0], [1, 10]]}]},
          {"name": "Jump", "length": 1}]}]}]})");
    GameObject* dad = SceneLoader::loadObjects(doc, "test").front();
    auto* dadAnim = dad->getComponent<Animator>();
    ASSERT_NE(dadAnim, nullptr);
    // No frame has been stepped since loading, so the default state must already have started
    // while the object was loaded.
    EXPECT_EQ(dadAnim->currentState(), "Nod");
    dad->sendMessage("Play", std::string("Jump"));
    EXPECT_EQ(dadAnim->currentState(), "Jump");
}

TEST_F(AnimatorTest, StatesSurviveAWriteAndReadBack) {
    AnimState s = makeState("Wave", 0.8f,
                            {AnimTrack::picture("", {{0, "a"}, {0.4f, "b"}}),
                             AnimTrack::position("Arm/Hand", {{0, {1, 2}}, {0.8f, {3, 4}}}),
                             AnimTrack::scale("Arm", {{0.2f, {1, 1}}}), AnimTrack::rotation("", {{0, 5}}),
                             AnimTrack::active("Arm", {{0, false}, {0.1f, true}})});
    s.loop = true;
    s.next = "Idle";
    s.event = "OnWaved";
    // Comparing the JSON of both states covers every written field at once. The checks on single
    // keys then show that the values landed in the list for their type.
    json j = Codec<AnimState>::write(s);
    Errors errors;
    AnimState back;
    Codec<AnimState>::read(j, back, errors);
    EXPECT_TRUE(errors.list.empty());
    EXPECT_EQ(Codec<AnimState>::write(back), j);
    ASSERT_EQ(back.tracks.size(), 5u);
    EXPECT_EQ(back.tracks[1].vectors[1].value, (Vec2{3, 4}));
    EXPECT_EQ(back.tracks[0].pictures[1].value, "b");
    EXPECT_TRUE(back.tracks[4].flags[1].value);
}

TEST_F(AnimatorTest, MistakesInAStateAreReportedWithWhereTheyAre) {
    struct Case {
        const char* what;
        const char* state;
        const char* mentions;
    };
    // Each case has one mistake and the text that the first error must contain. Keys are counted
    // from one in messages, so a bad value in the only key is reported as "key 1".
    const std::vector<Case> cases = {
        {"no name", R"({"length": 1})", "name"},
        {"unknown field", R"({"name": "A", "lenght": 1})", "lenght"},
        {"negative length", R"({"name": "A", "length": -1})", "length"},
        {"unknown property", R"({"name": "A", "tracks": [{"property": "colour", "keys": []}]})", "property"},
        {"keys out of order", R"({"name": "A", "tracks": [{"property": "rotation", "keys": [[1, 0], [0.5, 2]]}]})",
         "time order"},
        {"wrong value for the property",
         R"({"name": "A", "tracks": [{"property": "position", "keys": [[0, "left"]]}]})", "key 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Errors errors;
        AnimState s;
        Codec<AnimState>::read(json::parse(c.state), s, errors);
        ASSERT_FALSE(errors.list.empty());
        EXPECT_NE(errors.list.front().find(c.mentions), std::string::npos) << errors.list.front();
    }
}

}  // namespace
