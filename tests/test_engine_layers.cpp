// The engine stays a library of its own: it names nothing of the game, and a
// layer cannot include a layer above it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "engine/app/engine_types.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene.h"

namespace {

namespace fs = std::filesystem;

// Whatever the game told the engine at start-up: its component types as
// words, and its scenes, named layers and sorting layers as quoted strings
// (some are plain English words a comment may use).
std::set<std::string> gameNames() {
    std::set<std::string> engine(ph::engineComponentNames().begin(), ph::engineComponentNames().end());
    std::set<std::string> out;
    for (const ph::TypeInfo* t : ph::TypeRegistry::all())
        if (!engine.count(t->name) && t->name.rfind("Engine", 0) != 0) out.insert(t->name);
    for (const std::string& s : ph::SceneManager::sceneList()) out.insert('"' + s + '"');
    for (int i = 0; i < 32; ++i)
        if (std::string n = ph::Layers::layerToName(i); !n.empty() && i > ph::Layers::UI) out.insert('"' + n + '"');
    for (const std::string& n : ph::SortingLayers::names())
        if (n != "Default") out.insert('"' + n + '"');
    return out;
}

TEST(EngineLayers, EngineNamesNothingOfTheGame) {
    std::set<std::string> names = gameNames();
    ASSERT_GT(names.size(), 20u) << "the game's registration did not run";
    std::vector<std::string> hits;
    for (const auto& entry : fs::recursive_directory_iterator("src/engine")) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            static const std::regex word("\"[^\"]*\"|[A-Za-z_][A-Za-z0-9_]*");
            for (auto it = std::sregex_iterator(line.begin(), line.end(), word); it != std::sregex_iterator(); ++it)
                if (names.count(it->str())) hits.push_back(entry.path().string() + ":" + std::to_string(n) + ": " + it->str());
        }
    }
    EXPECT_TRUE(hits.empty()) << ::testing::PrintToString(hits);
}

}  // namespace
