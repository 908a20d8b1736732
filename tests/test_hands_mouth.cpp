// Hands that take items and carry them in every posture; mouths that eat and
// drink what is held to them.
#include "characters/clothes.h"
#include "family_fixture.h"

using namespace ph;
using ::testing::Contains;

namespace {
// Steers a pointer through a small world and then reads parents, positions, picture orders, tags
// and sprites, to check how carried items pass into a person's hands and mouth. The hand tests
// carry an item to a standing mother and look at who holds it after a release, a press, a change
// of posture or a drop. The mouth tests step time by a fixed tick and count the ticks up to a
// bite. The clock, the log and DraggableItem::current are static state that the fixtures and tests
// share with the code they exercise.
Vec2 xy(const Transform& t) { return t.position().xy(); }
}  // namespace

class HandsTest : public FamilyTest {
protected:
    // The person's feet are at y -300 and the left hand is 150 above them, which is why the tests
    // can name the hand's centre as (40, -150).
    HandsTest() {
        Time::time = 20;  // past the first ten seconds: a held item floats the full 78.4 up
        floor = region("Floor", {0, -300}, 1600, 7, "Ground");
        mom = person("Mom", {0, -300});
        cup = item("Cup", {400, -300}, 9, &floor->transform());
        left = part(mom, "LeftHand");
        frame();
    }
    // Carries the cup from where it rests and lets go with the finger at `at`.
    void giveCup(Vec2 at) {
        // The grip is 40 above the cup's foot at (400, -300), so the press lands on its picture.
        drag({400, -260}, at);
        release(at);
    }

    DropRegions* floor = nullptr;
    Character* mom = nullptr;
    DraggableItem* cup = nullptr;
    GameObject* left = nullptr;
};

TEST_F(HandsTest, AnItemLetGoOverAHandIsTakenAndHeldAtThePictureOrderJustInFront) {
    giveCup({40, -270});  // the lifted cup covers the left hand's centre (40, -150)
    EXPECT_THAT(Log::lines(), Contains("Overlap"));
    EXPECT_EQ(cup->transform().parent(), &left->transform());
    EXPECT_EQ(DraggableItem::current, nullptr) << "the carry ends in the hand";
    EXPECT_EQ(xy(cup->transform()), xy(left->transform())) << "its hands point is on the hand";
    // Parent and place are read before this frame, so the take must be complete on release. The
    // trigger flag, the order and the depth are read only after it.
    frame();
    EXPECT_TRUE(left->getComponent<Collider2D>()->isTrigger);
    EXPECT_EQ(order(&cup->gameObject()), mom->postureImage()->sortingOrder);
    // A local height of 150 over feet at -300 gives the world height -150.
    EXPECT_EQ(left->transform().localPosition(), (Vec3{40, 150, -100}));
    EXPECT_FALSE(part(mom, "RightHand")->getComponent<Collider2D>()->isTrigger) << "the empty hand";
}

TEST_F(HandsTest, LetGoWithTheFingerOnAHandTheItemGoesInThroughDoAction) {
    giveCup({40, -150});  // the finger on the hand; the lifted cup is above it
    // The absent log line tells the two routes apart: a hand covered only by the item is found by
    // overlap, a hand under the finger is not. Both routes must end with the same parent and no
    // current item.
    EXPECT_THAT(Log::lines(), ::testing::Not(Contains("Overlap")));
    EXPECT_EQ(cup->transform().parent(), &left->transform());
    EXPECT_EQ(DraggableItem::current, nullptr);
}

TEST_F(HandsTest, APressOnAnItemInAHandTakesTheItemAndNotThePerson) {
    giveCup({40, -270});
    frames(2);
    // The cup's hands point is at (40, -150), so this press 40 higher meets the cup. Both current
    // pointers are checked because one press must not start two carries.
    pointer({40, -110}, true);
    EXPECT_EQ(DraggableItem::current, cup);
    EXPECT_EQ(Character::current, nullptr);
    EXPECT_EQ(cup->transform().position().z, 0) << "out of the hand at depth 0";
    EXPECT_NE(cup->transform().parent(), &left->transform());
}

TEST_F(HandsTest, AHeldCupFollowsTheSittingHandAtTheSittingPictureOrder) {
    giveCup({40, -270});
    frame();
    mom->SetSitting();
    // Set after sitting down, so the number reaches the picture now in use; the next frame lets
    // the hand move and the cup take over the order.
    mom->SetSortingOrder(33);
    frame();
    EXPECT_EQ(xy(left->transform()), (Vec2{60, -240})) << "the sitting picture's hand mark";
    EXPECT_EQ(xy(cup->transform()), xy(left->transform()));
    EXPECT_EQ(order(&cup->gameObject()), 33);
    // The source of the order changes with the posture, so code that follows the person must ask
    // postureImage again rather than keep an old renderer.
    EXPECT_EQ(mom->postureImage(), mom->Sitting->gameObject().getComponent<SpriteRenderer>());
}

TEST_F(HandsTest, DropItemsLetsEverythingFallToTheClosestRegion) {
    giveCup({40, -270});
    frame();
    left->getComponent<Hands>()->DropItems();
    // The new parent is set at once, while the fall from the hand to the floor needs the frames
    // that follow.
    EXPECT_EQ(cup->transform().parent(), &floor->transform());
    frames(60);
    EXPECT_NEAR(cup->transform().position().y, -300, 0.01f);
    frame();
    EXPECT_FALSE(left->getComponent<Collider2D>()->isTrigger);
}

TEST_F(HandsTest, ClothesLetGoOverAHandAreNotHeld) {
    DraggableItem* shirt = item("Shirt", {-400, -300}, 9, &floor->transform());
    // This component is what sets the shirt apart from the cup, which is held after a release at
    // the same point.
    shirt->gameObject().addComponent<Clothes>()->ClothName = "shirt_red";
    frame();
    drag({-400, -260}, {40, -270});
    release({40, -270});
    // The overlap is still logged, so the hand is found first and the refusal comes afterwards.
    EXPECT_THAT(Log::lines(), Contains("Overlap"));
    EXPECT_EQ(shirt->transform().parent(), &floor->transform()) << "it falls instead";
    EXPECT_EQ(left->transform().childCount(), 0);
}

// ---------------------------------------------------------------- mouth

class MouthTest : public FamilyTest {
protected:
    // A power of two is exact in binary, so summing ticks adds no rounding error and the tests can
    // tell the 31st tick from the 32nd.
    static constexpr float kTick = 1.0f / 64;  // 32 ticks make exactly half a second

    MouthTest() {
        Time::time = 20;
        floor = region("Floor", {0, -300}, 1600, 7, "Ground");
        kid = person("Kid", {0, -300}, AllAges::Kid);
        mouth = mouthOf(kid);
    }
    // The pointer keeps its last place and button state through all n ticks, as only the callers
    // set it.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Input::beginFrame();
            world.step(kTick);
        }
    }
    // Pictures run from whole to finished. Food gets them as plain ItemStates, a drink as the
    // single named state of a MultiItemStates, and the tests rely on that difference.
    DraggableItem* food(const std::string& name, std::vector<std::string> tags, std::vector<std::string> pictures,
                        bool drink) {
        GameObject* g = world.createObject(name, &floor->transform(), true);
        g->transform().setPosition({500, -300});
        picture(g, pictures.front(), 9);
        auto* box = g->addComponent<BoxCollider2D>();
        box->size = {80, 90};
        // Half the height of 90 lifts the box so that its lower edge is on the item's foot.
        box->offset = {0, 45};
        g->addComponent<TagManager>()->tags = std::move(tags);
        auto* d = g->addComponent<DraggableItem>();
        if (drink) {
            auto* looks = g->addComponent<MultiItemStates>();
            looks->states = {State{"Water", pictures}};
            looks->defaultStateName = "Water";
        } else {
            g->addComponent<ItemStates>()->states = pictures;
        }
        // Activation comes last, when the tags and pictures are already filled in for the
        // components that start up with the object.
        world.activate(g);
        tick();
        return d;
    }
    // Picks the item up and holds its picture's centre on the mouth; two
    // ticks pass before the mouth first sees it there.
    void holdToMouth(DraggableItem* d) {
        // The item's own point hangs one lift above the finger, so both the lift and the picture's
        // offset are taken off. With a centre 45 above the foot and a lift of 78.4, the finger
        // goes 123.4 below the mouth.
        Vec2 centre = d->getComponent<SpriteRenderer>()->bounds().center() - xy(d->transform());
        Vec2 finger = xy(mouth->transform()) - centre - Vec2{0, DraggableItem::kLift};
        d->selectThis();
        Input::setPointer(screenOf(finger), true);
        tick(2);
    }
    // The mouth looks before the item moves, so it notices a move a tick later.
    void away() {
        Input::setPointer(screenOf({600, 300}), true);
        tick(2);
    }
    void back(DraggableItem* d) {
        Vec2 centre = d->getComponent<SpriteRenderer>()->bounds().center() - xy(d->transform());
        Input::setPointer(screenOf(xy(mouth->transform()) - centre - Vec2{0, DraggableItem::kLift}), true);
        tick();
    }
    static std::string sprite(DraggableItem* d) { return d->getComponent<SpriteRenderer>()->sprite; }
    static bool tagged(DraggableItem* d, const std::string& t) { return d->getComponent<TagManager>()->GetTag(t); }

    DropRegions* floor = nullptr;
    Character* kid = nullptr;
    Mouth* mouth = nullptr;
};

TEST_F(MouthTest, FoodIsBittenEveryHalfSecondAndRemovedOnceEaten) {
    DraggableItem* apple =
        food("Apple", {"CanEat", "Destroy"}, {"kitchen/apple", "kitchen/apple_bite1", "kitchen/apple_bite2"}, false);
    holdToMouth(apple);
    tick(31);
    EXPECT_EQ(sprite(apple), "kitchen/apple") << "not quite half a second";
    // The mouth holds on to the item from before the first bite, not from the bite onwards.
    EXPECT_EQ(mouth->inMouth(), &apple->transform());
    tick();
    EXPECT_EQ(sprite(apple), "kitchen/apple_bite1");
    EXPECT_TRUE(played("chew"));
    tick(32);
    EXPECT_EQ(sprite(apple), "kitchen/apple_bite2");
    EXPECT_FALSE(tagged(apple, "Empty"));
    tick(32);
    // Three pictures take three bites: ticks 32 and 64 change the picture, tick 96 changes none
    // and ends the item.
    EXPECT_TRUE(tagged(apple, "Empty")) << "at the last picture the next bite finishes it";
    EXPECT_EQ(DraggableItem::current, nullptr);
    EXPECT_TRUE(apple->gameObject().destroyed());
    EXPECT_THAT(DraggableItem::AllItems, ::testing::Not(Contains(apple)));
}

TEST_F(MouthTest, ADrinkIsFinishedByItsFirstSip) {
    DraggableItem* cup = food("Cup", {"CanDrink"}, {"kitchen/cup_water", "kitchen/cup_empty"}, true);
    holdToMouth(cup);
    tick(32);
    // Food with two pictures would need 64 ticks; a drink shows its last picture and becomes Empty
    // together at tick 32.
    EXPECT_EQ(sprite(cup), "kitchen/cup_empty");
    EXPECT_TRUE(tagged(cup, "Empty"));
    EXPECT_TRUE(played("sip_1"));
    EXPECT_FALSE(played("chew"));
    EXPECT_EQ(DraggableItem::current, cup) << "neither Destroy nor Reset: it stays in the grip";
}

TEST_F(MouthTest, EmptyOrInedibleItemsAreLeftAlone) {
    DraggableItem* drunk = food("Drunk Cup", {"CanDrink", "Empty"}, {"kitchen/cup_water", "kitchen/cup_empty"}, true);
    DraggableItem* plant = food("Plant", {"Green"}, {"kitchen/plant", "kitchen/apple"}, false);
    for (DraggableItem* d : {drunk, plant}) {
        holdToMouth(d);
        // Seventy ticks span two bite times, so a wrongly accepted item would have changed its
        // picture by then.
        tick(70);
        EXPECT_EQ(sprite(d), d == drunk ? "kitchen/cup_water" : "kitchen/plant") << d->name();
        d->DeselectItem();
        tick();
    }
    EXPECT_TRUE(Audio::playedLog().empty()) << "no bite sound either";
}

TEST_F(MouthTest, TakenAwayEarlyTheCountStartsAgain) {
    DraggableItem* apple = food("Apple", {"CanEat"}, {"kitchen/apple", "kitchen/apple_bite1"}, false);
    holdToMouth(apple);
    tick(26);  // 0.4 s
    away();
    EXPECT_FLOAT_EQ(mouth->timeLeft(), Mouth::kBiteTime);
    EXPECT_EQ(mouth->inMouth(), &apple->transform()) << "the mouth remembers the last item";
    back(apple);
    // The first call moves the apple and the second is the first tick counted, so 30 more make 31.
    // Had the old count gone on, the bite would have come long before.
    back(apple);
    tick(30);
    EXPECT_EQ(sprite(apple), "kitchen/apple") << "31 ticks after coming back: not yet";
    tick();
    EXPECT_EQ(sprite(apple), "kitchen/apple_bite1");
}

TEST_F(MouthTest, FinishedFoodTaggedResetGoesHomeAndTheCarryEnds) {
    DraggableItem* cookie = food("Cookie", {"CanEat", "Reset"}, {"kitchen/cookie", "kitchen/cookie_bite1"}, false);
    Vec3 home = cookie->transform().position();
    holdToMouth(cookie);
    // Tick 32 shows the bitten picture and tick 64 finishes the cookie. The whole reset must
    // happen within that last tick, as nothing runs before the checks.
    tick(64);
    EXPECT_EQ(DraggableItem::current, nullptr);
    EXPECT_FALSE(cookie->getComponent<Collider2D>()->isTrigger);
    EXPECT_EQ(mouth->inMouth(), nullptr);
    EXPECT_EQ(cookie->transform().position(), home);
    EXPECT_EQ(sprite(cookie), "kitchen/cookie") << "whole again at home";
    EXPECT_FALSE(tagged(cookie, "Empty"));
}

TEST_F(MouthTest, AnItemLetGoOverTheMouthFallsInsteadOfBeingEaten) {
    DraggableItem* apple = food("Apple", {"CanEat"}, {"kitchen/apple", "kitchen/apple_bite1"}, false);
    apple->transform().setParent(nullptr);
    apple->transform().setPosition({0, 0});
    Input::setPointer(screenOf({0, 0}), false);
    tick();
    // The message is sent directly, with no carry and the pointer up, so only the mouth's answer
    // to a release is tested.
    mouth->gameObject().sendMessage("DoAction", Arg{&apple->transform()});
    EXPECT_THAT(Log::lines(), Contains("Apple in Mouth"));
    EXPECT_EQ(apple->transform().parent(), &floor->transform());
    EXPECT_EQ(sprite(apple), "kitchen/apple");
    tick(64);
    EXPECT_NEAR(apple->transform().position().y, -300, 0.01f);
}

TEST_F(MouthTest, EveryMouthIsListedUntilItsPersonIsGone) {
    Character* baby = person("Baby", {300, -300}, AllAges::Baby);
    // The list is static, so a count of exactly two also shows that no mouth is left over from an
    // earlier test.
    ASSERT_EQ(Mouth::AllMouths.size(), 2u);
    EXPECT_EQ(Mouth::AllMouths[0], mouth);
    world.destroy(&baby->gameObject());
    tick();
    EXPECT_THAT(Mouth::AllMouths, ::testing::ElementsAre(mouth));
}
