// The family in the real house, driven through the game binary's script runner.
// Points are taken from a first dump of the opening scene, so the tests follow
// the scene's layout and pictures rather than fixed pixels.
#include "house_scenario.h"

namespace {
using namespace scenario;
// Plays finger scripts in the house and checks the scene dump that each run leaves behind. A test
// reads its points from the opening scene, turns them into screen positions, builds a script of
// waits, presses, moves and releases, and hands it to play, whose result carries the exit code,
// the error text and the final dump. Each run begins again from the opening scene, so a test that
// needs a later state replays the steps that lead to it.
class FamilyScenario : public HouseScenario {};
}  // namespace

TEST_F(FamilyScenario, APersonCarriedToAChairEndsSittingThere) {
    Point teen = colliderCentre(at("Family/Teen"));
    Point seat = worldPosition(at("Kitchen/Places/Front Chair/Seat"));
    // The finger lets go 20 below the seat, so ending within 0.5 of it shows that the person was
    // moved onto the seat and not just left at the release point.
    PlayResult r = play("wait 0.2\npress " + screen(teen) + "\nmove " + screen({seat.x, seat.y - 20}) +
                        " 0.6\nrelease\nwait 1.5\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const json* t = named(r.dump, "Teen");
    ASSERT_TRUE(t);
    EXPECT_EQ((*t)["posture"], "Sitting");
    EXPECT_EQ((*t)["fields"]["Character"]["target"], "Kitchen/Places/Front Chair/Seat");
    EXPECT_NEAR(worldPosition(*t).x, seat.x, 0.5f);
    EXPECT_NEAR(worldPosition(*t).y, seat.y, 0.5f);
    // The sitter is drawn one step in front of the seat: a seat at order 5 gives 6.
    EXPECT_EQ((*t)["sortingOrder"], at("Kitchen/Places/Front Chair/Seat")["sortingOrder"].get<int>() + 1);
    EXPECT_TRUE(r.dump["held"]["character"].is_null());
}

TEST_F(FamilyScenario, APersonLetGoOverEmptyFloorStandsWithTheFeetOnTheFloor) {
    Point dad = colliderCentre(at("Family/Dad"));
    // Read from the scene, so moving the floor there does not break the test.
    float floorY = worldPosition(at("Kitchen/Floor Front")).y;
    // Between the kid and the bar stool: nothing to sit on there.
    PlayResult r = play("wait 0.2\npress " + screen(dad) + "\nmove " + screen({80, dad.y + 60}) +
                        " 0.6\nrelease\nwait 1.5\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // The height is checked on the legs, because it is the feet that must meet the floor.
    const json* legs = object(r.dump, "Dad/Legs");
    const json* d = named(r.dump, "Dad");
    ASSERT_TRUE(legs && d);
    EXPECT_EQ((*d)["posture"], "Standing");
    EXPECT_EQ((*d)["fields"]["Character"]["target"], "Dad Floor Target");
    EXPECT_NEAR(worldPosition(*legs).y, floorY, 0.5f);
    // Sideways the feet stay at 80, where the finger let go; only the height is settled by the
    // floor.
    EXPECT_NEAR(worldPosition(*legs).x, 80, 0.5f);
    EXPECT_NEAR((*d)["localScale"][0].get<float>(), 1, 0.01f) << "back to full size after the carry";
}

TEST_F(FamilyScenario, AnAppleHeldToAMouthIsEatenBiteByBite) {
    const json& apple = at("Kitchen/Table/Table Top/Plate/Apple");
    Point home = worldPosition(apple);
    // The middle of the drawn picture, which may lie off the object's own position. That offset is
    // taken from the finger's goal below: a picture centred 10 to the right of its object sends
    // the finger 10 to the left of the mouth.
    Point picture{(apple["bounds"]["min"][0].get<float>() + apple["bounds"]["max"][0].get<float>()) / 2,
                  (apple["bounds"]["min"][1].get<float>() + apple["bounds"]["max"][1].get<float>()) / 2};
    Point mouth = worldPosition(at("Family/Mom/Mouth"));
    // Past ten seconds a held item floats 78.4 above the finger; the picture's
    // centre goes on the mouth.
    Point finger{mouth.x - (picture.x - home.x), mouth.y - (picture.y - home.y) - 78.4f};
    // The script never releases, so the apple's return to the plate comes from being finished and
    // not from being let go. The dump in the middle catches the core, and the last 0.6 seconds
    // leave time for the end.
    std::string script = "wait 10\npress " + screen(picture) + "\nmove " + screen(finger) +
                         " 0.3\nwait 1.7\ndump DIR/bitten.json\nwait 0.6\n";
    // Only the first DIR is replaced, which is enough for the one dump in the script.
    script.replace(script.find("DIR"), 3, dir.string());
    PlayResult r = play(script);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;

    // Written by the script while the run was going on; r.dump holds the later, final state.
    json bitten = json::parse(std::ifstream(dir / "bitten.json"));
    const json* mid = named(bitten, "Apple");
    ASSERT_TRUE(mid);
    EXPECT_EQ((*mid)["sprite"], "kitchen/apple_core") << "three bites in one and a half seconds";
    EXPECT_EQ(bitten["held"]["item"], "Kitchen/Table/Table Top/Plate/Apple") << "still held by the finger";

    const json* eaten = object(r.dump, "Kitchen/Table/Table Top/Plate/Apple");
    ASSERT_TRUE(eaten) << "finished, it went home to the plate";
    EXPECT_NEAR(worldPosition(*eaten).x, home.x, 0.01f);
    EXPECT_NEAR(worldPosition(*eaten).y, home.y, 0.01f);
    EXPECT_EQ((*eaten)["sprite"], "kitchen/apple") << "and looks whole again";
    EXPECT_TRUE(r.dump["held"]["item"].is_null());
}

TEST_F(FamilyScenario, ThePickerTakesAPersonBackAndGivesThemOutAgain) {
    Point kid = colliderCentre(at("Family/Kid"));
    const json& panel = at("UI/Character Picker");
    // The panel's middle, between two of its round places.
    std::string overPanel = std::to_string(panel["screen"][0].get<float>()) + " 375";
    PlayResult away = play("wait 0.2\npress " + screen(kid) + "\nmove " + overPanel + " 0.5\nrelease\nwait 0.2\n");
    ASSERT_EQ(away.exitCode, 0) << away.stderrText;
    // The kid is switched off, not removed, so the dump still lists the object.
    EXPECT_FALSE((*object(away.dump, "Kid"))["activeSelf"].get<bool>());
    const json* button = object(away.dump, "UI/Character Picker/Kid Button");
    ASSERT_TRUE(button);
    // A button shows only while its person is put away, hence the kid's is on and Dad's is off.
    EXPECT_TRUE((*button)["activeSelf"].get<bool>());
    EXPECT_FALSE((*object(away.dump, "UI/Character Picker/Dad Button"))["activeSelf"].get<bool>())
        << "Dad is still in the kitchen";

    // Taken from the first run's dump, where the button is already showing.
    std::string buttonPoint =
        std::to_string((*button)["screen"][0].get<float>()) + " " + std::to_string((*button)["screen"][1].get<float>());
    // Repeats the first script to put the kid away again, then presses the button. With no release
    // at the end, the kid must still be held in the final dump.
    PlayResult back = play("wait 0.2\npress " + screen(kid) + "\nmove " + overPanel + " 0.5\nrelease\nwait 0.2\n" +
                           "press " + buttonPoint + "\nmove 900 500 0.4\n");
    ASSERT_EQ(back.exitCode, 0) << back.stderrText;
    EXPECT_EQ(back.dump["held"]["character"], "Family/Kid") << "the press brought the kid to the finger";
    EXPECT_FALSE((*object(back.dump, "UI/Character Picker/Kid Button"))["activeSelf"].get<bool>());
}
