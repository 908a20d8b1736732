// Bathroom props given incomplete scene data: each says so once in the log
// and does nothing, rather than reading past a picture list or a missing point.
#include <algorithm>

#include "interaction_fixture.h"
#include "props/bathroom.h"

using namespace ph;

namespace {

class BrokenBathroom : public RoomTest {
protected:
    int logged(const std::string& line) const {
        return static_cast<int>(std::count(Log::lines().begin(), Log::lines().end(), line));
    }
    void tap(Vec2 at) {
        pointer(at, true);
        pointer(at, false);
    }
};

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
    toilet->DoAction(&piece->transform());
    toilet->DoAction(&piece->transform());
    EXPECT_FALSE(toilet->flushing());
    EXPECT_FLOAT_EQ(piece->target.y, -300) << "it drops to the floor below";
    frames(90);
    EXPECT_FLOAT_EQ(piece->transform().position().y, -300);
    EXPECT_EQ(logged("Toilet Toilet has no fallLocation: it does not flush"), 1);
}

TEST_F(BrokenBathroom, AShowerWithoutWaterSaysSoAndStaysOff) {
    GameObject* head = solid("Shower", {0, 0}, 2, {160, 70});
    auto* shower = head->addComponent<Shower>();
    shower->ShowerParticle = world.createObject("Water", &head->transform());
    frame();
    tap({0, 30});
    tap({0, 30});
    EXPECT_FALSE(shower->isOpen());
    EXPECT_EQ(logged("particle is null"), 2) << "once for each tap";
}

}  // namespace
