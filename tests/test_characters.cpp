// Characters: grabbing, carrying over places and floors, postures and depth,
// hearts, the picker, and furniture that moves while someone uses it.
#include "characters/interactive_object.h"
#include "family_fixture.h"
#include "engine/anim/animator.h"

using namespace ph;

namespace {
Vec2 xy(const Transform& t) { return t.position().xy(); }
::testing::AssertionResult near(Vec2 a, Vec2 b) {
    // A tolerance is needed because positions come out of float arithmetic. A failure prints both
    // points instead of a bare false.
    if (distance(a, b) < 0.01f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") is not (" << b.x << ", " << b.y << ")";
}
}  // namespace

// ---------------------------------------------------------------- carrying

TEST_F(FamilyTest, CarriedOverEmptyFloorAPersonStandsWithTheFeetOnTheRegion) {
    DropRegions* floor = region("Floor", {0, -300}, 1600, 7, "Ground");
    item("Toy", {600, -300}, 9, &floor->transform());
    // The person starts under a parent, so that the grab can be seen to take them out of it.
    GameObject* home = world.createObject("Home");
    Character* dad = person("Dad", {0, -300});
    dad->transform().setParent(&home->transform());
    frame();

    pointer({0, -100}, true);  // the body
    ASSERT_EQ(Character::current, dad);
    EXPECT_TRUE(dad->isDragging());
    EXPECT_EQ(dad->transform().parent(), nullptr) << "lifted out of its parent";
    EXPECT_EQ(dad->scaleGoal(), (Vec3{1.12f, 1.12f, 1.12f}));
    EXPECT_TRUE(played("touch_1"));
    // The finger's point relative to the person: -100 - (-300) = 200 above the feet.
    EXPECT_EQ(dad->grabOffset(), (Vec3{0, 200, 0}));

    drag({0, -100}, {300, 100});
    // transformPoint applies the present scale to the offset. At the full 1.12 the 200 becomes
    // 224, so the body has to sink a little while it grows, or the grabbed spot would slide away
    // from the finger.
    EXPECT_LT(distance(dad->transform().transformPoint(dad->grabOffset().xy()), {300, 100}), 1.0f)
        << "the grab point stays under the finger while the body grows (a frame's growth behind)";
    // Over empty floor the person aims at a floor target of their own, set to the region's height,
    // and not at the region itself.
    EXPECT_EQ(dad->target, dad->floorTarget());
    EXPECT_EQ(dad->floorTarget()->position().y, -300);
    EXPECT_EQ(order(&dad->Standing->gameObject()), 10)
        << "one above the highest picture on the region (the toy at 9)";
    EXPECT_EQ(order(&dad->gameObject()), 10) << "the body renderer keeps the picture's order";
    EXPECT_GT(dad->transform().localScale().x, 1.0f);

    release({300, 100});
    EXPECT_EQ(Character::current, nullptr);
    EXPECT_FALSE(dad->isDragging());
    EXPECT_TRUE(played("plop"));
    frames(90);
    // The feet are measured, since they and not the body's middle have to meet the floor.
    EXPECT_NEAR(dad->Legs->position().y, -300, 0.5f);
    EXPECT_NEAR(dad->transform().position().x, 300, 0.5f);
    EXPECT_NEAR(dad->transform().localScale().x, 1.0f, 1e-3f);
    EXPECT_STREQ(dad->postureName(), "Standing");
}

TEST_F(FamilyTest, OfTwoPlacesInsideTheBodyTheLaterOneDecidesAfterTheDelayedCall) {
    region("Floor", {0, -300}, 1600, 7, "Ground");
    CharacterInteractable* chair = place("Chair", {0, -150}, InteractionType::Sitting, 3);
    CharacterInteractable* bed = place("Bed", {20, -120}, InteractionType::Sleeping, 8);
    Character* mom = person("Mom", {0, -300});
    frame();
    // Both points lie inside the body at this press. The target and the drawing order switch at
    // once, while the posture is still the old one.
    pointer({0, -100}, true);
    EXPECT_STREQ(mom->postureName(), "Standing") << "the posture follows by a delayed call, not at once";
    EXPECT_EQ(mom->target, &bed->transform());
    // One above the bed's order of 8. The chair, at 3, would have given 4.
    EXPECT_EQ(order(&mom->gameObject()), 9);
    // The pointer does not move; the repeated call just gives the delayed posture change its turn.
    pointer({0, -100}, true);
    EXPECT_STREQ(mom->postureName(), "Sleeping");
    EXPECT_TRUE(mom->Sleeping->gameObject().activeSelf());
    EXPECT_FALSE(mom->Standing->gameObject().activeSelf());
    EXPECT_FALSE(mom->Sitting->gameObject().activeSelf());
    EXPECT_NE(mom->target, &chair->transform());

    release({0, -100});
    // The place's sound replaces the plop heard when a person is let go over plain floor.
    EXPECT_TRUE(played("cushion")) << "the place's own sound";
    EXPECT_FALSE(played("plop"));
    frames(60);
    EXPECT_STREQ(mom->postureName(), "Sleeping");
    // The person settles on the bed's own point, 20, -120, not where the finger let go.
    EXPECT_NEAR(mom->transform().position().x, 20, 0.5f);
    EXPECT_NEAR(mom->transform().position().y, -120, 0.5f);
}

struct AgeCase {
    // Doubles as the name of the test, so it must be unique and hold nothing but letters and
    // digits, or underscores.
    const char* label;
    AllAges age;
    std::vector<AllAges> placeAges;
    bool seated;
};
// GoogleTest picks this up and prints the label for a failed case instead of the bytes of the
// struct.
void PrintTo(const AgeCase& c, std::ostream* os) { *os << c.label; }

class PlaceAges : public FamilyTest, public ::testing::WithParamInterface<AgeCase> {};

TEST_P(PlaceAges, APlaceTakesOnlyTheAgesItSupports) {
    const AgeCase& c = GetParam();
    region("Floor", {0, -300}, 1600, 7, "Ground");
    CharacterInteractable* stool = place("Stool", {0, -150}, InteractionType::Sitting, 3, c.placeAges);
    Character* who = person("Who", {0, -300}, c.age);
    frame();
    pointer({0, -100}, true);
    // The second call lets the delayed posture change happen, so that posture and target can be
    // checked together.
    pointer({0, -100}, true);
    if (c.seated) {
        EXPECT_EQ(who->target, &stool->transform());
        EXPECT_STREQ(who->postureName(), "Sitting");
    } else {
        EXPECT_EQ(who->target, who->floorTarget()) << "as over empty floor";
        EXPECT_STREQ(who->postureName(), "Standing");
        // One above the floor region's 7. The stool's order of 3 would have given 4, so the
        // refused place has no say in the depth either.
        EXPECT_EQ(order(&who->gameObject()), 8);
    }
}

// The same stool refuses the baby and takes the kid, which shows that the list decides and not the
// place. An empty list takes nobody; it does not mean that any age is welcome.
INSTANTIATE_TEST_SUITE_P(
    Family, PlaceAges,
    ::testing::Values(AgeCase{"BabyOnAStoolForTheOthers", AllAges::Baby, {AllAges::Grownup, AllAges::Teen, AllAges::Kid}, false},
                      AgeCase{"KidOnAStoolForTheOthers", AllAges::Kid, {AllAges::Grownup, AllAges::Teen, AllAges::Kid}, true},
                      AgeCase{"BabyInAHighChair", AllAges::Baby, {AllAges::Baby}, true},
                      AgeCase{"GrownupOnAPlaceForNobody", AllAges::Grownup, {}, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(FamilyTest, APlaceWhosePointIsOutsideTheBodyBoxDoesNotTakeThePerson) {
    region("Floor", {0, -300}, 1600, 7, "Ground");
    // A wide sofa picture under the pointer, its point far to the right.
    GameObject* sofa = sprite("Sofa", {400, -300}, 2, "kitchen/table");
    CharacterInteractable* seat = place("Seat", {400, -300}, InteractionType::Sitting, 3);
    Character* dad = person("Dad", {0, -300});
    frame();
    drag({0, -100}, {200, -100});
    // Makes sure of the setup: the sofa's picture really is under the pointer, so the refusal
    // below comes from the seat's point at x 400, 200 to the right of the finger.
    ASSERT_TRUE(sofa->getComponent<SpriteRenderer>()->bounds().contains({200, -100}));
    EXPECT_NE(dad->target, &seat->transform());
    EXPECT_EQ(dad->target, dad->floorTarget());
}

TEST_F(FamilyTest, OnlyTheLastCarriedFrameCounts) {
    region("Floor", {0, -300}, 1600, 7, "Ground");
    place("Chair", {0, -150}, InteractionType::Sitting, 3);
    Character* kid = person("Kid", {0, -300}, AllAges::Kid);
    frame();
    pointer({0, -100}, true);
    pointer({0, -100}, true);
    // The kid must be seated first, or the checks at the end would pass without a place ever
    // having been left.
    ASSERT_STREQ(kid->postureName(), "Sitting");
    // From here the chair's point is far outside the body, so target, posture and sound all have
    // to go back to those of plain floor.
    drag({0, -100}, {600, -100}, 4);
    release({600, -100});
    frames(90);
    EXPECT_STREQ(kid->postureName(), "Standing");
    EXPECT_EQ(kid->target, kid->floorTarget());
    EXPECT_NEAR(kid->Legs->position().y, -300, 0.5f);
    EXPECT_TRUE(played("plop"));
    EXPECT_FALSE(played("cushion"));
}

// No region is made here, so the search downwards finds nothing. The target stays null, and a null
// target must leave the person still.
TEST_F(FamilyTest, NothingBelowLeavesTheReleasedPersonWhereItWasLetGo) {
    Character* teen = person("Teen", {0, -300}, AllAges::Teen);
    frame();
    drag({0, -100}, {100, 0}, 3);
    release({100, 0});
    // Taken after the release, so any move in the next 30 frames shows up as a difference. The
    // comparison is exact on purpose.
    Vec3 at = teen->transform().position();
    frames(30);
    EXPECT_EQ(teen->target, nullptr);
    EXPECT_EQ(teen->transform().position(), at);
}

// ---------------------------------------------------------------- postures and depth

TEST_F(FamilyTest, APostureSwitchKeepsTheDepthAndPutsHandsMouthAndHeartOnItsMarks) {
    Character* mom = person("Mom", {100, -300});
    frame();
    // The order given is that of the posture's picture. Body and heart get the same 40, and the
    // scarf, which is 2 above the picture, moves to 42.
    mom->SetSortingOrder(40);
    EXPECT_EQ(mom->postureImage()->sortingOrder, 40);
    EXPECT_EQ(order(part(mom, "Standing/Scarf")), 42) << "parts keep their distance to the picture";
    EXPECT_EQ(order(part(mom, "Heart")), 40);
    EXPECT_EQ(order(&mom->gameObject()), 40);
    // Reads back the scarf's 42 and not the 40 that was set. Code that sets an order from another
    // person's must reckon with that difference.
    EXPECT_EQ(mom->GetSortingOrder(), 42);

    // Called directly, the switch is done at once; the delay seen while carrying belongs to the
    // carrying.
    mom->SetSitting();
    EXPECT_EQ(mom->currentState, mom->Sitting);
    EXPECT_TRUE(mom->Sitting->gameObject().activeSelf());
    EXPECT_FALSE(mom->Standing->gameObject().activeSelf());
    EXPECT_EQ(mom->postureImage()->sortingOrder, 40) << "the sitting picture takes over the standing depth";
    EXPECT_EQ(order(part(mom, "Sitting/Scarf")), 42);
    // The marks go with the person, who stands at 100, -300. The left hand's mark is 60 to the
    // side and 60 up, which gives 160, -240; the right hand's is its mirror image at 40.
    EXPECT_EQ(xy(part(mom, "LeftHand")->transform()), (Vec2{160, -240}));
    EXPECT_EQ(xy(part(mom, "RightHand")->transform()), (Vec2{40, -240}));
    EXPECT_EQ(xy(part(mom, "Mouth")->transform()), (Vec2{100, -100}));
    EXPECT_EQ(xy(part(mom, "Heart")->transform()), (Vec2{100, 20}));
    // Just x and y are taken from the mark. The heart keeps its own z, which would be lost if the
    // whole position were copied.
    EXPECT_EQ(part(mom, "Heart")->transform().position().z, -50) << "depth kept";
}

TEST_F(FamilyTest, OfTwoOverlappingPeopleTheLowerOneIsDrawnInFront) {
    Character* back = person("Back", {0, 0}, AllAges::Grownup, 30);
    Character* front = person("Front", {60, -50}, AllAges::Grownup, 20);
    Character* away = person("Away", {900, -50}, AllAges::Grownup, 50);
    frame();
    // The higher person is sorted first and keeps 30: sorting lifts the one who stands lower and
    // does not push the other one back.
    back->SortCharacter();
    EXPECT_EQ(back->postureImage()->sortingOrder, 30) << "the higher one stays behind";
    front->SortCharacter();
    // The other's picture is at 30 and its scarf at 32, so 33 is the first order in front of both.
    EXPECT_EQ(front->postureImage()->sortingOrder, 33) << "one above the other's highest part (its scarf)";
    // Away stands lower than Back too, but 900 to the side. People who do not overlap leave each
    // other's order alone.
    EXPECT_EQ(away->postureImage()->sortingOrder, 50);

    // Let go beside someone, a person is sorted once it has arrived.
    region("Floor", {0, -60}, 3000, 1, "Ground");
    // Puts back the starting orders, because the sorting above raised Front to 33.
    back->SetSortingOrder(30);
    front->SetSortingOrder(20);
    frame();
    // Away is picked up where it stands, carried over to Back and let go. The floor at -60 is
    // lower than Back's 0, so Away has to end up in front.
    pointer({900, 100}, true);
    pointer({-20, 100}, true);
    release({-20, 100});
    frames(90);
    EXPECT_GT(away->GetSortingOrder(), back->GetSortingOrder()) << "landed lower than Back, drawn over it";
}

// ---------------------------------------------------------------- hearts

TEST_F(FamilyTest, HeartsShowAtMostOncePerIntervalForTheWholeFamily) {
    Character* dad = person("Dad", {0, -300});
    Character* kid = person("Kid", {300, -300}, AllAges::Kid);
    frame();
    GameObject* dadHeart = part(dad, "Heart");
    GameObject* kidHeart = part(kid, "Heart");
    // The clock is set by hand, as the interval is far too long to be played in frames.
    Time::time = 5;
    dad->ShowHeart();
    EXPECT_TRUE(dadHeart->activeSelf());
    EXPECT_FALSE(dadHeart->getComponent<HeartOnCharacter>()->added) << "shown again, not yet collected";
    Time::time = 305;
    // The kid has not shown a heart yet, but the time of the last one is shared, so the father's
    // heart at 5 holds the kid's back: 305 - 5 = 300, and more than 300 is needed.
    kid->ShowHeart();
    EXPECT_FALSE(kidHeart->activeSelf()) << "exactly 300 s later is not enough";
    Time::time = 305.5f;
    // Now 300.5 s have passed. This also shows that the refused try at 305 did not restart the
    // interval.
    kid->ShowHeart();
    EXPECT_TRUE(kidHeart->activeSelf());
    EXPECT_FLOAT_EQ(Character::lastHeartShown(), 305.5f);
}

// ---------------------------------------------------------------- the picker

class PickerTest : public FamilyTest {
protected:
    // The panel is activated once its buttons are listed, and the people are set after that. Two
    // frames then let the holder bring the buttons in line with who is on screen, so a test starts
    // from a settled picker.
    PickerTest() {
        floor = region("Floor", {0, -300}, 1900, 7, "Ground");
        GameObject* ui = world.createObject("UI");
        ui->layer = Layers::UI;
        ui->addComponent<Canvas>();
        panel = world.createObject("Picker", &ui->transform(), true);
        auto* rt = panel->addComponent<RectTransform>();
        // Anchor and pivot at the right edge put the panel, 160 wide, at x 1760 to 1920 on a
        // screen 1920 wide. The points used in the tests rely on that.
        rt->anchor = {1, 0.5f};
        rt->pivot = {1, 0.5f};
        rt->size = {160, 700};
        panel->addComponent<Image>();
        holder = panel->addComponent<CharacterHolder>();
        panel->addComponent<PickerControls>();
        for (int i = 0; i < 2; ++i) {
            GameObject* b = world.createObject("Button " + std::to_string(i), &panel->transform());
            auto* brt = b->addComponent<RectTransform>();
            brt->anchor = {0.5f, 0.5f};
            brt->size = {130, 130};
            // The first button goes 150 above the panel's middle and the second 150 below, which
            // leaves bare panel between them.
            b->transform().setLocalPosition({0, 150.0f - 300.0f * static_cast<float>(i)});
            b->addComponent<Image>();
            holder->Buttons.push_back(b);
        }
        world.activate(panel);
        onScreen = person("Dad", {0, -300});
        putAway = person("Kid", {-400, -300}, AllAges::Kid);
        putAway->gameObject().setActive(false);
        // People and buttons are matched by index: the father belongs to button 0, the kid to
        // button 1.
        holder->Characters = {&onScreen->gameObject(), &putAway->gameObject()};
        frames(2);
    }
    // Screen points are turned into world points for the fixture's pointer.
    static Vec2 worldOf(Vec2 screen) { return {screen.x - 960, screen.y - 540}; }
    Vec2 buttonPoint(int i) const {
        return worldOf(holder->Buttons[static_cast<size_t>(i)]->getComponent<RectTransform>()->screenRect().center());
    }
    GameObject* button(int i) const { return holder->Buttons[static_cast<size_t>(i)]; }

    DropRegions* floor = nullptr;
    GameObject* panel = nullptr;
    CharacterHolder* holder = nullptr;
    Character* onScreen = nullptr;
    Character* putAway = nullptr;
};

TEST_F(PickerTest, ButtonsShowForExactlyThePeopleNotOnScreen) {
    EXPECT_EQ(CharacterHolder::instance, holder);
    EXPECT_FALSE(button(0)->activeSelf());
    EXPECT_TRUE(button(1)->activeSelf());
    // The person stays active but is out of view. Buttons therefore have to follow what the camera
    // shows and not merely whether a person is active.
    onScreen->transform().setPosition({0, 3000});  // standing on another floor
    frames(2);
    EXPECT_TRUE(button(0)->activeSelf());
}

TEST_F(PickerTest, APersonLetGoOverThePanelGoesBackInTheSameFrame) {
    Vec2 over = worldOf({1880, 540});  // the bare panel beside the buttons
    drag({0, -100}, over);
    ASSERT_EQ(Character::current, onScreen);
    // No frame is run between the release and the checks, so the person, the button and the
    // pointer must all be settled by the release itself.
    release(over);
    EXPECT_FALSE(onScreen->gameObject().activeSelf());
    EXPECT_TRUE(button(0)->activeSelf());
    EXPECT_EQ(Character::current, nullptr) << "nobody is left held by the pointer";
    // A person still held would keep the pointer busy, so picking up a cup is the practical proof
    // that the hand is free.
    item("Cup", {0, -300}, 9);
    frame();
    pointer({0, -280}, true);
    EXPECT_NE(DraggableItem::current, nullptr) << "items can be picked up again";
}

TEST_F(PickerTest, LetGoOverAnotherButtonAPersonStillGoesBack) {
    // Button 1 is the kid's. The father let go over it must still bring back button 0, his own.
    drag({0, -100}, buttonPoint(1));
    release(buttonPoint(1));
    EXPECT_FALSE(onScreen->gameObject().activeSelf());
    EXPECT_TRUE(button(0)->activeSelf());
}

TEST_F(PickerTest, APressOnAButtonHangsThePersonAtTheFingerWithAHeart) {
    Time::time = 10;
    Vec2 b = buttonPoint(1);
    pointer(b, true);
    EXPECT_TRUE(putAway->gameObject().activeSelf());
    EXPECT_EQ(Character::current, putAway);
    EXPECT_TRUE(putAway->isDragging());
    // The person's own position lands on the finger, without the offset that a grab on the body
    // would have.
    EXPECT_TRUE(near(xy(putAway->transform()), b));
    EXPECT_TRUE(part(putAway, "Heart")->activeSelf());
    // From here it is an ordinary carry: the person handed out by the button follows the finger
    // and drops to the floor when let go.
    drag(b, {-300, -100});
    release({-300, -100});
    frames(90);
    EXPECT_NEAR(putAway->Legs->position().y, -300, 0.5f);
    EXPECT_FALSE(button(1)->activeSelf()) << "on screen now";
}

TEST_F(PickerTest, ATapOnAButtonDropsThePersonIntoTheRoomBesideThePanel) {
    Vec2 b = buttonPoint(1);
    pointer(b, true);
    // Press and release are at the same point over the panel. A person dragged there would be put
    // away by this release; one just handed out must go into the room instead.
    release(b);
    EXPECT_EQ(Character::current, nullptr);
    EXPECT_TRUE(putAway->gameObject().activeSelf()) << "not put back by the release over the panel";
    // The x comes from the holder and lies left of the panel's edge, at 1760 - 960 = 800 in the
    // world. The y is that of the button.
    Vec3 entry = holder->entryPoint(1);
    EXPECT_LT(entry.x, worldOf({1760, 0}).x) << "beside the panel, in the room";
    EXPECT_FLOAT_EQ(entry.y, b.y);
    EXPECT_EQ(putAway->target, putAway->floorTarget());
    EXPECT_TRUE(played("plop"));
    frames(90);
    EXPECT_NEAR(putAway->Legs->position().y, -300, 0.5f);
    EXPECT_NEAR(putAway->transform().position().x, entry.x, 0.5f);
    EXPECT_FALSE(button(1)->activeSelf());
}

TEST_F(PickerTest, ShowDadBringsTheFirstPersonInOnlyWhenNotOnScreen) {
    Vec3 before = onScreen->transform().position();
    holder->ShowDad();
    EXPECT_EQ(onScreen->transform().position(), before) << "he is on screen already";
    // With the father put away, the second call has something to do. The frame in between lets the
    // holder notice that he is gone.
    onScreen->gameObject().setActive(false);
    frame();
    holder->ShowDad();
    EXPECT_TRUE(onScreen->gameObject().activeSelf());
    EXPECT_EQ(onScreen->target, onScreen->floorTarget());
}

// ---------------------------------------------------------------- moving furniture

TEST_F(FamilyTest, ARockingChairRocksOnlyWhileSomeoneRestsOnIt) {
    region("Floor", {0, -300}, 1600, 7, "Ground");
    // Built inactive and activated further down, when the animator has its states and the chair
    // knows its transform and both state names.
    GameObject* rocker = world.createObject("Rocker", nullptr, true);
    rocker->transform().setPosition({300, -300});
    picture(rocker, "kitchen/rocking_chair", 2);
    auto* anim = rocker->addComponent<Animator>();
    // Rock turns the rocker to 6 at half a second and back to 0 at one second, while Still holds
    // it at 0. A rotation other than 0 further down can thus come from nothing but the rocking.
    AnimState rock{"Rock", 1, true, "", "", {AnimTrack::rotation("", {{0, 0}, {0.5f, 6}, {1, 0}})}};
    AnimState still{"Still", 0.2f, false, "", "", {AnimTrack::rotation("", {{0, 0}})}};
    anim->states = {rock, still};
    anim->defaultState = "Still";
    GameObject* seat = child(rocker, "Seat", {0, 150});
    picture(seat, "common/region", 2);
    seat->addComponent<CharacterInteractable>()->interaction = InteractionType::Sitting;
    auto* chair = seat->addComponent<InteractiveObject>();
    chair->AnimationTransform = &rocker->transform();
    chair->ActiveAnimationName = "Rock";
    chair->UnactiveAnimationName = "Still";
    world.activate(rocker);
    Character* mom = person("Mom", {0, -300});
    frame();

    drag({0, -100}, {300, -160});
    frames(3);
    EXPECT_EQ(anim->currentState(), "Still") << "carried over it, not yet resting there";
    // The chair starts after the person has arrived, hence the 30 frames before looking.
    release({300, -160});
    frames(30);
    EXPECT_EQ(anim->currentState(), "Rock");
    EXPECT_TRUE(chair->inUse());
    // As a child of the seat she is carried along by the rocker's rotation and needs no animation
    // of her own.
    EXPECT_EQ(mom->transform().parent(), &seat->transform());
    EXPECT_EQ(mom->target, &seat->transform());
    EXPECT_NEAR(distance(xy(mom->transform()), xy(seat->transform())), 0, 0.01f);
    EXPECT_NE(mom->transform().rotation(), 0) << "rocking along";

    // The press is aimed from where she is now, as the rocking has moved her.
    pointer(xy(mom->transform()) + Vec2{0, 100}, true);
    EXPECT_EQ(Character::current, mom);
    // Being grabbed takes her off the seat and clears the tilt at once; otherwise she would be
    // carried at whatever angle the chair had.
    EXPECT_EQ(mom->transform().parent(), nullptr);
    EXPECT_EQ(mom->transform().rotation(), 0) << "lifted off upright";
    // The chair learns that nobody rests on it during the next frame, so its state cannot be
    // checked directly after the press.
    frame();
    EXPECT_EQ(anim->currentState(), "Still");
}
