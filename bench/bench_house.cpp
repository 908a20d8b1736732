// The whole house: one frame of play logic with both floors and every room
// built and the family placed, and opening and closing the in-game menu (the
// swap of the house's background set for the menu and back).
#include <benchmark/benchmark.h>

#include "characters/character.h"
#include "core/draggable_item.h"
#include "core/drop_regions.h"
#include "engine/core/input.h"
#include "engine/scene/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "scenes/main_menu.h"
#include "scenes/in_game_switch.h"

using namespace ph;

namespace {

void openHouse(World& w) {
    MainMenu::ClearAllData();
    Time::reset();
    Input::reset();
    SceneManager::loadSceneNow("GamePlay");
    for (int i = 0; i < 3; ++i) {
        Input::beginFrame();
        w.step(1.0f / 60);
    }
}

void BM_WholeHouseFrame(benchmark::State& state) {
    World w;
    openHouse(w);
    for (auto _ : state) {
        Input::beginFrame();
        w.step(1.0f / 60);
    }
    state.counters["objects"] = static_cast<double>(w.allObjects().size());
    MainMenu::ClearAllData();
}
BENCHMARK(BM_WholeHouseFrame)->Unit(benchmark::kMicrosecond);

void BM_InGameMenuOpenAndClose(benchmark::State& state) {
    World w;
    openHouse(w);
    InGameScenesSwitch* sw = InGameScenesSwitch::instance;
    if (!sw) {
        state.SkipWithError("no scene switch in the house");
        return;
    }
    for (auto _ : state) {
        sw->LoadInGameMenu();
        Input::beginFrame();
        w.step(1.0f / 60);
        sw->CloseInGameMenu();
        Input::beginFrame();
        w.step(1.0f / 60);
    }
    MainMenu::ClearAllData();
}
BENCHMARK(BM_InGameMenuOpenAndClose)->Unit(benchmark::kMicrosecond);

}  // namespace
