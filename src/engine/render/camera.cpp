/*
 * Converts points between pixels, viewport and world for an orthographic camera, and finds the
 * main one. Conversions between screen and world go by way of the viewport, using the world's
 * screen size and the camera's position; its rotation and scale play no part. Enabling and
 * disabling add and remove the camera in the registry list that main() searches.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/render/visibility.h"

namespace ph {

Camera* Camera::main() {
    if (!World::exists()) return nullptr;
    for (Camera* c : RenderRegistry::of(World::current()).cameras)
        if (c->isActiveAndEnabled() && c->gameObject().tag == "MainCamera") return c;
    return nullptr;
}

float Camera::aspect() const {
    const World& w = world();
    // Without a screen height the view counts as square, which avoids a division by zero.
    return w.screenHeight > 0 ? static_cast<float>(w.screenWidth) / static_cast<float>(w.screenHeight) : 1.0f;
}

Vec2 Camera::screenToViewportPoint(Vec2 s) const {
    const World& w = world();
    return {s.x / static_cast<float>(w.screenWidth), s.y / static_cast<float>(w.screenHeight)};
}

Vec3 Camera::viewportToWorldPoint(Vec2 v) const {
    Vec3 p = transform().position();
    // With a 1920x1080 screen, size 540 and the camera at the origin, halfWidth() is 960, so
    // viewport (0.75, 0.5) becomes (480, 0). z is the camera's own.
    return {p.x + (v.x - 0.5f) * 2 * halfWidth(), p.y + (v.y - 0.5f) * 2 * orthographicSize, p.z};
}

Vec3 Camera::screenToWorldPoint(Vec2 s) const { return viewportToWorldPoint(screenToViewportPoint(s)); }

Vec2 Camera::worldToViewportPoint(Vec3 wp) const {
    Vec3 p = transform().position();
    return {(wp.x - p.x) / (2 * halfWidth()) + 0.5f, (wp.y - p.y) / (2 * orthographicSize) + 0.5f};
}

Vec2 Camera::worldToScreenPoint(Vec3 wp) const {
    Vec2 v = worldToViewportPoint(wp);
    const World& w = world();
    return {v.x * static_cast<float>(w.screenWidth), v.y * static_cast<float>(w.screenHeight)};
}

Bounds Camera::viewBounds() const {
    Vec3 p = transform().position();
    Bounds b;
    b.encapsulate(Vec2{p.x - halfWidth(), p.y - orthographicSize});
    b.encapsulate(Vec2{p.x + halfWidth(), p.y + orthographicSize});
    return b;
}

void Camera::onEnable() { RenderRegistry::of(world()).cameras.push_back(this); }

void Camera::onDisable() {
    auto& v = RenderRegistry::of(world()).cameras;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

PH_COMPONENT(Camera) {
    t.field("orthographicSize", &Camera::orthographicSize);
    t.field("backgroundColor", &Camera::backgroundColor);
    t.field("depth", &Camera::depth);
}

}  // namespace ph
