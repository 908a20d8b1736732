// Clothes, the closet, cupboard doors and towels, driven through the game
// binary's script runner on the real house. Every script first walks to its
// room; points come from a first dump there, so the tests follow the rooms'
// layout.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "scenario_fixture.h"

namespace {

using scenario::centreOf;
using scenario::played;
using scenario::Point;
using scenario::positionOf;
// The box around a door's outline (its polygon collider), in the world.
json outlineBox(const json& door) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    Point at = positionOf(door);
    for (const json& p : door["fields"]["PolygonCollider2D"]["points"]) {
        x0 = std::min(x0, p[0].get<float>() + at.x);
        x1 = std::max(x1, p[0].get<float>() + at.x);
        y0 = std::min(y0, p[1].get<float>() + at.y);
        y1 = std::max(y1, p[1].get<float>() + at.y);
    }
    return {{"min", {x0, y0}}, {"max", {x1, y1}}};
}
int logged(const json& dump, const std::string& line) {
    return static_cast<int>(std::count(dump["log"].begin(), dump["log"].end(), line));
}

// From the kitchen by a drag on the bare wall to the living room, up its
// stairs to the kids' room; two drags on the wall further bring the bedroom.
const std::string kKidsRoom = "wait 0.2\npress 1550 1050\nmove 0 1050 0.3\nrelease\nwait 2\ntap 1560 600\nwait 3\n";
const std::string kBedroom =
    kKidsRoom + "press 1000 950\nmove 1900 950 0.3\nrelease\nwait 1\npress 1000 950\nmove 1750 950 0.3\nrelease\nwait 2\n";
// Four drags across the ground floor bring the bathroom.
std::string bathroomRoute() {
    std::string s = "wait 10\n";
    for (int i = 0; i < 4; ++i) s += "press 1800 900\nmove 100 900 0.3\nrelease\n";
    return s + "wait 2\n";
}

class ClothesScenario : public Scenario {
protected:
    // Walks the route and reads the room from a dump at its end.
    void arrive(const std::string& way) {
        route = way;
        PlayResult r = play(route);
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        room = r.dump;
    }
    const json& at(const std::string& path) const { return in(room, path); }
    static const json& in(const json& dump, const std::string& path) {
        const json* o = dumpObject(dump, path);
        if (!o) ADD_FAILURE() << "no " << path;
        static const json none = {{"position", {0, 0, 0}}, {"localPosition", {0, 0, 0}}, {"activeSelf", false},
                                  {"collider", {{"min", {0, 0}}, {"max", {0, 0}}}},
                                  {"bounds", {{"min", {0, 0}}, {"max", {0, 0}}}}, {"screen", {0, 0}},
                                  {"fields", json::object()}, {"sprite", ""}, {"sortingOrder", 0}};
        return o ? *o : none;
    }
    std::string screen(Point p) const {
        const json& cam = room["camera"]["position"];
        std::ostringstream s;
        s << std::lround(p.x - cam[0].get<float>() + 960) << " " << std::lround(p.y - cam[1].get<float>() + 540);
        return s.str();
    }
    std::string middle(const std::string& path) const { return screen(centreOf(at(path)["collider"])); }
    std::string drag(const std::string& from, const std::string& to) const {
        return "press " + from + "\nmove " + to + " 0.4\nrelease\nwait 1.5\n";
    }
    PlayResult run(const std::string& steps) {
        std::string script = route + steps;
        for (size_t p; (p = script.find("DIR")) != std::string::npos;) script.replace(p, 3, dir.string());
        return play(script);
    }
    json dumpAt(const std::string& name) { return json::parse(std::ifstream(dir / name)); }

    std::string route;
    json room;
};

const char* kKidShirt = "Family/Kid/Standing/Standing_current_shirt";

}  // namespace

// ---------------------------------------------------------------- dressing

TEST_F(ClothesScenario, TheKidDressedInAnotherShirtLeavesTheOldOneFoldedBesideThem) {
    // The kid comes into the kids' room from the family panel.
    arrive(kKidsRoom + "tap 1684 997\nwait 1\n");
    const json& button = at("UI/Character Picker/Kid Button")["screen"];
    std::string kidButton = std::to_string(std::lround(button[0].get<float>())) + " " + std::to_string(std::lround(button[1].get<float>()));
    arrive(route + "tap " + kidButton + "\nwait 3\n");
    EXPECT_EQ(at(kKidShirt)["sprite"], "family/clothes/kid_shirt_yellow_stand");
    EXPECT_FALSE(at("Kids Room/Desk/Desk Top/Kid_Shirt_Yellow")["activeSelf"].get<bool>()) << "worn, so not in the room";

    const std::string red = "Kids Room/Desk/Desk Top/Kid_Shirt_Red";
    PlayResult r = run(drag(middle(red), middle("Family/Kid")) + "wait 1\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(in(r.dump, kKidShirt)["sprite"], "family/clothes/kid_shirt_red_stand");
    for (const char* posture : {"Sitting", "Sleeping"}) {
        const json& image = in(r.dump, std::string("Family/Kid/") + posture + "/" + posture + "_current_shirt");
        EXPECT_EQ(image["sprite"], std::string("family/clothes/kid_shirt_red_") + (posture[1] == 'i' ? "sit" : "sleep"));
        EXPECT_TRUE(image["activeSelf"].get<bool>());
    }
    EXPECT_FALSE(in(r.dump, red)["activeSelf"].get<bool>()) << "the red shirt is worn now";
    // The breathing chest is a copy of the picture the kid was drawn in (the
    // yellow shirt): the top put on is drawn over it.
    for (const char* posture : {"Standing", "Sitting", "Sleeping"}) {
        const std::string anchor = std::string("Family/Kid/") + posture;
        const json& top = in(r.dump, anchor + "/" + posture + "_current_shirt");
        const json& chest = in(r.dump, anchor + "/Chest");
        EXPECT_EQ(top["sortingOrder"], chest["sortingOrder"]) << posture;
        EXPECT_LT(top["position"][2].get<float>(), chest["position"][2].get<float>()) << posture << ": the top is nearer";
    }
    EXPECT_EQ(in(r.dump, "Family/Kid/Standing/Standing_current_pants")["sprite"], "family/clothes/kid_shorts_green_stand")
        << "the shorts stay on";

    // The yellow one lies folded on the floor, 150 to the kid's right.
    const json& old = in(r.dump, "Kids Room/Floor Front/Kid_Shirt_Yellow");
    EXPECT_TRUE(old["activeSelf"].get<bool>());
    EXPECT_EQ(old["sprite"], "family/clothes/kid_shirt_yellow_folded");
    Point kid = positionOf(in(r.dump, "Family/Kid")), shirt = positionOf(old);
    EXPECT_NEAR(shirt.x, kid.x + 150, 1);
    EXPECT_NEAR(shirt.y, positionOf(in(r.dump, "Kids Room/Floor Front")).y, 6) << "fallen to the floor";

    // The kid's picker button shows the red shirt.
    EXPECT_TRUE(in(r.dump, "UI/Character Picker/Kid Button/Kid_Shirt_Red")["activeSelf"].get<bool>());
    EXPECT_FALSE(in(r.dump, "UI/Character Picker/Kid Button/Kid_Shirt_Yellow")["activeSelf"].get<bool>());
    EXPECT_TRUE(r.dump["held"]["item"].is_null());
}

// ---------------------------------------------------------------- closet

TEST_F(ClothesScenario, AShirtCarriedAlongThePoleHangsWhereItIsLetGo) {
    arrive(kBedroom);
    const std::string door = "Bedroom/Wardrobe/Closet Door Left", shirt = "Bedroom/Wardrobe/Dad_Shirt_Green";
    Point pole = positionOf(at("Bedroom/Wardrobe/Pole")), hook = positionOf(at("Bedroom/Wardrobe/Pole/Hook"));
    float height = at(shirt)["bounds"]["max"][1].get<float>() - at(shirt)["bounds"]["min"][1].get<float>();
    // Carried 60 to the right along the pole, the finger below it (the piece
    // floats above the finger).
    Point from = centreOf(at(shirt)["collider"]);
    Point to{from.x + 60, pole.y - 150};
    PlayResult r = run("tap " + screen(centreOf(outlineBox(at(door)))) + "\nwait 1\npress " + screen(from) + "\nmove " + screen(to) +
                       " 0.4\ndump DIR/carried\nrelease\nwait 1\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;

    json carried = dumpAt("carried");
    EXPECT_EQ(in(carried, shirt)["sprite"], "family/clothes/dad_shirt_green_hang") << "shown hanging while in the closet";
    EXPECT_TRUE(in(carried, "Bedroom/Wardrobe")["fields"]["Closet"]["SetOnPole"].get<bool>());
    EXPECT_NEAR(positionOf(in(carried, shirt)).y, hook.y - height, 0.5) << "slides at the pole's height";

    const json& hung = in(r.dump, shirt);
    EXPECT_TRUE(r.dump["held"]["item"].is_null());
    EXPECT_EQ(hung["sprite"], "family/clothes/dad_shirt_green_hang");
    EXPECT_NEAR(positionOf(hung).x, to.x, 1) << "where the finger left it";
    EXPECT_NEAR(positionOf(hung).y, hook.y - height, 0.5);
}

// ---------------------------------------------------------------- doors

// A tap on a closed door opens it; with the door open, a tap where it stood
// (now the inside) leaves it open, and one on the open door's own picture
// closes it.
namespace {

struct DoorCase {
    const char* name;
    bool bedroom;
    const char* door;
    const char* shown;   // what the open door shows
    const char* region;  // the drop region it switches
    const char* frames;  // its pictures, without the number
};

class OpeningDoors : public ClothesScenario, public ::testing::WithParamInterface<DoorCase> {};

}  // namespace

TEST_P(OpeningDoors, OpenAndCloseWherePressedOnTheirOutline) {
    const DoorCase& c = GetParam();
    arrive(c.bedroom ? kBedroom : "wait 0.5\n");
    std::string closedMiddle = screen(centreOf(outlineBox(at(c.door))));
    EXPECT_FALSE(at(c.region)["fields"]["DropRegions"]["IsEnabled"].get<bool>());
    PlayResult r = run("tap " + closedMiddle + "\nwait 1\ndump DIR/open\ntap " + closedMiddle +
                       "\nwait 1\ndump DIR/inside\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    json open = dumpAt("open"), inside = dumpAt("inside");
    for (const json* d : {&open, &inside}) {
        EXPECT_EQ(in(*d, c.door)["sprite"], std::string(c.frames) + "_3");
        EXPECT_TRUE(in(*d, c.region)["fields"]["DropRegions"]["IsEnabled"].get<bool>());
        if (c.shown[0]) {
            EXPECT_TRUE(in(*d, c.shown)["activeSelf"].get<bool>());
        }
    }
    EXPECT_EQ(played(inside, "click"), 1) << "a tap on the inside does nothing";

    // The open door is pressed near its free edge, inside what it draws now:
    // the closet door's box while open, the cupboard door's outline of its
    // last picture.
    const json& opened = in(open, c.door);
    json area = outlineBox(opened);
    if (c.bedroom) {
        Point hinge = positionOf(opened);
        const json& box = opened["fields"]["BoxCollider2D"];
        float cx = hinge.x + box["offset"][0].get<float>(), w = box["size"][0].get<float>();
        area = {{"min", {cx - w / 2, hinge.y}}, {"max", {cx + w / 2, hinge.y + 520}}};
    }
    EXPECT_LT(area["max"][0].get<float>(), centreOf(outlineBox(at(c.door))).x) << "the open door stands beside the opening";
    Point pressAt{area["min"][0].get<float>() + 0.2f * (area["max"][0].get<float>() - area["min"][0].get<float>()),
                  centreOf(area).y};
    PlayResult closed = run("tap " + closedMiddle + "\nwait 1\ntap " + closedMiddle + "\nwait 1\ntap " + screen(pressAt) + "\nwait 1\n");
    ASSERT_EQ(closed.exitCode, 0) << closed.stderrText;
    const json& door = in(closed.dump, c.door);
    EXPECT_EQ(door["sprite"], std::string(c.frames) + "_0");
    EXPECT_FALSE(in(closed.dump, c.region)["fields"]["DropRegions"]["IsEnabled"].get<bool>());
    if (c.shown[0]) {
        EXPECT_FALSE(in(closed.dump, c.shown)["activeSelf"].get<bool>());
    }
    EXPECT_EQ(played(closed.dump, "tock"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    ClosetAndCupboard, OpeningDoors,
    ::testing::Values(DoorCase{"Closet", true, "Bedroom/Wardrobe/Closet Door Left", "",
                               "Bedroom/Wardrobe/Shelf Left", "bedroom/closet_door_left"},
                      DoorCase{"Cupboard", false, "Kitchen/Counter/Cupboard Door", "Kitchen/Counter/Cupboard Inside",
                               "Kitchen/Counter/Cupboard Shelf", "kitchen/cupboard_door"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- towels

TEST_F(ClothesScenario, ATowelHangsOnTheRailItIsLetGoOverAndLiesFoldedElsewhere) {
    arrive(bathroomRoute());
    const std::string blue = "Bathroom/Towels/Towel Rail 1/Towel__Blue", pink = "Bathroom/Towels/Towel Rail 2/Towel__Pink";
    Point rail2 = centreOf(at("Bathroom/Towels/Towel Rail 2")["collider"]);
    Point hangPoint = positionOf(at("Bathroom/Towels/Towel Rail 2/Hang Point"));
    // The pink one goes down onto the bare floor first, then the blue one over rail 2.
    PlayResult r = run(drag(middle(pink), "700 120") + drag(middle(blue), screen(rail2)));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;

    const json* folded = nullptr;
    for (const json& o : r.dump["objects"])
        if (o["name"] == "Towel__Pink") folded = &o;
    ASSERT_TRUE(folded);
    EXPECT_EQ((*folded)["sprite"], "bathroom/towel_pink_folded");

    const json* hung = nullptr;
    for (const json& o : r.dump["objects"])
        if (o["name"] == "Towel__Blue") hung = &o;
    ASSERT_TRUE(hung);
    EXPECT_EQ((*hung)["sprite"], "bathroom/towel_blue_hang");
    EXPECT_EQ((*hung)["sortingOrder"], 108);
    float height = (*hung)["bounds"]["max"][1].get<float>() - (*hung)["bounds"]["min"][1].get<float>();
    EXPECT_NEAR(positionOf(*hung).x, hangPoint.x, 0.5);
    EXPECT_NEAR(positionOf(*hung).y, hangPoint.y - height, 0.5) << "hangs below the rail's point";
    EXPECT_EQ(logged(r.dump, "in towel region Towel Rail 2"), 1);
    EXPECT_EQ(logged(r.dump, "canHang= True"), 1);
    EXPECT_EQ(logged(r.dump, "canHang= False"), 1);
    EXPECT_TRUE(r.dump["held"]["item"].is_null());
}
