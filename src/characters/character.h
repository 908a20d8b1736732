// The family members the child picks up, carries and puts down, and the places
// that take them. A carried character grows a little, is drawn just above what
// it hovers over and, let go, glides onto the place found during the carry (in
// the posture the place asks for) or straight down onto the floor.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/physics.h"
#include "engine/core/reflect.h"
#include "engine/render/sprite.h"

class Hands;

enum class AllAges { Grownup = 0, Teen = 1, Kid = 2, Baby = 3 };
enum class InteractionType { Standing = 0, Sitting = 1, Sleeping = 2 };

const char* ageName(AllAges age);
const char* interactionName(InteractionType type);

class Character : public ph::Component {
public:
    static constexpr int kDefaultSortingOrder = 120;
    static constexpr float kCarriedScale = 1.12f;  // a held character grows a little
    static constexpr float kScaleRate = 8;         // share of the way to the target scale per second
    static constexpr float kGlideRate = 10;        // share of the way to the target per second
    static constexpr float kDefaultHeartTime = 300;

    ph::Transform* Standing = nullptr;
    ph::Transform* Sitting = nullptr;
    ph::Transform* Sleeping = nullptr;
    ph::Transform* Legs = nullptr;
    ph::Transform* currentState = nullptr;  // the active posture anchor
    static inline Character* current = nullptr;
    static inline std::vector<Character*> Characters;
    AllAges age = AllAges::Grownup;
    ph::Transform* TouchSound = nullptr;
    ph::Transform* DropSound = nullptr;
    std::vector<Hands*> hands;
    ph::BoxCollider2D* collider = nullptr;
    ph::Transform* target = nullptr;

    void SetStanding();
    void SetSitting();
    void SetSleeping();
    void SetSortingOrder(int sortingOrder);
    int GetSortingOrder() const;
    void SortCharacter();
    void DragFromMenu();
    void FallFromMenu(ph::Vec3 pos);
    void ShowHeart();
    ph::Routine moveToDestination();

    // The picture of the active posture, or none.
    ph::SpriteRenderer* postureImage() const;
    const char* postureName() const;
    bool isDragging() const { return dragging; }
    int restingOrder() const { return sortingOrder; }
    ph::Vec3 grabOffset() const { return clickPos; }
    ph::Vec3 legsOffset() const { return legsPos; }
    ph::Vec3 scaleGoal() const { return targetScale; }
    ph::Transform* floorTarget() const { return FloatingTarget; }
    // The shared heart clock: when the last heart showed, and the least gap.
    static float lastHeartShown() { return lastHeartTime; }
    static float heartInterval() { return HeartTime; }
    // A new game process starts with no heart shown yet.
    static void forgetLastHeart() { lastHeartTime = -kDefaultHeartTime; }

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onLateUpdate() override;
    void onDestroy() override;

private:
    void setPosture(ph::Transform* anchor);
    void grab();
    void release();
    void carry();
    void placeFloorTarget(ph::Transform& region);
    void sortAfterLanding();
    int behindCap() const;
    ph::Bounds postureRect(ph::Transform* anchor) const;
    void fitCollider(ph::Transform* anchor);

    ph::Vec3 clickPos{};
    bool dragging = false;
    int sortingOrder = kDefaultSortingOrder;
    ph::Transform* FloatingTarget = nullptr;
    ph::Vec3 legsPos{};
    ph::Vec3 targetScale{1, 1, 1};
    bool landing = false;  // let go with a target: sort once it has arrived
    // The collider as fractions of the standing picture (size, then centre
    // from the picture's lower-left corner), kept for the other postures.
    ph::Vec2 colliderSize_{}, colliderCentre_{};
    bool colliderShaped_ = false;
    static inline float lastHeartTime = -kDefaultHeartTime;
    static inline float HeartTime = kDefaultHeartTime;
};

// A place that takes characters: a seat, a bed, a spot on the floor.
class CharacterInteractable : public ph::Component {
public:
    InteractionType interaction = InteractionType::Standing;
    static inline std::vector<CharacterInteractable*> AllItems;
    ph::Transform* InteractionLocation = nullptr;
    std::vector<AllAges> SupportedAges{AllAges::Grownup, AllAges::Teen, AllAges::Kid, AllAges::Baby};
    ph::Transform* Sound = nullptr;

    bool accepts(AllAges age) const;
    void PlaySound();

    void onCreate() override;
    void onDestroy() override;
};

// Scene files may name ages and postures ("Baby", "Sitting") or give their numbers.
namespace ph {
template <>
struct Codec<AllAges> {
    static json write(AllAges a) { return ageName(a); }
    static void read(const json& j, AllAges& a, FieldSink& s);
};
template <>
struct Codec<InteractionType> {
    static json write(InteractionType t) { return interactionName(t); }
    static void read(const json& j, InteractionType& t, FieldSink& s);
};
}  // namespace ph
