// The media corner: the disc player's glide into the slot in a small room of
// its own, then the real living room and kids' room through the game
// binary's script runner: discs and their programmes, both televisions, the
// remote flying the helicopter to every edge, and the radio's stations.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "interaction_fixture.h"
#include "props/media_corner.h"
#include "scenario_fixture.h"

using ph::GameObject;
using ph::Vec2;
using ph::Vec3;

// ---------------------------------------------------------------- the glide into the slot

namespace {

// The name becomes part of the test's name, so it may hold only letters, digits and underscores,
// and no two cases may share one.
struct SlotCase {
    const char* name;
    float startGap;  // how far from the slot the disc starts its glide
};

class DiscGlide : public RoomTest, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(DiscGlide, ADiscLetGoOverThePlayerPlaysWhereverItStartsFrom) {
    GameObject* player = world.createObject("Player");
    // Kept inactive while it is put together, so that the machine starts only once its slot, discs
    // and television are set. Switching it on further down is what starts it.
    player->setActive(false);
    player->addComponent<ph::SpriteRenderer>()->sortingOrder = 5;
    auto* box = player->addComponent<ph::BoxCollider2D>();
    box->size = {200, 60};
    // With this offset the box reaches from -100 to 100 across and from 0 to 60 up, so the slot at
    // (0, 30), where the disc is let go, lies in its middle.
    box->offset = {0, 30};
    GameObject* slot = world.createObject("Slot", &player->transform());
    slot->transform().setPosition({0, 30, 0});
    GameObject* out = world.createObject("Out", &player->transform());
    // The outlet sits startGap to the right of the slot, which makes it the start of the glide. At
    // 0 the two coincide and there is no way left to travel.
    out->transform().setPosition({GetParam().startGap, 30, 0});
    GameObject* tv = world.createObject("TV");
    GameObject* mask = world.createObject("Mask", &tv->transform());
    GameObject* show = world.createObject("Show", &tv->transform());
    world.createObject("TV_Player", &show->transform())->addComponent<TV_Player>();
    DraggableItem* disc = item("Disc", {-400, 0, 0}, 10);

    auto* dvd = player->addComponent<DVD_Machine>();
    dvd->discIn = &slot->transform();
    dvd->discOut = &out->transform();
    dvd->Discs = {&disc->gameObject()};
    // Discs and Videos belong together by place: the first disc plays the first video. Both lists
    // have to be kept in the same order and of the same length.
    dvd->Videos = {show};
    dvd->TV_Mask = mask;
    dvd->TV = tv;
    dvd->collider = box;
    player->setActive(true);
    // Both were created active, so finding them off shows that the machine itself put them out
    // when it started.
    EXPECT_FALSE(mask->activeSelf() || show->activeSelf()) << "off until a disc plays";

    // The disc is gripped a little above its origin, carried to the slot in one move and let go
    // there in a third call. The press must come before the move, or nothing is being dragged.
    pointer({-400, 40}, true);
    pointer({0, 30}, true);
    pointer({0, 30}, false);
    EXPECT_EQ(DraggableItem::current, nullptr) << "the player took it";
    frames(120);
    EXPECT_EQ(dvd->lastDisc(), &disc->gameObject());
    EXPECT_EQ(dvd->video(), show);
    EXPECT_FALSE(disc->gameObject().activeSelf()) << "inside the player";
    // The disc becomes a child of the slot and is then switched off, so it can still be found
    // under the player although it is not seen.
    EXPECT_EQ(disc->transform().parent(), &slot->transform());
    EXPECT_TRUE(mask->activeSelf() && show->activeSelf());
    EXPECT_TRUE(dvd->TV_On);
}

// The gaps run from no distance at all, through two short ones of 4 and 8 units, to a long way of
// 150. Each must end in the same state, so a glide that waits to cover some distance first would
// hang in the short cases.
INSTANTIATE_TEST_SUITE_P(MediaCorner, DiscGlide,
                         ::testing::Values(SlotCase{"RightAtTheSlot", 0}, SlotCase{"WithinTheSettleDistance", 4},
                                           SlotCase{"WithinTheSnap", 8}, SlotCase{"FromAcrossTheCabinet", 150}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the real rooms

using scenario::centreOf;
using scenario::played;
using scenario::Point;
using scenario::positionOf;
// An object that is not in the dump counts as not shown. A check for hidden therefore does not
// prove that the path exists; the tests pair it with a check for shown on the same path.
bool shown(const json& dump, const std::string& path) {
    const json* o = dumpObject(dump, path);
    return o && (*o)["activeInHierarchy"].get<bool>();
}

const std::string kCorner = "Living Room/Media Corner/";
const std::string kPlayer = kCorner + "TV Stand/Disc Player";
const std::string kTV = kCorner + "TV Stand/Television";
const char* kDiscs[] = {"Fish Disc", "Sun Disc", "Car Disc"};
// Same order as the discs: the disc at a place in one list must bring up the show at that place in
// the other.
const char* kShows[] = {"Fish Show", "Sun Show", "Car Show"};

// Every script starts by panning from the kitchen to the living room's right
// side (camera x 2250), where neither the stairs nor the kitchen lie under
// the big remote in the bottom-right corner; `upstairs` goes on to the kids'
// room and pans there the same way.
class MediaScenario : public Scenario {
protected:
    // Dragging to the left moves the view to the right. Each drag is followed by two seconds of
    // waiting, so that the camera has come to rest before the next step uses screen positions.
    static std::string toRoom(bool upstairs) {
        std::string s = "wait 0.2\npress 1550 1050\nmove 0 1050 0.3\nrelease\nwait 2\n";
        if (upstairs) s += "tap 1560 600\nwait 2\n";
        return s + "press 1000 1050\nmove 500 1050 0.3\nrelease\nwait 2\n";
    }
    // Has to be called first in each test, as it fills in the room and camera from which all tap
    // positions are worked out. It plays only the way there; run() repeats the same way before its
    // own steps, so the positions still hold.
    void look(bool upstairs = false) {
        PlayResult r = play(toRoom(upstairs));
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        room = r.dump;
        camera = {room["camera"]["position"][0].get<float>(), room["camera"]["position"][1].get<float>()};
        ASSERT_FLOAT_EQ(std::round(camera.x), 2250);
    }
    // A missing path is noted as a failure, but an object of zeros is returned so that the reading
    // of positions can go on. It is static because the caller receives a reference to it.
    const json& at(const std::string& path) {
        const json* o = object(room, path);
        if (!o) ADD_FAILURE() << "no " << path;
        static const json none = {{"position", {0, 0, 0}}, {"collider", {{"min", {0, 0}}, {"max", {0, 0}}}},
                                  {"bounds", {{"min", {0, 0}}, {"max", {0, 0}}}}};
        return o ? *o : none;
    }
    std::string screen(Point p) const {
        std::ostringstream s;
        // The screen is 1920 by 1080 with the camera in its middle. With the camera at x 2250, a
        // point at x 2400 lies 150 to the right of it and so at 1110 on the screen. Height counts
        // upwards in both, so nothing is turned over.
        s << std::lround(p.x - camera.x + 960) << " " << std::lround(p.y - camera.y + 540);
        return s.str();
    }
    std::string middle(const std::string& path) { return screen(centreOf(at(path)["collider"])); }
    // A disc carried from where it lies and let go over the disc player.
    std::string insert(const std::string& disc) {
        // Both places come from the dump made by look(), so this suits a disc that has not been
        // moved yet. The two seconds at the end leave time for the glide into the slot and for the
        // disc before to come out.
        return "press " + middle(kCorner + disc) + "\nmove " + middle(kPlayer) + " 0.4\nrelease\nwait 2\n";
    }
    // The value of upstairs must be the one given to look(), or the taps would be meant for the
    // other room.
    PlayResult run(const std::string& steps, bool upstairs = false) {
        std::string script = toRoom(upstairs) + steps;
        // Steps write DIR where the test's own folder belongs, and each one is replaced in turn.
        // No object or file named in a step may contain those three capitals.
        for (size_t p; (p = script.find("DIR")) != std::string::npos;) script.replace(p, 3, dir.string());
        return play(script);
    }
    json dumpAt(const std::string& name) { return json::parse(std::ifstream(dir / name)); }

    json room;
    Point camera;
};

}  // namespace

TEST_F(MediaScenario, EachDiscShowsItsOwnProgrammeAndPushesOutTheOneBefore) {
    look();
    // Taken from the room before any disc is played, as the fixed point from which the places of
    // the pushed-out discs are measured.
    const float outX = positionOf(at(kPlayer + "/Disc Out")).x;
    std::string steps;
    // All three discs go in during a single run, one after the other, because pushing out the disc
    // before needs the state that the last one left.
    for (int i = 0; i < 3; ++i)
        steps += insert(kDiscs[i]) + "dump DIR/disc" + std::to_string(i) + ".json\n";
    PlayResult r = run(steps);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kDiscs[i]);
        json d = dumpAt("disc" + std::to_string(i) + ".json");
        const json& dvd = (*object(d, kPlayer))["fields"]["DVD_Machine"];
        EXPECT_EQ(dvd["currentVideo"], kTV + "/" + kShows[i]);
        EXPECT_EQ(dvd["LastDisc"], kPlayer + "/Slot/" + kDiscs[i]);
        EXPECT_EQ(dvd["TV_On"], true);
        EXPECT_TRUE(shown(d, kTV + "/Screen Light"));
        // Exactly one show may be on, so the two others are checked as well: a new programme has
        // to put out the old one.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(shown(d, kTV + "/" + kShows[k]), k == i) << kShows[k];
        EXPECT_FALSE(shown(d, kPlayer + "/Slot/" + kDiscs[i])) << "the playing disc is inside the player";
        // Sounds add up over the run, so the third dump must count three, one for each disc
        // inserted so far.
        EXPECT_EQ(played(d, "disc_in"), i + 1);
        if (i == 0) continue;
        // The disc before comes back out, laid 50 units along per place in the list, onto the floor.
        const json* before = object(d, "Living Room/Floor Front/" + std::string(kDiscs[i - 1]));
        ASSERT_TRUE(before) << "the disc before lies on the floor";
        EXPECT_TRUE((*before)["activeSelf"].get<bool>());
        // The second disc pushes out the fish disc, which lies at the outlet itself; the third
        // pushes out the sun disc, which lies 50 further along. Half a unit is allowed for
        // settling.
        EXPECT_NEAR(positionOf(*before).x, outX + 50 * (i - 1), 0.5);
        EXPECT_NEAR(positionOf(*before).y, positionOf(at("Living Room/Floor Front")).y, 0.5);
    }
    EXPECT_TRUE(shown(dumpAt("disc0.json"), kCorner + "TV Heart/Heart")) << "a disc played is a caring act";
}

TEST_F(MediaScenario, TheTelevisionSwitchesOffAndOnOnceADiscPlays) {
    look();
    const std::string tapTV = "tap " + middle(kTV) + "\nwait 0.3\n";
    // The same tap stands three times: before any disc it does nothing, after the disc it switches
    // off, and the last switches on again. That last state is read from the dump at the end of the
    // run.
    PlayResult r = run(tapTV + "dump DIR/before.json\n" + insert("Sun Disc") + tapTV + "dump DIR/off.json\n" + tapTV);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    json before = dumpAt("before.json"), off = dumpAt("off.json");
    EXPECT_FALSE(shown(before, kTV + "/Screen Light")) << "no disc yet: a tap does nothing";
    EXPECT_EQ((*object(before, kPlayer))["fields"]["DVD_Machine"]["TV_On"], false);
    EXPECT_FALSE(shown(off, kTV + "/Screen Light"));
    EXPECT_FALSE(shown(off, kTV + "/Sun Show"));
    EXPECT_EQ((*object(off, kPlayer))["fields"]["DVD_Machine"]["TV_On"], false);
    EXPECT_TRUE(shown(r.dump, kTV + "/Screen Light"));
    EXPECT_TRUE(shown(r.dump, kTV + "/Sun Show")) << "on again with the same programme";
    EXPECT_EQ((*object(r.dump, kPlayer))["fields"]["DVD_Machine"]["TV_On"], true);
}

TEST_F(MediaScenario, TheKidsRoomTelevisionSwitchesItsChannelOnWithAHeartAndOff) {
    look(true);
    const std::string little = "Kids Room/Little TV";
    const std::string tap = "tap " + middle(little) + "\nwait 0.8\n";
    // The first tap is dumped while the channel is on, the second is judged by the final dump. The
    // sound must still count one there, which is how the silence of switching off is seen.
    PlayResult r = run(tap + "dump DIR/on.json\n" + tap, true);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    json on = dumpAt("on.json");
    EXPECT_TRUE(shown(on, little + "/Channel"));
    EXPECT_EQ((*object(on, little))["fields"]["PlayTV_SD"]["TV_On"], true);
    EXPECT_TRUE(shown(on, "Kids Room/Little TV Heart/Heart"));
    EXPECT_EQ(played(on, "tv_on"), 1);
    EXPECT_FALSE(shown(r.dump, little + "/Channel"));
    EXPECT_EQ(played(r.dump, "tv_on"), 1) << "switching off is silent";
}

TEST_F(MediaScenario, TheRemoteFliesTheHelicopterToEachEdgeAndItLandsWhenLeftAlone) {
    look();
    const std::string remote = kCorner + "Remote Control";
    // The big remote stands 30 units in from the screen's bottom-right corner.
    auto button = [&](const std::string& name) {
        // Hidden at scale 0 in the first dump: the buttons' own offsets say where they will be.
        const json& p = at(remote + "/Big Remote/" + name)["localPosition"];
        // A button 100 left of and 80 above the remote's origin comes out at 1790, 110 on the
        // screen: 1920 less 30 less 100, and 30 plus 80. This holds because the remote stands at
        // full scale once it is zoomed in, which is checked further down.
        Point shownAt{camera.x + 960 - 30 + p[0].get<float>(), camera.y - 540 + 30 + p[1].get<float>()};
        return screen(shownAt);
    };
    struct Flight {
        const char* button;
        float seconds;
    };
    // Up from the floor, right across the screen, down, then left across it:
    // each held past the remote's five idle seconds.
    const Flight flights[] = {{"Up", 5.5f}, {"Right", 8}, {"Down", 5.5f}, {"Left", 8}};
    std::string steps = "tap " + middle(kCorner + "TV Stand/Remote") + "\nwait 0.5\ndump DIR/zoomed.json\n";
    for (const Flight& f : flights)
        steps += "press " + button(f.button) + "\nwait " + std::to_string(f.seconds) + "\ndump DIR/" + f.button +
                 ".json\nrelease\n";
    // The wait of four seconds stays under the five idle seconds and the two after it go past
    // them, so one dump sees the remote still up and the final one sees it gone.
    steps += "wait 4\ndump DIR/idle.json\nwait 2\n";
    PlayResult r = run(steps);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;

    json zoomed = dumpAt("zoomed.json");
    const json* big = object(zoomed, remote + "/Big Remote");
    ASSERT_TRUE(big);
    EXPECT_TRUE((*big)["activeSelf"].get<bool>());
    EXPECT_FLOAT_EQ((*big)["localScale"][0].get<float>(), 1);
    EXPECT_NEAR(positionOf(*big).x, camera.x + 960 - 30, 0.5);
    EXPECT_NEAR(positionOf(*big).y, camera.y - 540 + 30, 0.5);
    EXPECT_EQ(played(zoomed, "heli_takeoff"), 1);

    // The edges of the view in room units. With the camera at x 2250 they lie at 1290 and 3210.
    const float top = camera.y + 540, bottom = camera.y - 540, left = camera.x - 960, right = camera.x + 960;
    // Looked up by name, because its path changes with the parent it hangs from. If there is none,
    // the empty value is no object and the check after the call stops the test.
    auto heliBounds = [](const json& d) {
        for (const json& o : d["objects"])
            if (o["name"] == "Helicopter") return o["bounds"];
        return json();
    };
    struct Edge {
        const char* dump;
        int axis;     // 0: x, 1: y
        bool isMax;   // the side of the picture that meets the edge
        float edge;
    };
    for (Edge e : {Edge{"Up", 1, true, top}, Edge{"Right", 0, true, right}, Edge{"Down", 1, false, bottom},
                   Edge{"Left", 0, false, left}}) {
        SCOPED_TRACE(e.dump);
        json d = dumpAt(std::string(e.dump) + ".json");
        json b = heliBounds(d);
        ASSERT_TRUE(b.is_object());
        // The edge of the picture is compared, not its centre: flying up, the top of the bounds
        // must meet the top of the view. One unit is allowed for falling short, but only a
        // hundredth for passing an edge.
        EXPECT_NEAR(b[e.isMax ? "max" : "min"][e.axis].get<float>(), e.edge, 1.0f) << "flown up to the edge";
        EXPECT_GE(b["min"][0].get<float>(), left - 0.01f) << "and never past one";
        EXPECT_LE(b["max"][0].get<float>(), right + 0.01f);
        EXPECT_GE(b["min"][1].get<float>(), bottom - 0.01f);
        EXPECT_LE(b["max"][1].get<float>(), top + 0.01f);
        EXPECT_TRUE(shown(d, remote + "/Big Remote")) << "a held arrow keeps the remote up";
    }
    EXPECT_TRUE(shown(dumpAt("idle.json"), remote + "/Big Remote")) << "four seconds after the last arrow";
    EXPECT_FALSE(shown(r.dump, remote + "/Big Remote")) << "gone five seconds after it";
    const json* heli = nullptr;
    for (const json& o : r.dump["objects"])
        if (o["name"] == "Helicopter") heli = &o;
    ASSERT_TRUE(heli);
    EXPECT_EQ((*heli)["animator"], "Off");
    EXPECT_EQ((*heli)["path"], "Living Room/Floor Front/Helicopter") << "landed on the floor below it";
    // Four flights with short pauses between them are a single trip: the landing sound comes once,
    // after the remote has been left alone.
    EXPECT_EQ(played(r.dump, "heli_land"), 1);
}

TEST_F(MediaScenario, TheRadioStepsThroughItsStationsAndOff) {
    look(true);
    const std::string tap = "tap " + middle("Kids Room/Radio") + "\n";
    // On and off again within a second: no station. Then on, off, four times.
    std::string steps = tap + "wait 0.5\n" + tap + "wait 1\ndump DIR/quick.json\n";
    // Four rounds for three stations, so that the last one shows the return to the first. Each
    // round waits a second and a half before its dump, long enough for the station to come on.
    for (int i = 0; i < 4; ++i)
        steps += tap + "wait 1.5\ndump DIR/on" + std::to_string(i) + ".json\n" + tap + "wait 0.3\n";
    PlayResult r = run(steps, true);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    json quick = dumpAt("quick.json");
    // The second tap came after half a second, and no station may start in the second that
    // follows. The click of switching on is still heard once.
    for (int s = 1; s <= 3; ++s) EXPECT_EQ(played(quick, "radio_station_" + std::to_string(s)), 0);
    EXPECT_EQ(played(quick, "radio_on"), 1);
    const char* stations[] = {"radio_station_1", "radio_station_2", "radio_station_3", "radio_station_1"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        json d = dumpAt("on" + std::to_string(i) + ".json");
        // The station has to be the latest sound of all. That the first round gives station 1 also
        // shows that the quick on and off before it used up no station.
        EXPECT_EQ(d["sounds"].back(), stations[i]) << "each switch-on tunes the next station";
        EXPECT_EQ((*object(d, "Kids Room/Radio"))["fields"]["Radio"]["Playing"], true);
        EXPECT_TRUE(shown(d, "Kids Room/Radio/Notes"));
    }
    EXPECT_EQ((*object(r.dump, "Kids Room/Radio"))["fields"]["Radio"]["Playing"], false);
    EXPECT_FALSE(shown(r.dump, "Kids Room/Radio/Notes"));
    // The index starts from 0 and moves on with each station tuned, going round after three: 1, 2,
    // 0, 1. After four stations it therefore stands at 1.
    EXPECT_EQ((*object(r.dump, "Kids Room/Radio"))["fields"]["Radio"]["index"], 1);
}
