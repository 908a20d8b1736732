/*
 * Holds a cross-promotion record and moves it between memory and a cache file named after a widget
 * id. Saving visits the record's fields, sorts them by type into the dictionaries of a Save,
 * serialises that and writes it; loading runs the same path backwards. File names come from the
 * Cache functions, which refuse unsuitable ids by throwing CacheError, and most file failures end
 * in that exception too. The typed getters fall back to a default instead, so a record that lacks
 * some keys still loads.
 */
#include "crosspromo/game_item.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "engine/io/files.h"

namespace Zephlo {

using CMK = CrossPromoGameItem::CrossMarketingKeys;
using GIK = CrossPromoGameItem::GamesIDKeys;

Save::Save() {
    // Each dictionary starts with one entry, so a Save made by toSave carries these four beside
    // the record's own fields.
    intDictionary.set("intKey", 0);
    floatDictionary.set("floatKey", 0.0f);
    stringDictionary.set("stringKey", "empty");
    boolDictionary.set("boolKey", false);
}

// ---------------------------------------------------------------- keys

const char* CrossPromoGameItem::keyName(CrossMarketingKeys key) {
    // There is no default case, so a compiler with switch warnings on can point out an enumerator
    // that was left out. The empty string is reached only by a value outside the list.
    switch (key) {
        case CMK::KEY_CM_GAME_ID: return "KEY_CM_GAME_ID";
        case CMK::KEY_LOCAL_ICON_URL: return "KEY_LOCAL_ICON_URL";
        case CMK::KEY_SERVER_ICON_URL: return "KEY_SERVER_ICON_URL";
        case CMK::KEY_CM_DATE_UPDATE: return "KEY_CM_DATE_UPDATE";
        case CMK::KEY_BANNER_PRIORITY_COLUMN: return "KEY_BANNER_PRIORITY_COLUMN";
        case CMK::KEY_SERVER_BIG_BANNER_URL: return "KEY_SERVER_BIG_BANNER_URL";
        case CMK::KEY_LOCAL_BIG_BANNER_URL: return "KEY_LOCAL_BIG_BANNER_URL";
        case CMK::KEY_SERVER_SMALL_BANNER_URL: return "KEY_SERVER_SMALL_BANNER_URL";
        case CMK::KEY_LOCAL_SMALL_BANNER_URL: return "KEY_LOCAL_SMALL_BANNER_URL";
        case CMK::KEY_CM_UPDATED_AT: return "KEY_CM_UPDATED_AT";
    }
    return "";
}

const char* CrossPromoGameItem::keyName(GamesIDKeys key) {
    switch (key) {
        case GIK::KEY_GID_GAME_ID: return "KEY_GID_GAME_ID";
        case GIK::KEY_URL_SCHEME: return "KEY_URL_SCHEME";
        case GIK::KEY_APP_ID: return "KEY_APP_ID";
        case GIK::KEY_TYPE_UPDATE: return "KEY_TYPE_UPDATE";
        case GIK::KEY_VERSION_UPDATE: return "KEY_VERSION_UPDATE";
        case GIK::KEY_STORE_URL: return "KEY_STORE_URL";
        case GIK::KEY_BUNDLE_ID: return "KEY_BUNDLE_ID";
        case GIK::KEY_INTERSTITIAL_LIST: return "KEY_INTERSTITIAL_LIST";
        case GIK::KEY_GID_DATE_UPDATE: return "KEY_GID_DATE_UPDATE";
        case GIK::KEY_GID_UPDATED_AT: return "KEY_GID_UPDATED_AT";
        case GIK::KEY_IS_INSTALLED: return "KEY_IS_INSTALLED";
    }
    return "";
}

// ---------------------------------------------------------------- record

CrossPromoGameItem::CrossPromoGameItem(const std::optional<Save>& slot) {
    // Without a slot the fields keep their initial values.
    if (!slot) return;
    auto read = [&](const char* key, auto& field) {
        using F = std::decay_t<decltype(field)>;
        // The field's type decides which dictionary is searched, and a missing key gives 0 or an
        // empty string. Any type other than int32_t and float takes the string branch, so a field
        // of a new type needs a branch of its own.
        if constexpr (std::is_same_v<F, int32_t>)
            field = Utils::GetInt(slot, key, 0);
        else if constexpr (std::is_same_v<F, float>)
            field = Utils::GetFloat(slot, key, 0.0f);
        else
            field = Utils::GetString(slot, key, "");
    };
    visitFields(crossMarketingData, read);
    visitFields(gamesIDData, read);
}

void CrossPromoGameItem::SetData(const CrossPromoGameItem& cm, const std::string& uniqueID) {
    // The installed flag belongs to this record and survives the copy; the incoming value is
    // discarded.
    bool installed = gamesIDData.isInstalled;
    crossMarketingData = cm.crossMarketingData;
    gamesIDData = cm.gamesIDData;
    gamesIDData.isInstalled = installed;
    // All three local pictures share one file, named after the widget id. A refused id throws
    // here, when the data above has already been replaced.
    std::string picture = Cache::picturePath(uniqueID);
    crossMarketingData.localIconURL = picture;
    crossMarketingData.localBigBannerURL = picture;
    crossMarketingData.localSmallBannerURL = picture;
}

Save CrossPromoGameItem::toSave() const {
    Save save;
    // The visit runs on copies, so it cannot alter the record being saved.
    CrossMarketing cm = crossMarketingData;
    GamesID gid = gamesIDData;
    auto store = [&](const char* key, auto& field) { Utils::Set(save, key, field); };
    visitFields(cm, store);
    visitFields(gid, store);
    return save;
}

void CrossPromoGameItem::SaveData(const std::string& uniqueID) const {
    std::string path = Cache::recordPath(uniqueID);
    if (!ph::Files::write(path, Utils::Serialize(toSave())))
        throw CacheError("cross-promo cache " + path + ": the record could not be written");
}

void CrossPromoGameItem::LoadData(const std::string& uniqueID) {
    std::string path = Cache::recordPath(uniqueID);
    std::optional<std::string> text = Cache::readRecordText(path);
    // readRecordText reports a missing file as an empty result; here that becomes an error, so
    // callers who expect a gap should ask ExistSaveData first. The assignment comes last, so an
    // exception from reading or parsing leaves this record as it was.
    if (!text) throw CacheError("cross-promo cache " + path + ": no such record file");
    *this = CrossPromoGameItem(Utils::Deserialize<Save>(*text, path));
}

bool CrossPromoGameItem::ExistSaveData(const std::string& uniqueID) const {
    // The id is tested first because recordPath throws on a refused one; this way the answer is
    // simply false.
    return Cache::isSafeId(uniqueID) && ph::Files::exists(Cache::recordPath(uniqueID));
}

// ---------------------------------------------------------------- cache files

namespace Cache {

bool isSafeId(std::string_view id) {
    // Two dots in a row are refused anywhere, even in "a..b", while single dots pass.
    if (id.empty() || id.find("..") != std::string_view::npos) return false;
    // Read as unsigned, or the bytes of non-ASCII UTF-8 letters could count as negative where char
    // is signed and be refused as control characters.
    for (unsigned char c : id)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    return true;
}

namespace {
std::string fileFor(std::string_view id, const char* extension) {
    // Record and picture paths are both built here, so neither can skip the id test.
    if (!isSafeId(id)) throw CacheError("cross-promo cache: refused widget id \"" + std::string(id) + "\"");
    return ph::Files::dataPath(std::string(kPrefix) + std::string(id) + extension);
}
}  // namespace

std::string recordPath(std::string_view id) { return fileFor(id, ".xml"); }
std::string picturePath(std::string_view id) { return fileFor(id, ".png"); }

std::optional<std::string> readRecordText(const std::string& path) {
    std::error_code ec;
    // With an error code, exists() answers false on failure instead of throwing, so a path that
    // cannot be examined counts as missing.
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    if (!std::filesystem::is_regular_file(path, ec)) throw CacheError("cross-promo cache " + path + ": not a file");
    auto size = std::filesystem::file_size(path, ec);
    if (ec) throw CacheError("cross-promo cache " + path + ": cannot be read");
    // The size is checked before reading, so an oversized file is never loaded into memory;
    // exactly kMaxRecordBytes still passes.
    if (size > kMaxRecordBytes)
        throw CacheError("cross-promo cache " + path + ": too large for a record (" + std::to_string(size) +
                         " bytes)");
    std::optional<std::string> text = ph::Files::read(path);
    if (!text) throw CacheError("cross-promo cache " + path + ": cannot be read");
    return text;
}

}  // namespace Cache

// ---------------------------------------------------------------- typed getters

namespace {
// The member pointer selects the dictionary, and only that one is searched: a number stored as a
// float is not found by GetInt, which then returns its default.
template <class V>
V getFrom(const std::optional<Save>& slot, const OrderedMap<V> Save::*map, std::string_view key, V defaultVal) {
    if (!slot) return defaultVal;
    const V* v = ((*slot).*map).find(key);
    return v ? *v : defaultVal;
}
}  // namespace

int32_t Utils::GetInt(const std::optional<Save>& slot, std::string_view key, int32_t defaultVal) {
    return getFrom(slot, &Save::intDictionary, key, defaultVal);
}
float Utils::GetFloat(const std::optional<Save>& slot, std::string_view key, float defaultVal) {
    return getFrom(slot, &Save::floatDictionary, key, defaultVal);
}
std::string Utils::GetString(const std::optional<Save>& slot, std::string_view key, std::string defaultVal) {
    return getFrom(slot, &Save::stringDictionary, key, std::move(defaultVal));
}
bool Utils::GetBool(const std::optional<Save>& slot, std::string_view key, bool defaultVal) {
    return getFrom(slot, &Save::boolDictionary, key, defaultVal);
}

std::string Utils::ConvertIntListToString(const std::vector<int32_t>& list) {
    std::string out;
    // The bar follows every number, the last included: {3, 14} becomes "3|14|", and an empty list
    // an empty string. ConvertStringToIntList relies on that closing bar.
    for (int32_t v : list) out += std::to_string(v) + "|";
    return out;
}

std::vector<int32_t> Utils::ConvertStringToIntList(std::string_view str) {
    std::vector<int32_t> out;
    size_t start = 0;
    // A piece counts only when a bar ends it: "3|14|" gives 3 and 14, but "3|14" gives just 3.
    for (size_t bar = str.find('|'); bar != std::string_view::npos; bar = str.find('|', start)) {
        std::string_view piece = str.substr(start, bar - start);
        int32_t v = 0;
        auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
        // from_chars stops quietly at the first character it cannot use, so the end is compared as
        // well: "12a" is refused, and so are an empty piece, as in "3||4", and a number too large
        // for int32_t.
        if (ec != std::errc() || end != piece.data() + piece.size() || piece.empty())
            throw std::invalid_argument("not a whole number in a number list: \"" + std::string(piece) + "\"");
        out.push_back(v);
        start = bar + 1;
    }
    return out;
}

}  // namespace Zephlo
