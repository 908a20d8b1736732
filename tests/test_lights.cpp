// Room lighting: switches, the two room masks, the curtain mask and curtains,
// and the alarm clock, in a small room of their own.
#include <cmath>

#include "core/scene_helpers.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "interaction_fixture.h"
#include "props/lights.h"
#include "scenario_fixture.h"

using ::testing::ElementsAre;
using ph::GameObject;
using ph::Vec2;

namespace {

// Runs room-light parts in two ways. The first tests build switches, masks, curtains and a clock
// in a small world, tap or drag on them with the pointer, and read back which overlays show, how
// dark a mask is and which clips were logged. The later ones play scripts through the game and
// read the same things from JSON dumps of the house. In the small world a tapped object is made
// inactive, given its fields and activated last, so a component never wakes half filled. The audio
// log, the current curtain and the current item are static, so they are reset for the next test.
class LightsTest : public RoomTest {
protected:
    LightsTest() {
        ph::Audio::useSilent();
        ph::Audio::clearLog();
        Curtain::current = nullptr;
    }
    // Overlays hang under the room's root, unlike the tappable objects, which stand at the top of
    // the world. They start shown, so a test that needs one hidden at the start must switch it off
    // itself.
    GameObject* overlay(const std::string& name) { return world.createObject(name, &roomRoot()->transform()); }
    // A tappable object whose components are filled in before it wakes.
    GameObject* asleep(const std::string& name, Vec2 at, Vec2 size = {80, 80}) {
        // The caller must finish with setActive(true). Until then the object stays off, so the
        // rest of its fields, such as links to other objects, can still be set in any order.
        GameObject* g = world.createObject(name);
        g->setActive(false);
        g->transform().setPosition({at.x, at.y, 0});
        g->addComponent<ph::BoxCollider2D>()->size = size;
        return g;
    }
    // Press and release at the same point, so no press is left held for the next pointer call to
    // turn into a drag.
    void tap(Vec2 at) {
        pointer(at, true);
        pointer(at, false);
    }
    // The clip's name also serves as the object's name. A Transform is returned because that is
    // what the sound fields of the switches and the clock take, and the clip's name is what later
    // turns up in the played log.
    ph::Transform* sound(const std::string& clip) {
        GameObject* g = world.createObject(clip);
        g->addComponent<ph::AudioSource>()->clip = clip;
        return &g->transform();
    }
};

// Reads the object's own flag and not its parents', so a picture under a hidden parent would still
// count as shown.
bool shown(const GameObject* g) { return g->activeSelf(); }

// ---------------------------------------------------------------- room masks

struct MaskCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    bool lightOn, lampOn;  // starting state from the scene
    std::string steps;     // 'L' toggles the ceiling light, 'P' the lamp
    char expected;         // the one overlay shown: 'D'ark, 'L'it, 'P' lamp
};

// The fixture is already a test class, so the parameter comes in through the interface; deriving
// from TestWithParam as well would bring in a second Test base.
class MaskTable : public LightsTest, public ::testing::WithParamInterface<MaskCase> {};

// Each row is played on the mask with a lamp and, where no lamp is involved, on the one-light mask
// too. Take "PLP" from darkness: P shows the lamp's look, L covers it with the lit one, and the
// second P puts the lamp out underneath, so 'L' is still expected.
TEST_P(MaskTable, ExactlyTheRightOverlayIsShown) {
    const MaskCase& c = GetParam();
    GameObject* dark = overlay("Dark");
    GameObject* lit = overlay("Lit");
    GameObject* lamp = overlay("Lamp");
    // The scene may leave every overlay shown: creation sorts them out.
    GameObject* g = asleep("Mask", {0, 0});
    char shownNow = 0;
    // The one-light mask has no lamp to set or toggle, so a row that starts with the lamp on, or
    // touches it in its steps, can't be played on it.
    if (c.steps.find('P') == std::string::npos && !c.lampOn) {
        // Every case without a lamp also holds for the one-light room.
        GameObject* g1 = asleep("Mask1", {0, 0});
        GameObject* dark1 = overlay("Dark1");
        GameObject* lit1 = overlay("Lit1");
        auto* m1 = g1->addComponent<Masking_OneLight>();
        m1->AmbientLight = dark1;
        m1->RoomLight = lit1;
        m1->RoomLightOn = c.lightOn;
        g1->setActive(true);
        // Counting the steps is enough here, since rows with a 'P' were kept out and each
        // remaining step is an 'L'. "LL" toggles twice and ends dark, as it began.
        for (size_t i = 0; i < c.steps.size(); ++i) m1->TurnRoomLightOn(nullptr);
        // Two bools that differ mean one overlay is on and the other off. Equal values would mean
        // a room with both looks or with none.
        EXPECT_NE(shown(dark1), shown(lit1)) << "exactly one overlay";
        EXPECT_EQ(shown(lit1) ? 'L' : 'D', c.expected) << "one light";
        // The flag has to agree with the picture, so a mask that swaps overlays but forgets its
        // state fails here.
        EXPECT_EQ(m1->RoomLightOn, c.expected == 'L');
    }
    auto* m = g->addComponent<Masking_OneLightOneLamp>();
    m->AmbientLight = dark;
    m->RoomLight = lit;
    m->RoomLamp = lamp;
    m->RoomLightOn = c.lightOn;
    m->RoomLampOn = c.lampOn;
    g->setActive(true);
    for (char s : c.steps) {
        // The ceiling light is toggled by a direct call and the lamp by its method's name, so both
        // ways in are exercised. The cast gives the null argument the type Transform*, which a
        // bare nullptr would not have.
        if (s == 'L') m->TurnRoomLightOn(nullptr);
        else g->sendMessage("TurnRoomLampOn", static_cast<ph::Transform*>(nullptr), true);
    }
    // Adding the bools counts the overlays shown. This check must stand beside the next one, which
    // picks the first match and would not notice a second overlay left on.
    EXPECT_EQ(shown(dark) + shown(lit) + shown(lamp), 1) << "exactly one overlay";
    shownNow = shown(lit) ? 'L' : shown(lamp) ? 'P' : 'D';
    EXPECT_EQ(shownNow, c.expected) << "light and lamp";
}

// The rows follow one order of precedence: the ceiling light's look wins over the lamp's, and the
// lamp's over the dark. With both on, one L takes away the ceiling light and leaves 'P'; a further
// P leaves 'D'.
INSTANTIATE_TEST_SUITE_P(
    Lights, MaskTable,
    ::testing::Values(MaskCase{"DarkFromTheStart", false, false, "", 'D'},
                      MaskCase{"LitFromTheStart", true, false, "", 'L'},
                      MaskCase{"LampFromTheStart", false, true, "", 'P'},
                      MaskCase{"LightOverLampFromTheStart", true, true, "", 'L'},
                      MaskCase{"LightOn", false, false, "L", 'L'},
                      MaskCase{"LightOff", true, false, "L", 'D'},
                      MaskCase{"LightOnAndOff", false, false, "LL", 'D'},
                      MaskCase{"LampOn", false, false, "P", 'P'},
                      MaskCase{"LampOnUnderTheLight", true, false, "P", 'L'},
                      MaskCase{"LightOffLeavesTheLampsLook", true, true, "L", 'P'},
                      MaskCase{"ThenTheLampOffIsDark", true, true, "LP", 'D'},
                      MaskCase{"LampOffUnderTheLightStaysLit", true, true, "P", 'L'},
                      MaskCase{"LampThenLightThenLampOff", false, false, "PLP", 'L'},
                      MaskCase{"LampThenLightOff", false, false, "PLL", 'P'}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- switches

TEST_F(LightsTest, TwoSwitchesInOneRoomShowTheDarkOnlyWhenBothAreOff) {
    GameObject* dark = overlay("Dark");
    GameObject* ceiling = overlay("Ceiling Lit");
    GameObject* lamp = overlay("Lamp Lit");
    // Both lights start on, so the dark overlay must start hidden for the room to be consistent
    // before the first tap.
    dark->setActive(false);
    ph::Transform* on = sound("switch_on");
    ph::Transform* off = sound("switch_off");
    // Builds a switch that starts in the on position: its On picture is left shown and its Off
    // picture hidden, to match the light it controls, which is shown as well.
    auto makeSwitch = [&](const std::string& name, Vec2 at, GameObject* light, GameObject* other) {
        GameObject* g = asleep(name, at);
        GameObject* up = world.createObject("On", &g->transform());
        GameObject* down = world.createObject("Off", &g->transform());
        down->setActive(false);
        auto* s = g->addComponent<LightSwitch>();
        s->On = up;
        s->Off = down;
        s->light = light;
        s->ambientLight = dark;
        // Each switch is told of the other's light, since it may bring up the dark only if that
        // one is off too.
        s->otherLightsInRoom = {other};
        s->soundOn = on;
        s->soundOff = off;
        g->setActive(true);
        return s;
    };
    // The switches stand 600 apart with colliders 80 wide, so each tap reaches just one of them.
    LightSwitch* a = makeSwitch("Ceiling Switch", {-300, 0}, ceiling, lamp);
    LightSwitch* b = makeSwitch("Lamp Switch", {300, 0}, lamp, ceiling);

    tap({-300, 0});
    EXPECT_FALSE(shown(ceiling));
    EXPECT_FALSE(shown(dark)) << "the lamp still lights the room";
    EXPECT_TRUE(shown(a->Off) && !shown(a->On));
    // With the ceiling light already off, this tap puts out the last light, and now the dark
    // overlay has to appear.
    tap({300, 0});
    EXPECT_FALSE(shown(lamp));
    EXPECT_TRUE(shown(dark)) << "no light is on";
    tap({300, 0});
    EXPECT_TRUE(shown(lamp) && !shown(dark));
    EXPECT_TRUE(shown(b->On));
    // One clip per tap, named after the state the switch goes to: off, off, on. The log is read
    // before the tap with the cup, which is about the light and not the sound.
    EXPECT_THAT(ph::Audio::playedLog(), ElementsAre("switch_off", "switch_off", "switch_on"));

    // With an item in the hand a tap turns nothing.
    DraggableItem* cup = item("Cup", {900, 0, 0}, 1);
    cup->getComponent<ph::BoxCollider2D>()->setTrigger(true);  // as a held item's is
    DraggableItem::current = cup;
    tap({300, 0});
    EXPECT_TRUE(shown(lamp));
    // The pointer to the held item is static and the cup dies with this test's world, so it must
    // not be left set.
    DraggableItem::current = nullptr;
}

TEST_F(LightsTest, TheSecondSwitchKindCallsTheMaskAndIgnoresTapsWhenNeitherPictureShows) {
    // The mask sits far from the switch with a tiny collider, so the taps at the origin can't land
    // on it.
    GameObject* maskObject = asleep("Mask", {900, 400}, {1, 1});
    auto* mask = maskObject->addComponent<Masking_OneLight>();
    mask->AmbientLight = overlay("Dark");
    mask->RoomLight = overlay("Lit");
    maskObject->setActive(true);

    GameObject* g = asleep("Switch", {0, 0});
    GameObject* up = world.createObject("On", &g->transform());
    GameObject* down = world.createObject("Off", &g->transform());
    // The switch starts with its Off picture shown, in step with the mask, whose light has not
    // been turned on.
    up->setActive(false);
    auto* s = g->addComponent<LightSwitchV2>();
    s->On = up;
    s->Off = down;
    s->light = maskObject;
    // The switch reaches the mask by object and method name alone, so renaming the mask's method
    // means changing this string too; the compiler won't notice.
    s->Method = "TurnRoomLightOn";
    g->setActive(true);

    tap({0, 0});
    EXPECT_TRUE(mask->RoomLightOn);
    EXPECT_TRUE(shown(mask->RoomLight) && !shown(mask->AmbientLight));
    EXPECT_TRUE(shown(up) && !shown(down));
    tap({0, 0});
    EXPECT_FALSE(mask->RoomLightOn);

    // With both pictures hidden there is no on or off state to flip, so the tap must change
    // neither the pictures nor the mask.
    up->setActive(false);
    down->setActive(false);
    tap({0, 0});
    EXPECT_FALSE(mask->RoomLightOn) << "no picture shown: no toggle and no call";
    EXPECT_FALSE(shown(up) || shown(down));
}

// ---------------------------------------------------------------- curtains

TEST_F(LightsTest, TheMaskDarkensItsOwnSpriteAndItsChildrenFromTheCurtainsDraw) {
    // The sprite is made active, so it is switched off while its children are added; the mask then
    // wakes with its whole tree in place.
    GameObject* g = sprite("Mask", {0, 0, 0}, 0, "common/white");
    g->setActive(false);
    GameObject* pane = sprite("Pane", {0, 0, 0}, 0, "common/white", &g->transform());
    GameObject* grandchild = sprite("Deep", {0, 0, 0}, 0, "common/white", &pane->transform());
    auto* mask = g->addComponent<LightMask>();
    g->setActive(true);

    struct Case {
        float value, percent, alpha;
    };
    // The expected alphas follow 150/255 times the value times twice the percent, and are zero for
    // values of 0.2 or less. For 0.6 and 0.5 that is 0.588 * 0.6 * 1, about 0.353. A percent of
    // 0.5 thus gives the full darkness for a fully drawn cloth.
    for (Case c : {Case{0.2f, 0.5f, 0.0f}, Case{0.1f, 1.0f, 0.0f}, Case{1.0f, 0.5f, 150.0f / 255},
                   Case{0.6f, 0.5f, 150.0f / 255 * 0.6f}, Case{1.0f, 0.25f, 150.0f / 255 * 0.5f}}) {
        mask->setStrenght(c.value, c.percent);
        EXPECT_NEAR(g->getComponent<ph::SpriteRenderer>()->color.a, c.alpha, 1e-5) << c.value << " " << c.percent;
        ph::Color childColour = pane->getComponent<ph::SpriteRenderer>()->color;
        EXPECT_NEAR(childColour.a, c.alpha, 1e-5);
        // One sum checks three channels: as none of them is negative, it is zero only if red,
        // green and blue all are.
        EXPECT_EQ(childColour.r + childColour.g + childColour.b, 0.0f) << "black";
    }
    EXPECT_EQ(grandchild->getComponent<ph::SpriteRenderer>()->color.a, 1.0f) << "only direct children";
}

// Works in shares of the curtain's reach: a share of 0.5 is 200 units from the fixed end and
// stands for a cloth scale of 0.5. hang() builds the curtain and pull() drags it, leaving the
// finger down.
class CurtainTest : public LightsTest {
protected:
    // A curtain on a 400-wide stretch of window: the curtain object stands at
    // the cloth's fixed end, its collider reaches 400 towards the side the
    // cloth is measured to (to the left of it for `left`).
    Curtain* hang(const std::string& name, float x, sides side, float scale, LightMask* mask) {
        GameObject* g = asleep(name, {x, 0}, {400, 300});
        float half = side == sides::left ? -200 : 200;
        // The box is centred on its object, so half its width of offset puts one edge on the fixed
        // end. A left curtain at x 1000 gets -200 and covers 600 to 1000.
        g->getComponent<ph::BoxCollider2D>()->offset = {half, 0};
        // The cloth must be the curtain's first child, because clothX() reads child 0. Its x scale
        // is the share of the reach it covers.
        GameObject* cloth = world.createObject("Cloth", &g->transform());
        cloth->transform().setLocalScale({scale, 1, 1});
        auto* c = g->addComponent<Curtain>();
        c->side = side;
        c->lightMask = mask;
        g->setActive(true);
        return c;
    }
    // Placed at x 2000, clear of the stretches where the curtains are dragged.
    LightMask* mask() {
        GameObject* g = sprite("Mask", {2000, 0, 0}, 0, "common/white");
        return g->addComponent<LightMask>();
    }
    float clothX(Curtain* c) { return c->transform().child(0)->localScale().x; }
    // Press at one share of the reach, then slide to others, frame by frame.
    void pull(float from, std::vector<float> to, float x0 = 0, float dir = 1) {
        // dir: +1 when the reach runs to the right of the fixed end
        pointer({x0 + dir * 400 * from, 0}, true);
        // The finger stays down after the last step, so the caller can go on dragging and must
        // release it itself. For a left curtain at 1000, from 0.21 to 0.5 runs from x 916 to 800.
        for (float t : to) pointer({x0 + dir * 400 * t, 0}, true);
    }
};

TEST_F(CurtainTest, PullingSnapsShutPastEightyPercentAndNeverOpensBelowAFifth) {
    LightMask* m = mask();
    Curtain* c = hang("Curtain", 0, sides::right, 0.2f, m);
    EXPECT_EQ(m->alpha(), 0.0f) << "an open curtain leaves the room bright";
    // The open cloth ends at x 80, so a press at 84 takes hold of it near its edge, and the cloth
    // then follows the finger to 200.
    pull(0.21f, {0.3f, 0.5f});
    EXPECT_EQ(Curtain::current, c);
    EXPECT_FLOAT_EQ(clothX(c), 0.5f);
    EXPECT_NEAR(m->alpha(), 150.0f / 255 * 0.5f, 1e-5) << "half drawn, half the darkness";
    pointer({400 * 0.7f, 0}, true);
    // The finger is at x 340, past the 320 that marks four fifths, so the cloth jumps to its full
    // width instead of stopping at 0.85.
    pointer({400 * 0.85f, 0}, true);
    EXPECT_FLOAT_EQ(clothX(c), 1.0f);
    EXPECT_FLOAT_EQ(c->lastScale.x, 1.0f);
    pointer({400 * 0.85f, 0}, false);
    EXPECT_EQ(Curtain::current, nullptr);
    // The new drag starts inside the shut cloth and ends at a share of 0.1. The cloth stops at
    // 0.2, the least width it may have.
    pull(0.9f, {0.6f, 0.3f, 0.1f});
    EXPECT_FLOAT_EQ(clothX(c), 0.2f);
    pointer({40, 0}, false);
    EXPECT_EQ(m->alpha(), 0.0f);
}

TEST_F(CurtainTest, AGrabFarFromTheClothsEndMovesNothingUntilTheFingerReachesIt) {
    Curtain* c = hang("Curtain", 0, sides::right, 0.2f, nullptr);
    // The press at x 360 is far from the cloth's end at 80. If the cloth followed at once, a share
    // of 0.88 would have snapped it shut, so a scale of 0.2 shows it did not move at all.
    pull(0.9f, {0.9f, 0.88f});
    EXPECT_FLOAT_EQ(clothX(c), 0.2f);
    pointer({400 * 0.6f, 0}, true);
    EXPECT_FLOAT_EQ(clothX(c), 0.6f) << "dragged towards the end, the cloth is picked up";

    // A `left` curtain measures its reach to the left.
    pointer({0, 0}, false);
    // Its reach runs from 600 to 1000, well apart from the first curtain's 0 to 400. Neither
    // curtain here has a mask, so dragging must also work without one.
    Curtain* left = hang("Left", 1000, sides::left, 0.2f, nullptr);
    pull(0.21f, {0.5f}, 1000, -1);
    EXPECT_NEAR(clothX(left), 0.5f, 1e-5);
}

TEST_F(CurtainTest, APairDarkensTheRoomByTheMeanOfBothCloths) {
    LightMask* m = mask();
    Curtain* a = hang("Left", 0, sides::right, 1.0f, m);
    Curtain* b = hang("Right", 1000, sides::left, 0.2f, m);
    // Each curtain must know the other, as either may be the one dragged. The links are made after
    // both have woken, so the darkness is checked only after a pull.
    a->connectedCurrtain = b;
    b->connectedCurrtain = a;
    // The cloth is already shut and the finger holds still; the hold alone has to pass the pair's
    // mean to the mask: (1.0 + 0.2) / 2 = 0.6.
    pull(0.95f, {0.95f});
    EXPECT_NEAR(m->alpha(), 150.0f / 255 * 0.6f, 1e-5);
}

// ---------------------------------------------------------------- alarm clock

TEST_F(LightsTest, TheClockRingsOnEveryTapEvenWithSomethingInTheHand) {
    ph::Transform* ring = sound("alarm_ring");
    GameObject* g = asleep("Clock", {0, 0});
    auto* animator = g->addComponent<ph::Animator>();
    ph::AnimState ringing;
    ringing.name = "Ring";
    ringing.length = 2;
    animator->states = {ringing};
    auto* clock = g->addComponent<AlarmClock>();
    clock->sound = ring;
    clock->animation = "Ring";
    g->setActive(true);
    frame();

    DraggableItem* cup = item("Cup", {900, 0, 0}, 1);
    cup->getComponent<ph::BoxCollider2D>()->setTrigger(true);  // as a held item's is
    // Unlike the light switches, which ignore a tap while an item is held, the clock has to answer
    // this one.
    DraggableItem::current = cup;
    tap({0, 0});
    DraggableItem::current = nullptr;
    EXPECT_EQ(animator->currentState(), "Ring");
    frames(30);
    float halfway = animator->normalizedTime();
    // A fifth of the 2 s ring is 0.4 s. The ring must be past that before the second tap, or a
    // restart could not be told from a ring that had barely begun.
    EXPECT_GT(halfway, 0.2f);
    tap({0, 0});
    EXPECT_LT(animator->normalizedTime(), halfway) << "a tap while it rings starts it again";
    EXPECT_THAT(ph::Audio::playedLog(), ElementsAre("alarm_ring", "alarm_ring"));
}

}  // namespace

// ---------------------------------------------------------------- in the real house

namespace {

// A path that isn't in the dump reads as not shown, so a false result alone does not prove that
// the object is there.
bool shownIn(const json& dump, const std::string& path) {
    const json* o = dumpObject(dump, path);
    return o && (*o)["activeSelf"].get<bool>();
}

// From the kitchen to the living room by a drag on the bare wall: the camera
// stops at x 1650, so a living-room point (x, y) is on screen at (x + 1230, y + 540).
const std::string kToLivingRoom = "wait 0.2\npress 1550 1050\nmove 0 1050 0.3\nrelease\nwait 2\n";

}  // namespace

TEST_F(Scenario, TheKitchenSwitchDarkensTheRoomAndAHalfDrawnCurtainDarkensItByHalf) {
    // From 608 to 530 the cloth grows from 0.2 to 0.5, so 78 pixels are 0.3 of the reach. The
    // whole reach is 260 and the fixed end is at 660. Four fifths lies at 452, and the last drag,
    // to 380, goes well past it. The half-drawn dump is taken before the release.
    std::string script = "wait 0.3\ntap 80 830\nwait 0.2\ndump DIR/dark.json\ntap 80 830\nwait 0.2\n"
                         // the right curtain's cloth ends at screen x 608; pulled to 530, it covers half its reach
                         "press 608 750\nmove 530 750 0.3\nwait 0.2\ndump DIR/half.json\nrelease\n"
                         "press 530 750\nmove 380 750 0.3\nrelease\nwait 0.2\n";
    // Puts the test's own folder into the script. The search starts from the beginning each time,
    // so the folder's path must not contain DIR itself, or the loop would not end.
    for (size_t at; (at = script.find("DIR")) != std::string::npos;) script.replace(at, 3, dir.string());
    PlayResult r = play(script);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    json dark = json::parse(std::ifstream(dir / "dark.json")), half = json::parse(std::ifstream(dir / "half.json"));
    const std::string looks = "Kitchen/Lights/Room Looks/", sw = "Kitchen/Lights/Light Switch/";
    EXPECT_TRUE(shownIn(dark, looks + "Dark") && !shownIn(dark, looks + "Lit"));
    EXPECT_TRUE(shownIn(dark, sw + "Off") && !shownIn(dark, sw + "On"));
    EXPECT_TRUE(shownIn(half, looks + "Lit") && !shownIn(half, looks + "Dark")) << "switched back on";
    // Points into the parsed dump, as the other pointers from dumpObject do, so the dump has to
    // outlive it.
    const json* dim = dumpObject(dark, looks + "Dark");
    ASSERT_TRUE(dim);
    EXPECT_EQ((*dim)["fields"]["SpriteRenderer"]["sortingLayer"], "Lights") << "above the room, its things and people";

    const std::string curtains = "Kitchen/Lights/Curtains/";
    const json* cloth = dumpObject(half, curtains + "Curtain Right/Cloth");
    const json* mask = dumpObject(half, curtains + "Curtain Mask");
    ASSERT_TRUE(cloth && mask);
    EXPECT_NEAR((*cloth)["localScale"][0].get<float>(), 0.5f, 0.01f);
    // The mean of the half-drawn cloth and the open one beside it (0.2).
    EXPECT_NEAR((*mask)["alpha"].get<float>(), 150.0f / 255 * 0.35f, 0.005f);
    // The darkness the mask reports must be the one its sprite is drawn with.
    EXPECT_NEAR((*mask)["fields"]["LightMask"]["alpha"].get<float>(), (*mask)["alpha"].get<float>(), 1e-6);

    const json* shut = dumpObject(r.dump, curtains + "Curtain Right/Cloth");
    ASSERT_TRUE(shut);
    EXPECT_FLOAT_EQ((*shut)["localScale"][0].get<float>(), 1.0f) << "pulled past four fifths, it shuts";
    // With one cloth shut and the other open the mean is (1.0 + 0.2) / 2 = 0.6.
    EXPECT_NEAR((*dumpObject(r.dump, curtains + "Curtain Mask"))["alpha"].get<float>(), 150.0f / 255 * 0.6f, 0.005f);
}

// The room starts with the ceiling light on and the lamp off. The taps then go through darkness,
// the lamp alone, both lights, and the ceiling light alone, with a dump after each of the first
// three and the closing dump after the last.
TEST_F(Scenario, TheLivingRoomLampLightsTheRoomAloneAndUnderTheCeilingLight) {
    // The ceiling light's switch stands at (-40, 40), the floor lamp's shade at (-820, 190).
    const std::string ceiling = "tap 1190 580\nwait 0.2\n", lamp = "tap 410 730\nwait 0.2\n";
    std::string script = kToLivingRoom + ceiling + "dump DIR/dark.json\n" + lamp + "dump DIR/lamp.json\n" + ceiling +
                         "dump DIR/both.json\n" + lamp;
    for (size_t at; (at = script.find("DIR")) != std::string::npos;) script.replace(at, 3, dir.string());
    PlayResult r = play(script);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    struct Step {
        const char* dump;
        const char* shown;
        bool lampHalo;
    };
    const std::string looks = "Living Room/Lights/Room Looks/";
    for (Step s : {Step{"dark", "Dark", false}, Step{"lamp", "Lamp Lit", true}, Step{"both", "Lit", true}}) {
        json d = json::parse(std::ifstream(dir / (std::string(s.dump) + ".json")));
        // Each dump is checked for the three looks, not just the expected one, so an overlay that
        // failed to go away is caught.
        for (const char* look : {"Dark", "Lit", "Lamp Lit"})
            EXPECT_EQ(shownIn(d, looks + look), std::string(look) == s.shown) << s.dump << ": " << look;
        // The switch's picture follows the lamp itself and not the look of the room: it stays on
        // in "both", where the ceiling light's look covers the lamp's.
        EXPECT_EQ(shownIn(d, "Living Room/Lights/Lamp Switch/On"), s.lampHalo) << s.dump;
    }
    EXPECT_TRUE(shownIn(r.dump, looks + "Lit")) << "the lamp off under the ceiling light leaves it lit";
    EXPECT_FALSE(shownIn(r.dump, "Living Room/Lights/Lamp Switch/On"));
    // The other rooms kept their own lights.
    EXPECT_TRUE(shownIn(r.dump, "Kitchen/Lights/Room Looks/Lit"));
}

// The first dump comes 0.5 s after the first tap. The closing one comes 1.3 s after the second,
// when a ring that had not been restarted would be over.
TEST_F(Scenario, TheBedroomClockRingsWhenTappedAndRingsAgainFromTheStart) {
    // Up the living room's stairs to the kids' room, then a drag to the bedroom:
    // the camera stops at x -150, so the clock on the chest is at screen (1810, 560).
    std::string script = kToLivingRoom + "tap 1560 600\nwait 2\npress 200 800\nmove 1900 800 0.3\nrelease\nwait 2\n" +
                         "tap 1810 560\nwait 0.5\ndump DIR/ringing.json\ntap 1810 560\nwait 1.3\n";
    for (size_t at; (at = script.find("DIR")) != std::string::npos;) script.replace(at, 3, dir.string());
    PlayResult r = play(script);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    json ringing = json::parse(std::ifstream(dir / "ringing.json"));
    const json* clock = dumpObject(ringing, "Bedroom/Lights/Alarm Clock");
    ASSERT_TRUE(clock);
    EXPECT_EQ((*clock)["animator"], "Ring");
    EXPECT_TRUE(shownIn(ringing, "Bedroom/Lights/Alarm Clock/Ring Lines"));
    const json* again = dumpObject(r.dump, "Bedroom/Lights/Alarm Clock");
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)["animator"], "Ring");
    EXPECT_TRUE(shownIn(r.dump, "Bedroom/Lights/Alarm Clock/Ring Lines")) << "still ringing 1.8 s after the first tap: the second started it again";
}
