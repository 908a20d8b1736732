/*
 * Turns JSON documents into typed data assets and back, guided by a registry of types. add stores
 * a type with a describe callback, which runs at the first lookup and fills in the field list.
 * load answers from a cache of shared assets or reads the file and hands it to parse, which
 * creates the object and sets its fields; serialize walks the same list the other way. Types and
 * cache share one recursive lock, which load releases while it reads and parses.
 */
#include "engine/io/data_asset.h"

#include <map>
#include <mutex>

#include "engine/io/assets.h"

namespace ph {

namespace {

// describe runs at most once, and described tells whether it has been started.
struct Entry {
    DataTypeInfo info;
    DataAssets::Describe describe;
    bool described = false;
};

struct Registry {
    std::recursive_mutex lock;  // a description may look up another type
    // Owns the entries; the two type maps hold plain pointers to them. Each entry is allocated
    // separately and none is removed, so those pointers survive growth of the vector.
    std::vector<std::unique_ptr<Entry>> entries;
    std::map<std::string, Entry*, std::less<>> byName;
    std::map<std::type_index, Entry*> byId;
    std::map<std::string, std::shared_ptr<DataAsset>, std::less<>> loaded;
};

Registry& registry() {
    static Registry r;
    return r;
}

// Both findType overloads call this with the registry locked. A null entry, meaning an unknown
// type, passes through as null.
const DataTypeInfo* described(Entry* e) {
    if (!e) return nullptr;
    if (!e->described) {
        // Set before the call, so a description that looks up its own type gets the info as filled
        // so far instead of recursing without end.
        e->described = true;
        e->describe(e->info);
    }
    return &e->info;
}

// Data assets hold values only: a reference to a scene object has nothing to
// resolve against.
class Sink final : public FieldSink {
public:
    explicit Sink(std::string where) : where_(std::move(where)) {}
    // Throws, so the first bad value ends the parse and no half-filled asset is returned.
    void error(const std::string& message) override { throw DataAssetError(where_ + ": " + message); }
    void deferRef(const std::string&, std::function<void(GameObject*)>) override {
        error("a data asset cannot refer to scene objects");
    }

private:
    std::string where_;
};

}  // namespace

const std::string& DataAsset::typeName() const {
    static const std::string unknown = "?";
    // typeid(*this) gives the dynamic type, so a derived asset finds its own entry. The fallback
    // is static because a reference is returned.
    const DataTypeInfo* t = DataAssets::findType(typeid(*this));
    return t ? t->name : unknown;
}

const DataFieldInfo* DataTypeInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

bool DataAssets::add(std::string name, std::type_index id, std::function<std::unique_ptr<DataAsset>()> create,
                     Describe describe) {
    auto& r = registry();
    std::lock_guard g(r.lock);
    // A name already taken leaves the registry as it was. An id is not checked: registered again
    // under a second name, it is looked up as the newer entry.
    if (r.byName.count(name)) return false;
    auto e = std::make_unique<Entry>();
    e->info.name = name;
    e->info.id = id;
    e->info.create = std::move(create);
    e->describe = std::move(describe);
    // Both maps take the raw pointer before the move below empties e.
    r.byName[name] = e.get();
    r.byId[id] = e.get();
    r.entries.push_back(std::move(e));
    return true;
}

const DataTypeInfo* DataAssets::findType(std::string_view name) {
    auto& r = registry();
    std::lock_guard g(r.lock);
    auto it = r.byName.find(name);
    return described(it == r.byName.end() ? nullptr : it->second);
}

const DataTypeInfo* DataAssets::findType(std::type_index id) {
    auto& r = registry();
    std::lock_guard g(r.lock);
    auto it = r.byId.find(id);
    return described(it == r.byId.end() ? nullptr : it->second);
}

std::string DataAssets::expectedName(std::type_index id) {
    const DataTypeInfo* t = findType(id);
    return t ? t->name : id.name();
}

std::unique_ptr<DataAsset> DataAssets::parse(const json& doc, const std::string& file) {
    if (!doc.is_object()) throw DataAssetError(file + ": expected an object with a \"type\"");
    // contains() has to come first: indexing a const document with an absent key is undefined.
    if (!doc.contains("type") || !doc["type"].is_string())
        throw DataAssetError(file + ": type: each data asset names its \"type\"");
    std::string type = doc["type"].get<std::string>();
    const DataTypeInfo* ti = findType(type);
    if (!ti) throw DataAssetError(file + ": type: unknown data asset type \"" + type + "\"");
    std::unique_ptr<DataAsset> asset = ti->create();
    for (auto& [key, value] : doc.items()) {
        // These two keys belong to the document, not to the asset, so they skip the unknown-field
        // check.
        if (key == "type" || key == "comment") continue;
        const DataFieldInfo* f = ti->field(key);
        if (!f) throw DataAssetError(file + ": " + type + "." + key + ": unknown field");
        Sink sink(file + ": " + type + "." + key);
        f->set(*asset, value, sink);
    }
    // Runs after the values are set, so a wrong or unknown field is reported before a missing one.
    // A field that is not required keeps what create() gave it.
    for (const DataFieldInfo& f : ti->fields)
        if (f.required && !doc.contains(f.name))
            throw DataAssetError(file + ": " + type + "." + f.name + ": missing field");
    return asset;
}

std::shared_ptr<DataAsset> DataAssets::load(const std::string& name) {
    auto& r = registry();
    {
        std::lock_guard g(r.lock);
        if (auto it = r.loaded.find(name); it != r.loaded.end()) return it->second;
    }
    // Names come from code, but a name still never reaches outside assets/data.
    if (!Assets::isPlainName(name)) throw DataAssetError(fileOf(name) + ": not a data asset name");
    json doc;
    try {
        doc = Assets::readJson(fileOf(name));
    } catch (const AssetError& e) {
        // Rethrown with the same text, so a caller of load can catch faults of file, syntax and
        // fields as one type. Nothing is cached on failure; the next call reads again.
        throw DataAssetError(e.what());
    }
    std::shared_ptr<DataAsset> asset = parse(doc, fileOf(name));
    // Named before it is stored, as other threads can get the asset once it is in the map.
    asset->name = name;
    std::lock_guard g(r.lock);
    // Two threads may have read it at once: the first one stored wins.
    auto [it, inserted] = r.loaded.emplace(name, asset);
    // Callers asking for one name share one object, so a change made through the pointer is seen
    // by the other holders.
    return it->second;
}

json DataAssets::serialize(const DataAsset& asset) {
    const DataTypeInfo* ti = findType(typeid(asset));
    // An unregistered type gives a JSON null, not an error.
    if (!ti) return nullptr;
    json j;
    j["type"] = ti->name;
    for (const DataFieldInfo& f : ti->fields) j[f.name] = f.get(asset);
    return j;
}

int DataAssets::unloadUnused() {
    auto& r = registry();
    std::lock_guard g(r.lock);
    int n = 0;
    for (auto it = r.loaded.begin(); it != r.loaded.end();) {
        // A count of 1 means the cache is the sole owner. The lock keeps load from handing out
        // another reference between this test and the erase.
        if (it->second.use_count() == 1) {
            it = r.loaded.erase(it);
            ++n;
        } else {
            ++it;
        }
    }
    return n;
}

}  // namespace ph
