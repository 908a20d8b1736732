/*
 * Works out how masks clip graphics, and turns pointer drags into a vertical offset for taller
 * content. Each update refits the content to its text, reads the pointer, then either follows the
 * drag or lets the glide decay, and clamps the result before placing anything. The offset, counted
 * in design pixels down from the top, is the one source of position: apply() derives both the
 * content's and the handle's places from it. Heights must be fitted before the limit is computed,
 * because the limit is the content height minus the viewport height.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/input.h"
#include "engine/core/reflect.h"
#include "engine/render/text_layout.h"
#include "engine/ui/text.h"
#include "engine/core/time.h"

namespace ph {

std::optional<Bounds> clipRectOf(const GameObject& g) {
    std::optional<Bounds> clip;
    for (const Transform* t = &g.transform(); t; t = t->parent()) {
        const GameObject& o = t->gameObject();
        auto* mask = o.getComponent<RectMask2D>();
        // A disabled mask, or one without a usable rectangle, is passed over and clips nothing.
        if (!mask || !mask->enabled()) continue;
        auto* rt = o.getComponent<RectTransform>();
        if (!rt) continue;
        Bounds r = rt->screenRect();
        if (!r.valid) continue;
        if (!clip) {
            clip = r;
        } else {
            // Nested masks intersect. Spans 0..100 and 150..200 give min 150 and max 100, an
            // inverted range that no point falls in.
            clip->min = {std::max(clip->min.x, r.min.x), std::max(clip->min.y, r.min.y)};
            clip->max = {std::min(clip->max.x, r.max.x), std::min(clip->max.y, r.max.y)};
        }
    }
    return clip;
}

namespace {
float designHeight(const RectTransform* rt) {
    return rt ? rt->size.y * std::fabs(rt->transform().localScale().y) : 0;
}
float canvasScale(const Component& c) {
    Canvas* cv = c.gameObject().getComponentInParent<Canvas>();
    float k = cv ? cv->scaleFactor() : 1.0f;
    return k > 0 ? k : 1.0f;
}
}  // namespace

float ScrollRect::maxOffset() const {
    if (!alive(content)) return 0;
    return std::max(0.0f, designHeight(content) - designHeight(getComponent<RectTransform>()));
}

float ScrollRect::verticalNormalizedPosition() const {
    float m = maxOffset();
    // With a limit of 600, an offset of 150 gives 1 - 0.25 = 0.75.
    return m > 0 ? 1 - std::clamp(offset_ / m, 0.0f, 1.0f) : 1;
}

void ScrollRect::setScrollOffset(float offset) {
    fitContent();
    offset_ = std::clamp(offset, 0.0f, maxOffset());
    velocity_ = 0;
    apply();
}

// Drops a drag or glide left from before, but keeps the offset, so the content reappears where it
// was.
void ScrollRect::onEnable() {
    dragging_ = false;
    velocity_ = 0;
    fitContent();
    apply();
}

// Content that carries a text is as tall as the text's lines.
void ScrollRect::fitContent() {
    if (!alive(content)) return;
    if (auto* text = content->getComponent<Text>()) content->size.y = preferredHeight(*text);
}

bool ScrollRect::pressIsOurs(Vec2 p) const {
    auto* rt = getComponent<RectTransform>();
    if (!rt || !rt->screenRect().contains(p)) return false;
    // Something drawn over the viewport (a popup) keeps the press.
    if (EventSystem* es = EventSystem::current()) {
        auto hits = es->raycastAll(p);
        // With no hit at all the press still counts; otherwise the topmost hit must belong to this
        // viewport's subtree.
        return hits.empty() || hits.front()->transform().isChildOf(&transform());
    }
    return true;
}

void ScrollRect::onUpdate() {
    fitContent();
    float dt = Time::unscaledDeltaTime;
    float k = canvasScale(*this);
    float y = Input::pointerPosition().y;
    if (Input::pointerPressed() && pressIsOurs(Input::pointerPosition())) {
        dragging_ = true;
        velocity_ = 0;
        lastY_ = y;
    }
    if (dragging_) {
        // The content follows the finger: moving up shows what lies further down.
        float dy = (y - lastY_) / k;
        lastY_ = y;
        offset_ += dy;
        // Blends in the newest speed to smooth jitter: at 60 frames a second its weight is about
        // 0.33, and from 0.05 s a frame it replaces the old speed.
        if (dt > 0) velocity_ = lerp(velocity_, dy / dt, std::min(1.0f, dt * 20));
        if (!Input::pointerHeld() || Input::pointerReleased()) {
            dragging_ = false;
            if (!inertia) velocity_ = 0;
        }
    } else if (velocity_ != 0) {
        offset_ += velocity_ * dt;
        // Raising the rate to dt makes the decay independent of frame rate: at 0.135, a speed of
        // 1000 is 135 after one second.
        velocity_ *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
        if (std::fabs(velocity_) < 1) velocity_ = 0;
    }
    float m = maxOffset();
    if (offset_ <= 0 || offset_ >= m) {
        offset_ = std::clamp(offset_, 0.0f, m);
        if (!dragging_) velocity_ = 0;
    }
    apply();
}

void ScrollRect::apply() {
    if (alive(content)) {
        Vec3 p = content->transform().localPosition();
        content->transform().setLocalPosition({p.x, offset_, p.z});
    }
    if (!alive(scrollbarHandle)) return;
    float m = maxOffset();
    Transform* track = scrollbarHandle->transform().parent();
    // Hides the track along with its handle, unless the handle sits directly in this viewport;
    // then the handle alone is hidden, as deactivating the parent would switch off the scroll view
    // itself.
    GameObject& shown = track && track != &transform() ? track->gameObject() : scrollbarHandle->gameObject();
    if (shown.activeSelf() != (m > 0)) shown.setActive(m > 0);
    if (m <= 0) return;
    auto* trackRt = track ? track->gameObject().getComponent<RectTransform>() : nullptr;
    float trackH = trackRt ? designHeight(trackRt) : designHeight(getComponent<RectTransform>());
    float viewH = designHeight(getComponent<RectTransform>());
    float contentH = designHeight(content);
    // Capping the minimum at the track height keeps the clamp bounds in order. Track 400, viewport
    // 400 and content 1000 give a handle of 160; at offset 300 of 600 it sits at -0.5 * 240 =
    // -120.
    float handleH = std::clamp(trackH * viewH / std::max(contentH, 1.0f), std::min(minHandleHeight, trackH), trackH);
    scrollbarHandle->size.y = handleH;
    Vec3 hp = scrollbarHandle->transform().localPosition();
    scrollbarHandle->transform().setLocalPosition({hp.x, -(offset_ / m) * (trackH - handleH), hp.z});
}

PH_COMPONENT(RectMask2D) {}

PH_COMPONENT(ScrollRect) {
    t.field("content", &ScrollRect::content);
    t.field("scrollbarHandle", &ScrollRect::scrollbarHandle);
    t.field("inertia", &ScrollRect::inertia);
    t.field("decelerationRate", &ScrollRect::decelerationRate);
    t.field("minHandleHeight", &ScrollRect::minHandleHeight);
    t.readOnly("scrollOffset", [](const ScrollRect& s) { return json(s.scrollOffset()); });
    t.readOnly("maxOffset", [](const ScrollRect& s) { return json(s.maxOffset()); });
    t.readOnly("verticalNormalizedPosition", [](const ScrollRect& s) { return json(s.verticalNormalizedPosition()); });
    t.method("ScrollToTop", &ScrollRect::ScrollToTop);
}

}  // namespace ph
