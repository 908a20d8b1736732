// Bathroom props given incomplete scene data: each says so once in the log
// and does nothing, rather than reading past a picture list or a missing point.
// And who, let go where, is heard on the toilet and the potty.
#include <algorithm>

#include "engine/audio/audio.h"
#include "interaction_fixture.h"
#include "props/bathroom.h"

using namespace ph;

namespace {

class BrokenBathroom : public RoomTest {
protected:
    // Whole lines are compared, so a message with anything added to it does not count. That lets a
    // test tell a warning given once from one repeated at each attempt.
    int logged(const std::string& line) const {
        return static_cast<int>(std::count(Log::lines().begin(), Log::lines().end(), line));
    }
    void tap(Vec2 at) {
        pointer(at, true);
        pointer(at, false);
    }
};

// The roll has a piece to hand out and is short of just one thing, the third picture. Eight taps
// with a single expected log line show that the warning is not repeated on later presses.
TEST_F(BrokenBathroom, ARollWithTooFewPicturesGivesNoPaper) {
    GameObject* roll = solid("Paper Roll", {0, 0}, 4);
    auto* paper = roll->addComponent<ToiletPaper>();
    paper->states = {"bathroom/paper_roll_full", "bathroom/paper_roll_half"};
    GameObject* piece = solid("Bathroom_ToiletPaper_Piece", {0, 0}, 0, {60, 100}, &roll->transform());
    piece->addComponent<DraggableItem>();
    piece->setActive(false);
    paper->Paper_Piece = piece;
    frame();
    for (int i = 0; i < 8; ++i) tap({0, 40});
    EXPECT_EQ(DraggableItem::current, nullptr);
    EXPECT_EQ(paper->pictureIndex(), 0);
    EXPECT_EQ(logged("ToiletPaper Paper Roll needs three pictures (full, half, empty): it gives no paper"), 1);
}

TEST_F(BrokenBathroom, AToiletWithoutItsBowlLetsPaperFallLikeAnythingElse) {
    region("Floor", {0, -300}, 800, 2, "Ground");
    GameObject* bowl = solid("Toilet", {0, -200}, 3, {230, 340});
    bowl->tag = "Interactable";
    auto* toilet = bowl->addComponent<Toilet>();
    DraggableItem* piece = item("Bathroom_ToiletPaper_Piece(Clone)", {0, -100}, 10);
    frame();
    // The second call checks that the complaint is not logged again: two attempts, one line
    // expected below.
    toilet->DoAction(&piece->transform());
    toilet->DoAction(&piece->transform());
    EXPECT_FALSE(toilet->flushing());
    // The item starts at y -100 and the floor region lies at -300. The target is already set
    // before a frame has run; the 90 frames below let the fall itself finish.
    EXPECT_FLOAT_EQ(piece->target.y, -300) << "it drops to the floor below";
    frames(90);
    EXPECT_FLOAT_EQ(piece->transform().position().y, -300);
    EXPECT_EQ(logged("Toilet Toilet has no fallLocation: it does not flush"), 1);
}

TEST_F(BrokenBathroom, AShowerWithoutWaterSaysSoAndStaysOff) {
    GameObject* head = solid("Shower", {0, 0}, 2, {160, 70});
    auto* shower = head->addComponent<Shower>();
    // The Water object exists but is given no particle system, so it is the component that is
    // missing and not the object.
    shower->ShowerParticle = world.createObject("Water", &head->transform());
    frame();
    tap({0, 30});
    tap({0, 30});
    EXPECT_FALSE(shower->isOpen());
    EXPECT_EQ(logged("particle is null"), 2) << "once for each tap";
}

struct SeatCase {
    const char* what;
    bool potty;
    AllAges age;
    float dx, dy;  // where the person is let go, from the seat point
    bool heard;
};

class SeatSounds : public RoomTest, public ::testing::WithParamInterface<SeatCase> {
protected:
    // The audio log is static and outlives a test. Without clearing it, a sound from the previous
    // case would break the "not yet" check of the next one.
    SeatSounds() {
        Audio::useSilent();
        Audio::clearLog();
    }
};

TEST_P(SeatSounds, APersonLetGoCloseToTheSeatIsHeardTwoSecondsLater) {
    const SeatCase& c = GetParam();
    GameObject* seatObject = solid(c.potty ? "Potty" : "Toilet", {0, -300}, 3, {200, 120});
    Transform* seat = &world.createObject("Seat", &seatObject->transform())->transform();
    // The seat point lies 100 above the object's own position, so a distance measured from the
    // object instead would give wrong answers in the cases below.
    seat->setPosition({0, -200});
    GameObject* sound = world.createObject("Fart Sound", &seatObject->transform());
    sound->addComponent<AudioSource>()->clip = "toot";
    if (c.potty) {
        auto* pot = seatObject->addComponent<ToiletPot>();
        pot->interactionLocation = seat;
        pot->FartSound = &sound->transform();
    } else {
        auto* toilet = seatObject->addComponent<Toilet>();
        toilet->interactionLocation = seat;
        toilet->FartSound = &sound->transform();
    }
    GameObject* body = solid("Person", {c.dx, -200 + c.dy}, 6, {120, 300});
    auto* person = body->addComponent<Character>();
    person->age = c.age;
    frame();
    // Making the person current by hand lets the release below act as letting go of them, with the
    // body still at the offset under test.
    Character::current = person;
    pointer({400, 400}, true);
    pointer({400, 400}, false);
    frames(108);  // 1.8 s
    EXPECT_TRUE(Audio::playedLog().empty()) << c.what << ": not yet";
    // At 60 frames a second, 108 + 18 = 126 frames are 2.1 s, just past the two-second delay.
    frames(18);
    EXPECT_EQ(Audio::playedLog().size(), c.heard ? 1u : 0u) << c.what;
}

// The cases sit on both sides of each limit: 99 is heard and 100 is not for the toilet, 49 and 50
// likewise for the potty. The kid at 70, 70 is about 98.99 away in a straight line, so still
// within 100. The kid exactly on the potty stays silent, so age decides there and not distance.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeatSounds,
    ::testing::Values(SeatCase{"grown-up 99 from the toilet seat", false, AllAges::Grownup, 99, 0, true},
                      SeatCase{"grown-up 100 from the toilet seat", false, AllAges::Grownup, 0, 100, false},
                      SeatCase{"kid 70 across, 70 up on the toilet", false, AllAges::Kid, 70, 70, true},
                      SeatCase{"baby on the toilet", false, AllAges::Baby, 10, 0, true},
                      SeatCase{"baby 49 from the potty", true, AllAges::Baby, 0, -49, true},
                      SeatCase{"baby 50 from the potty", true, AllAges::Baby, 50, 0, false},
                      SeatCase{"kid on the potty", true, AllAges::Kid, 0, 0, false}));

}  // namespace
