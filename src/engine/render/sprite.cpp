/*
 * Decides which picture a sprite renderer shows, where it lies in the world and what it is drawn
 * in front of. Enabling a renderer enters it in the world's RenderRegistry, which the visibility
 * pass walks, and disabling takes it out. Ordering rests on the shared layer list, whose positions
 * are the layer ranks.
 */
#include "engine/render/sprite.h"

#include <algorithm>

#include "engine/io/assets.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/render/visibility.h"

namespace ph {

namespace {
std::vector<std::string>& sortingLayers() {
    static std::vector<std::string> names = {"Default"};
    return names;
}
}  // namespace

// The position is the rank, so later names draw in front; a name listed twice counts at its first
// place.
int SortingLayers::index(std::string_view name) {
    const auto& n = sortingLayers();
    for (size_t i = 0; i < n.size(); ++i)
        if (name == n[i]) return static_cast<int>(i);
    return -1;
}

const std::vector<std::string>& SortingLayers::names() { return sortingLayers(); }

void SortingLayers::set(std::vector<std::string> namesInOrder) { sortingLayers() = std::move(namesInOrder); }

const Sprite* SpriteRenderer::picture() const {
    if (sprite.empty()) return nullptr;
    unsigned gen = Assets::spriteGeneration();
    // An empty name has already returned, so the initially empty cachedName_ cannot match and the
    // first lookup reaches Assets. The generation check keeps the pointer from outliving a changed
    // sprite list.
    if (gen != cachedGeneration_ || sprite != cachedName_) {
        cachedPicture_ = Assets::sprite(sprite);
        cachedName_ = sprite;
        cachedGeneration_ = gen;
    }
    return cachedPicture_;
}

int SpriteRenderer::sortingLayerIndex() const {
    int i = SortingLayers::index(sortingLayer);
    // If the list has no "Default" either, the result is -1, which ranks behind every listed
    // layer.
    return i < 0 ? SortingLayers::index("Default") : i;
}

Bounds SpriteRenderer::bounds() const {
    const Sprite* p = picture();
    if (!p) {
        // A renderer without a picture still has a position, as a point.
        Bounds b;
        b.encapsulate(transform().position().xy());
        return b;
    }
    return transformRect(transform().localToWorld(), p->localMin(), p->localMax());
}

void SpriteRenderer::onEnable() {
    static long long nextSeq = 0;
    // Enabling again takes a new, higher number, so the renderer moves in front of its equals.
    drawSeq_ = ++nextSeq;
    RenderRegistry::of(world()).sprites.push_back(this);
}

// Each key counts only when those before it tie: layer 1 with order 0 beats layer 0 with order 99.
bool drawnInFront(const SpriteRenderer& a, const SpriteRenderer& b) {
    if (a.sortingLayerIndex() != b.sortingLayerIndex()) return a.sortingLayerIndex() > b.sortingLayerIndex();
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    float za = a.transform().position().z, zb = b.transform().position().z;
    if (za != zb) return za < zb;
    return a.drawSeq() > b.drawSeq();
}

int stackedPictures(const GameObject& a, const GameObject& b) {
    const auto* sa = a.getComponent<SpriteRenderer>();
    const auto* sb = b.getComponent<SpriteRenderer>();
    // Asked both ways round because drawnInFront() is false for a tie as well; an object compared
    // with itself gives 0.
    if (sa && sb) return drawnInFront(*sa, *sb) ? -1 : drawnInFront(*sb, *sa) ? 1 : 0;
    if (sa || sb) return sa ? -1 : 1;  // an object without a picture lies behind every picture
    return 0;
}

void SpriteRenderer::onDisable() {
    auto& v = RenderRegistry::of(world()).sprites;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    // Once out of the registry the visibility pass no longer reaches this renderer, so its
    // components must hear of the change here.
    if (visible_) {
        visible_ = false;
        for (auto& c : gameObject().components())
            if (alive(c.get())) c->onBecameInvisible();
    }
}

PH_COMPONENT(SpriteRenderer) {
    t.field("sprite", &SpriteRenderer::sprite);
    t.field("sortingLayer", &SpriteRenderer::sortingLayer);
    t.field("sortingOrder", &SpriteRenderer::sortingOrder);
    t.field("color", &SpriteRenderer::color);
    t.field("flipX", &SpriteRenderer::flipX);
    t.field("flipY", &SpriteRenderer::flipY);
}

}  // namespace ph
