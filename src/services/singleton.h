// Generic singleton bases for scene components (T derives from Base<T>).
//
//   Singleton<T>::instance()                finds the first T in the loaded
//                                            scenes; never creates one
//   SingletonMonoBase<T>::Instance()        finds or creates a T on an object
//                                            kept across scene loads
//   SingletonNativeAppstore<T>::Instance()  as above under a lock, with the
//                                            checks and log lines of the
//                                            native store plug-in's handler
//
// A held instance that was destroyed reads as none, so a later read finds (or
// makes) a new one; the hold is dropped when the component's memory goes, so
// it never dangles. A derived type that overrides onCreate or onDestroy calls
// the base's too.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <typeinfo>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace ph::detail {
// "Zephlo::ParseManager" (qualified) or "ParseManager".
std::string singletonTypeName(const std::type_info& type, bool qualified);

// The instance a singleton base holds. It is let go when that component's
// memory goes, compared as a Component because the T part is gone by then.
// Each base passes itself as Owner, so the three bases hold separately.
template <class T, class Owner>
class HeldInstance {
public:
    static T* get() { return instance_; }
    static void set(T* t) {
        instance_ = t;
        component_ = t;
    }
    static void release(const Component* dying) {
        if (component_ == dying) set(nullptr);
    }

private:
    static inline T* instance_ = nullptr;
    static inline const Component* component_ = nullptr;
};
}  // namespace ph::detail

template <class T>
class Singleton : public ph::Component {
public:
    static T* instance() {
        if (!ph::alive(Held::get())) hold(ph::World::exists() ? ph::World::current().findObjectOfType<T>() : nullptr);
        return Held::get();
    }

protected:
    Singleton() = default;
    ~Singleton() override { Held::release(this); }

private:
    using Held = ph::detail::HeldInstance<T, Singleton>;
    static void hold(T* t) { Held::set(t); }
};

template <class T>
class SingletonMonoBase : public ph::Component {
public:
    static T* Instance() {
        if (ph::alive(Held::get())) return Held::get();
        hold(nullptr);
        if (!ph::World::exists()) return nullptr;
        ph::World& world = ph::World::current();
        if (T* found = world.findObjectOfType<T>()) {
            hold(found);
            found->gameObject().persistent = true;
            return Held::get();
        }
        ph::GameObject* g = world.createObject(ph::detail::singletonTypeName(typeid(T), true));
        g->persistent = true;
        hold(g->addComponent<T>());
        return Held::get();
    }

    void onCreate() override { gameObject().persistent = true; }

protected:
    SingletonMonoBase() = default;
    ~SingletonMonoBase() override { Held::release(this); }

private:
    using Held = ph::detail::HeldInstance<T, SingletonMonoBase>;
    static void hold(T* t) { Held::set(t); }
};

template <class T>
class SingletonNativeAppstore : public ph::Component {
public:
    static T* Instance() {
        if (applicationIsQuitting) {
            ph::Log::line("[Singleton] Instance '" + ph::detail::singletonTypeName(typeid(T), true) +
                          "' already destroyed on application quit. Won't create again - returning null.");
            return nullptr;
        }
        // Recursive: a T created here may read the instance while it wakes.
        std::lock_guard lock(_lock);
        if (!ph::alive(Held::get())) {
            hold(nullptr);
            if (!ph::World::exists()) return nullptr;
            ph::World& world = ph::World::current();
            hold(world.findObjectOfType<T>());
            if (world.findObjectsOfType<T>().size() > 1) {
                ph::Log::line(
                    "[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
                    "Reopenning the scene might fix it.");
                return Held::get();
            }
            if (!Held::get()) {
                ph::GameObject* g = world.createObject("~" + ph::detail::singletonTypeName(typeid(T), false));
                g->persistent = true;
                hold(g->addComponent<T>());
                ph::Log::line("[Singleton] An instance of " + ph::detail::singletonTypeName(typeid(T), true) +
                              " is needed in the scene, so '" + g->name +
                              "' was created and is kept across scene loads.");
            } else {
                ph::Log::line("[Singleton] Using instance already created: " + Held::get()->gameObject().name);
            }
        }
        return Held::get();
    }

    // Once a T is gone the game is taken to be shutting down: no new one is made.
    void onDestroy() override { applicationIsQuitting = true; }

protected:
    SingletonNativeAppstore() = default;
    ~SingletonNativeAppstore() override { Held::release(this); }

private:
    using Held = ph::detail::HeldInstance<T, SingletonNativeAppstore>;
    static void hold(T* t) { Held::set(t); }
    static inline std::recursive_mutex _lock;
    static inline std::atomic<bool> applicationIsQuitting{false};
};
