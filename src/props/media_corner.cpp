#include "props/media_corner.h"

#include "core/scene_helpers.h"
#include "platform/reflect.h"
#include "platform/world.h"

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
