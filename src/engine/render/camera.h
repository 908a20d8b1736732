// Orthographic cameras and the conversions between screen (pixels, origin at
// the bottom-left), viewport (0..1 across the screen) and world coordinates.
#pragma once

#include "engine/core/object.h"

namespace ph {

class Camera : public Component {
public:
    float orthographicSize = 540;  // half the visible height in world units
    Color backgroundColor{0.96f, 0.91f, 0.84f, 1};
    int depth = 0;  // cameras draw in ascending depth

    // The camera tagged "MainCamera" (first enabled one), or none.
    static Camera* main();

    float aspect() const;
    float halfWidth() const { return orthographicSize * aspect(); }
    Vec3 screenToWorldPoint(Vec2 screen) const;
    Vec2 worldToScreenPoint(Vec3 world) const;
    Vec2 screenToViewportPoint(Vec2 screen) const;
    Vec3 viewportToWorldPoint(Vec2 viewport) const;
    Vec2 worldToViewportPoint(Vec3 world) const;
    // Visible world rectangle.
    Bounds viewBounds() const;

    void onEnable() override;
    void onDisable() override;
};

}  // namespace ph
