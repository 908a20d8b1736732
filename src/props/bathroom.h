// The bathroom's props: a toilet whose lid opens and closes and which flushes
// pieces of paper, the paper roll pieces are pulled from (and that a fresh
// roll refills), the baby's potty, a shower and taps switched by a tap of the
// finger, a shampoo bottle that foams a person's hair and a toothbrush that
// brushes at a mouth.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"

namespace ph {
class Collider2D;
class ParticleSystem;
}  // namespace ph
class DraggableItem;
class StateChanger;

class Toilet : public ph::Component {
public:
    static constexpr float kSeatReach = 100;  // a person let go this close to the seat uses the toilet
    static constexpr float kFartDelay = 2;    // seconds after the person is put down
    static constexpr float kFlushRate = 3;    // share of the way into the bowl per second
    static constexpr float kFlushedDistance = 10;
    static inline const char* kPaperName = "Bathroom_ToiletPaper_Piece";

    ph::Transform* OpenSound = nullptr;
    ph::Transform* CloseSound = nullptr;
    ph::GameObject* lid = nullptr;  // its animator has the states "Open" and "Close"
    ph::Transform* FartSound = nullptr;
    ph::Transform* interactionLocation = nullptr;  // the seat point
    ph::Transform* sound = nullptr;                // the flush
    ph::Transform* fallLocation = nullptr;         // inside the bowl; its sprite's order is read

    void DoAction(ph::Transform* current);
    void PlayFart();
    ph::Routine moveToDestination();

    bool isOpen() const { return opened; }
    bool flushing() const { return !done; }
    ph::Transform* flushed() const { return item; }

    void onStart() override;
    void onUpdate() override;

private:
    void toggleLid();

    bool opened = true;
    ph::Transform* item = nullptr;
    bool done = true;
    bool usable = true;  // false when the scene left out the bowl's inside
};

class ToiletPot : public ph::Component {
public:
    static constexpr float kSeatReach = 50;

    ph::Transform* FartSound = nullptr;
    ph::Transform* interactionLocation = nullptr;

    void PlayFart();

    void onUpdate() override;
};

class ToiletPaper : public ph::Component {
public:
    static constexpr int kPiecesPerPicture = 3;
    static constexpr int kEmpty = 2;  // the picture index of an empty roll

    std::vector<std::string> states;        // full (0), half (1), empty (2)
    ph::GameObject* Paper_Piece = nullptr;  // template of one piece
    ph::Transform* Paper_Piece_Sound = nullptr;
    std::string PaperRoll;               // the picture of a fresh roll
    ph::Collider2D* collider = nullptr;  // where a fresh roll is taken

    int pictureIndex() const { return currentState; }
    int piecesTaken() const { return index; }

    void onStart() override;
    void onUpdate() override;

private:
    void pull();
    void refill();
    void show(int picture);

    int index = 0;
    int currentState = 0;
    bool usable = true;  // false when the scene gave fewer than three pictures
};

class Shower : public ph::Component {
public:
    ph::GameObject* ShowerParticle = nullptr;  // the water
    ph::Transform* sound = nullptr;

    bool isOpen() const { return IsOpen; }

    void onUpdate() override;

private:
    bool IsOpen = false;
};

// A tap: while it runs, its state changer fills what is held under it.
class WaterSource : public ph::Component {
public:
    StateChanger* stateChanger = nullptr;
    ph::Transform* sound = nullptr;
    ph::Transform* WaterParticle = nullptr;

    bool running() const;

    void onStart() override;
    void onUpdate() override;
};

class Shampoo : public ph::Component {
public:
    std::string OpenedState, ClosedState;       // the bottle's pictures
    ph::GameObject* ShampooParticle = nullptr;  // the foam
    ph::Transform* sound = nullptr;

    void playParticle(ph::GameObject* g);
    void stopParticle(ph::GameObject* g);
    bool isSelected() const { return selected; }

    void onStart() override;
    void onUpdate() override;
    void onLateUpdate() override;

private:
    bool held() const;

    DraggableItem* item = nullptr;
    bool selected = false;
};

// (The name is the one scene files use.)
class ThootBrush : public ph::Component {
public:
    ph::Transform* sound = nullptr;
    ph::GameObject* FoamParticle = nullptr;  // foam at the mouth while brushing; may be none

    void Wash();
    float washTime() const { return currentWashTime; }

    void onUpdate() override;

private:
    float maxWashTime = 1;
    float currentWashTime = 0;
};
