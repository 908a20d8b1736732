// The scripted dump: one JSON document describing the frame and every object.
// Game code adds what only it knows (what is held, tag lists, picture states)
// through hooks, so the engine stays ignorant of game types.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/object.h"

namespace ph {

class World;

struct DumpHooks {
    static inline std::function<GameObject*()> heldItem;
    static inline std::function<GameObject*()> heldCharacter;
    // Each adds entries to an object's record.
    static inline std::vector<std::function<void(GameObject&, nlohmann::json&)>> extras;
};

nlohmann::json dumpWorld(World& world);
// The screen point of an object: a UI element's centre, else its world position.
Vec2 screenPointOf(GameObject& object);

}  // namespace ph
