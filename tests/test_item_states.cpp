// Item looks (single and named picture lists), the state changer that fills
// what is held over it, food contents and number ranges.
#include <stdexcept>

#include "core/item_states.h"
#include "core/utilities.h"
#include "core/scene_helpers.h"
#include "interaction_fixture.h"
#include "engine/audio/audio.h"
#include "engine/scene/scene.h"

using ::testing::ElementsAre;

namespace {

// Adds cups, a tap and pointer helpers to the room. A test places an item, lets one frame pass,
// then carries it and holds it for a measured time.
class ItemStatesTest : public RoomTest {
protected:
    // The log of played clips is shared between tests, so it is emptied here; played() then counts
    // the sounds of the current test alone.
    ItemStatesTest() { ph::Audio::useSilent(); ph::Audio::clearLog(); }

    // A cup as the kitchen has it: "Empty" / "Water" looks and the tag words the mouth reads.
    DraggableItem* cup(const std::string& name, ph::Vec3 pos, bool withWater = true) {
        // The full picture comes first in the Water look, so that is the one shown when the cup is
        // filled. Without that look the cup gives the changer no state to switch to.
        std::vector<State> looks = {{"Empty", {"kitchen/cup_empty"}}};
        if (withWater) looks.push_back({"Water", {"kitchen/cup_water", "kitchen/cup_empty"}});
        return lookingItem(name, pos, looks, "Empty", {"CanDrink", "Empty", "Reset"});
    }
    // An item whose looks are filled in before it wakes, as the scene loader does.
    DraggableItem* lookingItem(const std::string& name, ph::Vec3 pos, std::vector<State> looks,
                               const std::string& start, std::vector<std::string> tags) {
        ph::GameObject* g = world.createObject(name, nullptr, true);
        g->transform().setPosition(pos);
        auto* s = g->addComponent<ph::SpriteRenderer>();
        // Takes the first picture of the first look, so the list and that look must not be empty,
        // and the caller has to put the starting look first for picture and state to agree.
        s->sprite = looks.front().images.front();
        s->sortingOrder = 1;
        auto* box = g->addComponent<ph::BoxCollider2D>();
        // With the offset the box reaches from the item's position up to 90 above it and 40 to
        // each side, so a press 20 above the position lands on it.
        box->size = {80, 90};
        box->offset = {0, 45};
        g->addComponent<TagManager>()->tags = std::move(tags);
        auto* m = g->addComponent<MultiItemStates>();
        // The list is moved away here, which is why the renderer took its first picture from it
        // earlier.
        m->states = std::move(looks);
        m->defaultStateName = start;
        auto* d = g->addComponent<DraggableItem>();
        // Activated last so that the components wake with their looks, tags and start state
        // already set.
        world.activate(g);
        return d;
    }
    // A static changer: a box the held cup's centre must be inside, with a one-clip sound.
    StateChanger* tap(ph::Vec3 pos) {
        // At (0, 200) the box covers x from -100 to 100 and y from 100 to 300. The spot (-400,
        // 200) used for moving away is well outside it.
        ph::GameObject* g = world.createObject("Tap");
        g->transform().setPosition(pos);
        auto* box = g->addComponent<ph::BoxCollider2D>();
        box->size = {200, 200};
        box->isTrigger = true;
        auto* changer = g->addComponent<StateChanger>();
        ph::GameObject* sound = world.createObject("Fill Sound", &g->transform());
        sound->addComponent<ph::AudioSource>()->clip = "fill_done";
        changer->Sound = &sound->transform();
        return changer;
    }
    std::string stateOf(DraggableItem* c) { return c->getComponent<MultiItemStates>()->GetCurrentState().StateName; }
    std::string pictureOf(DraggableItem* c) { return c->getComponent<ph::SpriteRenderer>()->sprite; }
    int played(const std::string& clip) {
        // The comparison adds 1 for a match and 0 otherwise. A count rather than a yes or no lets
        // the tests catch a sound played twice.
        int n = 0;
        for (auto& c : ph::Audio::playedLog()) n += c == clip;
        return n;
    }
    // Presses the cup and carries it so its picture's centre is at `spot`.
    void carry(DraggableItem* c, ph::Vec2 spot) {
        // Presses 20 above the cup's position, inside its collider, and then moves. A failed
        // ASSERT leaves this helper but not the test that called it.
        pointer(c->transform().position().xy() + ph::Vec2{0, 20}, true);
        ASSERT_EQ(DraggableItem::current, c);
        holdAt(c, spot);
    }
    void holdAt(DraggableItem* c, ph::Vec2 spot) {
        // The cup floats above the finger; aim the finger so its centre lands on the spot.
        ph::Vec2 centre = c->getComponent<ph::SpriteRenderer>()->bounds().center();
        // The distance from the item's position to its picture's centre. If that is 45 upwards and
        // the lift is 30, the finger goes 75 below the spot and the centre ends up on it.
        ph::Vec2 offset = centre - c->transform().position().xy();
        // The picture offset is measured once, but the lift is read again for the second call, so
        // a lift that changed after the first move is still made up for.
        pointer(spot - offset - ph::Vec2{0, c->upPos()}, true);
        pointer(spot - offset - ph::Vec2{0, c->upPos()}, true);
    }
    // Rounds to the nearest whole frame. At 60 frames a second 0.3 seconds is 18 frames, and plain
    // truncation could make that 17 when the division comes out slightly low.
    void holdFor(float seconds) { frames(static_cast<int>(seconds / kDt + 0.5f)); }
};

TEST_F(ItemStatesTest, ItemStatesStepsThroughPicturesAndReturnsToItsStartPicture) {
    ph::GameObject* g = world.createObject("Apple", nullptr, true);
    // Starts on the second of three pictures on purpose: going back to the default must return
    // here, to index 1, and not to the head of the list.
    g->addComponent<ph::SpriteRenderer>()->sprite = "kitchen/apple_bite1";
    auto* looks = g->addComponent<ItemStates>();
    looks->states = {"kitchen/apple", "kitchen/apple_bite1", "kitchen/apple_bite2"};
    world.activate(g);
    EXPECT_EQ(looks->current, "kitchen/apple_bite1");  // taken from the renderer
    // One step reaches the last picture. The next is refused with false and leaves the picture as
    // it is instead of wrapping round.
    EXPECT_TRUE(looks->setNextState());
    EXPECT_TRUE(looks->IsLast());
    EXPECT_FALSE(looks->setNextState());
    EXPECT_EQ(g->getComponent<ph::SpriteRenderer>()->sprite, "kitchen/apple_bite2");
    looks->setDefaultState();
    EXPECT_EQ(g->getComponent<ph::SpriteRenderer>()->sprite, "kitchen/apple_bite1");
    looks->setState(7);  // no such picture: nothing changes
    EXPECT_EQ(looks->GetIndex(), 1);
}

TEST_F(ItemStatesTest, MultiItemStatesSwitchesByNameAndRestoresItsStartStateAndPicture) {
    ph::GameObject* g = world.createObject("Cup", nullptr, true);
    g->addComponent<ph::SpriteRenderer>()->sprite = "c";
    auto* looks = g->addComponent<MultiItemStates>();
    // The start picture is the third of the Empty look, and two looks share the name Water, so
    // both the search by name and the return to the start have something to get wrong.
    looks->states = {{"Empty", {"a", "b", "c"}}, {"Water", {"w1", "w2"}}, {"Water", {"x1", "x2"}}};
    looks->defaultStateName = "Empty";
    world.activate(g);
    looks->setState(std::string("Water"));  // every state of the name in turn: the last stays
    EXPECT_TRUE(looks->IsState("Water"));
    EXPECT_EQ(g->getComponent<ph::SpriteRenderer>()->sprite, "x1");
    // A name that no look has leaves the state and picture as they were.
    looks->setState(std::string("Milk"));
    EXPECT_EQ(g->getComponent<ph::SpriteRenderer>()->sprite, "x1");
    // From x1 there is one more picture, x2, so the first step succeeds and the second is refused.
    EXPECT_TRUE(looks->setNextImage());
    EXPECT_FALSE(looks->setNextImage());
    looks->setDefaultState();
    EXPECT_TRUE(looks->IsState("Empty"));
    // The start picture's place in its look is restored along with the state: index 2 is c, where
    // merely re-entering Empty would give a.
    EXPECT_EQ(looks->GetIndex(), 2);
    EXPECT_EQ(g->getComponent<ph::SpriteRenderer>()->sprite, "c");
}

// One row of the hold test: the kind of cup, how it is held over the tap, and whether it must end
// up filled.
struct HoldCase {
    const char* name;
    bool cupHasWater;
    float firstHold;      // seconds over the tap
    bool backAgain;       // then away for a frame and back for another half-second
    bool filled;
};
// GoogleTest finds this by argument type and prints the case name in failures instead of raw
// bytes. It has to stay in the same namespace as the struct.
void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class StaticChanger : public ItemStatesTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(StaticChanger, FillsOnlyWhatStaysHalfASecond) {
    const HoldCase& k = GetParam();
    StateChanger* changer = tap({0, 200, 0});
    DraggableItem* c = cup("Cup", {-400, -200, 0}, k.cupHasWater);
    // Lets the new objects go through a frame before the pointer touches them.
    frame();
    carry(c, {0, 200});
    holdFor(k.firstHold);
    if (k.backAgain) {
        // Leaving the box must cancel the running change at once, so the time already spent does
        // not count later.
        holdAt(c, {-400, 200});
        EXPECT_FALSE(changer->isChanging());
        holdAt(c, {0, 200});
        // The two holds add up to 0.6 seconds, more than the half-second needed, so a cup that is
        // still empty here shows that the count restarted. The 0.25 seconds after it bring the
        // second hold to 0.55 and fill the cup.
        holdFor(0.3f);
        EXPECT_EQ(stateOf(c), "Empty") << "the half-second starts again";
        holdFor(0.25f);
    }
    EXPECT_EQ(stateOf(c), k.filled ? "Water" : "Empty");
    // The tag has to follow the look: a filled cup loses Empty, and one that was moved away in
    // time keeps it.
    EXPECT_EQ(c->getComponent<TagManager>()->GetTag("Empty"), !k.filled);
    EXPECT_EQ(played("fill_done"), k.filled ? 1 : 0);
    if (k.filled) {
        EXPECT_EQ(pictureOf(c), "kitchen/cup_water");
    }
    // With no Water look to switch to, the changer must not be left busy, even after a full second
    // over the tap.
    if (!k.cupHasWater) {
        EXPECT_FALSE(changer->isChanging());
    }
}

// The times lie on both sides of the half-second: 0.55 fills and 0.3 does not. The names become
// part of the test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, StaticChanger,
                         ::testing::Values(HoldCase{"HeldHalfASecond", true, 0.55f, false, true},
                                           HoldCase{"MovedAwayEarly", true, 0.3f, false, false},
                                           HoldCase{"MovedAwayAndBack", true, 0.3f, true, true},
                                           HoldCase{"CupWithoutWaterState", false, 1.0f, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemStatesTest, AFilledCupIsNotFilledAgainAndResetRestoresLooksAndTags) {
    tap({0, 200, 0});
    DraggableItem* c = cup("Cup", {-400, -200, 0});
    frame();
    carry(c, {0, 200});
    // Three times as long as a filling takes, so a changer that started over on a full cup would
    // have played its sound again.
    holdFor(1.5f);
    EXPECT_EQ(played("fill_done"), 1);
    // The cup is let go before the reset, so the reset does not act on an item that is still being
    // carried.
    c->DeselectItem();
    c->ResetItem(false);
    EXPECT_EQ(stateOf(c), "Empty");
    EXPECT_EQ(pictureOf(c), "kitchen/cup_empty");
    EXPECT_TRUE(c->getComponent<TagManager>()->GetTag("Empty"));
}

class JugTest : public ItemStatesTest {
protected:
    // A jug that is itself carried and fills the cups it is held over.
    DraggableItem* jug(ph::Vec3 pos) {
        // The Water look comes first because lookingItem() shows the first picture. Its second
        // picture is the empty jug, so a jug can look empty while its state is still called Water.
        DraggableItem* j = lookingItem("Jug", pos,
                                       {{"Water", {"kitchen/jug_water", "kitchen/jug_empty"}}, {"Empty", {"kitchen/jug_empty"}}},
                                       "Water", {"Reset"});
        // Replaces the size but keeps the offset of 45, so the box reaches from 25 below the jug's
        // position to 115 above it and 60 to each side.
        j->getComponent<ph::BoxCollider2D>()->size = {120, 140};
        auto* changer = j->gameObject().addComponent<StateChanger>();
        // Set after the component joined an object that is already active; the tests run their
        // first frame later, with both flags in place.
        changer->isStatic = false;
        changer->ifSameState = true;
        return j;
    }
    // Carries the jug so that its collider is centred on `spot`.
    void carryJug(DraggableItem* j, ph::Vec2 spot) {
        // Also works on a jug that is already held, as in the fill-region test: the pointer stays
        // down and the jug is still the current item.
        pointer(j->transform().position().xy() + ph::Vec2{0, 20}, true);
        ASSERT_EQ(DraggableItem::current, j);
        // Moves the finger by the distance the collider's centre still has to go. The first pass
        // makes the long move, and the second takes up what the lift left over.
        for (int i = 0; i < 2; ++i) {
            ph::Vec2 centre = j->getComponent<ph::BoxCollider2D>()->bounds().center();
            ph::Vec2 finger = Zephlo::Utilities::MousePosition();
            pointer(finger + (spot - centre), true);
        }
    }
};

TEST_F(JugTest, PoursIntoTheLaterCupOfTheRegistryAndTips) {
    // The order of creation matters here. The jug is centred at x 5, just as far from the cup at 0
    // as from the one at 10, so distance cannot decide and the cup made later gets the water.
    DraggableItem* first = cup("Cup A", {0, -300, 0});
    DraggableItem* second = cup("Cup B", {10, -300, 0});
    DraggableItem* j = jug({-500, -300, 0});
    frame();
    carryJug(j, {5, -255});
    holdFor(0.6f);
    EXPECT_EQ(stateOf(first), "Empty");
    EXPECT_EQ(stateOf(second), "Water");
    // Negative rotation is the pouring tilt. The further 1.6 seconds below give the jug time to
    // come upright again.
    EXPECT_LT(j->transform().rotation(), -5.0f) << "tipping while pouring";
    holdFor(1.6f);
    EXPECT_NEAR(j->transform().rotation(), 0.0f, 0.5f);
}

TEST_F(JugTest, RefusesWhenItsOwnWaterIsOnTheLastPicture) {
    DraggableItem* c = cup("Cup", {0, -300, 0});
    DraggableItem* j = jug({-500, -300, 0});
    frame();
    // Moves the jug's Water look on to its second and last picture. The state's name is unchanged,
    // so the refusal must come from the picture index.
    j->getComponent<MultiItemStates>()->setNextImage();
    carryJug(j, {0, -255});
    holdFor(0.6f);
    EXPECT_EQ(stateOf(c), "Empty");
    EXPECT_TRUE(c->getComponent<TagManager>()->GetTag("Empty"));
}

TEST_F(JugTest, AFillRegionChildDecidesWhetherACupIsUnderTheJug) {
    DraggableItem* c = cup("Cup", {0, -300, 0});
    // The cup's mouth, well above its body: the jug must touch it, not the cup's centre.
    ph::GameObject* fill = world.createObject("Fill Region", &c->transform());
    // The cup stands at y -300, so the region lies around (0, 0) and reaches from -10 to 10 in
    // height.
    fill->transform().setLocalPosition({0, 300, 0});
    auto* box = fill->addComponent<ph::BoxCollider2D>();
    box->size = {60, 20};
    box->isTrigger = true;
    DraggableItem* j = jug({-500, -300, 0});
    frame();
    // Here the jug's box ends at y -185, far below the region, although the cup's own centre is
    // inside it.
    carryJug(j, {0, -255});  // over the cup's body only
    holdFor(0.6f);
    EXPECT_EQ(stateOf(c), "Empty");
    // Now the box reaches from y -70 to 70 and touches the region, while the cup's centre at -255
    // is outside. The fill therefore depends on the region alone.
    carryJug(j, {0, 0});  // over its mouth
    holdFor(0.6f);
    EXPECT_EQ(stateOf(c), "Water");
}

TEST(FoodTest, ContentsAreChosenAndFilledByName) {
    ph::World world;
    ph::GameObject* g = world.createObject("Glass");
    auto* r = g->addComponent<ph::SpriteRenderer>();
    // Two contents on one object share a single renderer, so one of them has to be chosen before
    // there is a current one.
    auto* milk = g->addComponent<Food>();
    milk->consumeName = "Milk";
    milk->states = {"milk_full", "milk_half"};
    auto* juice = g->addComponent<Food>();
    juice->consumeName = "Juice";
    juice->states = {"juice_full", "juice_half"};
    EXPECT_EQ(milk->getCurrentStateComponent(), nullptr) << "two contents and none chosen";
    // A name that neither content has chooses nothing.
    juice->fillConsumeStateByName("Tea");
    EXPECT_EQ(milk->current, "");
    // Both are marked as consumed so that the filling shows which mark it clears: the named
    // content's, not that of the one the call was made on.
    milk->consumed = juice->consumed = true;
    // Called on the milk but naming the juice: the content is looked up among those on the same
    // object, and the shared renderer gets the first juice picture.
    milk->fillConsumeStateByName("Juice");
    EXPECT_EQ(milk->current, "Juice");
    EXPECT_TRUE(milk->consumed);
    EXPECT_FALSE(juice->consumed);
    EXPECT_EQ(r->sprite, "juice_full");
    EXPECT_EQ(milk->getCurrentStateComponent(), juice);
    // Two pictures allow one step; the second call stays on the last picture.
    juice->setNextState();
    juice->setNextState();
    EXPECT_EQ(juice->getCurrentSprite(), "juice_half");
    EXPECT_TRUE(juice->IsLast());
}

// One row: the two ends, the number tested, which ends count as inside, and the expected answer.
struct RangeCase {
    const char* name;
    int lo, hi, value;
    ComparisonMethod method;
    bool inside;
};
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }
class NumberRangeVerify : public ::testing::TestWithParam<RangeCase> {};

TEST_P(NumberRangeVerify, ComparesWithTheChosenEnds) {
    const RangeCase& k = GetParam();
    EXPECT_EQ(NumberRange(k.lo, k.hi).verify(k.value, k.method), k.inside);
}

// Most rows test a number equal to an end, where the methods differ. For 2 to 5, EQ_MIN_ONLY takes
// 2 but not 5, EQ_MAX_ONLY takes 5 but not 2, EQ_NONE takes neither, and EQ takes 5 but refuses 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberRangeVerify,
    ::testing::Values(RangeCase{"MinOnlyExcludesMax", 2, 5, 5, ComparisonMethod::EQ_MIN_ONLY, false},
                      RangeCase{"MinOnlyIncludesMin", 2, 5, 2, ComparisonMethod::EQ_MIN_ONLY, true},
                      RangeCase{"MaxOnlyExcludesMin", 2, 5, 2, ComparisonMethod::EQ_MAX_ONLY, false},
                      RangeCase{"MaxOnlyIncludesMax", 2, 5, 5, ComparisonMethod::EQ_MAX_ONLY, true},
                      RangeCase{"NoneExcludesBoth", 2, 5, 5, ComparisonMethod::EQ_NONE, false},
                      RangeCase{"NoneInside", 2, 5, 3, ComparisonMethod::EQ_NONE, true},
                      RangeCase{"BothIncludesEnds", 2, 5, 5, ComparisonMethod::EQ, true},
                      RangeCase{"BothOutside", 2, 5, 6, ComparisonMethod::EQ, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NumberRangeTest, ErrorsArraysAndText) {
    // Caught by hand because the message is checked too. FAIL runs if the constructor returns
    // normally, so a missing exception cannot pass unnoticed.
    try {
        NumberRange(3, 3, "dice");
        FAIL() << "equal ends accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Minimum and maximum cannot be equal!");
    }
    try {
        // The cast makes a value outside the listed methods. It must raise an error rather than be
        // answered with a plain false.
        NumberRange(1, 4).verify(2, static_cast<ComparisonMethod>(9));
        FAIL() << "unknown method accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Bad comparison method!");
    }
    // Ends given in the wrong order are put right: 5 and 2 yield the numbers from 2 up to 5, both
    // included.
    EXPECT_THAT(NumberRange(5, 2).getArray(), ElementsAre(2, 3, 4, 5));
    NumberRange plain;
    EXPECT_EQ(plain.name(), "unnamed");
    EXPECT_EQ(plain.ToString(), "[0-1]");
    // 1 is the upper end of the default range, so verify() without a method counts that end as
    // inside.
    EXPECT_TRUE(plain.verify(1));
}

TEST(StateRecordTest, SceneFilesDescribeStatesAndNameBadFields) {
    ph::World world;
    // In these nested braces nlohmann::json turns a list of pairs that each begin with a string
    // into an object, and other lists into arrays. Dropping a pair of braces can therefore change
    // the shape of the document without a compile error.
    nlohmann::json doc = {{"objects",
                           {{{"name", "Cup"},
                             {"components",
                              {{{"type", "SpriteRenderer"}, {"sprite", "kitchen/cup_empty"}},
                               {{"type", "MultiItemStates"},
                                {"defaultStateName", "Empty"},
                                {"states", {{{"StateName", "Empty"}, {"images", {"kitchen/cup_empty"}}}}}}}}}}}};
    auto objects = ph::SceneLoader::loadObjects(doc, "cup.json");
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_TRUE(objects[0]->getComponent<MultiItemStates>()->IsState("Empty"));

    // Component 1 is the MultiItemStates. The extra key is added to a state that loaded without
    // error above, so it alone can cause the failure.
    doc["objects"][0]["components"][1]["states"][0]["picture"] = "x";
    try {
        ph::SceneLoader::loadObjects(doc, "cup.json");
        FAIL() << "a misspelt state field was accepted";
    } catch (const ph::LoadError& e) {
        // The message has to name the file, the object and the wrong field, so that whoever edits
        // the scene can find the spot.
        EXPECT_THAT(e.what(), ::testing::AllOf(::testing::HasSubstr("cup.json"), ::testing::HasSubstr("Cup"),
                                               ::testing::HasSubstr("picture")));
    }
}

}  // namespace
