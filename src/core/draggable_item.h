// Anything the child moves that is not a person: picked up by a press, carried
// lifted above the finger, let go onto an interactable object or dropped onto
// the closest drop region, glided there, put into hands, reset home. Also the
// sort-order arithmetic that keeps a held item in front of everything and a
// dropped one in front of what already lies on its region.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/render/sprite.h"

class DraggableItem : public ph::Component {
public:
    static constexpr float kLift = 78.4f;       // how far a held item floats above the finger
    static constexpr int kHeldOrder = 300;      // lowest sort order of a held item
    static constexpr float kSnapDistance = 5;   // a glide ends this close to its target
    static constexpr float kGlideRate = 10;     // share of the remaining way per second

    ph::Vec3 startPos{};
    int sortingOrder = 0;
    float startRotation = 0;
    static inline DraggableItem* current = nullptr;
    static inline std::vector<DraggableItem*> AllItems;
    ph::Transform* defaultParent = nullptr;
    ph::Vec3 target{};

    void selectThis();
    void DeselectItem();
    void DropItem();
    void DropItemDown();
    void DropItemFromPosition(ph::Vec3 pos);
    void FindDropRegion();
    void FindDropRegionDown();
    void ResetItem(bool fadeIn);
    void ResetItemNoFade() { ResetItem(false); }
    void SetInHandsPoint(ph::Transform& hand);
    void SetFallDownRotation();
    void SetSelectedRotation();
    void Destroy();
    ph::Routine moveToDestination();
    // Stops any glide and starts a new one toward `target`.
    void startGlide();

    void setSortingOrder(int n);
    void setSortingOrderFromLowest(int n);
    void setSortingOrderFromHighest(int n);
    int getLowestSortingOrder() const;
    int getHighestSortingOrder() const;
    // `except`: an item on the region whose own pictures do not count (the
    // one being dropped there, still under its default parent).
    static int getHighestSortingOrder(ph::Transform& t, const DraggableItem* except = nullptr);
    void reorderItemsOnDropRegion();
    void reorderItems() {}

    // Every renderer on an active object of the item's subtree, own first, depth first.
    std::vector<ph::SpriteRenderer*> sprites() const;
    float upPos() const { return UpPos; }

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onDestroy() override;

private:
    void setTrigger(bool on);
    std::vector<ph::SpriteRenderer*> spritesWithOwn() const;
    void dropOnto(ph::Transform& region, bool keepOwnZ);
    ph::Routine fadeIn();

    float UpPos = 0;
    ph::Transform* FallDownRotation = nullptr;
    ph::Transform* SelectedRotation = nullptr;
    ph::Transform* InHandsPoint = nullptr;
};
