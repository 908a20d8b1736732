/*
 * Finds the game's files in two folders and keeps what it has learnt about baked pictures and
 * sounds. One mutex-guarded store holds the folders, the sprite table and the sound lengths; the
 * table is filled from the manifest by the first sprite, haveArt or artProblem call, a length is
 * measured on its first request. setDirs drops all of this and raises the sprite generation.
 * Documents go another way: readText checks the name and reads the text, then parseJson builds the
 * value through BoundedReader, which turns faults into an AssetError saying where they lie.
 */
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
// Fallbacks for a build that defines no folders; being relative, they depend on the directory the
// process runs in.
#define PLAYHOUSE_SOURCE_ASSETS "assets"
#endif
#ifndef PLAYHOUSE_BUILD_ASSETS
#define PLAYHOUSE_BUILD_ASSETS "build/assets"
#endif

// The mutex is not recursive: code holding it must not call sourceDir, buildDir, spriteFile or
// soundFile, which lock it again.
struct Store {
    std::mutex lock;
    std::string source = PLAYHOUSE_SOURCE_ASSETS;
    std::string build = PLAYHOUSE_BUILD_ASSETS;
    // manifestRead records an attempt, manifestOk its success. Read but not ok, with
    // manifestProblem empty, means no manifest could be opened.
    bool manifestRead = false, manifestOk = false;
    std::string manifestProblem;  // why a manifest that is there could not be used
    std::map<std::string, Sprite, std::less<>> sprites;
    std::map<std::string, float, std::less<>> soundLengths;
};

Store& store() {
    static Store s;
    return s;
}

// Starts at 1, so a kept copy that begins at 0 counts as stale until it is first refreshed.
std::atomic<unsigned> g_spriteGeneration{1};

// Call with s.lock held. Parsing under the lock is possible because parseJson does not touch the
// store.
void readManifest(Store& s) {
    if (s.manifestRead) return;
    // Set before the attempt, so a missing or damaged manifest is not opened again on each lookup;
    // setDirs allows a new try.
    s.manifestRead = true;
    s.manifestOk = false;  // also after a change of folders
    s.manifestProblem.clear();
    const std::string file = s.build + "/art/manifest.json";
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    try {
        nlohmann::json j = Assets::parseJson(text.str(), file);
        if (!j.is_object()) throw AssetError(file + ": expected an object of pictures by name");
        for (auto& [name, v] : j.items()) {
            auto number = [&](const nlohmann::json& n, const char* field) {
                if (!n.is_number()) throw AssetError(file + ": " + name + ": " + field + ": expected a number");
                return n.get<float>();
            };
            if (!v.is_object() || !v.contains("w") || !v.contains("h"))
                throw AssetError(file + ": " + name + ": expected {\"w\", \"h\", \"pivot\"}");
            Sprite sp;
            sp.name = name;
            sp.width = number(v["w"], "w");
            sp.height = number(v["h"], "h");
            // An entry without a pivot keeps the default of Sprite, the centre (0.5, 0.5).
            if (v.contains("pivot")) {
                const nlohmann::json& p = v["pivot"];
                if (!p.is_array() || p.size() != 2) throw AssetError(file + ": " + name + ": pivot: expected [x, y]");
                sp.pivot = {number(p[0], "pivot"), number(p[1], "pivot")};
            }
            s.sprites[name] = sp;
        }
        s.manifestOk = true;
    } catch (const AssetError& e) {
        // Every picture would be unknown: kept so the game can say why.
        s.sprites.clear();
        s.manifestProblem = e.what();
    }
}

// Builds documents as the library would, but refuses nesting beyond a fixed
// depth (the library itself has no limit, and deep documents overflow the
// stack of everything that walks them), and says where a fault is: the
// enclosing objects' "name"s, and the key (after its object's "type").
class BoundedReader {
public:
    using Json = nlohmann::json;
    // The file name is held by reference and must outlive the reader. The true lets the library's
    // builder throw on its own errors.
    BoundedReader(Json& root, const std::string& file) : dom_(root, true), file_(file) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) { return dom_.number_float(v, s); }
    bool binary(Json::binary_t& v) { return dom_.binary(v); }
    bool string(Json::string_t& v) {
        // Looks at the innermost frame, so a string inside an array never passes for the name or
        // type of the object around it.
        if (!frames_.empty() && frames_.back().object) {
            Frame& f = frames_.back();
            if (f.key == "name") f.name = v;
            if (f.key == "type") f.type = v;
        }
        return dom_.string(v);
    }
    bool key(Json::string_t& k) {
        frames_.back().key = k;
        return dom_.key(k);
    }
    // The frame is pushed before the library builds the container: at the depth limit open()
    // throws and the level is never created.
    bool start_object(std::size_t n) { return open(true), dom_.start_object(n); }
    bool start_array(std::size_t n) { return open(false), dom_.start_array(n); }
    bool end_object() { return frames_.pop_back(), dom_.end_object(); }
    bool end_array() { return frames_.pop_back(), dom_.end_array(); }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& ex) {
        std::string reason = ex.what();
        // Cuts the library's prefix: "[json.exception.parse_error.101] parse error at ..." becomes
        // "parse error at ...". Text without that prefix is left whole.
        if (size_t close = reason.find("] "); reason.rfind("[json.exception.", 0) == 0 && close != std::string::npos)
            reason = reason.substr(close + 2);
        // The text read so far may be a secret (build settings): not repeated.
        if (size_t last = reason.find("; last read:"); last != std::string::npos) reason.resize(last);
        fail("not valid JSON (" + reason + ")");
        return false;
    }

private:
    // One container that is open at this moment, outermost first in frames_. An array's frame
    // keeps its three strings empty.
    struct Frame {
        bool object;
        std::string key, name, type;
    };
    static constexpr size_t kMaxDepth = 512;

    void open(bool object) {
        // The test comes before the push: with 511 frames open the 512th level is still accepted,
        // with 512 open the next one fails.
        if (frames_.size() >= kMaxDepth)
            fail("nested more than " + std::to_string(kMaxDepth) + " levels deep");
        frames_.push_back({object, {}, {}, {}});
    }
    // Names are joined from the outside in, while the field comes from the innermost object that
    // has a key. With objects named "Level" and "Cup" open, the inner one of type "Image" and at
    // key "w", the message begins "file: Level/Cup: Image.w: ". A name or type that follows the
    // fault in the text is not known yet and is left out.
    [[noreturn]] void fail(const std::string& message) const {
        std::string object, field;
        for (const Frame& f : frames_) {
            if (!f.name.empty()) object += (object.empty() ? "" : "/") + f.name;
        }
        for (auto it = frames_.rbegin(); it != frames_.rend(); ++it)
            if (it->object && !it->key.empty()) {
                // A fault at the "type" key itself is reported as plain "type", without a type in
                // front.
                field = it->type.empty() || it->key == "type" ? it->key : it->type + "." + it->key;
                break;
            }
        std::string where = file_;
        if (!object.empty()) where += ": " + object;
        if (!field.empty()) where += ": " + field;
        throw AssetError(where + ": " + message);
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    const std::string& file_;
    std::vector<Frame> frames_;
};
// Length of a PCM WAV file from its header, so that silent runs still know
// how long a sound plays.
float wavLength(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    char riff[12];
    if (!in.read(riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) return 0;
    // Stays 0 until a "fmt " chunk is read; a "data" chunk met before that gives length 0.
    unsigned byteRate = 0;
    while (in) {
        char id[4];
        unsigned size = 0;
        if (!in.read(id, 4) || !in.read(reinterpret_cast<char*>(&size), 4)) break;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            std::string fmt(size, '\0');
            if (!in.read(fmt.data(), size) || size < 16) return 0;
            // The byte rate sits 8 bytes into the format chunk, after format tag, channel count
            // and sample rate; hence the minimum size of 16 is checked first.
            std::memcpy(&byteRate, fmt.data() + 8, 4);
        } else if (std::memcmp(id, "data", 4) == 0) {
            // Bytes of sound divided by bytes per second: 88200 / 44100 gives 2 seconds. The
            // samples themselves are not read.
            return byteRate ? static_cast<float>(size) / static_cast<float>(byteRate) : 0;
        } else {
            // RIFF chunks are padded to an even length: a chunk of 5 bytes is skipped as 6, or the
            // next id would be read one byte early.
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
    // manifestOk and manifestProblem may keep old values here, since readManifest resets both
    // before they are returned.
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
    // Points into the map, whose nodes stay in place when others are added; it is valid until
    // setDirs clears the table.
    return it == s.sprites.end() ? nullptr : &it->second;
}

bool Assets::haveArt() {
    auto& s = store();
    std::lock_guard g(s.lock);
    readManifest(s);
    return s.manifestOk;
}

std::string Assets::artProblem() {
    auto& s = store();
    std::lock_guard g(s.lock);
    readManifest(s);
    return s.manifestProblem;
}

std::string Assets::spriteFile(const std::string& name) { return buildDir() + "/art/" + name + ".png"; }

std::string Assets::soundFile(const std::string& name) { return buildDir() + "/sounds/" + name + ".wav"; }

float Assets::soundLength(const std::string& name) {
    auto& s = store();
    {
        // The lock ends with this block because soundFile takes it again through buildDir. Two
        // threads may therefore measure the same file at once, and the later store simply
        // overwrites the earlier.
        std::lock_guard g(s.lock);
        auto it = s.soundLengths.find(name);
        if (it != s.soundLengths.end()) return it->second;
    }
    float len = wavLength(soundFile(name));
    std::lock_guard g(s.lock);
    // A length of 0 for a missing or unreadable file is kept too, so a sound added later is not
    // noticed before setDirs.
    s.soundLengths[name] = len;
    return len;
}

bool Assets::isPlainName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    size_t start = 0;
    // Checks one part per turn: "a/b" yields "a" and "b" and passes, "a//b" yields an empty second
    // part and fails. Dots within a longer part, as in "Level.json", are allowed.
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part)
            if (c == '\\' || c == '\0') return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

bool Assets::exists(const std::string& relativePath) {
    // An unacceptable name is just reported as absent here, while readText throws for it.
    if (!isPlainName(relativePath)) return false;
    std::ifstream in(sourceDir() + "/" + relativePath);
    return static_cast<bool>(in);
}

std::string Assets::readText(const std::string& relativePath) {
    // Names come from scene files and the command line: none reaches outside assets/.
    if (!isPlainName(relativePath)) throw AssetError(relativePath + ": names a file outside the assets folder");
    std::string path = sourceDir() + "/" + relativePath;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw AssetError(relativePath + ": cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

nlohmann::json Assets::parseJson(const std::string& text, const std::string& relativePath) {
    nlohmann::json root;
    BoundedReader reader(root, relativePath);
    // The result can be ignored because a syntax fault leaves by exception. Strict parsing also
    // rejects text after the document; comments in the text are skipped.
    nlohmann::json::sax_parse(text, &reader, nlohmann::json::input_format_t::json, /*strict=*/true,
                              /*ignore_comments=*/true);
    return root;
}

nlohmann::json Assets::readJson(const std::string& relativePath) {
    return parseJson(readText(relativePath), relativePath);
}

namespace {
// A static inside a function exists from its first use, so addUnloader also works while other
// files' globals are still being initialised.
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
