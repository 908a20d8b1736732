// The primary pointer (first touch or left mouse button) and keys, as the
// front end reported them for this frame. Screen coordinates have their origin
// at the bottom-left corner.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace ph {

class Input {
public:
    static bool pointerPressed() { return pressed_; }    // went down this frame
    static bool pointerHeld() { return held_; }          // is down
    static bool pointerReleased() { return released_; }  // went up this frame
    static Vec2 pointerPosition() { return position_; }
    static float pointerDeltaX() { return deltaX_; }     // horizontal movement this frame, in screen pixels
    static bool keyPressed(std::string_view key) { return keysDown_.count(std::string(key)) > 0; }
    static bool keyHeld(std::string_view key) { return keysHeld_.count(std::string(key)) > 0; }

    // Front ends: feed the events of a frame, then beginFrame() before the frame runs.
    static void setPointer(Vec2 screen, bool down);
    static void pressKey(std::string_view key);
    static void releaseKey(std::string_view key);
    // Turns the fed state into this frame's edges; call once per frame before the world steps.
    static void beginFrame();
    static void reset();

private:
    static inline bool pressed_ = false, held_ = false, released_ = false;
    static inline bool wantDown_ = false, pressQueued_ = false, releaseQueued_ = false;
    static inline Vec2 position_{}, lastPosition_{}, wantPosition_{};
    static inline float deltaX_ = 0;
    static inline std::set<std::string> keysDown_, keysHeld_, keysQueued_;
};

}  // namespace ph
