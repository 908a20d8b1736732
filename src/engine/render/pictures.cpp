/*
 * Keeps decoded SDL surfaces by picture name for the whole process, in one Store behind a mutex.
 * get() fills the map on demand; holds and the names that live objects show decide what
 * unloadUnused() may free, while surfaces given to adopt() stay until drop() or clear(). outline()
 * traces a picture's alpha through get() and caches the result. A counter rises when stored
 * surfaces are freed, so users can tell that theirs are stale. The mutex is not recursive, so no
 * method here calls another locking one while holding it.
 */
#include "engine/render/pictures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <map>
#include <mutex>

#include "engine/core/outline.h"
#include "engine/io/assets.h"
#include "engine/render/sprite.h"
#include "engine/core/world.h"

namespace ph {

namespace {

struct Store {
    std::mutex lock;
    std::map<std::string, SDL_Surface*, std::less<>> decoded;  // null: the file is missing
    // Open holds per name. release() erases an entry that reaches zero, so being present at all
    // means held.
    std::map<std::string, int, std::less<>> holds;
    std::set<std::string, std::less<>> made;  // adopted: never decoded, never freed as unused
    // Traced outlines in picture pixels (y down), kept while the picture list holds.
    std::map<std::string, std::vector<Vec2>, std::less<>> outlines;
    // Sprite list generation the outlines were traced under; outline() empties them once it
    // differs.
    unsigned outlinesAt = 0;
    unsigned generation = 0;
    // Runs that never shut the graphics down (headless, tests) still let go.
    ~Store() {
        // After clear() the map is empty, so nothing is freed twice.
        for (auto& [name, surf] : decoded)
            if (surf) SDL_FreeSurface(surf);
    }
};

Store& store() {
    static Store s;
    return s;
}

// A picture whose alpha channel is fully opaque is kept without one, so it is
// copied rather than blended (the same pixels for a fraction of the work).
SDL_Surface* withoutOpaqueAlpha(SDL_Surface* surf) {
    // The scan below reads pixels as whole 32-bit values without locking, so other layouts are
    // handed back as they are.
    if (!surf || !surf->format->Amask || surf->format->BytesPerPixel != 4 || SDL_MUSTLOCK(surf)) return surf;
    const Uint32 amask = surf->format->Amask;
    for (int y = 0; y < surf->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surf->pixels) + y * surf->pitch);
        for (int x = 0; x < surf->w; ++x)
            if ((row[x] & amask) != amask) return surf;
    }
    // RGB888 still takes four bytes a pixel but has no alpha mask. If the conversion fails, the
    // original remains usable.
    SDL_Surface* opaque = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_RGB888, 0);
    if (!opaque) return surf;
    // The input is consumed here, so callers may go on only with the returned pointer.
    SDL_FreeSurface(surf);
    return opaque;
}

std::vector<Vec2> tracePixels(SDL_Surface* surf) {
    if (!surf || surf->w <= 0 || surf->h <= 0) return {};
    // RGBA32 fixes the byte order as R, G, B, A on either endianness, which is why alpha is byte x
    // * 4 + 3 below.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return {};
    std::vector<std::uint8_t> alpha(static_cast<size_t>(rgba->w) * rgba->h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are pitch bytes apart, which may be more than w * 4; the alpha buffer is packed, so
        // its stride is just the width.
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) alpha[static_cast<size_t>(y) * rgba->w + x] = row[x * 4 + 3];
    }
    SDL_UnlockSurface(rgba);
    std::vector<Vec2> out = traceOutline(alpha.data(), rgba->w, rgba->h, rgba->w);
    // Corners in picture pixels; the sprite's scale is applied by the caller.
    for (Vec2& p : out) p = {p.x / rgba->w, p.y / rgba->h};
    SDL_FreeSurface(rgba);
    return out;
}

}  // namespace

std::vector<Vec2> Pictures::outline(const std::string& name) {
    const Sprite* sprite = Assets::sprite(name);
    if (!sprite) return {};
    Store& s = store();
    std::vector<Vec2> unit;
    bool known = false;
    {
        std::lock_guard g(s.lock);
        // A new sprite list may put other pictures behind the same names, so every outline goes,
        // not just this one.
        if (s.outlinesAt != Assets::spriteGeneration()) {
            s.outlines.clear();
            s.outlinesAt = Assets::spriteGeneration();
        }
        auto it = s.outlines.find(name);
        if (it != s.outlines.end()) {
            unit = it->second;
            known = true;
        }
    }
    if (!known) {
        // get() takes the same lock, so the guard above must have ended before this call.
        unit = tracePixels(get(name));
        std::lock_guard g(s.lock);
        // An empty outline is stored too, so a missing or blank picture is not traced again on
        // each call.
        s.outlines[name] = unit;
    }
    // Fractions of the picture (y down) to units around the pivot (y up).
    std::vector<Vec2> local;
    local.reserve(unit.size());
    // With pivot (0.5, 0.5) and size 2 by 2, the fraction (0.75, 0.25) becomes (0.5, 0.5): right
    // of the pivot, and above it because 1 - p.y flips the axis.
    for (Vec2 p : unit)
        local.push_back({(p.x - sprite->pivot.x) * sprite->width, (1 - p.y - sprite->pivot.y) * sprite->height});
    return local;
}

SDL_Surface* Pictures::get(const std::string& name) {
    // Freeing unused assets frees decoded pictures too.
    static const bool unloads = (Assets::addUnloader([] {
                                     return World::exists() ? Pictures::unloadUnused(World::current()) : 0;
                                 }),
                                 true);
    (void)unloads;
    Store& s = store();
    {
        std::lock_guard g(s.lock);
        auto it = s.decoded.find(name);
        // A null entry is returned as well, so a missing file is not tried again while its entry
        // stays.
        if (it != s.decoded.end()) return it->second;
    }
    // Decoded outside the lock, so a background decode never stalls a frame.
    SDL_Surface* surf = withoutOpaqueAlpha(IMG_Load(Assets::spriteFile(name).c_str()));
    std::lock_guard g(s.lock);
    auto [it, inserted] = s.decoded.emplace(name, surf);
    // emplace() keeps the entry that is already there; the surplus surface is freed and both
    // threads get the same pointer.
    if (!inserted && surf) SDL_FreeSurface(surf);  // another thread was quicker
    return it->second;
}

void Pictures::prepareDecoder() {
    static const bool ready = (IMG_Init(IMG_INIT_PNG), true);
    (void)ready;
}

bool Pictures::isLoaded(const std::string& name) {
    Store& s = store();
    std::lock_guard g(s.lock);
    // True when get() would answer without decoding, which includes a name remembered as having no
    // file.
    return s.decoded.count(name) > 0;
}

std::vector<std::string> Pictures::loadedNames() {
    Store& s = store();
    std::lock_guard g(s.lock);
    std::vector<std::string> out;
    for (auto& [name, surf] : s.decoded) out.push_back(name);
    return out;
}

void Pictures::hold(const std::string& name) {
    Store& s = store();
    std::lock_guard g(s.lock);
    ++s.holds[name];
}

void Pictures::release(const std::string& name) {
    Store& s = store();
    std::lock_guard g(s.lock);
    auto it = s.holds.find(name);
    // Holds nest: after two hold() calls, one release() leaves a count of 1 and the picture stays.
    // Releasing a name without a hold does nothing.
    if (it != s.holds.end() && --it->second <= 0) s.holds.erase(it);
}

std::set<std::string> Pictures::namesInUse(World& world) {
    std::vector<std::string> names;
    for (GameObject* g : world.allObjects())
        for (auto& c : g->components()) c->picturesInUse(names);
    std::set<std::string> used;
    for (auto& n : names)
        if (!n.empty()) used.insert(std::move(n));
    return used;
}

int Pictures::unloadUnused(World& world) {
    // Gathered before locking, so components are asked for their names while the store is free.
    std::set<std::string> used = namesInUse(world);
    Store& s = store();
    std::lock_guard g(s.lock);
    int freed = 0;
    for (auto it = s.decoded.begin(); it != s.decoded.end();) {
        if (used.count(it->first) || s.holds.count(it->first) || s.made.count(it->first)) {
            ++it;
            continue;
        }
        // Null entries are erased but not counted; a later get() looks for the file again.
        if (it->second) {
            SDL_FreeSurface(it->second);
            ++freed;
        }
        it = s.decoded.erase(it);
    }
    // Renderers need to drop textures only if a surface really went.
    if (freed) ++s.generation;
    return freed;
}

unsigned Pictures::generation() {
    Store& s = store();
    std::lock_guard g(s.lock);
    return s.generation;
}

void Pictures::clear() {
    Store& s = store();
    std::lock_guard g(s.lock);
    for (auto& [name, surf] : s.decoded)
        if (surf) SDL_FreeSurface(surf);
    s.decoded.clear();
    s.made.clear();
    ++s.generation;
}

bool Pictures::adopt(const std::string& name, SDL_Surface* surface) {
    Store& s = store();
    std::lock_guard g(s.lock);
    // The surface is taken over even on refusal, so the caller must not touch it after false. A
    // name remembered as missing counts as in use.
    if (!surface || name.empty() || s.decoded.count(name)) {
        if (surface) SDL_FreeSurface(surface);
        return false;
    }
    s.decoded.emplace(name, surface);
    s.made.insert(name);
    return true;
}

void Pictures::drop(const std::string& name) {
    Store& s = store();
    std::lock_guard g(s.lock);
    // Only adopted names pass, so a picture decoded from a file is left alone.
    if (!s.made.erase(name)) return;
    auto it = s.decoded.find(name);
    if (it != s.decoded.end()) {
        if (it->second) SDL_FreeSurface(it->second);
        s.decoded.erase(it);
    }
    ++s.generation;  // renderers let go of its texture
}

}  // namespace ph
