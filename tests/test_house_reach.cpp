// Every place of the house where a child can put something: for each drop
// region and each place for people found in the loaded play scene, a cup or a
// person is put there through the script runner; a press on the middle of its
// picture must take it back, and it must be drawn in front of whatever it
// overlaps that stands behind it (farther up the room) or that it was put on.
// A whole floor is seen at once on a very wide screen, so no panning is
// needed; the upper floor is reached by a tap on the stairs, and its people
// are tapped in from the family picker.
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "house_scenario.h"

namespace {
using namespace scenario;

const char* const kSortingLayers[] = {"Background", "Default", "Furniture", "Items", "Characters", "Foreground"};

int layerIndex(const json& o) {
    const json& f = o["fields"]["SpriteRenderer"];
    std::string name = f.contains("sortingLayer") ? f["sortingLayer"].get<std::string>() : "Default";
    for (int i = 0; i < 6; ++i)
        if (name == kSortingLayers[i]) return i;
    return 1;
}

// Whether `a` is drawn after (in front of) `b`; ties go to `a` being behind.
bool drawnInFront(const json& a, const json& b) {
    if (layerIndex(a) != layerIndex(b)) return layerIndex(a) > layerIndex(b);
    if (a["sortingOrder"] != b["sortingOrder"]) return a["sortingOrder"].get<int>() > b["sortingOrder"].get<int>();
    return a["position"][2].get<float>() < b["position"][2].get<float>();
}

// A heart that pops up over a person and a blanket drawn over a sleeper are
// meant to be in front.
bool shown(const json& o) {
    const std::string path = o["path"];
    if (path.find("/Hearts/") != std::string::npos || o["name"] == "Blanket") return false;
    return o["activeInHierarchy"].get<bool>() && o.contains("sprite") && o["sprite"] != "" &&
           o["sprite"] != "common/region" && o["alpha"].get<float>() > 0.01f;
}

bool overlaps(const json& a, const json& b, float margin) {
    return a["min"][0].get<float>() + margin < b["max"][0].get<float>() &&
           b["min"][0].get<float>() + margin < a["max"][0].get<float>() &&
           a["min"][1].get<float>() + margin < b["max"][1].get<float>() &&
           b["min"][1].get<float>() + margin < a["max"][1].get<float>();
}

bool under(const std::string& path, const std::string& root) { return path == root || path.rfind(root + "/", 0) == 0; }

class HouseReach : public HouseScenario {
protected:
    HouseReach() { openingArgs = "--screen 7680x1080"; }

    PlayResult run(const std::string& script) { return play(script, openingArgs); }

    // A floor of the house: how the script gets there from the opening, and a
    // thing of that floor to put down.
    struct Floor {
        std::string name, script, item;
    };
    std::vector<Floor> floors() {
        std::string stairs = "tap " + screen(colliderCentre(at("Living Room/Stairs Up"))) + "\nwait 2\n";
        return {{"ground floor", "", "Kitchen/Shelf/Shelf Top/Cup"}, {"upper floor", stairs, "Playroom/Floor Front/Ball"}};
    }
    // Takes what is at `from` to `to`, low along the front of the room, so the
    // way there never crosses the stairs (which would take it to the other floor).
    std::string carry(Point from, Point to) const {
        float low = cameraY - 500;
        return "press " + screen(from) + "\nmove " + screen({from.x, low}) + " 0.15\nmove " + screen({to.x, low}) +
               " 0.3\nmove " + screen(to) + " 0.2\n";
    }
    // Looks at the floor the script leads to as if the house opened there.
    void openAt(const std::string& script) {
        PlayResult r = run(script + "wait 0.1\n");
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        opening = r.dump;
        cameraX = opening["camera"]["position"][0].get<float>();
        cameraY = opening["camera"]["position"][1].get<float>();
    }
    // Taps `who` in from the family picker (its buttons where the opening
    // showed them), for a floor where nobody stands at the start.
    std::string tapIn(const json& first, const std::string& who) {
        auto screenOf = [](const json& o) {
            return std::to_string(std::lround(o["screen"][0].get<float>())) + " " +
                   std::to_string(std::lround(o["screen"][1].get<float>()));
        };
        return "tap " + screenOf(in(first, "UI/FamilyButton")) + "\nwait 0.6\ntap " +
               screenOf(in(first, pickerButton(who))) + "\nwait 1.5\n";
    }

    // Where a thing stands in the room's depth: the foot of the outermost
    // picture it belongs to (the furniture under the region it rests on, a
    // person's body), regions and groups without pictures left out. Higher
    // feet stand farther back.
    static float foot(const json& dump, std::string path) {
        float y = 0;
        for (; !path.empty(); path = path.find('/') == std::string::npos ? "" : path.substr(0, path.rfind('/'))) {
            const json* o = dumpObject(dump, path);
            if (o && o->contains("sprite") && !(*o)["fields"].contains("DropRegions"))
                y = (*o)["bounds"]["min"][1].get<float>();
        }
        return y;
    }
    // Whether `path` rests on a region of `base` (a bottle on the high chair's
    // tray) rather than being part of it.
    static bool resting(const json& dump, std::string path, const std::string& base) {
        for (; path.size() > base.size(); path = path.substr(0, path.rfind('/'))) {
            const json* o = dumpObject(dump, path);
            if (o && (*o)["fields"].contains("DropRegions")) return true;
        }
        return false;
    }
    // The picture `put` (a path in `dump`) is drawn in front of every shown
    // picture it overlaps that stands farther back, or that belongs to `base`.
    void expectInFront(const json& dump, const std::string& put, const std::string& base) {
        const json& mine = in(dump, put);
        std::string owner = put.substr(0, put.rfind('/'));
        float myFoot = foot(dump, put);
        for (const json& o : dump["objects"]) {
            std::string path = o["path"];
            if (!shown(o) || under(path, owner) || !overlaps(o["bounds"], mine["bounds"], 2)) continue;
            bool behind =
                foot(dump, path) > myFoot + 1 || (!base.empty() && under(path, base) && !resting(dump, path, base));
            if (behind) {
                EXPECT_TRUE(drawnInFront(mine, o)) << put << " (order " << mine["sortingOrder"] << ") is drawn behind "
                                                   << path << " (order " << o["sortingOrder"] << ")";
            }
        }
    }
    // The middle of what shows of a picture: its box less what is drawn in
    // front of it right across its width, from below or from above. The
    // picture's own parts (a person's breathing chest and face) are part of
    // what shows.
    static Point visibleMiddle(const json& dump, const json& mine) {
        float lo = mine["bounds"]["min"][1].get<float>(), hi = mine["bounds"]["max"][1].get<float>();
        float left = mine["bounds"]["min"][0].get<float>(), right = mine["bounds"]["max"][0].get<float>();
        for (const json& o : dump["objects"]) {
            if (!shown(o) || !overlaps(o["bounds"], mine["bounds"], 0) || !drawnInFront(o, mine)) continue;
            // Its own parts (the clothes a person wears) are part of what shows.
            if (o["path"] != mine["path"] && under(o["path"], mine["path"])) continue;
            const json& b = o["bounds"];
            if (b["min"][0].get<float>() > left || b["max"][0].get<float>() < right) continue;
            if (b["min"][1].get<float>() <= lo)
                lo = std::max(lo, b["max"][1].get<float>());
            else if (b["max"][1].get<float>() >= hi)
                hi = std::min(hi, b["min"][1].get<float>());
        }
        return {(left + right) / 2, (lo + hi) / 2};
    }
    // Furniture that takes a person over keeps them where it put them: their
    // own place is their target, and they are at the place.
    static bool putThere(const json& person, const json& place) {
        const json& t = person["fields"]["Character"]["target"];
        Point a = worldPosition(person), b = worldPosition(place);
        return t == person["path"] && std::abs(a.x - b.x) < 1 && std::abs(a.y - b.y) < 1;
    }
    static bool onAnItem(const json& dump, std::string path) {
        while (path.find('/') != std::string::npos) {
            path = path.substr(0, path.rfind('/'));
            const json* o = dumpObject(dump, path);
            if (o && (*o)["fields"].contains("DraggableItem")) return true;
        }
        return false;
    }
    // Whether a press at p would meet something of the opening scene first.
    bool clear(Point p) {
        for (const json& o : opening["objects"]) {
            if (!o["activeInHierarchy"].get<bool>() || !o.contains("collider") || o["layer"] == "Drop") continue;
            const json& c = o["collider"];
            if (p.x >= c["min"][0].get<float>() && p.x <= c["max"][0].get<float>() && p.y >= c["min"][1].get<float>() &&
                p.y <= c["max"][1].get<float>())
                return false;
        }
        return true;
    }
    // Whether a world point is on the floor in view (other floors are
    // reached by the stairs and are not this test's concern).
    bool inView(Point p) const {
        float half = opening["camera"]["size"].get<float>(), y = opening["camera"]["position"][1].get<float>();
        float halfW = screenW / 2 / pixelsPerUnit;
        return std::abs(p.y - y) < half && std::abs(p.x - cameraX) < halfW;
    }
    // The part of the view left of the family panel, in world x.
    float panelLeft() {
        float x = at(picker())["screen"][0].get<float>() - 160;
        return (x - screenW / 2) / pixelsPerUnit + cameraX;
    }
};

}  // namespace

TEST_F(HouseReach, AThingPutOnAnyRegionIsTakenBackByAPressOnItAndDrawnInFrontOfWhatIsBehindIt) {
    for (const Floor& floor : floors()) {
        SCOPED_TRACE(floor.name);
        openAt(floor.script);
        const json cup = at(floor.item);
        const std::string cupName = cup["name"];
        int tried = 0;
        for (const json& region : opening["objects"]) {
            if (!region["fields"].contains("DropRegions") || !region["activeInHierarchy"].get<bool>()) continue;
            if (region["tag"] == "Character Only" || !inView(worldPosition(region))) continue;
            // A block's own region stacks blocks only: nothing else rests on an item.
            if (onAnItem(opening, region["path"])) continue;
            // A shelf behind a shut door takes nothing until the door opens.
            if (!region["fields"]["DropRegions"].value("IsEnabled", true)) continue;
            std::string path = region["path"];
            SCOPED_TRACE(path);
            ++tried;
            float left = region["collider"]["min"][0].get<float>(),
                  right = std::min(region["collider"]["max"][0].get<float>(), panelLeft());
            // Along the region, a spot where nothing else would take the cup first.
            float height = cup["bounds"]["max"][1].get<float>() - cup["bounds"]["min"][1].get<float>();
            Point spot{(left + right) / 2, worldPosition(region).y + 12};
            for (float f : {0.5f, 0.35f, 0.65f, 0.2f, 0.8f, 0.1f, 0.9f}) {
                Point p{left + (right - left) * f, worldPosition(region).y + 12};
                if (clear({p.x, p.y + height / 2})) {
                    spot = p;
                    break;
                }
            }
            std::string put = floor.script + "wait 0.2\n" + carry(pictureCentre(cup), spot) + "release\nwait 1.5\n";
            PlayResult landed = run(put);
            ASSERT_EQ(landed.exitCode, 0) << landed.stderrText;
            const json* c = named(landed.dump, cupName);
            ASSERT_TRUE(c);
            std::string at = (*c)["path"];
            EXPECT_EQ(at.substr(0, at.rfind('/')), path) << cupName << " rests on the region";
            std::string base = path.substr(0, path.rfind('/'));
            const json* furniture = object(opening, base);
            expectInFront(landed.dump, at, furniture && furniture->contains("sprite") ? base : "");

            PlayResult taken = run(put + "press " + screen(visibleMiddle(landed.dump, *c)) + "\nframes 2\n");
            ASSERT_EQ(taken.exitCode, 0) << taken.stderrText;
            EXPECT_EQ(taken.dump["held"]["item"], floor.item) << "a press on the middle of " << cupName << " takes it";
        }
        EXPECT_GT(tried, 0);
    }
}

TEST_F(HouseReach, APersonPutOnAnyPlaceIsTakenBackByAPressOnThemAndDrawnInFrontOfWhatIsBehindThem) {
    const std::map<std::string, std::string> byAge = {
        {"Grownup", "Dad"}, {"Teen", "Teen"}, {"Kid", "Kid"}, {"Baby", "Baby"}};
    const json first = opening;
    for (const Floor& floor : floors()) {
        SCOPED_TRACE(floor.name);
        openAt(floor.script);
        int tried = 0;
        for (const json& place : opening["objects"]) {
            std::string path = place["path"];
            bool seat = place["fields"].contains("CharacterInteractable");
            bool spot = place["fields"].contains("DropRegions") && place["tag"] == "Character Only";
            if ((!seat && !spot) || !place["activeInHierarchy"].get<bool>() || !inView(worldPosition(place))) continue;
            SCOPED_TRACE(path);
            ++tried;
            std::string who = "Kid";
            // The furniture a seat belongs to may have its own say: a bed
            // seats whoever it does not take on its edge; a slide sends
            // whoever is put on top down its chute.
            const json* owner = object(opening, path.substr(0, path.rfind('/')));
            const json* bed = owner && (*owner)["fields"].contains("Bed") ? &(*owner)["fields"]["Bed"] : nullptr;
            bool slides = false;  // the slide's top is a seat of the garden's places, the slide beside it
            for (const json& o : opening["objects"])
                if (o["fields"].contains("Slide") && overlaps(o["bounds"], place["bounds"], 0)) slides = true;
            if (seat) {
                const json& ages = place["fields"]["CharacterInteractable"]["SupportedAges"];
                if (ages.empty()) continue;
                // The smallest who may sit there, so no other place is reached on the way.
                for (const char* age : {"Grownup", "Teen", "Kid", "Baby"})
                    if (std::find(ages.begin(), ages.end(), age) != ages.end() &&
                        (!bed || std::find((*bed)["SupportedAges"].begin(), (*bed)["SupportedAges"].end(), age) !=
                                     (*bed)["SupportedAges"].end()))
                        who = byAge.at(age);
            }
            // A place someone already stands on is tried with that person.
            Point loc = worldPosition(place);
            for (const char* name : {"Dad", "Mom", "Teen", "Kid", "Baby"}) {
                const json* p = object(opening, std::string("Family/") + name);
                if (p && std::abs(worldPosition(*p).x - loc.x) < 1 && std::abs(worldPosition(*p).y - loc.y) < 1)
                    who = name;
            }
            // Where nobody stood at the start, the person is tapped in first.
            std::string start = floor.script;
            json here = opening;
            if (!object(opening, "Family/" + who) || !inView(worldPosition(at("Family/" + who)))) {
                start += tapIn(first, who);
                PlayResult tapped = run(start + "wait 0.1\n");
                ASSERT_EQ(tapped.exitCode, 0) << tapped.stderrText;
                here = tapped.dump;
            }
            const json* found = named(here, who);
            ASSERT_TRUE(found && inView(worldPosition(*found))) << who << " is in view";
            const json person = *found;
            Point grab = visibleMiddle(here, in(here, std::string(person["path"]) + "/Standing"));
            Point p = worldPosition(place);
            // Held by the middle, the person's middle goes over the place (for a
            // spot on the floor, the feet on it).
            // A bed takes whoever's feet it holds: there the feet go over it.
            bool byFeet = !seat || bed || place["fields"].contains("Bed");
            Point to = byFeet ? Point{p.x, p.y + (grab.y - worldPosition(person).y)} : p;
            // A place beside another is reached from the side away from it.
            std::string put;
            PlayResult landed;
            const json* body = nullptr;
            for (float dx : {0.0f, -40.0f, 40.0f, -80.0f, 80.0f}) {
                put = start + "wait 0.2\n" + carry(grab, {to.x + dx, to.y}) + "release\nwait 2\n";
                landed = run(put);
                ASSERT_EQ(landed.exitCode, 0) << landed.stderrText;
                body = named(landed.dump, who);
                ASSERT_TRUE(body);
                const json& t = (*body)["fields"]["Character"]["target"];
                if (!seat || slides || (t.is_string() && under(t.get<std::string>(), path)) || putThere(*body, place))
                    break;
            }
            std::string at = (*body)["path"];
            std::string posture = (*body)["posture"];
            std::string picture = at + "/" + posture;
            if (seat && !slides) {
                const json& t = (*body)["fields"]["Character"]["target"];
                std::string target = t.is_string() ? t.get<std::string>() : "nowhere";
                EXPECT_TRUE(under(target, path) || target == path || putThere(*body, place)) << who << " went to " << target;
            }
            // A seat's furniture is what the person was put on.
            std::string base = path.substr(0, path.rfind('/'));
            const json* furniture = object(opening, base);
            expectInFront(landed.dump, picture, seat && furniture && furniture->contains("sprite") ? base : "");

            PlayResult taken =
                run(put + "press " + screen(visibleMiddle(landed.dump, in(landed.dump, picture))) + "\nframes 2\n");
            ASSERT_EQ(taken.exitCode, 0) << taken.stderrText;
            EXPECT_EQ(taken.dump["held"]["character"], who) << "a press on the middle of " << who << " takes them";
        }
        EXPECT_GT(tried, 0);
    }
}

TEST_F(HouseReach, ACupLetGoOnTheFloorBeforeTheBedStaysInSight) {
    const json& bed = at("Living Room/Places/Bed");
    const json& cup = at("Kitchen/Shelf/Shelf Top/Cup");
    Point before{(bed["bounds"]["min"][0].get<float>() + bed["bounds"]["max"][0].get<float>()) / 2,
                 worldPosition(at("Living Room/Floor Front")).y + 80};
    PlayResult r = run("wait 0.2\n" + carry(pictureCentre(cup), before) + "release\nwait 1.5\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(object(r.dump, "Living Room/Floor Front/Cup"));
    expectInFront(r.dump, "Living Room/Floor Front/Cup", "");
    EXPECT_TRUE(drawnInFront(in(r.dump, "Living Room/Floor Front/Cup"), in(r.dump, "Living Room/Places/Bed")));
}

// Furniture that only shows takes no press: a press there pans the house, and
// never lands on a picture that does nothing. A thing answers a press through
// a component of its own or one that names it (a stove's knobs). Both floors
// are in the scene.
TEST_F(HouseReach, WhatOnlyShowsCarriesNoColliderAPressCouldMeet) {
    const std::set<std::string> showing = {"SpriteRenderer", "Animator"};
    std::set<std::string> named;
    std::function<void(const json&)> collect = [&](const json& v) {
        if (v.is_string()) named.insert(v.get<std::string>());
        if (v.is_array() || v.is_object())
            for (const json& e : v) collect(e);
    };
    for (const json& o : opening["objects"]) collect(o["fields"]);
    for (const json& o : opening["objects"]) {
        if (!o.contains("collider") || o["layer"] == "Drop" || o["layer"] == "UI") continue;
        bool answers = named.count(o["path"].get<std::string>()) > 0, pressable = false;
        for (const auto& [type, fields] : o["fields"].items()) {
            bool collider = type.find("Collider2D") != std::string::npos;
            if (collider && !fields.value("isTrigger", false)) pressable = true;  // a press passes through triggers
            if (!collider && !showing.count(type)) answers = true;
        }
        if (!pressable) continue;
        EXPECT_TRUE(answers) << o["path"] << " only shows, yet a press meets its collider";
    }
}
