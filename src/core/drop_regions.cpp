/*
 * Keeps the list of places where released things can rest and picks the one that fits a point or
 * an object. Regions enter AllRegions when they start and leave it when destroyed; both
 * FindClosest searches filter that list into the shared InLine, then compare heights. Each search
 * empties InLine first, so what candidates() returns holds only until the next one. Furniture
 * registers itself in a list of its own and answers whether a picture stands above its line. A
 * magnet polls the held item every frame and takes over matching children, giving them a new
 * parent, a glide target and a sort order.
 */
#include "core/drop_regions.h"

#include <algorithm>
#include <cmath>

#include "core/draggable_item.h"
#include "core/tag_manager.h"
#include "engine/render/camera.h"
#include "engine/core/reflect.h"
#include "engine/render/sprite.h"
#include "engine/core/world.h"

using namespace ph;

// ---------------------------------------------------------------- regions

void DropRegions::onStart() {
    AllRegions.push_back(&transform());
    // Regions are drawn in the editor as scaled unit boxes: fold the scale into
    // the box (size plus scale, as the scenes were laid out for).
    Vec3 s = transform().localScale();
    // The scale was copied to s first, because this reset wipes it. A 1 by 1 box with scale 6 by
    // 0.5 ends as 7 by 1.5 at scale 1.
    transform().setLocalScale({1, 1, 1});
    if (auto* box = getComponent<BoxCollider2D>()) {
        box->size = {box->size.x + s.x, box->size.y + s.y};
        box->refresh();
    }
}

void DropRegions::onDestroy() {
    // InLine outlives the search that filled it, so the pointer has to leave both lists or
    // candidates() could hand out a destroyed region.
    AllRegions.erase(std::remove(AllRegions.begin(), AllRegions.end(), &transform()), AllRegions.end());
    InLine.erase(std::remove(InLine.begin(), InLine.end(), &transform()), InLine.end());
}

// Both range tests are strict, so a probe exactly on a side edge fails. A region hanging directly
// under a draggable item is refused too, even when it is enabled.
bool DropRegions::passesCommonFilter(Transform& r, float probeX, float screenBottom, float screenTop) {
    GameObject& g = r.gameObject();
    auto* box = g.getComponent<BoxCollider2D>();
    if (!box) return false;
    Bounds b = box->bounds();
    if (!(b.min.x < probeX && probeX < b.max.x)) return false;
    float y = r.position().y;
    if (!(screenBottom < y && y < screenTop)) return false;  // regions of floors out of view
    auto* dr = g.getComponent<DropRegions>();
    if (!dr || !dr->IsEnabled) return false;
    Transform* parent = r.parent();
    if (parent && parent->gameObject().getComponent<DraggableItem>()) return false;
    return true;
}

namespace {
void screenEdges(float& bottom, float& top) {
    Camera* cam = Camera::main();
    if (!cam) {
        // Without a camera the limits are so wide that the height test rejects nothing in
        // practice.
        bottom = -1e30f;
        top = 1e30f;
        return;
    }
    const World& w = World::current();
    float W = static_cast<float>(w.screenWidth), H = static_cast<float>(w.screenHeight);
    bottom = cam->screenToWorldPoint({W, 0}).y;
    top = cam->screenToWorldPoint({W, H}).y;
}
}  // namespace

Transform* DropRegions::FindClosest(Vec3 point, bool FindGround, bool CharacterOnly) {
    InLine.clear();
    float bottom, top;
    screenEdges(bottom, top);
    for (Transform* r : AllRegions) {
        if (!alive(r) || !passesCommonFilter(*r, point.x, bottom, top)) continue;
        const std::string& tag = r->gameObject().tag;
        if (FindGround && tag == "Ground") InLine.push_back(r);
        // Ordinary regions and "Character Only" ones exclude each other here; ground joins either
        // set, but only when FindGround is asked for.
        if (!CharacterOnly) {
            if (tag != "Ground" && tag != "Character Only") InLine.push_back(r);
        } else if (tag == "Character Only") {
            InLine.push_back(r);
        }
    }
    if (InLine.empty()) return nullptr;
    // Starting from the first candidate, a lower region takes over only if strictly nearer. For a
    // point at 2 and regions at 5, 1 and -3 in that order, the distances are 3, 1 and 5, so the
    // one at 1 wins.
    auto dist = [&](Transform* c) { return std::fabs(point.y - c->position().y); };
    // Pass 1: the nearest region below the point.
    Transform* best = InLine.front();
    for (Transform* c : InLine)
        if (dist(c) < dist(best) && point.y > c->position().y) best = c;
    // Pass 2: nothing below beat the first candidate, which is above: nearest either way.
    if (best == InLine.front() && point.y <= best->position().y)
        for (Transform* c : InLine)
            if (dist(c) < dist(best)) best = c;
    return best;
}

// Unlike the point search, this one has no preference for regions below, and without CharacterOnly
// it accepts every tag, leaving out regions parented to the object itself. Ground may be listed
// twice, which cannot change the result because only a strictly nearer candidate replaces the
// best.
Transform* DropRegions::FindClosest(GameObject* o, bool FindGround, bool CharacterOnly) {
    InLine.clear();
    if (!alive(o)) return nullptr;
    float bottom, top;
    screenEdges(bottom, top);
    Transform& ot = o->transform();
    float x = ot.position().x, y = ot.position().y;
    for (Transform* r : AllRegions) {
        if (!alive(r) || !passesCommonFilter(*r, x, bottom, top)) continue;
        const std::string& tag = r->gameObject().tag;
        bool parentIsO = r->parent() == &ot;
        if (FindGround && tag == "Ground" && !parentIsO) InLine.push_back(r);
        if (!CharacterOnly) {
            if (!parentIsO) InLine.push_back(r);
        } else if (tag == "Character Only") {
            InLine.push_back(r);
        }
    }
    Transform* best = nullptr;
    for (Transform* c : InLine)
        if (!best || std::fabs(y - c->position().y) < std::fabs(y - best->position().y)) best = c;
    return best;
}

float DropRegions::keepInside(Transform& region, float x, float left, float right) {
    auto* box = region.gameObject().getComponent<Collider2D>();
    Bounds b = box ? box->bounds() : Bounds{};
    if (!b.valid) return x;
    float lo = b.min.x - left, hi = b.max.x - right;
    // With a region from 0 to 10, left -1 and right 2, x is held between 1 and 8. With -6 and 6
    // the limits cross as 6 and 4, which std::clamp does not allow, so the middle, 5, is used.
    return lo <= hi ? std::clamp(x, lo, hi) : (lo + hi) / 2;
}

// ---------------------------------------------------------------- depth items

void zDepthItem::onCreate() {
    if (std::find(AllItems.begin(), AllItems.end(), this) != AllItems.end()) AllItems.clear();
    AllItems.push_back(this);
    if (!InteractionLocation) InteractionLocation = &transform();
}

void zDepthItem::onDestroy() { AllItems.erase(std::remove(AllItems.begin(), AllItems.end(), this), AllItems.end()); }

bool zDepthItem::IsOver(Transform& t) const {
    auto* theirs = t.gameObject().getComponent<SpriteRenderer>();
    auto* mine = getComponent<SpriteRenderer>();
    if (!theirs || !mine) return false;
    Bounds tb = theirs->bounds();
    if (!tb.intersects(mine->bounds())) return false;
    // The interaction point is a separate object and may be destroyed before the furniture, so the
    // furniture's own position stands in for it.
    Transform* line = alive(InteractionLocation) ? InteractionLocation : &transform();
    // The picture's lower edge, whatever its pivot (people stand on theirs).
    return tb.min.y > line->position().y;
}

// ---------------------------------------------------------------- magnets

void MagnetRegion::onStart() { MagnetCollider = getComponent<Collider2D>(); }

void MagnetRegion::onUpdate() {
    DraggableItem* held = DraggableItem::current;
    if (!alive(held) || Tags.empty() || ParentTags.empty() || !MagnetCollider) return;
    if (!TagManager::GetTag(&held->gameObject(), ParentTags[0])) return;
    // The loop walks a copy because attract() reparents the child, which changes the held item's
    // child list.
    for (Transform* c : std::vector<Transform*>(held->transform().children())) {
        if (!TagManager::GetTag(c, Tags[0])) continue;
        auto* sprite = c->gameObject().getComponent<SpriteRenderer>();
        if (!sprite) continue;
        if (MagnetCollider->overlapPoint(sprite->bounds().center())) attract(&c->gameObject());
    }
}

// An item without the first tag is not refused outright: it is sent to look for an ordinary drop
// region.
void MagnetRegion::DoAction(Transform* other) {
    if (!alive(other)) return;
    auto* item = other->gameObject().getComponent<DraggableItem>();
    if (!item) return;
    if (!Tags.empty() && TagManager::GetTag(other, Tags[0]))
        attract(&other->gameObject());
    else
        item->FindDropRegion();
}

void MagnetRegion::attract(GameObject* o) {
    auto* item = alive(o) ? o->getComponent<DraggableItem>() : nullptr;
    if (!item) return;
    o->transform().setParent(&transform());
    Transform* dropLine = transform().find("Drop Region");
    Vec3 p = o->transform().position();
    // The target must be set before startGlide(), which heads for it. Only the height changes; x
    // and z stay where the item was let go.
    item->target = {p.x, dropLine ? dropLine->position().y : transform().position().y, p.z};
    item->startGlide();
    auto* own = getComponent<SpriteRenderer>();
    item->setSortingOrderFromLowest((own ? own->sortingOrder : 0) + 1);
}

// ---------------------------------------------------------------- registration

PH_COMPONENT(DropRegions) { t.field("IsEnabled", &DropRegions::IsEnabled); }

PH_COMPONENT(zDepthItem) { t.field("InteractionLocation", &zDepthItem::InteractionLocation); }

PH_COMPONENT(MagnetRegion) {
    t.field("Tags", &MagnetRegion::Tags);
    t.field("ParentTags", &MagnetRegion::ParentTags);
    // A collider stored here beforehand is replaced in onStart() by the one on the magnet's own
    // object.
    t.field("MagnetCollider", &MagnetRegion::MagnetCollider);
    t.method("DoAction", &MagnetRegion::DoAction);
}
