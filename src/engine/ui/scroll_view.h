// Scroll views of the user interface: a viewport that clips what lies inside
// it, and content taller than the viewport that the finger drags up and down
// and that glides on after a flick. Long texts (the privacy policy) on small
// screens live in one.
//
//   Viewport  RectTransform + Image (takes the press) + RectMask2D + ScrollRect
//     Content RectTransform anchored and pivoted at the top (+ Text)
//   Track     RectTransform (optional; hidden while everything fits)
//     Handle  RectTransform + Image, anchored and pivoted at the top
#pragma once

#include <optional>

#include "engine/core/object.h"
#include "engine/ui/ui.h"

namespace ph {

// Clips the graphics of its object and everything below it to its rectangle;
// what is clipped away takes no presses either.
class RectMask2D : public Component {};

// The screen rectangle a graphic on `g` is clipped to by the masks above it,
// or none when nothing clips it. An empty rectangle contains no point.
std::optional<Bounds> clipRectOf(const GameObject& g);

class ScrollRect : public Component {
public:
    RectTransform* content = nullptr;
    RectTransform* scrollbarHandle = nullptr;
    bool inertia = true;
    float decelerationRate = 0.135f;  // share of the glide speed left after a second
    float minHandleHeight = 48;       // design pixels

    // How far the content is scrolled down from its top, in design pixels.
    float scrollOffset() const { return offset_; }
    float maxOffset() const;
    // 1 at the top, 0 at the bottom (1 too when everything fits).
    float verticalNormalizedPosition() const;
    void setScrollOffset(float offset);
    void ScrollToTop() { setScrollOffset(0); }
    bool isDragging() const { return dragging_; }

    void onEnable() override;
    void onUpdate() override;

private:
    void fitContent();
    void apply();
    bool pressIsOurs(Vec2 screen) const;

    float offset_ = 0;
    float velocity_ = 0;  // design pixels per second
    bool dragging_ = false;
    float lastY_ = 0;
};

}  // namespace ph
