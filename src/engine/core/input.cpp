/*
 * Gathers pointer and key events between frames and turns them into one steady state per frame.
 * setPointer, pressKey and releaseKey only queue or note changes, except that held keys change at
 * once; beginFrame then publishes the edges.
 */
#include "engine/core/input.h"

namespace ph {

void Input::setPointer(Vec2 screen, bool down) {
    wantPosition_ = screen;
    // A press and release inside one frame still count as both edges.
    if (down && !wantDown_) pressQueued_ = true;
    if (!down && wantDown_) releaseQueued_ = true;
    wantDown_ = down;
}

void Input::pressKey(std::string_view key) {
    keysQueued_.insert(std::string(key));
    keysHeld_.insert(std::string(key));
}

void Input::releaseKey(std::string_view key) { keysHeld_.erase(std::string(key)); }

void Input::beginFrame() {
    lastPosition_ = position_;
    position_ = wantPosition_;
    deltaX_ = position_.x - lastPosition_.x;
    keysDown_ = std::move(keysQueued_);
    // A moved-from set has unspecified contents, so it is emptied explicitly.
    keysQueued_.clear();
    if (pressQueued_ && releaseQueued_ && !wantDown_) {
        // Tapped within one frame: down now, up next frame.
        pressed_ = held_ = true;
        // releaseQueued_ stays set, so the next call reports the release.
        released_ = pressQueued_ = false;
        return;
    }
    pressed_ = pressQueued_;
    released_ = releaseQueued_ && !pressQueued_;
    held_ = wantDown_;
    pressQueued_ = releaseQueued_ = false;
}

void Input::reset() {
    pressed_ = held_ = released_ = wantDown_ = pressQueued_ = releaseQueued_ = false;
    position_ = lastPosition_ = wantPosition_ = {};
    deltaX_ = 0;
    keysDown_.clear();
    keysHeld_.clear();
    keysQueued_.clear();
}

}  // namespace ph
