// The world: every scene object of the running game and the frame loop that
// drives their components. One world exists at a time (World::current()).
//
// Order of work in one frame (step):
//   1. time advances; the input of the frame is already fed
//   2. fixed physics steps (0.02 s each) as many as the elapsed time asks
//   3. systems after the fixed steps (trigger contacts: onTriggerEnter / onTriggerExit)
//   4. onStart for components that have not started yet
//   5. onUpdate of every active, enabled component, by execution order
//   6. delayed calls that are due
//   7. routines waiting a frame or a time
//   8. onLateUpdate, by execution order
//   9. systems after the late updates (visibility: onBecameVisible / onBecameInvisible)
//  10. routines waiting for the end of the frame
//  11. objects destroyed during the frame are removed
// Drawing, when a front end wants a picture, happens between 9 and 10.
#pragma once

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/time.h"

namespace ph {

// Per-world state of a layer above the core (the physics broadphase, the
// renderers' registries): made on first use, kept as long as the world, and
// given its turn at fixed points of the frame.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void afterFixedSteps() {}
    virtual void afterLateUpdate() {}
    // Everything not kept across a scene load has just gone.
    virtual void afterSceneCleared() {}
};

class Random {
public:
    static void seed(unsigned s) { engine().seed(s); }
    static float value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine()); }
    // Whole numbers from min up to but not including max; min when the range is empty.
    static int range(int min, int max) {
        if (max <= min) return min;
        return std::uniform_int_distribution<int>(min, max - 1)(engine());
    }
    static float range(float min, float max) { return min + (max - min) * value(); }
    static std::mt19937& engine() {
        static std::mt19937 e(12345);
        return e;
    }
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& current();
    static bool exists();

    // Objects.
    // A new object, awake at once when its parent is. `deferWake` leaves it
    // asleep until activate() (the loader fills fields first).
    GameObject* createObject(std::string name, Transform* parent = nullptr, bool deferWake = false);
    // Removed at the end of the frame; its components hear onDisable and onDestroy then.
    void destroy(GameObject* object);
    void destroyImmediate(GameObject* object);
    // Wakes an object built by hand (or by the loader) once it is complete.
    void activate(GameObject* root);
    const std::vector<GameObject*>& roots() const { return roots_; }
    GameObject* findById(int id) const;
    // First active object by name, or by a path from the root "A/B/C".
    GameObject* find(std::string_view nameOrPath) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
    // All live objects in hierarchy order (depth first, roots in order).
    std::vector<GameObject*> allObjects() const;
    std::string pathOf(const GameObject* object) const;
    GameObject* resolvePath(std::string_view path) const;
    // The same, looking only below the given top-level objects.
    GameObject* resolvePath(std::string_view path, const std::vector<GameObject*>& roots) const;

    // The frame loop.
    void step(float dt);
    // Phases, for front ends that draw between them; step() calls all of them.
    void beginStep(float dt);
    void endStep();
    // The world's system of type T, made on first use.
    template <class T>
    T& system();

    // Set to leave the game (the window closes after this frame).
    bool quitRequested = false;

    // Screen in pixels.
    int screenWidth = 1920;
    int screenHeight = 1080;

    // Drops everything that is not kept across loads (for a scene change), and
    // not in `keep`. An object marked persistent inside one that goes is
    // lifted to the top.
    void clearScene(const std::vector<GameObject*>& keep = {});
    // Scene bookkeeping for the loader.
    std::string sceneName;
    int sceneIndex = -1;
    // Called at the end of the frame, once (scene switches, for example).
    void atEndOfFrame(std::function<void()> fn) { endOfFrameCalls_.push_back(std::move(fn)); }

    // Used by components.
    void invoke(Component& c, std::string_view method, float delay, float rate);
    void cancelInvoke(const Component& c, std::string_view method);  // empty name: all
    bool isInvoking(const Component& c, std::string_view method) const;
    void startRoutine(Component& c, std::string_view name, Routine routine);
    void stopRoutine(const Component& c, std::string_view name);  // empty name: all
    bool isRoutineRunning(const Component& c, std::string_view name) const;
    void componentAdded(Component& c);
    void setComponentEnabled(Component& c, bool value);
    void objectActiveChanged(GameObject& g);
    void reparented(GameObject& g, Transform* oldParent);

private:
    struct Invocation {
        Component* owner;
        std::string method;
        float due;
        float rate;  // <= 0: once
        bool cancelled = false;
    };
    struct RoutineSlot {
        Component* owner;
        std::string name;
        Routine::Handle handle;
        bool dead = false;
        float wakeAt = 0;      // for timed waits
        bool realtime = false;
        long long frameStarted = 0;  // a next-frame wait does not resume in the frame it began
    };

    void announce(GameObject& g);
    void announceComponent(Component& c);
    void runStarts();
    void runUpdates(bool late);
    void runInvokes();
    void resumeRoutines(bool endOfFrame);
    void parkRoutine(RoutineSlot& slot);
    void flushDestroyed();
    void destroyNow(GameObject* g);
    void collectHierarchy(Transform& t, std::vector<GameObject*>& out) const;

    int nextId_ = 1;
    long long nextSeq_ = 0;
    std::unordered_map<int, std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<GameObject>> husks_;  // destroyed, kept until the scene unloads
    std::vector<GameObject*> roots_;
    std::vector<Component*> live_;  // every component of a live object, sorted by (order, seq)
    bool liveDirty_ = false;
    std::vector<Component*> toStart_;
    std::vector<GameObject*> toDestroy_;
    std::vector<Invocation> invocations_;
    std::vector<std::unique_ptr<RoutineSlot>> routines_;
    Routine::Handle running_{};  // the routine being resumed right now
    bool stopRunning_ = false;   // it asked to be stopped while running
    std::vector<std::function<void()>> endOfFrameCalls_;
    std::vector<std::pair<std::type_index, std::unique_ptr<WorldSystem>>> systems_;
    float fixedAccumulator_ = 0;
    long long frame_ = 0;
};

template <class T>
T& World::system() {
    for (auto& [type, s] : systems_)
        if (type == typeid(T)) return static_cast<T&>(*s);
    systems_.emplace_back(typeid(T), std::make_unique<T>());
    return static_cast<T&>(*systems_.back().second);
}

template <class T>
T* World::findObjectOfType(bool includeInactive) const {
    for (GameObject* g : allObjects()) {
        if (!includeInactive && !g->activeInHierarchy()) continue;
        if (auto* c = g->getComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
std::vector<T*> World::findObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (GameObject* g : allObjects()) {
        if (!includeInactive && !g->activeInHierarchy()) continue;
        for (auto* c : g->getComponents<T>()) out.push_back(c);
    }
    return out;
}

}  // namespace ph
