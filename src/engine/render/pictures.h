// Decoded pictures, shared by every renderer and by background scene loads.
//
// A picture is decoded from its baked PNG the first time something asks for
// it, on whatever thread asks: background loads decode the pictures of the
// scene they prepare, so activating the scene finds them ready. Decoded
// pictures stay until unloadUnused() lets go of those no live object shows
// and no pending load holds; asking again decodes them again.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/core/math.h"

struct SDL_Surface;

namespace ph {

class World;

class Pictures {
public:
    // The decoded picture, decoding it now if needed; null when it has no
    // file. A picture without a transparent pixel comes without an alpha
    // channel, which tells renderers to copy it rather than blend it. Any thread. The surface stays valid until unloadUnused() or
    // clear() on the main thread.
    static SDL_Surface* get(const std::string& name);
    static bool isLoaded(const std::string& name);
    // Readies the decoder; call on the main thread before decoding elsewhere.
    static void prepareDecoder();
    static std::vector<std::string> loadedNames();

    // A pending load keeps what it decoded until it is activated or dropped.
    static void hold(const std::string& name);
    static void release(const std::string& name);

    // Frees every decoded picture that no live sprite renderer or image of
    // the world names and nothing holds. Returns how many went. Main thread.
    static int unloadUnused(World& world);
    // Every picture name a live object of the world shows.
    static std::set<std::string> namesInUse(World& world);
    // Changes whenever pictures are freed, so renderers drop their textures.
    static unsigned generation();
    // Frees everything (graphics shutdown).
    static void clear();

    // The outline of what the picture draws (see engine/core/outline.h) in
    // the sprite's own units around its pivot, y up: traced once per picture
    // and kept. Empty for a picture without a file or without a drawn pixel.
    // Main thread.
    static std::vector<Vec2> outline(const std::string& name);

    // Pictures made while the game runs (a fetched icon), under a name of
    // their own. The store takes the surface and keeps it, shown or not,
    // until drop() or clear(): it cannot be decoded again. A name already in
    // use is refused (false, surface freed). Main thread.
    static bool adopt(const std::string& name, SDL_Surface* surface);
    static void drop(const std::string& name);
};

}  // namespace ph
