// Makes a family member look alive: it blinks, breathes, shifts its weight
// while standing, follows with its eyes what is carried near it, looks up and
// smiles when picked up, beams after a bite or a sip and is startled when let
// go from high up.
//
// It never touches the person's root, collider, position, sort order,
// posture or held items, nor the posture picture itself (whose size sorts
// people against each other): what moves is drawn over it, as children of
// the posture anchor at the picture's own sort order: "Chest" (the picture
// again from the waist up, stretched a little to breathe and tipped to shift
// the weight) and the face parts "Eyes" and "Lips", whose pictures it swaps.
#pragma once

#include <random>
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"

class Character;
class Mouth;

class Liveliness : public ph::Component {
public:
    // The face pictures, by sprite name.
    std::string eyesOpen, eyesClosed, eyesHappy, eyesWide;
    std::string mouthNeutral, mouthSmile, mouthChew, mouthSurprised, mouthClosed;

    float blinkMin = 2, blinkMax = 6;  // seconds between blinks
    float blinkLength = 0.15f;
    float breathPeriod = 3.6f, sleepBreathPeriod = 5.6f;    // seconds per breath
    float breathAmount = 0.01f, sleepBreathAmount = 0.02f;  // share of the chest picture's height
    float leanDegrees = 0.35f;                                // weight shift while standing
    float leanMin = 3, leanMax = 7;                           // seconds between weight shifts
    float leanLength = 0.9f;
    float lookRange = 450;    // world units from the eyes within which a carried thing is watched
    float lookDistance = 3.5f;  // how far the eyes move towards it
    float happyLength = 1.6f;     // seconds of beaming after a bite or sip
    float surpriseLength = 0.9f;  // seconds of being startled
    float surpriseHeight = 160;   // a fall at least this long startles
    float chewStep = 0.16f;       // seconds per mouth shape while chewing

    enum class Eyes { Open, Closed, Happy, Wide };
    enum class Lips { Neutral, Smile, Chew, Surprised, Closed };
    Eyes eyes() const { return eyesShown; }
    Lips lips() const { return lipsShown; }
    float happyLeft() const { return happy; }
    float surpriseLeft() const { return surprise; }
    ph::Vec2 lookOffset() const { return look; }
    int blinkCount() const { return blinks; }

    // One step of everything above; the frame's own late step runs it.
    void Animate(float dt);

    void onCreate() override;
    void onStart() override;
    void onLateUpdate() override;
    void onDisable() override;

private:
    struct Posture {
        ph::Transform* anchor = nullptr;
        ph::Transform* chest = nullptr;
        ph::Transform* eyes = nullptr;
        ph::Transform* lips = nullptr;
        ph::Vec3 chestRest{}, eyesRest{}, lipsRest{};
        float eyesTurn = 0, lipsTurn = 0;
    };

    Posture* active();
    void matchOrders();
    void capture(Posture& p, ph::Transform* anchor);
    void pose(Posture& p, float lean, float stretch, ph::Vec2 eyesOffset);
    void watchMouth(float dt);
    void watchCarry();
    ph::Vec2 lookGoal(const Posture& p) const;
    void show(Posture& p, bool sleeping);
    float draw(float min, float max);

    Character* person = nullptr;
    Mouth* mouth = nullptr;
    Posture postures[3];
    Posture* last = nullptr;
    std::mt19937 rng;

    float breath = 0;  // 0..1 through the current breath
    float nextBlink = 0, blinking = 0;
    int blinks = 0;
    float leanFrom = 0, leanTo = 0, leanT = 1, nextLean = 0;
    ph::Vec2 look{};
    float happy = 0, surprise = 0, chewing = 0;
    float lastBiteLeft = 0;
    bool edible = false;  // what is at the mouth can still be eaten or drunk
    bool wasHeld = false;
    Eyes eyesShown = Eyes::Open;
    Lips lipsShown = Lips::Neutral;
};
