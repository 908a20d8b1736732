// Settings of the build: identifiers and addresses of the outside services.
// They live in one file, assets/build_settings.json, whose values are empty
// by default; a build for release fills them in.
//
// The attribution developer key is a secret: it is never written to the log,
// and neither is any part of a malformed file (an error names only the place).
#pragma once

#include <string>

namespace ph {

struct BuildSettings {
    std::string attributionDeveloperKey;    // "attribution_developer_key"
    std::string attributionAppId;           // "attribution_app_id"
    std::string attributionLinkHostMarker;  // "attribution_link_host_marker": host fragment of tracking links
    std::string remarketingConversionId;    // "remarketing_conversion_id"
    std::string remarketingBundleId;        // "remarketing_bundle_id"
    std::string adConversionBaseAddress;    // "ad_conversion_base_address": scheme and host
    // The publishing channel of the SDK by its member name ("Vivo"); empty
    // leaves the channel the scene gives.
    std::string sdkChannel;                 // "sdk_channel"
    bool sdkChannelHonor = false;           // "sdk_channel_honor": the Honor variant of the Hw channel

    // Read from defaultPath() on first use.
    static const BuildSettings& get();
    // Replaces the settings with the file's; a missing or malformed file (or a
    // field of the wrong kind) leaves the affected values empty, logs why and
    // returns false.
    static bool load(const std::string& path);
    static void set(BuildSettings settings);
    static std::string defaultPath();
};

}  // namespace ph
