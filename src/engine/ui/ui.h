// The user interface: canvases of rectangles laid over (or into) the world,
// images, texts, buttons, and the event system that tells which elements lie
// under a screen point, front to back.
//
// A screen-space canvas covers the screen; its children place themselves with
// a RectTransform: an anchor in the parent rectangle (0..1), an offset (the
// object's local position) and a size, in design pixels of a 1080-pixel-high
// screen, scaled to the real screen height.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace ph {

class Canvas : public Component {
public:
    enum class RenderMode { ScreenSpaceOverlay = 0, WorldSpace = 1 };
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    float referenceHeight = 1080;  // design height; the canvas scales to the screen height

    float scaleFactor() const;
    // The canvas rectangle in screen pixels.
    Bounds screenRect() const;
};
constexpr int enumCount(Canvas::RenderMode) { return 2; }

class RectTransform : public Component {
public:
    Vec2 anchor{0.5f, 0.5f};  // where in the parent rectangle the offset starts
    Vec2 pivot{0.5f, 0.5f};   // which point of this rectangle sits there
    Vec2 size{100, 100};      // design pixels (world units on a world-space canvas)

    // This element's rectangle in screen pixels (origin bottom-left).
    Bounds screenRect() const;
    Canvas* canvas() const;
};

// Something drawn on a canvas.
class Graphic : public Component {
public:
    Color color{};
    bool raycastTarget = true;
    Bounds screenRect() const;
    Canvas* canvas() const;
    void onEnable() override;
    void onDisable() override;
};

class Image : public Graphic {
public:
    std::string sprite;  // "" draws a plain rectangle in `color`
    bool preserveAspect = false;
    void picturesInUse(std::vector<std::string>& out) const override { out.push_back(sprite); }
};

class Text : public Graphic {
public:
    enum class Align { Left = 0, Center = 1, Right = 2 };
    std::string text;
    float fontSize = 40;  // design pixels
    Align alignment = Align::Center;
    bool wrap = true;
    float lineSpacing = 1;  // times the face's own line distance
    Text() { raycastTarget = false; }
};
constexpr int enumCount(Text::Align) { return 3; }

// A press on the button and a release over it call `method` by name on the
// components of `target` (a message, with `argument` when not empty).
//
// Besides clicks, the element under a press (or its nearest ancestor) that
// answers "OnPointerDown" or "OnPointerUp" hears the message "OnPointerDown";
// on the release it hears "OnPointerUp", before any click.
class Button : public Component {
public:
    bool interactable = true;
    GameObject* target = nullptr;
    std::string method;
    std::string argument;
    Color pressedTint{0.8f, 0.8f, 0.8f, 1};

    void click();
    bool isPressed() const { return pressed_; }
    bool pressed_ = false;

    // Listeners added by code hear every click, after `method`, in the order
    // they were added. The token removes one again.
    int addListener(std::function<void()> fn);
    void removeListener(int token);
    void removeAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

private:
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int nextListener_ = 1;
};

// A bar between minValue and maxValue. `fill` (when set) is stretched from
// the bar's left edge to the value's share of `width`.
class Slider : public Component {
public:
    float minValue = 0;
    float maxValue = 1;
    RectTransform* fill = nullptr;
    float width = 100;  // design pixels of a full bar

    float value() const { return value_; }
    // Kept between minValue and maxValue.
    void setValue(float v);
    void setMaxValue(float v);
    void onEnable() override { setValue(value_); }

private:
    float value_ = 0;
};

class EventSystem : public Component {
public:
    static EventSystem* current();
    // Elements under a screen point that take rays, front to back.
    std::vector<GameObject*> raycastAll(Vec2 screenPoint) const;
    GameObject* pressedObject() const { return pressed_; }

    void onEnable() override;
    void onDisable() override;
    void onUpdate() override;

private:
    static GameObject* pointerHandlerFor(GameObject* hit);
    GameObject* pressed_ = nullptr;
    GameObject* pointerTarget_ = nullptr;  // took the press; hears the release
};

// All graphics of live canvases in drawing order (back to front).
std::vector<Graphic*> graphicsInDrawOrder();

}  // namespace ph
