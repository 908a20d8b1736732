// The garden's props: a bubble machine that takes bottles of bubble liquid
// and blows bubbles of their colour, a flower bed whose picked flowers grow
// back, picked flowers that fade away when left lying about, and flower pots
// that take flowers.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"

namespace ph {
class Collider2D;
}

class BubbleMachine : public ph::Component {
public:
    static constexpr float kFoamFade = 1;  // seconds

    std::vector<ph::GameObject*> Charges;           // reference charges, known by their picture
    std::vector<ph::GameObject*> ChargesParticles;  // the bubbles of each, same index
    ph::GameObject* foam = nullptr;
    ph::GameObject* current = nullptr;  // the charge in the slot
    ph::GameObject* TubeSlot = nullptr;
    ph::Transform* sound = nullptr;
    ph::Collider2D* collider = nullptr;  // a released item inside it becomes the charge

    void ChangeCharge(ph::GameObject* charge);
    void TurnOnOff();
    void playParticle(ph::GameObject* g);
    void stopParticle(ph::GameObject* g);
    bool running() const { return isOn; }
    ph::GameObject* effect() const { return currentParticle; }

    void onStart() override;
    void onUpdate() override;

private:
    void stopEveryEffect();
    void pickEffectFor(const ph::GameObject& charge);

    bool isOn = false;
    ph::GameObject* currentParticle = nullptr;
};

// The flower bed. Its children are its flowers, but for the last one, which
// holds the template flowers new ones are copied from.
class FlowersGenerator : public ph::Component {
public:
    static constexpr float kCheckEvery = 10;  // seconds
    static constexpr float kGrowTime = 60;
    static constexpr int kHiddenDraws = 12;  // draws (with repetition) of flowers missing at the start

    static inline FlowersGenerator* instance = nullptr;
    std::vector<ph::GameObject*> flowers;
    ph::Transform* templates = nullptr;  // whose children are the template flowers

    void CheckForDestroy();
    // Whether the flower was taken from the bed and put down somewhere
    // (on a region or in a hand); a flower still in the bed never is.
    bool picked(const ph::GameObject& flower) const;
    ph::GameObject* latest() const { return lastInstance; }

    void onStart() override;
    void onDestroy() override;

private:
    void regrow(ph::GameObject& pickedFlower);

    ph::GameObject* lastInstance = nullptr;
};

// On each flower: left lying on a region, it fades away after a while.
class FlowersDestroy : public ph::Component {
public:
    static constexpr float kLyingTime = 30;  // seconds
    static constexpr float kFadeTime = 3;

    void CheckForDestroy();
    bool scheduled() const { return destroy; }

    void onUpdate() override;

private:
    bool destroy = false;
};

// A pot: an item let go on it shows its picture in one of the pot's slots
// and vanishes.
class FlowerPot : public ph::Component {
public:
    std::vector<ph::GameObject*> flowersIn;

    // The slot for an item: the last i whose word "flower<i+1>" its tag list holds, else 0.
    int slotFor(const ph::GameObject& item) const;

    void onUpdate() override;
};
