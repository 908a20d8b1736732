// Where things are: collider containment and the grid behind point queries,
// ray casts, camera conversions, and what the pointer hits on the user interface.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// One frame at sixty frames a second. EngineUi::pointer and the trigger test pass it to
// world.step.
constexpr float kDt = 1.0f / 60;

// Receives button clicks.
struct ClickSink : ph::Component {
    // Calls are kept in order and without merging, so a click that fired twice would show as two
    // entries and fail the comparison.
    std::vector<std::string> heard;
    void Tapped() { heard.push_back("tapped"); }
    void Choose(std::string v) { heard.push_back("choose " + v); }
};

// Writes down the trigger contacts its object hears.
struct ContactLog : ph::Component {
    // Holds the kind of contact followed by the other collider's name, so one list checks both
    // which contacts were heard and in what order.
    std::vector<std::string> heard;
    void onTriggerEnter(ph::Collider2D& other) override { heard.push_back("enter " + other.name()); }
    void onTriggerExit(ph::Collider2D& other) override { heard.push_back("exit " + other.name()); }
};


PH_COMPONENT_NAMED(ContactLog, "EngineQueriesContactLog") {}

// A Button holds its method as a string, so both methods are registered here under the names the
// click test uses. Tapped takes nothing, while Choose receives the button's argument string.
PH_COMPONENT_NAMED(ClickSink, "EngineQueriesClickSink") {
    t.method("Tapped", &ClickSink::Tapped);
    t.method("Choose", &ClickSink::Choose);
}


// GoogleTest builds a new fixture for each test, so every test starts with an empty world of its
// own. Time, Input and Log are static state that outlives a world, which is why the constructor
// resets them.
class EngineQueries : public ::testing::Test {
protected:
    EngineQueries() {
        ph::Time::reset();
        ph::Input::reset();
        ph::Log::clear();
    }
    // Puts a root object at z = 0 with its turn in degrees and its scale. The shape table calls
    // this before adding a collider, so the collider is created under the final transform.
    ph::GameObject* place(const char* name, ph::Vec2 at, float rot = 0, ph::Vec2 scale = {1, 1}) {
        ph::GameObject* g = world.createObject(name);
        g->transform().setPosition({at.x, at.y, 0});
        g->transform().setLocalRotation(rot);
        g->transform().setLocalScale({scale.x, scale.y, 1});
        return g;
    }
    // The size is the full width and height: a 10 by 10 box at the origin reaches from -5 to 5.
    // Size is a plain field, so refresh must follow the assignment for queries to see the new
    // shape.
    ph::BoxCollider2D* box(const char* name, ph::Vec2 at, ph::Vec2 size, int layer = ph::Layers::Default) {
        ph::GameObject* g = place(name, at);
        g->layer = layer;
        auto* b = g->addComponent<ph::BoxCollider2D>();
        b->size = size;
        b->refresh();
        return b;
    }
    // Keeps the order in which the query answered, so callers can check ordering as well as
    // membership. Unless a mask is given, colliders on the Ignore Raycast layer are left out.
    std::vector<std::string> namesAt(ph::Vec2 p, unsigned mask = ph::Layers::DefaultQueryMask) {
        std::vector<std::string> out;
        for (ph::Collider2D* c : ph::Physics2D::of(world).overlapPointAll(p, mask)) out.push_back(c->name());
        return out;
    }
    ph::World world;
};

// ---------------------------------------------------------------- containment

struct ShapeCase {
    const char* name;
    ph::Vec2 at;
    float rot;
    ph::Vec2 scale;
    // Adds the collider to an object that already has its position, turn and scale, and returns it
    // so the test can compare query results with that exact pointer.
    std::function<ph::Collider2D*(ph::GameObject*)> shape;
    // World positions, not positions relative to the object.
    std::vector<ph::Vec2> inside, outside;
};

// The offset is in the object's own space and goes through its scale and turn. With a scale of -1
// in x, an offset of 5 puts the centre at -5. The make functions stand outside the fixture so that
// the lambdas in the case table can call them without capturing anything.
ph::Collider2D* makeBox(ph::GameObject* g, ph::Vec2 size, ph::Vec2 offset = {}) {
    auto* b = g->addComponent<ph::BoxCollider2D>();
    b->size = size;
    b->offset = offset;
    b->refresh();
    return b;
}
ph::Collider2D* makeCircle(ph::GameObject* g, float r, ph::Vec2 offset = {}) {
    auto* c = g->addComponent<ph::CircleCollider2D>();
    c->radius = r;
    c->offset = offset;
    c->refresh();
    return c;
}
// Takes the corners in outline order, in the object's own space. The last corner joins back to the
// first: in the square of the edge case, (0, 1) lies on that closing side and must count as
// inside.
ph::Collider2D* makePolygon(ph::GameObject* g, std::vector<ph::Vec2> pts) {
    auto* p = g->addComponent<ph::PolygonCollider2D>();
    p->points = std::move(pts);
    p->refresh();
    return p;
}

TEST_F(EngineQueries, ShapesContainPointsThroughTheirTransform) {
    // The points sit close to the outlines, so a wrong turn or scale shows. The 4 by 2 box turned
    // by 90 degrees about (10, 10) covers x 9 to 11 and y 8 to 12, so (10, 11.9) is in and (11.9,
    // 10) is out. The circle scaled by 2 has radius 2, and (1.5, 1.5) is about 2.12 from its
    // centre. The triangle turned by 180 degrees has corners (0, 0), (-4, 0) and (0, -4). In the
    // concave outline, (3, 4) falls in the notch between the two arms.
    const ShapeCase cases[] = {
        {"box turned a quarter", {10, 10}, 90, {1, 1}, [](auto* g) { return makeBox(g, {4, 2}); },
         {{10, 11.9f}, {10.9f, 8.1f}}, {{11.9f, 10}, {8, 10}}},
        {"box stretched", {0, 0}, 0, {3, 1}, [](auto* g) { return makeBox(g, {1, 1}); },
         {{1.4f, 0}, {-1.4f, 0.4f}}, {{0, 0.6f}, {1.6f, 0}}},
        {"box with offset, flipped", {0, 0}, 0, {-1, 1}, [](auto* g) { return makeBox(g, {2, 2}, {5, 0}); },
         {{-5, 0}, {-4.1f, 0.9f}}, {{5, 0}}},
        {"box edges count", {0, 0}, 0, {1, 1}, [](auto* g) { return makeBox(g, {2, 2}); },
         {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}}, {{1.1f, 0}}},
        {"circle scaled", {0, 0}, 0, {2, 2}, [](auto* g) { return makeCircle(g, 1); },
         {{1.9f, 0}, {0, -1.9f}, {2, 0}}, {{1.5f, 1.5f}, {2.1f, 0}}},
        {"circle offset, turned", {0, 0}, 90, {1, 1}, [](auto* g) { return makeCircle(g, 1, {3, 0}); },
         {{0, 3}, {0.9f, 3}}, {{3, 0}}},
        {"triangle turned half", {0, 0}, 180, {1, 1},
         [](auto* g) { return makePolygon(g, {{0, 0}, {4, 0}, {0, 4}}); }, {{-1, -1}, {-3.9f, -0.05f}},
         {{1, 1}, {-2.5f, -2.5f}}},
        {"triangle flipped", {10, 0}, 0, {-1, 1},
         [](auto* g) { return makePolygon(g, {{0, 0}, {4, 0}, {0, 4}}); }, {{9, 1}}, {{11, 1}, {7.5f, 3}}},
        {"concave outline", {0, 0}, 0, {1, 1},
         [](auto* g) { return makePolygon(g, {{0, 0}, {6, 0}, {6, 6}, {4, 6}, {4, 2}, {2, 2}, {2, 6}, {0, 6}}); },
         {{1, 5}, {5, 5}, {3, 1}}, {{3, 4}, {7, 1}}},
        // Screen-to-world points land on outlines; every side must count, as for boxes.
        {"polygon edges count", {0, 0}, 0, {1, 1},
         [](auto* g) { return makePolygon(g, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}); },
         {{0, 1}, {1, 0}, {2, 1}, {1, 2}}, {{2.1f, 1}}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ph::GameObject* g = place(c.name, c.at, c.rot, c.scale);
        ph::Collider2D* col = c.shape(g);
        for (ph::Vec2 p : c.inside) {
            EXPECT_TRUE(col->overlapPoint(p)) << "inside " << p.x << "," << p.y;
            // Asks the same question through the world's query, which has to find the collider by
            // position before testing it. A failure here while the line above passes points at the
            // filing and not at the shape.
            EXPECT_EQ(ph::Physics2D::of(world).overlapPoint(p, ph::Layers::AllMask), col) << "grid, " << p.x << "," << p.y;
        }
        for (ph::Vec2 p : c.outside) {
            EXPECT_FALSE(col->overlapPoint(p)) << "outside " << p.x << "," << p.y;
            EXPECT_EQ(ph::Physics2D::of(world).overlapPoint(p, ph::Layers::AllMask), nullptr) << p.x << "," << p.y;
        }
        // The next case expects exactly its own collider, or null outside it, and several cases
        // share the same place. A collider left behind would answer for the wrong shape.
        world.destroyImmediate(g);
    }
}

TEST_F(EngineQueries, OverlapPointAllKeepsAddOrderAndHonoursMasks) {
    // nameToLayer gives a layer index, while queries take a bit mask, hence the shift by this
    // index in the table below.
    const int items = ph::Layers::nameToLayer("Items");
    // At (1, 1) the first four boxes overlap: Table reaches 5 from the origin, Hint 10, Rug 15,
    // and Cup covers -1 to 3. None has a sprite, so the answer keeps the order in which they were
    // added.
    box("Table", {0, 0}, {10, 10});
    box("Cup", {1, 1}, {4, 4}, items);
    box("Hint", {0, 0}, {20, 20}, ph::Layers::IgnoreRaycast);
    ph::BoxCollider2D* rug = box("Rug", {0, 0}, {30, 30});
    box("Far", {100, 100}, {4, 4});

    struct MaskCase {
        const char* name;
        unsigned mask;
        std::vector<std::string> expected;
    };
    const MaskCase cases[] = {
        {"default skips Ignore Raycast", ph::Layers::DefaultQueryMask, {"Table", "Cup", "Rug"}},
        {"everything", ph::Layers::AllMask, {"Table", "Cup", "Hint", "Rug"}},
        {"items only", 1u << items, {"Cup"}},
        {"no layers", 0u, {}},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(namesAt({1, 1}, c.mask), c.expected);
    }
    // This point is beyond Hint's edge at 10 and inside Rug's at 15. Table, at the same centre,
    // stops at 5.
    EXPECT_EQ(namesAt({12, 12}), std::vector<std::string>{"Rug"});

    rug->setEnabled(false);
    EXPECT_EQ(namesAt({1, 1}), (std::vector<std::string>{"Table", "Cup"}));
    // The object goes inactive before the collider is enabled again, so the last check sees an
    // enabled collider on an inactive object. In the other order the rug would be live for a
    // moment between the two.
    rug->gameObject().setActive(false);
    rug->setEnabled(true);
    EXPECT_EQ(namesAt({1, 1}), (std::vector<std::string>{"Table", "Cup"})) << "inactive objects take no hits";
}

TEST_F(EngineQueries, MovedColliderIsFoundOnlyAtItsNewPlace) {
    struct MoveCase {
        const char* name;
        // Gets both objects because some cases move the ball itself and others only its parent,
        // which must carry the ball's collider along without the ball being touched.
        std::function<void(ph::GameObject* obj, ph::GameObject* parent)> move;
    };
    // All but one of the moves end at (1000, 1000); the other ends at (-1000, -1000). Turning the
    // parent by 180 degrees about (500, 500) takes the origin to (1000, 1000). Re-parenting passes
    // false, so the ball keeps its local position of zero and lands on its new parent.
    const MoveCase cases[] = {
        {"moved itself across cells",
         [](ph::GameObject* o, ph::GameObject*) { o->transform().setPosition({1000, 1000, 0}); }},
        {"into negative cells", [](ph::GameObject* o, ph::GameObject*) { o->transform().setPosition({-1000, -1000, 0}); }},
        {"parent moved", [](ph::GameObject*, ph::GameObject* p) { p->transform().setPosition({1000, 1000, 0}); }},
        {"parent turned about a far point",
         [](ph::GameObject*, ph::GameObject* p) { p->transform().rotateAround({500, 500, 0}, 180); }},
        {"re-parented", [](ph::GameObject* o, ph::GameObject* p) {
             ph::GameObject* other = p->world().createObject("Other");
             other->transform().setPosition({1000, 1000, 0});
             o->transform().setParent(&other->transform(), false);
         }},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        ph::GameObject* parent = world.createObject("Parent");
        ph::GameObject* obj = world.createObject("Ball", &parent->transform());
        makeCircle(obj, 10);
        ASSERT_EQ(namesAt({0, 0}), std::vector<std::string>{"Ball"});  // filed where it started
        c.move(obj, parent);
        // Read back from the transform after the move, so the same checks serve every case
        // whatever the destination.
        ph::Vec2 now = obj->transform().position().xy();
        EXPECT_THAT(namesAt({0, 0}), IsEmpty());
        EXPECT_EQ(namesAt(now), std::vector<std::string>{"Ball"});
        // An area query over the old place, in case an entry was left there that the point query
        // above would have filtered out.
        ph::Bounds oldPlace{{-1, -1}, {1, 1}, true};
        EXPECT_THAT(ph::Physics2D::of(world).overlapBounds(oldPlace), IsEmpty());
        // Walks a copy of the root list, because destroying a root changes the set of roots during
        // the loop. Going through the roots also removes the extra parent made by the last case.
        for (ph::GameObject* g : std::vector<ph::GameObject*>(world.roots())) world.destroyImmediate(g);
    }
}

TEST_F(EngineQueries, HiddenCollidersAreNeitherHitNorKeptAfterTheyMove) {
    ph::BoxCollider2D* hidden = box("Hidden", {0, 0}, {10, 10});
    ph::BoxCollider2D* off = box("Switched Off", {0, 0}, {10, 10});
    // The two boxes are hidden in different ways, one by its object and the other by its
    // component. Both must be kept out when their transforms change.
    hidden->gameObject().setActive(false);
    off->setEnabled(false);
    // Moving them while hidden must not file them where queries look.
    hidden->transform().setPosition({3, 3, 0});
    off->transform().setPosition({3, 3, 0});
    EXPECT_THAT(namesAt({3, 3}, ph::Layers::AllMask), IsEmpty());
    ph::Bounds around{{0, 0}, {6, 6}, true};
    EXPECT_THAT(ph::Physics2D::of(world).overlapBounds(around, ph::Layers::AllMask), IsEmpty());
    // Gone while hidden, they leave nothing behind for the next query to read.
    world.destroyImmediate(&hidden->gameObject());
    world.destroyImmediate(&off->gameObject());
    // Placed where the hidden boxes were moved to, so this query looks in the very area where a
    // leftover entry would be met.
    box("Shown", {3, 3}, {10, 10});
    EXPECT_EQ(namesAt({3, 3}, ph::Layers::AllMask), std::vector<std::string>{"Shown"});
    // Trigger handling also goes over colliders. No expectation follows: the call only has to get
    // through after the two boxes were destroyed.
    ph::Physics2D::of(world).updateTriggers();
}

TEST_F(EngineQueries, PointQueryAnswersFrontToBackAsDrawn) {
    // Sorting layer decides first, then order within the layer, then z, where the smaller value is
    // nearer. High Order has z = 5 yet beats Near at -1, because order 9 outranks order 3.
    struct Drawn {
        const char* name;
        const char* layer;
        int order;
        float z;
    } added[] = {
        // Added in this order; the answer follows the picture, not the order.
        {"Front Layer", "Foreground", 0, 0}, {"High Order", "Default", 9, 5}, {"Near", "Default", 3, -1},
        {"Earlier Tie", "Default", 3, 0},    {"Later Tie", "Default", 3, 0},  {"Bare", nullptr, 0, 0},
    };
    for (const Drawn& d : added) {
        ph::BoxCollider2D* b = box(d.name, {0, 0}, {10, 10});
        b->transform().setPosition({0, 0, d.z});
        // A null layer leaves the box without a SpriteRenderer. Such a collider has no place in
        // the picture and is expected after the drawn ones.
        if (!d.layer) continue;
        auto* s = b->gameObject().addComponent<ph::SpriteRenderer>();
        s->sortingLayer = d.layer;
        s->sortingOrder = d.order;
    }
    // On a full tie the sprite added later comes first. Colliders without sprites are different:
    // they keep the order in which they were added, as the mask test expects.
    EXPECT_THAT(namesAt({1, 1}), ElementsAre("Front Layer", "High Order", "Near", "Later Tie", "Earlier Tie", "Bare"));
    EXPECT_EQ(ph::Physics2D::of(world).raycast({1, 1}, {0, 0}).collider->name(), "Front Layer");
}

TEST_F(EngineQueries, AColliderMovedWhileSwitchedOffStaysOutOfQueriesAndLeavesNoTrace) {
    // Moving an inactive object must not file its collider: it would be found
    // while inactive and left in the grid after its object is gone.
    ph::BoxCollider2D* b = box("Sleeper", {0, 0}, {40, 40});
    b->gameObject().setActive(false);
    // The move is longer than the box is wide: it goes from x -20 to 20 over to 280 to 320. The
    // old and new places share no point, and the bounds queried below take in the whole new place.
    b->gameObject().transform().setPosition({300, 0, 0});
    EXPECT_THAT(namesAt({300, 0}), IsEmpty());
    world.destroyImmediate(&b->gameObject());
    ph::Bounds around{{250, -50}, {350, 50}, true};
    EXPECT_THAT(ph::Physics2D::of(world).overlapBounds(around), IsEmpty());
    box("Awake", {300, 0}, {40, 40});
    EXPECT_EQ(namesAt({300, 0}), std::vector<std::string>{"Awake"});
}

TEST_F(EngineQueries, ReshapedColliderIsFoundAfterRefresh) {
    ph::BoxCollider2D* b = box("Shelf", {0, 0}, {10, 10});
    EXPECT_THAT(namesAt({400, 0}), IsEmpty());
    b->size = {1000, 10};
    // Changing size or offset does not touch the transform, so refresh is what announces the new
    // extent. At 1000 wide the shelf reaches 500, so x = 400 is now covered. With the offset of
    // 2000 it covers 1500 to 2500, which takes in 2400 and no longer 0.
    b->refresh();
    EXPECT_EQ(namesAt({400, 0}), std::vector<std::string>{"Shelf"});
    b->offset = {2000, 0};
    b->refresh();
    EXPECT_THAT(namesAt({0, 0}), IsEmpty());
    EXPECT_EQ(namesAt({2400, 0}), std::vector<std::string>{"Shelf"});
}

// ---------------------------------------------------------------- rays and bounds

TEST_F(EngineQueries, ZeroDirectionRayReportsWhatContainsTheOrigin) {
    box("Table", {0, 0}, {10, 10});
    box("Cup", {1, 1}, {4, 4});
    auto hits = ph::Physics2D::of(world).raycastAll({1, 1}, {0, 0});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider->name(), "Table");
    EXPECT_EQ(hits[1].collider->name(), "Cup");
    for (auto& h : hits) {
        EXPECT_EQ(h.distance, 0);
        EXPECT_EQ(h.point, (ph::Vec2{1, 1}));
    }
    // With no collider around the origin, the hit that comes back tests as false.
    EXPECT_FALSE(ph::Physics2D::of(world).raycast({50, 50}, {0, 0}));
}

TEST_F(EngineQueries, DownwardRayHitsNearestFirst) {
    box("Shelf", {0, 50}, {40, 10});  // top at 55
    box("Floor", {0, 0}, {400, 10});  // top at 5
    // The ball covers x 10 to 30, so rays at x = 0 miss it. The ray at x = 26 misses the shelf,
    // which ends at 20, and enters the ball at 80 + sqrt(10 * 10 - 6 * 6) = 88. Starting from y =
    // 200, that is a distance of 112.
    ph::GameObject* ball = place("Ball", {20, 80});
    makeCircle(ball, 10);  // the ray passes 6 off its centre: enters at y = 88
    box("Aside", {300, 50}, {10, 10});

    struct RayCase {
        const char* name;
        ph::Vec2 origin, dir;
        // The negative value used in the table sets no limit.
        float maxDistance;
        std::vector<std::pair<std::string, float>> expected;  // name, distance
    };
    // Distances run from the origin to the top of the shape: from y = 100 the shelf's top at 55 is
    // 45 away and the floor's at 5 is 95 away. A limit of 60 keeps only the shelf, and 40 keeps
    // neither. A ray that starts inside a shape reports it at distance 0.
    const RayCase cases[] = {
        {"straight down", {0, 100}, {0, -1}, -1, {{"Shelf", 45}, {"Floor", 95}}},
        {"unnormalised direction", {0, 100}, {0, -25}, -1, {{"Shelf", 45}, {"Floor", 95}}},
        {"too short for the floor", {0, 100}, {0, -1}, 60, {{"Shelf", 45}}},
        {"too short for anything", {0, 100}, {0, -1}, 40, {}},
        {"through a round shape", {26, 200}, {0, -1}, -1, {{"Ball", 112}, {"Floor", 195}}},
        {"from inside the shelf", {0, 50}, {0, -1}, -1, {{"Shelf", 0}, {"Floor", 45}}},
        {"upwards misses", {0, 100}, {0, 1}, -1, {}},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto hits = ph::Physics2D::of(world).raycastAll(c.origin, c.dir, c.maxDistance);
        // Stops the test on a wrong count, since the loop below uses one index for both lists.
        ASSERT_EQ(hits.size(), c.expected.size());
        for (size_t i = 0; i < hits.size(); ++i) {
            EXPECT_EQ(hits[i].collider->name(), c.expected[i].first);
            // Marching inside the shape finds the outline to within half a unit.
            EXPECT_NEAR(hits[i].distance, c.expected[i].second, 0.55f);
            // Distances are in world units whatever the length of the direction, so (0, -25) has
            // to become (0, -1) before it is multiplied by one. The point is compared with the
            // hit's own distance, which allows a much tighter tolerance than the one above.
            ph::Vec2 d = c.dir / c.dir.length();
            EXPECT_NEAR(hits[i].point.y, c.origin.y + d.y * hits[i].distance, 1e-3f);
            EXPECT_EQ(hits[i].transform(), &hits[i].collider->transform());
        }
        // The single ray must agree with the front of the full list, and give a null collider when
        // that list is empty.
        auto first = ph::Physics2D::of(world).raycast(c.origin, c.dir, c.maxDistance);
        EXPECT_EQ(first.collider, hits.empty() ? nullptr : hits[0].collider);
    }
    // The same ray hits the shelf with the default mask. Nothing in this scene is on the Items
    // layer, so here it must miss.
    EXPECT_FALSE(ph::Physics2D::of(world).raycast({0, 100}, {0, -1}, -1, 1u << ph::Layers::nameToLayer("Items")));
}

TEST_F(EngineQueries, OverlapBoundsFindsTouchingColliders) {
    box("Left", {-20, 0}, {10, 10});
    box("Middle", {0, 0}, {10, 10});
    box("Right", {20, 0}, {10, 10});
    box("Hidden", {0, 0}, {10, 10}, ph::Layers::IgnoreRaycast);
    // Uses the default mask, so the box on the Ignore Raycast layer, which shares Middle's place,
    // must not turn up in the results.
    auto names = [&](ph::Bounds b) {
        std::vector<std::string> out;
        for (ph::Collider2D* c : ph::Physics2D::of(world).overlapBounds(b)) out.push_back(c->name());
        return out;
    };
    EXPECT_THAT(names({{-6, -1}, {6, 1}, true}), ElementsAre("Middle"));
    // Left ends at -15 and Right begins at 15, so the bounds share only an edge with each of them.
    EXPECT_THAT(names({{-15, -1}, {15, 1}, true}), ElementsAre("Left", "Middle", "Right")) << "edges touch";
    EXPECT_THAT(names({{100, 100}, {200, 200}, true}), IsEmpty());
    EXPECT_THAT(names({{-1000, -1000}, {1000, 1000}, false}), IsEmpty()) << "an invalid box holds nothing";
}

// ---------------------------------------------------------------- camera

TEST_F(EngineQueries, CameraConvertsBetweenScreenViewportAndWorld) {
    struct CamCase {
        const char* name;
        int w, h;
        ph::Vec2 camAt;
        // Half the height of the visible area in world units. The visible width follows from the
        // screen's proportions.
        float size;
        ph::Vec2 screen, viewport, worldPt;
    };
    // For the upper-left quarter, 480 / 1920 = 0.25 and 810 / 1080 = 0.75. The view is 1920 by
    // 1080 world units around (100, 50), so x = 100 - 0.25 * 1920 = -380 and y = 50 + 0.25 * 1080
    // = 320. The small case shows 20 by 10 units on 1000 by 500 pixels, so pixels and units differ
    // there.
    const CamCase cases[] = {
        {"bottom-left corner", 1920, 1080, {100, 50}, 540, {0, 0}, {0, 0}, {-860, -490}},
        {"top-right corner", 1920, 1080, {100, 50}, 540, {1920, 1080}, {1, 1}, {1060, 590}},
        {"centre is the camera", 1920, 1080, {100, 50}, 540, {960, 540}, {0.5f, 0.5f}, {100, 50}},
        {"upper-left quarter", 1920, 1080, {100, 50}, 540, {480, 810}, {0.25f, 0.75f}, {-380, 320}},
        {"small, wide screen", 1000, 500, {-3, 2}, 5, {250, 125}, {0.25f, 0.25f}, {-8, -0.5f}},
    };
    for (const CamCase& c : cases) {
        SCOPED_TRACE(c.name);
        world.screenWidth = c.w;
        world.screenHeight = c.h;
        ph::GameObject* g = world.createObject("Camera");
        g->transform().setPosition({c.camAt.x, c.camAt.y, -10});
        auto* cam = g->addComponent<ph::Camera>();
        cam->orthographicSize = c.size;

        ph::Vec2 v = cam->screenToViewportPoint(c.screen);
        EXPECT_NEAR(v.x, c.viewport.x, 1e-4f);
        EXPECT_NEAR(v.y, c.viewport.y, 1e-4f);
        ph::Vec3 w = cam->screenToWorldPoint(c.screen);
        EXPECT_NEAR(w.x, c.worldPt.x, 1e-3f);
        EXPECT_NEAR(w.y, c.worldPt.y, 1e-3f);
        ph::Vec3 wv = cam->viewportToWorldPoint(c.viewport);
        EXPECT_NEAR(wv.x, c.worldPt.x, 1e-3f);
        EXPECT_NEAR(wv.y, c.worldPt.y, 1e-3f);
        // The way back from world to screen, checked against the same table row. Screen values are
        // in pixels, hence the looser tolerance.
        ph::Vec2 s = cam->worldToScreenPoint({c.worldPt.x, c.worldPt.y, 0});
        EXPECT_NEAR(s.x, c.screen.x, 1e-2f);
        EXPECT_NEAR(s.y, c.screen.y, 1e-2f);
        ph::Vec2 vw = cam->worldToViewportPoint({c.worldPt.x, c.worldPt.y, 0});
        EXPECT_NEAR(vw.x, c.viewport.x, 1e-4f);
        EXPECT_NEAR(vw.y, c.viewport.y, 1e-4f);
        world.destroyImmediate(g);
    }
}

TEST_F(EngineQueries, MainCameraIsTheEnabledTaggedOne) {
    ph::GameObject* a = world.createObject("Side");
    a->addComponent<ph::Camera>();
    // An enabled camera without the tag does not stand in as the main one, neither here nor after
    // the tagged camera's object goes inactive below.
    EXPECT_EQ(ph::Camera::main(), nullptr);
    ph::GameObject* b = world.createObject("Main");
    b->tag = "MainCamera";
    auto* cam = b->addComponent<ph::Camera>();
    EXPECT_EQ(ph::Camera::main(), cam);
    b->setActive(false);
    EXPECT_EQ(ph::Camera::main(), nullptr);
}

// ---------------------------------------------------------------- user interface

class EngineUi : public EngineQueries {
protected:
    ph::GameObject* canvas(const char* name, int order = 0) {
        ph::GameObject* g = world.createObject(name);
        g->layer = ph::Layers::UI;
        auto* c = g->addComponent<ph::Canvas>();
        c->sortingOrder = order;
        return g;
    }
    // An element placed in its parent rectangle.
    ph::GameObject* element(const char* name, ph::GameObject* parent, ph::Vec2 anchor, ph::Vec2 pivot, ph::Vec2 offset,
                            ph::Vec2 size, bool image = true) {
        ph::GameObject* g = world.createObject(name, &parent->transform());
        auto* rt = g->addComponent<ph::RectTransform>();
        rt->anchor = anchor;
        rt->pivot = pivot;
        rt->size = size;
        // The offset runs from the anchor point in the parent to the element's own pivot, in
        // design units. It is stored as the local position, and screenRect turns it into pixels.
        g->transform().setLocalPosition({offset.x, offset.y, 0});
        if (image) g->addComponent<ph::Image>();
        return g;
    }
    std::vector<std::string> hitNames(ph::Vec2 p) {
        std::vector<std::string> out;
        for (ph::GameObject* g : events->raycastAll(p)) out.push_back(g->name);
        return out;
    }
    // One whole frame for each call: the pointer state is set, the input frame begins, and the
    // step lets the event system act on it. A click therefore takes at least two calls, one down
    // and one up.
    void pointer(ph::Vec2 p, bool down) {
        ph::Input::setPointer(p, down);
        ph::Input::beginFrame();
        world.step(kDt);
    }
    // This initialiser uses the world of the base class, which is ready by then because base
    // classes are constructed before the members of a derived class.
    ph::EventSystem* events = world.createObject("EventSystem")->addComponent<ph::EventSystem>();
};

TEST_F(EngineUi, RectTransformPlacesByAnchorPivotAndScreenHeight) {
    struct RectCase {
        const char* name;
        int w, h;
        ph::Vec2 anchor, pivot, offset, size;
        ph::Vec2 min, max;
    };
    // The scale is the screen height over a design height of 1080. At 960 by 540 it is 0.5, so
    // offset (10, 20) and size (100, 50) give a rectangle from (5, 10) to (55, 35). At 2400 by
    // 1080 it stays 1, and the right anchor moves out to x = 2400.
    const RectCase cases[] = {
        {"bottom-left", 1920, 1080, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20}, {110, 70}},
        {"top-right, inwards", 1920, 1080, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {1810, 1020}, {1910, 1070}},
        {"centred", 1920, 1080, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {860, 490}, {1060, 590}},
        {"half-height screen scales all", 960, 540, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {5, 10}, {55, 35}},
        {"wide screen keeps design height", 2400, 1080, {1, 0}, {1, 0}, {0, 0}, {100, 100}, {2300, 0}, {2400, 100}},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.name);
        world.screenWidth = c.w;
        world.screenHeight = c.h;
        ph::GameObject* cv = canvas("Canvas");
        ph::GameObject* e = element("Panel", cv, c.anchor, c.pivot, c.offset, c.size);
        ph::Bounds r = e->getComponent<ph::RectTransform>()->screenRect();
        // The corners mean nothing in an invalid rectangle, so the test stops here instead of
        // comparing them.
        ASSERT_TRUE(r.valid);
        EXPECT_NEAR(r.min.x, c.min.x, 1e-3f);
        EXPECT_NEAR(r.min.y, c.min.y, 1e-3f);
        EXPECT_NEAR(r.max.x, c.max.x, 1e-3f);
        EXPECT_NEAR(r.max.y, c.max.y, 1e-3f);
        world.destroyImmediate(cv);
    }
}

TEST_F(EngineUi, NestedElementAnchorsInItsParentRectangle) {
    world.screenWidth = 960;
    world.screenHeight = 540;  // half the design height: everything at half size
    ph::GameObject* cv = canvas("Canvas");
    // At half size this panel covers x 50 to 250 and y 50 to 150, and the badge hangs from its top
    // right corner at (250, 150).
    ph::GameObject* panel = element("Panel", cv, {0, 0}, {0, 0}, {100, 100}, {400, 200});
    ph::GameObject* badge = element("Badge", panel, {1, 1}, {1, 1}, {-10, 0}, {50, 50});
    ph::Bounds p = panel->getComponent<ph::RectTransform>()->screenRect();
    ph::Bounds b = badge->getComponent<ph::RectTransform>()->screenRect();
    EXPECT_NEAR(p.min.x, 50, 1e-3f);
    EXPECT_NEAR(p.max.y, 150, 1e-3f);
    EXPECT_NEAR(b.min.x, 220, 1e-3f);  // panel right 250, minus 5 offset, minus 25 wide
    EXPECT_NEAR(b.max.x, 245, 1e-3f);
    EXPECT_NEAR(b.min.y, 125, 1e-3f);
    EXPECT_NEAR(b.max.y, 150, 1e-3f);
}

TEST_F(EngineUi, RaycastAllListsElementsFrontToBack) {
    // Used as both anchor and pivot, so each element is centred in its parent and they all share
    // the middle of the screen. Only their sizes decide which of them a point can hit.
    const ph::Vec2 full{0.5f, 0.5f};
    ph::GameObject* back = canvas("Back", 0);
    ph::GameObject* b1 = element("B1", back, full, full, {}, {300, 300});
    element("B1Child", b1, full, full, {}, {100, 100});
    element("B2", back, full, full, {}, {200, 200});
    ph::GameObject* off = element("Off", back, full, full, {}, {400, 400});
    off->setActive(false);
    ph::GameObject* front = canvas("Front", 5);
    element("Top", front, full, full, {}, {50, 50});
    ph::GameObject* label = element("Label", front, full, full, {}, {500, 500}, false);
    label->addComponent<ph::Text>()->text = "Hello";  // words take no rays
    ph::GameObject* deco = element("Deco", front, full, full, {}, {500, 500});
    deco->getComponent<ph::Image>()->raycastTarget = false;

    // The later canvas is created in front, but sorting order decides, not creation.
    ph::GameObject* under = canvas("Under", -1);
    element("Floor", under, full, full, {}, {1920, 1080});

    // Canvases go from the highest sorting order to the lowest. Within one, a later sibling is in
    // front of an earlier one and its children, and a child is in front of its parent. Off, Label
    // and Deco cover this point too, but are inactive, without an image, or not a ray target.
    EXPECT_THAT(hitNames({960, 540}), ElementsAre("Top", "B2", "B1Child", "B1", "Floor"));
    // At 120 from the centre, B2 with its half width of 100 is already passed, while B1 still
    // reaches 150.
    EXPECT_THAT(hitNames({960 + 120, 540}), ElementsAre("B1", "Floor"));
    EXPECT_THAT(hitNames({5, 5}), ElementsAre("Floor"));
    under->setActive(false);
    EXPECT_THAT(hitNames({5, 5}), IsEmpty());
}

TEST_F(EngineUi, ButtonClicksOnPressAndReleaseOverTheSameButton) {
    ph::GameObject* cv = canvas("Canvas");
    auto* sink = world.createObject("Kitchen")->addComponent<ClickSink>();
    // The button reaches its receiver through an object and a method name, so the name must match
    // one registered for ClickSink. Positions are measured from the bottom left corner of the
    // canvas.
    auto button = [&](const char* name, ph::Vec2 at, const char* method, const char* arg) {
        ph::GameObject* g = element(name, cv, {0, 0}, {0, 0}, at, {100, 100});
        auto* b = g->addComponent<ph::Button>();
        b->target = &sink->gameObject();
        b->method = method;
        b->argument = arg;
        return b;
    };
    ph::Button* red = button("Red", {0, 0}, "Tapped", "");
    ph::Button* blue = button("Blue", {200, 0}, "Choose", "blue");
    element("Icon", &blue->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {40, 40});  // on top of the button
    ph::Button* locked = button("Locked", {400, 0}, "Tapped", "");
    locked->interactable = false;

    // The blue button's centre is also the icon's, so onBlue and onIcon are one point and both
    // land on the child. The bare button is reached at (210, 10), since the icon covers only 230
    // to 270 by 30 to 70.
    const ph::Vec2 onRed{50, 50}, onBlue{250, 50}, onIcon{250, 50}, onLocked{450, 50}, nowhere{900, 900};
    struct ClickCase {
        const char* name;
        std::vector<ph::Vec2> downPath;  // press at the first point, drag through the rest
        ph::Vec2 release;
        std::vector<std::string> expected;
    };
    // A click needs the press and the release on the same button, and what happens between does
    // not matter: leaving red and coming back still counts. An icon stands for the button it
    // belongs to, so pressing it and releasing beside it is a click on blue.
    const ClickCase cases[] = {
        {"press and release on red", {onRed}, onRed, {"tapped"}},
        {"argument passes along", {onBlue}, onBlue, {"choose blue"}},
        {"pressed on red, released on blue's icon", {onRed, onIcon}, onIcon, {}},
        {"press on icon, release on its button", {onIcon}, {210, 10}, {"choose blue"}},
        {"dragged off and back", {onRed, nowhere, onRed}, onRed, {"tapped"}},
        {"pressed on red, released on blue", {onRed}, onBlue, {}},
        {"pressed outside, released on red", {nowhere}, onRed, {}},
        {"not interactable", {onLocked}, onLocked, {}},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        sink->heard.clear();
        // Each point is a frame of its own with the button held, so the later points are a drag
        // and not new presses.
        for (ph::Vec2 p : c.downPath) pointer(p, true);
        EXPECT_TRUE(sink->heard.empty()) << "nothing happens on press";
        pointer(c.release, false);
        EXPECT_EQ(sink->heard, c.expected);
        // A stuck pressed state would keep the button tinted.
        EXPECT_FALSE(red->isPressed());
        EXPECT_FALSE(blue->isPressed());
        EXPECT_FALSE(locked->isPressed());
        // Moves the released pointer off the buttons, so the next case begins with a fresh press
        // and no hover left over.
        pointer(nowhere, false);
    }
}

// A trigger hears a contact once when it begins and once when it ends, in
// the order the colliders came; turning the trigger flag off ends its contacts.
TEST_F(EngineQueries, TriggerContactsBeginAndEndOnce) {
    ph::BoxCollider2D* sensor = box("Sensor", {0, 0}, {10, 10});
    sensor->setTrigger(true);
    auto* log = sensor->gameObject().addComponent<ContactLog>();
    box("Wall", {100, 0}, {10, 10});
    box("Door", {120, 0}, {10, 10});
    world.step(kDt);
    EXPECT_THAT(log->heard, IsEmpty());
    // The sensor now covers x 105 to 115, meeting Wall's right edge at 105 and Door's left edge at
    // 115. Sharing an edge is enough for a contact.
    sensor->transform().setPosition({110, 0, 0});  // touches both
    world.step(kDt);
    // The second step with nothing moved shows that a lasting contact is not reported again.
    world.step(kDt);
    EXPECT_THAT(log->heard, ElementsAre("enter Wall", "enter Door"));
    log->heard.clear();
    // The boxes still touch when the flag goes off, so the exits come from the flag and not from a
    // movement. They are delivered during the next step.
    sensor->setTrigger(false);
    world.step(kDt);
    EXPECT_THAT(log->heard, ElementsAre("exit Wall", "exit Door"));
}

}  // namespace
