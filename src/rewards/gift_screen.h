// The gift screen: a fish tank laid over the house in which the gifts the
// child has won swim left and right; they can be picked up, dropped anywhere
// in the tank or put in a row on the shelf below it, which scrolls sideways.
// With a full hearts bar a panel of up to three closed boxes offers locked
// gifts: a tapped box shows one, a tap on that unlocks it for good and
// empties the bar. Which gifts are unlocked, their depth and whether they sit
// on the shelf are kept in the settings store under keys made from each gift
// object's name, so those names are unique (checked when a scene loads).
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"

namespace ph {
class BoxCollider2D;
class Camera;
class Collider2D;
class SpriteRenderer;
}  // namespace ph

class Gift;
class FishTankPlank;

// The arithmetic of the screen, apart from any scene.
namespace giftscreen {
// Random places of a gift in its tank, in local units: x from -339 to 338, y from -255 to 254.
constexpr int kMinX = -339, kMaxX = 339, kMinY = -255, kMaxY = 255;
// Depth is kept within this distance of zero, or a gift could hide behind the
// tank's back wall or stand in front of the panel.
constexpr float kMaxDepth = 100;
// A stored depth read back: `fallback` when it is not a number or lies outside.
float storedDepth(float stored, bool present, float fallback);
// A centre moved so a box of `half` extents lies inside `tank` (its centre
// when the box is wider than the tank). Not finite: the tank's centre.
ph::Vec2 clampInto(const ph::Bounds& tank, ph::Vec2 centre, ph::Vec2 half);
// Where a gift dropped at pointer x goes among plank gifts at `xs`.
size_t plankInsertIndex(const std::vector<float>& xs, float pointerX);
std::string unlockedKey(const std::string& gift);
std::string onPlankKey(const std::string& gift);
std::string positionKey(const std::string& gift, char axis);
}  // namespace giftscreen

enum class GiftMoveDirection { Left = 0, Right = 1 };
constexpr int enumCount(GiftMoveDirection) { return 2; }

class FishTank : public ph::Component {
public:
    static inline std::vector<Gift*> AllGifts;
    Gift* selectedGift = nullptr;
    ph::Camera* FishTankCam = nullptr;
    ph::BoxCollider2D* TankBounds = nullptr;
    ph::GameObject* GiftsPanel = nullptr;
    static inline FishTank* instance = nullptr;
    ph::GameObject* FishTankUI = nullptr;
    FishTankPlank* plank = nullptr;
    ph::Transform* FishTankSound = nullptr;

    void OpenFishTank();
    void ShowGift(ph::GameObject* box);
    void CloseFishTank();
    // The tank's inner area in world units; invalid without TankBounds.
    ph::Bounds tank() const;
    // Moves a gift so its collider lies inside the tank.
    void keepInside(Gift& gift) const;
    const std::vector<ph::GameObject*>& lockedGifts() const { return LockedGifts; }

    void onCreate() override;
    void onEnable() override;
    void onUpdate() override;
    ~FishTank() override;

private:
    void swim();
    void drop();
    ph::Vec2 pointerWorld() const;

    std::vector<ph::GameObject*> LockedGifts;
    bool collected_ = false;
};

class Gift : public ph::Component {
public:
    GiftMoveDirection direction = GiftMoveDirection::Left;
    float speed = 3;

    bool Active() const;
    void setActive(bool value);
    ph::Collider2D* GetColl();
    void SavePosition();
    bool OnPlank() const;
    void SetOnPlank(bool onPlank);

    void onEnable() override;
    ~Gift() override;

private:
    ph::Collider2D* _coll = nullptr;
    bool placed_ = false;
};

class FishTankPlank : public ph::Component {
public:
    std::vector<Gift*> allGifts;
    ph::Transform* PlankStartPoint = nullptr;
    ph::Camera* FishTankCamera = nullptr;

    bool OverlapItem(ph::GameObject* item);
    void AddItemToPlank(ph::GameObject* item);
    void RemoveFromPlank(ph::GameObject* item);
    void ReorderPlankItems();

    void onUpdate() override;

private:
    ph::Vec3 screenPointer(float z) const;
    ph::Vec2 pointerWorld() const;

    Gift* firstOnPlank = nullptr;
    Gift* lastOnPlank = nullptr;
    ph::Vec3 screenPoint{};
    ph::Vec3 offset{};
};

class GiftButton : public ph::Component {
public:
    ph::Camera* camera = nullptr;
    ph::Color highlightedColor{245 / 255.0f, 245 / 255.0f, 245 / 255.0f, 1};
    ph::Color pressedColor{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1};
    bool buttonEnabled = true;
    ph::Transform* sound = nullptr;

    void onUpdate() override;
};

class SelectGiftButton : public ph::Component {
public:
    ph::GameObject* ToShow = nullptr;
    static inline std::vector<ph::GameObject*> AllGiftButtons;
    bool buttonEnabled = true;
    ph::Camera* camera = nullptr;
    ph::Transform* sound = nullptr;
    bool SetUnlocked = false;

    void UnlockGift();
    static std::vector<ph::GameObject*> GetLockedGifts();
    std::string giftName() const;

    void onCreate() override;
    void onEnable() override;
    void onUpdate() override;
    ~SelectGiftButton() override;

private:
    ph::Color highlightedColor{245 / 255.0f, 245 / 255.0f, 245 / 255.0f, 1};
    ph::Color pressedColor{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1};
    bool playPressed = false;
    ph::Vec3 startPos{};
};

// The fish-tank prop in the house: a tap opens the gift screen.
class OpenFishTank : public ph::Component {
public:
    ph::Transform* sound = nullptr;
    void onUpdate() override;

private:
    bool pressedHere = false;  // the press that this release ends began on the tank
};
