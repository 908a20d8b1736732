// From a fresh install to playing: the agreement, the health notice that
// prepares the menu, the menu that prepares the house, and panning the house.
#include "scenario_fixture.h"

TEST_F(Scenario, FromFirstLaunchThroughTheMenuIntoTheHouseAndAcrossIt) {
    scene.clear();  // start where the game starts
    const std::string house = (dir / "house.json").string(), menu = (dir / "menu.json").string();
    PlayResult r = play("wait 0.5\n"
                        "tap @AgreementHealth/Agreement/Agree\n"
                        "wait 3.2\n"
                        "wait load\n"
                        "wait 1.5\n"
                        "wait load\n"
                        "dump " + menu + "\n"
                        "tap @UI/Play\n"
                        "wait 0.5\n"
                        "wait load\n"
                        "wait 0.5\n"
                        "dump " + house + "\n"
                        "press 1500 1000\n"
                        "move 500 1000 0.5\n"
                        "release\n"
                        "wait 2\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    json atMenu = json::parse(std::ifstream(menu)), inHouse = json::parse(std::ifstream(house));
    EXPECT_EQ(atMenu["scene"], "MainMenu");
    EXPECT_EQ(inHouse["scene"], "GamePlay");
    EXPECT_FLOAT_EQ(inHouse["camera"]["position"][0].get<float>(), 0.0f);
    ASSERT_EQ(r.dump["scene"], "GamePlay");
    float x = r.dump["camera"]["position"][0].get<float>();
    EXPECT_GT(x, 900.0f) << "dragging the wall leftwards moves the view right, and it glides on";
    EXPECT_LE(x, 3840.0f) << "within the floor's limits";
}
