// Panning the play camera: the narrowed limits, dragging the background,
// the glide after a release and edge scrolling while something is held.
#include <algorithm>
#include <cmath>

#include "interaction_fixture.h"
#include "scenario_fixture.h"
#include "scenes/change_floor.h"
#include "scenes/drag_camera.h"

using namespace ph;

namespace {

struct NarrowCase {
    const char* name;
    float left, right, halfWidth;
    float wantLeft, wantRight;
};
void PrintTo(const NarrowCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

class DragCameraTest : public RoomTest {
protected:
    static constexpr float W = 1920, H = 1080;

    ~DragCameraTest() override { ChangeFloor::changing = false; }

    // The pan component as a scene file gives it: limits set before it wakes.
    DragCamera* pan(float left, float right) {
        cameraObject->setActive(false);
        auto* d = cameraObject->addComponent<DragCamera>();
        d->outerLeft = left;
        d->outerRight = right;
        cameraObject->setActive(true);
        return d;
    }
    float camX() const { return cameraObject->transform().position().x; }
    void at(Vec2 screen, bool down) {
        Input::setPointer(screen, down);
        frame();
    }
    // Presses at `from`, moves to `to` over `steps` frames and lets go.
    void dragScreen(Vec2 from, Vec2 to, int steps = 10) {
        at(from, true);
        for (int i = 1; i <= steps; ++i) at(from + (to - from) * (static_cast<float>(i) / steps), true);
        at(to, false);
    }
};

class NarrowingTest : public DragCameraTest, public ::testing::WithParamInterface<NarrowCase> {};

TEST_P(NarrowingTest, LimitsShrinkByHalfAViewAndHoldTheCamera) {
    const NarrowCase& c = GetParam();
    camera->orthographicSize = c.halfWidth * H / W;
    cameraObject->transform().setPosition({0.5f, 0.25f, -10});
    DragCamera* d = pan(c.left, c.right);
    EXPECT_FLOAT_EQ(d->outerLeft, c.wantLeft);
    EXPECT_FLOAT_EQ(d->outerRight, c.wantRight);
    EXPECT_EQ(cameraObject->transform().position(), Vec3(std::clamp(0.5f, c.wantLeft, c.wantRight), 0.25f, -10))
        << "measured away, then put back within the limits";

    // Switched off and on again (a menu opening): not narrowed a second time.
    d->setEnabled(false);
    d->setEnabled(true);
    EXPECT_FLOAT_EQ(d->outerLeft, c.wantLeft);

    // Dragging hard both ways never takes the centre past the narrowed limits.
    frame();
    for (int i = 0; i < 4; ++i) dragScreen({1800, 540}, {100, 540});
    frames(120);
    EXPECT_NEAR(camX(), c.wantRight, 1e-3f);
    for (int i = 0; i < 4; ++i) dragScreen({100, 540}, {1800, 540});
    frames(120);
    EXPECT_NEAR(camX(), c.wantLeft, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, NarrowingTest,
    ::testing::Values(NarrowCase{"CompiledInDefaults", -10, 10, 4, -6, 6},
                      NarrowCase{"ThreeRoomFloor", -960, 4800, 960, 0, 3840},
                      // Limits closer than one view: the camera holds at their middle.
                      NarrowCase{"NarrowerThanTheView", -10, 30, 40, 10, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DragCameraTest, DraggingTheBackgroundMovesTheCameraAgainstTheFinger) {
    pan(-3000, 3000);
    frame();
    at({1200, 540}, true);
    for (int i = 1; i <= 10; ++i) at({1200.0f - 30 * i, 540}, true);
    EXPECT_TRUE(cameraObject->getComponent<DragCamera>()->dragging());
    EXPECT_NEAR(camX(), 300, 1e-3f) << "300 pixels leftwards at one unit per pixel";
    frames(5);
    EXPECT_NEAR(camX(), 300, 1e-3f) << "a resting finger holds the camera still";
}

TEST_F(DragCameraTest, NoDragStartsOnAnItemACharacterFurnitureOrTheInterface) {
    auto* d = pan(-3000, 3000);
    item("Cup", {0, 0}, 5);
    solid("Person", {300, 0}, 6, {120, 300})->addComponent<Character>();
    solid("Table", {-300, 0}, 2, {200, 100});
    GameObject* canvas = world.createObject("Canvas");
    canvas->addComponent<Canvas>();
    GameObject* button = world.createObject("Button", &canvas->transform());
    button->transform().setLocalPosition({0, -100});
    auto* rt = button->addComponent<RectTransform>();
    rt->anchor = {0.5f, 1};
    rt->size = {200, 100};
    button->addComponent<Image>();
    button->addComponent<Button>();
    frame();

    const struct {
        const char* what;
        Vec2 press;
    } cases[] = {{"item", {960, 585}}, {"character", {1260, 690}}, {"furniture", {660, 590}}, {"button", {960, 980}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dragScreen(c.press, c.press - Vec2{300, 0});
        EXPECT_FALSE(d->dragging());
        frames(30);
        EXPECT_FLOAT_EQ(camX(), 0);
        EXPECT_EQ(d->direction(), 0);
    }
    EXPECT_EQ(DraggableItem::current, nullptr);
}

TEST_F(DragCameraTest, ZeroLengthDragsDoNotGlide) {
    auto* d = pan(-3000, 3000);
    frame();
    for (int i = 0; i < 3; ++i) {
        at({700, 300}, true);
        at({700, 300}, true);
        at({700, 300}, false);
        frames(60);
        EXPECT_FLOAT_EQ(camX(), 0);
        EXPECT_EQ(d->direction(), 0);
    }
}

TEST_F(DragCameraTest, GlideHeadsOnPastTheReleaseSlowingDownWithinTheLimits) {
    auto* d = pan(-3000, 3000);  // camera centre within [-2040, 2040]
    frame();
    dragScreen({1200, 540}, {900, 540});  // camera moving right
    float goal = d->glideTarget().x;
    EXPECT_NEAR(goal, 400, 1e-3f) << "100 beyond the release";
    float last = camX(), peak = 0;
    for (int i = 0; i < 120; ++i) {
        frame();
        float step = camX() - last;
        EXPECT_GE(step, 0) << "frame " << i;
        EXPECT_LE(camX(), goal + 1e-3f) << "frame " << i;
        if (i >= 30) {
            EXPECT_LE(step, peak * 0.5f) << "slowing down as it nears, frame " << i;
        }
        peak = std::max(peak, step);
        last = camX();
    }
    EXPECT_NEAR(camX(), goal, 0.5f);

    // Leftwards towards the left limit: the glide stops on it.
    dragScreen({300, 540}, {1800, 540}, 20);
    frames(120);
    EXPECT_NEAR(camX(), -1200, 0.5f);
    dragScreen({300, 540}, {1100, 540}, 20);
    EXPECT_NEAR(d->glideTarget().x, camX() - 100, 1);
    for (int i = 0; i < 120; ++i) {
        frame();
        EXPECT_GE(camX(), -2040 - 1e-3f);
    }
    EXPECT_FLOAT_EQ(camX(), -2040);

    // A release during a floor change pins the target and never glides.
    dragScreen({900, 540}, {1000, 540}, 1);
    float before = camX();
    ChangeFloor::changing = true;
    dragScreen({1000, 540}, {700, 540});
    EXPECT_FLOAT_EQ(d->glideTarget().x, camX());
    ChangeFloor::changing = false;
    float afterRelease = camX();
    frames(60);
    EXPECT_FLOAT_EQ(camX(), afterRelease);
    EXPECT_NE(afterRelease, before);
}

TEST_F(DragCameraTest, HeldThingsAtTheScreenEdgeScrollAtTheirSpeedUntilTheOuterLimit) {
    auto* d = pan(-2000, 2000);  // camera centre within [-1040, 1040]
    // A glide in progress is cancelled by picking something up.
    frame();
    dragScreen({1200, 540}, {1000, 540});
    item("Cup", {camX(), 0}, 5);
    at({960, 585}, true);
    ASSERT_NE(DraggableItem::current, nullptr);
    EXPECT_EQ(d->direction(), 0);
    EXPECT_FLOAT_EQ(d->glideTarget().x, camX());

    // Its collider reaches past the left edge: left at 500 units a second.
    at({20, 585}, true);
    float last = camX();
    for (int i = 0; i < 30; ++i) {
        at({20, 585}, true);
        EXPECT_NEAR(camX() - last, -500 * kDt, 1e-3f) << "frame " << i;
        last = camX();
    }
    frames(400);
    EXPECT_FLOAT_EQ(camX(), -1040) << "stops at the outer limit";
    EXPECT_NE(DraggableItem::current, nullptr) << "still carried";
    // Well inside the screen nothing scrolls.
    at({960, 585}, true);
    frames(10);
    EXPECT_FLOAT_EQ(camX(), -1040);
    at({960, 585}, false);
    ASSERT_EQ(DraggableItem::current, nullptr);

    // A carried character at the right edge scrolls right, to the other limit.
    GameObject* person = solid("Person", {0, 0}, 6, {120, 300});
    Character::current = person->addComponent<Character>();
    person->transform().setPosition({camX() + 960, 0});
    frame();
    EXPECT_NEAR(camX(), -1040 + 500 * kDt, 1e-3f);
    for (int i = 0; i < 600; ++i) {
        person->transform().setPosition({camX() + 960, 0});
        frame();
    }
    EXPECT_FLOAT_EQ(camX(), 1040);
}

// ---------------------------------------------------------------- the real house

class HouseScenario : public Scenario {
protected:
    static float cameraX(const PlayResult& r) { return r.dump["camera"]["position"][0].get<float>(); }
};

TEST_F(HouseScenario, DraggingTheBackgroundLeftwardsPansRightAcrossTheFloorWithinItsLimits) {
    // A press on the kitchen's bare wall, dragged leftwards and let go.
    PlayResult r = play("wait 0.2\npress 1500 900\nmove 900 900 0.3\nrelease\nwait 2\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const json* cam = object(r.dump, "Main Camera");
    ASSERT_TRUE(cam);
    const json& pan = (*cam)["fields"]["DragCamera"];
    // Four rooms from -2880 to 4800, narrowed by half a view (960).
    EXPECT_FLOAT_EQ(pan["outerLeft"].get<float>(), -1920);
    EXPECT_FLOAT_EQ(pan["outerRight"].get<float>(), 3840);
    EXPECT_NEAR(cameraX(r), 700, 1) << "600 dragged plus the 100-unit glide";

    // Dragged far past the bathroom: the camera stops on its right limit.
    std::string far = "wait 0.2\n";
    for (int i = 0; i < 4; ++i) far += "press 1800 900\nmove 100 900 0.3\nrelease\n";
    PlayResult end = play(far + "wait 2\n");
    ASSERT_EQ(end.exitCode, 0) << end.stderrText;
    EXPECT_FLOAT_EQ(cameraX(end), 3840);
}

TEST_F(HouseScenario, ACupCarriedToTheRightEdgeRidesIntoTheLivingRoomOntoTheBookshelf) {
    // Off the kitchen shelf, held low at the screen's right edge (below the
    // stairs, which would take it upstairs) until the living room is in view,
    // then let go over the bookshelf's upper plank.
    PlayResult r = play("wait 0.2\npress 1160 830\nmove 1895 200 0.3\nwait 3.9\nmove 1600 640 0.3\nrelease\nwait 1.5\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_NEAR(cameraX(r), 500 * 3.9f, 20) << "scrolled at 500 units a second while held at the edge";
    const json* plank = object(r.dump, "Living Room/Bookshelf/Upper Plank");
    const json* cup = object(r.dump, "Living Room/Bookshelf/Upper Plank/Cup");
    ASSERT_TRUE(plank && cup);
    EXPECT_FLOAT_EQ((*cup)["position"][1].get<float>(), (*plank)["position"][1].get<float>());
}

TEST_F(HouseScenario, GroundRunsUnbrokenUnderAllThreeRoomsAndEachRoomHasItsPlaces) {
    PlayResult r = play("wait 0.1\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::vector<std::pair<float, float>> ground;
    for (const json& o : r.dump["objects"])
        if (o["tag"] == "Ground" && o["layer"] == "Drop" && o.contains("collider"))
            ground.push_back({o["collider"]["min"][0].get<float>(), o["collider"]["max"][0].get<float>()});
    std::sort(ground.begin(), ground.end());
    ASSERT_FALSE(ground.empty());
    // Region tests are strict at the box edges, so neighbours must overlap.
    EXPECT_LT(ground.front().first, -960);
    float reach = ground.front().second;
    for (const auto& [lo, hi] : ground) {
        EXPECT_LT(lo, reach) << "a gap in the floor at x " << reach;
        reach = std::max(reach, hi);
    }
    EXPECT_GT(reach, 4800);

    for (const char* place : {"Living Room/Side Table/Table Top", "Living Room/Bookshelf/Top",
                              "Living Room/Bookshelf/Upper Plank", "Living Room/Bookshelf/Middle Plank",
                              "Bathroom/Bathtub/Tub Rim", "Bathroom/Sink/Sink Edge", "Bathroom/Wall Shelf/Shelf Top"}) {
        const json* o = object(r.dump, place);
        ASSERT_TRUE(o) << place;
        EXPECT_EQ((*o)["layer"], "Drop") << place;
        EXPECT_THAT((*o)["components"], ::testing::Contains("DropRegions")) << place;
    }
}
