#include "engine/render/pictures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <map>
#include <mutex>

#include "engine/io/assets.h"
#include "engine/render/sprite.h"
#include "engine/core/world.h"

namespace ph {

namespace {

struct Store {
    std::mutex lock;
    std::map<std::string, SDL_Surface*, std::less<>> decoded;  // null: the file is missing
    std::map<std::string, int, std::less<>> holds;
    std::set<std::string, std::less<>> made;  // adopted: never decoded, never freed as unused
    unsigned generation = 0;
    // Runs that never shut the graphics down (headless, tests) still let go.
    ~Store() {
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
    if (!surf || !surf->format->Amask || surf->format->BytesPerPixel != 4 || SDL_MUSTLOCK(surf)) return surf;
    const Uint32 amask = surf->format->Amask;
    for (int y = 0; y < surf->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surf->pixels) + y * surf->pitch);
        for (int x = 0; x < surf->w; ++x)
            if ((row[x] & amask) != amask) return surf;
    }
    SDL_Surface* opaque = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_RGB888, 0);
    if (!opaque) return surf;
    SDL_FreeSurface(surf);
    return opaque;
}

}  // namespace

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
        if (it != s.decoded.end()) return it->second;
    }
    // Decoded outside the lock, so a background decode never stalls a frame.
    SDL_Surface* surf = withoutOpaqueAlpha(IMG_Load(Assets::spriteFile(name).c_str()));
    std::lock_guard g(s.lock);
    auto [it, inserted] = s.decoded.emplace(name, surf);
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
    std::set<std::string> used = namesInUse(world);
    Store& s = store();
    std::lock_guard g(s.lock);
    int freed = 0;
    for (auto it = s.decoded.begin(); it != s.decoded.end();) {
        if (used.count(it->first) || s.holds.count(it->first) || s.made.count(it->first)) {
            ++it;
            continue;
        }
        if (it->second) {
            SDL_FreeSurface(it->second);
            ++freed;
        }
        it = s.decoded.erase(it);
    }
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
    if (!s.made.erase(name)) return;
    auto it = s.decoded.find(name);
    if (it != s.decoded.end()) {
        if (it->second) SDL_FreeSurface(it->second);
        s.decoded.erase(it);
    }
    ++s.generation;  // renderers let go of its texture
}

}  // namespace ph
