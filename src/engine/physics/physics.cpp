/*
 * Answers point, box and ray queries over a world's colliders and tells triggers what they began
 * or stopped overlapping. Colliders enter and leave through their enable and disable callbacks; a
 * move or shape change only marks them dirty, and sync() files them into the grid by world bounds
 * when the next query starts. Point and box queries read grid cells and then test more closely,
 * while a ray with a direction walks the whole collider set. updateTriggers compares the current
 * overlaps with the contacts kept from its last pass and sends messages for the differences.
 */
#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace ph {

// ---------------------------------------------------------------- shapes

Bounds Collider2D::bounds() const {
    Bounds lb = localBounds();
    // A polygon without points has no valid bounds; file() then keeps it out of the grid.
    if (!lb.valid) return lb;
    return transformRect(transform().localToWorld(), lb.min, lb.max);
}

bool Collider2D::overlapPoint(Vec2 worldPoint) const {
    // Points on an edge count as inside, with room for the float error of
    // screen-to-world conversions.
    Bounds b = bounds();
    b.min = b.min - Vec2{0.01f, 0.01f};
    b.max = b.max + Vec2{0.01f, 0.01f};
    // The box test spares most misses the inverse transform. The shape has the last word, since a
    // turned or round shape leaves corners of its box empty.
    if (!b.contains(worldPoint)) return false;
    return containsLocal(transform().inverseTransformPoint(worldPoint));
}

void Collider2D::refresh() {
    // A disabled collider needs no notice: add() marks it dirty when it is enabled, and its shape
    // is read then.
    if (isActiveAndEnabled()) Physics2D::of(world()).moved(this);
}

void Collider2D::setTrigger(bool on) {
    if (isTrigger == on) return;
    // The flag changes first because triggerChanged() reads it to decide between listing and
    // unlisting.
    isTrigger = on;
    if (isActiveAndEnabled()) Physics2D::of(world()).triggerChanged(this);
}

void Collider2D::onEnable() { Physics2D::of(world()).add(this); }
void Collider2D::onDisable() { Physics2D::of(world()).remove(this); }
void Collider2D::onTransformChanged() { Physics2D::of(world()).moved(this); }

Bounds BoxCollider2D::localBounds() const {
    Bounds b;
    b.encapsulate(offset - size * 0.5f);
    b.encapsulate(offset + size * 0.5f);
    return b;
}

bool BoxCollider2D::containsLocal(Vec2 p) const {
    Vec2 d = p - offset;
    // A little slack for the float error of the inverse transform.
    const float e = 0.01f;
    return std::fabs(d.x) <= size.x * 0.5f + e && std::fabs(d.y) <= size.y * 0.5f + e;
}

Bounds CircleCollider2D::localBounds() const {
    Bounds b;
    b.encapsulate(offset - Vec2{radius, radius});
    b.encapsulate(offset + Vec2{radius, radius});
    return b;
}

bool CircleCollider2D::containsLocal(Vec2 p) const { return (p - offset).length() <= radius + 1e-3f; }

Bounds PolygonCollider2D::localBounds() const {
    Bounds b;
    for (Vec2 p : points) b.encapsulate(p + offset);
    return b;
}

bool PolygonCollider2D::containsLocal(Vec2 p) const {
    size_t n = points.size();
    // Fewer than three points enclose nothing. The check also keeps n - 1 from wrapping round on
    // an empty list.
    if (n < 3) return false;
    // On the outline counts as inside, as for the other shapes.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        Vec2 a = points[j] + offset, b = points[i] + offset, ab = b - a, ap = p - a;
        float len2 = ab.x * ab.x + ab.y * ab.y;
        // t is the nearest place on the edge, 0 at a and 1 at b. For an edge from (0,0) to (4,0)
        // and p at (1,0.005), t is 0.25 and the distance 0.005, so p counts as inside. A repeated
        // point makes a zero-length edge, which is measured as a point.
        float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
        if ((ap - ab * t).length() <= 0.01f) return true;
    }
    // Even-odd rule.
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        Vec2 a = points[i] + offset, b = points[j] + offset;
        // Counts edges crossed on the way from p towards +x. In a square from 0 to 4, p = (1,2)
        // crosses only the side at x = 4, one flip, so it is inside. The uneven comparison of the
        // two ends skips level edges, so the division never sees a zero height.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

// ---------------------------------------------------------------- broadphase

template <class F>
void Physics2D::visitCells(const Bounds& b, F&& f) {
    // Rounds down rather than towards zero, so cells keep their size across the origin: with
    // 256-unit cells x = -10 is in cell -1 and x = 10 in cell 0. overlapPointAll must round the
    // same way to find what was filed.
    int x0 = static_cast<int>(std::floor(b.min.x / cell_)), x1 = static_cast<int>(std::floor(b.max.x / cell_));
    int y0 = static_cast<int>(std::floor(b.min.y / cell_)), y1 = static_cast<int>(std::floor(b.max.y / cell_));
    // Huge shapes would touch too many cells; such colliders are rare (a floor strip).
    if (static_cast<long long>(x1 - x0 + 1) * (y1 - y0 + 1) > 4096) {
        x1 = x0 + 63;
        y1 = y0 + 63;
    }
    for (int cx = x0; cx <= x1; ++cx)
        for (int cy = y0; cy <= y1; ++cy) f(key(cx, cy));
}

void Physics2D::add(Collider2D* c) {
    // A second add keeps the first add order and grid entry.
    if (!colliders_.insert(c).second) return;
    c->addSeq_ = nextSeq_++;
    c->filedVersion_ = ~0u;
    // Invalid filed bounds mean "not in the grid", which is what unfile() checks.
    c->filedBounds_ = {};
    dirty_.insert(c);
    if (c->isTrigger) triggers_.push_back(c);  // the newest has the highest add order
}

void Physics2D::triggerChanged(Collider2D* c) {
    if (!colliders_.count(c)) return;
    // The list is sorted by add order, so the search gives both the entry and the place for a
    // missing one: with orders 2, 5 and 9 listed, a collider numbered 7 goes in before 9.
    auto it = std::lower_bound(triggers_.begin(), triggers_.end(), c,
                               [](Collider2D* a, Collider2D* b) { return a->addSeq_ < b->addSeq_; });
    bool listed = it != triggers_.end() && *it == c;
    if (c->isTrigger && !listed) triggers_.insert(it, c);
    if (!c->isTrigger && listed) triggers_.erase(it);
}

void Physics2D::remove(Collider2D* c) {
    if (!colliders_.erase(c)) return;
    // The pointer has to leave the grid, the dirty set, the triggers and the contacts alike, or a
    // later query would follow it after the collider is gone. Dropping the contacts here also
    // means the next updateTriggers has no exit to send for them.
    unfile(c);
    dirty_.erase(c);
    triggers_.erase(std::remove(triggers_.begin(), triggers_.end(), c), triggers_.end());
    contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(),
                                   [c](auto& p) { return p.first == c || p.second == c; }),
                    contacts_.end());
}

void Physics2D::unfile(Collider2D* c) {
    if (!c->filedBounds_.valid) return;
    // Uses the bounds it was filed under, not the present ones: a collider that moved from x = 10
    // to x = 300 still sits in cell 0, not cell 1. Cells left empty are erased so the grid does
    // not grow as things move about.
    visitCells(c->filedBounds_, [&](Key k) {
        auto it = grid_.find(k);
        if (it == grid_.end()) return;
        auto& v = it->second;
        v.erase(std::remove(v.begin(), v.end(), c), v.end());
        if (v.empty()) grid_.erase(it);
    });
    c->filedBounds_ = {};
}

void Physics2D::file(Collider2D* c) {
    // Takes out the old entries first; otherwise a moved collider would be listed in cells it has
    // left, or twice in one.
    unfile(c);
    Bounds b = c->bounds();
    if (!b.valid) return;
    c->filedBounds_ = b;
    visitCells(b, [&](Key k) { grid_[k].push_back(c); });
}

void Physics2D::sync() {
    for (Collider2D* c : dirty_) file(c);
    dirty_.clear();
}

std::vector<Collider2D*> Physics2D::overlapPointAll(Vec2 p, unsigned mask) {
    sync();
    std::vector<Collider2D*> out;
    // A point lies in one cell, so a single lookup is enough.
    auto it = grid_.find(key(static_cast<int>(std::floor(p.x / cell_)), static_cast<int>(std::floor(p.y / cell_))));
    if (it != grid_.end()) {
        for (Collider2D* c : it->second) {
            // Each layer is one bit of the mask: layer 3 is tested with 8.
            if (!c->isActiveAndEnabled() || !(mask & (1u << c->gameObject().layer))) continue;
            if (c->overlapPoint(p)) out.push_back(c);
        }
    }
    // Front to back as drawn, so a caller that keeps the first of equals keeps
    // the one the player sees; what the drawing layer cannot order keeps the
    // order it was added in.
    std::sort(out.begin(), out.end(), [](Collider2D* a, Collider2D* b) {
        if (stacking_) {
            int s = stacking_(a->gameObject(), b->gameObject());
            if (s != 0) return s < 0;
        }
        return a->addSeq_ < b->addSeq_;
    });
    return out;
}

Collider2D* Physics2D::overlapPoint(Vec2 p, unsigned mask) {
    auto all = overlapPointAll(p, mask);
    return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::overlapBounds(const Bounds& b, unsigned mask) {
    sync();
    std::vector<Collider2D*> out;
    // A collider spanning four cells turns up four times in the walk. A new stamp for each query
    // marks the ones already seen, without a set to fill and clear.
    ++stamp_;
    visitCells(b, [&](Key k) {
        auto it = grid_.find(k);
        if (it == grid_.end()) return;
        for (Collider2D* c : it->second) {
            if (c->queryStamp_ == stamp_) continue;
            c->queryStamp_ = stamp_;
            if (!c->isActiveAndEnabled() || !(mask & (1u << c->gameObject().layer))) continue;
            // Sharing a cell only means being near. The filed bounds are current here because
            // sync() ran first.
            if (c->filedBounds_.intersects(b)) out.push_back(c);
        }
    });
    std::sort(out.begin(), out.end(), [](Collider2D* a, Collider2D* b) { return a->addSeq_ < b->addSeq_; });
    return out;
}

namespace {
// Entry distance of a ray into a box (slab method); < 0 when it misses.
float rayBox(Vec2 o, Vec2 d, const Bounds& b, float maxDist) {
    // tmin starts at 0, so an origin inside the box gives 0 and a box behind the ray misses. From
    // (0,0) along +x, a box from x = 10 to 20 across the axis gives 10; with maxDist 8 the range
    // closes and it gives -1.
    float tmin = 0, tmax = maxDist < 0 ? std::numeric_limits<float>::max() : maxDist;
    const float oa[2] = {o.x, o.y}, da[2] = {d.x, d.y}, lo[2] = {b.min.x, b.min.y}, hi[2] = {b.max.x, b.max.y};
    for (int i = 0; i < 2; ++i) {
        // A ray parallel to this pair of sides cannot be divided by its direction: it either
        // misses outright or is not limited by them.
        if (std::fabs(da[i]) < 1e-12f) {
            if (oa[i] < lo[i] || oa[i] > hi[i]) return -1;
            continue;
        }
        float t1 = (lo[i] - oa[i]) / da[i], t2 = (hi[i] - oa[i]) / da[i];
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return -1;
    }
    return tmin;
}
}  // namespace

std::vector<RaycastHit2D> Physics2D::raycastAll(Vec2 origin, Vec2 dir, float maxDistance, unsigned mask) {
    std::vector<RaycastHit2D> hits;
    // A direction this short cannot be normalised, so the question becomes which colliders contain
    // the origin, in overlapPointAll's order.
    if (dir.length() < 1e-9f) {
        for (Collider2D* c : overlapPointAll(origin, mask)) hits.push_back({c, origin, 0});
        return hits;
    }
    sync();
    Vec2 d = dir / dir.length();
    for (Collider2D* c : colliders_) {
        if (!c->isActiveAndEnabled() || !(mask & (1u << c->gameObject().layer))) continue;
        Bounds b = c->bounds();
        float t = rayBox(origin, d, b, maxDistance);
        if (t < 0) continue;
        // March inside the box to find where the real shape begins.
        float limit = rayBox(origin + d * (t + 1e6f), d * -1.0f, b, -1);
        float span = limit < 0 ? 0 : std::max(0.0f, 1e6f - limit);
        // Steps are at least half a unit, and longer in boxes over 128 units deep, which bounds
        // the number of samples. The distance reported is that of the first sample inside, so it
        // can lie up to a step beyond the outline.
        float step = std::max(0.5f, span / 256.0f);
        for (float s = t; s <= t + span + 1e-3f; s += step) {
            if (maxDistance >= 0 && s > maxDistance) break;
            Vec2 p = origin + d * s;
            if (c->overlapPoint(p)) {
                hits.push_back({c, p, s});
                break;
            }
        }
    }
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        // The set is walked in hash order, so equal distances need the add order to come out the
        // same way each time.
        return a.collider->addSeq_ < b.collider->addSeq_;
    });
    return hits;
}

RaycastHit2D Physics2D::raycast(Vec2 origin, Vec2 dir, float maxDistance, unsigned mask) {
    auto hits = raycastAll(origin, dir, maxDistance, mask);
    return hits.empty() ? RaycastHit2D{} : hits.front();
}

void Physics2D::updateTriggers() {
    // Contacts count too: when the last trigger is switched off, its old contacts still need their
    // exits.
    if (triggers_.empty() && contacts_.empty()) return;
    sync();
    std::vector<std::pair<Collider2D*, Collider2D*>> now;
    // Pairs hold the trigger first, so two overlapping triggers appear as (A,B) and (B,A), a
    // trigger and a plain collider once.
    for (Collider2D* t : std::vector<Collider2D*>(triggers_)) {
        if (!t->enabled()) continue;
        for (Collider2D* o : overlapBounds(t->bounds(), Layers::AllMask))
            if (o != t) now.emplace_back(t, o);
    }
    // A contact is named by the add order of its two colliders: unique for the
    // run, and readable after a message destroyed one of them. Both lists are
    // walked once in name order (the order they are made in, unless it changes)
    // so a crowded room costs in proportion to its contacts; the messages keep
    // the lists' own order.
    using Names = std::vector<std::pair<long long, long long>>;
    auto namesOf = [](const std::vector<std::pair<Collider2D*, Collider2D*>>& list) {
        Names names;
        names.reserve(list.size());
        for (auto& [a, b] : list) names.emplace_back(a->addSeq_, b->addSeq_);
        return names;
    };
    auto inNameOrder = [](const Names& names) {
        std::vector<size_t> order(names.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        if (!std::is_sorted(names.begin(), names.end()))
            std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return names[x] < names[y]; });
        return order;
    };
    // found[i]: whether a's i-th contact is among b's.
    auto foundIn = [&](const Names& a, const Names& b) {
        std::vector<size_t> ia = inNameOrder(a), ib = inNameOrder(b);
        std::vector<char> found(a.size(), 0);
        size_t j = 0;
        // Both lists are visited in ascending order, so j only moves forward. With a = (1,2),
        // (1,5), (3,4) and b = (1,5), (2,6), only the second of a is found.
        for (size_t k : ia) {
            while (j < ib.size() && b[ib[j]] < a[k]) ++j;
            found[k] = j < ib.size() && b[ib[j]] == a[k];
        }
        return found;
    };
    auto tell = [](Collider2D* self, Collider2D* other, bool enter) {
        // Handlers may add or destroy components, so the walk uses a copy and checks each one
        // before calling it.
        std::vector<Component*> list;
        for (auto& c : self->gameObject().components()) list.push_back(c.get());
        for (Component* c : list) {
            if (!alive(c)) continue;
            if (enter)
                c->onTriggerEnter(*other);
            else
                c->onTriggerExit(*other);
        }
    };
    auto old = std::move(contacts_);
    // Stored before any message goes out, so a collider removed by a handler is also purged from
    // the new contacts. The names below are read early for the same reason.
    contacts_ = now;
    const Names oldNames = namesOf(old), nowNames = namesOf(now);
    const std::vector<char> stays = foundIn(nowNames, oldNames), lasts = foundIn(oldNames, nowNames);
    for (size_t i = 0; i < now.size(); ++i) {
        auto& p = now[i];
        if (!stays[i]) {
            tell(p.first, p.second, true);
            // Another trigger hears of this through its own mirrored pair; telling it here as well
            // would send the message twice.
            if (alive(p.second) && !p.second->isTrigger) tell(p.second, p.first, true);
        }
    }
    for (size_t i = 0; i < old.size(); ++i) {
        auto& p = old[i];
        if (!lasts[i] && alive(p.first) && alive(p.second)) {
            tell(p.first, p.second, false);
            if (!p.second->isTrigger) tell(p.second, p.first, false);
        }
    }
}

// ---------------------------------------------------------------- registration

PH_COMPONENT(BoxCollider2D) {
    t.field("offset", &BoxCollider2D::offset);
    t.field("size", &BoxCollider2D::size);
    t.field("isTrigger", &BoxCollider2D::isTrigger);
}

PH_COMPONENT(CircleCollider2D) {
    t.field("offset", &CircleCollider2D::offset);
    t.field("radius", &CircleCollider2D::radius);
    t.field("isTrigger", &CircleCollider2D::isTrigger);
}

PH_COMPONENT(PolygonCollider2D) {
    t.field("offset", &PolygonCollider2D::offset);
    // Neighbouring points form the edges and the last joins the first, so their order is part of
    // the shape.
    t.field("points", &PolygonCollider2D::points);
    t.field("isTrigger", &PolygonCollider2D::isTrigger);
}

}  // namespace ph
