// How items look as they are used: one ordered picture list (ItemStates, food
// eaten bite by bite) or several named lists (MultiItemStates: a cup empty,
// with water, with coffee); the StateChanger that fills an item held over it
// for half a second; Food, one consumable content of an item; NumberRange.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/render/sprite.h"

class ItemStates : public ph::Component {
public:
    std::vector<std::string> states;  // pictures in order
    std::string current;              // picture shown

    void setState(int i);
    int GetIndex() const;
    bool IsLast() const;
    bool setNextState();
    void setDefaultState();
    int defaultIndex() const { return defaultState; }

    void onCreate() override;

private:
    int defaultState = -1;
};

struct State {
    std::string StateName;
    std::vector<std::string> images;
};

class MultiItemStates : public ph::Component {
public:
    std::vector<State> states;
    std::string defaultStateName;

    void setImage(int i);
    int GetIndex() const;
    bool IsLast() const;
    bool setNextImage();
    void setState(int i);
    void setState(const State& state);
    void setState(const std::string& stateName);
    void setDefaultState();
    const State& GetCurrentState() const { return currentState; }
    bool HaveState(const std::string& stateName) const;
    bool IsState(const std::string& stateName) const;
    const std::string& currentImageName() const { return currentImage; }

    void onCreate() override;

private:
    State currentState;
    State defaultState;
    std::string currentImage;
    int defaultImageIndex = -1;
};

class StateChanger : public ph::Component {
public:
    static constexpr float kChangeDelay = 0.5f;  // seconds an item must stay over the changer

    std::string oldState = "Empty";
    std::string newState = "Water";
    ph::Transform* Sound = nullptr;
    bool isStatic = true;
    bool ifSameState = false;
    float fillRotation = -45;

    void Change();
    void PlaySound();
    ph::Transform* IntersectDraggableItem();
    bool isChanging() const { return changing; }
    ph::Transform* changingItem() const { return current; }

    void onUpdate() override;
    void onDisable() override;
    void onTriggerEnter(ph::Collider2D& other) override;

private:
    bool changing = false;
    ph::Transform* current = nullptr;
};

class Food : public ph::Component {
public:
    std::string consumeName;
    std::string current;
    std::vector<std::string> states;  // pictures of this content, full first
    bool consumed = false;

    Food* getCurrentStateComponent();
    Food* getStateComponent(const std::string& stateName);
    void fillConsumeStateByName(const std::string& stateName);
    void setFilledState();
    void setState(int i);
    int GetIndex() const;
    bool IsLast() const;
    void setNextState();
    std::string getCurrentSprite() const;
};

enum class ComparisonMethod { EQ_MIN_ONLY = 0, EQ_MAX_ONLY = 1, EQ_NONE = 2, EQ = 3 };

// An integer interval, bounds kept as given.
class NumberRange {
public:
    NumberRange() = default;
    NumberRange(int _min, int _max) : nrMin(_min), nrMax(_max) {}
    NumberRange(int _min, int _max, const std::string& name);

    int min() const { return nrMin; }
    int max() const { return nrMax; }
    const std::string& name() const { return _name; }
    void setName(const std::string& n) { _name = n; }

    bool verify(int nr) const { return nrMin <= nr && nr <= nrMax; }
    bool verify(int nr, ComparisonMethod m) const;
    std::vector<int> getArray() const;
    std::string ToString() const;

private:
    int nrMin = 0;
    int nrMax = 1;
    std::string _name = "unnamed";
};

namespace ph {
template <>
struct Codec<State> {
    static json write(const State& s);
    static void read(const json& j, State& s, FieldSink& sink);
};
}  // namespace ph
