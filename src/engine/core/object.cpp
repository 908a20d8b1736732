/*
 * Holds scene objects' poses, parent links, active flags and component lists, and passes on to the
 * World what concerns the whole scene. Pose setters store local values and mark the subtree dirty;
 * world matrices are rebuilt only when read, parents first. Activity is cached in a similar way: a
 * change of active flag or parent raises one shared counter, which outdates the cached answers.
 * Components keep no timers or routines themselves; those calls go to the world with the component
 * as their owner.
 */
#include "engine/core/object.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace ph {

// ---------------------------------------------------------------- layers

namespace {
// The engine's own layers; the game names the others at start-up.
std::array<std::string, 32>& layerNames() {
    // Built on first call, so other static initialisers may use it. The slots past the listed
    // names start empty.
    static std::array<std::string, 32> names = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
    return names;
}
}  // namespace

int Layers::nameToLayer(std::string_view name) {
    const auto& n = layerNames();
    // Empty slots count as unnamed, so an empty query gives -1. If two layers share a name, the
    // lower number wins.
    for (size_t i = 0; i < n.size(); ++i)
        if (!n[i].empty() && name == n[i]) return static_cast<int>(i);
    return -1;
}

std::string Layers::layerToName(int layer) {
    if (layer < 0 || layer >= 32) return "";
    return layerNames()[static_cast<size_t>(layer)];
}

void Layers::define(int layer, std::string name) {
    if (layer < 0 || layer >= 32) return;
    std::string& slot = layerNames()[static_cast<size_t>(layer)];
    // Layers 0, 1, 2, 4 and 5 are fixed; naming one of them is silently ignored, as is a number
    // outside 0 to 31.
    bool builtIn = layer <= UI && layer != 3;
    if (!builtIn) slot = std::move(name);
}

// ---------------------------------------------------------------- transform

const std::string& Transform::name() const { return owner_.name; }

// Walks down one name at a time. The first child with a matching name is taken and there is no
// backtracking: for "A/B", a second child "A" is not tried when the first has no "B". An empty
// path gives this transform itself.
Transform* Transform::find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children_)
            if (c->name() == part) { next = c; break; }
        if (!next) return nullptr;
        at = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(at);
}

// Counting itself matters: setParent() relies on it to refuse making a transform its own parent.
bool Transform::isChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

int Transform::siblingIndex() const {
    // A root has no parent list, so its place comes from the world's list of roots, or 0 if it is
    // not in there.
    if (!parent_) {
        const auto& roots = owner_.world().roots();
        for (size_t i = 0; i < roots.size(); ++i)
            if (roots[i] == &owner_) return static_cast<int>(i);
        return 0;
    }
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& list = parent_->children_;
    list.erase(std::find(list.begin(), list.end(), this));
    // This transform is already out of the list, so size() is the last valid place: with four
    // siblings, index 9 becomes 3.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

namespace {
// A matrix read back as a pose. A mirrored matrix is read as a flip of x, so
// rotation and scale say what the picture shows.
float matrixAngle(const Affine2& m) {
    bool mirrored = m.a * m.d - m.b * m.c < 0;
    // For a = -1, b = 0, c = 0, d = 1 the determinant is -1, and negating both arguments gives 0
    // degrees where the plain form would give 180. matrixScale() uses the same test, so its
    // negative x completes the pose.
    float deg = mirrored ? std::atan2(-m.b, -m.a) / kDeg2Rad : std::atan2(m.b, m.a) / kDeg2Rad;
    return deg;
}
Vec2 matrixScale(const Affine2& m) {
    bool mirrored = m.a * m.d - m.b * m.c < 0;
    float sx = std::sqrt(m.a * m.a + m.b * m.b), sy = std::sqrt(m.c * m.c + m.d * m.d);
    return {mirrored ? -sx : sx, sy};
}
}  // namespace

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->isChildOf(this)) return;  // would make a cycle
    // Both reads must come before the links change; afterwards a rebuild would use the new parent.
    Affine2 world = localToWorld();
    float wz = position().z;
    Transform* old = parent_;
    if (parent_) {
        auto& list = parent_->children_;
        list.erase(std::find(list.begin(), list.end(), this));
    }
    parent_ = newParent;
    // Activity depends on the ancestors, so a new parent outdates the cached answers just as
    // setActive() does.
    ++GameObject::activityGeneration_;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        // The new local pose is exactly the old world pose seen from the new parent.
        Affine2 local = parent_ ? parent_->localToWorld().inverse() * world : world;
        Vec2 sc = matrixScale(local);
        // z is a plain sum outside the matrix: world z 5 under a parent at 2 is stored as 3.
        localPos_ = {local.tx, local.ty, wz - (parent_ ? parent_->position().z : 0.0f)};
        localRot_ = matrixAngle(local);
        localScale_ = {sc.x, sc.y, localScale_.z};
    }
    // Needed in both cases: the fields above were written without the setters, and with an
    // unchanged local pose the world pose still follows the new parent.
    markDirty();
    // Told last, when links and pose are final; the old parent is null if this was a root.
    owner_.world().reparented(owner_, old);
}

void Transform::setLocalPosition(Vec3 p) {
    // An equal value leaves the version alone and wakes no listeners.
    if (p == localPos_) return;
    localPos_ = p;
    markDirty();
}

void Transform::setLocalRotation(float degrees) {
    if (degrees == localRot_) return;
    localRot_ = degrees;
    markDirty();
}

void Transform::setLocalScale(Vec3 s) {
    if (s == localScale_) return;
    localScale_ = s;
    markDirty();
}

// Rebuilds the cached matrix if needed, climbing only as far as the nearest clean ancestor. The
// reference points at the cache, so its contents change with a later rebuild.
const Affine2& Transform::localToWorld() const {
    if (dirty_) {
        Affine2 local = Affine2::trs(localPos_.xy(), localRot_, localScale_.xy());
        if (parent_) {
            world_ = parent_->localToWorld() * local;
            // Must follow the parent's localToWorld() call, which also refreshes the parent's
            // worldZ_.
            worldZ_ = parent_->worldZ_ + localPos_.z;
        } else {
            world_ = local;
            worldZ_ = localPos_.z;
        }
        dirty_ = false;
    }
    return world_;
}

Vec3 Transform::position() const {
    // Called before worldZ_ is read, since it brings that up to date too.
    const Affine2& m = localToWorld();
    return {m.tx, m.ty, worldZ_};
}

void Transform::setPosition(Vec3 p) {
    if (parent_) {
        Vec2 local = parent_->localToWorld().inverse().apply(p.xy());
        (void)parent_->position();
        setLocalPosition({local.x, local.y, p.z - parent_->worldZ_});
    } else {
        setLocalPosition(p);
    }
}

// A root returns the angle as it was set, such as 370; under a parent it is read from the matrix
// and lies within -180 to 180.
float Transform::rotation() const { return parent_ ? matrixAngle(localToWorld()) : localRot_; }

void Transform::setRotation(float degrees) {
    if (!parent_) return setLocalRotation(degrees);
    const Affine2& p = parent_->localToWorld();
    // Under a mirrored parent a turn one way shows as a turn the other way.
    float sign = p.a * p.d - p.b * p.c < 0 ? -1.0f : 1.0f;
    // With a plain parent at 10 degrees, asking for 30 stores 20. With a mirrored parent at 0,
    // asking for 30 stores -30.
    setLocalRotation(sign * (degrees - matrixAngle(p)));
}

Vec3 Transform::lossyScale() const {
    Vec2 s = parent_ ? matrixScale(localToWorld()) : localScale_.xy();
    float z = localScale_.z;
    // The 2D matrix carries no z scale, so it is multiplied up the chain here.
    for (const Transform* p = parent_; p; p = p->parent_) z *= p->localScale_.z;
    return {s.x, s.y, z};
}

void Transform::rotateAround(Vec3 point, float degrees) {
    Vec3 p = position();
    float r = degrees * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
    Vec2 d = p.xy() - point.xy();
    // Turns the offset from the point and keeps z: an object at (1, 0) turned 90 degrees about the
    // origin lands at (0, 1).
    setPosition({point.x + d.x * cs - d.y * sn, point.y + d.x * sn + d.y * cs, p.z});
    setRotation(rotation() + degrees);
}

// Marks the whole subtree, since each world matrix below depends on this one. The flag is set
// before the hooks run, so a hook that reads this transform's world pose gets the new one. The
// listener count spares objects without listeners the scan of their components.
void Transform::markDirty() {
    dirty_ = true;
    ++version_;
    if (owner_.transformListeners_ > 0)
        for (auto& c : owner_.components_)
            if (c->hearsTransform_) c->onTransformChanged();
    for (Transform* c : children_) c->markDirty();
}

// ---------------------------------------------------------------- game object

GameObject::GameObject(World& world, int id, std::string n) : name(std::move(n)), world_(world), id_(id), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    // Tested ahead of the cache, so a destroyed object reads as inactive whatever was stored.
    if (destroyed_) return false;
    // The counter starts at 1 and the stamp at 0, so a new object computes its answer on the first
    // call.
    if (activeCachedAt_ != activityGeneration_) {
        const Transform* p = transform_.parent();
        activeCached_ = activeSelf_ && (!p || p->gameObject().activeInHierarchy());
        activeCachedAt_ = activityGeneration_;
    }
    return activeCached_;
}

void GameObject::setActive(bool value) {
    if (activeSelf_ == value || destroyed_) return;
    activeSelf_ = value;
    // Raised before the world is told, so activity queries made from there see the new state.
    ++activityGeneration_;
    world_.objectActiveChanged(*this);
}

Component* GameObject::addComponent(std::unique_ptr<Component> c) {
    c->owner_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    // The flag is read only here, so a component has to set it in its constructor; setting it
    // later would leave the count too low.
    if (raw->hearsTransform_) ++transformListeners_;
    world_.componentAdded(*raw);
    return raw;
}

// Matches the exact registered name, unlike getComponent<T>(), which also accepts derived classes.
Component* GameObject::getComponentByType(std::string_view typeName) const {
    for (auto& c : components_)
        if (c->typeName() == typeName) return c.get();
    return nullptr;
}

bool GameObject::sendMessage(std::string_view msg, const Arg& arg, bool requireReceiver) {
    bool any = false;
    // Copy: a receiver may add components.
    std::vector<Component*> list;
    for (auto& c : components_) list.push_back(c.get());
    for (Component* c : list) {
        // An earlier receiver may have destroyed this one.
        if (c->destroyed_) continue;
        if (const MethodInfo* m = c->type().method(msg)) {
            any = true;
            m->call(*c, arg);
        }
    }
    if (!any && requireReceiver) Log::line("SendMessage " + std::string(msg) + " has no receiver on " + name);
    return any;
}

// ---------------------------------------------------------------- component

void Component::setEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    world().setComponentEnabled(*this, value);
}

const TypeInfo& Component::type() const {
    if (!type_) {
        // typeid gives the most derived class only once construction is over, so the lookup waits
        // for the first call.
        const TypeInfo* t = TypeRegistry::find(std::type_index(typeid(*this)));
        static TypeInfo unknown = [] {
            TypeInfo u;
            u.name = "Component";
            return u;
        }();
        // The placeholder is cached as well: a component asked before its type is registered keeps
        // it.
        const_cast<Component*>(this)->type_ = t ? t : &unknown;
    }
    return *type_;
}

const std::string& Component::typeName() const { return type().name; }

// A rate of 0 marks a single call.
void Component::invoke(std::string_view method, float delay) { world().invoke(*this, method, delay, 0); }
void Component::invokeRepeating(std::string_view method, float delay, float rate) {
    world().invoke(*this, method, delay, rate);
}
void Component::cancelInvoke(std::string_view method) { world().cancelInvoke(*this, method); }
void Component::cancelInvoke() { world().cancelInvoke(*this, ""); }
bool Component::isInvoking(std::string_view method) const { return world().isInvoking(*this, method); }
void Component::startRoutine(std::string_view n, Routine routine) { world().startRoutine(*this, n, std::move(routine)); }
void Component::stopRoutine(std::string_view n) {
    // An empty name does nothing here; stopping everything takes stopAllRoutines().
    if (!n.empty()) world().stopRoutine(*this, n);
}
void Component::stopAllRoutines() { world().stopRoutine(*this, ""); }
bool Component::isRoutineRunning(std::string_view n) const { return world().isRoutineRunning(*this, n); }

}  // namespace ph
