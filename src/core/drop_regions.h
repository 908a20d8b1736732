// Where things come to rest: horizontal strips (drop regions) and the rule
// that picks one for a released item or character; furniture with an
// interaction line; and magnets that pull items off a carried plate.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/physics.h"

class DropRegions : public ph::Component {
public:
    static inline std::vector<ph::Transform*> AllRegions;
    bool IsEnabled = true;

    // The region for a world point, preferring the nearest one below it.
    static ph::Transform* FindClosest(ph::Vec3 point, bool FindGround, bool CharacterOnly);
    // The region nearest in height to an object (a character's legs).
    static ph::Transform* FindClosest(ph::GameObject* o, bool FindGround, bool CharacterOnly);
    static const std::vector<ph::Transform*>& candidates() { return InLine; }
    // The x at which something spanning [x + left, x + right] lies wholly
    // within the region's extent, nearest to `x` (its middle when too wide).
    static float keepInside(ph::Transform& region, float x, float left, float right);

    void onStart() override;
    void onDestroy() override;

private:
    static bool passesCommonFilter(ph::Transform& r, float probeX, float screenBottom, float screenTop);
    static inline std::vector<ph::Transform*> InLine;
};

class zDepthItem : public ph::Component {
public:
    static inline std::vector<zDepthItem*> AllItems;
    ph::Transform* InteractionLocation = nullptr;

    bool IsOver(ph::Transform& t) const;

    void onCreate() override;
    void onDestroy() override;
};

class MagnetRegion : public ph::Component {
public:
    std::vector<std::string> Tags;
    std::vector<std::string> ParentTags;
    ph::Collider2D* MagnetCollider = nullptr;

    void DoAction(ph::Transform* other);
    void attract(ph::GameObject* o);

    void onStart() override;
    void onUpdate() override;
};
