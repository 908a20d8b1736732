// The kitchen props' rules that come as tables: how many balls a cone takes,
// which flame a knob lights, and the setup faults a scene is refused for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene.h"
#include "props/kitchen.h"

using ::testing::HasSubstr;

namespace {

// gtest builds a new fixture for each test, so each starts with a world of its own. The log is
// shared by the whole process and outlives the fixture, so the constructor empties it.
class KitchenProps : public ::testing::Test {
protected:
    KitchenProps() { ph::Log::clear(); }
    ph::GameObject* sprite(const std::string& name, ph::Transform* parent = nullptr) {
        ph::GameObject* g = world.createObject(name);
        if (parent) g->transform().setParent(parent);
        g->addComponent<ph::SpriteRenderer>()->sprite = "kitchen/ice_cream_vanilla";
        return g;
    }
    ph::World world;
};

TEST_F(KitchenProps, AConeTakesBallsUpToSevenAndNeverMoreThanItHasPlacesFor) {
    struct Case {
        // A cone has two separate limits, its places and a fixed seven. With 9 places and 9 balls
        // the fixed limit stops it at 7; with 3 places and 5 balls the places run out first.
        int places, offered, taken;
        bool logged;  // a ball refused for want of a place is told once
    };
    // Going over seven is silent, so {7, 9} logs nothing. In {3, 5} balls 4 and 5 both lack a
    // place, yet one line is expected, not two.
    for (Case c : {Case{7, 3, 3, false}, Case{7, 7, 7, false}, Case{7, 9, 7, false}, Case{9, 9, 7, false},
                   Case{3, 5, 3, true}, Case{0, 1, 0, true}}) {
        SCOPED_TRACE(std::to_string(c.places) + " places, " + std::to_string(c.offered) + " balls");
        // The cases share one fixture, so the log is emptied for each: otherwise the line from {3,
        // 5} would be counted again under {0, 1}.
        ph::Log::clear();
        ph::GameObject* coneObject = sprite("Cone");
        auto* cone = coneObject->addComponent<IceCreamCone>();
        for (int i = 0; i < c.places; ++i) {
            ph::GameObject* place = world.createObject("Ball " + std::to_string(i + 1));
            place->transform().setParent(&coneObject->transform());
            place->transform().setLocalPosition({0, 100.0f + 26 * i, 0});
            cone->ballPositions.push_back(place);
        }
        ph::GameObject* scooper = sprite("Ice cream scooper");
        std::vector<ph::GameObject*> balls;
        for (int i = 0; i < c.offered; ++i) {
            // Each ball starts under the scooper, so one that the cone turns away can be told by
            // its unchanged parent.
            balls.push_back(sprite(IceCream::ballInstanceName, &scooper->transform()));
            cone->attract(balls.back());
        }
        EXPECT_EQ(cone->balls(), c.taken);
        // Balls are taken in the order they are offered: of nine, those at index 0 to 6 hang under
        // the cone, while 7 and 8 are still on the scooper.
        for (int i = 0; i < c.offered; ++i)
            EXPECT_EQ(balls[i]->transform().parent(), i < c.taken ? &coneObject->transform() : &scooper->transform())
                << "ball " << i + 1;
        int refusals = 0;
        for (const std::string& line : ph::Log::lines()) refusals += line.find("no place for ball") != std::string::npos;
        EXPECT_EQ(refusals, c.logged ? 1 : 0);
    }
}

TEST_F(KitchenProps, EachKnobLightsTheFlameAtItsOwnPlaceInTheList) {
    ph::GameObject *left = world.createObject("Knob Left"), *right = world.createObject("Knob Right"),
                   *stray = world.createObject("Stray");
    ph::GameObject *flameLeft = world.createObject("Flame Left"), *flameRight = world.createObject("Flame Right");
    struct Case {
        std::vector<ph::GameObject*> buttons, particles;
        ph::GameObject* knob;
        ph::GameObject* flame;
    };
    // The flame is chosen by the knob's index in buttons, not by side or name: with buttons listed
    // {right, left}, right has index 0 and gets flameLeft. A knob that is not listed, or is null,
    // gives null.
    const std::vector<Case> cases = {
        {{left, right}, {flameLeft, flameRight}, left, flameLeft},
        {{left, right}, {flameLeft, flameRight}, right, flameRight},
        {{right, left}, {flameLeft, flameRight}, right, flameLeft},
        {{left, right}, {flameLeft, flameRight}, stray, nullptr},
        {{left, right}, {flameLeft}, right, nullptr},  // a knob past the end of the flames lights nothing
        {{left, right}, {flameLeft, flameRight}, nullptr, nullptr},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const Case& c = cases[i];
        EXPECT_EQ(Stove::flameFor(c.buttons, c.particles, c.knob), c.flame);
    }
    // Switching a knob without a flame leaves every flame as it was.
    auto* stove = world.createObject("Stove")->addComponent<Stove>();
    // Here right has index 1 while particles ends at index 0, so it has no flame. flameLeft is put
    // out first, so that a flame lit by mistake would show.
    stove->buttons = {left, right};
    stove->particles = {flameLeft};
    flameLeft->setActive(false);
    stove->Switch(right);
    EXPECT_FALSE(flameLeft->activeSelf());
    stove->Switch(left);
    EXPECT_TRUE(flameLeft->activeSelf());
    EXPECT_EQ(left->transform().localRotation(), Stove::kKnobTurn) << "a lit knob shows it is turned";
}

TEST_F(KitchenProps, PropsSetUpWronglyAreRefusedWhenTheSceneLoadsNamingObjectAndType) {
    using nlohmann::json;
    json place = {{"name", "P"}};
    json sevenPlaces = json::array(), sixPlaces = json::array();
    json positions7 = json::array(), positions6 = json::array();
    // The paths are relative to the object that holds the component. positions6 leaves out P6, but
    // all seven children exist, so the short list is the one thing wrong with that cone.
    for (int i = 0; i < 7; ++i) {
        sevenPlaces.push_back({{"name", "P" + std::to_string(i)}});
        positions7.push_back("./P" + std::to_string(i));
        if (i < 6) positions6.push_back("./P" + std::to_string(i));
    }
    // Two pictures, so the valid indexes are 0 and 1. The states of ItemStates are these pictures,
    // while those of IceCream and Cake are numbers that point into them: {1, 2} fails at its
    // second entry, {1, 1} loads.
    json looks = {{"type", "ItemStates"}, {"states", {"kitchen/cake", "kitchen/cake_2"}}};
    struct Case {
        const char* what;
        json object;
        std::vector<std::string> mentions;  // empty: it loads
    };
    const std::vector<Case> cases = {
        {"a tub without flavours",
         {{"name", "Tub"}, {"components", {looks, {{"type", "IceCream"}, {"IceCreamBalls", json::array()}}}}},
         {"Room/Tub", "IceCream", "no ball templates"}},
        {"a tub showing a picture it has not",
         {{"name", "Tub"},
          {"components", {looks, {{"type", "IceCream"}, {"IceCreamBalls", {"./Ball"}}, {"states", {1, 2}}}}},
          {"children", {{{"name", "Ball"}}}}},
         {"Room/Tub", "IceCream", "states[1] = 2"}},
        {"a cone with six places",
         {{"name", "Cone"}, {"components", {{{"type", "IceCreamCone"}, {"ballPositions", positions6}}}}, {"children", sevenPlaces}},
         {"Room/Cone", "IceCreamCone", "needs 7 ballPositions, has 6"}},
        {"a cake without states",
         {{"name", "Cake"}, {"components", {looks, {{"type", "Cake"}, {"Slice", "./Slice"}}}}, {"children", {{{"name", "Slice"}}}}},
         {"Room/Cake", "Cake", "has no states"}},
        {"a stove with fewer flames than knobs",
         {{"name", "Stove"},
          {"components", {{{"type", "Stove"}, {"buttons", {"./K1", "./K2"}}, {"particles", {"./F1"}}}}},
          {"children", {{{"name", "K1"}}, {{"name", "K2"}}, {{"name", "F1"}}}}},
         {"Room/Stove", "Stove", "1 flames (particles) for 2 knobs"}},
        {"props set up rightly",
         {{"name", "Things"},
          {"children",
           {{{"name", "Cone"}, {"components", {{{"type", "IceCreamCone"}, {"ballPositions", positions7}}}}, {"children", sevenPlaces}},
            {{"name", "Cake"},
             {"components", {looks, {{"type", "Cake"}, {"Slice", "./Slice"}, {"states", {1, 1}}}}},
             {"children", {{{"name", "Slice"}}}}}}}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // json::array forces a list where the braces could be read as an object. The case's object
        // becomes a child of Room, which is where paths such as Room/Tub come from.
        json doc = json::array({{{"name", "Room"}, {"children", {c.object}}}});
        if (c.mentions.empty()) {
            EXPECT_NO_THROW(ph::SceneLoader::loadObjects(doc, "rooms/test.json"));
            continue;
        }
        try {
            ph::SceneLoader::loadObjects(doc, "rooms/test.json");
            // ADD_FAILURE records the failure without throwing, so a faulty scene that loads is
            // reported here and the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const ph::LoadError& e) {
            EXPECT_THAT(e.what(), HasSubstr("rooms/test.json"));
            for (const std::string& m : c.mentions) EXPECT_THAT(e.what(), HasSubstr(m));
        }
        EXPECT_FALSE(world.resolvePath("Room")) << "nothing half-built is left";
    }
}

}  // namespace
