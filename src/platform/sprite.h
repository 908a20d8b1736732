// Pictures and the renderers that draw them. A sprite is a baked picture with
// its size in world units and a pivot; a SpriteRenderer shows one on its
// object, ordered by sorting layer, then sort order, then distance from the
// camera (farther first).
#pragma once

#include <string>

#include "platform/object.h"

namespace ph {

struct Sprite {
    std::string name;
    float width = 0, height = 0;  // world units (= baked pixels)
    Vec2 pivot{0.5f, 0.5f};       // fraction of the picture from its bottom-left corner
    // Local rectangle of the picture around the pivot.
    Vec2 localMin() const { return {-pivot.x * width, -pivot.y * height}; }
    Vec2 localMax() const { return {(1 - pivot.x) * width, (1 - pivot.y) * height}; }
};

// Sorting layers in drawing order.
namespace SortingLayers {
int index(std::string_view name);  // -1 when unknown
const char* const* names();        // null-terminated
}

class SpriteRenderer : public Component {
public:
    std::string sprite;  // picture name, "" for none
    std::string sortingLayer = "Default";
    int sortingOrder = 0;
    Color color{};
    bool flipX = false, flipY = false;

    const Sprite* picture() const;  // null when the name is empty or unknown
    void setSprite(const std::string& name) { sprite = name; }
    Bounds bounds() const;  // world bounds; invalid without a picture
    bool isVisible() const { return visible_; }
    int sortingLayerIndex() const;

    void onEnable() override;
    void onDisable() override;

    bool visible_ = false;  // seen by some camera at the last visibility pass
    // Place in the renderer's own order: renderers enabled later are drawn in
    // front of those with equal layer, order and depth.
    long long drawSeq() const { return drawSeq_; }

private:
    long long drawSeq_ = 0;

    // The picture for `sprite`, looked up again only when the name or the
    // picture list changes (bounds are asked for every sprite every frame).
    mutable std::string cachedName_;
    mutable unsigned cachedGeneration_ = 0;
    mutable const Sprite* cachedPicture_ = nullptr;
};

// Whether `a` is drawn in front of `b`: higher sorting layer, then higher
// sort order, then nearer the camera (smaller z), then enabled later.
bool drawnInFront(const SpriteRenderer& a, const SpriteRenderer& b);

}  // namespace ph
