#include "props/media_corner.h"

#include "core/scene_helpers.h"
#include "engine/core/reflect.h"
#include "engine/scene/scene.h"
#include "engine/core/world.h"

using namespace ph;

void RewindSound::onCreate() {
    if (alive(instance) && instance != this) {
        world().destroy(&gameObject());
        return;
    }
    instance = this;
    SceneManager::dontDestroyOnLoad(&gameObject());
}

RewindSound::~RewindSound() {
    if (instance == this) instance = nullptr;
}

void RewindSound::PlayRewindSound() {
    if (alive(instance)) SoundManager::PlaySound(&instance->transform());
}

PH_COMPONENT(RewindSound) {}
