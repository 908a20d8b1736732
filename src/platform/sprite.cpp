/*
 * Decides which picture a renderer shows, how much of the world it covers and which of two
 * renderers lies in front. Enabling numbers a renderer and enters it in the world's sprite list;
 * disabling takes it out. The bounds build on the cached picture lookup, and the front test builds
 * on the layer index, with the enabling number as its last tie-breaker.
 */
#include "platform/sprite.h"

#include <algorithm>

#include "platform/assets.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace ph {

namespace {
const char* const kSortingLayers[] = {"Background", "Default", "Furniture", "Items", "Characters", "Foreground",
                                      nullptr};
}

int SortingLayers::index(std::string_view name) {
    for (int i = 0; kSortingLayers[i]; ++i)
        if (name == kSortingLayers[i]) return i;
    return -1;
}

const char* const* SortingLayers::names() { return kSortingLayers; }

const Sprite* SpriteRenderer::picture() const {
    if (sprite.empty()) return nullptr;
    unsigned gen = Assets::spriteGeneration();
    // A failed lookup is kept too, as null, until the name or the generation changes.
    if (gen != cachedGeneration_ || sprite != cachedName_) {
        cachedPicture_ = Assets::sprite(sprite);
        cachedName_ = sprite;
        cachedGeneration_ = gen;
    }
    return cachedPicture_;
}

int SpriteRenderer::sortingLayerIndex() const {
    int i = SortingLayers::index(sortingLayer);
    // A misspelt layer sorts as "Default", index 1, and so still in front of "Background".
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
    // Each enabling takes a new number, so a renderer switched off and on again moves in front of
    // its equals.
    drawSeq_ = ++nextSeq;
    world().sprites.push_back(this);
}

bool drawnInFront(const SpriteRenderer& a, const SpriteRenderer& b) {
    if (a.sortingLayerIndex() != b.sortingLayerIndex()) return a.sortingLayerIndex() > b.sortingLayerIndex();
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    float za = a.transform().position().z, zb = b.transform().position().z;
    if (za != zb) return za < zb;
    return a.drawSeq() > b.drawSeq();
}

void SpriteRenderer::onDisable() {
    auto& v = world().sprites;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    if (visible_) {
        // Cleared before the calls, so a handler that asks isVisible() already gets false.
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
