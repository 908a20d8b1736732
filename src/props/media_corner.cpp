#include "props/media_corner.h"

#include "core/scene_helpers.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/scene/scene.h"

using namespace ph;

void RewindSound::onCreate() {
    if (keepFirstForTheRun(*this, instance)) instance = this;
}

RewindSound::~RewindSound() {
    if (instance == this) instance = nullptr;
}

void RewindSound::PlayRewindSound() {
    if (alive(instance)) SoundManager::PlaySound(&instance->transform());
}

PH_COMPONENT(RewindSound) {}
