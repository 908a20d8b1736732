// Pictures and the renderers that draw them. A sprite is a baked picture with
// its size in world units and a pivot; a SpriteRenderer shows one on its
// object, ordered by sorting layer, then sort order, then distance from the
// camera (farther first).
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/io/assets.h"

namespace ph {

// Sorting layers in drawing order: "Default" alone until the game gives its list.
namespace SortingLayers {
int index(std::string_view name);  // -1 when unknown
const std::vector<std::string>& names();
void set(std::vector<std::string> namesInOrder);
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
    void picturesInUse(std::vector<std::string>& out) const override { out.push_back(sprite); }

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
// The same for two objects by their pictures: < 0 when a's is in front, > 0
// when b's is, 0 when they tie or neither has one; an object without a
// picture is behind one with.
int stackedPictures(const GameObject& a, const GameObject& b);

}  // namespace ph
