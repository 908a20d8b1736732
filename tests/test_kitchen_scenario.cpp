// The real kitchen, driven through the game binary's script runner.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scenario_fixture.h"

using nlohmann::json;

// The game starts at its first scene; these go straight to the house.
const std::string kKitchen = "--scene GamePlay";

TEST_F(Scenario, CupsDraggedFromTheShelfLandOnTheFloorInDrawOrder) {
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
)", kKitchen);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const json* floor = object(r.dump, "Kitchen/Floor Front");
    const json* first = object(r.dump, "Kitchen/Floor Front/Cup");
    const json* second = object(r.dump, "Kitchen/Floor Front/Cup Blue");
    ASSERT_TRUE(floor && first && second);
    EXPECT_FLOAT_EQ((*first)["position"][1].get<float>(), (*floor)["position"][1].get<float>());
    EXPECT_FLOAT_EQ((*second)["position"][1].get<float>(), (*floor)["position"][1].get<float>());
    // Each lands one above the highest sprite already on the region.
    EXPECT_EQ((*first)["sortingOrder"], (*floor)["sortingOrder"].get<int>() + 1);
    EXPECT_EQ((*second)["sortingOrder"], (*first)["sortingOrder"].get<int>() + 1);
    EXPECT_TRUE(r.dump["held"]["item"].is_null());
}

TEST_F(Scenario, HeldCupIsShownInTheDumpWhileCarried) {
    PlayResult r = play("wait 0.1\npress 1160 830\nmove 960 540 0.3\n", kKitchen);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.dump["held"]["item"], "Kitchen/Items/Cup");
    const json* cup = object(r.dump, "Kitchen/Items/Cup");
    ASSERT_TRUE(cup);
    EXPECT_EQ((*cup)["sortingOrder"], 300);
    EXPECT_GT((*cup)["position"][1].get<float>(), 0.0f) << "lifted above the finger";
}

TEST_F(Scenario, APressOnTheLadenPlateTakesItsAppleWhichTheFruitBowlAccepts) {
    // The plate's bare left end: the plate gives up its first food instead.
    PlayResult r = play("wait 0.1\npress 265 500\nmove 1210 600 0.6\nrelease\nwait 1\n", kKitchen);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const json* apple = object(r.dump, "Kitchen/Fruit Bowl/Apple");
    ASSERT_TRUE(apple) << "released over the bowl, the apple went into it";
    EXPECT_FLOAT_EQ((*apple)["position"][1].get<float>(), 52.0f) << "resting on the bowl's drop line";
    EXPECT_TRUE(object(r.dump, "Kitchen/Items/Plate/Sandwich")) << "the sandwich stays on the plate";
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
