// The kitchen's props: an ice-cream tub that fills the scooper with a ball of
// a random flavour, cones that collect balls and are eaten, a cake that gives
// the slicer a slice, a stove whose knobs light burners, a kettle that boils
// on a lit burner, a coffee maker that fills an empty cup, and shakers that
// spray while shaken. Each reads the carried item, the object under the
// pointer or the mouths, and plays its sounds through SoundManager.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/particles.h"

// The tub. Beside an ItemStates and a 2D collider.
class IceCream : public ph::Component {
public:
    static inline const std::string ballInstanceName = "ice cream ball";
    static inline const std::string scooperName = "Ice cream scooper";

    std::vector<ph::GameObject*> IceCreamBalls;  // one inactive template per flavour, children of the tub
    std::vector<int> states;                     // picture indices shown one per scoop
    ph::Transform* sound = nullptr;              // the scoop

    void Reset();
    void resetRandomList();
    bool used() const { return eated; }
    int nextState() const { return stateIndex; }
    const std::vector<ph::GameObject*>& flavoursLeft() const { return IceCreamBallsAdded; }

    void onUpdate() override;

private:
    void scoop(ph::GameObject& scooper);
    void showNextPicture();

    bool eated = false;
    int stateIndex = 0;
    std::vector<ph::GameObject*> IceCreamBallsAdded;
};

// A cone. Beside a DraggableItem and a 2D collider.
class IceCreamCone : public ph::Component {
public:
    static constexpr int kMaxBalls = 7;
    static constexpr float kBiteTime = 0.5f;
    static constexpr float kEatTime = 1.5f;  // three bites, however many balls

    std::vector<ph::GameObject*> ballPositions;  // resting places of balls 1, 2, 3 ...
    ph::Transform* EatSound = nullptr;
    ph::Transform* BallSound = nullptr;          // a ball lands on the cone

    void DoAction(ph::Transform* other);
    void attract(ph::GameObject* o);
    void Eat();
    ph::Routine moveToDestination(ph::GameObject* g, ph::Vec3 target);
    int balls() const { return ballCount; }
    float left() const { return eated; }

    void onStart() override;
    void onUpdate() override;

private:
    void showBallsLeft();

    ph::Collider2D* MagnetCollider = nullptr;
    int ballCount = 0;
    int maxBallCount = kMaxBalls;
    float maxEatTime = kBiteTime;
    float currentEatTime = kBiteTime;
    float eated = kEatTime;
    bool warned = false;
};

// The cake. Beside an ItemStates and a 2D collider.
class Cake : public ph::Component {
public:
    static inline const std::string slicerName = "Cake slicer";

    ph::GameObject* Slice = nullptr;  // the template slice, a child of the cake
    std::vector<int> states;
    ph::Transform* sound = nullptr;   // the cut

    void Reset();
    bool used() const { return eated; }
    int nextState() const { return stateIndex; }

    void onUpdate() override;

private:
    bool eated = false;
    int stateIndex = 0;
};

// Knobs and the burner flames they light: particles[i] belongs to buttons[i].
class Stove : public ph::Component {
public:
    static constexpr float kKnobTurn = -90;  // how far a knob turns while its burner burns

    std::vector<ph::GameObject*> buttons;
    std::vector<ph::GameObject*> particles;
    ph::Transform* sound = nullptr;  // a knob clicks

    // The flame belonging to a knob, or none when the knob has no pair.
    static ph::GameObject* flameFor(const std::vector<ph::GameObject*>& buttons,
                                    const std::vector<ph::GameObject*>& particles, const ph::GameObject* knob);
    void Switch(ph::GameObject* knob);

    void onUpdate() override;
};

// The kettle. Has a 2D box collider.
class TeaPot : public ph::Component {
public:
    static constexpr float kStartBoilTime = 3;

    ph::GameObject* BoilingObject = nullptr;   // animator with "Boil" and "Empty State"
    ph::GameObject* BoilingParticle = nullptr; // the steam
    std::vector<ph::GameObject*> StoveFires;
    ph::Transform* sound = nullptr;            // boiling and whistling

    float heat() const { return boilTime; }
    bool hot() const;

    void onStart() override;
    void onUpdate() override;

private:
    void showStill();
    ph::ParticleSystem* steam() const;

    float boilTime = 0;
    float startBoilTime = kStartBoilTime;
};

class CoffeMaker : public ph::Component {
public:
    ph::Transform* coffeCupLocation = nullptr;
    ph::Transform* sound = nullptr;
    ph::Transform* button = nullptr;

    void DoAction(ph::Transform* current);
    void FillCoffee();
    ph::Transform* lastCup() const { return cup; }

    void onUpdate() override;

private:
    ph::Transform* cup = nullptr;
};

// A shaker. Beside a DraggableItem.
class SaltAndPepper : public ph::Component {
public:
    static constexpr float kShakeWindow = 0.5f;  // a turn back within this counts as shaking
    static constexpr float kIdleStop = 1;        // still this long, the shaking ends

    ph::ParticleSystem* sprayParticle = nullptr;
    ph::Transform* sound = nullptr;

    bool isShaking() const { return shaking; }

    void onStart() override;
    void onUpdate() override;

private:
    void stopSpray();

    bool shaking = false;
    float lastDirection = 0;
    float idleTime = 0;
    float lastChangeTime = 1;
};
