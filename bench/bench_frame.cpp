// What a frame costs: the draw of the house with the software renderer at
// 1920x1080 against a raw blit of the same pictures (the floor any draw pass
// can reach), one frame of logic as the kitchen fills with items, a headless
// screenshot, and the first frame of the start scene on a fresh data directory.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/draggable_item.h"
#include "core/drop_regions.h"
#include "game_statics.h"
#include "engine/app/app.h"
#include "engine/render/camera.h"
#include "engine/core/input.h"
#include "engine/render/pictures.h"
#include "engine/app/frame_renderer.h"
#include "engine/scene/scene.h"
#include "platform/services_setup.h"
#include "engine/core/world.h"
#include "engine/io/settings.h"
#include "engine/render/sprite.h"
#include "engine/render/text_layout.h"
#include "engine/render/visibility.h"
#include "engine/ui/ui.h"

namespace playhouse {
void installGameHooks();
}

using namespace ph;
namespace fs = std::filesystem;

namespace {

constexpr float kDt = 1.0f / 60;

// A software renderer on a 1920x1080 surface in the layout of a desktop
// window's (32-bit XRGB), as the window's software renderer draws into.
struct Target {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    Target(int w, int h) {
        std::string err;
        initGraphics(false, err);
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
        renderer = SDL_CreateSoftwareRenderer(surface);
    }
    ~Target() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
};

// The house as the window shows it first: the kitchen, one frame in.
void openKitchen(World& w) {
    resetGameStatics();
    Time::reset();
    Input::reset();
    SceneManager::loadSceneNow("GamePlay");
    Input::beginFrame();
    w.step(kDt);
}

void BM_DrawHouse(benchmark::State& state) {
    World w;
    openKitchen(w);
    Target t(1920, 1080);
    FrameRenderer drawer(t.renderer);
    drawer.draw(w);  // textures made once, as in the window
    SDL_RenderPresent(t.renderer);
    for (auto _ : state) {
        drawer.draw(w);
        SDL_RenderPresent(t.renderer);  // the software renderer draws its queue here
    }
    resetGameStatics();
}
BENCHMARK(BM_DrawHouse)->Unit(benchmark::kMillisecond);

// The same pictures at the same places with the same blend modes, straight
// through SDL: what a frame costs without any of the game's own work. The
// house's sprites, then the interface's pictures (its texts are left out).
void BM_DrawRawBlit(benchmark::State& state) {
    World w;
    openKitchen(w);
    Target t(1920, 1080);
    Camera* cam = Camera::main();
    const float H = static_cast<float>(w.screenHeight);
    const float k = H / (2 * cam->orthographicSize);
    Bounds view = cam->viewBounds();
    struct Blit {
        int layer, order;
        float z;
        SDL_Texture* tex;
        SDL_Rect dst;
    };
    std::vector<Blit> blits;
    std::map<std::string, SDL_Texture*> textures;
    auto textureOf = [&](const std::string& name) {
        SDL_Texture*& tex = textures[name];
        if (!tex) {
            SDL_Surface* surf = Pictures::get(name);
            if (!surf) return tex;
            tex = SDL_CreateTextureFromSurface(t.renderer, surf);
            // As the game draws them: pictures without an alpha channel copied, the rest blended.
            SDL_SetTextureBlendMode(tex, surf->format->Amask ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        }
        return tex;
    };
    auto px = [](float v) { return static_cast<int>(std::lround(v)); };
    for (SpriteRenderer* s : RenderRegistry::of(w).sprites) {
        const Sprite* p = s->picture();
        if (!s->isActiveAndEnabled() || !p || s->color.a <= 0.001f || !view.intersects(s->bounds())) continue;
        SDL_Texture* tex = textureOf(p->name);
        if (!tex) continue;
        Bounds b = s->bounds();
        Vec2 lo = cam->worldToScreenPoint({b.min.x, b.max.y, 0});
        SDL_Rect dst{px(lo.x), px(H - lo.y), px(b.size().x * k), px(b.size().y * k)};
        blits.push_back({s->sortingLayerIndex(), s->sortingOrder, s->transform().position().z, tex, dst});
    }
    std::stable_sort(blits.begin(), blits.end(), [](const Blit& a, const Blit& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.z > b.z;
    });
    for (Graphic* g : graphicsInDrawOrder()) {
        auto* img = dynamic_cast<Image*>(g);
        Bounds b = g->screenRect();
        if (!img || img->sprite.empty() || !b.valid || g->color.a <= 0.001f) continue;
        if (SDL_Texture* tex = textureOf(img->sprite))
            blits.push_back({0, 0, 0, tex, {px(b.min.x), px(H - b.max.y), px(b.size().x), px(b.size().y)}});
    }
    for (auto _ : state) {
        SDL_SetRenderDrawColor(t.renderer, 245, 232, 214, 255);
        SDL_RenderClear(t.renderer);
        for (const Blit& b : blits) SDL_RenderCopy(t.renderer, b.tex, nullptr, &b.dst);
        SDL_RenderPresent(t.renderer);
    }
    state.counters["pictures"] = static_cast<double>(blits.size());
    for (auto& [name, tex] : textures) SDL_DestroyTexture(tex);
    resetGameStatics();
}
BENCHMARK(BM_DrawRawBlit)->Unit(benchmark::kMillisecond);

// One frame of logic while a cup is carried across a kitchen holding the
// argument times its items, the copies strewn over the room.
void BM_LogicItems(benchmark::State& state) {
    World w;
    openKitchen(w);
    // The kitchen's things rest on its regions; each copy joins its original's.
    std::vector<GameObject*> originals;
    for (DraggableItem* d : w.resolvePath("Kitchen")->getComponentsInChildren<DraggableItem>())
        if (!d->transform().parent() || !d->transform().parent()->gameObject().getComponent<DraggableItem>())
            originals.push_back(&d->gameObject());
    Random::seed(5);
    for (int copy = 1; copy < state.range(0); ++copy)
        for (GameObject* g : originals) {
            GameObject* c = SceneLoader::instantiate(*g, g->transform().parent());
            c->transform().setPosition({Random::range(-900.0f, 900.0f), Random::range(-450.0f, 350.0f)});
        }
    Input::beginFrame();
    w.step(kDt);
    Input::setPointer({1160, 830}, true);
    Input::beginFrame();
    w.step(kDt);
    int i = 0;
    for (auto _ : state) {
        Input::setPointer({static_cast<float>(200 + (i++ % 1500)), 600}, true);
        Input::beginFrame();
        w.step(kDt);
    }
    state.counters["items"] = static_cast<double>(originals.size() * state.range(0));
    state.SetComplexityN(state.range(0));
    resetGameStatics();
}
BENCHMARK(BM_LogicItems)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_Screenshot(benchmark::State& state) {
    World w;
    openKitchen(w);
    std::string path = (fs::temp_directory_path() / ("playhouse-bench-" + std::to_string(::getpid()) + ".png")).string();
    std::string err;
    for (auto _ : state)
        if (!saveScreenshot(w, path, err)) state.SkipWithError(err.c_str());
    fs::remove(path);
    resetGameStatics();
}
BENCHMARK(BM_Screenshot)->Unit(benchmark::kMillisecond);

// A first run: nothing saved, no font or picture read yet; the agreement page
// is laid out and drawn once.
void BM_FirstFrameStart(benchmark::State& state) {
    playhouse::installGameHooks();
    Target t(1920, 1080);
    int run = 0;
    fs::path base = fs::temp_directory_path() / ("playhouse-bench-first-" + std::to_string(::getpid()));
    for (auto _ : state) {
        state.PauseTiming();
        closeFonts();
        Pictures::clear();
        fs::path dir = base / std::to_string(run++);
        AppOptions opt;
        opt.script = "bench";  // headless: no sound device
        opt.dataDir = dir.string();
        Time::reset();
        Input::reset();
        state.ResumeTiming();
        {
            World w;
            if (AppHooks::startup) AppHooks::startup(opt);
            SceneManager::loadSceneNow("Start");
            Input::beginFrame();
            w.beginStep(kDt);
            FrameRenderer drawer(t.renderer);
            drawer.draw(w);
            SDL_RenderPresent(t.renderer);
            w.endStep();
            state.PauseTiming();
            if (AppHooks::shutdown) AppHooks::shutdown();
            Settings::close();
        }
        state.ResumeTiming();
    }
    std::error_code ec;
    fs::remove_all(base, ec);
}
BENCHMARK(BM_FirstFrameStart)->Unit(benchmark::kMillisecond);

}  // namespace
