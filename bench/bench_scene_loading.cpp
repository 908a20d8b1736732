// What a background load of the play scene costs: the worker's share (files,
// parsing, checks and picture decoding) and the main thread's share at
// activation (building the objects).
#include <benchmark/benchmark.h>

#include "core/draggable_item.h"
#include "core/drop_regions.h"
#include "engine/render/pictures.h"
#include "engine/scene/scene.h"
#include "engine/core/world.h"

#include "game_statics.h"

using namespace ph;

namespace {

void BM_PrepareGamePlayOffTheMainThread(benchmark::State& state) {
    World w;
    Pictures::prepareDecoder();
    for (auto _ : state) {
        PreparedScene prepared = SceneLoader::prepare("GamePlay", /*decodePictures=*/true);
        state.PauseTiming();
        for (const std::string& p : prepared.pictures) Pictures::release(p);
        Pictures::clear();  // every iteration decodes from the files again
        state.ResumeTiming();
        benchmark::DoNotOptimize(prepared.pictures.size());
    }
}
BENCHMARK(BM_PrepareGamePlayOffTheMainThread)->Unit(benchmark::kMillisecond);

void BM_BuildPreparedGamePlayOnActivation(benchmark::State& state) {
    World w;
    PreparedScene prepared = SceneLoader::prepare("GamePlay", false);
    for (auto _ : state) {
        SceneLoader::build(prepared);
        state.PauseTiming();
        w.clearScene();
        resetGameStatics();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildPreparedGamePlayOnActivation)->Unit(benchmark::kMillisecond);

}  // namespace
