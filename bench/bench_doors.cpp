// What a door's touch area costs: tracing the outline of a 512x512 door
// picture into a polygon (done once per picture, then kept), and a whole
// frame of a world whose cupboard door swings open and shut without pause,
// its polygon taking each new picture's outline from the kept ones.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "characters/closet.h"
#include "engine/anim/animator.h"
#include "engine/core/outline.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/sprite.h"

namespace {

// A door half swung open: a rounded trapezoid with a soft, anti-aliased edge.
std::vector<std::uint8_t> doorAlpha(int size) {
    std::vector<std::uint8_t> a(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float fx = (x + 0.5f) / size, fy = (y + 0.5f) / size;
            float grow = 0.06f * fx;  // the free edge looks taller as it comes nearer
            float inside = std::min({fx - 0.08f, 0.7f - fx, fy - (0.06f - grow), (0.94f + grow) - fy}) * size;
            a[static_cast<size_t>(y) * size + x] = static_cast<std::uint8_t>(std::clamp(inside + 0.5f, 0.0f, 1.0f) * 255);
        }
    return a;
}

void BM_OutlineOf512DoorPicture(benchmark::State& state) {
    const int size = 512;
    std::vector<std::uint8_t> alpha = doorAlpha(size);
    size_t points = 0;
    for (auto _ : state) {
        std::vector<ph::Vec2> outline = ph::traceOutline(alpha.data(), size, size, size);
        points = outline.size();
        benchmark::DoNotOptimize(outline.data());
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_OutlineOf512DoorPicture)->Unit(benchmark::kMillisecond);

void BM_FrameWithADoorAnimating(benchmark::State& state) {
    ph::World world;
    for (int i = 0; i < state.range(0); ++i) {
        ph::GameObject* g = world.createObject("Thing " + std::to_string(i));
        g->transform().setPosition({static_cast<float>(i % 40) * 50, static_cast<float>(i / 40) * 50, 0});
        g->addComponent<ph::SpriteRenderer>()->sprite = "common/white";
        g->addComponent<ph::BoxCollider2D>()->size = {40, 40};
    }
    ph::GameObject* door = world.createObject("Cupboard Door", nullptr, /*deferWake=*/true);
    door->addComponent<ph::SpriteRenderer>()->sprite = "kitchen/cupboard_door_0";
    door->addComponent<ph::PolygonCollider2D>();
    auto* anim = door->addComponent<ph::Animator>();
    // Open and shut again, a new picture every 0.08 s: at 60 frames a second
    // every fifth frame or so changes the polygon.
    std::vector<ph::Keyframe<std::string>> keys;
    for (int i = 0; i < 8; ++i) keys.push_back({i * 0.08f, "kitchen/cupboard_door_" + std::to_string(i < 4 ? i : 7 - i)});
    ph::AnimState swing;
    swing.name = "Swing";
    swing.length = 0.64f;
    swing.loop = true;
    swing.tracks.push_back(ph::AnimTrack::picture("", keys));
    anim->states.push_back(swing);
    anim->defaultState = "Swing";
    door->addComponent<Doors>();
    world.activate(door);
    for (int i = 0; i < 60; ++i) world.step(1.0f / 60);  // every picture traced once
    for (auto _ : state) world.step(1.0f / 60);
}
BENCHMARK(BM_FrameWithADoorAnimating)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
