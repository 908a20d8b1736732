// Scene objects, their transforms and the component base class.
//
// A GameObject has a name, an object tag, a layer, an active flag, one Transform
// and an ordered list of components. Components are small classes that get life
// cycle hooks from the world:
//
//   onCreate      once, when the object is first active in the hierarchy
//   onEnable      each time the component becomes active and enabled
//   onStart       once, before the component's first per-frame call
//   onUpdate      per frame            onLateUpdate  after all per-frame work
//   onFixedUpdate per physics step     onDisable / onDestroy
//   onBecameVisible / onBecameInvisible, onTriggerEnter / onTriggerExit
//
// Destroyed objects are detached at the end of the frame and kept as inert
// husks until the scene is unloaded, so a stale pointer never dangles; test it
// with alive().
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/routine.h"

namespace ph {

class World;
class GameObject;
class Component;
class Collider2D;
struct TypeInfo;

// Layers: a fixed table of names; a mask has bit (1 << layer).
namespace Layers {
constexpr int Default = 0;
constexpr int IgnoreRaycast = 2;
constexpr int UI = 5;
int nameToLayer(std::string_view name);  // -1 when unknown
std::string layerToName(int layer);
// Names one of the free layers (3, 4, 6, 7 and 8 to 31) for the game.
void define(int layer, std::string name);
constexpr unsigned AllMask = 0xFFFFFFFFu;
// Queries that name no layers skip "Ignore Raycast", as the engine's default.
constexpr unsigned DefaultQueryMask = ~(1u << IgnoreRaycast);
}  // namespace Layers

// The argument of a message sent by name.
using Arg = std::variant<std::monostate, bool, int, float, std::string, class Transform*, GameObject*>;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }
    const std::string& name() const;

    // Hierarchy.
    Transform* parent() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int i) const { return children_.at(static_cast<size_t>(i)); }
    const std::vector<Transform*>& children() const { return children_; }
    // A direct child by name, or a path of names joined by '/'.
    Transform* find(std::string_view path) const;
    // Re-parenting keeps the world pose unless told otherwise.
    void setParent(Transform* newParent, bool worldPositionStays = true);
    int siblingIndex() const;
    void setSiblingIndex(int index);
    bool isChildOf(const Transform* ancestor) const;  // true for itself too
    Transform* root();

    // Local pose.
    Vec3 localPosition() const { return localPos_; }
    float localRotation() const { return localRot_; }  // degrees about z
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(float degrees);
    void setLocalScale(Vec3 s);

    // World pose. World z adds up the local z values; it only orders drawing.
    Vec3 position() const;
    void setPosition(Vec3 p);
    float rotation() const;  // degrees about z
    void setRotation(float degrees);
    Vec3 lossyScale() const;
    void translate(Vec3 d) { setPosition(position() + d); }
    // Turns the object about the screen-depth axis through a world point.
    void rotateAround(Vec3 point, float degrees);

    const Affine2& localToWorld() const;
    Vec2 transformPoint(Vec2 local) const { return localToWorld().apply(local); }
    Vec2 inverseTransformPoint(Vec2 world) const { return localToWorld().inverse().apply(world); }

    // Changes each time the world pose of this transform changes.
    unsigned version() const { return version_; }

private:
    friend class World;
    friend class GameObject;
    void markDirty();

    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPos_{};
    float localRot_ = 0;
    Vec3 localScale_{1, 1, 1};
    mutable Affine2 world_{};
    mutable float worldZ_ = 0;
    mutable bool dirty_ = true;
    unsigned version_ = 0;
};

class GameObject {
public:
    GameObject(World& world, int id, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    World& world() const { return world_; }
    int id() const { return id_; }
    std::string name;
    std::string tag = "Untagged";
    int layer = Layers::Default;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool value);
    bool compareTag(std::string_view t) const { return tag == t; }
    bool destroyed() const { return destroyed_; }
    // Kept across scene loads.
    bool persistent = false;

    // Components.
    template <class T, class... A>
    T* addComponent(A&&... args);
    Component* addComponent(std::unique_ptr<Component> c);
    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    // Depth first, itself first; inactive objects only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* getComponentByType(std::string_view typeName) const;

    // Messages: every component whose type answers `name` runs it, in
    // component order. Returns whether any did.
    bool sendMessage(std::string_view name, const Arg& arg = {}, bool requireReceiver = false);

private:
    friend class World;
    friend class Transform;
    void propagateActive(bool nowActive);

    World& world_;
    int id_;
    Transform transform_;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    bool destroyQueued_ = false;
    // activeInHierarchy() is asked for every component every frame; its answer
    // is kept until anything changes activity or parents anywhere.
    static inline unsigned long long activityGeneration_ = 1;
    mutable unsigned long long activeCachedAt_ = 0;
    mutable bool activeCached_ = false;
    bool wasActive_ = false;  // last announced active-in-hierarchy state
    bool awake_ = true;       // false while the loader is still filling it
    int transformListeners_ = 0;  // components that hear onTransformChanged
    std::vector<std::unique_ptr<Component>> components_;
};

class Component {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const { return owner_->transform(); }
    World& world() const { return owner_->world(); }
    const std::string& name() const { return owner_->name; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool value);
    bool isActiveAndEnabled() const { return enabled_ && owner_->activeInHierarchy(); }
    const TypeInfo& type() const;
    const std::string& typeName() const;

    template <class T>
    T* getComponent() const { return owner_->getComponent<T>(); }

    // Delayed and repeating calls of this component's own operations by name.
    void invoke(std::string_view method, float delay);
    void invokeRepeating(std::string_view method, float delay, float rate);
    void cancelInvoke(std::string_view method);
    void cancelInvoke();
    bool isInvoking(std::string_view method) const;

    // Step routines by name. Starting runs the routine up to its first wait.
    void startRoutine(std::string_view name, Routine routine);
    void stopRoutine(std::string_view name);
    void stopAllRoutines();
    bool isRoutineRunning(std::string_view name) const;

    // Life cycle hooks.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onStart() {}
    virtual void onUpdate() {}
    virtual void onLateUpdate() {}
    virtual void onFixedUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onBecameVisible() {}
    virtual void onBecameInvisible() {}
    virtual void onTriggerEnter(Collider2D&) {}
    virtual void onTriggerExit(Collider2D&) {}
    // The object (or a parent) moved, turned or scaled; only for components
    // that set hearsTransform_ in their constructor, so moving costs nothing
    // for the rest.
    virtual void onTransformChanged() {}
    // Names of the pictures this component shows, so freeing unused ones
    // keeps them.
    virtual void picturesInUse(std::vector<std::string>&) const {}

    bool destroyed() const { return destroyed_; }

protected:
    Component() = default;
    bool hearsTransform_ = false;

private:
    friend class World;
    friend class GameObject;
    friend class Transform;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enabledAnnounced_ = false;  // onEnable seen without a matching onDisable
    bool destroyed_ = false;
    long long seq_ = 0;  // creation order, breaks ties in the execution order
    const TypeInfo* type_ = nullptr;
};

// Whether a pointer still names a live object (not destroyed).
inline bool alive(const GameObject* g) { return g && !g->destroyed(); }
inline bool alive(const Transform* t) { return t && !t->gameObject().destroyed(); }
inline bool alive(const Component* c) { return c && !c->gameObject().destroyed(); }

template <class T, class... A>
T* GameObject::addComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    return static_cast<T*>(addComponent(std::move(c)));
}

template <class T>
T* GameObject::getComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

namespace detail {
template <class T>
void collectInChildren(const Transform& t, bool includeInactive, std::vector<T*>& out, bool firstOnly) {
    const GameObject& g = t.gameObject();
    if (!includeInactive && !g.activeInHierarchy()) return;
    for (auto* c : g.getComponents<T>()) {
        out.push_back(c);
        if (firstOnly) return;
    }
    for (Transform* ch : t.children()) {
        collectInChildren(*ch, includeInactive, out, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}
}  // namespace detail

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    detail::collectInChildren(transform_, includeInactive, out, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    detail::collectInChildren(transform_, includeInactive, out, false);
    return out;
}

template <class T>
T* GameObject::getComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<T>()) return c;
    return nullptr;
}

}  // namespace ph
