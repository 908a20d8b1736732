/*
 * Runs the scene: it owns the objects, calls the components' hooks and advances the clock, delayed
 * calls and routines frame by frame. Adding a component, activating, enabling or reparenting leads
 * to announce or announceComponent, which compare the present state with what was last told and
 * call onCreate, onEnable or onDisable for the difference. onEnable queues a component for
 * onStart, and updates skip it until that has run. Destroyed objects stay allocated in husks_,
 * because the live, start and call lists may still point at their components; clearScene purges
 * those lists before it frees them.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/reflect.h"

namespace ph {

namespace {
// Claimed by the constructor and given up at the end of the destructor, so hooks that run during
// teardown can still reach World::current().
World* g_current = nullptr;
}

World::World() {
    assert(!g_current && "only one world at a time");
    g_current = this;
}

World::~World() {
    // Walks a copy, as destroyNow removes each root from roots_.
    for (GameObject* g : std::vector<GameObject*>(roots_)) destroyNow(g);
    routines_.clear();
    husks_.clear();
    objects_.clear();
    if (g_current == this) g_current = nullptr;
}

World& World::current() {
    assert(g_current);
    return *g_current;
}

bool World::exists() { return g_current != nullptr; }

// ---------------------------------------------------------------- objects

GameObject* World::createObject(std::string name, Transform* parent, bool deferWake) {
    // With deferWake, or under a parent that is not awake, the object stays silent: components can
    // be added and wired up, but no hook runs until activate.
    int id = nextId_++;
    auto owned = std::make_unique<GameObject>(*this, id, std::move(name));
    GameObject* g = owned.get();
    g->awake_ = !deferWake && (!parent || parent->gameObject().awake_);
    objects_[id] = std::move(owned);
    if (parent) {
        g->transform_.parent_ = parent;
        parent->children_.push_back(&g->transform_);
    } else {
        roots_.push_back(g);
    }
    // Starts from the present state, so a later announce finds no change and stays quiet;
    // components added to an awake object get their hooks from componentAdded instead.
    g->wasActive_ = g->awake_ && g->activeInHierarchy();
    return g;
}

// Marks the whole hierarchy awake before the first hook runs, since announce turns back at an
// object that is not awake and would leave its children unannounced.
void World::activate(GameObject* root) {
    std::vector<GameObject*> all;
    collectHierarchy(root->transform(), all);
    for (GameObject* g : all) g->awake_ = true;
    announce(*root);
}

// Only queues the object; endStep destroys it, so it stays usable for the rest of the frame. The
// flag keeps a second call from queueing it twice.
void World::destroy(GameObject* object) {
    if (!object || object->destroyed_ || object->destroyQueued_) return;
    object->destroyQueued_ = true;
    toDestroy_.push_back(object);
}

void World::destroyImmediate(GameObject* object) {
    if (!object || object->destroyed_) return;
    destroyNow(object);
}

// Works in passes over the subtree: onDisable everywhere, then onDestroy, then unlinking, then the
// move to husks_. No onDestroy therefore runs while a component later in the subtree still counts
// as enabled.
void World::destroyNow(GameObject* g) {
    if (g->destroyed_) return;
    std::vector<GameObject*> subtree;
    collectHierarchy(g->transform(), subtree);
    // Quiet the whole subtree first, as it leaves the scene at once.
    for (GameObject* o : subtree) {
        for (auto& c : o->components_) {
            if (c->enabledAnnounced_) {
                c->enabledAnnounced_ = false;
                c->onDisable();
            }
        }
    }
    for (GameObject* o : subtree) {
        for (auto& c : o->components_) {
            // An empty name matches every routine, and likewise every delayed call, of this
            // component.
            stopRoutine(*c, "");
            cancelInvoke(*c, "");
            // A component whose object never woke had no onCreate, so it gets no onDestroy either.
            if (c->created_ && !c->destroyed_) c->onDestroy();
            c->destroyed_ = true;
        }
        o->destroyed_ = true;
    }
    Transform& t = g->transform();
    if (t.parent_) {
        auto& list = t.parent_->children_;
        list.erase(std::find(list.begin(), list.end(), &t));
        t.parent_ = nullptr;
        ++GameObject::activityGeneration_;
    } else {
        roots_.erase(std::remove(roots_.begin(), roots_.end(), g), roots_.end());
    }
    for (GameObject* o : subtree) {
        auto it = objects_.find(o->id_);
        if (it != objects_.end()) {
            // Ownership moves rather than ends: the id no longer resolves through findById, but
            // raw pointers held by snapshots and queues can still read destroyed_.
            husks_.push_back(std::move(it->second));
            objects_.erase(it);
        }
    }
    liveDirty_ = true;
}

void World::flushDestroyed() {
    // Repeats because an onDestroy hook may queue further objects; they go in the same flush.
    while (!toDestroy_.empty()) {
        auto list = std::move(toDestroy_);
        toDestroy_.clear();
        for (GameObject* g : list) destroyNow(g);
    }
}

// Destroys the roots that are neither persistent nor listed in keep, then drops what refers to
// dead components.
void World::clearScene(const std::vector<GameObject*>& keep) {
    for (GameObject* g : std::vector<GameObject*>(roots_)) {
        if (g->persistent || std::find(keep.begin(), keep.end(), g) != keep.end()) continue;
        // An object marked to survive inside one that goes is lifted out first.
        std::vector<GameObject*> subtree;
        collectHierarchy(g->transform(), subtree);
        for (GameObject* o : subtree)
            if (o != g && o->persistent && !o->destroyed_) {
                // Only the topmost persistent object is lifted, and those below travel with it. In
                // Level/A/B with A and B both persistent, A becomes a root and B remains its
                // child.
                bool outermost = true;
                for (Transform* p = o->transform().parent(); p && p != &g->transform(); p = p->parent())
                    if (p->gameObject().persistent) outermost = false;
                if (outermost) o->transform().setParent(nullptr, true);
            }
        destroyNow(g);
    }
    toDestroy_.clear();
    // These four lists must be purged before husks_ is cleared, as their entries hold pointers to
    // components that are freed there.
    invocations_.erase(std::remove_if(invocations_.begin(), invocations_.end(),
                                      [](const Invocation& i) { return i.cancelled; }),
                       invocations_.end());
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& r) { return r->dead; }),
                    routines_.end());
    live_.erase(std::remove_if(live_.begin(), live_.end(), [](Component* c) { return c->destroyed_; }),
                live_.end());
    toStart_.erase(std::remove_if(toStart_.begin(), toStart_.end(), [](Component* c) { return c->destroyed_; }),
                   toStart_.end());
    husks_.clear();
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].second->afterSceneCleared();
}

GameObject* World::findById(int id) const {
    auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : it->second.get();
}

// Depth first, each parent before its children and siblings in order. The searches below return
// the first match in this order.
void World::collectHierarchy(Transform& t, std::vector<GameObject*>& out) const {
    out.push_back(&t.gameObject());
    for (Transform* c : t.children_) collectHierarchy(*c, out);
}

std::vector<GameObject*> World::allObjects() const {
    std::vector<GameObject*> out;
    out.reserve(objects_.size());
    for (GameObject* r : roots_) collectHierarchy(r->transform(), out);
    return out;
}

// A plain name matches at any depth and passes over inactive objects. A path or "#id" is resolved
// first and its activity checked afterwards, so an inactive first match gives nullptr.
GameObject* World::find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos || (!nameOrPath.empty() && nameOrPath[0] == '#')) {
        GameObject* g = resolvePath(nameOrPath);
        return g && g->activeInHierarchy() ? g : nullptr;
    }
    for (GameObject* g : allObjects())
        if (g->name == nameOrPath && g->activeInHierarchy()) return g;
    return nullptr;
}

GameObject* World::findWithTag(std::string_view tag) const {
    for (GameObject* g : allObjects())
        if (g->tag == tag && g->activeInHierarchy()) return g;
    return nullptr;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (GameObject* g : allObjects())
        if (g->tag == tag && g->activeInHierarchy()) out.push_back(g);
    return out;
}

// Names are not unique, so resolving the result again yields the first object with that path,
// which may be a different one.
std::string World::pathOf(const GameObject* object) const {
    if (!object) return "";
    std::string path = object->name;
    for (const Transform* t = object->transform().parent(); t; t = t->parent()) path = t->name() + "/" + path;
    return path;
}

namespace {
GameObject* matchPath(const std::vector<Transform*>& level, std::string_view path) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    // Goes on to the next sibling when a branch fails: for "A/B" with two roots called A, of which
    // only the second has a child B, the first returns nullptr and the second is then tried.
    for (Transform* t : level) {
        if (t->name() != part) continue;
        if (slash == std::string_view::npos) return &t->gameObject();
        if (GameObject* g = matchPath(t->children(), path.substr(slash + 1))) return g;
    }
    return nullptr;
}
}  // namespace

GameObject* World::resolvePath(std::string_view path) const {
    if (path.empty()) return nullptr;
    if (path[0] == '#') {
        try {
            // std::stoi throws when no number follows the '#' or when it does not fit an int; both
            // end as nullptr.
            return findById(std::stoi(std::string(path.substr(1))));
        } catch (...) {
            return nullptr;
        }
    }
    return resolvePath(path, roots_);
}

GameObject* World::resolvePath(std::string_view path, const std::vector<GameObject*>& roots) const {
    // An id is looked up in the whole world, whatever roots were given; only name paths are
    // confined to them.
    if (path.empty() || path[0] == '#') return path.empty() ? nullptr : resolvePath(path);
    std::vector<Transform*> level;
    for (GameObject* r : roots)
        if (!r->destroyed_) level.push_back(&r->transform());
    return matchPath(level, path);
}

// ---------------------------------------------------------------- life cycle

void World::componentAdded(Component& c) {
    // The sequence number breaks ties between types of equal execution order, so those run in
    // creation order.
    c.seq_ = nextSeq_++;
    live_.push_back(&c);
    liveDirty_ = true;
    GameObject& g = c.gameObject();
    if (g.awake_ && g.activeInHierarchy()) announceComponent(c);
}

// Safe to repeat: created_ and enabledAnnounced_ are set before their hooks run, so a hook that
// leads back here does not trigger itself again. onCreate runs even for a disabled component.
void World::announceComponent(Component& c) {
    if (c.destroyed_) return;
    if (!c.created_) {
        c.created_ = true;
        c.onCreate();
    }
    // Tested after onCreate, which may have disabled or destroyed the component or deactivated its
    // object.
    if (c.enabled_ && !c.enabledAnnounced_ && !c.destroyed_ && c.gameObject().activeInHierarchy()) {
        c.enabledAnnounced_ = true;
        c.onEnable();
        if (!c.started_) toStart_.push_back(&c);
    }
}

void World::announce(GameObject& g) {
    if (!g.awake_ || g.destroyed_) return;
    bool now = g.activeInHierarchy();
    if (now != g.wasActive_) {
        g.wasActive_ = now;
        // Copy: hooks may add components.
        std::vector<Component*> list;
        for (auto& c : g.components_) list.push_back(c.get());
        for (Component* c : list) {
            if (now) {
                announceComponent(*c);
            } else {
                if (c->enabledAnnounced_) {
                    c->enabledAnnounced_ = false;
                    c->onDisable();
                }
                // Deactivating the object ends its routines, even those of a disabled component.
                // Disabling just the component, in setComponentEnabled, leaves them running.
                stopRoutine(*c, "");
            }
        }
    }
    // Children are visited even when this object did not change, because each compares with its
    // own wasActive_. The copy allows hooks to reparent them.
    for (Transform* child : std::vector<Transform*>(g.transform_.children_)) announce(child->gameObject());
}

// The component's enabled_ must already hold the new value, as announceComponent tests it. On an
// object that is not awake nothing happens until activate.
void World::setComponentEnabled(Component& c, bool value) {
    if (!c.gameObject().awake_ || c.destroyed_) return;
    if (value) {
        announceComponent(c);
    } else if (c.enabledAnnounced_) {
        c.enabledAnnounced_ = false;
        c.onDisable();
    }
}

void World::objectActiveChanged(GameObject& g) { announce(g); }

// roots_ changes only when the object gains its first parent or loses its last one. The announce
// covers a new parent whose activity differs from the old one's.
void World::reparented(GameObject& g, Transform* oldParent) {
    if (!oldParent && g.transform_.parent_) {
        roots_.erase(std::remove(roots_.begin(), roots_.end(), &g), roots_.end());
    } else if (oldParent && !g.transform_.parent_) {
        roots_.push_back(&g);
    }
    announce(g);
}

// ---------------------------------------------------------------- frame

void World::step(float dt) {
    beginStep(dt);
    endStep();
}

// The clock moves first, then come fixed steps, onStart, onUpdate, delayed calls, routines and
// onLateUpdate. A component started in this frame therefore gets its first onUpdate in the same
// frame.
void World::beginStep(float dt) {
    ++frame_;
    ++Time::frameCount;
    Time::unscaledDeltaTime = dt;
    Time::deltaTime = dt * Time::timeScale;
    Time::time += Time::deltaTime;
    Time::unscaledTime += dt;

    if (liveDirty_) {
        live_.erase(std::remove_if(live_.begin(), live_.end(), [](Component* c) { return c->destroyed_; }),
                    live_.end());
        // Components added later in the frame sit unsorted at the end of live_ until the next
        // frame's sort.
        std::stable_sort(live_.begin(), live_.end(), [](Component* a, Component* b) {
            if (a->type().order != b->type().order) return a->type().order < b->type().order;
            return a->seq_ < b->seq_;
        });
        liveDirty_ = false;
    }

    // Fixed steps, as many as the frame's time asks (the longest scripted
    // frame is a second); a longer stall runs one second's worth and drops
    // the rest, so the game never spirals.
    fixedAccumulator_ += Time::deltaTime;
    // At a step of 0.02 the limit is 50. A frame of 0.05 runs two steps and carries 0.01 over. A
    // step of zero or less gives a limit of 0, which skips the loop that would otherwise never
    // end.
    const int most = Time::fixedDeltaTime > 0 ? static_cast<int>(std::ceil(1.0f / Time::fixedDeltaTime)) : 0;
    int steps = 0;
    while (steps < most && fixedAccumulator_ >= Time::fixedDeltaTime) {
        fixedAccumulator_ -= Time::fixedDeltaTime;
        ++steps;
        // Hooks may add components and so reallocate live_; the copy stays valid, and destroyed_
        // filters out those that die on the way.
        std::vector<Component*> snapshot = live_;
        for (Component* c : snapshot)
            if (!c->destroyed_ && c->started_ && c->isActiveAndEnabled()) c->onFixedUpdate();
    }
    if (steps == most) fixedAccumulator_ = 0;

    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].second->afterFixedSteps();
    runStarts();
    runUpdates(false);
    runInvokes();
    resumeRoutines(false);
    runUpdates(true);
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].second->afterLateUpdate();
}

void World::endStep() {
    // End-of-frame routines run before the flush, so they still see objects queued for destruction
    // during this frame.
    resumeRoutines(true);
    flushDestroyed();
    // Taken out first: a call that registers another one leaves it for the next frame.
    auto calls = std::move(endOfFrameCalls_);
    endOfFrameCalls_.clear();
    for (auto& fn : calls) fn();
}

void World::runStarts() {
    auto pending = std::move(toStart_);
    toStart_.clear();
    for (Component* c : pending) {
        // Disabling and enabling again before the start queues a component twice; started_ makes
        // the second entry harmless.
        if (c->destroyed_ || c->started_) continue;
        if (!c->isActiveAndEnabled()) continue;  // it will be queued again when enabled
        c->started_ = true;
        c->onStart();
    }
}

void World::runUpdates(bool late) {
    std::vector<Component*> snapshot = live_;
    for (Component* c : snapshot) {
        if (c->destroyed_ || !c->started_ || !c->isActiveAndEnabled()) continue;
        if (late)
            c->onLateUpdate();
        else
            c->onUpdate();
    }
}

// ---------------------------------------------------------------- delayed calls

void World::invoke(Component& c, std::string_view method, float delay, float rate) {
    // Checked when asked, so the log tells when the wrong name was given; nothing would be called.
    if (!c.type().method(method)) {
        Log::line("Invoke: " + c.typeName() + " has no operation " + std::string(method));
        return;
    }
    // Due times are in scaled game time, and a negative delay counts as 0. A rate of 0 or less
    // means a single call.
    invocations_.push_back({&c, std::string(method), Time::time + std::max(0.0f, delay), rate});
}

void World::cancelInvoke(const Component& c, std::string_view method) {
    // Marks without erasing, since a called method may cancel while runInvokes walks the list by
    // index.
    for (auto& i : invocations_)
        if (i.owner == &c && (method.empty() || i.method == method)) i.cancelled = true;
}

bool World::isInvoking(const Component& c, std::string_view method) const {
    for (auto& i : invocations_)
        if (!i.cancelled && i.owner == &c && (method.empty() || i.method == method)) return true;
    return false;
}

void World::runInvokes() {
    size_t n = invocations_.size();  // calls added while running wait for the next frame
    for (size_t k = 0; k < n; ++k) {
        if (invocations_[k].cancelled || invocations_[k].due > Time::time) continue;
        // A copy, because the called method may invoke again and reallocate the list.
        Invocation inv = invocations_[k];
        if (inv.rate > 0)
            invocations_[k].due += inv.rate;
        else
            invocations_[k].cancelled = true;
        if (inv.owner->destroyed_) {
            invocations_[k].cancelled = true;
            continue;
        }
        if (const MethodInfo* m = inv.owner->type().method(inv.method))
            m->call(*inv.owner, {});
        else
            Log::line("Invoke: " + inv.owner->typeName() + " has no operation " + inv.method);
    }
    invocations_.erase(std::remove_if(invocations_.begin(), invocations_.end(),
                                      [](const Invocation& i) { return i.cancelled; }),
                       invocations_.end());
}

// ---------------------------------------------------------------- routines

void World::parkRoutine(RoutineSlot& slot) {
    // Reads the wait the routine left in its promise when it suspended. waitSeconds(0.5) at game
    // time 2.0 wakes at 2.5.
    auto& p = slot.handle.promise();
    slot.frameStarted = frame_;
    slot.realtime = p.wait == WaitKind::SecondsRealtime;
    slot.wakeAt = (slot.realtime ? Time::unscaledTime : Time::time) + p.seconds;
}

void World::startRoutine(Component& c, std::string_view name, Routine routine) {
    // The world owns the coroutine frame from here on. The routine has already run to its first
    // wait, so a refusal below discards only the remainder.
    Routine::Handle h = routine.release();
    if (!h) return;
    if (h.done() || c.destroyed_ || !c.gameObject().activeInHierarchy()) {
        h.destroy();
        return;
    }
    auto slot = std::make_unique<RoutineSlot>();
    slot->owner = &c;
    slot->name = std::string(name);
    slot->handle = h;
    parkRoutine(*slot);
    routines_.push_back(std::move(slot));
}

void World::stopRoutine(const Component& c, std::string_view name) {
    for (auto& s : routines_) {
        if (s->dead || s->owner != &c || (!name.empty() && s->name != name)) continue;
        s->dead = true;
        // A coroutine may be destroyed only while suspended, so one that stops itself is just
        // flagged here and resumeRoutines destroys it.
        if (s->handle == running_) {
            stopRunning_ = true;  // destroyed once it yields back
        } else {
            s->handle.destroy();
        }
        s->handle = {};
    }
}

bool World::isRoutineRunning(const Component& c, std::string_view name) const {
    for (auto& s : routines_)
        if (!s->dead && s->owner == &c && (name.empty() || s->name == name)) return true;
    return false;
}

void World::resumeRoutines(bool endOfFramePass) {
    // Routines started during the pass lie beyond n and are left for a later one.
    size_t n = routines_.size();
    for (size_t k = 0; k < n; ++k) {
        RoutineSlot* s = routines_[k].get();
        if (s->dead) continue;
        WaitKind kind = s->handle.promise().wait;
        bool ready = false;
        if (endOfFramePass) {
            // No frame check here: an end-of-frame wait begun during this frame's updates ends in
            // the same frame.
            ready = kind == WaitKind::EndOfFrame;
        } else if (kind == WaitKind::NextFrame || kind == WaitKind::None) {
            // A routine started in an update of frame 10 is parked with 10 and passed over later
            // in that frame; it resumes in frame 11. The same check makes waitSeconds(0) last a
            // frame.
            ready = frame_ > s->frameStarted;
        } else if (kind == WaitKind::Seconds) {
            ready = frame_ > s->frameStarted && Time::time >= s->wakeAt;
        } else if (kind == WaitKind::SecondsRealtime) {
            ready = frame_ > s->frameStarted && Time::unscaledTime >= s->wakeAt;
        }
        if (!ready) continue;
        Routine::Handle h = s->handle;
        running_ = h;
        stopRunning_ = false;
        h.resume();
        running_ = {};
        s = routines_[k].get();  // the list may have grown
        if (stopRunning_ || h.done()) {
            h.destroy();
            s->dead = true;
            s->handle = {};
            stopRunning_ = false;
        } else {
            // Still alive, so it has suspended on a new wait; its wake time is measured from now.
            parkRoutine(*s);
        }
    }
    // Dead slots go only after the loop, which relies on the indices staying put.
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& r) { return r->dead; }),
                    routines_.end());
}

}  // namespace ph
