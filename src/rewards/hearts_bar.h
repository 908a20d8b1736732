// Hearts for caring play: a heart rises over a character picked up or a prop
// cared for; tapped, a copy flies into the next free slot of a bar of seven
// at the top left. The bar slides out while hearts arrive and back two
// seconds after the last; full, the gift beside it wiggles and opens the gift
// screen. The count is kept in the settings store.
#pragma once

#include <string>

#include "engine/core/object.h"

namespace ph {
class Collider2D;
}

// The arithmetic of the bar, apart from any scene.
namespace hearts {
constexpr int kSlots = 7;
// A stored count read back: anything outside 0..7 is brought inside.
int clampCount(int stored);
// Whether a tap may start collecting one more heart with `count` in the bar.
inline bool canCollect(int count) { return count <= kSlots - 1; }
// The slot a heart flies to once the count has gone up to `countAfter`.
inline int targetSlot(int countAfter) { return clampCount(countAfter) - 1; }
// How many slots show once a heart has landed with the count at `count`.
inline int shownSlots(int count) { return clampCount(count); }
}  // namespace hearts

enum class BarStates { In = 0, Out = 1 };
constexpr int enumCount(BarStates) { return 2; }

class HeartsBar : public ph::Component {
public:
    static constexpr const char* kFirstRunKey = "FirstRunHearts";
    static constexpr const char* kCountKey = "HeartsCount";
    static constexpr int kFirstRunHearts = 3;
    static constexpr float kSlideBackDelay = 2;
    static constexpr float kFlightTime = 0.5f;

    ph::GameObject* HeartsBarObject = nullptr;  // its children are the seven slots, slot 0 first
    ph::GameObject* FishTank = nullptr;         // carries the gift screen
    ph::GameObject* GiftObject = nullptr;       // the gift icon, animator states "Gift" and "Empty State"
    int heartsCount = 0;
    static inline HeartsBar* instance = nullptr;
    ph::Transform* GiftBarFullSound = nullptr;

    ph::Routine AddHeart(ph::GameObject* heartOnCharacter);
    void ShowHeart();
    ph::Routine SlideBack(float waitTime);
    void DoSlideBack(float time);
    void ClearHearts();
    void OpenFishTank();
    bool GiftBarFull() { return heartsCount == hearts::kSlots; }
    void DisableAllHearts();
    void DisableHeartGeneration();
    // Starts one collection on the bar, so hiding or removing the tapped heart
    // never cuts the flight short.
    void startCollection(ph::GameObject* heartOnCharacter);

    BarStates barState() const { return BarState; }
    int slotsShown() const { return heartsCountheartBar; }
    ph::GameObject* flyingHeart() const { return lastHeart; }

    void onEnable() override;
    void onUpdate() override;
    ~HeartsBar() override;

private:
    void startUp();
    void showSlots(int from, int to, bool shown);
    void playBar(const std::string& state, float normalizedTime = 0);
    void cancelSlideBack();
    void storeCount();

    ph::GameObject* lastHeart = nullptr;
    int heartsCountheartBar = 0;
    BarStates BarState = BarStates::In;
    bool started_ = false;
};

class HeartOnCharacter : public ph::Component {
public:
    bool added = false;                   // collected; cleared whenever the heart is shown again
    ph::Transform* clickSound = nullptr;  // sound object played on every tap
    static inline bool CanAddHeart = true;

    void EnableAddHeart() { CanAddHeart = true; }
    void DisableAddHeart() { CanAddHeart = false; }

    void onUpdate() override;
};

enum class ActionTypes { MouseUp = 0, MouseDown = 1, Selected = 2, None = 3 };
constexpr int enumCount(ActionTypes) { return 4; }

class HeartsAction : public ph::Component {
public:
    static constexpr float kCoolDown = 300;

    ph::GameObject* triggerObject = nullptr;
    ph::GameObject* heart = nullptr;   // carries HeartOnCharacter
    ph::Transform* particle = nullptr;  // optional
    ActionTypes actionType = ActionTypes::MouseUp;
    float showAfter = 0;
    int offset = 0;
    int currentOffset = 0;
    bool canShow = true;

    void Show();
    void ShowHeart();
    void ShowAfterIvoke() { ShowHeart(); }

    float coolDownLeft() const { return currentTime; }

    void onUpdate() override;

private:
    float time = kCoolDown;
    float currentTime = 0;
};

class HeartsActionCharacter : public ph::Component {
public:
    HeartsAction* heartsAction = nullptr;
    ph::Collider2D* triggerObject = nullptr;

    void onUpdate() override;
};
