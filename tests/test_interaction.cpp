// The pointer tracker, tag lists, items and regions in a small room.
#include "core/utilities.h"
#include "engine/core/reflect.h"
#include "interaction_fixture.h"

using namespace ph;
using ::testing::ElementsAre;

// ---------------------------------------------------------------- hit test

TEST_F(RoomTest, HitTestRanksBySortOrderThenNearerDepth) {
    // Low is the nearer of the two (z -5 against 0) but has the lower order, so ranking by depth
    // first would pick it and fail the check.
    GameObject* low = solid("Low", {0, 0, -5}, 5);
    GameObject* high = solid("High", {0, 0, 0}, 7);
    pointer({0, 40}, false);
    EXPECT_EQ(mouse->current, high) << "higher sort order wins whatever the depth";
    // Now the orders tie at 5 and the depths are swapped, so only z can decide: -1 beats 0. The
    // second pointer call is what makes the tracker look again.
    high->getComponent<SpriteRenderer>()->sortingOrder = 5;
    high->transform().setPosition({0, 0, -1});
    low->transform().setPosition({0, 0, 0});
    pointer({0, 40}, false);
    EXPECT_EQ(mouse->current, high) << "equal orders: the smaller z is nearer";
}

// Top lies right under the pointer with order 50 against the table's 1, so the table can only be
// found if regions are left out of the ranking.
TEST_F(RoomTest, HitTestSkipsDropRegionsAndNothingIsNone) {
    GameObject* table = solid("Table", {0, 0}, 1, {400, 100});
    region("Top", {0, 40}, 400, 50);
    pointer({0, 40}, false);
    EXPECT_EQ(mouse->current, table);
    pointer({800, 400}, false);
    EXPECT_EQ(mouse->current, nullptr);
}

// The button covers the cup on screen. While it takes the pointer, the hit goes to currentUI and
// current stays null, so nothing in the room reacts through it.
TEST_F(RoomTest, UserInterfaceBlocksTheRoomUnlessIgnored) {
    solid("Cup", {0, 0}, 3);
    GameObject* canvas = world.createObject("Canvas");
    canvas->addComponent<Canvas>();
    GameObject* button = world.createObject("Button", &canvas->transform());
    auto* rt = button->addComponent<RectTransform>();
    rt->size = {200, 200};  // centred on the screen, over the cup
    button->addComponent<Image>();
    pointer({0, 40}, false);
    EXPECT_EQ(mouse->current, nullptr);
    EXPECT_EQ(mouse->currentUI, button);
    // Only the layer changes: the button is still there and still over the cup, but the pointer
    // now passes through to the room.
    button->layer = Layers::IgnoreRaycast;
    pointer({0, 40}, false);
    EXPECT_EQ(mouse->currentUI, nullptr);
    EXPECT_EQ(mouse->current->name, "Cup");
}

// ---------------------------------------------------------------- tags and helpers

TEST(TagManagerTest, AddRemoveAndReset) {
    World world;
    GameObject* g = world.createObject("Cup");
    auto* tm = g->addComponent<TagManager>();
    tm->tags = {"Empty"};
    world.step(1.0f / 60);  // first enabled: the starting words join the defaults
    // A word already in the list is refused with false, and the list keeps its single copy.
    EXPECT_FALSE(tm->AddTag("Empty"));
    EXPECT_THAT(tm->tags, ElementsAre("Empty"));
    EXPECT_TRUE(tm->RemoveTag("Empty"));
    EXPECT_FALSE(tm->RemoveTag("Empty"));
    // The list is empty by now. Reset brings back the words present when the component was first
    // enabled, not those present just before the call.
    tm->Reset();
    EXPECT_THAT(tm->tags, ElementsAre("Empty"));
    // Assigning the list directly gets round AddTag's check, so a word can stand twice. RemoveTag
    // takes out one copy per call, not every match.
    tm->tags = {"A", "A"};
    EXPECT_TRUE(tm->RemoveTag("A"));
    EXPECT_THAT(tm->tags, ElementsAre("A"));
    // An object without a TagManager counts as not having the tag, so callers need not check for
    // the component first.
    EXPECT_FALSE(TagManager::GetTag(world.createObject("Bare"), "A"));
    EXPECT_TRUE(TagManager::GetTag(&g->transform(), "A"));
}

TEST(UtilitiesTest, RangesAndSplitting) {
    using Zephlo::Utilities;
    // The lower bound itself is outside the range.
    EXPECT_FALSE(Utilities::IsInRange(1, 1, 2));
    EXPECT_TRUE(Utilities::IsInRange(1.5f, 1, 2));
    // 5 is halfway from 0 to 10, so it maps halfway from 100 to 200. Below, 20 is twice the source
    // range and maps to 2, outside the target range.
    EXPECT_FLOAT_EQ(Utilities::RemapInterval(5, 0, 10, 100, 200), 150);
    EXPECT_FLOAT_EQ(Utilities::RemapInterval(20, 0, 10, 0, 1), 2) << "not clamped";
    // Empty pieces are kept, also after a trailing comma, so three commas give four entries.
    EXPECT_THAT(Utilities::SplitStringComma("a,,b,"), ElementsAre("a", "", "b", ""));
}

// ---------------------------------------------------------------- closest region

struct ClosestCase {
    const char* what;
    // The order matters to the result: the same heights listed the other way round can give
    // another winner.
    std::vector<float> regionYs;  // in registry order
    float pointY;
    int expected;  // index into regionYs, -1 for none
};

// GoogleTest finds this overload by the type's namespace and prints the case's words in its
// reports instead of raw bytes.
void PrintTo(const ClosestCase& c, std::ostream* os) { *os << c.what; }

class ClosestRegionTest : public RoomTest, public ::testing::WithParamInterface<ClosestCase> {};

TEST_P(ClosestRegionTest, PicksByTheTwoPasses) {
    const ClosestCase& c = GetParam();
    std::vector<DropRegions*> regions;
    for (size_t i = 0; i < c.regionYs.size(); ++i)
        regions.push_back(region("R" + std::to_string(i), {0, c.regionYs[i]}, 400));
    frame();
    Transform* got = DropRegions::FindClosest(Vec3{0, c.pointY, 0}, true, false);
    if (c.expected < 0)
        EXPECT_EQ(got, nullptr) << c.what;
    else
        EXPECT_EQ(got, &regions[static_cast<size_t>(c.expected)]->transform()) << c.what;
}

// Rows two and three both have one region 10 above the point and one 60 below, yet the winner
// differs with the order. With {0, 70} the lower one comes first and keeps its place against the
// nearer one above. With {70, 0} the upper one comes first, and the one below is too far to
// replace it. In row one the lower region does replace the first, being 30 away against 40; at 40
// each, in row four, it does not.
INSTANTIATE_TEST_SUITE_P(Table, ClosestRegionTest,
                         ::testing::Values(ClosestCase{"below and nearer", {100, 30}, 60, 1},
                                           ClosestCase{"below beats a nearer one above", {0, 70}, 60, 0},
                                           ClosestCase{"first above, nothing below nearer: pass 2", {70, 0}, 60, 0},
                                           ClosestCase{"equal distances keep the first", {100, 20}, 60, 0},
                                           ClosestCase{"only one above", {200}, 60, 0},
                                           ClosestCase{"none at all", {}, 60, -1}));

// Each condition is broken alone and put right before the next, so every null has one cause. The
// last argument lets in regions tagged for people only, but it does not let in a region that hangs
// on an item.
TEST_F(RoomTest, RegionFilterRejectsEdgesOffscreenDisabledCharacterOnlyAndItemRegions) {
    DropRegions* r = region("Floor", {0, -100}, 400, 0, "Ground");
    frame();
    Transform& floor = r->transform();
    // The edges are read from the collider after a frame has run. A point exactly on either edge
    // is already outside.
    Bounds b = floor.gameObject().getComponent<BoxCollider2D>()->bounds();
    EXPECT_EQ(DropRegions::FindClosest(Vec3{b.min.x, 0, 0}, true, false), nullptr) << "left edge";
    EXPECT_EQ(DropRegions::FindClosest(Vec3{b.max.x, 0, 0}, true, false), nullptr) << "right edge";
    EXPECT_EQ(DropRegions::FindClosest(Vec3{0, 0, 0}, true, false), &floor);
    r->IsEnabled = false;
    EXPECT_EQ(DropRegions::FindClosest(Vec3{0, 0, 0}, true, false), nullptr) << "disabled";
    r->IsEnabled = true;
    floor.setPosition({0, 2000});
    EXPECT_EQ(DropRegions::FindClosest(Vec3{0, 0, 0}, true, false), nullptr) << "another floor, out of view";
    floor.setPosition({0, -100});
    floor.gameObject().tag = "Character Only";
    EXPECT_EQ(DropRegions::FindClosest(Vec3{0, 0, 0}, true, false), nullptr) << "people only";
    EXPECT_EQ(DropRegions::FindClosest(Vec3{0, 0, 0}, true, true), &floor);
    DraggableItem* tray = item("Tray", {0, 300}, 1);
    floor.setParent(&tray->transform());
    EXPECT_EQ(DropRegions::FindClosest(Vec3{0, 0, 0}, true, true), nullptr) << "a region on an item";
}

// The box ends one unit larger than the scale each way, 301 by 41 for a scale of 300 by 40. The
// scale goes back to 1, or it would enlarge the new box a second time.
TEST_F(RoomTest, RegionFoldsItsScaleIntoItsBox) {
    DropRegions* r = region("Strip", {0, 0}, 1);
    auto* box = r->gameObject().getComponent<BoxCollider2D>();
    box->size = {1, 1};
    r->transform().setLocalScale({300, 40, 1});
    frame();
    EXPECT_EQ(r->transform().localScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(box->size, (Vec2{301, 41}));
}

// High is 20 above the legs and Low 140 below. The point form would keep Low, which is below and
// comes first; the object form compares plain distance, so High wins.
TEST_F(RoomTest, ObjectFormTakesTheNearestHeightEitherWay) {
    DropRegions* low = region("Low", {0, -100}, 400, 0, "Ground");
    DropRegions* high = region("High", {0, 60}, 400, 0, "Ground");
    GameObject* legs = world.createObject("Legs");
    legs->transform().setPosition({0, 40});
    frame();
    EXPECT_EQ(DropRegions::FindClosest(legs, true, true), &high->transform()) << "above but nearer";
    (void)low;
}

// ---------------------------------------------------------------- sort orders

TEST_F(RoomTest, SortOrderArithmeticKeepsOffsets) {
    DraggableItem* cup = item("Cup", {0, 0}, 4);
    GameObject* handle = sprite("Handle", {0, 0}, 6, "kitchen/cup_empty", &cup->transform());
    GameObject* dot = sprite("Dot", {0, 0}, 7, "kitchen/cup_empty", &handle->transform());
    // The lowest order in the whole tree, 4, becomes 300 and everything moves by the same 296: 6
    // becomes 302 and 7 becomes 303, grandchildren included.
    cup->setSortingOrderFromLowest(300);
    EXPECT_EQ(cup->getComponent<SpriteRenderer>()->sortingOrder, 300);
    EXPECT_EQ(handle->getComponent<SpriteRenderer>()->sortingOrder, 302);
    EXPECT_EQ(dot->getComponent<SpriteRenderer>()->sortingOrder, 303);
    // Back to the starting orders, so the second form is measured from 4, 6 and 7 as well.
    cup->getComponent<SpriteRenderer>()->sortingOrder = 4;
    handle->getComponent<SpriteRenderer>()->sortingOrder = 6;
    dot->getComponent<SpriteRenderer>()->sortingOrder = 7;
    // Here the given order goes to the item itself, and direct children move by the same 6: the
    // handle goes from 6 to 12.
    cup->setSortingOrder(10);
    EXPECT_EQ(cup->getComponent<SpriteRenderer>()->sortingOrder, 10);
    EXPECT_EQ(handle->getComponent<SpriteRenderer>()->sortingOrder, 12);
    EXPECT_EQ(dot->getComponent<SpriteRenderer>()->sortingOrder, 7) << "grandchildren keep theirs";
}

// With nothing on it, the region answers with its own order, so a first item still has a number to
// go above.
TEST_F(RoomTest, HighestOrderOnARegion) {
    DropRegions* r = region("Shelf", {0, 0}, 400, 2);
    EXPECT_EQ(DraggableItem::getHighestSortingOrder(r->transform()), 2);
    sprite("A", {0, 0}, 5, "kitchen/cup_empty", &r->transform());
    sprite("B", {0, 0}, 9, "kitchen/cup_empty", &r->transform());
    EXPECT_EQ(DraggableItem::getHighestSortingOrder(r->transform()), 9);
}

// ---------------------------------------------------------------- picking up and dropping

TEST_F(RoomTest, PlateGivesUpItsFoodFirst) {
    DraggableItem* plate = item("Plate", {0, 0}, 5);
    // The wide box gives the press a place on the plate that is clear of the food at x 300.
    plate->getComponent<BoxCollider2D>()->size = {300, 60};
    DraggableItem* apple = item("Apple", {300, 0}, 6, &plate->transform());
    DraggableItem* bread = item("Bread", {300, 0}, 6, &plate->transform());
    frame();
    pointer({-120, 20}, true);  // on the plate, away from the food
    EXPECT_EQ(DraggableItem::current, apple);
    // The button has to come up before the next press can count as a new one.
    pointer({-120, 20}, false);
    // Inactive food no longer counts as being on the plate, though it may still be its child.
    apple->gameObject().setActive(false);
    bread->gameObject().setActive(false);
    frame();
    pointer({-120, 20}, true);
    EXPECT_EQ(DraggableItem::current, plate) << "an empty plate is picked up itself";
}

TEST_F(RoomTest, NoPickUpWhileACharacterIsHeld) {
    item("Cup", {0, 0}, 5);
    GameObject* person = world.createObject("Person");
    // Setting the static pointer is enough to make a person count as held; no press on them is
    // needed.
    Character::current = person->addComponent<Character>();
    frame();
    pointer({0, 40}, true);
    EXPECT_EQ(DraggableItem::current, nullptr);
}

TEST_F(RoomTest, HeldItemFollowsThePointerLiftedFromTheSecondFrame) {
    DraggableItem* cup = item("Cup", {0, 0}, 5);
    frames(30);  // the clock is now 0.5 s: the lift is 78.4 * 0.05... growing
    pointer({0, 40}, true);
    ASSERT_EQ(DraggableItem::current, cup);
    EXPECT_NEAR(cup->transform().position().y, 40, 1e-3) << "first held frame: exactly under the pointer";
    pointer({100, 100}, true);
    // The lift grows with the clock: near half a second t is about 0.05 and the lift about 4
    // units, and from ten seconds on it is the full 78.4. At time zero there would be no lift to
    // measure, hence the frames run first.
    float t = std::min(1.0f, 0.1f * Time::time);
    EXPECT_NEAR(cup->transform().position().y, 100 + 78.4f * t, 1e-3);
    EXPECT_EQ(cup->getComponent<SpriteRenderer>()->sortingOrder, 300);
    EXPECT_TRUE(cup->getComponent<BoxCollider2D>()->isTrigger);
}

// Records what a released item handed over.
class DoActionProbe : public ph::Component {
public:
    void DoAction(ph::Transform* t) {
        got = t;
        heldWhenCalled = DraggableItem::current;
    }
    ph::Transform* got = nullptr;
    // Starts as a non-null address that is never dereferenced, so a null found later proves
    // DoAction ran and saw no held item.
    DraggableItem* heldWhenCalled = reinterpret_cast<DraggableItem*>(1);
};
// The message finds its receiver by this registered name, so the string must match the one the
// item sends.
PH_COMPONENT_NAMED(DoActionProbe, "DoActionProbe") { t.method("DoAction", &DoActionProbe::DoAction); }

TEST_F(RoomTest, ReleaseOverInteractableSendsDoActionInsteadOfDropping) {
    // A floor is there to catch the cup, so a missing parent at the end means the drop was not
    // tried, not that it found nothing.
    region("Floor", {0, -300}, 1600, 0, "Ground");
    GameObject* bin = solid("Bin", {300, -100}, 1, {200, 200});
    // The tag is what turns a release here into a message to the object.
    bin->tag = "Interactable";
    auto* probe = bin->addComponent<DoActionProbe>();
    DraggableItem* cup = item("Cup", {0, 0}, 5);
    frame();
    pointer({0, 40}, true);
    pointer({300, 0}, true);
    pointer({300, 0}, false);
    EXPECT_EQ(probe->got, &cup->transform());
    EXPECT_EQ(probe->heldWhenCalled, nullptr) << "the carry ends before the message";
    EXPECT_EQ(cup->transform().parent(), nullptr) << "no region was searched";
    EXPECT_FALSE(cup->getComponent<BoxCollider2D>()->isTrigger);
}

TEST_F(RoomTest, DroppedItemGlidesDownAndSnapsWithinFiveUnits) {
    DropRegions* floor = region("Floor", {0, -100}, 1600, 8, "Ground");
    DraggableItem* near = item("Near", {-300, -97}, 1);
    DraggableItem* far = item("Far", {300, -50}, 1);
    frame();
    // The order of the two drops counts: Near lands first and takes 9, one above the floor's 8, so
    // Far gets 10.
    near->DropItemDown();
    EXPECT_EQ(near->transform().position().y, -97) << "3 units above: it stays";
    far->DropItemDown();
    EXPECT_EQ(far->transform().parent(), &floor->transform());
    EXPECT_EQ(far->getComponent<SpriteRenderer>()->sortingOrder, 10) << "one above the highest on the region";
    // The glide takes its first step as it starts, then one per frame.
    float first = -50 - 50 * 10 * kDt;
    // At 60 frames a second each step covers a sixth of what is left: from -50 to about -58.3,
    // then to about -65.3.
    EXPECT_NEAR(far->transform().position().y, first, 1e-3);
    frame();
    EXPECT_NEAR(far->transform().position().y, first + (-100 - first) * 10 * kDt, 1e-3);
    // Steps of a sixth alone would still leave about 0.02 of the 50 units, so the exact match
    // needs the glide to end by setting the target height.
    frames(40);
    EXPECT_EQ(far->transform().position().y, -100);
}

// FindDropRegion takes on the region's depth, 7, while FindDropRegionDown keeps the item's own, 3.
TEST_F(RoomTest, DropFormsKeepDifferentDepths) {
    DropRegions* floor = region("Floor", {0, -100, 7}, 1600, 0, "Ground");
    DraggableItem* a = item("A", {0, 0, 3}, 1);
    DraggableItem* b = item("B", {100, 0, 3}, 1);
    frame();
    pointer({0, 0}, false);
    a->FindDropRegion();
    EXPECT_FLOAT_EQ(a->target.z, floor->transform().position().z);
    b->FindDropRegionDown();
    EXPECT_FLOAT_EQ(b->target.z, 3);
}

// From the pointer's height Mid, at -50, is the closest region below, and the plate lands there.
// For the apple the search starts at the person's feet, at -250, where Low is 50 below and Mid is
// 200 above.
TEST_F(RoomTest, FoodDroppedOverAPersonFallsToTheirFeetButAPlateDoesNot) {
    DropRegions* low = region("Low", {0, -300}, 1600, 0, "Ground");
    DropRegions* mid = region("Mid", {0, -50}, 1600, 0);
    GameObject* person = solid("Person", {0, -250}, 20, {100, 400});
    auto* ch = person->addComponent<Character>();
    ch->currentState = &person->transform();  // its picture's bottom is at -250
    DraggableItem* apple = item("Apple", {0, 100}, 1);
    DraggableItem* plate = item("Big Plate", {0, 100}, 1);
    frame();
    pointer({0, 0}, false);
    // The fall to the feet depends on the person being under the pointer, so this has to hold
    // before either drop means anything.
    ASSERT_EQ(mouse->current, person);
    apple->FindDropRegion();
    EXPECT_EQ(apple->transform().parent(), &low->transform());
    plate->FindDropRegion();
    EXPECT_EQ(plate->transform().parent(), &mid->transform());
}

TEST_F(RoomTest, ItemInAHandIsPickedUpAtDepthZero) {
    GameObject* hand = world.createObject("Hand");
    hand->addComponent<Hands>();
    hand->transform().setPosition({0, 0, 4});
    DraggableItem* cup = item("Cup", {0, 0, 5}, 1, &hand->transform());
    frame();
    cup->selectThis();
    EXPECT_EQ(cup->transform().position().z, 0);
    EXPECT_EQ(cup->transform().parent(), &hand->transform()) << "its default parent was the hand";
}

TEST_F(RoomTest, ResetOfAnInactiveItemRestoresOnlyPlaceAndOrder) {
    DraggableItem* cup = item("Cup", {10, 20}, 4);
    cup->getComponent<TagManager>()->tags = {"Full"};
    // This frame lets the item and its tags note their starting state. Changes made before it
    // would become the state that a reset returns to.
    frame();
    cup->transform().setPosition({500, 500});
    cup->setSortingOrderFromLowest(300);
    cup->getComponent<TagManager>()->tags.clear();
    cup->gameObject().setActive(false);
    cup->ResetItem(false);
    EXPECT_EQ(cup->transform().position(), (Vec3{10, 20, 0}));
    EXPECT_EQ(cup->getComponent<SpriteRenderer>()->sortingOrder, 4);
    EXPECT_TRUE(cup->getComponent<TagManager>()->tags.empty()) << "no Reset message while inactive";
    // Switching the item on again does not take the now empty list as its new defaults, so the
    // second reset can still bring back "Full".
    cup->gameObject().setActive(true);
    cup->ResetItem(false);
    EXPECT_THAT(cup->getComponent<TagManager>()->tags, ElementsAre("Full"));
}

// ---------------------------------------------------------------- depth items and magnets

TEST_F(RoomTest, DepthItemSaysWhetherASpriteStandsBehindIt) {
    GameObject* table = sprite("Table", {0, 0}, 1, "kitchen/table");  // 560 x 300 from y 0
    auto* depth = table->addComponent<zDepthItem>();
    GameObject* line = world.createObject("Line", &table->transform());
    line->transform().setLocalPosition({0, 40});
    depth->InteractionLocation = &line->transform();
    GameObject* person = sprite("Person", {0, 100}, 2, "common/white");  // 4 x 4 centred
    // The person's lower edge is at 98, above the line at 40, so they stand farther back. At y 30
    // the edge is at 28 and the answer turns.
    EXPECT_TRUE(depth->IsOver(person->transform()));
    person->transform().setPosition({0, 30});
    EXPECT_FALSE(depth->IsOver(person->transform())) << "lower edge below the line: in front";
}

TEST_F(RoomTest, MagnetPullsFruitOffACarriedPlate) {
    GameObject* bowl = solid("Bowl", {400, 0}, 4, {240, 100});
    bowl->tag = "Interactable";
    auto* magnet = bowl->addComponent<MagnetRegion>();
    // Both lists have to fit for this pull: the fruit's own tag, and the tag of the plate it lies
    // on.
    magnet->Tags = {"Fruit"};
    magnet->ParentTags = {"Plate"};
    GameObject* line = world.createObject("Drop Region", &bowl->transform());
    line->transform().setLocalPosition({0, 30});
    DraggableItem* plate = item("Plate", {0, 0}, 5);
    plate->getComponent<TagManager>()->tags = {"Plate"};
    DraggableItem* apple = item("Apple", {0, 10}, 6, &plate->transform());
    apple->getComponent<TagManager>()->tags = {"Fruit"};
    frame();
    // A press on the plate would take the apple off first, so the plate is picked up directly with
    // the apple still on it.
    plate->selectThis();
    pointer({400, -40}, true);
    pointer({400, -40}, true);  // the magnet sees the apple's centre over the bowl
    EXPECT_EQ(apple->transform().parent(), &bowl->transform());
    // One above the bowl's own 4, so the apple is drawn in front of it.
    EXPECT_EQ(apple->getComponent<SpriteRenderer>()->sortingOrder, 5);
    // The target is the height of the bowl's "Drop Region" child, 0 + 30. It is set at once, while
    // the apple itself needs the frames below to get there.
    EXPECT_FLOAT_EQ(apple->target.y, 30);
    EXPECT_EQ(DraggableItem::current, plate) << "the plate stays in the hand";
    frames(60);
    EXPECT_FLOAT_EQ(apple->transform().position().y, 30);
}
