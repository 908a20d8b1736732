// 2D colliders and the queries on them: point containment, all colliders at a
// point, ray casts (a zero direction asks what contains the origin) and bounds.
// No dynamics. A uniform grid over world bounds keeps point queries fast with
// many colliders; a collider is re-filed only when its transform moves.
#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace ph {

class Collider2D : public Component {
public:
    Collider2D() { hearsTransform_ = true; }
    Vec2 offset{};
    bool isTrigger = false;

    // World-space bounds of the shape.
    Bounds bounds() const;
    // Whether a world point lies inside the shape (edges count as inside).
    bool overlapPoint(Vec2 worldPoint) const;
    // Local-space bounds of the shape, before the transform.
    virtual Bounds localBounds() const = 0;
    virtual bool containsLocal(Vec2 local) const = 0;

    // Call after changing the shape (size, offset, points) so queries see it.
    void refresh();
    // Scene files set isTrigger; at run time change it here so contacts follow.
    void setTrigger(bool on);

    void onEnable() override;
    void onDisable() override;
    void onTransformChanged() override;

    // Grid bookkeeping, owned by Physics2D.
    unsigned filedVersion_ = ~0u;
    Bounds filedBounds_{};
    long long queryStamp_ = 0;
    long long addSeq_ = 0;
};

class BoxCollider2D : public Collider2D {
public:
    Vec2 size{1, 1};
    Bounds localBounds() const override;
    bool containsLocal(Vec2 local) const override;
};

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;
    Bounds localBounds() const override;
    bool containsLocal(Vec2 local) const override;
};

class PolygonCollider2D : public Collider2D {
public:
    std::vector<Vec2> points;  // local, in order around the outline
    Bounds localBounds() const override;
    bool containsLocal(Vec2 local) const override;
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vec2 point{};
    float distance = 0;
    explicit operator bool() const { return collider != nullptr; }
    Transform* transform() const { return collider ? &collider->transform() : nullptr; }
};

class Physics2D : public WorldSystem {
public:
    explicit Physics2D(float cellSize = 256.0f) : cell_(cellSize) {}
    // The world's colliders and queries.
    static Physics2D& of(World& world) { return world.system<Physics2D>(); }
    static Physics2D& current() { return of(World::current()); }

    void afterFixedSteps() override { updateTriggers(); }

    void add(Collider2D* c);
    void remove(Collider2D* c);
    // Only a collider in the grid is re-filed: one asleep or switched off is
    // filed when it is added, and never left behind in the grid when it goes.
    void moved(Collider2D* c) {
        if (colliders_.count(c)) dirty_.insert(c);
    }
    void triggerChanged(Collider2D* c);
    size_t count() const { return colliders_.size(); }

    // How two objects' pictures are stacked: < 0 when a's is drawn in front
    // of b's, > 0 when behind, 0 when nothing tells them apart. The layer that
    // draws tells it; physics sees no pictures of its own.
    using Stacking = int (*)(const GameObject& a, const GameObject& b);
    static void setStacking(Stacking s) { stacking_ = s; }

    // Every active, enabled collider on the mask containing the point, front
    // to back as their objects' pictures are drawn (see setStacking; without
    // it, or between equals, in the order they were added).
    std::vector<Collider2D*> overlapPointAll(Vec2 p, unsigned mask = Layers::DefaultQueryMask);
    Collider2D* overlapPoint(Vec2 p, unsigned mask = Layers::DefaultQueryMask);
    // Ray from origin along dir for up to maxDistance (< 0: unlimited), hits by
    // distance. A zero direction gives the colliders containing the origin.
    std::vector<RaycastHit2D> raycastAll(Vec2 origin, Vec2 dir, float maxDistance = -1,
                                         unsigned mask = Layers::DefaultQueryMask);
    RaycastHit2D raycast(Vec2 origin, Vec2 dir, float maxDistance = -1, unsigned mask = Layers::DefaultQueryMask);
    // Sends onTriggerEnter / onTriggerExit for trigger colliders whose bounds
    // began or stopped overlapping another collider's.
    void updateTriggers();
    // Colliders whose bounds overlap the box.
    std::vector<Collider2D*> overlapBounds(const Bounds& b, unsigned mask = Layers::DefaultQueryMask);

private:
    using Key = long long;
    Key key(int cx, int cy) const { return (static_cast<Key>(cx) << 32) ^ static_cast<unsigned>(cy); }
    void file(Collider2D* c);
    void unfile(Collider2D* c);
    void sync();
    template <class F>
    void visitCells(const Bounds& b, F&& f);

    static inline Stacking stacking_ = nullptr;
    float cell_;
    std::unordered_set<Collider2D*> colliders_;
    long long nextSeq_ = 0;
    std::unordered_map<Key, std::vector<Collider2D*>> grid_;
    std::unordered_set<Collider2D*> dirty_;
    long long stamp_ = 0;
    std::vector<Collider2D*> triggers_;  // in add order, so contacts are told in a fixed order
    std::vector<std::pair<Collider2D*, Collider2D*>> contacts_;
};

}  // namespace ph
