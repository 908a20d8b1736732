// Sideways panning of the play camera across a floor wider than the screen:
// dragging the empty background, gliding on after the release, and scrolling
// by itself while a held item or character touches a screen edge. Only the
// camera's x ever changes.
#pragma once

#include "engine/render/camera.h"
#include "engine/core/object.h"
#include "engine/physics/physics.h"

class DragCamera : public ph::Component {
public:
    static constexpr float kZ = -1536;            // camera depth at which the view is measured
    static constexpr float kGlideDistance = 100;  // how far beyond the release a glide heads
    static constexpr float kEdgeSpeed = 500;      // units per second of edge scrolling
    static constexpr float kEdgeShare = 0.2f;     // share of the screen width that counts as its edge

    float dragSpeed = 1.0f;
    bool cameraDragging = true;
    float outerLeft = -10;
    float outerRight = 10;

    // Keeps the camera centre within [outerLeft, outerRight].
    void clampCamera();

    bool dragging() const { return drag; }
    float direction() const { return movementDirection; }
    ph::Vec3 glideTarget() const { return target; }

    void onEnable() override;
    void onDisable() override;
    void onLateUpdate() override;

private:
    void narrowBounds();
    void edgeScroll(ph::BoxCollider2D* c);
    void glide();
    ph::Vec3 pointerWorld() const;
    ph::Camera* camera() const;
    float unitsPerPixel() const;

    ph::Vec3 dragOrigin{};
    bool drag = false;
    ph::Vec3 target{};
    ph::Vec3 velocity{};
    float dampTime = 0.3f;
    float movementDirection = 0;

    bool narrowed_ = false;
    bool pressOnUI_ = false;  // the last press went to the user interface; holds until the next press
};

// Critically damped approach of `current` toward `target` (x only), keeping
// its running speed in `velocity`; never overshoots.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
