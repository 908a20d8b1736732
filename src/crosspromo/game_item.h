// One promoted game and the key-value record it is cached in.
//
// A widget with the identifier `id` owns two files directly in the data
// directory: "kvp_" + id + ".xml" (its record, one Save as XML) and
// "kvp_" + id + ".png" (its picture). Identifiers that could name a file
// elsewhere (path separators, "..", control characters) are refused with a
// CacheError, and so is any file that cannot be read as a record: the caller
// logs it and goes on without the record.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Zephlo {

// A cache file that cannot be used; the message names the file and what is wrong.
struct CacheError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A map that keeps its entries in the order they were first added.
template <class V>
class OrderedMap {
public:
    using Entry = std::pair<std::string, V>;

    const V* find(std::string_view key) const {
        for (const Entry& e : entries_)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // Overwrites an existing key in place, appends a new one.
    void set(std::string_view key, V value) {
        for (Entry& e : entries_)
            if (e.first == key) {
                e.second = std::move(value);
                return;
            }
        entries_.emplace_back(std::string(key), std::move(value));
    }
    const std::vector<Entry>& entries() const { return entries_; }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }
    bool operator==(const OrderedMap&) const = default;

private:
    std::vector<Entry> entries_;
};

// The whole content of one cache file.
class Save {
public:
    OrderedMap<int32_t> intDictionary;
    OrderedMap<float> floatDictionary;
    OrderedMap<std::string> stringDictionary;
    OrderedMap<bool> boolDictionary;

    // A fresh Save carries the seed entries; one read from a file holds
    // exactly the file's entries (see Utils::Deserialize).
    Save();
    static Save empty() { return Save(Unseeded{}); }
    bool operator==(const Save&) const = default;

private:
    struct Unseeded {};
    explicit Save(Unseeded) {}
};

// How a game is advertised: its pictures and their dates.
struct CrossMarketing {
    int32_t gameID = 0;
    std::string localIconURL;
    std::string serverIconURL;
    std::string dateUpdate;
    std::string bannerPriorityColumn;
    std::string serverBigBannerURL;
    std::string localBigBannerURL;
    std::string serverSmallBannerURL;
    std::string localSmallBannerURL;
    std::string updatedAt;
    bool operator==(const CrossMarketing&) const = default;
};

// How a game is identified and reached.
struct GamesID {
    int32_t gameID = 0;
    std::string schemeURL;
    std::string appID;
    int32_t typeUpdate = 0;
    float versionUpdate = 0;
    std::string storeURL;
    std::string bundleID;
    std::string interstitialList;
    std::string updatedAt;
    bool isInstalled = false;  // never stored
    bool operator==(const GamesID&) const = default;
};

class CrossPromoGameItem {
public:
    enum class CrossMarketingKeys {
        KEY_CM_GAME_ID = 0,
        KEY_LOCAL_ICON_URL,
        KEY_SERVER_ICON_URL,
        KEY_CM_DATE_UPDATE,
        KEY_BANNER_PRIORITY_COLUMN,
        KEY_SERVER_BIG_BANNER_URL,
        KEY_LOCAL_BIG_BANNER_URL,
        KEY_SERVER_SMALL_BANNER_URL,
        KEY_LOCAL_SMALL_BANNER_URL,
        KEY_CM_UPDATED_AT,
    };
    enum class GamesIDKeys {
        KEY_GID_GAME_ID = 0,
        KEY_URL_SCHEME,
        KEY_APP_ID,
        KEY_TYPE_UPDATE,
        KEY_VERSION_UPDATE,
        KEY_STORE_URL,
        KEY_BUNDLE_ID,
        KEY_INTERSTITIAL_LIST,
        KEY_GID_DATE_UPDATE,  // no field: never written or read
        KEY_GID_UPDATED_AT,
        KEY_IS_INSTALLED,  // never written or read
    };
    // The stored key text: the enumerator's name.
    static const char* keyName(CrossMarketingKeys key);
    static const char* keyName(GamesIDKeys key);

    CrossMarketing crossMarketingData;
    GamesID gamesIDData;

    CrossPromoGameItem() = default;
    // Every field from the slot under its key; defaults where a key is
    // missing. No slot: all defaults.
    explicit CrossPromoGameItem(const std::optional<Save>& slot);

    // Copies every field of `cm` but isInstalled; the three local paths
    // become the widget's own picture file.
    void SetData(const CrossPromoGameItem& cm, const std::string& uniqueID);
    // Writes the record file whole; throws CacheError when it cannot (the
    // record in memory is unchanged).
    void SaveData(const std::string& uniqueID) const;
    // Reads the record file; throws CacheError for a refused id, a missing
    // file or one that is not a record, leaving this record as it was.
    void LoadData(const std::string& uniqueID);
    bool ExistSaveData(const std::string& uniqueID) const;

    Save toSave() const;
    bool operator==(const CrossPromoGameItem&) const = default;
};

// Every stored field of a record half once, with its key, in the order it is
// written (table order). The cache format and the binary format both walk
// these, so readers and writers cannot disagree.
template <class F>
void visitFields(CrossMarketing& cm, F&& f) {
    using K = CrossPromoGameItem::CrossMarketingKeys;
    auto k = [](K key) { return CrossPromoGameItem::keyName(key); };
    f(k(K::KEY_CM_GAME_ID), cm.gameID);
    f(k(K::KEY_LOCAL_ICON_URL), cm.localIconURL);
    f(k(K::KEY_SERVER_ICON_URL), cm.serverIconURL);
    f(k(K::KEY_CM_DATE_UPDATE), cm.dateUpdate);
    f(k(K::KEY_BANNER_PRIORITY_COLUMN), cm.bannerPriorityColumn);
    f(k(K::KEY_SERVER_BIG_BANNER_URL), cm.serverBigBannerURL);
    f(k(K::KEY_LOCAL_BIG_BANNER_URL), cm.localBigBannerURL);
    f(k(K::KEY_SERVER_SMALL_BANNER_URL), cm.serverSmallBannerURL);
    f(k(K::KEY_LOCAL_SMALL_BANNER_URL), cm.localSmallBannerURL);
    f(k(K::KEY_CM_UPDATED_AT), cm.updatedAt);
}
// isInstalled is not among them: it is never stored.
template <class F>
void visitFields(GamesID& gid, F&& f) {
    using K = CrossPromoGameItem::GamesIDKeys;
    auto k = [](K key) { return CrossPromoGameItem::keyName(key); };
    f(k(K::KEY_GID_GAME_ID), gid.gameID);
    f(k(K::KEY_URL_SCHEME), gid.schemeURL);
    f(k(K::KEY_APP_ID), gid.appID);
    f(k(K::KEY_TYPE_UPDATE), gid.typeUpdate);
    f(k(K::KEY_VERSION_UPDATE), gid.versionUpdate);
    f(k(K::KEY_STORE_URL), gid.storeURL);
    f(k(K::KEY_BUNDLE_ID), gid.bundleID);
    f(k(K::KEY_INTERSTITIAL_LIST), gid.interstitialList);
    f(k(K::KEY_GID_UPDATED_AT), gid.updatedAt);
}

// The cache files of a widget.
namespace Cache {
inline constexpr const char* kPrefix = "kvp_";
// Record files above this size are not read (a record is a few kilobytes).
inline constexpr size_t kMaxRecordBytes = 1 << 20;

// Whether `id` may name cache files: not empty, no '/', '\\', "..", or
// control characters.
bool isSafeId(std::string_view id);
// Full paths in the data directory; throw CacheError for a refused id.
std::string recordPath(std::string_view id);
std::string picturePath(std::string_view id);
// The record text of `path`: nullopt when the file is missing; CacheError
// when it is too large or cannot be read.
std::optional<std::string> readRecordText(const std::string& path);
}  // namespace Cache

// The record's value as the typed getters see it.
class Utils {
public:
    // The XML text of a Save (the record file format).
    static std::string Serialize(const Save& obj);
    // Empty or blank text: none. Otherwise one Save, or CacheError naming
    // `source` (the file) and what is wrong: not XML, another type at the
    // root, an entry or value that does not read.
    template <class T>
    static std::optional<T> Deserialize(std::string_view xmlString, std::string_view source = "record");

    // Stores `val` in the map of its type (string, int32, float32, bool):
    // an existing key is overwritten, a new one appended. No value, or a
    // value of another type, changes nothing.
    template <class V>
    static void Set(std::optional<Save>& slot, std::string_view key, const V& val) {
        if (slot) Set(*slot, key, val);
    }
    template <class V>
    static void Set(Save& slot, std::string_view key, const V& val) {
        if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, std::string_view> ||
                      std::is_convertible_v<V, const char*>)
            slot.stringDictionary.set(key, std::string(val));
        else if constexpr (std::is_same_v<V, bool>)
            slot.boolDictionary.set(key, val);
        else if constexpr (std::is_same_v<V, int32_t>)
            slot.intDictionary.set(key, val);
        else if constexpr (std::is_same_v<V, float>)
            slot.floatDictionary.set(key, val);
        // anything else (a double, a 64-bit number) is ignored
    }

    static int32_t GetInt(const std::optional<Save>& slot, std::string_view key, int32_t defaultVal);
    static float GetFloat(const std::optional<Save>& slot, std::string_view key, float defaultVal);
    static std::string GetString(const std::optional<Save>& slot, std::string_view key, std::string defaultVal);
    static bool GetBool(const std::optional<Save>& slot, std::string_view key, bool defaultVal);

    // 1, 2, 3 -> "1|2|3|"; every piece before the last '|' back to a number.
    static std::string ConvertIntListToString(const std::vector<int32_t>& list);
    static std::vector<int32_t> ConvertStringToIntList(std::string_view str);
};

template <>
std::optional<Save> Utils::Deserialize<Save>(std::string_view xmlString, std::string_view source);

}  // namespace Zephlo
