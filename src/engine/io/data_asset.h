// Data assets: plain records of values the build carries, each a JSON file
// assets/data/NAME.json loaded by its name.
//
//   { "type": "StudioCard", "contact": "...", "title": "...", ... }
//
// "type" names a record type described with PH_DATA_ASSET and registered with
// registerDataAsset; every other key is one of its fields, read with the same
// codecs the scene files use:
//
//   PH_DATA_ASSET(StudioCard) {
//       t.field("contact", &StudioCard::contact);
//       t.optionalField("title", &StudioCard::title);
//   }
//
// A field registered with field() must be present; optionalField() keeps its
// default when absent. An unknown key, a missing field, a value of the wrong
// kind or another type than the one asked for throws DataAssetError naming the
// file and the field. Loaded assets are shared by name until unloaded; loading
// may happen on any thread.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/reflect.h"

namespace ph {

struct DataAssetError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class DataAsset {
public:
    virtual ~DataAsset() = default;
    std::string name;  // the name it was loaded by ("" when read from a document)
    const std::string& typeName() const;
};

struct DataFieldInfo {
    std::string name;
    bool required = true;
    std::function<json(const DataAsset&)> get;
    std::function<void(DataAsset&, const json&, FieldSink&)> set;
};

struct DataTypeInfo {
    std::string name;
    std::type_index id = typeid(void);
    std::function<std::unique_ptr<DataAsset>()> create;
    std::vector<DataFieldInfo> fields;
    const DataFieldInfo* field(std::string_view n) const;
};

template <class D>
class DataTypeBuilder {
public:
    explicit DataTypeBuilder(DataTypeInfo& info) : info_(info) {}

    template <class F, class B>
    DataTypeBuilder& field(std::string name, F B::*member) {
        return add(std::move(name), member, true);
    }
    template <class F, class B>
    DataTypeBuilder& optionalField(std::string name, F B::*member) {
        return add(std::move(name), member, false);
    }

private:
    template <class F, class B>
    DataTypeBuilder& add(std::string name, F B::*member, bool required) {
        static_assert(std::is_base_of_v<B, D>);
        info_.fields.push_back(
            {std::move(name), required,
             [member](const DataAsset& a) { return Codec<F>::write(static_cast<const D&>(a).*member); },
             [member](DataAsset& a, const json& j, FieldSink& s) { Codec<F>::read(j, static_cast<D&>(a).*member, s); }});
        return *this;
    }
    DataTypeInfo& info_;
};

class DataAssets {
public:
    using Describe = std::function<void(DataTypeInfo&)>;
    static bool add(std::string name, std::type_index id, std::function<std::unique_ptr<DataAsset>()> create,
                    Describe describe);
    static const DataTypeInfo* findType(std::string_view name);
    static const DataTypeInfo* findType(std::type_index id);

    // "data/" + name + ".json", read once and shared until unloaded.
    static std::shared_ptr<DataAsset> load(const std::string& name);
    template <class T>
    static std::shared_ptr<T> load(const std::string& name) {
        std::shared_ptr<DataAsset> a = load(name);
        auto typed = std::dynamic_pointer_cast<T>(a);
        if (!typed) throw DataAssetError(fileOf(name) + ": type: is \"" + a->typeName() + "\", not the \"" +
                                         expectedName(typeid(T)) + "\" asked for");
        return typed;
    }
    // A record from a document already in memory (tests, tools); not cached.
    static std::unique_ptr<DataAsset> parse(const json& doc, const std::string& fileLabel);
    // The record as a document of the file format.
    static json serialize(const DataAsset& asset);
    // Drops the shared assets nobody else holds; returns how many went.
    static int unloadUnused();
    static std::string fileOf(const std::string& name) { return "data/" + name + ".json"; }

private:
    static std::string expectedName(std::type_index id);
};

// Registers T under `name`; its description is the PH_DATA_ASSET block for T.
// Registering a name again is ignored.
template <class T>
void registerDataAsset(std::string name) {
    DataAssets::add(std::move(name), typeid(T), [] { return std::unique_ptr<DataAsset>(new T()); },
                    [](DataTypeInfo& info) {
                        DataTypeBuilder<T> b(info);
                        phDescribeData(b);
                    });
}

}  // namespace ph

// Describes a data-asset type; the block that follows fills in `t`. The type
// is registered by name in the game's one list (ph::registerDataAsset<T>).
#define PH_DATA_ASSET(Type) void phDescribeData([[maybe_unused]] ::ph::DataTypeBuilder<Type>& t)
#define PH_DECLARE_DATA_ASSET(Type) void phDescribeData(::ph::DataTypeBuilder<Type>& t)
