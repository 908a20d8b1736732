// The toys and the garden's props, played through the game binary's script
// runner in the real house: blocks and the toy box in the playroom, the bin
// in the kitchen, the book in the kids' room, the bubble machine and the
// flowers in the garden. Points come from a first dump in each room, so the
// tests follow the rooms' layout.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "scenario_fixture.h"

namespace {

using scenario::centreOf;
using scenario::played;
using scenario::Point;
using scenario::positionOf;
// Cuts the path at its last slash, so "Playroom/Toy Box/Lid" gives "Playroom/Toy Box". A path
// without a slash comes back whole, because substr then takes everything.
std::string parentPath(const json& o) {
    std::string p = o["path"];
    return p.substr(0, p.rfind('/'));
}
// Takes a reference field straight from a dump: an unset one is null rather than a string and
// gives nullptr instead of a lookup.
const json* byPath(const json& dump, const json& path) { return path.is_string() ? dumpObject(dump, path) : nullptr; }

// Past ten seconds a held item floats exactly 78.4 above the finger.
constexpr float kLift = 78.4f;
// Goes in front of every route, so that the lift of a held item has reached its constant value
// before a test aims with kLift.
const std::string kSettle = "wait 10\n";
// The kitchen to the living room by a drag on the bare wall, up the stairs,
// and one drag more to the playroom.
const std::string kToKidsRoom = "press 1550 1050\nmove 0 1050 0.3\nrelease\nwait 2\ntap 1560 600\nwait 2\n";
// Must stay below kToKidsRoom: strings at namespace scope are initialised from top to bottom
// within a file, and this one copies the other.
const std::string kToPlayroom = kToKidsRoom + "press 1800 900\nmove 100 900 0.5\nrelease\npress 1800 900\nmove 100 900 0.5\nrelease\nwait 2\n";
// Two drags to the left, from the bare wall right of the kettle, bring the garden into view.
const std::string kToGarden = "press 910 645\nmove 1900 645 0.3\nrelease\npress 910 645\nmove 1900 645 0.3\nrelease\nwait 2\n";

// A test plays the game twice. enter() plays the way alone and keeps the dump, from which the
// points are worked out; run() then starts over with the same way and adds the test's steps. The
// points hold only because the same way leads to the same layout.
class ToysScenario : public Scenario {
protected:
    // Plays the way into a room and keeps its dump for the points.
    void enter(const std::string& way) {
        // Kept because run() has to play the same way again before its own steps.
        route = kSettle + way;
        PlayResult r = play(route);
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        room = r.dump;
        // The camera's position is the world point in the middle of the view, which screen()
        // measures from.
        camera = {room["camera"]["position"][0].get<float>(), room["camera"]["position"][1].get<float>()};
    }
    // Takes the steps by value because each DIR in them is replaced with the test's own directory,
    // where dumpAt() looks for the dumps. The result's dump shows the state after the last step.
    PlayResult run(std::string steps) {
        for (size_t at; (at = steps.find("DIR")) != std::string::npos;) steps.replace(at, 3, dir.string());
        return play(route + steps);
    }
    // Reads a dump that the steps given to run() wrote as "DIR/name.json", so it works only after
    // that run.
    json dumpAt(const std::string& name) { return json::parse(std::ifstream(dir / (name + ".json"))); }

    // Looks in the dump from before the test's steps; for anything that has moved since, use of()
    // with a later dump.
    const json& at(const std::string& name) const { return of(room, name); }
    // The reference points into the dump passed in, so that dump must outlive it. A missing name
    // is reported as a failure and the test goes on with a blank object.
    static const json& of(const json& dump, const std::string& name) {
        const json* o = named(dump, name);
        if (!o) ADD_FAILURE() << "no " << name << " in the dump";
        // Static, so that the reference returned for a missing name stays valid after the call.
        static const json none = {{"position", {0, 0, 0}}, {"path", "none/none"}, {"collider", {{"min", {0, 0}}, {"max", {0, 0}}}},
                                  {"sortingOrder", 0}, {"activeSelf", false}, {"fields", json::object()}};
        return o ? *o : none;
    }
    // World units map one to one to pixels, with the camera at 960 540 and y not turned over. With
    // the camera at 3840, 1200 the world point 3510, 870 becomes "630 210". Points are rounded to
    // whole pixels.
    std::string screen(Point p) const {
        std::ostringstream s;
        s << std::lround(p.x - camera.x + 960) << " " << std::lround(p.y - camera.y + 540);
        return s.str();
    }
    // Aims at the middle of the collider, not at the object's position, which can lie elsewhere on
    // it. It is the place at the time of enter(), so it no longer fits once the object has been
    // moved.
    std::string middle(const std::string& name) const { return screen(centreOf(at(name)["collider"])); }
    // Carries what is pressed at `from` so that the finger ends at `to`, and lets go.
    static std::string carry(const std::string& from, const std::string& to) {
        // Ends with a newline so that several carries can be strung together. The finger rests for
        // a moment before letting go, and the item hangs kLift above it, which callers aiming the
        // item itself must subtract.
        return "press " + from + "\nmove " + to + " 0.4\nwait 0.1\nrelease\nwait 0.1\n";
    }

    // enter() fills these three together; run(), at() and screen() depend on it having gone first.
    std::string route;
    json room;
    Point camera;
};

// ---------------------------------------------------------------- blocks and the toy box

class Playroom : public ToysScenario {
protected:
    // The camera is checked exactly because the tests below also use points written out from the
    // room's centre, such as 3840 + 470, which would miss if the view stood elsewhere.
    void SetUp() override {
        enter(kToPlayroom);
        ASSERT_FLOAT_EQ(camera.x, 3840) << "the playroom is in view";
        ASSERT_FLOAT_EQ(camera.y, 1200);
    }
    // Stacks the blue, yellow, green and purple blocks on the red one, each let
    // go over the block on top so far.
    std::string stackFive() const {
        std::string s;
        // The finger goes to the middle of the topmost block. That starts with the red one and
        // rises by one block height of 106 each time, so the purple block is let go at 3 * 106 =
        // 318 above the red block's middle.
        Point top = centreOf(at("Red Block")["collider"]);
        for (const char* b : {"Blue Block", "Yellow Block", "Green Block", "Purple Block"}) {
            s += carry(middle(b), screen(top));
            top.y += 106;
        }
        return s + "wait 0.5\n";
    }
    // From the bottom up; the checks compare each entry with the one before it.
    static constexpr const char* kTower[] = {"Red Block", "Blue Block", "Yellow Block", "Green Block", "Purple Block"};
};

TEST_F(Playroom, FiveBlocksStackIntoATowerThatComesApartWhereItIsTaken) {
    Point away{3840 - 330, 1200 - 330};  // over the bare floor left of the teddy
    Point middleOfTower = centreOf(at("Red Block")["collider"]);
    // Two block heights up is the middle of the third of five blocks, the yellow one.
    middleOfTower.y += 2 * 106;
    // The dump in between shows the whole tower, the final one what is left after the yellow block
    // was taken.
    PlayResult r = run(stackFive() + "dump DIR/tower.json\nscreenshot DIR/tower.png\n" +
                       carry(screen(middleOfTower), screen(away)) + "wait 2\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;

    json tower = dumpAt("tower");
    for (int i = 1; i < 5; ++i) {
        const json& below = of(tower, kTower[i - 1]);
        const json& block = of(tower, kTower[i]);
        // A stack is a chain of parents: each block is a child of the one below. That is why a
        // block taken from the middle brings along what stands on it.
        EXPECT_EQ(parentPath(block), below["path"]) << kTower[i] << " rests on " << kTower[i - 1];
        EXPECT_NEAR(block["position"][1].get<float>(), below["position"][1].get<float>() + 106, 0.5) << kTower[i];
        // The height is fixed to the block below, but sideways a block may stand up to 60 off.
        EXPECT_NEAR(block["position"][0].get<float>(), below["position"][0].get<float>(), 60) << kTower[i] << " stands over it";
        EXPECT_EQ(block["sortingOrder"].get<int>(), below["sortingOrder"].get<int>() + 1) << kTower[i] << " drawn in front";
    }
    EXPECT_TRUE(tower["held"]["item"].is_null());

    // Taken by the middle: the yellow block comes away with the two on it; the
    // two below stay standing on the table.
    const json& red = of(r.dump, "Red Block");
    EXPECT_EQ(parentPath(of(r.dump, "Blue Block")), red["path"]);
    EXPECT_EQ(red["position"], of(tower, "Red Block")["position"]) << "the bottom of the tower did not move";
    const json& yellow = of(r.dump, "Yellow Block");
    EXPECT_EQ(parentPath(yellow), "Playroom/Floor Front") << "the middle block lies on the floor";
    // The floor line lies 420 below the room's centre, at 780 here. The purple block, two blocks
    // higher, is then at 992.
    EXPECT_FLOAT_EQ(positionOf(yellow).y, 1200 - 420);
    EXPECT_EQ(parentPath(of(r.dump, "Green Block")), yellow["path"]) << "what stood on it came along";
    EXPECT_EQ(parentPath(of(r.dump, "Purple Block")), of(r.dump, "Green Block")["path"]);
    EXPECT_NEAR(positionOf(of(r.dump, "Purple Block")).y, 1200 - 420 + 2 * 106, 0.5);
}

TEST_F(Playroom, TheToyBoxTakesEveryBlockOfAStackIntoItsNextSpotsAndStartsOverAfterFive) {
    std::vector<Point> spots;
    // Spot 1 is at index 0, so spots[4] is the last of the five.
    for (int i = 1; i <= 5; ++i) spots.push_back(positionOf(of(room, "Spot " + std::to_string(i))));
    // middle() still gives the old places, so the purple block's target is worked out by hand: the
    // green block now stands 106 above the yellow one's position, and 160 lands 54 up on it.
    std::string box = middle("Toy Box");
    // Red with blue on it, then yellow with green and purple on it, then the
    // purple block once more from inside the box.
    PlayResult r = run(carry(middle("Blue Block"), middle("Red Block")) + "wait 0.3\n" +
                       carry(middle("Green Block"), middle("Yellow Block")) + "wait 0.3\n" +
                       carry(middle("Purple Block"), screen({centreOf(at("Yellow Block")["collider"]).x, positionOf(at("Yellow Block")).y + 160})) +
                       "wait 0.3\n" + carry(middle("Red Block"), box) + "wait 0.2\n" +
                       carry(middle("Yellow Block"), box) + "wait 3\ndump DIR/full.json\n" +
                       carry(screen({spots[4].x + 40, spots[4].y + 90}), screen({3840 + 470, 1200 - 300})) + "wait 1\n" +
                       carry(screen({3840 + 470, 1200 - 380}), box) + "wait 3\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;

    // Taken with all five blocks inside; the final dump comes after the purple one was taken out
    // and put back.
    json full = dumpAt("full");
    const json& toyBox = of(full, "Toy Box");
    const char* order[] = {"Red Block", "Blue Block", "Yellow Block", "Green Block", "Purple Block"};
    // Each stack goes in from its bottom block up, and the stacks in the order they were let go:
    // red and blue fill the first two spots, then yellow, green and purple the other three.
    for (int i = 0; i < 5; ++i) {
        const json& b = of(full, order[i]);
        EXPECT_EQ(parentPath(b), toyBox["path"]) << order[i] << " in the box";
        EXPECT_NEAR(positionOf(b).x, spots[static_cast<size_t>(i)].x, 0.5) << order[i] << " in spot " << i;
        EXPECT_NEAR(positionOf(b).y, spots[static_cast<size_t>(i)].y, 0.5) << order[i] << " in spot " << i;
        EXPECT_EQ(b["sortingOrder"].get<int>(), toyBox["sortingOrder"].get<int>() - 10) << order[i] << " inside, behind the front";
        // The flag is set while a block is on its way, so a block still moving after the three
        // seconds would show here.
        EXPECT_EQ(b["fields"]["Blocks"]["moveToToyBox"], false) << order[i] << " has arrived";
    }
    // Five blocks used the indices 0 to 4, and the next one wraps around to 0.
    EXPECT_EQ(toyBox["fields"]["ToyBox"]["currentIndex"], 0);
    EXPECT_TRUE(full["held"]["item"].is_null());

    // Taken out and put back, the block goes to the first spot again.
    const json& purple = of(r.dump, "Purple Block");
    EXPECT_EQ(parentPath(purple), of(r.dump, "Toy Box")["path"]);
    EXPECT_NEAR(positionOf(purple).x, spots[0].x, 0.5);
    EXPECT_NEAR(positionOf(purple).y, spots[0].y, 0.5);
    // Taking a block out does not turn the index back: it stood at 0 after the fifth block, and
    // the one put back moved it to 1.
    EXPECT_EQ(of(r.dump, "Toy Box")["fields"]["ToyBox"]["currentIndex"], 1);
}

TEST_F(Playroom, ABlockLetGoOnABlockInTheToyBoxDoesNotStackOnIt) {
    // The red block goes into this first spot. The blue one is let go with the finger 90 above the
    // spot's position, which is on the red block.
    Point spot = positionOf(at("Spot 1"));
    PlayResult r = run(carry(middle("Red Block"), middle("Toy Box")) + "wait 3\n" +
                       carry(middle("Blue Block"), screen({spot.x, spot.y + 90})) + "wait 2\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const json& red = of(r.dump, "Red Block");
    EXPECT_EQ(parentPath(red), of(r.dump, "Toy Box")["path"]);
    const json& blue = of(r.dump, "Blue Block");
    EXPECT_NE(parentPath(blue), red["path"]) << "no stacking on a block in the box";
    EXPECT_EQ(parentPath(blue), "Playroom/Toy Box/Lid") << "it fell onto the nearest region, the box's rim";
    EXPECT_FLOAT_EQ(positionOf(blue).y, positionOf(*object(r.dump, "Playroom/Toy Box/Lid")).y);
    EXPECT_TRUE(r.dump["held"]["item"].is_null());
}

TEST_F(Playroom, TappedToysPlayTheirAnimationAndSound) {
    // Used twice in one run: the first tap starts the horse and the second stops it, with a dump
    // between them.
    std::string horse = "tap " + middle("Rocking Horse") + "\nwait 0.5\n";
    PlayResult r = run(horse + "dump DIR/rocking.json\n" + horse + "tap " + middle("Drum") + "\nwait 0.1\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    json rocking = dumpAt("rocking");
    EXPECT_EQ(of(rocking, "Rocking Horse")["animator"], "Rock");
    // Looked at half a second in, while the animation has the horse tilted; upright it would read
    // 0.
    EXPECT_NE(of(rocking, "Rocking Horse")["rotation"].get<float>(), 0) << "it rocks";
    EXPECT_EQ(played(rocking, "rock"), 1);
    EXPECT_EQ(of(r.dump, "Rocking Horse")["animator"], "Still") << "tapped again, it rests";
    EXPECT_EQ(of(r.dump, "Rocking Horse")["fields"]["PlayItem"]["CurrentState"], "Still");
    EXPECT_EQ(played(r.dump, "plop"), 1);
    EXPECT_EQ(of(r.dump, "Drum")["animator"], "Boom");
    EXPECT_EQ(played(r.dump, "drum"), 1);
}

// ---------------------------------------------------------------- the bin

class Kitchen : public ToysScenario {
protected:
    // The game starts in the kitchen, so no drag is needed to get there.
    void SetUp() override { enter("wait 0.2\n"); }
};

TEST_F(Kitchen, ACupLetGoOnTheBinGoesHomeAndASecondOneWhileItIsBusyFallsToTheFloor) {
    // Read before anything moves, to tell a cup that went home from one that did not.
    Point home = positionOf(at("Cup")), blueHome = positionOf(at("Cup Blue"));
    const json& bin = at("Bin");
    // Just 8 inside the bin's left edge, so the first cup is let go at the rim of the collider and
    // the second at its middle.
    Point edge{bin["collider"]["min"][0].get<float>() + 8, centreOf(bin["collider"]).y};
    // The second cup has to arrive while the bin still works on the first. It is let go about 0.35
    // seconds later: 0.1 at the end of carry() and 0.25 for its own quicker move, without the
    // usual pauses.
    PlayResult r = run(carry(middle("Cup"), screen(edge)) + "dump DIR/swallowing.json\n" +
                       "press " + middle("Cup Blue") + "\nmove " + screen(centreOf(bin["collider"])) + " 0.25\nrelease\n" +
                       "dump DIR/busy.json\nwait 3\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;

    json swallowing = dumpAt("swallowing");
    EXPECT_EQ(of(swallowing, "Bin")["fields"]["Trash"]["item"], of(swallowing, "Cup")["path"]);
    EXPECT_EQ(played(swallowing, "bin_lid"), 1);

    json busy = dumpAt("busy");
    // Everything said below about the second cup rests on this; with the bin already free, it
    // would have been swallowed too.
    ASSERT_FALSE(of(busy, "Bin")["fields"]["Trash"]["item"].is_null()) << "still swallowing the first cup";

    const json& cup = of(r.dump, "Cup");
    EXPECT_FLOAT_EQ(positionOf(cup).x, home.x) << "the cup went home";
    EXPECT_FLOAT_EQ(positionOf(cup).y, home.y);
    EXPECT_FLOAT_EQ(cup["alpha"].get<float>(), 1) << "and faded in there";
    const json& blue = of(r.dump, "Cup Blue");
    // Had the bin taken it, this cup would be back at its own place like the first.
    EXPECT_NE(positionOf(blue).x, blueHome.x);
    EXPECT_EQ(parentPath(blue), "Kitchen/Floor Front") << "let go on the busy bin, it fell to the floor";
    EXPECT_FLOAT_EQ(positionOf(blue).y, -420);
    EXPECT_TRUE(of(r.dump, "Bin")["fields"]["Trash"]["item"].is_null());
    // Still one after both cups: the busy bin did not open its lid for the second.
    EXPECT_EQ(played(r.dump, "bin_lid"), 1);
}

// ---------------------------------------------------------------- the book

TEST_F(ToysScenario, TheBookOpensInAPersonsHandAndClosesWhenTaken) {
    // Dad is carried up the stairs from the kitchen, as in the house's tests.
    enter("wait 2.5\npress 1600 300\nmove 1895 200 0.3\nwait 3.9\nmove 900 400 0.4\nwait 2\nrelease\nwait 1.5\n");
    ASSERT_FLOAT_EQ(camera.y, 1200) << "upstairs with Dad";
    // Found by its Hands component and its parent, as other people may have hands too. The pointer
    // leads into room, which must not be reassigned while it is used.
    const json* hand = nullptr;
    for (const json& o : room["objects"])
        if (o.contains("fields") && o["fields"].contains("Hands") && parentPath(o) == at("Dad")["path"]) hand = &o;
    ASSERT_TRUE(hand) << "Dad has a hand";
    Point h = centreOf((*hand)["collider"]);
    const json& book = at("Book");
    // From the book's position to the middle of its collider. The finger's target is lowered by
    // this and by kLift, so that the middle of the floating book, not its position, comes to lie
    // on the hand.
    Point offset{centreOf(book["collider"]).x - positionOf(book).x, centreOf(book["collider"]).y - positionOf(book).y};
    // The second dump is written before the release, because the test wants the book closed while
    // it is still in the finger.
    PlayResult r = run(carry(middle("Book"), screen({h.x - offset.x, h.y - offset.y - kLift})) +
                       "wait 0.5\ndump DIR/open.json\npress " + screen({h.x, h.y + 90}) + "\nmove 960 700 0.3\ndump DIR/taken.json\nrelease\nwait 1\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    json open = dumpAt("open");
    EXPECT_EQ(parentPath(of(open, "Book")), (*hand)["path"]) << "the book is in Dad's hand";
    EXPECT_EQ(of(open, "Book")["sprite"], "kids/book_open");
    json taken = dumpAt("taken");
    EXPECT_EQ(taken["held"]["item"], of(taken, "Book")["path"]);
    EXPECT_EQ(of(taken, "Book")["sprite"], "kids/book_closed");
}

// ---------------------------------------------------------------- the garden

class Garden : public ToysScenario {
protected:
    // The garden lies one screen width left of the kitchen, so its centre is at -1920.
    void SetUp() override {
        enter(kToGarden);
        ASSERT_FLOAT_EQ(camera.x, -1920) << "the garden is in view";
    }
    // Takes the bed's direct children, hidden flowers included, and leaves out the object that
    // holds the templates. The pointers lead into the dump passed in, which must outlive them.
    std::vector<const json*> bedFlowers(const json& dump) const {
        std::vector<const json*> out;
        std::string bed = of(dump, "Flower Bed")["path"];
        for (const json& o : dump["objects"])
            if (parentPath(o) == bed && o["name"] != "Templates") out.push_back(&o);
        return out;
    }
    // A shown flower of the front row, pressed on its stem where no other flower is.
    const json* frontFlower(const json& dump) const {
        // The first match in the order of the dump; with no flower shown in that row the result is
        // null, so callers check it before use.
        for (const json* f : bedFlowers(dump))
            if ((*f)["activeSelf"] == true && (*f)["sortingOrder"] == 5) return f;
        return nullptr;
    }
    // A flower's position is its foot, and 60 above it is on the stem.
    std::string stem(const json& f) const { return screen({positionOf(f).x, positionOf(f).y + 60}); }
};

TEST_F(Garden, TheBubbleMachineRunsOnATapAndBlowsTheColourOfTheBottleInItsSlot) {
    const json& machine = at("Bubble Machine");
    Point body = centreOf(machine["collider"]);
    body.y -= 40;  // on the box, below the bottle in the slot
    std::string tap = "tap " + screen(body) + "\n";
    // Where the bottle stands at first, to prove later that it was moved.
    Point blue = positionOf(at("Blue Liquid"));
    // The finger's height adds back the 40 taken off above, so the bottle, floating kLift over the
    // finger, hangs at the middle of the machine's collider. The last tap comes after the second
    // dump and shows in the final one.
    PlayResult r = run(tap + "wait 1.5\ndump DIR/on.json\nscreenshot DIR/bubbles.png\n" +
                       carry(middle("Blue Liquid"), screen({body.x, body.y - kLift + 40})) + "wait 1.5\ndump DIR/blue.json\n" + tap +
                       "wait 1.5\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;

    json on = dumpAt("on");
    EXPECT_EQ(of(on, "Bubble Machine")["fields"]["BubbleMachine"]["isOn"], true);
    EXPECT_EQ(of(on, "Pink Bubbles")["fields"]["ParticleSystem"]["playing"], true);
    EXPECT_GT(of(on, "Pink Bubbles")["fields"]["ParticleSystem"]["count"].get<int>(), 3) << "bubbles are out";
    EXPECT_EQ(of(on, "Blue Bubbles")["fields"]["ParticleSystem"]["playing"], false);
    EXPECT_FLOAT_EQ(of(on, "Foam")["alpha"].get<float>(), 1) << "the foam faded in";
    // At least once rather than exactly once, since the sound may start again while the machine
    // runs.
    EXPECT_GE(played(on, "bubbles"), 1);

    json charged = dumpAt("blue");
    EXPECT_EQ(parentPath(of(charged, "Blue Liquid")), of(charged, "Tube Slot")["path"]) << "the blue bottle stands in the slot";
    EXPECT_NE(positionOf(of(charged, "Blue Liquid")).x, blue.x);
    EXPECT_EQ(parentPath(of(charged, "Pink Liquid")), "Garden/Floor Front") << "the pink one fell out onto the grass";
    // No tap came between the two dumps: changing the bottle alone switches the colour on a
    // running machine.
    EXPECT_EQ(of(charged, "Blue Bubbles")["fields"]["ParticleSystem"]["playing"], true);
    EXPECT_EQ(of(charged, "Pink Bubbles")["fields"]["ParticleSystem"]["playing"], false);
    EXPECT_EQ(of(charged, "Bubble Machine")["fields"]["BubbleMachine"]["currentParticle"], of(charged, "Blue Bubbles")["path"]);

    EXPECT_EQ(of(r.dump, "Bubble Machine")["fields"]["BubbleMachine"]["isOn"], false) << "tapped again, it stops";
    EXPECT_EQ(of(r.dump, "Blue Bubbles")["fields"]["ParticleSystem"]["playing"], false);
    EXPECT_FLOAT_EQ(of(r.dump, "Foam")["alpha"].get<float>(), 0);
}

TEST_F(Garden, APickedFlowerRegrowsInTheBedOnceAndFadesAwayWhereItWasPutDown) {
    auto flowers = bedFlowers(room);
    // Hidden flowers count as well, so the number stays the same whichever are shown at the start.
    ASSERT_EQ(flowers.size(), 20u);
    size_t shown = static_cast<size_t>(std::count_if(flowers.begin(), flowers.end(), [](const json* f) { return (*f)["activeSelf"] == true; }));
    EXPECT_GT(shown, 0u);
    EXPECT_LT(shown, 20u) << "some flowers are missing at the start";
    const json* f = frontFlower(room);
    ASSERT_TRUE(f);
    std::string name = (*f)["name"];
    Point home = positionOf(*f);
    // On the grass, 300 to the right of the garden's centre and 300 below it.
    Point grass{-1920 + 300, -300};
    // Three looks after the picking: about 10.5 seconds on, when the new flower has just come up,
    // 60 seconds later when it is grown, and after 30 more when the picked one is gone.
    PlayResult r = run(carry(stem(*f), screen(grass)) + "wait 10.5\ndump DIR/sprouted.json\nwait 60\n" +
                       "dump DIR/grown.json\nwait 30\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;

    json sprouted = dumpAt("sprouted");
    const json& bed = of(sprouted, "Flower Bed");
    // The bed names the flower it regrew last by its path, which tells the copy from the flowers
    // that were there before. The pointer leads into sprouted.
    const json* copy = byPath(sprouted, bed["fields"]["FlowersGenerator"]["lastInstance"]);
    ASSERT_TRUE(copy) << "a flower was regrown";
    EXPECT_EQ(parentPath(*copy), bed["path"]) << "a new flower stands in the bed";
    EXPECT_FLOAT_EQ(positionOf(*copy).x, home.x) << "where the picked one grew";
    EXPECT_FLOAT_EQ(positionOf(*copy).y, home.y);
    EXPECT_LT((*copy)["localScale"][0].get<float>(), 0.3) << "and starts small";
    EXPECT_EQ(parentPath(of(sprouted, name)), "Garden/Floor Front") << "the picked one lies on the grass";

    json grown = dumpAt("grown");
    EXPECT_FLOAT_EQ(of(grown, (*copy)["name"])["localScale"][0].get<float>(), 1) << "full size after 60 seconds";
    // The picked flower left the bed for the floor and one copy took its place: 20 - 1 + 1 = 20.
    EXPECT_EQ(bedFlowers(grown).size(), 20u) << "one copy for one picked flower, never a copy of the copy";
    // Still the same after the picked flower has gone, so its fading does not make the bed grow
    // another.
    EXPECT_EQ(bedFlowers(r.dump).size(), 20u);
    EXPECT_FALSE(named(r.dump, name)) << "the flower left on the grass faded away";
}

TEST_F(Garden, AFlowerLetGoOnAPotShowsInItsSlotAndLeavesTheFinger) {
    const json* f = frontFlower(room);
    ASSERT_TRUE(f);
    std::string name = (*f)["name"], sprite = (*f)["sprite"];
    // Works out the slot as the pot does: the highest flower word wins, whatever the order of the
    // tags. Tags "flower3" and "flower2" give slot 2, and no match leaves 0.
    int slot = 0;
    for (int i = 0; i < 3; ++i)
        for (const json& t : (*f)["tags"])
            if (t == "flower" + std::to_string(i + 1)) slot = i;
    PlayResult r = run(carry(stem(*f), middle("Flower Pot 2")) + "wait 0.5\nscreenshot DIR/pot.png\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const json* inPot = nullptr;
    // Compared by full path, because other pots may have children of the same names. Slots count
    // from 0 and names from 1: slot 2 is "Flower 3" under the pot.
    for (const json& o : r.dump["objects"])
        if (o["path"] == of(r.dump, "Flower Pot 2")["path"].get<std::string>() + "/Flower " + std::to_string(slot + 1)) inPot = &o;
    ASSERT_TRUE(inPot);
    EXPECT_EQ((*inPot)["sprite"], sprite) << "the pot shows the flower in its slot";
    // The picked flower is hidden, not destroyed, so it must still be found in the dump.
    EXPECT_EQ(of(r.dump, name)["activeSelf"], false);
    EXPECT_TRUE(r.dump["held"]["item"].is_null());
}

}  // namespace
