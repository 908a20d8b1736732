// What a child does in the real house, driven through the game binary's
// script runner: a press takes what is drawn under the finger, hidden things
// take no press, and nothing put down hides or sticks.
#include "house_scenario.h"

namespace {
using namespace scenario;

// Most tests here read places from the opening dump through at(), turn them into screen points
// with screen(), and then play a script with those points. A script that pans first must therefore
// work out its own points for anything in the world.
class HousePlay : public HouseScenario {
protected:
    // The family panel slides away on a pan; its button brings it back.
    std::string openPanel() {
        // The button belongs to the interface and stays put when the camera moves, so its point
        // from the opening dump is still right after a pan. The 0.6 s let the panel finish sliding
        // before anything on it is pressed.
        const json& b = at("UI/FamilyButton");
        return "tap " + std::to_string(std::lround(b["screen"][0].get<float>())) + " " +
               std::to_string(std::lround(b["screen"][1].get<float>())) + "\nwait 0.6\n";
    }
    // Gives the path of what the pointer is on, or an empty text when there is no camera or the
    // field holds no string because nothing is hit. Callers can compare the result or look it up
    // without a null check.
    std::string underPointer(const json& dump) {
        const json* cam = object(dump, "Main Camera");
        return cam && (*cam)["fields"]["MouseOver"]["current"].is_string()
                   ? (*cam)["fields"]["MouseOver"]["current"].get<std::string>()
                   : "";
    }
};

}  // namespace

TEST_F(HousePlay, AHiddenHeartTakesNoPressAtItsPlace) {
    const json& heart = at("Family/Baby/Heart");
    ASSERT_FALSE(heart["activeInHierarchy"].get<bool>()) << "the heart starts hidden";
    // The finger stays down and the dump follows two frames later, so the field still names what
    // this press has hit.
    PlayResult r = play("wait 0.2\npress " + screen(colliderCentre(heart)) + "\nframes 2\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::string current = underPointer(r.dump);
    EXPECT_NE(current, "Family/Baby/Heart");
    // The press may hit nothing at all, which is fine; if it does hit something, that has to be
    // visible.
    const json* hit = object(r.dump, current);
    if (hit) { EXPECT_TRUE((*hit)["activeInHierarchy"].get<bool>()) << current; }
}

TEST_F(HousePlay, APersonHeldStillOverASeatKeepsTheFingerWhereItTookThemAndSitsOnLettingGo) {
    // The seat's place is read before anything moves; the script drags the baby there, holds for
    // 0.6 s and only then lets go.
    Point seat = worldPosition(at("Kitchen/Places/High Chair/Seat"));
    PlayResult r = play(inDir("wait 0.2\npress " + screen(colliderCentre(at("Family/Baby"))) +
                              "\nframes 1\ndump DIR/grabbed.json\nmove " + screen(seat) +
                              " 0.4\nwait 0.6\ndump DIR/hovering.json\nrelease\nwait 1.5\n"));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // Both dumps are kept in variables of their own because grabbed and hovering are references
    // into them.
    json first = dumpFile("grabbed.json"), later = dumpFile("hovering.json");
    const json& grabbed = in(first, "Baby")["fields"]["Character"];
    const json& hovering = in(later, "Baby")["fields"]["Character"];
    // The baby must still be held in the second dump. Had the seat taken them already, an
    // unchanged grab point would prove nothing.
    ASSERT_TRUE(hovering["dragging"].get<bool>());
    // clickPos is where on the person the finger took hold. Comparing it one frame after the press
    // with its value after the hold shows any drift that adds up from frame to frame.
    for (int axis : {0, 1})
        EXPECT_NEAR(hovering["clickPos"][axis].get<float>(), grabbed["clickPos"][axis].get<float>(), 0.5f)
            << "the grab point does not creep while held over the seat";
    const json* baby = named(r.dump, "Baby");
    ASSERT_TRUE(baby);
    EXPECT_EQ((*baby)["posture"], "Sitting");
    EXPECT_EQ((*baby)["fields"]["Character"]["target"], "Kitchen/Places/High Chair/Seat");
}

TEST_F(HousePlay, APersonLyingInBedIsPressedWhereTheLyingPictureIs) {
    // Dad into the picker, the camera over to the bed, Dad out again and into bed.
    std::string panel = std::to_string(at(picker())["screen"][0].get<float>()) + " 375";
    // The face button's place is taken from the opening dump as well; the panel returns to the
    // same place each time it opens.
    const json& button = at(pickerButton("Dad"));
    std::string buttonPoint =
        std::to_string(button["screen"][0].get<float>()) + " " + std::to_string(button["screen"][1].get<float>());
    // Dad goes into the picker because the picker travels with the screen, while a drag to the bed
    // in one go would have to move the camera too. The two pans pull 1500 and 800 pixels to the
    // left, and the last moves go along the bottom before rising to the bed.
    std::string toBed = "wait 0.2\npress " + screen(colliderCentre(at("Family/Dad"))) + "\nmove " + panel +
                        " 0.5\nrelease\nwait 0.2\n"
                        "press 1700 900\nmove 200 900 0.5\nrelease\nwait 1\n"
                        // pressed left of the stairs, which a tap would take
                        "press 1300 900\nmove 500 900 0.5\nrelease\nwait 1\n" +
                        openPanel() + "press " + buttonPoint +
                        // low along the front, clear of the stairs beside the bed
                        "\nmove 1780 100 0.2\nmove 966 100 0.2\nmove 966 262 0.2\nrelease\nwait 1.5\n";
    // This run only measures where the lying picture ends up. Each press below plays the whole way
    // again, since a press that takes Dad would lift him out of bed for the next one.
    PlayResult lying = play(toBed);
    ASSERT_EQ(lying.exitCode, 0) << lying.stderrText;
    const json& dad = in(lying.dump, "Family/Dad");
    ASSERT_EQ(dad["posture"], "Sleeping");
    const json& picture = in(lying.dump, "Family/Dad/Sleeping")["bounds"];
    float camX = lying.dump["camera"]["position"][0].get<float>();
    // Turns a world point into pixels for the camera after the pans; screen() would still use the
    // opening camera. With the camera at x 2000, a point at (2100, -200) becomes 2100 - 2000 + 960
    // = 1060 and -200 + 540 = 340.
    auto onScreen = [&](Point p) {
        return std::to_string(std::lround(p.x - camX + 960)) + " " + std::to_string(std::lround(p.y + 540));
    };
    float left = picture["min"][0].get<float>(), right = picture["max"][0].get<float>();
    float bottom = picture["min"][1].get<float>(), top = picture["max"][1].get<float>();
    // Two points inside the picture must take Dad, and one 150 above its top must not. The first
    // lies a fifth of the width in from the left end, so on a picture 400 wide it is 80 from that
    // end.
    struct Press {
        const char* what;
        Point at;
        bool takesDad;
    } presses[] = {
        {"the head, at the lying picture's end", {left + (right - left) * 0.2f, (bottom + top) / 2}, true},
        {"the middle of the lying body", {(left + right) / 2, (bottom + top) / 2}, true},
        {"above the lying body, where the standing shape reached", {(left + right) / 2, top + 150}, false},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.what);
        PlayResult r = play(toBed + "press " + onScreen(p.at) + "\nframes 2\n");
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        // A null character is not equal to "Dad", so the last case passes when nothing is held and
        // also when something other than Dad is taken.
        EXPECT_EQ(r.dump["held"]["character"] == "Dad", p.takesDad) << underPointer(r.dump) << " " << onScreen(p.at);
    }
}

TEST_F(HousePlay, AnItemCaughtMidFallStaysWhereItWasTaken) {
    // The press aims at the middle of the drawn picture and not at the object's own position,
    // which need not lie on the picture.
    Point cup = pictureCentre(at("Kitchen/Shelf/Shelf Top/Cup"));
    Point hand = worldPosition(at("Family/Kid/LeftHand"));
    // Let go high above the floor beside the kid, the cup falls; caught while
    // falling, it goes into the kid's hand.
    std::string fall =
        "wait 0.2\npress " + screen(cup) + "\nmove " + screen({hand.x - 70, 200}) + " 0.4\nrelease\nwait 0.1\n";
    // Played alone first to learn where the cup is 0.1 s into its fall. The second run repeats the
    // same script up to that moment, so its press relies on the fall going the same way again.
    PlayResult falling = play(fall);
    ASSERT_EQ(falling.exitCode, 0) << falling.stderrText;
    const json* midair = named(falling.dump, "Cup");
    ASSERT_TRUE(midair);
    Point caught = pictureCentre(*midair);
    // If the cup had already landed, the press below would be an ordinary one and the test would
    // miss its point; 100 units above the floor rule that out.
    ASSERT_GT(caught.y, worldPosition(at("Kitchen/Floor Front")).y + 100) << "still falling";

    PlayResult r = play(fall + "press " + screen(caught) + "\nmove " + screen(hand) + " 0.3\nrelease\nwait 1.5\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // The path proves that the cup now hangs under the hand, and the position below that it rests
    // there. A fall still running would have pulled it down during the 1.5 s.
    const json* held = object(r.dump, "Family/Kid/LeftHand/Cup");
    ASSERT_TRUE(held) << "in the kid's hand";
    EXPECT_NEAR(worldPosition(*held).x, hand.x, 1);
    EXPECT_NEAR(worldPosition(*held).y, hand.y, 1) << "not gliding on to the floor";
}

TEST_F(HousePlay, AnItemSentHomeByTheDishRackStillSoundsItsDrop) {
    // Only two frames pass after the release, so a short sound started by the drop is still
    // playing when the dump is taken.
    PlayResult r =
        play("wait 0.2\npress " + screen(pictureCentre(at("Kitchen/Shelf/Shelf Top/Cup"))) + "\nmove " +
             screen(colliderCentre(at("Kitchen/Counter/Counter Top/Dish Rack"))) + " 0.4\nrelease\nframes 2\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_NEAR(worldPosition(in(r.dump, "Kitchen/Shelf/Shelf Top/Cup")).y,
                worldPosition(at("Kitchen/Shelf/Shelf Top/Cup")).y, 0.01f)
        << "the rack sent the cup home";
    bool sounded = false;
    // The sound's players are children of the cup, found by a path that starts at the cup's home.
    // One playing is enough, whichever it is.
    for (const json& o : r.dump["objects"])
        if (o["path"].get<std::string>().rfind("Kitchen/Shelf/Shelf Top/Cup/Clink Sound/", 0) == 0)
            sounded = sounded || o["fields"]["AudioSource"]["isPlaying"].get<bool>();
    EXPECT_TRUE(sounded);
}

TEST_F(HousePlay, ABackgroundDragHeldStillBeforeTheReleaseDoesNotGlideOn) {
    // Where the finger stops decides the rounding left in the last drag frame.
    for (int stop : {1213, 1187, 1351, 901}) {
        SCOPED_TRACE(stop);
        PlayResult r = play(inDir("wait 0.2\npress 1700 900\nmove " + std::to_string(stop) +
                                  " 900 0.37\nwait 0.5\ndump DIR/still.json\nrelease\nwait 1\n"));
        // The finger rests for half a second before the first dump, so the camera should have no
        // speed left. Its x is then compared with the one a second after the release; a leftover
        // glide would show as a difference above 0.5.
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        float still = dumpFile("still.json")["camera"]["position"][0].get<float>();
        EXPECT_NEAR(r.dump["camera"]["position"][0].get<float>(), still, 0.5f);
    }
}

TEST_F(HousePlay, OnAWideScreenTheFirstFrameAlreadyKeepsTheCameraWithinItsLimits) {
    // One size is wider than the usual shape, one has that shape and one is narrower. A single
    // frame is played, so the limits must hold before any drag or later update could pull the
    // camera back.
    for (const char* size : {"2400x1080", "1920x1080", "1024x768"}) {
        SCOPED_TRACE(size);
        PlayResult r = play("frames 1\n", std::string("--screen ") + size);
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        // The limits come from the same dump as the camera, so each size is checked against the
        // limits worked out for it. The 0.01 only allows for rounding.
        const json& limits = in(r.dump, "Main Camera")["fields"]["DragCamera"];
        float x = r.dump["camera"]["position"][0].get<float>();
        EXPECT_GE(x, limits["outerLeft"].get<float>() - 0.01f);
        EXPECT_LE(x, limits["outerRight"].get<float>() + 0.01f);
    }
}

// ---------------------------------------------------------------- the picker

namespace {
// For interface elements, whose dump entries already carry a screen point. No camera is involved,
// unlike screen(), which takes a point in the world.
std::string screenOf(const json& ui) {
    return std::to_string(ui["screen"][0].get<float>()) + " " + std::to_string(ui["screen"][1].get<float>());
}
const char* const kFamily[] = {"Dad", "Mom", "Teen", "Kid", "Baby"};
}  // namespace

TEST_F(HousePlay, ThePickerShowsEveryFaceLitOnlyForWhoeverCanBeTakenOut) {
    // lit lists the people whose face button is switched on at the start; everyone else must show
    // only the grey face.
    struct Screen {
        const char* size;
        std::vector<std::string> lit;
    } screens[] = {
        {"1920x1080", {}},
        // On a tablet Dad stands behind the panel at the opening.
        {"1024x768", {"Dad"}},
        {"2048x1536", {"Dad"}},
    };
    // The last two sizes have the same 4:3 shape, so their lists must agree although the pixel
    // counts differ. At 1080 units high such a screen shows 1440 units across instead of 1920,
    // which brings the panel nearer to the people.
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.size);
        PlayResult r = play("wait 0.3\n", std::string("--screen ") + s.size);
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        for (const char* who : kFamily) {
            SCOPED_TRACE(who);
            std::string button = pickerButton(who);
            const json* shade = object(r.dump, button + " Shade");
            ASSERT_TRUE(shade) << "a greyed face behind every button";
            EXPECT_TRUE((*shade)["activeInHierarchy"].get<bool>());
            bool lit = std::find(s.lit.begin(), s.lit.end(), who) != s.lit.end();
            // activeSelf is the button's own switch and does not depend on its parents, so it says
            // whether this face is lit. The grey one is checked through its parents too, as it has
            // to be really on view.
            EXPECT_EQ(in(r.dump, button)["activeSelf"].get<bool>(), lit);
        }
    }
}

TEST_F(HousePlay, PeopleTappedInFromThePickerLandBesideEachOther) {
    // The picker's x with a fixed height gives one point on the panel where all three people are
    // dropped.
    std::string panel = std::to_string(at(picker())["screen"][0].get<float>()) + " 375";
    std::string script = "wait 0.2\n";
    for (const char* who : {"Kid", "Baby", "Teen"})
        script += "press " + screen(colliderCentre(at(std::string("Family/") + who))) + "\nmove " + panel +
                  " 0.4\nrelease\nwait 0.2\n";
    // All three are put away before the first tap, so each comes out into a place that the others
    // may already have taken.
    for (const char* who : {"Kid", "Baby", "Teen"}) script += "tap " + screenOf(at(pickerButton(who))) + "\nwait 0.3\n";
    PlayResult r = play(script + "wait 1.5\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::vector<std::pair<float, float>> spans;
    for (const char* who : {"Kid", "Baby", "Teen"}) {
        const json* p = named(r.dump, who);
        // p is tested before it is used, as named() gives a null pointer for a person who is not
        // found.
        ASSERT_TRUE(p && (*p)["activeInHierarchy"].get<bool>()) << who << " came out";
        spans.emplace_back((*p)["collider"]["min"][0].get<float>(), (*p)["collider"]["max"][0].get<float>());
    }
    // Compares each pair once. Two people are apart when one's right end is at or before the
    // other's left end: 0 to 100 and 100 to 180 may touch, while 0 to 100 and 90 to 180 overlap
    // and fail.
    for (size_t a = 0; a < spans.size(); ++a)
        for (size_t b = a + 1; b < spans.size(); ++b)
            EXPECT_TRUE(spans[a].second <= spans[b].first || spans[b].second <= spans[a].first)
                << "person " << a << " and person " << b << " stand on the same spot";
}

TEST_F(HousePlay, APersonTakenOutThroughThePickerLeavesTheRockingChair) {
    const std::string pan = "press 1700 900\nmove 200 900 0.5\nrelease\nwait 1\n";
    const std::string kidButton = screenOf(at(pickerButton("Kid")));
    // Played for the camera's x after the pan, which is needed to turn the seat's world place into
    // a screen point.
    PlayResult living = play("wait 0.2\n" + pan);
    ASSERT_EQ(living.exitCode, 0) << living.stderrText;
    float camX = living.dump["camera"]["position"][0].get<float>();
    Point seat = worldPosition(at("Living Room/Places/Rocking Chair/Rocker/Seat"));
    std::string seatPoint =
        std::to_string(std::lround(seat.x - camX + 960)) + " " + std::to_string(std::lround(seat.y + 540));
    // Low along the front to below the seat, clear of the stairs on the way.
    std::string below = std::to_string(std::lround(seat.x - camX + 960)) + " 100";
    // The kid is drawn from their face button straight to the seat, without being put into the
    // picker first. The finger goes down at the button's own x, taken as the text before the
    // space, then sideways at height 100, and up only below the seat.
    std::string rocking = "wait 0.2\n" + pan + openPanel() + "press " + kidButton + "\nmove " +
                          kidButton.substr(0, kidButton.find(' ')) + " 100 0.15\nmove " + below + " 0.3\nmove " +
                          seatPoint + " 0.2\nrelease\nwait 1.5\n";
    PlayResult seated = play(rocking);
    ASSERT_EQ(seated.exitCode, 0) << seated.stderrText;
    // The long path is the point of this check: the kid is now a child of the seat, which itself
    // hangs under the rocker and moves with it.
    ASSERT_TRUE(object(seated.dump, "Living Room/Places/Rocking Chair/Rocker/Seat/Kid"))
        << "the kid sits in the rocking chair";

    // The second pan moves the view on from the chair before the panel is opened and the kid's
    // face tapped, so the kid is called out of the chair by the picker alone.
    PlayResult out = play(rocking + pan + openPanel() + "tap " + kidButton + "\nwait 1.5\n");
    ASSERT_EQ(out.exitCode, 0) << out.stderrText;
    const json* kid = object(out.dump, "Family/Kid");
    ASSERT_TRUE(kid) << "out of the chair, the kid belongs to the family again and to no furniture";
    EXPECT_TRUE((*kid)["activeInHierarchy"].get<bool>());
    // The kid was under a part that rocks, so a tilt taken over from it would show here as a
    // rotation other than 0.
    EXPECT_NEAR((*kid)["rotation"].get<float>(), 0, 0.01f);
}

TEST_F(HousePlay, ATapOnTheFamilyButtonDrawnOverTheStairsIsTheButtonsAlone) {
    const std::string pan = "wait 0.2\npress 1700 900\nmove 200 900 0.5\nrelease\nwait 1\n";
    PlayResult panned = play(pan);
    ASSERT_EQ(panned.exitCode, 0) << panned.stderrText;
    const json& button = at("UI/FamilyButton");
    // Goes from screen to world, the reverse of the usual way: half the screen is taken off and
    // the camera's x added. The camera's height is 0 here and is left out.
    Point under{button["screen"][0].get<float>() - screenW / 2 + panned.dump["camera"]["position"][0].get<float>(),
                button["screen"][1].get<float>() - screenH / 2};
    const json& stairs = in(panned.dump, "Living Room/Stairs Up")["bounds"];
    // Without this the test could pass with nothing but wall behind the button. It fails as soon
    // as the layout moves the stairs or the button away from each other.
    ASSERT_TRUE(under.x > stairs["min"][0].get<float>() && under.x < stairs["max"][0].get<float>() &&
                under.y > stairs["min"][1].get<float>() && under.y < stairs["max"][1].get<float>())
        << "the stairs lie under the button";
    // openPanel() is the tap under test. The 2 s afterwards leave time for a floor change to
    // finish, so one that was started would be seen in the camera's height.
    PlayResult r = play(pan + openPanel() + "wait 2\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_FLOAT_EQ(r.dump["camera"]["position"][1].get<float>(), 0) << "the house stays on the ground floor";
    EXPECT_EQ(in(r.dump, "Living Room/Stairs Up")["fields"]["ChangeFloor"]["currentFloor"], "Floor0");
}

// The camera rises as soon as the stairs are pressed; lifting the finger
// afterwards over the fish tank that has come under it is no tap on the tank.
TEST_F(HousePlay, ATapOnTheStairsBesideTheFishTankGoesUpWithoutOpeningTheGiftScreen) {
    // The whole floor in view: the camera only rises.
    const std::string wide = "--screen 7680x1080";
    PlayResult opened = play("wait 0.1\n", wide);
    ASSERT_EQ(opened.exitCode, 0) << opened.stderrText;
    const json& tank = in(opened.dump, "Living Room/Fish Tank")["collider"];
    Point p = colliderCentre(in(opened.dump, "Living Room/Stairs Up"));
    // These three checks put the press under the tank and within its width. As the camera rises,
    // the same screen point moves up through the world and so passes over the tank.
    ASSERT_LT(p.y, tank["min"][1].get<float>()) << "pressed below the tank";
    ASSERT_GT(p.x, tank["min"][0].get<float>());
    ASSERT_LT(p.x, tank["max"][0].get<float>()) << "right under the tank";
    float camX = opened.dump["camera"]["position"][0].get<float>();
    // Half of the 7680 pixels is 3840, and half of the height is 540. With the camera at x 2000,
    // stairs at x 2200 would be pressed at 4040. From here on the name at is this text and hides
    // the helper at().
    std::string at = std::to_string(std::lround(p.x - camX + 3840)) + " " + std::to_string(std::lround(p.y + 540));
    // The single frame between press and release lets the camera start to rise, so the finger goes
    // up over a different part of the room than it went down on.
    PlayResult r = play("press " + at + "\nframes 1\nrelease\nwait 2\n", wide);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_FLOAT_EQ(r.dump["camera"]["position"][1].get<float>(), 1200) << "up on the stairs";
    EXPECT_EQ(std::count(r.dump["log"].begin(), r.dump["log"].end(), "TankBounds"), 0) << "the gift screen stays shut";
}

TEST_F(HousePlay, TheTreatJarHandsOutAtMostEightTreatsAtOnce) {
    std::string jar = screen(colliderCentre(at("Kitchen/Treat Jar")));
    std::string script = "wait 0.2\n";
    // Makes ten tries, two more than may be out. The drop points run from x -60 in steps of 20 up
    // to 120, so the treats do not all land on one spot.
    for (int i = 0; i < 10; ++i)
        script += "press " + jar + "\nmove " + screen({float(-60 + 20 * i), -300}) + " 0.2\nrelease\nwait 0.2\n";
    // An eleventh press is held for two frames and dumped with the finger down, as a treat handed
    // out by mistake would only then show as held.
    PlayResult r = play(inDir(script + "press " + jar + "\nframes 2\ndump DIR/shut.json\nrelease\nwait 0.2\n"));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    int out = 0;
    for (const json& o : r.dump["objects"]) {
        const std::string name = o["name"];
        // Counts only treats that are out: active, draggable and cloned. The names are compared by
        // their beginning, because the clone mark follows at the end.
        if (o["activeInHierarchy"].get<bool>() && o["fields"].contains("DraggableItem") &&
            name.find("(Clone)") != std::string::npos &&
            (name.rfind("Candy", 0) == 0 || name.rfind("Lollipop", 0) == 0))
            ++out;
    }
    EXPECT_EQ(out, 8);
    EXPECT_TRUE(dumpFile("shut.json")["held"]["item"].is_null()) << "a press on the full jar gives nothing";
}

TEST_F(Scenario, TheBackKeyQuitsFromTheAgreementAndTheHealthNotice) {
    scene = "Start";
    PlayResult r = play("wait 0.5\nkey escape\nframes 2\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // The scene must still be the one set above, so the key asked to quit and did not lead on to
    // another scene.
    EXPECT_EQ(r.dump["scene"], "Start");
    EXPECT_TRUE(r.dump["quit"].get<bool>());
}

TEST_F(HousePlay, WhatIsLetGoAtTheHousesOuterEdgeLandsWhollyInside) {
    // On a double-wide screen panned to the left end, the garden's outer edge
    // and the kitchen table are in view together.
    const std::string wide = "--screen 3840x1080";
    const std::string pan = "wait 0.2\npress 600 900\nmove 3000 900 0.4\nrelease\nwait 1.5\n";
    PlayResult panned = play(pan, wide);
    ASSERT_EQ(panned.exitCode, 0) << panned.stderrText;
    // From here on at() and screen() must speak of the panned, wider view, so the dump, the
    // camera's x and the screen width are all replaced together. Every case below starts its
    // script with the same pan, which keeps these values true.
    opening = panned.dump;
    cameraX = opening["camera"]["position"][0].get<float>();
    screenW = opening["screen"]["width"].get<float>();
    const json& floor = at("Garden/Floor Front");
    float edge = floor["collider"]["min"][0].get<float>();
    // Half the screen is divided by pixelsPerUnit to get world units. The drop point 10 inside the
    // edge has to be in view, or the finger could not reach it.
    ASSERT_GT(edge + 10, cameraX - screenW / 2 / pixelsPerUnit) << "the edge is in view";
    // Let go high above the floor's end, clear of the chair by the wall.
    struct Case {
        const char* what;     // pressed in its collider's middle column
        float belowTop;       // this far below the collider's top (Mom stands behind the table)
        const char* picture;  // whose picture must end inside
    } cases[] = {{"Kitchen/Table/Table Top/Jug", 70, "Jug"}, {"Family/Mom", 60, "Mom/Standing"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The grab height is counted from the collider's top and not from its centre, which for
        // Mom would lie behind the table and take something else.
        Point from{colliderCentre(at(c.what)).x, at(c.what)["collider"]["max"][1].get<float>() - c.belowTop};
        PlayResult r = play(
            pan + "press " + screen(from) + "\nmove " + screen({edge + 10, 380}) + " 0.5\nrelease\nwait 2\n", wide);
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        // The jug is found by its name alone. For Mom the picture is a child, so the name finds
        // nothing and the path is tried instead.
        const json* o = named(r.dump, c.picture);
        if (!o) o = object(r.dump, c.picture);
        ASSERT_TRUE(o);
        // The left side of the picture is measured, not the object's position. Let go 10 inside
        // the edge, a picture 100 wide around that point would stick out by 40 unless it is moved
        // inward.
        EXPECT_GE((*o)["bounds"]["min"][0].get<float>(), edge - 0.01f);
    }
}

TEST_F(HousePlay, APersonSortedAgainstAnotherStaysBehindTheTableTheyStandAt) {
    // Dad is sent to a chair at the table so that people are sorted against each other with the
    // table close by.
    Point seat = worldPosition(at("Kitchen/Places/Chair Seat"));
    PlayResult r = play("wait 0.2\npress " + screen(colliderCentre(at("Family/Dad"))) + "\nmove " + screen(seat) +
                        " 0.6\nrelease\nwait 2\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const json* dad = named(r.dump, "Dad");
    ASSERT_TRUE(dad);
    // Without Dad on this very chair the sorting would not have happened as intended, and Mom's
    // order would prove nothing.
    ASSERT_EQ((*dad)["fields"]["Character"]["target"], "Kitchen/Places/Chair Seat");
    int table = in(r.dump, "Kitchen/Table")["sortingOrder"].get<int>();
    EXPECT_LT(in(r.dump, "Family/Mom/Standing")["sortingOrder"].get<int>(), table)
        << "Mom stands behind the table and stays drawn behind it";
}

TEST_F(HousePlay, ABottlePutBackOnItsOwnTrayDoesNotCountItsHeldOrder) {
    // This path is the bottle's home, and it is also where the bottle must be found again after
    // the release, as a child of the tray.
    const char* bottle = "Kitchen/Places/High Chair/Tray/Baby Bottle";
    Point home = pictureCentre(at(bottle));
    Point tray = worldPosition(at("Kitchen/Places/High Chair/Tray"));
    // The bottle is lifted to 40 above the tray and then lowered to 12, so it is really carried,
    // with the order of a held thing, before it is put down where it came from.
    PlayResult r = play("wait 0.2\npress " + screen(home) + "\nmove " + screen({tray.x, tray.y + 40}) + " 0.4\nmove " +
                        screen({tray.x, tray.y + 12}) + " 0.2\nrelease\nwait 1.5\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const json* back = object(r.dump, bottle);
    ASSERT_TRUE(back) << "back on the tray";
    // The order must follow from the tray alone: on a tray with order 5 the bottle gets 6. If the
    // order it had in the hand were counted in, the number would come out higher.
    EXPECT_EQ((*back)["sortingOrder"], in(r.dump, "Kitchen/Places/High Chair/Tray")["sortingOrder"].get<int>() + 1);
}
