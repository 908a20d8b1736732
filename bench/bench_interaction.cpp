// Cost of the hit test and the closest-region search as rooms fill up, and of
// one whole frame of the kitchen.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/draggable_item.h"
#include "core/drop_regions.h"
#include "game_statics.h"
#include "core/mouse_over.h"
#include "engine/render/camera.h"
#include "engine/core/input.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene.h"
#include "engine/render/sprite.h"
#include "engine/core/world.h"

using namespace ph;

namespace {

GameObject* addMainCamera(World& w) {
    GameObject* cam = w.createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->addComponent<Camera>();
    return cam;
}

// n colliders of item size scattered over a wide house (about 20 screens).
void fillColliders(World& w, int n) {
    // A fixed seed repeats the same layout on each run, so timings can be compared.
    Random::seed(7);
    for (int i = 0; i < n; ++i) {
        GameObject* g = w.createObject("Thing " + std::to_string(i));
        g->transform().setPosition({Random::range(-19200.0f, 19200.0f), Random::range(-2000.0f, 2000.0f)});
        auto* s = g->addComponent<SpriteRenderer>();
        // Orders repeat after 50, so with 10000 things 200 share each order.
        s->sortingOrder = i % 50;
        auto* box = g->addComponent<BoxCollider2D>();
        box->size = {80, 90};
    }
}

void BM_HitTest(benchmark::State& state) {
    // These lists are static and outlive any one World, so they are emptied before this one is
    // filled.
    resetGameStatics();
    Time::reset();
    World w;
    auto* mouse = addMainCamera(w)->addComponent<MouseOver>();
    fillColliders(w, static_cast<int>(state.range(0)));
    // One frame runs untimed, so first-frame work stays out of the figure.
    w.step(1.0f / 60);
    int i = 0;
    for (auto _ : state) {
        Input::setPointer({static_cast<float>(i++ % 1920), 540}, false);
        Input::beginFrame();
        // Called directly rather than through a world step, which would add the frame cost of the
        // other objects to the figure.
        mouse->onUpdate();
        benchmark::DoNotOptimize(mouse->current);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HitTest)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();

void BM_FindClosest(benchmark::State& state) {
    resetGameStatics();
    Time::reset();
    World w;
    addMainCamera(w);
    GameObject* room = w.createObject("Room");
    Random::seed(11);
    for (int i = 0; i < state.range(0); ++i) {
        GameObject* g = w.createObject("Region " + std::to_string(i), &room->transform());
        g->layer = Layers::nameToLayer("Drop");
        // Every fifth region is ground: 20 of 100, 200 of 1000, so the mix stays the same at each
        // size.
        g->tag = i % 5 == 0 ? "Ground" : "Untagged";
        g->transform().setPosition({Random::range(-960.0f, 960.0f), Random::range(-500.0f, 500.0f)});
        g->addComponent<SpriteRenderer>();
        g->addComponent<BoxCollider2D>()->size = {300, 20};
        g->addComponent<DropRegions>();
    }
    w.step(1.0f / 60);
    int i = 0;
    for (auto _ : state) {
        // The point sweeps x from -900 to 899 and then starts over, staying inside the span the
        // regions were scattered over.
        Vec3 p{static_cast<float>(i++ % 1800 - 900), 100, 0};
        benchmark::DoNotOptimize(DropRegions::FindClosest(p, true, false));
    }
    // Gives Complexity() the size of this run, from which it fits how the time grows across the
    // three arguments.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FindClosest)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();

// One frame of the real kitchen while a cup is carried across it.
void BM_KitchenFrame(benchmark::State& state) {
    resetGameStatics();
    Time::reset();
    Input::reset();
    World w;
    SceneManager::loadSceneNow("GamePlay");
    Input::beginFrame();
    w.step(1.0f / 60);
    // The press gets a frame of its own before timing, so the loop starts with the button already
    // down.
    Input::setPointer({1160, 830}, true);
    Input::beginFrame();
    w.step(1.0f / 60);
    int i = 0;
    for (auto _ : state) {
        // The button stays down while x runs from 200 to 1699; at the 1501st pass it jumps back to
        // 200. Passing false here would end the drag.
        Input::setPointer({static_cast<float>(200 + (i++ % 1500)), 600}, true);
        Input::beginFrame();
        w.step(1.0f / 60);
    }
    // Cleared while w is still alive, so the static lists keep no pointers to objects that die
    // with it on return.
    resetGameStatics();
}
BENCHMARK(BM_KitchenFrame);

}  // namespace

// Defines main for the whole program, so only one of the linked files may have it; it runs the
// benchmarks registered in the others too.
BENCHMARK_MAIN();
