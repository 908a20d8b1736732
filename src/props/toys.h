// The playroom's and the house's toys: building blocks that stack on each
// other, a toy box that swallows blocks into its spots, a bin that swallows
// any item (sending it home or away for good), a book that opens in a
// person's hand, and two small tap reactors for animated toys.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace ph {
class Collider2D;
}
class DraggableItem;
class DropRegions;

// Small questions the toys and the garden props ask every frame.
namespace toys {
ph::GameObject* held();          // the item in the finger, or none
ph::GameObject* underPointer();  // the object the pointer is over, or none
bool releasedOn(const ph::GameObject& g);  // the pointer went up over g this frame
// The centre of an object's own picture; its position when it has none.
ph::Vec2 pictureCentre(const ph::GameObject& g);
bool contains(const ph::Collider2D* c, ph::Vec2 p);
int ownOrder(const ph::GameObject& g);
bool isWithin(const ph::Transform* t, const ph::Transform& ancestor);  // t is ancestor or below it
}  // namespace toys

// A building block; also a DraggableItem. Its first child carries the block's
// own drop region, named "Drop Region": a block stacked on it rests there.
class Blocks : public ph::Component {
public:
    std::vector<std::string> Tags;           // Tags[0]: the word of items that stack on blocks
    ph::Collider2D* MagnetCollider = nullptr;  // the catch area: the block's own collider
    ph::Transform* toyBox = nullptr;

    void DoAction(ph::Transform* other);
    void attract(ph::GameObject* o);
    ph::Routine moveToDestination(ph::Vec3 target);
    // The glide into the toy box runs as this block's routine of this name.
    static inline const char* kMoveToToyBox = "moveToToyBox";
    bool movingToToyBox() const { return isRoutineRunning(kMoveToToyBox); }
    bool inToyBox() const;

    void onStart() override;
    void onUpdate() override;

private:
    DraggableItem* item() const;
    DropRegions* dropRegion = nullptr;
};

// The toy box: a released block (and every block stacked on it) glides to
// the next of five resting spots inside while the lid is open.
class ToyBox : public ph::Component {
public:
    static constexpr int kSpots = 5;

    std::vector<ph::Transform*> points;
    // The lid; blocks go in only while its door is open (the lid's "Doors"
    // component answers `opened`). Without a lid, or with a lid that has no
    // door, the box is open.
    ph::Transform* ToyBoxDoors = nullptr;

    void MoveToToyBox(ph::GameObject* box);
    bool opened() const;
    int nextSpot() const { return currentIndex; }

    void onUpdate() override;

private:
    int currentIndex = 0;
};

// The bin: an item let go on it slides in and goes home, or is destroyed
// when its tag list holds "Destroy".
class Trash : public ph::Component {
public:
    static constexpr float kSwallowRate = 3;  // share of the way in per second
    static constexpr float kDoneDistance = 5;

    ph::Transform* sound = nullptr;

    void DoAction(ph::Transform* current);
    ph::Routine moveToDestination();
    ph::Transform* swallowing() const { return item; }

    void onUpdate() override;

private:
    ph::Transform* item = nullptr;
    bool done = true;
};

// A book: closed while carried, open in a person's hand.
class Book : public ph::Component {
public:
    std::string OpenedState, ClosedState;  // pictures

    void setOpenedState();
    void setClosedState();

    void onUpdate() override;
};

// A toy that toggles between a playing and a resting animation on a tap.
class PlayItem : public ph::Component {
public:
    std::string PlayAnimation, StopAnimation;
    std::string CurrentState;
    ph::Transform* PlaySound = nullptr;
    ph::Transform* StopSound = nullptr;

    void onStart() override;
    void onUpdate() override;
};

// A tap with nothing in the finger: shows or hides something, sends a
// message, plays an animation and a sound, and may hide itself.
class ClickPlay : public ph::Component {
public:
    ph::Transform* target = nullptr;
    std::string method;
    std::string animationName;
    ph::Transform* ClickSound = nullptr;
    ph::Transform* ToSetActive = nullptr;
    bool IsActive = true;
    bool DisableSelf = false;

    void Click();

    void onUpdate() override;
};
