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

#include "platform/log.h"
#include "platform/world.h"

namespace ph::detail {
// "Zephlo::ParseManager" (qualified) or "ParseManager".
std::string singletonTypeName(const std::type_info& type, bool qualified);
}  // namespace ph::detail

template <class T>
class Singleton : public ph::Component {
public:
    static T* instance() {
        if (!ph::alive(_instance)) hold(ph::World::exists() ? ph::World::current().findObjectOfType<T>() : nullptr);
        return _instance;
    }

protected:
    Singleton() = default;
    ~Singleton() override {
        if (heldComponent_ == static_cast<const ph::Component*>(this)) hold(nullptr);
    }

private:
    static void hold(T* t) {
        _instance = t;
        heldComponent_ = t;
    }
    static inline T* _instance = nullptr;
    static inline const ph::Component* heldComponent_ = nullptr;
};

template <class T>
class SingletonMonoBase : public ph::Component {
public:
    static T* Instance() {
        if (ph::alive(instance)) return instance;
        hold(nullptr);
        if (!ph::World::exists()) return nullptr;
        ph::World& world = ph::World::current();
        if (T* found = world.findObjectOfType<T>()) {
            hold(found);
            found->gameObject().persistent = true;
            return instance;
        }
        ph::GameObject* g = world.createObject(ph::detail::singletonTypeName(typeid(T), true));
        g->persistent = true;
        hold(g->addComponent<T>());
        return instance;
    }

    void onCreate() override { gameObject().persistent = true; }

protected:
    SingletonMonoBase() = default;
    ~SingletonMonoBase() override {
        if (heldComponent_ == static_cast<const ph::Component*>(this)) hold(nullptr);
    }

private:
    static void hold(T* t) {
        instance = t;
        heldComponent_ = t;
    }
    static inline T* instance = nullptr;
    static inline const ph::Component* heldComponent_ = nullptr;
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
        if (!ph::alive(_instance)) {
            hold(nullptr);
            if (!ph::World::exists()) return nullptr;
            ph::World& world = ph::World::current();
            hold(world.findObjectOfType<T>());
            if (world.findObjectsOfType<T>().size() > 1) {
                ph::Log::line(
                    "[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
                    "Reopenning the scene might fix it.");
                return _instance;
            }
            if (!_instance) {
                ph::GameObject* g = world.createObject("~" + ph::detail::singletonTypeName(typeid(T), false));
                g->persistent = true;
                hold(g->addComponent<T>());
                ph::Log::line("[Singleton] An instance of " + ph::detail::singletonTypeName(typeid(T), true) +
                              " is needed in the scene, so '" + g->name +
                              "' was created and is kept across scene loads.");
            } else {
                ph::Log::line("[Singleton] Using instance already created: " + _instance->gameObject().name);
            }
        }
        return _instance;
    }

    // Once a T is gone the game is taken to be shutting down: no new one is made.
    void onDestroy() override { applicationIsQuitting = true; }

protected:
    SingletonNativeAppstore() = default;
    ~SingletonNativeAppstore() override {
        if (heldComponent_ == static_cast<const ph::Component*>(this)) hold(nullptr);
    }

private:
    static void hold(T* t) {
        _instance = t;
        heldComponent_ = t;
    }
    static inline T* _instance = nullptr;
    static inline const ph::Component* heldComponent_ = nullptr;
    static inline std::recursive_mutex _lock;
    static inline std::atomic<bool> applicationIsQuitting{false};
};
