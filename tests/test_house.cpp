// The whole house: floors and stairs, the background set, the in-game menu,
// the family panel, the room tracker, and the rooms' own templates.
#include <cmath>
#include <set>

#include "core/draggable_item.h"
#include "core/drop_regions.h"
#include "characters/character.h"
#include "interaction_fixture.h"
#include "platform/device.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene.h"
#include "engine/anim/tween.h"
#include "scenario_fixture.h"
#include "scenes/change_floor.h"
#include "scenes/in_game_switch.h"

using namespace ph;

namespace {

struct Point {
    float x, y;
};
// Every position in a dump is an array, and only x and y are taken from it; the checks here never
// need the depth.
Point worldOf(const json& o) { return {o["position"][0].get<float>(), o["position"][1].get<float>()}; }
float cameraY(const json& dump) { return dump["camera"]["position"][1].get<float>(); }

// Counts lines that equal the given text from end to end, so a longer line that merely starts with
// it adds nothing. Each comparison yields 0 or 1, which is summed.
int logCount(const json& dump, const std::string& line) {
    int n = 0;
    for (const json& l : dump["log"]) n += l == line;
    return n;
}
// Matches a part anywhere in an object's path, so "Floor1_BG" finds both the cloned floor and its
// children. The visibility fields are not looked at: a hit means that the object is in the dump,
// not that it is shown.
bool anyPathContains(const json& dump, const std::string& part) {
    for (const json& o : dump["objects"])
        if (o["path"].get<std::string>().find(part) != std::string::npos) return true;
    return false;
}

// From the kitchen to the living room by a drag on the bare wall (camera x
// 1650), where the stairs' middle step box stands at screen x 1560, above the
// bed; the stairs down stand at screen x 490 then.
const std::string kToLivingRoom = "wait 0.2\npress 1550 1050\nmove 0 1050 0.3\nrelease\nwait 2\n";
// Only good after kToLivingRoom, since it is a screen point. With the camera at x 1650 and 1920
// pixels across, 1560 is world x 1560 - 960 + 1650 = 2250. The 2 s wait lets the floor change
// finish before the next step or the final dump.
const std::string kTapStairsUp = "tap 1560 600\nwait 2\n";
// The camera keeps its x on the way up, so the same sum places this tap at world x 490 - 960 +
// 1650 = 1180, now on the upper floor.
const std::string kTapStairsDown = "tap 490 600\nwait 2\n";
// The family panel closes by itself after 2 s; scenarios that carry along the
// right edge start once it is away.
const std::string kPanelAway = "wait 2.5\n";
// Held low at the right edge until the living room comes (the camera rolls at
// 500 units a second), then swept left over the stairs and held there.
const std::string kCarryOverStairs = "move 1895 200 0.3\nwait 3.9\nmove 900 400 0.4\nwait 2\n";

}  // namespace

// ---------------------------------------------------------------- stairs through the real house

class HouseFloors : public Scenario, public ::testing::WithParamInterface<bool> {};

// Runs once for an ordinary device and once for a low-end one. Both keep the same camera heights
// and floor names; they differ only in whether the background of the floor left behind survives.
TEST_P(HouseFloors, StairsGoUpToTheKidsRoomAndBackDown) {
    const bool lowEnd = GetParam();
    const std::string args = lowEnd ? "--low-end" : "";
    PlayResult up = play(kToLivingRoom + kTapStairsUp, args);
    ASSERT_EQ(up.exitCode, 0) << up.stderrText;
    EXPECT_FLOAT_EQ(cameraY(up.dump), 1200);
    const json* stairs = object(up.dump, "Living Room/Stairs Up");
    ASSERT_TRUE(stairs);
    // currentFloor and changing are static in ChangeFloor, so whichever stairs are looked up
    // report the state of the whole house. The change must be over as well as begun, hence both
    // fields.
    EXPECT_EQ((*stairs)["fields"]["ChangeFloor"]["currentFloor"], "Floor1");
    EXPECT_EQ((*stairs)["fields"]["ChangeFloor"]["changing"], false);
    EXPECT_TRUE(anyPathContains(up.dump, "Floor1_BG"));
    // The expected value is the negation of lowEnd: an ordinary device must still have the ground
    // floor's background, a low-end one must not.
    EXPECT_EQ(anyPathContains(up.dump, "Floor0_BG"), !lowEnd) << "a low-end device keeps only the floor it shows";

    // The script makes the whole trip again, up and then down, rather than carrying on from the
    // first dump. The tap down would miss its stairs without the pan and the climb before it.
    PlayResult down = play(kToLivingRoom + kTapStairsUp + kTapStairsDown, args);
    ASSERT_EQ(down.exitCode, 0) << down.stderrText;
    EXPECT_FLOAT_EQ(cameraY(down.dump), 0);
    EXPECT_EQ((*object(down.dump, "Kids Room/Stairs Down"))["fields"]["ChangeFloor"]["currentFloor"], "Floor0");
    EXPECT_TRUE(anyPathContains(down.dump, "Floor0_BG"));
    EXPECT_EQ(anyPathContains(down.dump, "Floor1_BG"), !lowEnd);
}

INSTANTIATE_TEST_SUITE_P(Devices, HouseFloors, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "LowEnd" : "Ordinary"; });

TEST_F(Scenario, ACupAndAPersonCarriedOntoTheStairsArriveUpstairs) {
    // One entry for an item and one for a person, because the dump reports them in separate
    // fields, held.item and held.character.
    struct Case {
        const char* what;
        std::string press;  // screen point in the kitchen at the start
        std::string held;   // the dump's name for what is held
    };
    for (const Case& c : {Case{"cup", "1160 830", "Kitchen/Shelf/Shelf Top/Cup"}, Case{"person", "1600 300", "Dad"}}) {
        // The dump in the middle of the script is written while the finger is still down, after
        // the camera has arrived. The final dump then shows the state after the release and 1.5 s
        // of falling. Both cases write held.json, so it has to be read before the next pass.
        PlayResult r = play(kPanelAway + "press " + c.press + "\n" + kCarryOverStairs + "dump " + (dir / "held.json").string() +
                            "\nrelease\nwait 1.5\n");
        ASSERT_EQ(r.exitCode, 0) << c.what << ": " << r.stderrText;
        std::ifstream in(dir / "held.json");
        json held = json::parse(in);
        EXPECT_FLOAT_EQ(cameraY(held), 1200) << c.what << ": the camera took the " << c.what << " along";
        // One field is enough, as a carried cup fills only the item and a carried person only the
        // character.
        EXPECT_FALSE(held["held"]["item"].is_null() && held["held"]["character"].is_null())
            << c.what << " still in the finger on arrival";
        EXPECT_TRUE(r.dump["held"]["item"].is_null() && r.dump["held"]["character"].is_null());
        // A person is looked up with named(). The cup is searched for by its bare name, because
        // its path changes once it has left the shelf and the old path would no longer find it.
        const json* thing = c.held == "Dad" ? named(r.dump, "Dad") : nullptr;
        if (!thing)
            for (const json& o : r.dump["objects"])
                if (o["name"] == "Cup") thing = &o;
        ASSERT_TRUE(thing) << c.what;
        // 600 is halfway between the camera heights 0 and 1200, so this tells the floors apart
        // before the exact height is checked. The kids' room floor is 420 below that floor's
        // centre, which gives y 780.
        EXPECT_GT(worldOf(*thing).y, 600) << c.what << " let go upstairs stays upstairs";
        EXPECT_FLOAT_EQ(worldOf(*thing).y, 1200 - 420) << c.what << " on the kids' room floor";
    }
}

// ---------------------------------------------------------------- the in-game menu

TEST_F(Scenario, TheMenuSwapsTheHouseBackgroundOutAndBack) {
    // Three separate runs cover opening the menu, going back and going home. Each starts with the
    // house and opens the menu itself, so no run depends on what another left behind.
    PlayResult open = play("wait 0.3\ntap @UI/MenuButton\nwait 0.3\n");
    ASSERT_EQ(open.exitCode, 0) << open.stderrText;
    EXPECT_TRUE(object(open.dump, "InGameMenu(Clone)"));
    EXPECT_FALSE(anyPathContains(open.dump, "BackgroundImages")) << "the house's background is dropped while the menu shows";
    // The canvas mode is 1 while the menu shows and 0 after Back below. The two checks together
    // prove that the switch is made and also undone.
    EXPECT_EQ((*object(open.dump, "UI"))["fields"]["Canvas"]["renderMode"], 1) << "the house interface is off the screen";
    // The default handed to value() is the opposite of what is expected, here true against false
    // and below false against true. A dump without the field therefore fails instead of passing by
    // accident.
    EXPECT_EQ((*object(open.dump, "Main Camera"))["fields"]["MouseOver"].value("enabled", true), false);
    const json* music = object(open.dump, "InGameMenu(Clone)/Music");
    ASSERT_TRUE(music);
    EXPECT_EQ((*music)["fields"]["AudioSource"]["mute"], false);

    PlayResult back = play("wait 0.3\ntap @UI/MenuButton\nwait 0.3\ntap @InGameMenu(Clone)/Back\nwait 0.3\n");
    ASSERT_EQ(back.exitCode, 0) << back.stderrText;
    EXPECT_FALSE(object(back.dump, "InGameMenu(Clone)"));
    // The full path is checked on the way back, not just a part of it: the set has to hang under
    // its own root again, with the ground floor and the kitchen picture inside.
    EXPECT_TRUE(anyPathContains(back.dump, "BackgroundImages(Clone)/Floor0_BG(Clone)/Kitchen BG"));
    EXPECT_EQ((*object(back.dump, "UI"))["fields"]["Canvas"]["renderMode"], 0);
    EXPECT_EQ((*object(back.dump, "Main Camera"))["fields"]["MouseOver"].value("enabled", false), true);

    PlayResult home = play("wait 0.3\ntap @UI/MenuButton\nwait 0.3\ntap @InGameMenu(Clone)/Home\nwait 0.5\n");
    ASSERT_EQ(home.exitCode, 0) << home.stderrText;
    EXPECT_EQ(home.dump["scene"], "MainMenu") << "the home button leads back to the main menu";
}

// The release comes while the menu is open, so the house does not get it in the usual way. After
// Back nothing may be held any more, and the thing must be active and have dropped.
TEST_F(Scenario, SomethingHeldWhenTheMenuOpensIsKeptAndLetGoInTheHouse) {
    for (const std::string& press : {std::string("1160 830"), std::string("1600 300")}) {
        PlayResult r = play(kPanelAway + "press " + press + "\nmove 60 600 0.3\nkey escape\nwait 0.3\nrelease\nwait 0.5\n" +
                            "tap @InGameMenu(Clone)/Back\nwait 1.5\n");
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        EXPECT_TRUE(r.dump["held"]["item"].is_null() && r.dump["held"]["character"].is_null());
        const json* thing = press == "1600 300" ? named(r.dump, "Dad") : nullptr;
        if (!thing)
            for (const json& o : r.dump["objects"])
                if (o["name"] == "Cup") thing = &o;
        ASSERT_TRUE(thing) << press;
        EXPECT_TRUE((*thing)["activeInHierarchy"].get<bool>()) << press;
        // Height 0 is the camera's level on the ground floor and the kitchen floor lies below it,
        // so a cup left hanging at the finger's height, screen y 600 or world y 60, would fail.
        EXPECT_LT(worldOf(*thing).y, 0) << press << ": it came down onto the kitchen floor, not lost";
    }
}

TEST_F(Scenario, ResetPutsEveryThingAndPersonBackAtHome) {
    // An untouched run gives the home positions, so the expected values follow the room templates
    // and no table of numbers has to be kept here.
    PlayResult fresh = play("wait 1\n");
    ASSERT_EQ(fresh.exitCode, 0) << fresh.stderrText;
    // The cup to the floor, Dad to the living room stairs and up, then reset from the menu.
    PlayResult r = play(kPanelAway + "press 1160 830\nmove 700 200 0.4\nrelease\nwait 1\npress 1600 300\n" + kCarryOverStairs +
                        "release\nwait 1\ntap @UI/MenuButton\nwait 0.5\ntap @InGameMenu(Clone)/Reset\nwait 1\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // Dad's trip left the camera at 1200, so a height of 0 is the work of the reset and not simply
    // the starting value.
    EXPECT_FLOAT_EQ(cameraY(r.dump), 0) << "the house opens again on the ground floor";
    EXPECT_FALSE(object(r.dump, "InGameMenu(Clone)")) << "the menu went with the old scene";
    int rewinds = 0;
    for (const json& o : r.dump["objects"]) rewinds += o["name"] == "Rewind Sound";
    EXPECT_EQ(rewinds, 1) << "the rewind sound kept across the reload, the new copy gone";
    int checked = 0;
    // Goes through the fresh dump and not the reset one, so a thing that vanished fails the
    // lookup. Looking up by full path also demands that each has its old parent again, not only
    // its old place.
    for (const json& o : fresh.dump["objects"]) {
        const bool isItem = o["fields"].contains("DraggableItem"), isPerson = o["fields"].contains("Character");
        if (!isItem && !isPerson) continue;
        const json* now = object(r.dump, o["path"].get<std::string>());
        ASSERT_TRUE(now) << o["path"];
        EXPECT_NEAR(worldOf(*now).x, worldOf(o).x, 0.5f) << o["path"];
        EXPECT_NEAR(worldOf(*now).y, worldOf(o).y, 0.5f) << o["path"];
        ++checked;
    }
    // Guards against an empty pass: if the component names in the dump changed, the loop would
    // skip every object and compare nothing.
    EXPECT_GT(checked, 10) << "the items and the family were compared";
}

// ---------------------------------------------------------------- the family panel

TEST_F(Scenario, TheFamilyPanelSlidesInAndClosesByItself) {
    // Reads the panel's x relative to its parent, which is -8 when it is fully in and 240 when it
    // is fully away. The exact comparisons below therefore also require that the slide has ended.
    auto panelX = [&](const PlayResult& r) { return (*object(r.dump, "UI/Character Picker"))["localPosition"][0].get<float>(); };
    PlayResult start = play("wait 0.2\n");
    ASSERT_EQ(start.exitCode, 0) << start.stderrText;
    EXPECT_FLOAT_EQ(panelX(start), -8) << "open when the house opens";

    PlayResult away = play("wait 2.5\n");
    EXPECT_FLOAT_EQ(panelX(away), 240) << "closed two seconds later";

    // The first 2.5 s see out the panel's own closing after the start. Without them the tap would
    // meet an open panel and the result would say nothing about opening it.
    PlayResult toggled = play("wait 2.5\ntap @UI/FamilyButton\nwait 0.5\n");
    EXPECT_FLOAT_EQ(panelX(toggled), -8) << "the family button slides it back in";
    EXPECT_EQ((*object(toggled.dump, "UI"))["fields"]["UI_Controller"]["CharactersPanelOn"], true);

    PlayResult timed = play("wait 2.5\ntap @UI/FamilyButton\nwait 3.6\n");
    EXPECT_FLOAT_EQ(panelX(timed), 240) << "an opened panel closes itself";

    // A press on the bare wall closes it at once, and the pending close does not reopen it.
    PlayResult pressed = play("wait 2.5\ntap @UI/FamilyButton\nwait 0.5\ntap 600 900\nwait 0.5\n");
    EXPECT_FLOAT_EQ(panelX(pressed), 240);
    // Waits 4 s after the press. The run before last showed an opened panel closed by 3.6 s after
    // its tap, so the pending close has come due by now and must have left the panel away.
    PlayResult later = play("wait 2.5\ntap @UI/FamilyButton\nwait 0.5\ntap 600 900\nwait 4\n");
    EXPECT_FLOAT_EQ(panelX(later), 240);
}

// ---------------------------------------------------------------- the room tracker

TEST_F(Scenario, TheRoomTrackerReportsEachRoomOnceAcrossTheGroundFloor) {
    // The first drag pulls the picture 1820 to the right and so takes the camera to the left end,
    // where the garden is. The tour then goes through the rooms from left to right.
    std::string pan = "wait 0.1\npress 100 700\nmove 1920 700 0.3\nrelease\nwait 1.5\n";
    // One room is 1920 wide, more than a single drag from x 1550 can cover, so each step uses two:
    // 1550 to 0 and 1550 to 1170, together 1550 + 380 = 1930. The 1.5 s afterwards give the
    // tracker time to notice the room.
    for (int i = 0; i < 3; ++i) pan += "press 1550 1050\nmove 0 1050 0.2\nrelease\nwait 0.1\npress 1550 1050\nmove 1170 1050 0.1\nrelease\nwait 1.5\n";
    PlayResult r = play(pan + "wait 2\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // A count of exactly 1 catches both a room that was missed and one that is reported again
    // while the camera stays in it.
    for (const char* room : {"Garden", "Kitchen", "Living Room", "Bathroom"})
        EXPECT_EQ(logCount(r.dump, std::string("currentRoom: ") + room), 1) << room;
    for (const char* room : {"Nursery", "Bedroom", "Kids Room", "Playroom"})
        EXPECT_EQ(logCount(r.dump, std::string("currentRoom: ") + room), 0) << room;
}

// ---------------------------------------------------------------- floor switches, one at a time

class FloorSwitches : public RoomTest {
protected:
    // The floor state and the screen fade are static and outlive a test, so they are set before
    // each one. The floors are empty objects, as a switch only takes a transform to go to. Stair A
    // leads up and stair B down, so the floor name shows which of them acted.
    FloorSwitches() {
        ChangeFloor::changing = false;
        ChangeFloor::currentFloor = "Floor0";
        Tween::resetScreenFade();
        upstairs = world.createObject("Floor1");
        upstairs->transform().setPosition({0, 1200, 0});
        cellar = world.createObject("Cellar");
        cellar->transform().setPosition({0, -1200, 0});
        a = stair("Stair A", -400, upstairs);
        b = stair("Stair B", 400, cellar);
    }
    // Puts the same statics back, and also the low-end flag that a test may have set, so that
    // tests of other fixtures in this program do not inherit them.
    ~FloorSwitches() override {
        Device::setLowEnd(false);
        ChangeFloor::changing = false;
        ChangeFloor::currentFloor = "Floor0";
        Tween::resetScreenFade();
    }
    // The box is 200 wide and 400 high around y -300, reaching from -500 to -100 and 100 to each
    // side of x. The points pressed in the tests are chosen from these numbers.
    ChangeFloor* stair(const std::string& name, float x, GameObject* floor) {
        GameObject* g = solid(name, {x, -300, 0}, 3, {200, 400});
        auto* c = g->addComponent<ChangeFloor>();
        c->floor = &floor->transform();
        return c;
    }
    float camY() const { return cameraObject->transform().position().y; }
    void tapAt(Vec2 worldPoint) {
        pointer(worldPoint, true);
        pointer(worldPoint, false);
    }

    GameObject *upstairs = nullptr, *cellar = nullptr;
    ChangeFloor *a = nullptr, *b = nullptr;
};

TEST_F(FloorSwitches, ASecondSwitchPressedDuringAChangeDoesNothing) {
    for (bool lowEnd : {false, true}) {
        Device::setLowEnd(lowEnd);
        // The pass before ended with the camera at 1200, where stair A is out of view, so it has
        // to come down before the tap.
        cameraObject->transform().setPosition({0, 0, -10});
        tapAt({-400, -200});
        ASSERT_TRUE(ChangeFloor::changing) << lowEnd;
        EXPECT_EQ(ChangeFloor::currentFloor, "Floor1");
        // Stair B still stands under the same screen point until the camera is away.
        const float y = camY();
        // The tap on B keeps its screen point by adding the camera's rise. At a rise of 60 it is
        // at world y -140, still inside B's box, which ends at -100; from a rise of 100 it would
        // no longer be on B. A low-end device may already be past that, and then this part is
        // skipped.
        if (y < 100) {
            tapAt({400, -200 + y});
            EXPECT_EQ(ChangeFloor::currentFloor, "Floor1") << lowEnd << ": B was ignored";
            EXPECT_FALSE(b->moving());
        }
        frames(120);
        EXPECT_FLOAT_EQ(camY(), 1200) << lowEnd;
        EXPECT_FALSE(ChangeFloor::changing);
        EXPECT_FALSE(a->moving());
        EXPECT_FLOAT_EQ(Tween::screenFade().a, 0) << "clear again after the fade";
        // Without this the next pass would start out with "Floor1" and its first check would pass
        // even if the tap did nothing.
        ChangeFloor::currentFloor = "Floor0";
    }
}

// The changing flag is static, so it survives the switch that set it. Destroying that switch has
// to clear it at once, as no later frame of its own could. From here on a points to a destroyed
// object and must not be used.
TEST_F(FloorSwitches, AChangeLeftByADestroyedSwitchDoesNotBlockTheNext) {
    tapAt({-400, -200});
    ASSERT_TRUE(ChangeFloor::changing);
    world.destroyImmediate(&a->gameObject());
    EXPECT_FALSE(ChangeFloor::changing) << "a scene left mid-change must not leave every switch blocked";
}

TEST_F(FloorSwitches, ACarriedThingChangesFloorOnceUntilItLeavesTheStairs) {
    // A landing at the camera's own height: the change ends at once and the
    // carried cup stays over the same stairs, as when stairs meet stairs.
    GameObject* landing = world.createObject("Landing");
    ChangeFloor* c = stair("Stair C", 0, landing);
    // Sets the held item directly in place of a real press on the cup, so that only the stairs'
    // answer to a carried thing is tested.
    DraggableItem::current = item("Cup", {0, -200, 0}, 5);
    pointer({0, -200}, true);
    EXPECT_EQ(ChangeFloor::currentFloor, "Landing");
    frames(3);
    ASSERT_FALSE(ChangeFloor::changing);
    // The name serves as a probe: it is set back by hand, and a second change would write
    // "Landing" over it again.
    ChangeFloor::currentFloor = "Floor0";
    frames(10);
    EXPECT_EQ(ChangeFloor::currentFloor, "Floor0") << "still the same carry, never left the stairs";
    // x -150 is outside the box, which ends at -100. Leaving the box is what makes the stairs
    // ready for the same carry again.
    pointer({-150, -200}, true);
    pointer({0, -200}, true);
    EXPECT_EQ(ChangeFloor::currentFloor, "Landing") << "left the stairs and came back";
    frames(3);
    ChangeFloor::currentFloor = "Floor0";
    // The item is cleared before the finger goes up, so the release reaches the stairs with
    // nothing held and looks like the end of an ordinary tap. It must still not start a change.
    DraggableItem::current = nullptr;
    pointer({0, -200}, false);
    EXPECT_EQ(ChangeFloor::currentFloor, "Floor0") << "letting go of what the stairs just brought does not send it back";
    EXPECT_FALSE(c->moving());
}

// ---------------------------------------------------------------- each room alone

class RoomTemplates : public ::testing::TestWithParam<const char*> {
protected:
    // The regions and places are kept in static lists, so entries from other tests have to go
    // before the room adds its own.
    RoomTemplates() {
        Time::reset();
        Log::clear();
        DropRegions::AllRegions.clear();
        CharacterInteractable::AllItems.clear();
        // The stairs name the floors they lead to.
        world.createObject("Floor0");
        world.createObject("Floor1")->transform().setPosition({0, 1200, 0});
    }
    // This body runs before the world member is destroyed, so the lists are emptied while the
    // objects they refer to still exist.
    ~RoomTemplates() override {
        DropRegions::AllRegions.clear();
        CharacterInteractable::AllItems.clear();
    }
    World world;
};

TEST_P(RoomTemplates, RegionsAndPlacesLieInsideTheRoom) {
    // A room is one screen: 1920 x 1080 around its centre.
    const Bounds room{{-960.5f, -540.5f}, {960.5f, 540.5f}, true};
    GameObject* built = SceneLoader::instantiateTemplate(std::string("rooms/") + GetParam());
    ASSERT_TRUE(built);
    int regions = 0, ground = 0, places = 0;
    for (GameObject* g : world.allObjects()) {
        // The world also holds the two floor objects made by the fixture; only what hangs under
        // the built room is measured.
        if (!g->transform().isChildOf(&built->transform())) continue;
        if (g->getComponent<DropRegions>()) {
            auto* box = g->getComponent<BoxCollider2D>();
            ASSERT_TRUE(box) << g->name;
            Bounds b = box->bounds();
            if (g->tag == "Ground") {  // the floor overlaps its neighbours a little, so it runs on unbroken
                // Up to 10 units of overlap are forgiven on each side: a left end at -970 becomes
                // -960 and passes, one at -975 becomes -965 and fails against -960.5. The limit at
                // 0 keeps the trimmed end from crossing the room's centre.
                b.min.x = std::min(b.min.x + 10, 0.0f);
                b.max.x = std::max(b.max.x - 10, 0.0f);
            }
            EXPECT_TRUE(room.contains(b.min) && room.contains(b.max)) << GetParam() << ": region " << g->name;
            ++regions;
            ground += g->tag == "Ground";
        }
        if (g->getComponent<CharacterInteractable>()) {
            // Only the place's own point has to be in the room; no picture or collider size is
            // considered.
            Vec3 p = g->transform().position();
            EXPECT_TRUE(room.contains(Vec2{p.x, p.y})) << GetParam() << ": place " << g->name;
            ++places;
        }
    }
    EXPECT_EQ(ground, 1) << "one floor to stand on";
    EXPECT_GT(regions, 1) << "a surface besides the floor";
    // The bathroom may come without a place to sit or lie, so it is left out of this one check;
    // its regions and floor are still tested.
    if (std::string(GetParam()) != "bathroom") {
        EXPECT_GT(places, 0) << "somewhere to sit, lie or stand";
    }
}

INSTANTIATE_TEST_SUITE_P(House, RoomTemplates,
                         ::testing::Values("garden", "kitchen", "living_room", "bathroom", "nursery", "bedroom",
                                           "kids_room", "playroom"),
                         [](const auto& info) { return std::string(info.param); });

// ---------------------------------------------------------------- buttons a small finger can hit

TEST_F(Scenario, EveryInterfaceButtonIsAtLeast96UnitsAcross) {
    PlayResult house = play("wait 0.3\n");
    PlayResult r = play("wait 0.3\ntap @UI/MenuButton\nwait 0.3\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    int buttons = 0;
    // The menu's buttons exist only while it is open, so both dumps are scanned. A button found in
    // both counts twice, so the minimum below is a number of sightings and not of different
    // buttons.
    for (const json* dump : {&house.dump, &r.dump})
        for (const json& o : (*dump)["objects"]) {
            if (!o["fields"].contains("Button")) continue;
            const json& size = o["fields"]["RectTransform"]["size"];
            // The smaller side decides: a button 200 wide and 80 high counts as 80 and fails.
            EXPECT_GE(std::min(size[0].get<float>(), size[1].get<float>()), 96) << o["path"];
            ++buttons;
        }
    EXPECT_GE(buttons, 7) << "the house's and the menu's buttons were looked at";
}

// ---------------------------------------------------------------- the tracker and the menu

class RoomTracker : public RoomTest {};

// The rooms stand at x 0 and 1920, so the border between them is at 960. The camera at 400 is 400
// from the kitchen and 1520 from the hall, and at 1900 it is only 20 from the hall. Each batch of
// 70 frames gives the tracker time to look again.
TEST_F(RoomTracker, TheMenuCountsAsAChangeButIsNotReported) {
    GameObject* kitchen = world.createObject("Kitchen");
    GameObject* hall = world.createObject("Hall");
    hall->transform().setPosition({1920, 0, 0});
    auto* sw = world.createObject("Switch")->addComponent<InGameScenesSwitch>();
    auto* tracker = world.createObject("Tracker")->addComponent<AnalyticsTrackRooms>();
    tracker->Rooms = {kitchen, hall};
    tracker->MainMenu = &sw->gameObject();
    int changes = 0;
    tracker->OnRoomChange = [&] { ++changes; };
    frames(70);
    EXPECT_EQ(tracker->cRoom, "Kitchen");
    // The first room found already counts as a change, so the later totals start from 1 and not
    // from 0.
    EXPECT_EQ(changes, 1);
    cameraObject->transform().setPosition({400, 0, -10});
    frames(70);
    EXPECT_EQ(changes, 1) << "still nearest the kitchen";
    // The camera has not moved, so the flag alone must make the menu win over the nearest room.
    sw->InMenu = true;
    frames(70);
    EXPECT_EQ(tracker->cRoom, "MainMenu");
    EXPECT_EQ(tracker->currentScreen, "MainMenu");
    EXPECT_EQ(changes, 2);
    sw->InMenu = false;
    // The camera moves to the hall before the tracker can run with the menu closed. Otherwise the
    // kitchen could be entered again and add a change of its own.
    cameraObject->transform().setPosition({1900, 0, -10});
    frames(70);
    EXPECT_EQ(tracker->cRoom, "Hall");
    EXPECT_EQ(changes, 3);
    int reported = 0;
    // rfind with start 0 can match only at the beginning of the line, so this counts the lines
    // with that prefix whatever room they name.
    for (const std::string& l : Log::lines()) reported += l.rfind("currentRoom: ", 0) == 0;
    EXPECT_EQ(reported, 2) << "the kitchen and the hall, not the menu";
}

TEST_F(Scenario, ALowEndFloorChangeEndingBehindTheMenuLeavesOneBackground) {
    // Escape comes 0.2 s after the tap on the stairs, while the change is still going on, and the
    // next second lets it end behind the menu. The dump in between shows that moment; the final
    // one shows the house after Back.
    PlayResult r = play(kToLivingRoom + "tap 1560 600\nwait 0.2\nkey escape\nwait 1\n" + "dump " +
                            (dir / "menu.json").string() + "\ntap @InGameMenu(Clone)/Back\nwait 0.5\n",
                        "--low-end");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::ifstream in(dir / "menu.json");
    json menu = json::parse(in);
    EXPECT_FALSE(anyPathContains(menu, "BackgroundImages")) << "nothing rebuilt behind the menu";
    EXPECT_FLOAT_EQ(cameraY(r.dump), 1200);
    int sets = 0;
    // Counts only the root of the set by its exact name. A second set, built once by the floor
    // change and once by Back, would make this 2.
    for (const json& o : r.dump["objects"]) sets += o["name"] == "BackgroundImages(Clone)";
    EXPECT_EQ(sets, 1);
    EXPECT_TRUE(anyPathContains(r.dump, "Floor1_BG")) << "the floor the camera came to";
    EXPECT_FALSE(anyPathContains(r.dump, "Floor0_BG"));
}
