/*
 * Fills one process-wide settings record from a JSON file and hands it out by reference. The first
 * get() reads the default path unless load() or set() has already run, and one mutex covers the
 * loaded flag and the filling of the record. A table ties JSON keys to string members, so the text
 * fields share one loop, while the boolean is handled after it.
 */
#include "platform/build_settings.h"

#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/io/assets.h"
#include "engine/io/files.h"
#include "engine/core/log.h"

namespace ph {

namespace {
std::mutex g_lock;
bool g_loaded = false;
BuildSettings g_settings;

struct FieldName {
    const char* key;
    std::string BuildSettings::*member;
};
const FieldName kFields[] = {
    {"attribution_developer_key", &BuildSettings::attributionDeveloperKey},
    {"attribution_app_id", &BuildSettings::attributionAppId},
    {"attribution_link_host_marker", &BuildSettings::attributionLinkHostMarker},
    {"remarketing_conversion_id", &BuildSettings::remarketingConversionId},
    {"remarketing_bundle_id", &BuildSettings::remarketingBundleId},
    {"ad_conversion_base_address", &BuildSettings::adConversionBaseAddress},
    {"sdk_channel", &BuildSettings::sdkChannel},
};

// Call with g_lock held. The flag is raised before reading, so a failed read also counts as loaded
// and get() does not try it again.
bool loadLocked(const std::string& path) {
    g_loaded = true;
    // Old values go first, so nothing from an earlier load survives a file that is missing or
    // lacks a key.
    g_settings = {};
    auto text = Files::read(path);
    if (!text) {
        Log::line("### BUILD SETTINGS: no file " + path + "; the outside services get empty values");
        return false;
    }
    nlohmann::json j;
    try {
        j = Assets::parseJson(*text, path);
    } catch (const AssetError& e) {
        // The message names the file and key, never the text read (it may be a key).
        Log::line(std::string("### BUILD SETTINGS: ") + e.what() + "; the outside services get empty values");
        return false;
    }
    if (!j.is_object()) {
        Log::line("### BUILD SETTINGS: " + path + " is not a JSON object; the outside services get empty values");
        return false;
    }
    bool ok = true;
    for (const auto& f : kFields) {
        auto it = j.find(f.key);
        // An absent key is no error: the member stays empty and the result stays true.
        if (it == j.end()) continue;
        if (!it->is_string()) {
            Log::line(std::string("### BUILD SETTINGS: \"") + f.key + "\" is not a text; left empty");
            // One wrong field does not stop the rest: with a number under "sdk_channel" the other
            // keys are still taken, but the result is false.
            ok = false;
            continue;
        }
        g_settings.*f.member = it->get<std::string>();
    }
    if (auto it = j.find("sdk_channel_honor"); it != j.end()) {
        if (it->is_boolean()) {
            g_settings.sdkChannelHonor = it->get<bool>();
        } else {
            Log::line("### BUILD SETTINGS: \"sdk_channel_honor\" is not true or false; taken as false");
            ok = false;
        }
    }
    return ok;
}
}  // namespace

std::string BuildSettings::defaultPath() { return Assets::sourceDir() + "/build_settings.json"; }

const BuildSettings& BuildSettings::get() {
    std::lock_guard lock(g_lock);
    if (!g_loaded) loadLocked(defaultPath());
    return g_settings;
}

bool BuildSettings::load(const std::string& path) {
    std::lock_guard lock(g_lock);
    return loadLocked(path);
}

void BuildSettings::set(BuildSettings settings) {
    std::lock_guard lock(g_lock);
    g_settings = std::move(settings);
    // Keeps a later get() from replacing these values with the file's.
    g_loaded = true;
}

}  // namespace ph
