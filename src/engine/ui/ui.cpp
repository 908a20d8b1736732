/*
 * Places interface elements on the screen, orders them for drawing and routes pointer presses to
 * them. Enabled graphics register in a shared list, from which the draw order is rebuilt on each
 * request; hit testing walks that order backwards, so what is drawn last is hit first. Rectangles
 * are not cached either: each is computed from its parent's, up to the canvas. The event system
 * remembers what took a press until the release, and a button clicks only when both land on it.
 */
#include "engine/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/render/camera.h"
#include "engine/core/input.h"
#include "engine/core/reflect.h"
#include "engine/ui/scroll_view.h"
#include "engine/core/world.h"

namespace ph {

namespace {
// Holds the enabled graphics in the order they were enabled, which is not the draw order. Entries
// are raw pointers, so onDisable has to take each one out again.
std::vector<Graphic*>& liveGraphics() {
    static std::vector<Graphic*> v;
    return v;
}
EventSystem*& currentEventSystem() {
    static EventSystem* e = nullptr;
    return e;
}
}  // namespace

// ---------------------------------------------------------------- canvas

float Canvas::scaleFactor() const {
    // Screen pixels per design pixel: a screen 1080 high with a reference height of 720 gives 1.5.
    // World-space canvases and a reference height of zero or less use 1.
    if (renderMode == RenderMode::WorldSpace) return 1.0f;
    return referenceHeight > 0 ? static_cast<float>(world().screenHeight) / referenceHeight : 1.0f;
}

Bounds Canvas::screenRect() const {
    Bounds b;
    if (renderMode == RenderMode::ScreenSpaceOverlay) {
        b.encapsulate(Vec2{0, 0});
        b.encapsulate(Vec2{static_cast<float>(world().screenWidth), static_cast<float>(world().screenHeight)});
        return b;
    }
    // A world-space canvas: its own RectTransform (or a point) in the world.
    Camera* cam = Camera::main();
    Vec2 size{0, 0};
    if (auto* rt = getComponent<RectTransform>()) size = rt->size;
    Vec3 p = transform().position();
    Vec3 s = transform().lossyScale();
    // Half the scaled size lies on either side of the position: width 4 at scale 0.5, centred on x
    // = 10, spans 9 to 11.
    Vec2 lo{p.x - size.x * s.x * 0.5f, p.y - size.y * s.y * 0.5f}, hi{p.x + size.x * s.x * 0.5f, p.y + size.y * s.y * 0.5f};
    if (cam) {
        b.encapsulate(cam->worldToScreenPoint({lo.x, lo.y, 0}));
        b.encapsulate(cam->worldToScreenPoint({hi.x, hi.y, 0}));
    } else {
        b.encapsulate(lo);
        b.encapsulate(hi);
    }
    return b;
}

// ---------------------------------------------------------------- rect transform

Canvas* RectTransform::canvas() const { return gameObject().getComponentInParent<Canvas>(); }

// Recurses through the parents' rectangles, since an anchor is a fraction of the parent's
// rectangle. The recursion ends at the canvas, whose own rectangle needs no parent. Without a
// canvas above, the result is a default Bounds.
Bounds RectTransform::screenRect() const {
    Canvas* cv = canvas();
    if (!cv) return {};
    if (&cv->gameObject() == &gameObject()) return cv->screenRect();
    Transform* parent = transform().parent();
    Bounds parentRect;
    float scaleAbove = 1;  // scale of the ancestors between this element and its canvas
    if (parent) {
        // A parent that has no RectTransform, or that holds the canvas, contributes the whole
        // canvas rectangle.
        if (auto* prt = parent->gameObject().getComponent<RectTransform>(); prt && &parent->gameObject() != &cv->gameObject()) {
            parentRect = prt->screenRect();
            // The parent's rectangle already includes these scales, but this element's own offset
            // and size do not. The product of the x scales is applied to both axes.
            for (Transform* t = parent; t && &t->gameObject() != &cv->gameObject(); t = t->parent())
                scaleAbove *= t->localScale().x;
        } else {
            parentRect = cv->screenRect();
        }
    }
    float k = cv->renderMode == Canvas::RenderMode::WorldSpace ? 1.0f : cv->scaleFactor();
    if (cv->renderMode == Canvas::RenderMode::WorldSpace) {
        // In world units: convert through the camera by the canvas' pixels per unit.
        Camera* cam = Camera::main();
        // The orthographic size is half the visible height in world units, so 1080 pixels at size
        // 5 make 108 pixels per unit.
        if (cam) k = static_cast<float>(world().screenHeight) / (2 * cam->orthographicSize);
    }
    // With a parent spanning x 0 to 1920, anchor 0.5 lies at 960. At k = 1.5 and no other scaling,
    // a local x of 10 moves the origin to 975, and a width of 200 with pivot 0.5 covers 825 to
    // 1125.
    Vec2 anchorPoint = parentRect.min + Vec2{parentRect.size().x * anchor.x, parentRect.size().y * anchor.y};
    Vec3 lp = transform().localPosition();
    Vec3 ls = transform().localScale();
    Vec2 origin = anchorPoint + Vec2{lp.x, lp.y} * (k * scaleAbove);
    Vec2 sz{size.x * k * scaleAbove * ls.x, size.y * k * scaleAbove * ls.y};
    Bounds b;
    b.encapsulate(origin - Vec2{pivot.x * sz.x, pivot.y * sz.y});
    b.encapsulate(origin + Vec2{(1 - pivot.x) * sz.x, (1 - pivot.y) * sz.y});
    return b;
}

// ---------------------------------------------------------------- graphics

Canvas* Graphic::canvas() const { return gameObject().getComponentInParent<Canvas>(); }

Bounds Graphic::screenRect() const {
    if (auto* rt = getComponent<RectTransform>()) return rt->screenRect();
    if (auto* cv = getComponent<Canvas>()) return cv->screenRect();
    return {};
}

void Graphic::onEnable() { liveGraphics().push_back(this); }

void Graphic::onDisable() {
    auto& v = liveGraphics();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

namespace {
// Where an object stands in the hierarchy: the sibling index of each of its
// ancestors from the root down, so comparing two keys compares hierarchy order.
std::vector<size_t> hierarchyKey(const World& w, const Transform& t) {
    // The first child of the second root gets {1, 0}. Its parent's key {1} is a prefix of that and
    // compares lower, so parents sort before their children.
    std::vector<size_t> key;
    for (const Transform* at = &t; at; at = at->parent()) {
        const Transform* p = at->parent();
        if (p) {
            const auto& kids = p->children();
            key.push_back(static_cast<size_t>(std::find(kids.begin(), kids.end(), at) - kids.begin()));
        } else {
            const auto& roots = w.roots();
            key.push_back(static_cast<size_t>(std::find(roots.begin(), roots.end(), &at->gameObject()) - roots.begin()));
        }
    }
    std::reverse(key.begin(), key.end());
    return key;
}
}  // namespace

// Returns a fresh list from back to front: canvases by sorting order, ties by hierarchy, and
// within a canvas parents before children.
std::vector<Graphic*> graphicsInDrawOrder() {
    if (!World::exists()) return {};
    World& w = World::current();
    auto& live = liveGraphics();
    if (live.empty()) return {};
    // The root canvases that hold a graphic: found from the graphics upward
    // rather than by walking every object of the house.
    std::vector<Canvas*> canvases;
    for (Graphic* gr : live) {
        // Overwritten at every canvas on the way up, so the outermost one remains. Nested canvases
        // are drawn as part of it, and their own sortingOrder plays no part here.
        Canvas* root = nullptr;
        for (Transform* t = &gr->transform(); t; t = t->parent())
            if (auto* c = t->gameObject().getComponent<Canvas>()) root = c;
        if (!root || !root->enabled() || !root->gameObject().activeInHierarchy()) continue;
        // Listing a canvas once matters: the walk below would otherwise output its graphics once
        // per graphic that led to it.
        if (std::find(canvases.begin(), canvases.end(), root) == canvases.end()) canvases.push_back(root);
    }
    std::vector<std::pair<Canvas*, std::vector<size_t>>> keyed;
    for (Canvas* c : canvases) keyed.push_back({c, hierarchyKey(w, c->transform())});
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first->sortingOrder != b.first->sortingOrder) return a.first->sortingOrder < b.first->sortingOrder;
        return a.second < b.second;
    });
    std::vector<Graphic*> out;
    std::function<void(Transform&)> visit = [&](Transform& t) {
        // Leaves out the whole subtree, not just this object.
        if (!t.gameObject().activeInHierarchy()) return;
        for (auto* gr : t.gameObject().getComponents<Graphic>())
            if (gr->enabled()) out.push_back(gr);
        for (Transform* c : t.children()) visit(*c);
    };
    for (auto& [c, key] : keyed) visit(c->transform());
    return out;
}

// ---------------------------------------------------------------- button

void Button::click() {
    // Guards direct calls too, because click is also registered as a method that can be called by
    // name.
    if (!interactable) return;
    if (alive(target) && !method.empty()) {
        if (argument.empty())
            target->sendMessage(method);
        else
            target->sendMessage(method, Arg{argument});
    }
    // A listener may add or remove listeners, or destroy the button's object.
    auto snapshot = listeners_;
    for (auto& [token, fn] : snapshot) {
        // Checked against the current list, so a listener removed by an earlier one in the same
        // click is not called, while one added during the click waits for the next.
        bool still = false;
        for (auto& l : listeners_) still = still || l.first == token;
        if (still && fn) fn();
    }
}

int Button::addListener(std::function<void()> fn) {
    // Tokens count up and do not depend on positions in the list, so removing one listener leaves
    // the others' tokens valid.
    int token = nextListener_++;
    listeners_.emplace_back(token, std::move(fn));
    return token;
}

void Button::removeListener(int token) {
    std::erase_if(listeners_, [token](const auto& l) { return l.first == token; });
}

// ---------------------------------------------------------------- slider

void Slider::setMaxValue(float v) {
    maxValue = v;
    // Applies the new limit to the current value and redraws the fill: a value of 80 drops to 50
    // when the maximum becomes 50.
    setValue(value_);
}

void Slider::setValue(float v) {
    // Accepts limits given in reverse, which std::clamp does not allow. NaN is caught separately
    // because clamping would let it through.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    value_ = std::isnan(v) ? lo : std::clamp(v, lo, hi);
    if (!alive(fill)) return;
    // Equal limits give an empty fill instead of a division by zero. For limits 0 and 10, value 4
    // and width 200, the fill is 80 wide.
    float share = hi > lo ? (value_ - lo) / (hi - lo) : 0.0f;
    // Pins the fill to the left edge of its parent, so a change of width moves only its right end.
    fill->pivot = {0, 0.5f};
    fill->anchor = {0, 0.5f};
    fill->size.x = width * share;
}

// ---------------------------------------------------------------- event system

EventSystem* EventSystem::current() { return currentEventSystem(); }

// Finds the nearest object, from the hit upwards, that declares either pointer method; declaring
// one of them is enough to take the press. The hit must not be null.
GameObject* EventSystem::pointerHandlerFor(GameObject* hit) {
    for (Transform* t = &hit->transform(); t; t = t->parent())
        for (auto& c : t->gameObject().components())
            if (c->type().method("OnPointerDown") || c->type().method("OnPointerUp")) return &t->gameObject();
    return nullptr;
}

void EventSystem::onEnable() { currentEventSystem() = this; }

void EventSystem::onDisable() {
    // If another event system was enabled in the meantime, it stays current.
    if (currentEventSystem() == this) currentEventSystem() = nullptr;
}

// Lists every hit from the topmost down, so callers that want what the user sees under the pointer
// take the front.
std::vector<GameObject*> EventSystem::raycastAll(Vec2 p) const {
    std::vector<GameObject*> out;
    auto order = graphicsInDrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Graphic* g = *it;
        if (!g->raycastTarget) continue;
        if (!g->screenRect().contains(p)) continue;
        // A point outside the masks misses the graphic even when its own rectangle contains it.
        if (auto clip = clipRectOf(g->gameObject()); clip && !clip->contains(p)) continue;
        out.push_back(&g->gameObject());
    }
    return out;
}

// Presses are handled before releases, so both arriving in one frame still make a click.
void EventSystem::onUpdate() {
    Vec2 p = Input::pointerPosition();
    auto buttonAt = [&]() -> Button* {
        auto hits = raycastAll(p);
        if (hits.empty()) return nullptr;
        // The top element or the nearest button above it in the hierarchy.
        return hits.front()->getComponentInParent<Button>();
    };
    if (Input::pointerPressed()) {
        auto hits = raycastAll(p);
        pointerTarget_ = hits.empty() ? nullptr : pointerHandlerFor(hits.front());
        if (pointerTarget_) pointerTarget_->sendMessage("OnPointerDown");
        // The button is looked up separately from the pointer handler, so one press can serve
        // both, even on different objects.
        Button* b = hits.empty() ? nullptr : hits.front()->getComponentInParent<Button>();
        pressed_ = b && b->interactable ? &b->gameObject() : nullptr;
        if (b && b->interactable) b->pressed_ = true;
    }
    if (Input::pointerReleased()) {
        // The element that took the press hears the release, wherever it happens, before any click.
        if (alive(pointerTarget_)) pointerTarget_->sendMessage("OnPointerUp");
        pointerTarget_ = nullptr;
        // Tests again what lies under the pointer, after OnPointerUp has run, so changes made by
        // that handler count.
        Button* under = buttonAt();
        // The object may have been destroyed while the pointer was held, hence the alive check
        // before its button is fetched.
        Button* down = alive(pressed_) ? pressed_->getComponent<Button>() : nullptr;
        if (down) down->pressed_ = false;
        // Sliding off before letting go cancels the click, as does releasing over a different
        // button.
        if (down && under == down) down->click();
        pressed_ = nullptr;
    }
}

// ---------------------------------------------------------------- registration

PH_COMPONENT(Canvas) {
    t.field("renderMode", &Canvas::renderMode);
    t.field("sortingOrder", &Canvas::sortingOrder);
    t.field("referenceHeight", &Canvas::referenceHeight);
}

PH_COMPONENT(RectTransform) {
    t.field("anchor", &RectTransform::anchor);
    t.field("pivot", &RectTransform::pivot);
    t.field("size", &RectTransform::size);
}

PH_COMPONENT(Image) {
    t.field("sprite", &Image::sprite);
    t.field("color", &Image::color);
    t.field("raycastTarget", &Image::raycastTarget);
    t.field("preserveAspect", &Image::preserveAspect);
}

PH_COMPONENT(Text) {
    t.field("text", &Text::text);
    t.field("fontSize", &Text::fontSize);
    t.field("color", &Text::color);
    t.field("alignment", &Text::alignment);
    t.field("wrap", &Text::wrap);
    t.field("lineSpacing", &Text::lineSpacing);
    t.field("raycastTarget", &Text::raycastTarget);
}

PH_COMPONENT(Button) {
    t.field("interactable", &Button::interactable);
    t.field("target", &Button::target);
    t.field("method", &Button::method);
    t.field("argument", &Button::argument);
    t.field("pressedTint", &Button::pressedTint);
    // Reports the target and method name as a pair, so that a method named in scene data can be
    // checked against the target's components.
    t.binds([](const Button& b, BindingList& out) { out.push_back({"method", b.target, b.method}); });
    t.method("click", &Button::click);
}

PH_COMPONENT(Slider) {
    t.field("minValue", &Slider::minValue);
    t.field("maxValue", &Slider::maxValue);
    t.field("fill", &Slider::fill);
    t.field("width", &Slider::width);
    // Exposed for reading only; setValue is the way to change it, since it also clamps the value
    // and resizes the fill.
    t.readOnly("value", [](const Slider& s) { return s.value(); });
}

PH_COMPONENT(EventSystem) {}

}  // namespace ph
