// Cost of a carried jug looking for the cup under it as the house fills with
// items (the search walks every item), and of particle effects per frame.
#include <benchmark/benchmark.h>

#include <string>

#include "core/draggable_item.h"
#include "core/item_states.h"
#include "engine/render/particles.h"
#include "engine/physics/physics.h"
#include "engine/render/sprite.h"
#include "engine/core/world.h"

using namespace ph;

namespace {

void BM_JugIntersect(benchmark::State& state) {
    DraggableItem::AllItems.clear();
    DraggableItem::current = nullptr;
    World w;
    Random::seed(3);
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        GameObject* g = w.createObject("Cup " + std::to_string(i));
        g->transform().setPosition({Random::range(-19200.0f, 19200.0f), Random::range(-2000.0f, 2000.0f)});
        g->addComponent<SpriteRenderer>();
        g->addComponent<BoxCollider2D>()->size = {80, 90};
        if (i % 2 == 0) {  // half the cups have a mouth to pour into
            GameObject* fill = w.createObject("Fill Region", &g->transform());
            fill->transform().setLocalPosition({0, 40, 0});
            auto* box = fill->addComponent<BoxCollider2D>();
            box->size = {60, 20};
            box->isTrigger = true;
        }
        g->addComponent<DraggableItem>();
    }
    GameObject* jug = w.createObject("Jug");
    jug->addComponent<BoxCollider2D>()->size = {110, 140};
    jug->addComponent<DraggableItem>();
    auto* changer = jug->addComponent<StateChanger>();
    w.step(1.0f / 60);
    int i = 0;
    for (auto _ : state) {
        jug->transform().setPosition({static_cast<float>((i++ * 37) % 38400 - 19200), 0});
        benchmark::DoNotOptimize(changer->IntersectDraggableItem());
    }
    state.SetComplexityN(n);
    DraggableItem::AllItems.clear();
}
BENCHMARK(BM_JugIntersect)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();

// A bubble machine's worth of particles: steady state at rate x lifetime alive.
void BM_ParticlesFrame(benchmark::State& state) {
    World w;
    GameObject* g = w.createObject("Bubbles", nullptr, true);
    auto* p = g->addComponent<ParticleSystem>();
    p->rate = static_cast<float>(state.range(0));
    p->lifetime = 2;
    p->maxParticles = 100000;
    p->gravity = {0, 30};
    w.activate(g);
    for (int k = 0; k < 180; ++k) w.step(1.0f / 60);
    for (auto _ : state) w.step(1.0f / 60);
    state.counters["alive"] = static_cast<double>(p->particles().size());
}
BENCHMARK(BM_ParticlesFrame)->Arg(20)->Arg(200)->Arg(2000);

}  // namespace
