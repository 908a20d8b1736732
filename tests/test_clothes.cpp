// Dressing in-process: a person with the picture sets of two shirts, the
// pieces lying in the room, the picker's button, and the static lists that
// must never keep a piece or rail that is gone.
#include <gtest/gtest.h>

#include "characters/clothes.h"
#include "characters/towel.h"
#include "engine/core/log.h"
#include "family_fixture.h"

namespace {

// The lists in Clothes and TowelHangRegion are static, so they outlive a single test. Emptying
// them on both sides keeps pointers into one test's world out of the next. This destructor runs
// before the base fixture's, so the lists are already empty when that is torn down.
class ClothesTest : public FamilyTest {
protected:
    ClothesTest() {
        Clothes::AllClothes.clear();
        TowelHangRegion::allRegions.clear();
    }
    ~ClothesTest() override {
        Clothes::AllClothes.clear();
        TowelHangRegion::allRegions.clear();
    }

    // The person's pictures of a piece: standing, sitting, sleeping.
    void pictureSet(Character* c, const std::string& piece, bool worn) {
        ph::Transform* sets = c->transform().find("Clothes");
        // The first call makes the shared parent and later calls find it again, so both shirts'
        // sets end up under one "Clothes" object.
        if (!sets) sets = &child(&c->gameObject(), "Clothes", {})->transform();
        ph::GameObject* set = child(&sets->gameObject(), piece, {});
        for (const char* posture : {"Standing", "Sitting", "Sleeping"}) {
            ph::GameObject* image = child(set, posture, {});
            picture(image, "kitchen/plate", 20);
            // Even for a worn piece only the standing picture starts active. The sitting and
            // sleeping ones start hidden, and the tests still expect them to be recognised as
            // worn.
            image->setActive(worn && std::string(posture) == "Standing");
        }
    }
    // The name given here has to match the one given to pictureSet for a person to have pictures
    // of the piece. Fold gets a different sprite from the worn pictures, so a sprite check can
    // tell the two apart.
    Clothes* piece(const std::string& name, ph::Vec3 at) {
        DraggableItem* it = item(name, at, 5);
        auto* c = it->gameObject().addComponent<Clothes>();
        c->ClothName = name;
        c->Fold = "kitchen/cup_water";
        return c;
    }
    static std::string shown(Character* c, const char* path) {
        ph::Transform* t = c->transform().find(path);
        return t ? t->gameObject().getComponent<ph::SpriteRenderer>()->sprite : "";
    }
    // Counts whole-line matches, so a message logged twice gives 2 and fails a check for 1.
    static int logged(const std::string& line) {
        int n = 0;
        for (const auto& l : ph::Log::lines()) n += l == line;
        return n;
    }
};

TEST_F(ClothesTest, APersonMissingFromThePickerIsDressedAllTheSameAndTheOldPieceComesBack) {
    Character* kid = person("Kid", {0, 0, 0}, AllAges::Kid);
    pictureSet(kid, "Shirt_A", true);
    pictureSet(kid, "Shirt_B", false);
    // The picker knows somebody else only.
    Character* other = person("Other", {-600, 0, 0});
    ph::GameObject* picker = world.createObject("Picker");
    auto* holder = picker->addComponent<CharacterHolder>();
    // The kid is left out of both lists, so Wear must dress them without finding a button, and log
    // that once.
    holder->Characters = {&other->gameObject()};
    holder->Buttons = {world.createObject("Other Button", &picker->transform())};
    region("Floor", {0, 0, 0}, 3000, 1, "Ground");
    Clothes* a = piece("Shirt_A", {400, 0, 0});
    Clothes* b = piece("Shirt_B", {-300, 0, 0});
    frames(2);
    ASSERT_TRUE(a->isSetUp());
    EXPECT_FALSE(a->gameObject().activeSelf()) << "worn from the start, so not in the room";
    // The picture was built under Clothes/Shirt_A. Finding it here means setup moved it under the
    // posture's own object and renamed it.
    ASSERT_TRUE(kid->Standing->find("Standing_current_shirt"));
    ASSERT_TRUE(kid->Sitting->find("Sitting_current_shirt")) << "every posture's picture is known by its name";

    b->Wear(kid);
    frames(90);
    ph::Transform* worn = kid->Standing->find("Standing_current_shirt");
    ASSERT_TRUE(worn);
    EXPECT_EQ(Clothes::GetClothObject(worn), b);
    EXPECT_FALSE(b->gameObject().activeSelf());
    EXPECT_EQ(logged("Wear: Kid has no button in the picker"), 1);
    // Shirt A is back, folded, 150 to the kid's right on the floor.
    EXPECT_TRUE(a->gameObject().activeSelf());
    EXPECT_EQ(a->getComponent<ph::SpriteRenderer>()->sprite, "kitchen/cup_water");
    // The kid stands at x 0, so 0 + 150 = 150. The piece began at 400, so merely switching it back
    // on where it lay would fail.
    EXPECT_NEAR(a->transform().position().x, 150, 0.5);
    EXPECT_NEAR(a->transform().position().y, 0, 6);
    // Its pictures took back their plain names and went out.
    int plain = 0;
    // Only a hidden child with the plain name counts: a picture left active, or still called
    // Standing_current_shirt, gives 0.
    for (ph::Transform* t : kid->Standing->children())
        if (t->name() == "Standing") plain += !t->gameObject().activeSelf();
    EXPECT_EQ(plain, 1);
}

TEST_F(ClothesTest, APieceNobodyHasPicturesOfFallsFoldedBesideThePerson) {
    Character* kid = person("Kid", {100, 0, 0}, AllAges::Kid);
    pictureSet(kid, "Shirt_A", true);
    region("Floor", {0, 0, 0}, 3000, 1, "Ground");
    Clothes* a = piece("Shirt_A", {400, 0, 0});
    // No picture set is made under this name, so Wear has nothing to show on the kid.
    Clothes* stranger = piece("Dads_Shirt", {-400, 0, 0});
    frames(2);
    stranger->Wear(kid);
    frames(90);
    EXPECT_TRUE(stranger->gameObject().activeSelf());
    // The kid's x of 100 plus 150, well away from the start at -400.
    EXPECT_NEAR(stranger->transform().position().x, 250, 0.5);
    EXPECT_EQ(stranger->getComponent<ph::SpriteRenderer>()->sprite, "kitchen/cup_water");
    EXPECT_EQ(Clothes::GetClothObject(kid->Standing->find("Standing_current_shirt")), a) << "still in shirt A";
}

TEST_F(ClothesTest, PiecesAndRailsThatAreGoneLeaveTheirLists) {
    Character* kid = person("Kid", {0, 0, 0}, AllAges::Kid);
    pictureSet(kid, "Shirt_A", false);
    Clothes* a = piece("Shirt_A", {400, 0, 0});
    Clothes* b = piece("Shirt_B", {-400, 0, 0});
    ph::GameObject* rail = world.createObject("Rail");
    rail->addComponent<ph::BoxCollider2D>();
    auto* r = rail->addComponent<TowelHangRegion>();
    frames(2);
    // Both lists must be filled first, or the checks after the removal would prove nothing.
    ASSERT_EQ(Clothes::AllClothes.size(), 2u);
    ASSERT_EQ(TowelHangRegion::allRegions.size(), 1u);
    world.destroy(&a->gameObject());
    world.destroy(rail);
    frames(1);
    // Comparing with the exact list also shows that the surviving piece stays registered.
    EXPECT_EQ(Clothes::AllClothes, std::vector<Clothes*>{b});
    EXPECT_TRUE(TowelHangRegion::allRegions.empty());
    (void)r;
}

}  // namespace
