// What the draw pass puts on screen: the start page, the menu and the house
// rooms pixel for pixel as the reference shots in tests/screens show them
// (several shots of one run share its renderer), opaque pictures blended again
// once faded, and pictures that only touch the view's edge left undecoded.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "game_binary.h"
#include "engine/render/camera.h"
#include "engine/render/pictures.h"
#include "engine/app/frame_renderer.h"
#include "engine/render/sprite.h"
#include "engine/core/world.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kReferences = fs::path(PLAYHOUSE_SOURCE_ASSETS).parent_path() / "tests/screens";

struct Pixels {
    int w = 0, h = 0;
    std::vector<Uint32> rgba;  // SDL_PIXELFORMAT_RGBA32
    Uint32 at(int x, int y) const { return rgba[static_cast<size_t>(y) * w + x]; }
};

Pixels load(const fs::path& file) {
    Pixels p;
    SDL_Surface* raw = IMG_Load(file.c_str());
    if (!raw) return p;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return p;
    p.w = s->w;
    p.h = s->h;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        p.rgba.insert(p.rgba.end(), row, row + s->w);
    }
    SDL_FreeSurface(s);
    return p;
}

// A rectangle left out of a comparison, in pixels from the top-left corner.
struct Skip {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool covers(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Empty when the two pictures match exactly (outside `skip`); otherwise how they differ.
std::string difference(const Pixels& got, const Pixels& want, Skip skip = {}) {
    if (got.w == 0) return "no picture written";
    if (got.w != want.w || got.h != want.h)
        return "size " + std::to_string(got.w) + "x" + std::to_string(got.h) + ", want " + std::to_string(want.w) +
               "x" + std::to_string(want.h);
    size_t wrong = 0, first = 0;
    for (size_t i = 0; i < got.rgba.size(); ++i)
        if (got.rgba[i] != want.rgba[i] && !skip.covers(static_cast<int>(i % got.w), static_cast<int>(i / got.w)) &&
            wrong++ == 0)
            first = i;
    if (!wrong) return "";
    return std::to_string(wrong) + " pixels differ, the first at (" + std::to_string(first % got.w) + ", " +
           std::to_string(first / got.w) + ")";
}

class Screenshots : public ::testing::Test {
protected:
    Screenshots() {
        dir = fs::temp_directory_path() / ("playhouse-screens-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    ~Screenshots() override {
        if (!HasFailure()) fs::remove_all(dir);  // kept to look at otherwise
    }
    int play(const std::string& scene, const std::string& script) {
        std::string text = script;
        for (size_t at; (at = text.find("DIR")) != std::string::npos;) text.replace(at, 3, dir.string());
        std::ofstream(dir / "script.txt") << text;
        fs::remove_all(dir / "data");  // every run is a first run
        std::string cmd = "'" + gameBinary() + "' --scene " + scene + " --script '" + (dir / "script.txt").string() +
                          "' --data-dir '" + (dir / "data").string() + "'";
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    fs::path dir;
};

TEST_F(Screenshots, ScenesDrawExactlyAsTheReferenceShots) {
    ASSERT_EQ(play("Start", "wait 1\nscreenshot DIR/start.png\n"), 0);
    // One run through the menu into the house and across its rooms: the
    // shots share one renderer while scenes and pictures come and go.
    const std::string pan = "press 1800 900\nmove 100 900 0.3\nrelease\n";
    ASSERT_EQ(play("MainMenu", "wait load\nwait 1\nscreenshot DIR/menu.png\ndump DIR/menu.json\n"
                               "tap @UI/Play\nwait 1\nscreenshot DIR/kitchen.png\n"
                               "press 1160 830\nmove 1400 700 0.3\nscreenshot DIR/carry.png\nrelease\nwait 1\n" +
                                   pan + "wait 3\nscreenshot DIR/living.png\n" + pan + pan + pan +
                                   "wait 3\nscreenshot DIR/bathroom.png\n"),
              0);
    // The menu's percentage shows how far the background load has come, which
    // depends on the machine's speed: its box is left out.
    const json menu = json::parse(std::ifstream(dir / "menu.json"));
    const json* percent = dumpObject(menu, "UI/Loading/Percent");
    ASSERT_NE(percent, nullptr);
    int px = static_cast<int>((*percent)["screen"][0].get<float>()),
        py = 1080 - static_cast<int>((*percent)["screen"][1].get<float>());
    const Skip label{px - 110, py - 45, px + 110, py + 45};
    for (const char* name : {"start", "menu", "kitchen", "carry", "living", "bathroom"}) {
        std::string file = std::string(name) + ".png";
        Pixels want = load(kReferences / file);
        ASSERT_GT(want.w, 0) << "no reference " << (kReferences / file);
        EXPECT_EQ(difference(load(dir / file), want, file == "menu.png" ? label : Skip{}), "")
            << file << " (written to " << dir << ")";
    }
}

// A picture without any transparency is copied rather than blended; faded, it
// must blend with what lies behind it again, and copy again once it is not.
TEST_F(Screenshots, AnOpaquePictureFadedBlendsWithTheBackground) {
    std::string err;
    ASSERT_TRUE(ph::initGraphics(false, err)) << err;
    ph::World world;
    ph::GameObject* cam = world.createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().setPosition({0, 0, -10});
    cam->addComponent<ph::Camera>()->backgroundColor = {0, 0, 0, 1};
    ph::GameObject* wall = world.createObject("Wall");
    wall->transform().setPosition({0, -540, 0});  // pivot at the bottom middle: fills the view
    auto* sprite = wall->addComponent<ph::SpriteRenderer>();
    sprite->sprite = "kitchen/wall";
    world.step(1.0f / 60);

    auto shoot = [&](float alpha, const std::string& name) {
        sprite->color.a = alpha;
        EXPECT_TRUE(ph::saveScreenshot(world, (dir / name).string(), err)) << err;
        return load(dir / name);
    };
    Pixels solid = shoot(1, "solid.png"), faded = shoot(0.5f, "faded.png"), again = shoot(1, "again.png");
    ASSERT_GT(solid.w, 0);
    ASSERT_EQ(faded.w, solid.w);
    for (auto [x, y] : {std::pair{960, 540}, std::pair{100, 100}, std::pair{1800, 900}}) {
        Uint32 s = solid.at(x, y), f = faded.at(x, y);
        for (int shift : {0, 8, 16}) {  // red, green, blue over black: half as bright
            int full = static_cast<int>((s >> shift) & 0xFF), half = static_cast<int>((f >> shift) & 0xFF);
            EXPECT_NEAR(half, full / 2, 2) << "at " << x << "," << y;
        }
    }
    EXPECT_EQ(difference(again, solid), "");
}

// Pictures only decode once they would show: one whose edge lies on the
// view's edge shows nothing, so it is not read.
TEST_F(Screenshots, APictureTouchingTheViewsEdgeIsNotDecoded) {
    std::string err;
    ASSERT_TRUE(ph::initGraphics(false, err)) << err;
    ph::Pictures::clear();
    ph::World world;
    ph::GameObject* cam = world.createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().setPosition({0, 0, -10});
    cam->addComponent<ph::Camera>();
    ph::GameObject* floor = world.createObject("Next Room's Floor");
    auto* sprite = floor->addComponent<ph::SpriteRenderer>();
    sprite->sprite = "bathroom/floor";  // 1920 wide, pivot at the bottom middle
    struct Case {
        float x;
        bool decoded;
    };
    for (Case c : {Case{1920, false}, Case{-1920, false}, Case{1919, true}}) {
        ph::Pictures::clear();
        floor->transform().setPosition({c.x, -540, 0});
        world.step(1.0f / 60);
        ASSERT_TRUE(ph::saveScreenshot(world, (dir / "edge.png").string(), err)) << err;
        EXPECT_EQ(ph::Pictures::isLoaded("bathroom/floor"), c.decoded) << "at x " << c.x;
    }
}

}  // namespace
