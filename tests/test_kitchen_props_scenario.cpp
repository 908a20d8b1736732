// The kitchen's props, played through the game binary's script runner in the
// real kitchen. Every script first lets the clock pass ten seconds, so a held
// thing floats its full 78.4 units above the finger.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "scenario_fixture.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace {

const std::string kShelf = "Kitchen/Kitchen Props/Stove Shelf/Shelf Top/";
const std::string kHigh = "Kitchen/Kitchen Props/High Shelf/Shelf Top/";

// The scripts write their dumps into the test's folder, and dumpAt reads them back by name; the
// dump in PlayResult shows the end of the run.
class KitchenScenario : public Scenario {
protected:
    // Plays the script with DIR standing for the test's folder.
    PlayResult run(std::string script) {
        // Each pass replaces the first DIR left and searches from the start again, so the loop
        // ends only if the folder's own path does not contain DIR.
        for (size_t at; (at = script.find("DIR")) != std::string::npos;) script.replace(at, 3, dir.string());
        return play(script);
    }
    json dumpAt(const std::string& name) { return json::parse(std::ifstream(dir / (name + ".json"))); }
    // The tests read these counts as totals since the start of the run, so a clip heard before an
    // earlier dump still counts in the last one.
    static int played(const json& dump, const std::string& clip) {
        return static_cast<int>(std::count(dump["sounds"].begin(), dump["sounds"].end(), clip));
    }
    // Several balls share one path, so this gathers all matches, in the dump's order. Just direct,
    // active children match. The pointers lead into dump, which has to outlive them.
    static std::vector<const json*> childrenNamed(const json& dump, const std::string& parent, const std::string& name) {
        std::vector<const json*> out;
        for (const json& o : dump["objects"])
            if (o["path"] == parent + "/" + name && o["activeInHierarchy"] == true) out.push_back(&o);
        return out;
    }
};

TEST_F(KitchenScenario, ThreeScoopsFillAConeWithThreeFlavoursThatAPersonEatsInThreeBites) {
    // The scooper is taken from the tub, and carried to the second cone and back
    // three times; over the tub it always scoops again. Let go over the tub, it
    // goes home. The cone is then held to the kid's mouth.
    std::string script = "wait 10\npress 1043 1005\n";
    // Each round visits the tub at 1015 840 and then the cone at 722 610. The script's next move
    // goes to the tub a fourth time, which is why four scoops but three plops are expected.
    for (int i = 0; i < 3; ++i) script += "move 1015 840 0.4\nmove 722 610 0.4\nwait 0.3\n";
    script += R"(move 1015 840 0.4
release
wait 0.5
dump DIR/filled.json
press 722 760
move 950 257 0.4
wait 0.7
dump DIR/bitten.json
wait 1.0
release
wait 0.5
)";
    PlayResult r = run(script);
    // A fatal assertion, because the dumps read below may not have been written if the run failed.
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;

    json filled = dumpAt("filled");
    const std::string cone = kShelf + "Cone 2(Clone)";
    const json* c = object(filled, cone);
    ASSERT_TRUE(c);
    EXPECT_EQ((*c)["fields"]["IceCreamCone"]["ballCount"], 3);
    auto balls = childrenNamed(filled, cone, "ice cream ball");
    ASSERT_EQ(balls.size(), 3u);
    std::set<std::string> flavours;
    for (const json* b : balls) {
        flavours.insert((*b)["sprite"].get<std::string>());
        EXPECT_EQ((*b)["sortingOrder"], (*c)["sortingOrder"]) << "balls are drawn with their cone";
    }
    EXPECT_EQ(flavours.size(), 3u) << "no flavour served twice in a round";
    EXPECT_GT(balls[1]->at("position")[1].get<float>(), balls[0]->at("position")[1].get<float>()) << "stacked upwards";
    // Four scoops in all (the last one stays on the scooper, which went home).
    EXPECT_EQ(played(filled, "scoop"), 4);
    EXPECT_EQ(played(filled, "ball_plop"), 3);
    const json* scooper = object(filled, kHigh + "Ice cream scooper");
    ASSERT_TRUE(scooper);
    // Dump positions have another origin than script points: the scooper was pressed at x 1043 and
    // stands at 83, and the cone pressed at 722 stands at -238, both 960 less.
    EXPECT_THAT((*scooper)["position"], ElementsAre(83, 525, 0)) << "let go over the tub, it is back in it";
    const json* tub = object(filled, kHigh + "Ice Cream");
    ASSERT_TRUE(tub);
    EXPECT_EQ((*tub)["sprite"], "kitchen/ice_cream_tub_3") << "the tub shows it has been dug into";
    EXPECT_EQ((*tub)["fields"]["IceCream"]["eated"], true);
    EXPECT_TRUE(object(filled, kShelf + "Cone(Clone)")) << "the other cone stays empty where it was";

    json bitten = dumpAt("bitten");
    c = object(bitten, cone);
    ASSERT_TRUE(c);
    // The dump is taken 0.7 seconds after the cone reaches the mouth, between the first bite and
    // the second.
    EXPECT_EQ((*c)["fields"]["IceCreamCone"]["eated"], 1.0);
    EXPECT_EQ(childrenNamed(bitten, cone, "ice cream ball").size(), 2u) << "one bite, one ball fewer";

    // Gone after three bites; a fresh empty cone comes back in its place.
    EXPECT_EQ(played(r.dump, "bite_1") + played(r.dump, "bite_2") + played(r.dump, "bite_3"), 3);
    c = object(r.dump, cone);
    ASSERT_TRUE(c);
    // The new cone has the same path as the eaten one, so it is the ball count of 0 that shows it
    // is fresh.
    EXPECT_EQ((*c)["fields"]["IceCreamCone"]["ballCount"], 0);
    EXPECT_THAT((*c)["position"], ElementsAre(-238, 179, 0));
    EXPECT_TRUE(childrenNamed(r.dump, cone, "ice cream ball").empty());
    EXPECT_TRUE(r.dump["held"]["item"].is_null());
}

TEST_F(KitchenScenario, TheSlicerTakesASliceOffTheCakeWhichAPersonEats) {
    // The slicer rests 0.2 seconds over the cake and is then carried to the counter. The second
    // press, at 1100 700, takes the slice and not the slicer, which is still on the counter at the
    // end.
    PlayResult r = run(R"(wait 10
press 1295 995
move 1195 870 0.4
wait 0.2
move 1100 600 0.4
release
wait 1
dump DIR/sliced.json
press 1100 700
move 950 268 0.4
wait 2
release
wait 0.5
)");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    json sliced = dumpAt("sliced");
    const json* cake = object(sliced, kHigh + "Cake");
    ASSERT_TRUE(cake);
    EXPECT_EQ((*cake)["sprite"], "kitchen/cake_2");
    EXPECT_EQ((*cake)["fields"]["Cake"]["stateIndex"], 1);
    const json* slice = object(sliced, "Kitchen/Counter/Counter Top/Cake slicer/Slice(Clone)");
    ASSERT_TRUE(slice) << "the slice rides on the slicer, which landed on the counter";
    EXPECT_EQ((*slice)["sprite"], "kitchen/cake_slice");
    const json* slicer = object(sliced, "Kitchen/Counter/Counter Top/Cake slicer");
    ASSERT_TRUE(slicer);
    EXPECT_GT((*slice)["sortingOrder"].get<int>(), (*slicer)["sortingOrder"].get<int>());
    EXPECT_EQ(played(sliced, "cake_cut"), 1) << "one slice for one pass over the cake";

    // Taken off the slicer and held to the kid's mouth: three bites and it is gone.
    EXPECT_EQ(played(r.dump, "chew"), 3);
    // Searched by name over every object, because a slice put down elsewhere would have another
    // path.
    for (const json& o : r.dump["objects"]) EXPECT_NE(o["name"], "Slice(Clone)") << o["path"];
    EXPECT_TRUE(object(r.dump, "Kitchen/Counter/Counter Top/Cake slicer"));
}

TEST_F(KitchenScenario, TheKettleBoilsOnALitBurnerAndGoesStillOnceTakenOffAndCooled) {
    // The heating dump comes 2 seconds after the kettle is let go on the burner, the boiling one
    // after 3.5. Once it is let go on the counter, cooling comes 1 second later and the final dump
    // after 3 more.
    PlayResult r = run(R"(wait 10
tap 844 499
wait 0.1
press 716 627
move 844 540 0.4
release
wait 2
dump DIR/heating.json
wait 1.5
dump DIR/boiling.json
press 844 627
move 950 500 0.3
release
wait 1
dump DIR/cooling.json
wait 3
)");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // The kettle is looked up by name because its path changes from the hob to the counter; the
    // lid and the sound are then found below wherever it stands.
    auto kettleIn = [](const json& d) -> const json* {
        for (const json& o : d["objects"])
            if (o["name"] == "Kettle") return &o;
        return nullptr;
    };
    auto lidIn = [&](const json& d) { return object(d, kettleIn(d)->at("path").get<std::string>() + "/Lid"); };
    auto boilSound = [&](const json& d) {
        return object(d, kettleIn(d)->at("path").get<std::string>() + "/Boil Sound")->at("fields")["AudioSource"]["isPlaying"];
    };

    json heating = dumpAt("heating");
    const json* flame = object(heating, "Kitchen/Stove/Flame Right");
    ASSERT_TRUE(flame && kettleIn(heating));
    EXPECT_EQ((*flame)["activeSelf"], true);
    EXPECT_EQ(object(heating, "Kitchen/Stove/Flame Left")->at("activeSelf"), false) << "only the tapped knob's burner";
    EXPECT_EQ(kettleIn(heating)->at("path"), "Kitchen/Stove/Hob/Kettle");
    EXPECT_EQ(lidIn(heating)->at("animator"), "Empty State") << "still while it heats";
    EXPECT_EQ(boilSound(heating), false);

    json boiling = dumpAt("boiling");
    EXPECT_EQ(lidIn(boiling)->at("animator"), "Boil");
    // boilTime stands at 3.0 although 3.5 seconds have passed, and at exactly 0.0 after cooling,
    // so it is kept within 0 to 3.
    EXPECT_EQ(kettleIn(boiling)->at("fields")["TeaPot"]["boilTime"], 3.0);
    EXPECT_EQ(boilSound(boiling), true);
    EXPECT_EQ(played(boiling, "kettle_boil"), 1);
    EXPECT_EQ(played(boiling, "knob"), 1);

    json cooling = dumpAt("cooling");
    EXPECT_EQ(kettleIn(cooling)->at("path"), "Kitchen/Counter/Counter Top/Kettle");
    EXPECT_EQ(lidIn(cooling)->at("animator"), "Boil") << "off the fire it boils on a while";

    EXPECT_EQ(lidIn(r.dump)->at("animator"), "Empty State");
    EXPECT_EQ(kettleIn(r.dump)->at("fields")["TeaPot"]["boilTime"], 0.0);
    EXPECT_EQ(boilSound(r.dump), false);
    EXPECT_EQ(played(r.dump, "kettle_boil"), 1) << "the boiling sound is never restarted";
}

TEST_F(KitchenScenario, TheCoffeeMakerFillsAnEmptyCupOnceAndAPersonDrinksIt) {
    // The second tap on 748 1043 comes while the cup is full. The cup stands at x -250 in the
    // dump, which is 710 in script points, hence the next press at 710 960.
    PlayResult r = run(R"(wait 10
press 1160 830
move 690 970 0.5
release
wait 0.3
tap 748 1043
wait 0.5
dump DIR/full.json
tap 748 1043
wait 0.3
press 710 960
move 1390 353 0.5
wait 0.8
release
wait 1
)");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    json full = dumpAt("full");
    const json* cup = object(full, "Kitchen/Kitchen Props/Coffee Maker/Cup");
    ASSERT_TRUE(cup) << "a cup let go over the machine stands in it";
    EXPECT_THAT((*cup)["position"], ElementsAre(-250, 403, 0));
    // The state is named Coffe in the dump, and the comparison is exact, so the spelling has to
    // match.
    EXPECT_EQ((*cup)["fields"]["MultiItemStates"]["currentState"], "Coffe");
    EXPECT_EQ((*cup)["sprite"], "kitchen/cup_coffee");
    EXPECT_THAT((*cup)["fields"]["TagManager"]["tags"], Not(Contains("Empty")));
    EXPECT_GT((*cup)["sortingOrder"].get<int>(), object(full, "Kitchen/Kitchen Props/Coffee Maker")->at("sortingOrder").get<int>());

    EXPECT_EQ(played(r.dump, "coffee_brew"), 1) << "a full cup is not filled again";
    EXPECT_GE(played(r.dump, "sip_1"), 1);
    cup = object(r.dump, "Kitchen/Shelf/Shelf Top/Cup");
    ASSERT_TRUE(cup) << "drunk, the cup went home";
    EXPECT_EQ((*cup)["fields"]["MultiItemStates"]["currentState"], "Empty");
    EXPECT_THAT((*cup)["fields"]["TagManager"]["tags"], Contains("Empty"));
}

TEST_F(KitchenScenario, AShakerSpraysWhileShakenSideToSideAndStopsWhenHeldStill) {
    // The first two moves go up and then right without turning back. The three quick ones run
    // left, right, left, so the direction is reversed three times within 0.45 seconds. The dump
    // follows at once, before the shaker has time to settle.
    PlayResult r = run(R"(wait 10
press 840 759
move 840 600 0.3
move 1000 600 0.6
dump DIR/lifted.json
move 900 600 0.15
move 1000 600 0.15
move 900 600 0.15
dump DIR/shaking.json
wait 1.2
dump DIR/still.json
release
wait 1
)");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto state = [&](const std::string& name) {
        json d = dumpAt(name);
        const json* salt = nullptr;
        for (const json& o : d["objects"])
            if (o["name"] == "Salt") salt = &o;
        std::string path = salt->at("path");
        return std::pair{salt->at("fields")["SaltAndPepper"]["shaking"].get<bool>(),
                         object(d, path + "/Shake Sound")->at("fields")["AudioSource"]["isPlaying"].get<bool>()};
    };
    EXPECT_EQ(state("lifted"), std::pair(false, false)) << "carried one way only";
    EXPECT_EQ(state("shaking"), std::pair(true, true));
    EXPECT_EQ(state("still"), std::pair(false, false)) << "still for more than a second";
    // Three reversals but one clip: the sound runs on instead of starting again at each turn.
    EXPECT_EQ(played(r.dump, "shake"), 1);
    EXPECT_EQ(object(r.dump, kShelf + "Pepper")->at("fields")["SaltAndPepper"]["shaking"], false);
}

}  // namespace
