// Beds, chairs, the slide and the trampoline: the bed's choice of spot as a
// table, and each piece played through the script runner in the real rooms,
// with the family moved into the room under test.
#include <cmath>
#include <sstream>

#include "characters/furniture.h"
#include "scenario_fixture.h"

TEST(BedChoice, PicksSleepEdgeOrNothing) {
    using C = Bed::Choice;
    struct Case {
        bool hasSleeper, isTheSleeper, supported, placeLeft;
        C expected;
    } cases[] = {
        {false, false, true, true, C::PutToBed},    // an empty bed for this age
        {false, false, true, false, C::PutToBed},   // sleeping needs no edge place
        {false, false, false, true, C::SitOnEdge},  // an age the bed does not take: the edge
        {false, false, false, false, C::Nothing},
        {true, false, true, true, C::SitOnEdge},    // someone sleeps there already
        {true, false, true, false, C::Nothing},     // full: the person's own release decides
        {true, true, false, false, C::PutToBed},    // the sleeper put back
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bed::choose(c.hasSleeper, c.isTheSleeper, c.supported, c.placeLeft), c.expected)
            << c.hasSleeper << c.isTheSleeper << c.supported << c.placeLeft;

    struct Lying {
        AllAges age;
        bool babySupported, grownUpSit, underBlanket;
    } lying[] = {
        {AllAges::Baby, true, false, true},     {AllAges::Baby, false, false, false},
        {AllAges::Kid, false, true, true},      {AllAges::Teen, false, true, true},
        {AllAges::Grownup, false, false, true}, {AllAges::Grownup, true, true, false},
    };
    for (const Lying& l : lying)
        EXPECT_EQ(Bed::sleepsUnderBlanket(l.age, l.babySupported, l.grownUpSit), l.underBlanket) << ageName(l.age);

    // z is truncated toward zero: a place further back draws its sitter lower.
    EXPECT_EQ(Bed::edgeOrder(6, 2), 5);
    EXPECT_EQ(Bed::edgeOrder(6, 1.7f), 6);
    EXPECT_EQ(Bed::edgeOrder(6, -1.7f), 8);
    EXPECT_EQ(Bed::edgeOrder(6, 0), 7);
}

namespace {

struct Point {
    float x = 0, y = 0;
};

Point position(const json& o) { return {o["position"][0].get<float>(), o["position"][1].get<float>()}; }

// The house with its camera on one room and some of the family standing in it.
class FurnitureScenario : public Scenario {
protected:
    void room(Point camera, const std::map<std::string, Point>& people) {
        cam = camera;
        fs::path assets = dir / "assets";
        fs::create_directories(assets / "scenes");
        for (const char* part : {"templates", "data"}) fs::create_directory_symlink(fs::absolute("assets") / part, assets / part);
        fs::copy_file("assets/build_settings.json", assets / "build_settings.json");
        json scene = json::parse(std::ifstream("assets/scenes/GamePlay.json"));
        for (json& o : scene["objects"]) {
            if (o.value("name", "") == "Main Camera") o["position"] = {camera.x, camera.y, -10};
            if (o.value("name", "") != "Family") continue;
            for (json& who : o["children"])
                if (auto at = people.find(who["template"]); at != people.end())
                    who["position"] = {at->second.x, at->second.y};
        }
        std::ofstream(assets / "scenes" / "GamePlay.json") << scene.dump(1);
        args = "--assets '" + assets.string() + "'";
        opening = run("wait 0.3\n");
    }
    json run(const std::string& script) {
        PlayResult r = play(script, args);
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        return r.dump;
    }
    std::string screen(Point p) const {
        std::ostringstream s;
        s << std::lround(p.x - cam.x + 960) << " " << std::lround(p.y - cam.y + 540);
        return s.str();
    }
    // Carries a person (grabbed at the middle of their box) so that their feet
    // come to rest at `feet`, and lets go.
    std::string carry(const json& from, const std::string& who, Point feet) const {
        const json* o = named(from, who);
        if (!o) ADD_FAILURE() << "no " << who;
        if (!o) return "";
        Point p = position(*o);
        // Pressed where the body is drawn (a sleeper's touch box is still the standing one).
        const json& box = o->contains("bounds") ? (*o)["bounds"] : (*o)["collider"];
        Point grab{(box["min"][0].get<float>() + box["max"][0].get<float>()) / 2,
                   (box["min"][1].get<float>() + box["max"][1].get<float>()) / 2};
        Point to{feet.x + grab.x - p.x, feet.y + grab.y - p.y};
        return "press " + screen(grab) + "\nmove " + screen(to) + " 0.4\nrelease\n";
    }
    static const json& get(const json& dump, const std::string& path) {
        static const json none = json::object();
        const json* o = dumpObject(dump, path);
        if (!o) ADD_FAILURE() << "no " << path;
        return o ? *o : none;
    }

    Point cam;
    std::string args;
    json opening;
};

}  // namespace

TEST_F(FurnitureScenario, TheBedTakesASleeperAndSittersOnItsEdgeAndLetsThemGo) {
    room({0, 1200}, {{"Kid", {-520, 780}}, {"Teen", {300, 780}}, {"Mom", {600, 780}}});
    const std::string three = "wait 0.2\n" + carry(opening, "Kid", {-100, 1090}) + "wait 0.8\n" +
                              carry(opening, "Teen", {120, 1090}) + "wait 0.8\n" +
                              carry(opening, "Mom", {60, 1090}) + "wait 1\n";
    json full = run(three);
    const json& bed = get(full, "Bedroom/Bed");
    int bedOrder = bed["sortingOrder"], blanket = get(full, "Bedroom/Bed/Blanket")["sortingOrder"];
    ASSERT_GT(blanket, bedOrder + 1) << "the blanket is drawn over the sleeper";
    EXPECT_EQ(bed["fields"]["Bed"]["character"], "Kid");
    EXPECT_TRUE(get(full, "Bedroom/Bed/Blanket")["activeSelf"]);
    struct Expect {
        const char* who;
        const char* posture;
        int order;
        const char* spot;
    } expected[] = {
        {"Kid", "Sleeping", bedOrder + 1, "Bedroom/Bed/Mattress"},
        {"Teen", "Sitting", blanket + 1, "Bedroom/Bed/Edge 1"},
        {"Mom", "Sitting", blanket + 2, "Bedroom/Bed/Edge 2"},  // further forward: z -1
    };
    for (const Expect& e : expected) {
        const json* p = named(full, e.who);
        ASSERT_TRUE(p) << e.who;
        EXPECT_EQ((*p)["posture"], e.posture) << e.who;
        EXPECT_EQ((*p)["sortingOrder"], e.order) << e.who;
        Point at = position(*p), spot = position(get(full, e.spot));
        EXPECT_NEAR(at.x, spot.x, 1) << e.who;
        EXPECT_NEAR(at.y, spot.y, 1) << e.who;
    }
    full = run(three + "screenshot " + (dir / "full_bed.png").string() + "\n");

    // The sleeper taken out onto the floor; the teen from the edge into bed,
    // which frees the edge for the kid.
    json swapped = run(three + carry(full, "Kid", {-500, 790}) + "wait 1\n" + carry(full, "Teen", {-100, 1090}) +
                       "wait 1\n");
    EXPECT_EQ(get(swapped, "Bedroom/Bed")["fields"]["Bed"]["character"], "Teen");
    EXPECT_EQ((*named(swapped, "Teen"))["posture"], "Sleeping");
    EXPECT_EQ((*named(swapped, "Kid"))["posture"], "Standing");
    EXPECT_TRUE(get(swapped, "Bedroom/Bed/Blanket")["activeSelf"]);
    json kidBack = run(three + carry(full, "Kid", {-500, 790}) + "wait 1\n" + carry(full, "Teen", {-100, 1090}) +
                       "wait 1\n" + carry(swapped, "Kid", {120, 1090}) + "wait 1\n");
    EXPECT_EQ((*named(kidBack, "Kid"))["fields"]["Character"]["target"], "Bedroom/Bed/Edge 1");
    EXPECT_EQ((*named(kidBack, "Kid"))["posture"], "Sitting");

    json empty = run(three + carry(full, "Kid", {-500, 790}) + "wait 1\n");
    EXPECT_TRUE(get(empty, "Bedroom/Bed")["fields"]["Bed"]["character"].is_null());
    EXPECT_FALSE(get(empty, "Bedroom/Bed/Blanket")["activeSelf"]);
}

TEST_F(FurnitureScenario, TheSlideCarriesAPersonFromTheTopToTheBottom) {
    room({-1920, 0}, {{"Kid", {-2300, -420}}});
    std::string down = "wait 0.2\n" + carry(opening, "Kid", {-1900, -40});
    json mid = run(down + "wait 0.25\nscreenshot " + (dir / "mid_slide.png").string() + "\n");
    const json& kid = *named(mid, "Kid");
    EXPECT_EQ(kid["posture"], "Sitting");
    EXPECT_EQ(get(mid, "Garden/Slide")["fields"]["Slide"]["character"], "Kid");
    Point top = position(get(mid, "Garden/Slide/Top")), bottom = position(get(mid, "Garden/Slide/Bottom"));
    Point at = position(kid);
    EXPECT_GT(at.x, top.x);
    EXPECT_LT(at.x, bottom.x);
    EXPECT_TRUE(get(mid, "Garden/Slide/Slide Sound")["fields"]["AudioSource"].value("isPlaying", true));

    json end = run(down + "wait 3\n");
    EXPECT_EQ((*named(end, "Kid"))["posture"], "Standing");
    EXPECT_TRUE(get(end, "Garden/Slide")["fields"]["Slide"]["character"].is_null());
    Point stop = position(*named(end, "Kid"));
    EXPECT_LT(std::hypot(stop.x - bottom.x, stop.y - bottom.y), 5);
}

TEST_F(FurnitureScenario, TheTrampolineBouncesTheKidUntilTakenOffOntoTheFloor) {
    room({-1920, 0}, {{"Kid", {-1700, -420}}});
    std::string on = "wait 0.2\n" + carry(opening, "Kid", {-1360, -300}) + "wait 5\n";
    json bouncing = run(on);
    const json& tr = get(bouncing, "Garden/Trampoline");
    ASSERT_EQ(tr["fields"]["Trampoline"]["characters"], json::array({"Kid"}));
    float floor = tr["fields"]["Trampoline"]["floorHeight"];
    EXPECT_FLOAT_EQ(floor, position(get(bouncing, "Garden/Trampoline/Jump Height")).y);

    // Over a second the feet never go below the mat and rise to the same height each time.
    float highest = -1e9f, lowest = 1e9f;
    std::string sampled = on;
    for (int i = 0; i < 5; ++i) sampled += "wait 0.2\ndump " + (dir / ("b" + std::to_string(i) + ".json")).string() + "\n";
    run(sampled);
    for (int i = 0; i < 5; ++i) {
        json d = json::parse(std::ifstream(dir / ("b" + std::to_string(i) + ".json")));
        float feet = position(get(d, "Kid/Legs")).y;
        highest = std::max(highest, feet);
        lowest = std::min(lowest, feet);
    }
    EXPECT_GE(lowest, floor - 0.01f);
    EXPECT_GT(highest, floor + 100) << "the kid is in the air between landings";
    EXPECT_LT(highest, floor + 800.0f * 800.0f / (2 * 900.8f) + 1);

    // Grabbed mid-bounce (wherever the exact run puts the kid) and let go over the grass.
    json off = run(on + carry(bouncing, "Kid", {-1750, -300}) + "wait 1.5\n");
    EXPECT_EQ(get(off, "Garden/Trampoline")["fields"]["Trampoline"]["characters"], json::array());
    float ground = position(get(off, "Garden/Floor Front")).y;
    EXPECT_NEAR(position(get(off, "Kid/Legs")).y, ground, 0.5f) << "lands on the floor, not in the air";
    EXPECT_EQ((*named(off, "Kid"))["posture"], "Standing");
}

// ---------------------------------------------------------------- setup faults

#include "family_fixture.h"

namespace {

class FurnitureTest : public FamilyTest {
protected:
    // A piece of furniture standing at `feet`: its picture and a box over it.
    ph::GameObject* piece(const std::string& name, ph::Vec3 feet, const std::string& sprite, int order, ph::Vec2 size) {
        ph::GameObject* g = world.createObject(name, nullptr, true);
        g->transform().setPosition(feet);
        picture(g, sprite, order);
        // As in the house: the area that takes people lies off the hit-tested
        // layers, so a press on a person standing on it lifts the person.
        g->layer = ph::Layers::nameToLayer("Drop");
        auto* box = g->addComponent<ph::BoxCollider2D>();
        box->size = size;
        box->offset = {0, size.y / 2};
        return g;
    }
    // A 600x300 bed standing at the origin, with what `parts` names of its
    // blanket ("blanket"), sleeping spot ("spot") and edge place ("edge").
    Bed* bed(const std::string& parts) {
        ph::GameObject* g = piece("Bed", {0, 0}, "furniture/bed", 4, {600, 300});
        auto* b = g->addComponent<Bed>();
        b->bedCollider = g->getComponent<ph::BoxCollider2D>();
        b->SupportedAges = {AllAges::Grownup, AllAges::Kid};
        if (parts.find("blanket") != std::string::npos) {
            b->blanked = child(g, "Blanket", {-70, 140});
            picture(b->blanked, "furniture/blanket", 6);
        }
        if (parts.find("spot") != std::string::npos) b->target = child(g, "Spot", {20, 190});
        if (parts.find("edge") != std::string::npos) b->sittingPositions = {&child(g, "Edge", {200, 190})->transform()};
        world.activate(g);
        return b;
    }
    Trampoline* trampoline(bool withJumpHeight) {
        ph::GameObject* g = piece("Trampoline", {1200, -300}, "garden/trampoline", 3, {420, 130});
        if (withJumpHeight) child(g, "Jump Height", {0, 90});
        auto* t = g->addComponent<Trampoline>();
        world.activate(g);
        return t;
    }
    // Carries a person by the middle of the body so that the feet end at `feet`.
    void carryTo(Character* c, ph::Vec2 feet) {
        ph::Vec2 grab = c->transform().position().xy() + ph::Vec2{0, 100};
        drag(grab, feet + ph::Vec2{0, 100});
        release(feet + ph::Vec2{0, 100});
    }
    long logged(const std::string& start) const {
        return std::count_if(ph::Log::lines().begin(), ph::Log::lines().end(),
                             [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    }
};

}  // namespace

TEST_F(FurnitureTest, ABedMissingAPartSaysSoOnceAndTakesNoOne) {
    for (const char* parts : {"spot edge", "blanket edge", "blanket spot"}) {
        SCOPED_TRACE(parts);
        Bed* b = bed(parts);
        Character* kid = person("Kid", {-800, 0}, AllAges::Kid);
        frames(2);
        carryTo(kid, {0, 200});
        frames(5);
        Character* dad = person("Dad", {-800, 0});
        carryTo(dad, {100, 200});
        frames(5);
        EXPECT_EQ(logged("Bed Bed has no "), 1);
        EXPECT_EQ(b->sleeper(), nullptr);
        EXPECT_STREQ(kid->postureName(), "Standing");
        EXPECT_EQ(kid->target, nullptr) << "left where its own release puts it (no floor here)";
        EXPECT_EQ(dad->target, nullptr);
        ph::Log::clear();
        for (ph::GameObject* g : {&b->gameObject(), &kid->gameObject(), &dad->gameObject()}) world.destroy(g);
        frames(1);
    }
}

TEST_F(FurnitureTest, ATrampolineWithoutItsHeightOrAPersonWithoutFeetBouncesNoOne) {
    Trampoline* without = trampoline(false);
    frames(1);
    EXPECT_EQ(logged("Trampoline Trampoline has no \"Jump Height\""), 1);
    Character* kid = person("Kid", {800, -300}, AllAges::Kid);
    frames(2);
    carryTo(kid, {1200, -250});
    frames(30);
    EXPECT_TRUE(without->bouncers().empty());
    world.destroy(&without->gameObject());

    Trampoline* with = trampoline(true);
    Character* noFeet = person("Teen", {800, -300}, AllAges::Teen);
    world.destroy(&noFeet->Legs->gameObject());
    frames(2);
    carryTo(noFeet, {1200, -250});
    frames(30);
    EXPECT_EQ(logged("Trampoline Trampoline: Teen has no \"Legs\""), 1);
    EXPECT_TRUE(with->bouncers().empty());
    // Out of the way: standing over the kid, the teen would take the press.
    world.destroy(&noFeet->gameObject());
    frames(1);

    carryTo(kid, {1180, -250});
    frames(3);
    ASSERT_EQ(with->bouncers(), std::vector<Character*>{kid});
    EXPECT_GT(with->velocityOf(kid).y, 0) << "bounced off the mat";
}

TEST_F(FurnitureTest, ABedPutsItsStartingSleeperToBedAndAChairSeatsWhoeverIsLetGoOverIt) {
    Character* kid = person("Kid", {-800, 0}, AllAges::Kid);
    Bed* b = bed("blanket spot edge");
    b->CharacterToAddOnStart = kid;
    frames(2);
    EXPECT_EQ(b->sleeper(), kid);
    EXPECT_STREQ(kid->postureName(), "Sleeping");
    EXPECT_TRUE(b->blanked->activeSelf());
    EXPECT_EQ(kid->target, &kid->transform());
    EXPECT_NEAR(kid->transform().position().x, b->target->transform().position().x, 0.01f);
    EXPECT_EQ(order(kid->Sleeping ? &kid->Sleeping->gameObject() : nullptr), 5);
    // Put away into the picker: the bed is empty again.
    kid->gameObject().setActive(false);
    frames(1);
    EXPECT_EQ(b->sleeper(), nullptr);
    EXPECT_FALSE(b->blanked->activeSelf());

    // A chair behind a table: the sitter is drawn behind the table too.
    ph::GameObject* chair = piece("Chair", {-1400, 0}, "kitchen/chair", 2, {200, 360});
    ph::GameObject* seat = child(chair, "Seat", {10, 170});
    chair->addComponent<Chair>()->target = &seat->transform();
    world.activate(chair);
    Character* dad = person("Dad", {-800, 0});
    frames(2);
    carryTo(dad, {-1400, 100});
    frames(60);
    EXPECT_STREQ(dad->postureName(), "Sitting");
    EXPECT_EQ(dad->target, &seat->transform());
    EXPECT_EQ(dad->GetSortingOrder(), 5) << "the scarf of the fixture's people sits 2 above the chair + 1";
    EXPECT_NEAR(dad->transform().position().y, 170, 0.5f);
}

TEST_F(FurnitureTest, LettingGoOfSomeoneElseStopsASlideWhereItIs) {
    ph::GameObject* g = piece("Slide", {0, 0}, "garden/slide", 3, {540, 500});
    auto* s = g->addComponent<Slide>();
    s->startPos = child(g, "Top", {-80, 440});
    s->endPos = child(g, "Bottom", {260, 0});
    s->slideCollider = g->getComponent<ph::BoxCollider2D>();
    world.activate(g);
    Character* kid = person("Kid", {-800, 0}, AllAges::Kid);
    Character* teen = person("Teen", {-1200, 0}, AllAges::Teen);
    frames(2);
    carryTo(kid, {0, 250});
    EXPECT_EQ(s->slider(), kid);
    EXPECT_STREQ(kid->postureName(), "Sitting");
    frames(3);
    ph::Vec2 under = kid->transform().position().xy();
    EXPECT_GT(under.x, -80);
    carryTo(teen, {-1000, 0});
    EXPECT_EQ(s->slider(), nullptr);
    ph::Vec2 stopped = kid->transform().position().xy();
    frames(30);
    EXPECT_NEAR(kid->transform().position().x, stopped.x, 0.01f);
    EXPECT_NEAR(kid->transform().position().y, stopped.y, 0.01f);
}
