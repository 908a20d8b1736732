// A character's hands, which take items let go over them and carry them along
// in every posture, and its mouth, which eats and drinks what is held to it
// one bite or sip every half second.
#pragma once

#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/object.h"

class Character;

class Hands : public ph::Component {
public:
    static constexpr float kHeldDepth = -100;  // held items are drawn just in front of their person

    void DoAction(ph::Transform* current);
    void DropItems();
    // The character this hand belongs to (the hand is a child of its root).
    Character* owner() const;

    void onUpdate() override;

private:
    void hold(Character* character);
    void catchReleased(Character* character);
};

class Mouth : public ph::Component {
public:
    static constexpr float kBiteTime = 0.5f;

    ph::AudioSource* eatSound = nullptr;    // for food tagged "CanEat"
    ph::AudioSource* drinkSound = nullptr;  // for everything else
    static inline std::vector<Mouth*> AllMouths;

    void Eat();
    void EatItem();
    void PlaySound();
    void DoAction(ph::Transform* other);
    ph::Transform* inMouth() const { return InMouth; }
    float timeLeft() const { return currentEatTime; }

    void onCreate() override;
    void onUpdate() override;
    void onDestroy() override;

private:
    ph::Transform* InMouth = nullptr;
    float maxEatTime = kBiteTime;
    float currentEatTime = kBiteTime;
};
