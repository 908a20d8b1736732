// The real bathroom, driven through the game binary's script runner: every
// script first pans the camera across the ground floor to the bathroom.
// Points come from a first dump there, so the tests follow the room's layout.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "scenario_fixture.h"

namespace {

using scenario::centreOf;
using scenario::played;
using scenario::Point;
using scenario::positionOf;

// The match is on a part of the name, and the order of the dump is kept. The pointers lead into
// the dump passed in, so it must outlive the result.
std::vector<const json*> namedLike(const json& dump, const std::string& part) {
    std::vector<const json*> out;
    for (const json& o : dump["objects"])
        if (o["name"].get<std::string>().find(part) != std::string::npos) out.push_back(&o);
    return out;
}

// SetUp plays the pan alone and keeps its dump. A test works out its finger points from that dump,
// then run() starts a new game, repeats the same pan and adds the test's steps. The points hold in
// the second game because both begin with the same script.
class BathroomScenario : public Scenario {
protected:
    // Past ten seconds a held item floats exactly 78.4 above the finger.
    static constexpr float kLift = 78.4f;
    // Four drags across the floor bring the camera to its right limit: the bathroom.
    static std::string toBathroom() {
        std::string s = "wait 10\n";
        for (int i = 0; i < 4; ++i) s += "press 1800 900\nmove 100 900 0.3\nrelease\n";
        return s + "wait 2\n";
    }

    void SetUp() override {
        PlayResult r = play(toBathroom());
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        room = r.dump;
        cameraX = room["camera"]["position"][0].get<float>();
        // screen() subtracts this camera position, so points would be wrong if the pan had stopped
        // short. The assertion ends the test here instead of letting presses miss their props.
        ASSERT_FLOAT_EQ(cameraX, 3840) << "the bathroom is in view";
    }
    const json& at(const std::string& path) {
        const json* o = object(room, path);
        if (!o) ADD_FAILURE() << "no " << path << " in the bathroom";
        // A missing path is recorded as a failure, yet the caller still gets an object with the
        // position, collider, bounds and sortingOrder keys, so arithmetic on it goes on with
        // zeros. It is static because a reference to it is returned.
        static const json none = {{"position", {0, 0, 0}},
                                  {"collider", {{"min", {0, 0}}, {"max", {0, 0}}}},
                                  {"bounds", {{"min", {0, 0}}, {"max", {0, 0}}}},
                                  {"sortingOrder", 0}};
        return o ? *o : none;
    }
    // The camera's centre is pixel 960, 540, and the camera's height is taken as 0. With the
    // camera at 3840, the world point 3740, -400 becomes "860 140". Rounding to whole pixels can
    // shift a point by up to half a unit, which is why some checks on held items allow a small
    // difference.
    std::string screen(Point p) const {
        std::ostringstream s;
        s << std::lround(p.x - cameraX + 960) << " " << std::lround(p.y + 540);
        return s.str();
    }
    // A press in the middle of what is drawn.
    std::string middle(const std::string& path) { return screen(centreOf(at(path)["collider"])); }
    // The shower's outline is a pipe bending over into its head: pressed on the head.
    std::string pressPoint(const std::string& path) {
        if (path != "Bathroom/Props/Shower") return middle(path);
        Point head = positionOf(at(path + "/Water"));
        // The Water child marks where the head is, and the press goes 30 above it.
        return screen({head.x, head.y + 30});
    }
    // Where the finger goes so that a held item's picture centre comes to `p`.
    std::string holdingPictureAt(const std::string& itemPath, Point p) {
        // The picture's centre need not be the object's position, so their difference is taken off
        // along with the lift. If the centre is 50 above the position and should come to y -100,
        // the finger goes to -100 - 50 - 78.4 = -228.4.
        const json& o = at(itemPath);
        Point c = centreOf(o["bounds"]), home = positionOf(o);
        return screen({p.x - (c.x - home.x), p.y - (c.y - home.y) - kLift});
    }
    // Steps write their dumps as DIR/name. Every DIR is replaced by the test's own directory, the
    // one dumpAt() reads from.
    PlayResult run(const std::string& steps) {
        std::string script = toBathroom() + steps;
        for (size_t at; (at = script.find("DIR")) != std::string::npos;) script.replace(at, 3, dir.string());
        return play(script);
    }
    // Parsing throws when the dump was not written, so tests look at the exit code first.
    json dumpAt(const std::string& name) { return json::parse(std::ifstream(dir / name)); }
    // The family panel slides in from the right edge; its buttons give out the
    // people who are not in view, held under the finger.
    std::string bringIn(const std::string& who, Point to) {
        // The "screen" values are pixels already and do not go through screen(). They come from
        // the dump taken before the panel was opened, so the x of the press is worked out from the
        // panel's position there, and just the y is the button's own.
        const json& button = at("UI/FamilyButton")["screen"];
        return "tap " + std::to_string(std::lround(button[0].get<float>())) + " " +
               std::to_string(std::lround(button[1].get<float>())) + "\nwait 1\npress " +
               std::to_string(std::lround(at("UI/Character Picker")["screen"][0].get<float>() - 248)) + " " +
               std::to_string(std::lround(at("UI/Character Picker/" + who + " Button")["screen"][1].get<float>())) +
               "\nmove " + screen(to) + " 0.4\nrelease\n";
    }

    // The bathroom as it is after the pan and before any step of a test. Tests also use it as the
    // "before" side of their comparisons.
    json room;
    float cameraX = 0;
};

const char* kRoll = "Bathroom/Props/Paper Roll";
const char* kToilet = "Bathroom/Toilet";

}  // namespace

TEST_F(BathroomScenario, PiecesPulledOffTheRollAreFlushedAndTheRollShowsItHasLess) {
    std::string pulls;
    // The wait of 1.5 s lets one piece go down before the next arrives, since the toilet does not
    // take a second one meanwhile.
    for (int i = 0; i < 3; ++i)
        pulls += "press " + middle(kRoll) + "\nmove " + middle(kToilet) + " 0.3\nrelease\nwait 1.5\n";
    PlayResult r = run(pulls);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_TRUE(namedLike(r.dump, "Bathroom_ToiletPaper_Piece(Clone)").empty()) << "all three flushed away";
    const json* roll = object(r.dump, kRoll);
    ASSERT_TRUE(roll);
    EXPECT_EQ((*roll)["sprite"], "bathroom/paper_roll_half");
    // Three pulls use up one picture: the state stands at 1, the half roll, with the index at 0.
    EXPECT_EQ((*roll)["fields"]["ToiletPaper"]["currentState"], 1);
    EXPECT_EQ((*roll)["fields"]["ToiletPaper"]["index"], 0);
    EXPECT_EQ(played(r.dump, "tear"), 3);
    EXPECT_EQ(played(r.dump, "flush"), 3);
    EXPECT_EQ(std::count(r.dump["log"].begin(), r.dump["log"].end(), "Bathroom_ToiletPaper_Piece(Clone)"), 3)
        << "each flush names its piece";
    // True once the last piece has gone; the next test sees it false while a piece is still
    // sinking.
    EXPECT_TRUE((*object(r.dump, kToilet))["fields"]["Toilet"]["done"].get<bool>());
}

TEST_F(BathroomScenario, TheToiletTakesOnePieceAtATimeAndNothingWithItsLidShut) {
    // There is no wait at the end, so the script below sets the timing itself. The second piece is
    // let go 0.2 + 0.3 = 0.5 s after the first, and the dump follows 0.1 s later, with the first
    // piece still on its way down.
    std::string pull = "press " + middle(kRoll) + "\nmove " + middle(kToilet) + " 0.3\nrelease\n";
    // Let go low on the toilet, the floor is the nearest place under the piece.
    const json& box = at(kToilet)["collider"];
    std::string low = screen({centreOf(box).x, box["min"][1].get<float>() + 20});
    PlayResult r = run(pull + "wait 0.2\n" + pull + "wait 0.1\ndump DIR/during\nwait 2\ntap " + middle(kToilet) +
                       "\nwait 0.5\npress " + middle(kRoll) + "\nmove " + low + " 0.3\nrelease\nwait 2\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;

    json during = dumpAt("during");
    EXPECT_FALSE((*object(during, kToilet))["fields"]["Toilet"]["done"].get<bool>()) << "the first still sinking";
    auto pieces = namedLike(during, "Bathroom_ToiletPaper_Piece(Clone)");
    // Both entries are used by index below, so a wrong count has to end the test here.
    ASSERT_EQ(pieces.size(), 2u);
    // The sinking one is drawn just in front of the bowl's inside; the second
    // stays where it was let go, lifted above the finger.
    const json* sinking = (*pieces[0])["sortingOrder"] == 300 ? pieces[1] : pieces[0];
    // The order 300 tells the waiting piece from the sinking one, so it does not matter which of
    // them the dump lists first.
    const json* waiting = sinking == pieces[0] ? pieces[1] : pieces[0];
    EXPECT_EQ((*sinking)["sortingOrder"], at("Bathroom/Toilet/Bowl Inside")["sortingOrder"].get<int>() + 1);
    // The drag ended on the toilet's middle, so the piece hangs there plus the lift. The tolerance
    // of 1 covers the rounding of the finger's point to whole pixels.
    EXPECT_NEAR(positionOf(*waiting).y, centreOf(at(kToilet)["collider"]).y + kLift, 1);

    const json* toilet = object(r.dump, kToilet);
    // The single tap on the toilet, made after the first piece had gone, shut the lid. The third
    // piece was pulled after that.
    EXPECT_FALSE((*toilet)["fields"]["Toilet"]["opened"].get<bool>());
    EXPECT_EQ((*object(r.dump, "Bathroom/Toilet/Lid"))["animator"], "Close");
    EXPECT_EQ(played(r.dump, "lid_close"), 1);
    EXPECT_EQ(played(r.dump, "flush"), 1) << "neither the waiting piece nor the one over the shut lid was flushed";
    // Over the shut lid a piece falls straight down to the floor.
    const json* fallen = object(r.dump, "Bathroom/Floor Front/Bathroom_ToiletPaper_Piece(Clone)");
    // Finding the piece under this path also shows that the floor region became its parent when it
    // landed.
    ASSERT_TRUE(fallen);
    // A landed piece takes the region's own y exactly, whatever height it was let go at.
    EXPECT_FLOAT_EQ(positionOf(*fallen).y, positionOf(at("Bathroom/Floor Front")).y);
}

TEST_F(BathroomScenario, AFreshRollRefillsTheEmptyRollOnlyAndAnotherAppearsOnTheShelf) {
    // The shelf shows a copy of the hidden fresh roll, and another once it is used.
    const std::string fresh = "Bathroom/Wall Shelf/Shelf Top/Fresh Rolls/Fresh Roll(Clone)";
    // The pieces are let go away from the toilet so that they stay in the room and can be counted
    // later.
    auto pulls = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "press " + middle(kRoll) + "\nmove 1000 150 0.2\nrelease\nwait 0.3\n";
        return s;
    };
    // Three pulls leave half a roll; the fresh roll let go on it is left alone and falls below it.
    std::string half = pulls(3) + "press " + middle(fresh) + "\nmove " + middle(kRoll) + " 0.3\nrelease\nwait 1.5\n";
    // This first game is played to learn where the refused roll comes to rest. The second game
    // below starts with the very same steps, so the roll lies at the same spot and can be pressed
    // there.
    PlayResult first = run(half + "dump DIR/half\n");
    ASSERT_EQ(first.exitCode, 0) << first.stderrText;
    json atHalf = dumpAt("half");
    const json* lying = object(atHalf, "Bathroom/Floor Front/Fresh Roll(Clone)");
    ASSERT_TRUE(lying) << "left alone, it fell to the floor";
    EXPECT_EQ((*object(atHalf, kRoll))["sprite"], "bathroom/paper_roll_half");

    std::string fromFloor = screen(centreOf((*lying)["collider"]));
    // Three more pulls bring the total to six and leave the roll empty. The seventh press is
    // dumped before its release, while a piece would still be in the hand. Then the fallen fresh
    // roll is picked up from the floor and let go on the holder.
    PlayResult r =
        run(half + pulls(3) + "press " + middle(kRoll) + "\nwait 0.1\ndump DIR/seventh\nrelease\nwait 0.3\n" +
            "press " + fromFloor + "\nmove " + middle(kRoll) + " 0.3\nrelease\nwait 2\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    json seventh = dumpAt("seventh");
    EXPECT_EQ((*object(seventh, kRoll))["sprite"], "bathroom/paper_roll_empty");
    EXPECT_TRUE(seventh["held"]["item"].is_null()) << "an empty roll gives nothing";
    // Six pieces and six tears after seven presses: the last one neither made a piece nor sounded.
    EXPECT_EQ(namedLike(seventh, "Bathroom_ToiletPaper_Piece(Clone)").size(), 6u);
    EXPECT_EQ(played(seventh, "tear"), 6);

    const json* roll = object(r.dump, kRoll);
    EXPECT_EQ((*roll)["sprite"], "bathroom/paper_roll_full");
    EXPECT_EQ((*roll)["fields"]["ToiletPaper"]["currentState"], 0);
    EXPECT_FALSE(object(r.dump, "Bathroom/Floor Front/Fresh Roll(Clone)")) << "the fresh roll went onto the holder";
    // The used copy had this same path, so finding it again means a new copy has taken its place,
    // at the same x and active.
    const json* next = object(r.dump, fresh);
    ASSERT_TRUE(next) << "a new one waits on the shelf";
    EXPECT_FLOAT_EQ(positionOf(*next).x, positionOf(at(fresh)).x);
    EXPECT_TRUE((*next)["activeSelf"].get<bool>());
}

TEST_F(BathroomScenario, TheShowerAndTheTapsRunFromOneTapToTheNext) {
    struct Case {
        const char* path;
        const char* water;
        const char* clip;
        // How often the clip has been heard up to this case's first dump. Dumps count from the
        // start of the game, so the tub tap sees its own tap_run and the sink's before it: 2.
        int clipsSoFar;  // the taps share their sound
    } cases[] = {
        {"Bathroom/Props/Shower", "Bathroom/Props/Shower/Water", "shower", 1},
        {"Bathroom/Sink/Tap", "Bathroom/Sink/Tap/Water", "tap_run", 1},
        {"Bathroom/Bathtub/Tub Tap", "Bathroom/Bathtub/Tub Tap/Water", "tap_run", 2},
    };
    std::string steps;
    for (const Case& c : cases) {
        // The last part of the path names the dump, with spaces made into underscores so that it
        // stays one word in the script: "Tub Tap" gives Tub_Tap_on and Tub_Tap_off. The checking
        // loop below must build the name in the same way.
        std::string name = std::string(c.path).substr(std::string(c.path).rfind('/') + 1);
        std::replace(name.begin(), name.end(), ' ', '_');
        steps += "tap " + pressPoint(c.path) + "\nwait 0.5\ndump DIR/" + name + "_on\ntap " + pressPoint(c.path) +
                 "\nwait 1\ndump DIR/" + name + "_off\n";
    }
    PlayResult r = run(steps);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    for (const Case& c : cases) {
        std::string name = std::string(c.path).substr(std::string(c.path).rfind('/') + 1);
        std::replace(name.begin(), name.end(), ' ', '_');
        json on = dumpAt(name + "_on"), off = dumpAt(name + "_off");
        ASSERT_TRUE(object(on, c.water) && object(off, c.water)) << c.water;
        const json& emitterOn = (*object(on, c.water))["fields"]["ParticleSystem"];
        const json& emitterOff = (*object(off, c.water))["fields"]["ParticleSystem"];
        EXPECT_TRUE(emitterOn["playing"].get<bool>()) << c.path;
        EXPECT_GT(emitterOn["count"].get<int>(), 5) << c.path << ": water is falling";
        EXPECT_FALSE(emitterOff["playing"].get<bool>()) << c.path;
        // Closing stops new drops while those in the air live out their time. The count is
        // therefore read a full second after the second tap and not at once.
        EXPECT_EQ(emitterOff["count"], 0) << c.path << ": the last drops have fallen";
        EXPECT_EQ(played(on, c.clip), c.clipsSoFar) << c.path;
    }
    json tapOn = dumpAt("Tap_on");
    const json& tap = (*object(tapOn, "Bathroom/Sink/Tap"))["fields"]["WaterSource"];
    EXPECT_TRUE(tap["running"].get<bool>());
    // Read from the final dump, when the sink tap has long been shut again. The running flag above
    // comes from the dump made while it was open.
    EXPECT_FALSE((*object(r.dump, "Bathroom/Sink/Tap/Fill Area"))["fields"]["StateChanger"]["enabled"].get<bool>())
        << "a closed tap fills nothing";
    EXPECT_FALSE((*object(r.dump, "Bathroom/Props/Shower"))["fields"]["Shower"]["IsOpen"].get<bool>());
}

TEST_F(BathroomScenario, AMugHeldUnderTheSinkTapFillsOnlyWhileTheWaterRuns) {
    const std::string mug = "Bathroom/Props/Items/Tooth Mug";
    // It is the mug's picture that must come to the middle of the fill area, not the finger, which
    // stays lower by the lift.
    Point fill = centreOf(at("Bathroom/Sink/Tap/Fill Area")["collider"]);
    std::string under = holdingPictureAt(mug, fill);
    // The mug's starting point. It is later let go 60 above it, so that it drops back to where the
    // second press expects to find it.
    Point rim = positionOf(at(mug));
    // Held under the closed tap, then put back on the tub's rim; the tap
    // opened, held under it again.
    PlayResult r =
        run("press " + middle(mug) + "\nmove " + under + " 0.3\nwait 0.8\ndump DIR/dry\nmove " +
            holdingPictureAt(mug, {rim.x, rim.y + 60}) + " 0.3\nrelease\nwait 1.5\ntap " + middle("Bathroom/Sink/Tap") +
            "\nwait 0.2\npress " + middle(mug) + "\nmove " + under + " 0.3\nwait 0.7\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    json dry = dumpAt("dry");
    EXPECT_EQ((*object(dry, mug))["state"], "Empty");
    // The script ends without a release, so the mug is filled while still in the hand.
    EXPECT_EQ(r.dump["held"]["item"], mug);
    const json* filled = object(r.dump, mug);
    ASSERT_TRUE(filled);
    EXPECT_EQ((*filled)["state"], "Water");
    // State and tag have to change together: a mug that reads Water must no longer carry the Empty
    // tag.
    EXPECT_THAT((*filled)["fields"]["TagManager"]["tags"], ::testing::Not(::testing::Contains("Empty")));
    EXPECT_EQ(played(r.dump, "fill_done"), 1);
}

TEST_F(BathroomScenario, ShampooFoamsTheHeadItIsHeldAtAndTheToothbrushBrushesAMouth) {
    Point spot{3740, -400};
    // Mum stands in the middle of the room; her mouth is where she lands.
    PlayResult placed = run(bringIn("Mom", spot) + "wait 1.5\n");
    ASSERT_EQ(placed.exitCode, 0) << placed.stderrText;
    const json* mouth = object(placed.dump, "Family/Mom/Mouth");
    const json* mom = object(placed.dump, "Family/Mom");
    ASSERT_TRUE(mouth && mom);
    Point m = positionOf(*mouth);
    const std::string shampoo = "Bathroom/Props/Items/Shampoo", brush = "Bathroom/Wall Shelf/Shelf Top/Toothbrush";

    PlayResult r =
        run(bringIn("Mom", spot) + "wait 1.5\npress " + middle(shampoo) + "\nmove " + screen(m) +
            " 0.3\nwait 0.6\ndump DIR/foaming\nrelease\nwait 0.5\ndump DIR/closed\npress " + middle(brush) + "\nmove " +
            holdingPictureAt(brush, m) + " 0.3\nwait 2.5\ndump DIR/brushing\nrelease\nwait 0.3\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;

    json foaming = dumpAt("foaming");
    // A path without a parent means the foam stands at the top of the scene, so moving or letting
    // go of the bottle does not move it.
    const json* foam = object(foaming, "Shampoo Foam");
    ASSERT_TRUE(foam) << "the foam is not carried along with the bottle";
    EXPECT_TRUE((*foam)["fields"]["ParticleSystem"]["playing"].get<bool>());
    EXPECT_GT((*foam)["fields"]["ParticleSystem"]["count"].get<int>(), 10);
    EXPECT_NEAR(positionOf(*foam).x, m.x, 0.01f);
    EXPECT_NEAR(positionOf(*foam).y, (*mouth)["collider"]["max"][1].get<float>(), 0.01f)
        << "on top of the mouth's reach";
    EXPECT_EQ((*foam)["fields"]["ParticleSystem"]["sortingOrder"], (*mom)["sortingOrder"].get<int>() + 1)
        << "drawn over her head";
    EXPECT_EQ((*object(foaming, shampoo))["sprite"], "bathroom/shampoo_open");
    EXPECT_EQ(played(foaming, "lather"), 1) << "asked every frame, the lather plays through instead of restarting";

    json closed = dumpAt("closed");
    EXPECT_FALSE((*object(closed, "Shampoo Foam"))["fields"]["ParticleSystem"]["playing"].get<bool>());
    // Looked up by name and not by path, because letting an item go can put it under another
    // parent.
    const json* bottle = named(closed, "Shampoo");
    ASSERT_TRUE(bottle);
    EXPECT_EQ((*bottle)["sprite"], "bathroom/shampoo_closed");

    json brushing = dumpAt("brushing");
    // The brush is held for 2.5 s, so a sound at 0, 1 and 2 seconds makes three; the fourth would
    // come at 3.
    EXPECT_EQ(played(brushing, "brush"), 3) << "at the first touch and after one and two seconds";
    const json* bubbles = object(brushing, "Bathroom/Props/Brush Foam");
    ASSERT_TRUE(bubbles);
    EXPECT_TRUE((*bubbles)["fields"]["ParticleSystem"]["playing"].get<bool>());
    EXPECT_NEAR(positionOf(*bubbles).x, m.x, 0.01f);
    // The foam object stays in the scene after the brush is let go; what ends is its playing.
    EXPECT_FALSE((*object(r.dump, "Bathroom/Props/Brush Foam"))["fields"]["ParticleSystem"]["playing"].get<bool>());
}

TEST_F(BathroomScenario, PeopleSitOnTheToiletThePottyAndInTheTub) {
    struct Case {
        const char* who;
        const char* place;
        int toots;  // heard two seconds after being put down there
    } cases[] = {
        {"Baby", "Bathroom/Props/Places/Potty Seat", 1},
        {"Dad", "Bathroom/Props/Places/Toilet Seat", 1},
        {"Teen", "Bathroom/Props/Places/Tub Seat", 0},
    };
    std::string steps;
    for (const Case& c : cases) {
        // The person is let go 15 below the seat point, near enough to be taken by that place.
        Point seat = positionOf(at(c.place));
        // Two dumps for a person, 1.5 s and 2.5 s after being let go, lie on either side of the
        // two-second delay.
        steps += bringIn(c.who, {seat.x, seat.y - 15}) + "wait 1.5\ndump DIR/" + c.who + "_soon\nwait 1\ndump DIR/" +
                 c.who + "\n";
    }
    PlayResult r = run(steps);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // Dumps count sounds from the start of the game, so the expected number is carried from person
    // to person: 1 after the baby, 2 after the dad, and still 2 after the teen.
    int toots = 0;
    for (const Case& c : cases) {
        json soon = dumpAt(std::string(c.who) + "_soon"), later = dumpAt(c.who);
        const json* person = object(later, std::string("Family/") + c.who);
        ASSERT_TRUE(person) << c.who;
        EXPECT_EQ((*person)["posture"], "Sitting") << c.who;
        // The place itself is the target, so the person was taken by the seat and did not merely
        // come to rest near it.
        EXPECT_EQ((*person)["fields"]["Character"]["target"], c.place) << c.who;
        EXPECT_EQ(played(soon, "toot"), toots) << c.who << ": not yet";
        toots += c.toots;
        EXPECT_EQ(played(later, "toot"), toots) << c.who;
    }
    // Seated, the mouth is where the sitting picture has it.
    const json* mouth = object(r.dump, "Family/Teen/Mouth");
    const json* sittingMouth = object(r.dump, "Family/Teen/Sitting/Mouth");
    ASSERT_TRUE(mouth && sittingMouth);
    EXPECT_NEAR(positionOf(*mouth).y, positionOf(*sittingMouth).y, 0.01f);
    // In the tub only the top of the teen shows over the tub's front.
    const json* teen = object(r.dump, "Family/Teen");
    // The teen's order has to lie strictly between the tub and its front; outside that range the
    // teen would vanish behind the tub or hide its front.
    EXPECT_LT((*teen)["sortingOrder"].get<int>(), at("Bathroom/Bathtub/Tub Front")["sortingOrder"].get<int>());
    EXPECT_GT((*teen)["sortingOrder"].get<int>(), at("Bathroom/Bathtub")["sortingOrder"].get<int>());
}

TEST_F(BathroomScenario, APressOnTheMiddleOfEachPropTakesThatProp) {
    // What the child sees is what the press finds, and nothing stands behind
    // the region it rests on.
    for (const char* path : {"Bathroom/Toilet", "Bathroom/Props/Paper Roll", "Bathroom/Props/Potty",
                             "Bathroom/Props/Shower", "Bathroom/Sink/Tap", "Bathroom/Bathtub/Tub Tap",
                             "Bathroom/Props/Items/Shampoo", "Bathroom/Wall Shelf/Shelf Top/Toothbrush",
                             "Bathroom/Props/Items/Tooth Mug", "Bathroom/Wall Shelf/Shelf Top/Fresh Rolls/Fresh Roll(Clone)"}) {
        // Every prop gets a game of its own, so what one press moved or opened cannot stand in the
        // way of the next.
        PlayResult r = run("press " + pressPoint(path) + "\nwait 0.1\n");
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        const json* camera = object(r.dump, "Main Camera");
        ASSERT_TRUE(camera);
        // Fixed props show up as the object under the pointer. An item that was picked up counts
        // before that, since the hand then holds what the press found.
        std::string under = (*camera)["fields"]["MouseOver"]["current"].is_null()
                                ? "nothing"
                                : (*camera)["fields"]["MouseOver"]["current"].get<std::string>();
        if (r.dump["held"]["item"].is_string()) under = r.dump["held"]["item"];
        // The roll answers a press with a piece of paper off it.
        EXPECT_EQ(under, path == std::string(kRoll) ? "Bathroom_ToiletPaper_Piece(Clone)" : path);
    }
    for (const auto& [item, region] : std::vector<std::pair<std::string, std::string>>{
             {"Bathroom/Props/Items/Shampoo", "Bathroom/Bathtub/Tub Rim"},
             {"Bathroom/Props/Items/Tooth Mug", "Bathroom/Bathtub/Tub Rim"},
             {"Bathroom/Wall Shelf/Shelf Top/Toothbrush", "Bathroom/Wall Shelf/Shelf Top"},
             {"Bathroom/Wall Shelf/Shelf Top/Fresh Rolls/Fresh Roll(Clone)", "Bathroom/Wall Shelf/Shelf Top"}})
        EXPECT_GT(at(item)["sortingOrder"].get<int>(), at(region)["sortingOrder"].get<int>()) << item;
    // Together with the loop above this gives the whole order: shampoo and mug lie above the rim,
    // the rim is not below the front, so both are drawn over the front.
    EXPECT_GE(at("Bathroom/Bathtub/Tub Rim")["sortingOrder"].get<int>(),
              at("Bathroom/Bathtub/Tub Front")["sortingOrder"].get<int>())
        << "what rests on the rim goes in front of the tub's front";
}
