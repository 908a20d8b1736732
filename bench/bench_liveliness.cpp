// Cost of one frame of the whole family alive in the real house: every
// person's blink, breath, weight shift, look and face, while a cup is carried
// past them so their eyes follow it.
#include <benchmark/benchmark.h>

#include <vector>

#include "characters/character.h"
#include "characters/liveliness.h"
#include "core/draggable_item.h"
#include "core/drop_regions.h"
#include "game_statics.h"
#include "engine/core/input.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/scene/scene.h"

using namespace ph;

namespace {

void BM_FamilyAliveFrame(benchmark::State& state) {
    resetGameStatics();
    Time::reset();
    Input::reset();
    World w;
    SceneManager::loadSceneNow("GamePlay");
    Input::beginFrame();
    w.step(1.0f / 60);
    Input::setPointer({1160, 830}, true);  // picks up a cup from the shelf
    Input::beginFrame();
    w.step(1.0f / 60);
    std::vector<Liveliness*> family;
    for (Character* c : Character::Characters)
        if (auto* l = c->getComponent<Liveliness>()) family.push_back(l);
    if (family.size() != 5 || !DraggableItem::current) state.SkipWithError("the family or the carried cup is missing");
    int i = 0;
    for (auto _ : state) {
        // The cup sweeps past the family: the eyes keep following it.
        DraggableItem::current->transform().setPosition({static_cast<float>(-800 + (i++ % 1600)), 0, 0});
        for (Liveliness* l : family) l->Animate(1.0f / 60);
    }
    resetGameStatics();
}
BENCHMARK(BM_FamilyAliveFrame);

}  // namespace
