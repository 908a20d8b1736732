// Small reusable pieces that scenes attach to objects: the sound convention,
// places that send items home, items that come back, spawners, pick and drop
// sounds, and one-line helpers.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"

// A sound object is a transform with an audio source, or whose children carry
// alternative audio sources of one sound.
class SoundManager {
public:
    static void PlaySound(ph::Transform* Sound);
    static void StopSound(ph::Transform* Sound);
    // Whether the sound, or one of its alternatives, is sounding now.
    static bool IsPlaying(ph::Transform* Sound);
    // Plays the sound unless it is sounding already, so a prop asking every
    // frame hears it through rather than restarted.
    static void KeepPlaying(ph::Transform* Sound);
};

// One object for the whole run: with no other live `instance`, marks the
// object of `self` to survive scene loads and answers true (the caller then
// publishes itself); a later copy (a scene visited again) removes its own
// object and answers false.
bool keepFirstForTheRun(ph::Component& self, const ph::Component* instance);

class ObjectReseter : public ph::Component {
public:
    std::vector<std::string> objectNames;
    std::vector<ph::GameObject*> objects;

    void ResetObjects();

    void onEnable() override;
    void onUpdate() override;

private:
    ph::Collider2D* objectCollider = nullptr;
};

class ItemRegenerator : public ph::Component {
public:
    static constexpr float kFadeTime = 1.5f;
    static constexpr float kFadeDelay = 0.1f;

    ph::GameObject* current = nullptr;  // the live copy (the template in the scene file)

    void regenerate();

    void onStart() override;
    void onUpdate() override;

private:
    ph::GameObject* templateObject = nullptr;
};

class InstantiateItem : public ph::Component {
public:
    std::vector<ph::GameObject*> ToInstantiate;
    bool changeState = false;
    std::vector<int> states;
    bool DisableAfterStateChanges = true;
    int MaxCopies = 8;  // handed-out copies alive at once; negative: no limit

    bool answering() const { return enabled_; }
    ph::GameObject* lastItem() const { return LastItem; }

    void onUpdate() override;

private:
    bool full();
    int stateIndex = 0;
    bool enabled_ = true;
    ph::GameObject* LastItem = nullptr;
    std::vector<ph::GameObject*> copies_;
};

class ItemSounds : public ph::Component {
public:
    ph::Transform* PickSound = nullptr;
    ph::Transform* DropSound = nullptr;

    void onUpdate() override;
    void onLateUpdate() override;

private:
    bool held() const;
};

enum class EnableOn { awake = 0, start = 1 };
constexpr int enumCount(EnableOn) { return 2; }

class ObjectEnabler : public ph::Component {
public:
    std::vector<ph::GameObject*> toEnable;
    EnableOn enableOn = EnableOn::awake;

    void onCreate() override;
    void onStart() override;

private:
    void showAll();
};

class ObjectCooling : public ph::Component {
public:
    std::string ToLoad;  // template name of the copy shown while visible

    ph::GameObject* copy() const { return loaded; }

    void onBecameVisible() override;
    void onBecameInvisible() override;

private:
    ph::GameObject* loaded = nullptr;
};

class ParticleOrder : public ph::Component {
public:
    int order = 100;
    void onStart() override;
};

class DontDestroy : public ph::Component {
public:
    void onStart() override;
};

class Interactable : public ph::Component {};
