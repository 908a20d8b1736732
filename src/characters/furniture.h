// Furniture that does more with a person than a plain place: a bed puts them
// to sleep under its blanket or sits them on its edge, a chair sits them down,
// a slide carries them from the top to the bottom and a trampoline bounces
// them for as long as they stay on it. Each watches for the release of the
// held person in the ordinary per-frame phase, before that person's own
// release step, and takes over posture, sort order, position or target.
#pragma once

#include <string>
#include <vector>

#include "characters/character.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/physics.h"

class Bed : public ph::Component {
public:
    // What a release on the bed does with a person.
    enum class Choice { PutToBed, SitOnEdge, Nothing };
    static Choice choose(bool hasSleeper, bool isTheSleeper, bool ageSupported, bool edgePlaceLeft);
    // How a person put to bed lies: asleep under the blanket, or sitting up in front of it.
    static bool sleepsUnderBlanket(AllAges age, bool babySupported, bool grownUpSit);
    // A sitter's order on an edge place whose z is `z` (truncated toward zero).
    static int edgeOrder(int blanketOrder, float z) { return blanketOrder + 1 - static_cast<int>(z); }

    ph::GameObject* target = nullptr;   // the sleeping spot
    ph::GameObject* blanked = nullptr;  // the blanket, shown over a sleeper
    ph::Collider2D* bedCollider = nullptr;
    bool GrownUpSit = false;
    ph::Transform* sound = nullptr;
    ph::Transform* SnoringSound = nullptr;
    // Where further people sit; each place's z is an offset in sort order.
    std::vector<ph::Transform*> sittingPositions;
    std::vector<AllAges> SupportedAges;
    Character* CharacterToAddOnStart = nullptr;

    void addCharacter(Character* current);
    void removeCharacter(Character* current);
    bool SupportigAge(const Character* c) const;
    bool SupportigAge(AllAges age) const;
    Character* sleeper() const { return character; }
    // The first sitting place no other person has as target, or none.
    ph::Transform* freeSittingPlace(const Character* forWhom) const;
    // What is missing for the bed to work ("" when nothing is).
    std::string missingPart() const;

    void onStart() override;
    void onUpdate() override;

private:
    ph::Routine startUp();
    void release(Character* held);
    int blanketOrder() const;
    Character* character = nullptr;
    bool reported = false;
};

class Chair : public ph::Component {
public:
    ph::Collider2D* collider2d = nullptr;  // none: the chair's own
    ph::Transform* target = nullptr;       // the seat point; none: the chair itself

    void onEnable() override;
    void onUpdate() override;
};

class Slide : public ph::Component {
public:
    static constexpr float kSlideRate = 3;     // share of the way down per second
    static constexpr float kArrivalDistance = 5;

    ph::GameObject* startPos = nullptr;
    ph::GameObject* endPos = nullptr;
    ph::Collider2D* slideCollider = nullptr;
    ph::Transform* SlideSound = nullptr;

    void addCharacter(Character* current);
    void removeCharacter(Character* current);
    Character* slider() const { return character; }

    void onUpdate() override;

private:
    Character* character = nullptr;
    bool reported = false;
};

class Trampoline : public ph::Component {
public:
    static constexpr float kDefaultFloorHeight = -353;
    static constexpr float kBounceSpeed = 1000;  // times bounceCooef: 800 up at every landing

    ph::Transform* sound = nullptr;  // its audio source's clip plays at every bounce

    void addCharacter(Character* character);
    void removeCharacter(Character* toRemove);
    const std::vector<Character*>& bouncers() const { return characters; }
    ph::Vec3 velocityOf(const Character* c) const;
    float floor() const { return floorHeight; }

    void onStart() override;
    void onUpdate() override;
    void onFixedUpdate() override;
    void onDisable() override;

private:
    void bounce(size_t i, float dt);
    ph::Transform* JumpHeight = nullptr;
    std::vector<Character*> characters;
    std::vector<ph::Vec3> velocities;
    float floorHeight = kDefaultFloorHeight;
    float sleepThreshold = 0.05f;
    float bounceCooef = 0.8f;
    float gravity = -900.8f;
};
