// Scene objects: transform math, hierarchy, life cycle, messages, delayed
// calls and step routines, all driven through World::step.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Length of one frame as the tests feed it to world.step. Timing checks use it as their tolerance
// too, because a delayed call or a routine can only run on a frame and so may be up to one frame
// late.
constexpr float kDt = 1.0f / 60;

// What the probes saw, in order. Global so the world's own teardown can still write to it.
std::vector<std::string> journal;
// Global for the same reason as the journal. The fixture sets it to zero for each test, and a test
// that loops over cases must zero it again for each case.
int framesFreed = 0;

// Counts coroutine frames that were really destroyed.
struct FrameGuard {
    // The guard is a local of the coroutine body, so this runs either when the body reaches its
    // end or when a suspended frame is destroyed from outside. A routine that was dropped but
    // leaked would leave the count unchanged.
    ~FrameGuard() { ++framesFreed; }
};

// Writes each life-cycle hook into the journal as "label:hook", so a test can compare the exact
// order across several components. Fixed steps are only counted: a frame may hold none, one or
// many of them, which would make exact journal comparisons depend on the frame length.
struct Hooks : ph::Component {
    Hooks() = default;
    explicit Hooks(std::string l) : label(std::move(l)) {}
    std::string label = "h";
    // Optional work done inside onUpdate, after "update" is recorded. It lets a test add
    // components, delayed calls or routines in the middle of a frame.
    std::function<void(Hooks&)> duringUpdate;
    int fixedSteps = 0;
    void rec(const std::string& what) { journal.push_back(label + ":" + what); }
    void onCreate() override { rec("create"); }
    void onEnable() override { rec("enable"); }
    void onStart() override { rec("start"); }
    void onUpdate() override {
        rec("update");
        if (duringUpdate) duringUpdate(*this);
    }
    void onLateUpdate() override { rec("late"); }
    void onFixedUpdate() override { ++fixedSteps; }
    void onDisable() override { rec("disable"); }
    void onDestroy() override { rec("destroy"); }
    // Reached by its registered name through invoke, never called directly, so "invoke" in the
    // journal shows where in the frame delayed calls run.
    void Mark() { rec("invoke"); }
};

// Answers messages; the argument kinds cover the conversions a message may need.
struct Listener : ph::Component {
    // One entry per message received, with the argument as it arrived after conversion.
    // std::to_string prints a float with six decimals, so 2 is heard as "float 2.000000".
    std::vector<std::string> heard;
    void Ping() { heard.push_back("Ping"); }
    void Pong() { heard.push_back("Pong"); }
    void TakeInt(int v) { heard.push_back("int " + std::to_string(v)); }
    void TakeFloat(float v) { heard.push_back("float " + std::to_string(v)); }
    void TakeText(std::string v) { heard.push_back("text " + v); }
    void TakeObject(ph::GameObject* g) { heard.push_back(g ? "object " + g->name : "object null"); }
};

// Shares only Ping and TakeInt with Listener. A message can therefore reach both components or
// just one of them on the same object.
struct OtherListener : ph::Component {
    std::vector<std::string> heard;
    void Ping() { heard.push_back("other Ping"); }
    void TakeInt(int v) { heard.push_back("other int " + std::to_string(v)); }
};

// Answers nothing. Placed between two listeners it shows that a component without the method does
// not stop a message from going on.
struct Deaf : ph::Component {};

struct Runner : ph::Component {
    int ticks = 0;
    // Game time at each wake-up, so a test can check both that the routine woke and on which
    // frame.
    std::vector<float> wokeAt;

    // Has no end of its own, so the guard is only released when something destroys the suspended
    // frame. The first tick comes before any wait, which makes the count one higher than the
    // number of frames stepped.
    ph::Routine everyFrame() {
        FrameGuard g;
        for (;;) {
            ++ticks;
            co_await ph::nextFrame();
        }
    }
    ph::Routine afterSeconds(float s) {
        FrameGuard g;
        co_await ph::waitSeconds(s);
        wokeAt.push_back(ph::Time::time);
    }
    ph::Routine atEndOfFrame() {
        FrameGuard g;
        journal.push_back("eof-start");
        co_await ph::endOfFrame();
        journal.push_back("eof");
    }
    // Has no guard, unlike the other routines here, so it does not count towards framesFreed.
    ph::Routine nextFrameOnce() {
        co_await ph::nextFrame();
        journal.push_back("routine");
    }
    // Must be started under the name "self", since that is the name it stops. The stop happens
    // while the body is still running, so the body carries on to the next co_await and is never
    // resumed from there.
    ph::Routine stopsItself() {
        FrameGuard g;
        ++ticks;
        co_await ph::nextFrame();
        ++ticks;
        stopRoutine("self");
        co_await ph::nextFrame();
        ++ticks;  // never reached
    }
};


// Registered under names of their own so other test files cannot collide with them.
PH_COMPONENT_NAMED(Hooks, "EngineObjectsHooks") { t.method("Mark", &Hooks::Mark); }
// Messages and delayed calls look methods up by these strings, so they must match the names the
// tests send. A method left out here would count as not answered even though the class has it.
PH_COMPONENT_NAMED(Listener, "EngineObjectsListener") {
    t.method("Ping", &Listener::Ping);
    t.method("Pong", &Listener::Pong);
    t.method("TakeInt", &Listener::TakeInt);
    t.method("TakeFloat", &Listener::TakeFloat);
    t.method("TakeText", &Listener::TakeText);
    t.method("TakeObject", &Listener::TakeObject);
}
PH_COMPONENT_NAMED(OtherListener, "EngineObjectsOtherListener") {
    t.method("Ping", &OtherListener::Ping);
    t.method("TakeInt", &OtherListener::TakeInt);
}
PH_COMPONENT_NAMED(Deaf, "EngineObjectsDeaf") {}
PH_COMPONENT_NAMED(Runner, "EngineObjectsRunner") {}


class EngineObjects : public ::testing::Test {
protected:
    // Clock, input, log and journal are shared by the whole process and outlive a test. They are
    // cleared on the way in, not on the way out, because the previous test's world may still write
    // to the journal while it is torn down.
    EngineObjects() {
        ph::Time::reset();
        ph::Input::reset();
        ph::Log::clear();
        journal.clear();
        framesFreed = 0;
    }
    ph::GameObject* make(const char* name, ph::GameObject* parent = nullptr) {
        return world.createObject(name, parent ? &parent->transform() : nullptr);
    }
    // Stops on the first frame whose time is at or past t, so it can overshoot by up to one frame.
    // Tests therefore choose limits that leave room around the moment they care about.
    void stepUntil(float t) {
        while (ph::Time::time < t) world.step(kDt);
    }
    ph::World world;
};

// The tolerance absorbs the float error of sines, cosines and inverse transforms; the text tells
// which of several similar checks failed.
void expectNear(ph::Vec2 actual, ph::Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

// ---------------------------------------------------------------- transforms

struct PoseCase {
    const char* name;
    ph::Vec3 parentPos;
    // Degrees, counterclockwise: 90 takes the local point (5, 0) to (0, 5).
    float parentRot;
    ph::Vec3 parentScale;
    ph::Vec3 childLocal;
    ph::Vec3 expectedWorld;
};

TEST_F(EngineObjects, ChildWorldPositionFollowsParentPose) {
    // The expected values fix the order scale, then rotate, then move. In "rotated and scaled" the
    // child at (1, 0) is stretched to (2, 0) and then turned to (0, 2); turning first would give
    // (0, 1). Depth is a plain sum, 2 + 3 = 5, untouched by the turn or the scale in x and y.
    const PoseCase cases[] = {
        {"translated", {10, 20, 0}, 0, {1, 1, 1}, {5, 0, 0}, {15, 20, 0}},
        {"rotated a quarter turn", {10, 20, 0}, 90, {1, 1, 1}, {5, 0, 0}, {10, 25, 0}},
        {"scaled unevenly", {0, 0, 0}, 0, {2, 3, 1}, {1, 1, 0}, {2, 3, 0}},
        {"flipped", {100, 0, 0}, 0, {-1, 1, 1}, {10, 5, 0}, {90, 5, 0}},
        {"rotated and scaled", {0, 0, 0}, 90, {2, 1, 1}, {1, 0, 0}, {0, 2, 0}},
        {"depth adds up", {0, 0, 2}, 45, {3, 3, 1}, {0, 0, 3}, {0, 0, 5}},
    };
    for (const PoseCase& c : cases) {
        SCOPED_TRACE(c.name);
        ph::GameObject* parent = make("Parent");
        parent->transform().setPosition(c.parentPos);
        parent->transform().setLocalRotation(c.parentRot);
        parent->transform().setLocalScale(c.parentScale);
        ph::GameObject* child = make("Child", parent);
        child->transform().setLocalPosition(c.childLocal);

        ph::Vec3 w = child->transform().position();
        expectNear(w.xy(), c.expectedWorld.xy(), "world position");
        EXPECT_NEAR(w.z, c.expectedWorld.z, 1e-4f);
        expectNear(parent->transform().inverseTransformPoint(c.expectedWorld.xy()), c.childLocal.xy(),
                   "inverse of the parent");

        // Setting the world position under the same parent lands on the same local one.
        ph::GameObject* other = make("Other", parent);
        other->transform().setPosition(c.expectedWorld);
        expectNear(other->transform().localPosition().xy(), c.childLocal.xy(), "setPosition");
        EXPECT_NEAR(other->transform().localPosition().z, c.childLocal.z, 1e-4f);

        // Moving the parent afterwards carries the child along.
        unsigned before = child->transform().version();
        // The version has to be read before this move. It is compared only for being different, so
        // nothing here depends on how far it advances. The child moves by exactly 1 in x even
        // under the turned and scaled parents, so translate works along the scene's axes and not
        // the parent's own.
        parent->transform().translate({1, 0, 0});
        EXPECT_NE(child->transform().version(), before);
        EXPECT_NEAR(child->transform().position().x, c.expectedWorld.x + 1, 1e-3f);
        // Takes the children with it at once, without waiting for a frame, so the next case starts
        // from an empty scene.
        world.destroyImmediate(parent);
    }
}

struct ReparentCase {
    const char* name;
    ph::Vec3 parentPos;
    float parentRot;
    ph::Vec3 parentScale;
    // Pose of the object before it gets a parent. As a root its local and world values are the
    // same, which is why the test may set rotation and scale through the local setters.
    ph::Vec3 objPos;
    float objRot;
    ph::Vec3 objScale;
};

// A world pose is what the picture shows: where local points of the object
// (and so its children) land. Re-parenting must not move any of them.
TEST_F(EngineObjects, ReparentingKeepsWorldPose) {
    const ReparentCase cases[] = {
        {"moved and turned parent", {50, -20, 1}, 30, {1, 1, 1}, {10, 10, 2}, 45, {1, 1, 1}},
        {"scaled parent", {0, 0, 0}, 0, {2, 2, 1}, {7, 3, 0}, 10, {1, 0.5f, 1}},
        {"turned object under a scaled, turned parent", {5, 5, 0}, 60, {3, 3, 1}, {1, 2, 0}, -20, {2, 2, 1}},
        {"flipped parent, upright object", {100, 0, 0}, 0, {-1, 1, 1}, {10, 5, 0}, 0, {1, 1, 1}},
        // A character flipped to face left picks up a tilted cup: the cup must keep its tilt.
        {"flipped parent, tilted object", {100, 0, 0}, 0, {-1, 1, 1}, {10, 5, 0}, 30, {1, 1, 1}},
    };
    // Three points that do not lie on one line determine a flat affine transform completely. The
    // origin catches a wrong position, and the other two catch a wrong angle, size or mirroring.
    const ph::Vec2 probes[] = {{0, 0}, {3, 1}, {-2, 4}};
    for (const ReparentCase& c : cases) {
        SCOPED_TRACE(c.name);
        ph::GameObject* parent = make("Parent");
        parent->transform().setPosition(c.parentPos);
        parent->transform().setLocalRotation(c.parentRot);
        parent->transform().setLocalScale(c.parentScale);
        ph::GameObject* obj = make("Obj");
        obj->transform().setPosition(c.objPos);
        obj->transform().setLocalRotation(c.objRot);
        obj->transform().setLocalScale(c.objScale);

        std::vector<ph::Vec2> before;
        for (ph::Vec2 p : probes) before.push_back(obj->transform().transformPoint(p));
        float zBefore = obj->transform().position().z;

        // Keeping the world pose is the default; passing false as the second argument keeps the
        // local pose instead.
        obj->transform().setParent(&parent->transform());
        ASSERT_EQ(obj->transform().parent(), &parent->transform());
        for (size_t i = 0; i < before.size(); ++i)
            expectNear(obj->transform().transformPoint(probes[i]), before[i], "under the new parent");
        EXPECT_NEAR(obj->transform().position().z, zBefore, 1e-4f);
        // The reported world rotation and scale rebuild the same picture.
        ph::Vec3 s = obj->transform().lossyScale();
        // A position, one angle and a scale cannot describe a sheared picture. The cases avoid
        // shear by giving parents an even scale or a plain flip: a mirror applied after a turn of
        // 30 equals a turn of -30 applied after the mirror. An unevenly stretched parent over a
        // tilted object would not pass this check.
        ph::Affine2 rebuilt =
            ph::Affine2::trs(obj->transform().position().xy(), obj->transform().rotation(), s.xy());
        for (size_t i = 0; i < before.size(); ++i) expectNear(rebuilt.apply(probes[i]), before[i], "rotation and scale");

        // And back to the top of the scene.
        obj->transform().setParent(nullptr);
        // An object that loses its parent joins the end of the root list, here behind Parent.
        EXPECT_EQ(world.roots().back(), obj);
        for (size_t i = 0; i < before.size(); ++i)
            expectNear(obj->transform().transformPoint(probes[i]), before[i], "back at the top");
        world.destroyImmediate(parent);
        world.destroyImmediate(obj);
    }
}

TEST_F(EngineObjects, ReparentingWithoutKeepingPoseKeepsLocalPose) {
    ph::GameObject* parent = make("Parent");
    parent->transform().setPosition({100, 0, 0});
    parent->transform().setLocalRotation(90);
    ph::GameObject* obj = make("Obj");
    obj->transform().setPosition({5, 0, 0});
    // The local (5, 0) stays as it is and is now read in the parent's frame: turned by 90 it
    // becomes (0, 5), and moved by (100, 0) it lands on (100, 5).
    obj->transform().setParent(&parent->transform(), false);
    expectNear(obj->transform().localPosition().xy(), {5, 0}, "local kept");
    expectNear(obj->transform().position().xy(), {100, 5}, "world follows the parent");
    // The object must also leave the root list, or walks over the scene would meet it twice.
    EXPECT_TRUE(world.roots().size() == 1 && world.roots()[0] == parent);
}

// Accepting this would close a loop of A under B under A, cut off from the roots. The refused call
// must leave both links as they were.
TEST_F(EngineObjects, ReparentingUnderOwnDescendantIsRefused) {
    ph::GameObject* a = make("A");
    ph::GameObject* b = make("B", a);
    a->transform().setParent(&b->transform());
    EXPECT_EQ(a->transform().parent(), nullptr);
    EXPECT_EQ(b->transform().parent(), &a->transform());
}

TEST_F(EngineObjects, FindsByNameAndPath) {
    ph::GameObject* house = make("House");
    ph::GameObject* kitchen = make("Kitchen", house);
    ph::GameObject* shelf = make("Shelf", kitchen);
    ph::GameObject* cup = make("Cup", shelf);
    // Shares its name with the cup on the shelf, so a lookup by plain name has to choose between
    // them.
    ph::GameObject* hiddenCup = make("Cup");
    hiddenCup->setActive(false);

    EXPECT_EQ(house->transform().find("Kitchen"), &kitchen->transform());
    EXPECT_EQ(house->transform().find("Kitchen/Shelf/Cup"), &cup->transform());
    EXPECT_EQ(house->transform().find("Shelf"), nullptr) << "only direct children by plain name";
    EXPECT_EQ(house->transform().find("Kitchen/Nope/Cup"), nullptr);

    EXPECT_EQ(world.find("House/Kitchen/Shelf/Cup"), cup);
    EXPECT_EQ(world.find("Cup"), cup) << "the inactive one is skipped";
    EXPECT_EQ(world.find("Kitchen/Shelf"), nullptr) << "paths start at a root";
    // A "#" followed by the id names one object exactly, even where names repeat.
    EXPECT_EQ(world.find("#" + std::to_string(shelf->id())), shelf);
    EXPECT_EQ(world.pathOf(cup), "House/Kitchen/Shelf/Cup");
    EXPECT_EQ(world.resolvePath(world.pathOf(cup)), cup);

    // Only the kitchen is switched off, yet the cup below it can no longer be found: find looks at
    // activity through all ancestors, not at the object's own flag.
    kitchen->setActive(false);
    EXPECT_EQ(world.find("House/Kitchen/Shelf/Cup"), nullptr);
    EXPECT_EQ(world.resolvePath("House/Kitchen/Shelf/Cup"), cup) << "resolving ignores activity";
}

TEST_F(EngineObjects, SiblingOrder) {
    ph::GameObject* room = make("Room");
    ph::GameObject* a = make("A", room);
    ph::GameObject* b = make("B", room);
    ph::GameObject* c = make("C", room);
    // Reads the child list afresh on each call, so each check sees the order after the latest
    // change.
    auto names = [&] {
        std::vector<std::string> out;
        for (ph::Transform* t : room->transform().children()) out.push_back(t->name());
        return out;
    };
    EXPECT_THAT(names(), ElementsAre("A", "B", "C"));
    c->transform().setSiblingIndex(0);
    EXPECT_THAT(names(), ElementsAre("C", "A", "B"));
    EXPECT_EQ(a->transform().siblingIndex(), 1);
    a->transform().setSiblingIndex(99);  // past the end: last
    EXPECT_THAT(names(), ElementsAre("C", "B", "A"));
    // Leaving the room closes the gap among its children, and the sibling index of a root is its
    // place in the root list: Room is 0, B is 1.
    b->transform().setParent(nullptr);
    EXPECT_THAT(names(), ElementsAre("C", "A"));
    EXPECT_EQ(b->transform().siblingIndex(), 1) << "second root";
    // The hierarchy walk follows sibling order.
    std::vector<std::string> all;
    // Each object is followed by its whole subtree before the next root, so B comes last although
    // it sits at the same level as Room.
    for (ph::GameObject* g : world.allObjects()) all.push_back(g->name);
    EXPECT_THAT(all, ElementsAre("Room", "C", "A", "B"));
}

// ---------------------------------------------------------------- life cycle

TEST_F(EngineObjects, ActiveInHierarchyFollowsAncestors) {
    ph::GameObject* a = make("A");
    ph::GameObject* b = make("B", a);
    ph::GameObject* c = make("C", b);
    a->setActive(false);
    EXPECT_TRUE(c->activeSelf());
    EXPECT_FALSE(c->activeInHierarchy());
    a->setActive(true);
    b->setActive(false);
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_FALSE(c->activeInHierarchy());
    // B is still inactive; only the chain above C changed, and its activity must follow without
    // another setActive call.
    c->transform().setParent(&a->transform());
    EXPECT_TRUE(c->activeInHierarchy()) << "moved out from under the inactive parent";
}

TEST_F(EngineObjects, HooksRunInOrderOverAnObjectsLife) {
    ph::GameObject* g = make("Toy");
    g->addComponent<Hooks>();
    EXPECT_THAT(journal, ElementsAre("h:create", "h:enable")) << "at once, no start before a frame";

    world.step(kDt);
    EXPECT_THAT(journal, ElementsAre("h:create", "h:enable", "h:start", "h:update", "h:late"));

    journal.clear();
    g->setActive(false);
    // This step adds nothing to the journal, which is what shows that an inactive object gets no
    // updates.
    world.step(kDt);
    g->setActive(true);
    world.step(kDt);
    EXPECT_THAT(journal, ElementsAre("h:disable", "h:enable", "h:update", "h:late"))
        << "no second create or start, no updates while inactive";

    journal.clear();
    // The object still takes part in the coming frame, so one more update and late update come
    // before disable and destroy.
    world.destroy(g);
    EXPECT_TRUE(ph::alive(g)) << "destroying waits for the end of the frame";
    world.step(kDt);
    EXPECT_THAT(journal, ElementsAre("h:update", "h:late", "h:disable", "h:destroy"));
    EXPECT_FALSE(ph::alive(g));
    EXPECT_FALSE(ph::alive(&g->transform()));
    EXPECT_EQ(g->name, "Toy") << "the husk is still readable";
    EXPECT_EQ(world.find("Toy"), nullptr);

    journal.clear();
    world.step(kDt);
    EXPECT_TRUE(journal.empty());
}

TEST_F(EngineObjects, ComponentOnInactiveObjectWakesWhenActivated) {
    ph::GameObject* parent = make("Parent");
    parent->setActive(false);
    ph::GameObject* child = make("Child", parent);
    // Even create is held back while any ancestor is inactive; all the first-time hooks then run
    // in their usual order once the parent is switched on.
    auto* h = child->addComponent<Hooks>();
    world.step(kDt);
    EXPECT_TRUE(journal.empty());

    parent->setActive(true);
    world.step(kDt);
    EXPECT_THAT(journal, ElementsAre("h:create", "h:enable", "h:start", "h:update", "h:late"));

    journal.clear();
    // Switches off the component alone. Its disable hook runs just as for an inactive object, and
    // the updates stop although the object stays active.
    h->setEnabled(false);
    world.step(kDt);
    EXPECT_THAT(journal, ElementsAre("h:disable"));
}

// The destroy hook is the counterpart of create, so a component that was never created must not
// see it. The object itself still dies.
TEST_F(EngineObjects, NeverActiveObjectGetsNoDestroyHook) {
    ph::GameObject* g = make("Stored");
    g->setActive(false);
    g->addComponent<Hooks>();
    world.destroy(g);
    world.step(kDt);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(ph::alive(g));
}

TEST_F(EngineObjects, ComponentAddedMidFrameStartsBeforeItsFirstUpdate) {
    ph::GameObject* g = make("Spawner");
    auto* spawner = g->addComponent<Hooks>("a");
    // The callback runs on every frame; without this flag the second step would add another
    // component.
    bool spawned = false;
    spawner->duringUpdate = [&](Hooks& self) {
        if (spawned) return;
        spawned = true;
        self.gameObject().addComponent<Hooks>("b");
    };
    world.step(kDt);
    world.step(kDt);
    // "b" is created and enabled at once, inside a's update, but gets no late update that frame
    // because it has not started. In the next frame its start comes before all updates, even a's.
    EXPECT_THAT(journal, ElementsAre("a:create", "a:enable", "a:start", "a:update", "b:create", "b:enable", "a:late",
                                     "b:start", "a:update", "b:update", "a:late", "b:late"));
}

TEST_F(EngineObjects, DestroyingAParentTakesItsChildren) {
    ph::GameObject* parent = make("Parent");
    ph::GameObject* child = make("Child", parent);
    child->addComponent<Hooks>("child");
    world.step(kDt);
    journal.clear();
    world.destroy(parent);
    world.step(kDt);
    EXPECT_FALSE(ph::alive(child));
    EXPECT_TRUE(world.roots().empty());
    // Only the parent was marked for destruction. The child still gets its last frame and its own
    // disable and destroy hooks.
    EXPECT_THAT(journal, ElementsAre("child:update", "child:late", "child:disable", "child:destroy"));
}

// Frame 1: start, update, due delayed call, late, end-of-frame routine.
// Frame 2: a next-frame routine started in frame 1 resumes after the updates.
TEST_F(EngineObjects, FramePhasesRunInDocumentedOrder) {
    ph::GameObject* g = make("Clock");
    auto* h = g->addComponent<Hooks>();
    auto* r = g->addComponent<Runner>();
    bool first = true;
    h->duringUpdate = [&](Hooks& self) {
        if (!first) return;
        first = false;
        // A delay of 0 does not call the method on the spot; it becomes due after the updates of
        // this same frame. The routine below runs to its first wait immediately, so "eof-start" is
        // recorded ahead of "h:invoke".
        self.invoke("Mark", 0);
        r->startRoutine("eof", r->atEndOfFrame());
        r->startRoutine("next", r->nextFrameOnce());
    };
    world.step(kDt);
    EXPECT_THAT(journal, ElementsAre("h:create", "h:enable", "h:start", "h:update", "eof-start", "h:invoke", "h:late",
                                     "eof"));
    journal.clear();
    world.step(kDt);
    EXPECT_THAT(journal, ElementsAre("h:update", "routine", "h:late"));
}

// A slow frame runs every fixed step its time holds (a scripted run at one
// frame a second too), and the steps add up the same at any frame rate.
TEST_F(EngineObjects, FixedStepsRunAsOftenAsTheFrameTimeAsks) {
    auto* h = make("Body")->addComponent<Hooks>();
    world.step(kDt);
    // The first step only brings the component to life, so whatever it counted is dropped before
    // measuring.
    h->fixedSteps = 0;
    struct Case {
        float frame;
        int frames, steps;
    } cases[] = {{1.0f, 3, 150}, {0.1f, 10, 50}, {1.0f / 60, 120, 100}};
    for (const Case& c : cases) {
        int before = h->fixedSteps;
        for (int i = 0; i < c.frames; ++i) world.step(c.frame);
        EXPECT_NEAR(h->fixedSteps - before, c.steps, 1) << c.frame;
    }
    // A stall beyond a second runs one second's worth and drops the rest.
    int before = h->fixedSteps;
    world.step(30);
    EXPECT_EQ(h->fixedSteps - before, 50);
}

// ---------------------------------------------------------------- messages

TEST_F(EngineObjects, MessagesReachEveryAnsweringComponentInOrder) {
    ph::GameObject* g = make("Doll");
    auto* a = g->addComponent<Listener>();
    g->addComponent<Deaf>();
    auto* b = g->addComponent<OtherListener>();
    ph::GameObject* other = make("Bed");

    struct MessageCase {
        const char* message;
        ph::Arg arg;
        // What Listener and OtherListener should hear. An empty second list means OtherListener
        // has no such method; sendMessage still returns true because one answer is enough.
        std::vector<std::string> first, second;
    };
    // A transform is accepted where an object is asked for and arrives as the object it belongs
    // to. Text sent to a number arrives as 0: the method is still called, and nothing is logged.
    const MessageCase cases[] = {
        {"Ping", {}, {"Ping"}, {"other Ping"}},
        {"TakeInt", 7, {"int 7"}, {"other int 7"}},
        {"TakeFloat", 2, {"float 2.000000"}, {}},  // a whole number passes as a number
        {"TakeText", std::string("blue"), {"text blue"}, {}},
        {"TakeObject", other, {"object Bed"}, {}},
        {"TakeObject", &other->transform(), {"object Bed"}, {}},
        {"TakeInt", std::string("oops"), {"int 0"}, {"other int 0"}},  // mismatched: the default
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.message);
        a->heard.clear();
        b->heard.clear();
        EXPECT_TRUE(g->sendMessage(c.message, c.arg));
        EXPECT_EQ(a->heard, c.first);
        EXPECT_EQ(b->heard, c.second);
    }
    EXPECT_TRUE(ph::Log::lines().empty());
}

TEST_F(EngineObjects, MessageWithoutReceiver) {
    ph::GameObject* g = make("Rug");
    g->addComponent<Deaf>();
    EXPECT_FALSE(g->sendMessage("Ping"));
    EXPECT_TRUE(ph::Log::lines().empty()) << "quiet unless a receiver is required";
    // The third argument demands a receiver. The result is the same false, but the failure is now
    // logged with both the message and the object's name.
    EXPECT_FALSE(g->sendMessage("Ping", {}, true));
    ASSERT_EQ(ph::Log::lines().size(), 1u);
    EXPECT_THAT(ph::Log::lines()[0], HasSubstr("Ping"));
    EXPECT_THAT(ph::Log::lines()[0], HasSubstr("Rug"));
}

// ---------------------------------------------------------------- delayed calls

TEST_F(EngineObjects, DelayedCallFiresOnceAtItsTime) {
    auto* l = make("Bell")->addComponent<Listener>();
    l->invoke("Ping", 0.5f);
    EXPECT_TRUE(l->isInvoking("Ping"));
    // The two limits close in on the due time of 0.5: nothing may be heard before it, and the call
    // must have come shortly after.
    stepUntil(0.48f);
    EXPECT_TRUE(l->heard.empty());
    stepUntil(0.52f);
    EXPECT_THAT(l->heard, ElementsAre("Ping"));
    EXPECT_FALSE(l->isInvoking("Ping"));
    stepUntil(1.5f);
    EXPECT_EQ(l->heard.size(), 1u);
}

TEST_F(EngineObjects, RepeatingCallKeepsItsRateUntilCancelled) {
    auto* l = make("Clock")->addComponent<Listener>();
    l->invokeRepeating("Ping", 0.21f, 0.3f);
    l->invokeRepeating("Pong", 0.11f, 0.25f);
    std::vector<float> pingTimes;
    while (ph::Time::time < 1.0f) {
        size_t n = l->heard.size();
        world.step(kDt);
        // Looks only at entries added by this step, so each Ping is stamped with the time of the
        // frame that delivered it.
        for (size_t i = n; i < l->heard.size(); ++i)
            if (l->heard[i] == "Ping") pingTimes.push_back(ph::Time::time);
    }
    ASSERT_EQ(pingTimes.size(), 3u);
    const float due[] = {0.21f, 0.51f, 0.81f};
    // Each call must land on the first frame at or after its due time. Since the third one is also
    // held to 0.81 plus one frame, the small delays of the earlier calls must not add up.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_GE(pingTimes[i], due[i] - 1e-4f);
        EXPECT_LT(pingTimes[i], due[i] + kDt + 1e-4f);
    }

    l->cancelInvoke("Ping");
    EXPECT_FALSE(l->isInvoking("Ping"));
    EXPECT_TRUE(l->isInvoking("Pong")) << "cancelling by name leaves the others";
    l->heard.clear();
    stepUntil(2.0f);
    EXPECT_THAT(l->heard, ElementsAre("Pong", "Pong", "Pong", "Pong"));  // 1.11, 1.36, 1.61, 1.86

    // Without a name, every pending call of the component is dropped.
    l->cancelInvoke();
    EXPECT_FALSE(l->isInvoking("Pong"));
}

TEST_F(EngineObjects, DelayedCallOfDestroyedOrUnknownOperation) {
    ph::GameObject* g = make("Timer");
    auto* l = g->addComponent<Listener>();
    l->invoke("Ping", 0.1f);
    world.destroy(g);
    auto* survivor = make("Survivor")->addComponent<Listener>();
    // An unknown name is reported here and never queued, so the log still holds just one line
    // after the time has passed.
    survivor->invoke("NoSuchThing", 0.1f);
    ASSERT_EQ(ph::Log::lines().size(), 1u) << "said when asked, not only when due";
    EXPECT_FALSE(survivor->isInvoking("NoSuchThing"));
    stepUntil(0.5f);
    EXPECT_TRUE(l->heard.empty());
    ASSERT_EQ(ph::Log::lines().size(), 1u);
    EXPECT_THAT(ph::Log::lines()[0], HasSubstr("NoSuchThing"));
}

// ---------------------------------------------------------------- routines

TEST_F(EngineObjects, RoutineRunsToFirstWaitThenOncePerFrame) {
    auto* r = make("Walker")->addComponent<Runner>();
    r->startRoutine("walk", r->everyFrame());
    EXPECT_EQ(r->ticks, 1) << "runs synchronously up to the first wait";
    EXPECT_TRUE(r->isRoutineRunning("walk"));
    for (int i = 0; i < 3; ++i) world.step(kDt);
    EXPECT_EQ(r->ticks, 4);
}

TEST_F(EngineObjects, RoutineWaitsScaledSeconds) {
    auto* r = make("Sleeper")->addComponent<Runner>();
    r->startRoutine("nap", r->afterSeconds(0.51f));
    stepUntil(0.5f);
    EXPECT_TRUE(r->wokeAt.empty());
    stepUntil(0.6f);
    ASSERT_EQ(r->wokeAt.size(), 1u);
    EXPECT_GE(r->wokeAt[0], 0.51f);
    EXPECT_LT(r->wokeAt[0], 0.51f + kDt);
    EXPECT_FALSE(r->isRoutineRunning("nap")) << "finished";
    EXPECT_EQ(framesFreed, 1);

    // Half speed: half a second of game time takes a second.
    ph::Time::timeScale = 0.5f;
    // Measured on the unscaled clock, since game time now runs at half speed: 0.5 s of it takes
    // 0.5 / 0.5 = 1 s. The loop gives up after 3 s so that a routine that never wakes fails the
    // test instead of hanging it.
    float start = ph::Time::unscaledTime;
    r->startRoutine("nap", r->afterSeconds(0.5f));
    while (r->wokeAt.size() < 2 && ph::Time::unscaledTime < start + 3) world.step(kDt);
    EXPECT_NEAR(ph::Time::unscaledTime - start, 1.0f, kDt + 1e-3f);
}

TEST_F(EngineObjects, RoutineWaitingForEndOfFrameResumesThatFrame) {
    auto* r = make("Painter")->addComponent<Runner>();
    r->startRoutine("eof", r->atEndOfFrame());
    EXPECT_THAT(journal, ElementsAre("eof-start"));
    world.step(kDt);
    EXPECT_THAT(journal, ElementsAre("eof-start", "eof"));
    EXPECT_FALSE(r->isRoutineRunning("eof"));
}

TEST_F(EngineObjects, StoppingRoutineByNameLeavesOthers) {
    auto* r = make("Twins")->addComponent<Runner>();
    r->startRoutine("one", r->everyFrame());
    r->startRoutine("two", r->everyFrame());
    world.step(kDt);
    // Each routine ticks once when started and once in the step, 2 + 2 = 4. After "one" is
    // stopped, a further step adds only one tick.
    EXPECT_EQ(r->ticks, 4);
    r->stopRoutine("one");
    EXPECT_FALSE(r->isRoutineRunning("one"));
    EXPECT_TRUE(r->isRoutineRunning("two"));
    // Stopping from outside releases the suspended frame right away, without waiting for a step.
    EXPECT_EQ(framesFreed, 1);
    world.step(kDt);
    EXPECT_EQ(r->ticks, 5);
    r->stopAllRoutines();
    world.step(kDt);
    EXPECT_EQ(r->ticks, 5);
    EXPECT_EQ(framesFreed, 2);
}

TEST_F(EngineObjects, RoutinesEndWhenTheObjectStopsBeingActive) {
    struct Case {
        const char* name;
        std::function<void(ph::World&, ph::GameObject* parent)> end;
    };
    const Case cases[] = {
        {"parent deactivated", [](ph::World&, ph::GameObject* p) { p->setActive(false); }},
        {"parent destroyed", [](ph::World& w, ph::GameObject* p) { w.destroy(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        framesFreed = 0;
        ph::GameObject* parent = make("Parent");
        auto* r = make("Child", parent)->addComponent<Runner>();
        r->startRoutine("walk", r->everyFrame());
        world.step(kDt);
        c.end(world, parent);
        world.step(kDt);
        // Read after the step, because a parent marked for destruction stays alive until the end
        // of that frame and its routine may tick once more. Reading from the component afterwards
        // relies on destroyed objects staying readable.
        int ticks = r->ticks;
        EXPECT_FALSE(r->isRoutineRunning("walk"));
        EXPECT_EQ(framesFreed, 1);
        parent->setActive(true);
        world.step(kDt);
        EXPECT_EQ(r->ticks, ticks) << "not resumed by reactivation";
        world.destroyImmediate(parent);
    }
}

TEST_F(EngineObjects, RoutineStartedOnInactiveObjectDoesNotRun) {
    ph::GameObject* g = make("Off");
    auto* r = g->addComponent<Runner>();
    g->setActive(false);
    // The body still runs up to its first wait, which is the one tick counted at the end. The
    // routine is then dropped and its frame freed instead of being kept for when the object
    // becomes active.
    r->startRoutine("walk", r->everyFrame());
    EXPECT_FALSE(r->isRoutineRunning("walk"));
    EXPECT_EQ(framesFreed, 1);
    g->setActive(true);
    world.step(kDt);
    EXPECT_EQ(r->ticks, 1);
}

TEST_F(EngineObjects, RoutineThatStopsItself) {
    auto* r = make("Quitter")->addComponent<Runner>();
    r->startRoutine("self", r->stopsItself());
    EXPECT_EQ(r->ticks, 1);
    // Resumes after the first wait, makes the second tick, stops itself and runs on to the next
    // wait. The two later steps show that the third tick is never reached.
    world.step(kDt);
    EXPECT_EQ(r->ticks, 2);
    EXPECT_FALSE(r->isRoutineRunning("self"));
    EXPECT_EQ(framesFreed, 1) << "its frame is released once it yields";
    world.step(kDt);
    world.step(kDt);
    EXPECT_EQ(r->ticks, 2);
}

}  // namespace
