// Towels and the rails they hang on. A carried towel lies open and rubs a
// person dry with a sound; let go over a rail it hangs from it, anywhere
// else it lies folded.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"

class Towel : public ph::Component {
public:
    static constexpr int kHangingOrder = 108;

    std::string Opened, Folded, Hang;  // pictures: carried, folded, hanging
    std::string defaultState;
    ph::Transform* sound = nullptr;  // the drying sound

    void SetDefaultState();
    void SetFoldState();
    void SetHangState();
    void SetDragState();

    void onEnable() override;
    void onUpdate() override;

private:
    void show(const std::string& picture);
    bool rubbing = false;
    bool enabledOnce = false;
};

class TowelHangRegion : public ph::Component {
public:
    ph::GameObject* HangPosition = nullptr;  // where the top of a hung towel goes
    static inline std::vector<TowelHangRegion*> allRegions;

    void onEnable() override;
    void onDestroy() override;

private:
    bool registered = false;
};
