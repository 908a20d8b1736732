#include "engine/io/assets.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include <vector>

namespace ph {

namespace {
#ifndef PLAYHOUSE_SOURCE_ASSETS
#define PLAYHOUSE_SOURCE_ASSETS "assets"
#endif
#ifndef PLAYHOUSE_BUILD_ASSETS
#define PLAYHOUSE_BUILD_ASSETS "build/assets"
#endif

struct Store {
    std::mutex lock;
    std::string source = PLAYHOUSE_SOURCE_ASSETS;
    std::string build = PLAYHOUSE_BUILD_ASSETS;
    bool manifestRead = false, manifestOk = false;
    std::map<std::string, Sprite, std::less<>> sprites;
    std::map<std::string, float, std::less<>> soundLengths;
};

Store& store() {
    static Store s;
    return s;
}

std::atomic<unsigned> g_spriteGeneration{1};

void readManifest(Store& s) {
    if (s.manifestRead) return;
    s.manifestRead = true;
    std::ifstream in(s.build + "/art/manifest.json");
    if (!in) return;
    try {
        nlohmann::json j = nlohmann::json::parse(in);
        for (auto& [name, v] : j.items()) {
            Sprite sp;
            sp.name = name;
            sp.width = v.at("w").get<float>();
            sp.height = v.at("h").get<float>();
            if (v.contains("pivot")) sp.pivot = {v["pivot"][0].get<float>(), v["pivot"][1].get<float>()};
            s.sprites[name] = sp;
        }
        s.manifestOk = true;
    } catch (const std::exception&) {
        s.sprites.clear();
    }
}

// Length of a PCM WAV file from its header, so that silent runs still know
// how long a sound plays.
float wavLength(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    char riff[12];
    if (!in.read(riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) return 0;
    unsigned byteRate = 0;
    while (in) {
        char id[4];
        unsigned size = 0;
        if (!in.read(id, 4) || !in.read(reinterpret_cast<char*>(&size), 4)) break;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            std::string fmt(size, '\0');
            if (!in.read(fmt.data(), size) || size < 16) return 0;
            std::memcpy(&byteRate, fmt.data() + 8, 4);
        } else if (std::memcmp(id, "data", 4) == 0) {
            return byteRate ? static_cast<float>(size) / static_cast<float>(byteRate) : 0;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return 0;
}
}  // namespace

std::string Assets::sourceDir() {
    std::lock_guard g(store().lock);
    return store().source;
}

std::string Assets::buildDir() {
    std::lock_guard g(store().lock);
    return store().build;
}

void Assets::setDirs(std::string source, std::string build) {
    auto& s = store();
    std::lock_guard g(s.lock);
    s.source = std::move(source);
    s.build = std::move(build);
    s.manifestRead = false;
    s.sprites.clear();
    s.soundLengths.clear();
    g_spriteGeneration.fetch_add(1, std::memory_order_release);
}

unsigned Assets::spriteGeneration() { return g_spriteGeneration.load(std::memory_order_acquire); }

const Sprite* Assets::sprite(const std::string& name) {
    auto& s = store();
    std::lock_guard g(s.lock);
    readManifest(s);
    auto it = s.sprites.find(name);
    return it == s.sprites.end() ? nullptr : &it->second;
}

bool Assets::haveArt() {
    auto& s = store();
    std::lock_guard g(s.lock);
    readManifest(s);
    return s.manifestOk;
}

std::string Assets::spriteFile(const std::string& name) { return buildDir() + "/art/" + name + ".png"; }

std::string Assets::soundFile(const std::string& name) { return buildDir() + "/sounds/" + name + ".wav"; }

float Assets::soundLength(const std::string& name) {
    auto& s = store();
    {
        std::lock_guard g(s.lock);
        auto it = s.soundLengths.find(name);
        if (it != s.soundLengths.end()) return it->second;
    }
    float len = wavLength(soundFile(name));
    std::lock_guard g(s.lock);
    s.soundLengths[name] = len;
    return len;
}

bool Assets::exists(const std::string& relativePath) {
    std::ifstream in(sourceDir() + "/" + relativePath);
    return static_cast<bool>(in);
}

std::string Assets::readText(const std::string& relativePath) {
    std::string path = sourceDir() + "/" + relativePath;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw AssetError(relativePath + ": cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

nlohmann::json Assets::parseJson(const std::string& text, const std::string& relativePath) {
    try {
        return nlohmann::json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const nlohmann::json::parse_error& e) {
        throw AssetError(relativePath + ": not valid JSON (" + e.what() + ")");
    }
}

nlohmann::json Assets::readJson(const std::string& relativePath) {
    return parseJson(readText(relativePath), relativePath);
}

namespace {
std::vector<std::function<int()>>& unloaders() {
    static std::vector<std::function<int()>> list;
    return list;
}
}  // namespace

void Assets::addUnloader(std::function<int()> unloader) { unloaders().push_back(std::move(unloader)); }

int Assets::unloadUnusedAssets() {
    int freed = 0;
    for (auto& u : unloaders()) freed += u();
    return freed;
}

}  // namespace ph
