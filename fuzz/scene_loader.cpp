// The scene and template loader on any file text: the input is written as a
// scene and as a template beside the game's own templates and data assets,
// then each is loaded into a fresh world that runs a few frames. A load error
// is a fine answer; only a crash, a leak or an escaping exception is not.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "fuzz_support.h"
#include "engine/io/assets.h"
#include "engine/scene/scene.h"
#include "engine/core/world.h"

namespace fs = std::filesystem;

namespace {

fs::path g_assets;

void setUp() {
    g_assets = fuzz::scratch() / "assets";
    const fs::path game = PLAYHOUSE_SOURCE_ASSETS;
    fs::create_directories(g_assets / "scenes");
    fs::create_directories(g_assets / "templates");
    // The game's templates one by one (the input joins them), the rest whole.
    for (const auto& e : fs::directory_iterator(game / "templates"))
        fs::create_symlink(e.path(), g_assets / "templates" / e.path().filename());
    for (const auto& e : fs::directory_iterator(game))
        if (e.path().filename() != "scenes" && e.path().filename() != "templates")
            fs::create_symlink(e.path(), g_assets / e.path().filename());
    ph::Assets::setDirs(g_assets.string(), PLAYHOUSE_BUILD_ASSETS);
}

void play(ph::World& world) {
    for (int i = 0; i < 3; ++i) world.step(1.0f / 60);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzz::writeFile(g_assets / "scenes" / "Fuzzed.json", text);
    fuzz::writeFile(g_assets / "templates" / "Fuzzed.json", text);
    {
        ph::World world;
        try {
            ph::SceneLoader::loadScene("Fuzzed");
            play(world);
        } catch (const ph::LoadError&) {
        }
    }
    {
        ph::World world;
        try {
            ph::SceneLoader::instantiateTemplate("Fuzzed");
            play(world);
        } catch (const ph::LoadError&) {
        }
    }
    return 0;
}
