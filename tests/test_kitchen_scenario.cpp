// The real kitchen, driven through the game binary's script runner.
#include <gmock/gmock.h>
#include <algorithm>
#include <gtest/gtest.h>

#include "scenario_fixture.h"

TEST_F(Scenario, CupsDraggedFromTheShelfLandOnTheFloorInDrawOrder) {
    // The 1.5 seconds after each release let the cup land before the next is taken up, which fixes
    // the order of landing.
    PlayResult r = play(R"(# let the room settle, then carry two cups down
wait 0.2
press 1160 830
move 700 300 0.5
release
wait 1.5
press 1260 830
move 860 300 0.5
release
wait 1.5
)");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const json* floor = object(r.dump, "Kitchen/Floor Front");
    const json* first = object(r.dump, "Kitchen/Floor Front/Cup");
    const json* second = object(r.dump, "Kitchen/Floor Front/Cup Blue");
    ASSERT_TRUE(floor && first && second);
    EXPECT_FLOAT_EQ((*first)["position"][1].get<float>(), (*floor)["position"][1].get<float>());
    EXPECT_FLOAT_EQ((*second)["position"][1].get<float>(), (*floor)["position"][1].get<float>());
    // Each lands one above the highest sprite already on the region.
    int highest = (*floor)["sortingOrder"].get<int>();
    // The search starts from the floor's own order. rfind at position 0 is a test for the prefix,
    // and the /Cup filter leaves out both cups, whose orders are under test. If the highest were
    // 12, the cups would have to get 13 and 14.
    for (const json& o : r.dump["objects"]) {
        std::string path = o["path"];
        if (path.rfind("Kitchen/Floor Front/", 0) == 0 && path.find("/Cup") == std::string::npos && o.contains("sortingOrder"))
            highest = std::max(highest, o["sortingOrder"].get<int>());
    }
    EXPECT_EQ((*first)["sortingOrder"], highest + 1);
    EXPECT_EQ((*second)["sortingOrder"], (*first)["sortingOrder"].get<int>() + 1);
    EXPECT_TRUE(r.dump["held"]["item"].is_null());
}

TEST_F(Scenario, HeldCupIsShownInTheDumpWhileCarried) {
    // There is no release, so the final dump shows the cup in the hand. Its path is still the
    // shelf's: being carried does not move it in the tree.
    PlayResult r = play("wait 0.1\npress 1160 830\nmove 960 540 0.3\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.dump["held"]["item"], "Kitchen/Shelf/Shelf Top/Cup");
    const json* cup = object(r.dump, "Kitchen/Shelf/Shelf Top/Cup");
    ASSERT_TRUE(cup);
    EXPECT_EQ((*cup)["sortingOrder"], 300);
    // The finger's 960 540 is height 0 in dump positions, so a cup above 0 floats over the finger.
    EXPECT_GT((*cup)["position"][1].get<float>(), 0.0f) << "lifted above the finger";
}

TEST_F(Scenario, APressOnTheLadenPlateTakesItsAppleWhichTheFruitBowlAccepts) {
    // The plate's bare left end: the plate gives up its first food instead.
    PlayResult r = play("wait 0.1\npress 265 500\nmove 1080 575 0.6\nrelease\nwait 1\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const json* apple = object(r.dump, "Kitchen/Counter/Counter Top/Fruit Bowl/Apple");
    ASSERT_TRUE(apple) << "released over the bowl, the apple went into it";
    EXPECT_FLOAT_EQ((*apple)["position"][1].get<float>(), 52.0f) << "resting on the bowl's drop line";
    // Both foods are checked, because a press that picked up the plate itself would have carried
    // the sandwich along.
    EXPECT_TRUE(object(r.dump, "Kitchen/Table/Table Top/Plate/Sandwich")) << "the sandwich stays on the plate";
}

TEST_F(Scenario, BadInputExitsWithItsCodeAndNamesTheProblem) {
    PlayResult badLine = play("wait 0.1\njump 3 4\n");
    EXPECT_EQ(badLine.exitCode, 4);
    EXPECT_THAT(badLine.stderrText, ::testing::HasSubstr(":2:"));
    PlayResult noScene = play("wait 0\n", "--scene NoSuchScene");
    EXPECT_EQ(noScene.exitCode, 3);
    EXPECT_THAT(noScene.stderrText, ::testing::HasSubstr("NoSuchScene"));
    PlayResult badFlag = play("wait 0\n", "--fps zero");
    EXPECT_EQ(badFlag.exitCode, 2);
}

// The water dispenser on the counter fills a cup held in its recess for half a
// second; the cup keeps floating 78.4 above the finger once the clock passes 10 s.
TEST_F(Scenario, ACupHeldUnderTheTapFillsWithWaterButNotWhenTakenAwayEarly) {
    // The first cup stays 0.55 seconds, just over the half second needed. The second leaves after
    // 0.3 and is then held elsewhere for 1 second, which shows that filling does not go on once
    // the cup is away.
    std::string script = R"(wait 10
press 1155 833
move 1525 539 0.3
wait 0.55
dump DIR/filled.json
move 1100 200 0.2
release
wait 1.5
press 1230 833
move 1525 539 0.3
wait 0.3
move 1100 200 0.1
wait 1
release
wait 1.5
screenshot DIR/shot.png
)";
    for (size_t at; (at = script.find("DIR")) != std::string::npos;) script.replace(at, 3, dir.string());
    PlayResult r = play(script);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    json filled = json::parse(std::ifstream(dir / "filled.json"));
    const json* cup = object(filled, "Kitchen/Shelf/Shelf Top/Cup");
    ASSERT_NE(cup, nullptr);
    EXPECT_EQ((*cup)["fields"]["MultiItemStates"]["currentState"], "Water");
    EXPECT_EQ((*cup)["fields"]["SpriteRenderer"]["sprite"], "kitchen/cup_water");
    // ElementsAre wants exactly these tags in this order, so it also proves that Empty is gone.
    EXPECT_THAT((*cup)["fields"]["TagManager"]["tags"], ::testing::ElementsAre("CanDrink", "Reset"));

    const json* early = named(r.dump, "Cup Blue");  // it lies where it landed now
    ASSERT_NE(early, nullptr);
    EXPECT_EQ((*early)["fields"]["MultiItemStates"]["currentState"], "Empty");
    EXPECT_THAT((*early)["fields"]["TagManager"]["tags"], ::testing::Contains("Empty"));
    const json* first = named(r.dump, "Cup");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ((*first)["fields"]["MultiItemStates"]["currentState"], "Water") << "it stays full after landing";
}
