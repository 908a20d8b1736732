// What the renderers of one world draw and see through: the live sprite
// renderers, particle systems and cameras, and after each frame's late
// updates, which sprites any camera sees (onBecameVisible / onBecameInvisible).
#pragma once

#include <vector>

#include "engine/core/world.h"

namespace ph {

class SpriteRenderer;
class ParticleSystem;
class Camera;

class RenderRegistry : public WorldSystem {
public:
    static RenderRegistry& of(World& world) { return world.system<RenderRegistry>(); }

    std::vector<SpriteRenderer*> sprites;
    std::vector<ParticleSystem*> particleSystems;
    std::vector<Camera*> cameras;

    void afterLateUpdate() override { updateVisibility(); }

private:
    void updateVisibility();
};

}  // namespace ph
