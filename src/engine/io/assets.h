// Where the game's files are and the pictures and sounds it knows by name.
// Scenes, templates and data are read from the source tree's assets/; baked
// pictures (PNG plus a manifest of sizes and pivots) and rendered sounds from
// the build tree.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "engine/core/math.h"

namespace ph {

// A baked picture: its size in world units and its pivot.
struct Sprite {
    std::string name;
    float width = 0, height = 0;  // world units (= baked pixels)
    Vec2 pivot{0.5f, 0.5f};       // fraction of the picture from its bottom-left corner
    // Local rectangle of the picture around the pivot.
    Vec2 localMin() const { return {-pivot.x * width, -pivot.y * height}; }
    Vec2 localMax() const { return {(1 - pivot.x) * width, (1 - pivot.y) * height}; }
};

struct AssetError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Assets {
public:
    static std::string sourceDir();  // .../assets
    static std::string buildDir();   // .../build/assets
    static void setDirs(std::string source, std::string build);

    // A baked picture by name ("kitchen/cup_empty"), or null when unknown.
    static const Sprite* sprite(const std::string& name);
    static std::string spriteFile(const std::string& name);
    // Changes whenever the picture list is dropped (new folders), so a kept
    // Sprite pointer is good while the generation it was read at holds.
    static unsigned spriteGeneration();
    // Whether the manifest could be read at all.
    static bool haveArt();
    // Why a manifest that is there is unusable (damaged, truncated), naming
    // the file; empty when it is fine or simply missing.
    static std::string artProblem();

    // A sound by name ("pick_1"): its file and length in seconds (0 when missing).
    static std::string soundFile(const std::string& name);
    static float soundLength(const std::string& name);

    // A JSON document under the source assets, e.g. "scenes/Level.json".
    // Throws AssetError naming the file on a missing or malformed document,
    // and on a path that would leave the assets folder (see isPlainName).
    static nlohmann::json readJson(const std::string& relativePath);
    // The two halves of readJson, for loaders that report progress between them.
    static std::string readText(const std::string& relativePath);
    // Any fault of the text (syntax, a number too big for a double, nesting
    // beyond 512 levels) is an AssetError naming the file and, as far as it
    // was read, the object ("name"s) and the field.
    static nlohmann::json parseJson(const std::string& text, const std::string& relativePath);
    static bool exists(const std::string& relativePath);
    // A relative path that stays inside its folder: no "..", ".", empty or
    // absolute parts, no backslashes or NULs.
    static bool isPlainName(const std::string& name);

    // Frees the pictures no live object of the current world shows and no
    // pending scene load holds (a scene switch does this by itself). Returns
    // how many were freed; freed pictures decode again when next shown.
    static int unloadUnusedAssets();
    // A cache of decoded assets (pictures) tells how to free what is unused.
    static void addUnloader(std::function<int()> unloader);
};

}  // namespace ph
