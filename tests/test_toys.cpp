// Rules of the toys and garden props that a room scenario shows poorly: which
// slot of a pot an item's tags choose, and the order of a tap reactor's steps.
#include "interaction_fixture.h"
#include "props/garden.h"
#include "props/toys.h"

using namespace ph;

namespace {

class ToyRules : public RoomTest {};

TEST_F(ToyRules, APotChoosesTheLastSlotWhoseFlowerWordTheItemCarries) {
    GameObject* pot = solid("Pot", {0, 0, 0}, 1);
    auto* p = pot->addComponent<FlowerPot>();
    for (int i = 0; i < 3; ++i) p->flowersIn.push_back(sprite("Slot " + std::to_string(i), {0, 0, 0}, 0, "", &pot->transform()));
    struct Case {
        std::vector<std::string> tags;
        int slot;
    };
    for (const Case& c : {Case{{}, 0}, Case{{"flower1"}, 0}, Case{{"flower2"}, 1}, Case{{"flower3"}, 2}, Case{{"flower4"}, 0},
                          Case{{"flower1", "flower3"}, 2}, Case{{"flower3", "flower2"}, 2}, Case{{"flower"}, 0}, Case{{"Flower2"}, 0}}) {
        GameObject* item = world.createObject("Item");
        item->addComponent<TagManager>()->tags = c.tags;
        EXPECT_EQ(p->slotFor(*item), c.slot) << ::testing::PrintToString(c.tags);
    }
}

TEST_F(ToyRules, ATapShowsItsObjectAndHidesItselfButNotWhileSomethingIsHeld) {
    GameObject* toy = solid("Jack Box", {0, 0, 0}, 5);
    GameObject* jack = world.createObject("Jack");
    jack->setActive(false);
    auto* click = toy->addComponent<ClickPlay>();
    click->ToSetActive = &jack->transform();
    click->DisableSelf = true;
    frame();

    // Held, the cup follows the finger onto the toy: drawn behind it, it
    // leaves the toy the next press.
    GameObject* cup = solid("Cup", {300, 0, 0}, 4);
    auto* item = cup->addComponent<DraggableItem>();
    frame();
    DraggableItem::current = item;  // something in the finger: the tap is not the toy's
    pointer({0, 45}, true);
    pointer({0, 45}, false);
    EXPECT_FALSE(jack->activeSelf());
    EXPECT_TRUE(toy->activeSelf());

    DraggableItem::current = nullptr;
    pointer({0, 45}, true);
    pointer({0, 45}, false);
    EXPECT_TRUE(jack->activeSelf());
    EXPECT_FALSE(toy->activeSelf()) << "hidden after the other steps";
}

}  // namespace
