/*
 * Turns the pointer position into world or viewport points, runs physics rays from it or from a
 * given position, and offers stateless text and number helpers. Whatever starts at the pointer
 * depends on the main camera of the moment.
 */
#include "core/utilities.h"

#include "engine/render/camera.h"
#include "platform/device.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

using namespace ph;

namespace Zephlo {

Vec2 Utilities::MousePosition() {
    Camera* cam = Camera::main();
    Vec2 s = Input::pointerPosition();
    // Without a main camera the raw screen point is returned, in screen rather than world units.
    return cam ? cam->screenToWorldPoint(s).xy() : s;
}

Vec2 Utilities::MousePositionViewport() {
    Camera* cam = Camera::main();
    Vec2 s = Input::pointerPosition();
    return cam ? cam->screenToViewportPoint(s) : s;
}

std::string Utilities::GetUDID() {
    std::string id = Device::uniqueIdentifier();
    Log::line("#### DEVICE ID: " + id);
    return id;
}

// The zero direction makes this a query at the pointer's own point, not along a line.
RaycastHit2D Utilities::Ray2D(unsigned layer) { return Physics2D::current().raycast(MousePosition(), {0, 0}, -1, layer); }

RaycastHit2D Utilities::Ray2DCustom(unsigned layer, Vec3 position) {
    return Physics2D::current().raycast(position.xy(), {0, 0}, -1, layer);
}

RaycastHit2D Utilities::Ray2DCustomDown(unsigned layer, Vec3 position) {
    return Physics2D::current().raycast(position.xy(), {0, -1}, -1, layer);
}

std::vector<RaycastHit2D> Utilities::Ray2DAll(unsigned layer) {
    return Physics2D::current().raycastAll(MousePosition(), {0, 0}, -1, layer);
}

std::vector<RaycastHit2D> Utilities::Ray2DAllCustom(unsigned layer, Vec3 position) {
    return Physics2D::current().raycastAll(position.xy(), {0, 0}, -1, layer);
}

std::vector<std::string> Utilities::SplitStringComma(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        // Empty pieces are kept and nothing is trimmed: "a,,b" gives "a", "" and "b", and an empty
        // text gives one empty string.
        out.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

std::vector<std::string> Utilities::SplitStringToList(const std::string& text) { return SplitStringComma(text); }

float Utilities::RemapInterval(float value, float fromMin, float fromMax, float toMin, float toMax) {
    // Not clamped: from 0..10 to 0..100, 5 gives 50 and 15 gives 150. fromMin and fromMax must
    // differ.
    return (value - fromMin) * (toMax - toMin) / (fromMax - fromMin) + toMin;
}

// Both limits are excluded.
bool Utilities::IsInRange(float val, float minLimit, float maxLimit) { return minLimit < val && val < maxLimit; }

}  // namespace Zephlo
