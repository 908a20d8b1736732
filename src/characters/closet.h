// The closet and the doors of closets and cupboards. A piece of clothing
// carried into the closet hangs from its pole and slides along it with the
// finger; let go there it stays hanging. A door opens and closes with a tap,
// showing what is behind it while open; its touch area follows the picture
// of its opening animation.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace ph {
class BoxCollider2D;
class PolygonCollider2D;
}  // namespace ph
class Clothes;

class Closet : public ph::Component {
public:
    std::vector<ph::Transform*> poles;  // direct children named "Pole"; the first counts
    ph::Vec3 lastPos{};                 // where the carried piece was last hung
    bool SetOnPole = false;

    void onCreate() override;
    void onUpdate() override;
    void onLateUpdate() override;

private:
    Clothes* carriedPiece() const;
    bool contains(ph::Vec2 point) const;
};

class Doors : public ph::Component {
public:
    std::string Open = "OpenDoors";
    std::string Close = "CloseDoors";
    bool opened = false;
    std::vector<ph::Transform*> toEnable;  // shown while the door is open
    ph::BoxCollider2D* doorsCollider = nullptr;
    ph::PolygonCollider2D* doorsColliderPolygon = nullptr;
    std::string lastFrame;  // the picture the polygon was made from
    ph::Transform* OpenSound = nullptr;
    ph::Transform* CloseSound = nullptr;

    void ChangerDoorState();

    void onCreate() override;
    void onUpdate() override;
    void onDisable() override;

protected:
    // A press on this door, with nothing carried.
    bool tapped() const;
    // The polygon takes the outline of the picture now shown.
    void followPicture();
};

// A closet door: its touch area is a box while open and the closed
// picture's outline while shut.
class ClothDoor : public Doors {
public:
    void onUpdate() override;
};
