// What a curtain's darkening costs each frame it is pulled: setting the mask's
// alpha on its own sprite and its children's, in houses of 100 to 10000 other
// sprites. The mask finds its sprites once, so the figure stays flat.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/world.h"
#include "engine/render/sprite.h"
#include "props/lights.h"

namespace {

void BM_CurtainMaskAlpha(benchmark::State& state) {
    ph::World world;
    for (int i = 0; i < state.range(0); ++i) {
        ph::GameObject* g = world.createObject("Thing " + std::to_string(i));
        g->addComponent<ph::SpriteRenderer>()->sprite = "common/white";
    }
    ph::GameObject* mask = world.createObject("Curtain Mask");
    mask->setActive(false);
    mask->addComponent<ph::SpriteRenderer>()->sprite = "common/white";
    for (int i = 0; i < 2; ++i)
        world.createObject("Pane", &mask->transform())->addComponent<ph::SpriteRenderer>()->sprite = "common/white";
    auto* light = mask->addComponent<LightMask>();
    mask->setActive(true);
    float value = 0.2f;
    for (auto _ : state) {
        value = value >= 1 ? 0.2f : value + 0.01f;
        light->setStrenght(value, 0.5f);
        benchmark::DoNotOptimize(light->alpha());
    }
}
BENCHMARK(BM_CurtainMaskAlpha)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
