// The family alive in the real house, through the game binary's script runner:
// faces blink and answer feeding, being picked up and being dropped from high
// up, and none of it changes where anyone is, how they are sorted or what
// they hold.
#include <cctype>
#include <map>
#include <sstream>

#include "characters/character.h"
#include "characters/hands.h"
#include "characters/liveliness.h"
#include "engine/core/world.h"
#include "engine/scene/scene.h"
#include "scenario_fixture.h"

namespace {

// Checks the family's faces by playing scripts through the game and reading JSON dumps taken along
// the way, then by stepping one person in a world of its own. A short first run gives the
// positions and the camera from which each later script works out where to press. Scripted runs
// repeat exactly, and the comparisons between runs rest on that. The largest test plays one script
// in the normal house and in a copy stripped of the faces, and demands that the rest agrees.
struct Point {
    float x = 0, y = 0;
};

Point at(const json& o) { return {o["position"][0].get<float>(), o["position"][1].get<float>()}; }
// The middle of the collider is where a press is sure to hit; an object's position need not lie
// there.
Point middle(const json& box) {
    return {(box["min"][0].get<float>() + box["max"][0].get<float>()) / 2,
            (box["min"][1].get<float>() + box["max"][1].get<float>()) / 2};
}

class LivelinessScenario : public Scenario {
protected:
    // A failed ASSERT here keeps the test's body from running, so no script is built from an empty
    // opening dump.
    void SetUp() override {
        PlayResult r = play("wait 0.1\n");
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        opening = r.dump;
        cameraX = opening["camera"]["position"][0].get<float>();
    }
    // The result refers into the dump passed in, which must outlive it. For a missing path the
    // test is marked failed and a zeroed object is returned, so that reading its position or
    // collider doesn't throw; it is static because a reference to it leaves the function.
    const json& get(const json& dump, const std::string& path) {
        static const json none = {{"position", {0, 0, 0}}, {"collider", {{"min", {0, 0}}, {"max", {0, 0}}}},
                                  {"fields", json::object()}};
        const json* o = object(dump, path);
        if (!o) ADD_FAILURE() << "no " << path;
        return o ? *o : none;
    }
    // Turns a world point into script coordinates: the camera looks at the middle, 960 by 540, and
    // only x is corrected for it. With the camera at 0, (-60.4, 20) becomes "900 560". It holds as
    // long as the camera stays where the opening dump had it.
    std::string screen(Point p) const {
        std::ostringstream s;
        s << std::lround(p.x - cameraX + 960) << " " << std::lround(p.y + 540);
        return s.str();
    }
    // People leave the "Family" group when picked up: found by name.
    json face(const json& dump, const std::string& who) {
        const json* o = named(dump, who);
        if (!o) ADD_FAILURE() << "no " << who;
        // For an unknown name this gives an empty object, in which a looked-up key reads as null
        // and so matches no expected word.
        return o ? (*o)["fields"]["Liveliness"] : json::object();
    }
    // The same play with every dump the script asks for, read back by name.
    std::map<std::string, json> playWithDumps(std::string script, const std::vector<std::string>& names,
                                              const std::string& args = "") {
        // Each name must occur in the script after DUMP, as replace throws when find comes back
        // empty-handed. Only the first occurrence is replaced, so a name should be used once and
        // not be the start of another.
        for (const std::string& n : names) {
            std::string key = "DUMP " + n;
            script.replace(script.find(key), key.size(), "dump " + (dir / (n + ".json")).string());
        }
        PlayResult r = play(script, args);
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return nothing.
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        // The dump from the end of the run is filed under "end", so a script must not use that
        // name for one of its own.
        std::map<std::string, json> out{{"end", r.dump}};
        for (const std::string& n : names) out[n] = json::parse(std::ifstream(dir / (n + ".json")));
        return out;
    }
    // Holds the cookie from the table to the kid's mouth, long enough for a
    // first bite, and lets it go.
    std::string feedKid() {
        const json& cookie = get(opening, "Kitchen/Table/Table Top/Cookie");
        Point grab = middle(cookie["collider"]);
        Point mouth = at(get(opening, "Family/Kid/Mouth"));
        // The cookie keeps its offset from the finger; its middle goes to the mouth.
        Point to{mouth.x, mouth.y - (grab.y - at(cookie).y) - 7};
        // The first dump comes 0.1 s after the cookie arrives, while the kid is still chewing, and
        // the second 0.6 s later with the cookie still held. The last one waits 2 s after the
        // release, for the face to settle.
        return "wait 0.3\npress " + screen(grab) + "\nmove " + screen(to) + " 0.3\nwait 0.1\nDUMP eating\nwait 0.6\n"
               "DUMP bitten\nrelease\nwait 2\nDUMP later\n";
    }
    // Picks up the dad and lets him go `lift` units above where he stood.
    std::string dropDad(float lift) {
        Point grab = middle(get(opening, "Family/Dad")["collider"]);
        // Script y grows upwards, so adding the lift raises him. The second dump comes just two
        // frames after the release, to catch the startled face before it passes.
        return "wait 0.3\npress " + screen(grab) + "\nmove " + screen({grab.x - 60, grab.y + lift}) +
               " 0.4\nDUMP held\nrelease\nframes 2\nDUMP dropped\nwait 1.5\nDUMP landed\n";
    }

    json opening;
    float cameraX = 0;
};

TEST_F(LivelinessScenario, EveryoneBlinksEveryTwoToSixSecondsTheSameWayEachRun) {
    const std::string script = "wait 14\n";
    // The same script is run twice from a fresh start, so whatever differs between the two dumps
    // does not come from the input.
    PlayResult a = play(script), b = play(script);
    ASSERT_EQ(a.exitCode, 0) << a.stderrText;
    for (const char* who : {"Dad", "Mom", "Teen", "Kid", "Baby"}) {
        int blinks = face(a.dump, who)["blinks"].get<int>();
        EXPECT_GE(blinks, 2) << who;  // 14 s hold at least two gaps of at most 6 s
        EXPECT_LE(blinks, 7) << who;  // and at most seven of at least 2 s
        EXPECT_EQ(face(b.dump, who)["blinks"], blinks) << who << ": a scripted run repeats exactly";
    }
    // Goes beyond the blinks: each object in the dump, with its position and fields, must be the
    // same in both runs.
    EXPECT_EQ(a.dump["objects"], b.dump["objects"]);
}

TEST_F(LivelinessScenario, AFedKidChewsThenBeamsAndSettlesBack) {
    auto d = playWithDumps(feedKid(), {"eating", "bitten", "later"});
    EXPECT_EQ(face(d["eating"], "Kid")["lips"], "Chew");
    EXPECT_EQ(face(d["bitten"], "Kid")["eyes"], "Happy");
    const json* cookie = named(d["bitten"], "Cookie");  // held, so out of the table top
    ASSERT_TRUE(cookie);
    EXPECT_EQ((*cookie)["sprite"], "kitchen/cookie_bite1") << "a bite was taken";
    EXPECT_LT(face(d["eating"], "Kid")["look"][1].get<float>(), 0) << "the kid looks down at the cookie";
    EXPECT_EQ(face(d["later"], "Kid")["eyes"], "Open");
    EXPECT_EQ(face(d["later"], "Kid")["lips"], "Neutral");
    // Mom is compared with herself 0.6 s earlier. This is steady because her blinks fall at the
    // same moments in each run.
    EXPECT_EQ(face(d["bitten"], "Mom")["eyes"], face(d["eating"], "Mom")["eyes"]) << "only the one fed beams";
}

TEST_F(LivelinessScenario, APersonPickedUpLooksUpAndSmilesAndIsStartledOnlyByAHighDrop) {
    // The two drops, from 320 and from 40, lie on either side of the height that startles, so the
    // pair shows that the height decides and not the drop itself.
    auto high = playWithDumps(dropDad(320), {"held", "dropped", "landed"});
    EXPECT_EQ(face(high["held"], "Dad")["lips"], "Smile");
    EXPECT_GT(face(high["held"], "Dad")["look"][1].get<float>(), 0) << "looking up at the finger";
    EXPECT_EQ(face(high["dropped"], "Dad")["eyes"], "Wide");
    EXPECT_EQ(face(high["dropped"], "Dad")["lips"], "Surprised");
    // Rules out only the startled look, so it doesn't matter if the dump catches him in the middle
    // of a blink.
    EXPECT_NE(face(high["landed"], "Dad")["eyes"], "Wide");
    EXPECT_EQ(face(high["landed"], "Dad")["lips"], "Neutral");

    auto low = playWithDumps(dropDad(40), {"held", "dropped", "landed"});
    EXPECT_NE(face(low["dropped"], "Dad")["eyes"], "Wide");
    EXPECT_EQ(face(low["dropped"], "Dad")["lips"], "Neutral");
}

TEST_F(LivelinessScenario, TheFacePartsSitOnThePictureAtItsOwnOrder) {
    for (const char* who : {"Dad", "Mom", "Teen", "Kid", "Baby"})
        for (const char* posture : {"Standing", "Sitting", "Sleeping"}) {
            std::string anchor = std::string("Family/") + who + "/" + posture;
            // The order is read from the posture's own picture and not written down here, so the
            // parts have to follow it whatever it is. The postures a person isn't in are checked
            // as well.
            int order = get(opening, anchor)["sortingOrder"].get<int>();
            for (const char* part : {"Chest", "Eyes", "Lips"})
                EXPECT_EQ(get(opening, anchor + "/" + part)["sortingOrder"], order) << anchor << "/" << part;
            std::string lower = who;
            // Sprite names are in lower case: Dad asleep has "family/dad_eyes_closed". The cast
            // matters because tolower is undefined for negative char values.
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::string eyes = std::string(posture) == "Sleeping" ? "_eyes_closed" : "_eyes_open";
            EXPECT_EQ(get(opening, anchor + "/Eyes")["sprite"], "family/" + lower + eyes) << anchor;
        }
}

// The house with the family as it was before it came alive: the same
// people without their faces' parts and without Liveliness.
class LifelessHouse : public LivelinessScenario {
protected:
    std::string lifelessAssets() {
        fs::path assets = dir / "lifeless";
        fs::create_directories(assets);
        // These folders are not changed, so links will do. The target must be absolute, since a
        // relative one would be looked up from the link's own folder.
        for (const char* part : {"scenes", "data"}) fs::create_directory_symlink(fs::absolute("assets") / part, assets / part);
        fs::copy_file("assets/build_settings.json", assets / "build_settings.json");
        // The templates are copied and not linked because they are rewritten below; through a link
        // that would change the real ones.
        fs::copy("assets/templates", assets / "templates", fs::copy_options::recursive);
        for (const char* who : {"Dad", "Mom", "Teen", "Kid", "Baby"}) {
            fs::path file = assets / "templates" / (std::string(who) + ".json");
            // The stream is a temporary that closes at the end of this statement, so the same file
            // can be opened for writing further down.
            json t = json::parse(std::ifstream(file));
            json& comps = t["components"];
            // erase returns the iterator after the removed entry, so the loop steps forward only
            // when nothing was removed; otherwise it would skip an entry.
            for (auto it = comps.begin(); it != comps.end();)
                it = (*it)["type"] == "Liveliness" ? comps.erase(it) : it + 1;
            for (json& posture : t["children"]) {
                // Asking a non-const object for a missing key would add it as null and so change
                // the template, hence the test first.
                if (!posture.contains("children")) continue;
                json& parts = posture["children"];
                for (auto it = parts.begin(); it != parts.end();) {
                    std::string n = (*it)["name"];
                    it = n == "Chest" || n == "Eyes" || n == "Lips" ? parts.erase(it) : it + 1;
                }
            }
            std::ofstream(file) << t.dump(1);
        }
        // The quotes keep the path in one piece if it contains spaces.
        return "--assets '" + assets.string() + "'";
    }
};

// What the rules of the house see of an object; the dumps of the two houses
// must agree on it for every object they share.
json seen(const json& o) {
    json s;
    // Keys that are absent are left out and not filled in, so a key found in just one of the
    // houses shows up as a difference.
    for (const char* key : {"path", "activeSelf", "activeInHierarchy", "position", "localPosition", "rotation",
                            "localScale", "sortingOrder", "collider", "bounds", "posture", "sprite", "tags", "state"})
        if (o.contains(key)) s[key] = o[key];
    // Only the Character fields are taken: comparing the whole set would fail on Liveliness, which
    // just one of the houses has.
    if (o.contains("fields") && o["fields"].contains("Character")) s["character"] = o["fields"]["Character"];
    // A worn top rides with the breathing chest: which one is worn and how it
    // is drawn must agree, not where it sways to.
    const std::string path = o["path"], top = "_current_shirt";
    // Tests whether the path ends in the shirt's name. The length is checked first, since the
    // subtraction would wrap around for a shorter path.
    if (path.size() >= top.size() && path.compare(path.size() - top.size(), top.size(), top) == 0)
        for (const char* key : {"position", "localPosition", "rotation", "localScale", "bounds"}) s.erase(key);
    return s;
}

// A face part, or anything inside one (its tweens live there).
bool facePart(const std::string& path) {
    for (const char* posture : {"/Standing/", "/Sitting/", "/Sleeping/"})
        for (const char* part : {"Chest", "Eyes", "Lips"}) {
            // A match must be followed by the end of the path or a slash: "/Standing/Chest" and
            // "/Standing/Chest/X" are face parts, "/Standing/Chestnut" is not.
            std::string p = std::string(posture) + part;
            size_t at = path.find(p);
            if (at != std::string::npos && (at + p.size() == path.size() || path[at + p.size()] == '/')) return true;
        }
    return false;
}

// One long script has the dad dropped, the kid fed, the teen taken to a chair and the baby
// carried. Its places come from the opening dump, so the teen and the baby must still be where
// they began when their turn comes.
TEST_F(LifelessHouse, LivelinessChangesNothingTheHouseDecides) {
    Point teen = middle(get(opening, "Family/Teen")["collider"]);
    Point seat = at(get(opening, "Kitchen/Places/Front Chair/Seat"));
    Point baby = middle(get(opening, "Family/Baby")["collider"]);
    std::string script = "wait 0.5\n" + dropDad(320) + feedKid() + "press " + screen(teen) + "\nmove " +
                         screen({seat.x, seat.y - 20}) + " 0.6\nrelease\nwait 1\npress " + screen(baby) + "\nmove " +
                         screen({baby.x + 150, baby.y + 200}) + " 0.5\nDUMP carried\nrelease\nwait 6\n";
    const std::vector<std::string> names{"held", "dropped", "landed", "eating", "bitten", "later", "carried"};
    auto alive = playWithDumps(script, names);
    auto lifeless = playWithDumps(script, names, lifelessAssets());
    // Covers the closing dump as well as the seven asked for, as playWithDumps adds it under
    // "end".
    for (const auto& [name, want] : lifeless) {
        const json& got = alive[name];
        EXPECT_EQ(got["held"], want["held"]) << name;
        EXPECT_EQ(got["sounds"], want["sounds"]) << name;
        EXPECT_EQ(got["log"], want["log"]) << name;
        // Several objects can have the same path, so each path keeps a list in the order of the
        // dump, and the first is matched with the first.
        std::map<std::string, std::vector<json>> shown;
        for (const json& o : got["objects"])
            if (!facePart(o["path"])) shown[o["path"]].push_back(seen(o));
        size_t compared = 0;
        for (const json& o : want["objects"]) {
            // For an unknown path the map makes an empty list here, which the next check reports
            // as a missing object.
            auto& same = shown[o["path"]];
            ASSERT_FALSE(same.empty()) << name << ": " << o["path"] << " is missing";
            EXPECT_EQ(same.front(), seen(o)) << name << ": " << o["path"];
            // Takes the matched object off the list, so the next one with this path meets its own
            // counterpart.
            same.erase(same.begin());
            ++compared;
        }
        // Guards against dumps with few or no objects, for which the loop above would pass without
        // having compared much.
        EXPECT_GT(compared, 100u);
    }
}

// One person from the real template, in a world of its own.
class LivelyPerson : public ::testing::Test {
protected:
    // The lists are static, so what an earlier test left in them would mix with this person. They
    // are cleared before the template is made, as clearing them later would drop the new entries.
    // The one step lets the components start.
    LivelyPerson() {
        Character::Characters.clear();
        Mouth::AllMouths.clear();
        person = ph::SceneLoader::instantiateTemplate("Kid");
        world.step(1.0f / 60);
    }
    // Runs while the world still exists, since members are destroyed after this body. The static
    // lists and the current character are thus emptied before the person they may point to is
    // gone.
    ~LivelyPerson() override {
        Character::Characters.clear();
        Character::current = nullptr;
        Mouth::AllMouths.clear();
    }
    Character& character() { return *person->getComponent<Character>(); }
    Liveliness& face() { return *person->getComponent<Liveliness>(); }
    // Breaths begun over `seconds`: each time the chest starts to rise again.
    int breaths(ph::Transform* chest, float seconds) {
        int count = 0;
        float last = chest->localScale().y, before = last;
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            world.step(1.0f / 60);
            float now = chest->localScale().y;
            // Counts a low point: the chest was falling or still and now rises. Heights of 1.00,
            // 0.99 and 1.01 count one breath at the third. As both earlier values start equal, a
            // rise in the very first frame counts too.
            if (before >= last && now > last) ++count;
            before = last;
            last = now;
        }
        return count;
    }
    ph::World world;
    ph::GameObject* person = nullptr;
};

TEST_F(LivelyPerson, ASleeperKeepsTheEyesShutAndBreathesSlowerThanWhenStanding) {
    ASSERT_TRUE(person);
    // Each posture has a chest of its own, so both are looked up before the change and the one
    // left behind can be checked afterwards.
    ph::Transform* standingChest = character().Standing->find("Chest");
    ph::Transform* sleepingChest = character().Sleeping->find("Chest");
    ASSERT_TRUE(standingChest && sleepingChest);
    int awake = breaths(standingChest, 14.4f);  // 3.6 s a breath
    character().SetSleeping();
    // Gives the face one frame to notice the new posture before the old chest is read.
    world.step(1.0f / 60);
    EXPECT_EQ(standingChest->localScale().y, 1) << "the posture left behind is back at rest";
    int asleep = breaths(sleepingChest, 14.4f);  // 5.6 s a breath
    // 14.4 s hold four breaths of 3.6 s but only two and a half of 5.6 s. The bounds leave room
    // for a breath cut off at either end, and since both allow three, the strict comparison below
    // is needed as well.
    EXPECT_GE(awake, 3);
    EXPECT_LE(asleep, 3);
    EXPECT_LT(asleep, awake);
    EXPECT_EQ(face().eyes(), Liveliness::Eyes::Closed);
    EXPECT_EQ(face().lips(), Liveliness::Lips::Closed);
    EXPECT_GT(face().blinkCount(), 0) << "blinks were counted while awake";
}

TEST_F(LivelyPerson, OnlyTheChestAndFaceMoveNotThePostureOrItsMarks) {
    ASSERT_TRUE(person);
    ph::Transform* anchor = character().Standing;
    // Collects what must not move, with its starting position: the person, the posture and the
    // posture's children without a sprite. Children with a sprite are left out, as the face parts
    // are meant to move.
    std::vector<std::pair<ph::Transform*, ph::Vec3>> still{{&person->transform(), person->transform().position()},
                                                           {anchor, anchor->position()}};
    for (ph::Transform* mark : anchor->children())
        if (!mark->gameObject().getComponent<ph::SpriteRenderer>()) still.push_back({mark, mark->position()});
    ph::Vec3 eyes = anchor->find("Eyes")->position();
    bool faceMoved = false;
    // Eight seconds take in two whole breaths of 3.6 s, so the chest passes through its full
    // range.
    for (int i = 0; i < 8 * 60; ++i) {
        world.step(1.0f / 60);
        // One frame with the eyes away from their starting height is enough. Without this check
        // the test would also pass for a person who doesn't breathe at all.
        faceMoved |= anchor->find("Eyes")->position().y != eyes.y;
        for (auto& [t, at] : still) {
            EXPECT_EQ(t->position().x, at.x) << t->name();
            EXPECT_EQ(t->position().y, at.y) << t->name();
        }
        EXPECT_EQ(anchor->localScale().y, 1);
        EXPECT_EQ(anchor->localRotation(), 0);
    }
    EXPECT_TRUE(faceMoved) << "the face rides on the breathing chest";
}

}  // namespace
