#include "scenes/drag_camera.h"

#include <algorithm>
#include <cmath>

#include "characters/character.h"
#include "core/draggable_item.h"
#include "core/mouse_over.h"
#include "engine/core/input.h"
#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "scenes/change_floor.h"

using namespace ph;

float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    if (deltaTime <= 0) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * deltaTime;
    float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    if ((target - current > 0) == (out > target)) {  // passed the target: stop on it
        out = target;
        velocity = 0;
    }
    return out;
}

Camera* DragCamera::camera() const { return getComponent<Camera>(); }

float DragCamera::unitsPerPixel() const {
    Camera* cam = camera();
    return cam ? std::abs(cam->screenToWorldPoint({1, 0}).x - cam->screenToWorldPoint({0, 0}).x) : 1.0f;
}

Vec3 DragCamera::pointerWorld() const {
    Camera* cam = camera();
    return cam ? cam->screenToWorldPoint(Input::pointerPosition()) : Vec3(Input::pointerPosition());
}

void DragCamera::onEnable() {
    if (!narrowed_) {
        narrowed_ = true;
        narrowBounds();
        // On a wide screen the opening place may lie outside the narrowed
        // limits: the first frame already shows the house, not a blank band.
        clampCamera();
    }
}

// A release missed while switched off must not leave a drag running that
// would later let a press on furniture pan the room.
void DragCamera::onDisable() { drag = false; }

void DragCamera::narrowBounds() {
    Camera* cam = camera();
    if (!cam) return;
    Vec3 p = transform().position();
    transform().setPosition({0, 1, kZ});
    float w = cam->screenToWorldPoint({static_cast<float>(world().screenWidth), 0}).x;
    outerLeft += w;
    outerRight -= w;
    transform().setPosition(p);
    // Limits closer together than one view: hold the camera at their middle
    // rather than clamping into an empty range.
    if (outerLeft > outerRight) outerLeft = outerRight = (outerLeft + outerRight) / 2;
}

void DragCamera::clampCamera() {
    Vec3 p = transform().position();
    float x = std::clamp(p.x, std::min(outerLeft, outerRight), std::max(outerLeft, outerRight));
    if (x != p.x) transform().setPosition({x, p.y, p.z});
}

void DragCamera::edgeScroll(BoxCollider2D* c) {
    target = transform().position();
    movementDirection = 0;
    velocity = {};
    Camera* cam = camera();
    if (!alive(c) || !cam) return;
    Bounds b = c->bounds();
    const World& w = world();
    float W = static_cast<float>(w.screenWidth), H = static_cast<float>(w.screenHeight);
    float step = kEdgeSpeed * Time::deltaTime;
    if (b.min.x < cam->screenToWorldPoint({0, 0}).x) {
        transform().translate({-step, 0, 0});
        clampCamera();
    }
    if (b.max.x > cam->screenToWorldPoint({W, H}).x) {
        transform().translate({step, 0, 0});
        clampCamera();
    }
}

void DragCamera::glide() {
    if (ChangeFloor::changing || movementDirection == 0) return;
    // The target's own x: for this flat camera the view centre is the camera,
    // so the destination is the target itself.
    Vec3 p = transform().position();
    transform().setPosition({smoothDamp(p.x, target.x, velocity.x, dampTime, Time::deltaTime), p.y, p.z});
    clampCamera();
}

void DragCamera::onLateUpdate() {
    // Like a selection, the user interface keeps the last press until the next one.
    if (Input::pointerPressed()) pressOnUI_ = MouseOver::GetOverUIObject() != nullptr;

    if (alive(Character::current)) {
        edgeScroll(Character::current->getComponent<BoxCollider2D>());
        return;
    }
    if (alive(DraggableItem::current)) {
        edgeScroll(DraggableItem::current->getComponent<BoxCollider2D>());
        return;
    }

    float W = static_cast<float>(world().screenWidth);
    float px = Input::pointerPosition().x;
    if (px < kEdgeShare * W || px > W - kEdgeShare * W) cameraDragging = true;

    // Something under the pointer (an item, a character, furniture) keeps the
    // background still unless a drag already runs.
    if (MouseOver::instance && alive(MouseOver::instance->current) && !drag) return;
    if (!cameraDragging) return;

    if (Input::pointerPressed()) {
        if (pressOnUI_) return;
        dragOrigin = pointerWorld();
        drag = true;
        target = transform().position();
        movementDirection = 0;
        velocity = {};  // an interrupted glide's speed must not carry into the next one
        return;
    }

    if (Input::pointerReleased()) {
        bool dragged = drag;
        drag = false;
        if (pressOnUI_) return;
        // Only the end of a drag glides: a tap on a door that opens away from
        // under the finger ends no drag, whatever the last drag's direction.
        if (dragged) {
            if (ChangeFloor::changing || movementDirection == 0) {
                target = transform().position();
                return;
            }
            target = transform().position() + Vec3(movementDirection > 0 ? kGlideDistance : -kGlideDistance, 0, 0);
        }
    }

    if (drag) {
        if (!Input::pointerHeld()) return;
        float dx = pointerWorld().x - dragOrigin.x;
        float move = dragSpeed * (0 - dx);
        // A finger held still leaves only rounding noise: under half a screen
        // pixel is no move, so the release does not glide.
        if (std::abs(move) < 0.5f * unitsPerPixel()) move = 0;
        transform().translate({move, 0, 0});
        movementDirection = move;
        clampCamera();
        return;
    }
    glide();
}

PH_COMPONENT(DragCamera) {
    t.field("dragSpeed", &DragCamera::dragSpeed);
    t.field("cameraDragging", &DragCamera::cameraDragging);
    t.field("outerLeft", &DragCamera::outerLeft);
    t.field("outerRight", &DragCamera::outerRight);
    t.readOnly("drag", [](const DragCamera& d) { return d.dragging(); });
    t.readOnly("target", [](const DragCamera& d) { return Codec<Vec3>::write(d.glideTarget()); });
    t.readOnly("movementDirection", [](const DragCamera& d) { return d.direction(); });
}
