/*
 * Answers package queries from a text file, asking for its contents again on each call and keeping
 * no list here. A launch intent is given only for a listed package, while startActivity logs
 * whatever intent it is handed without consulting the list.
 */
#include "platform/android.h"
#include "platform/service_slot.h"

#include <algorithm>

#include "engine/io/files.h"
#include "engine/core/log.h"

namespace ph {

namespace {
std::string trim(const std::string& s) {
    const char* ws = " \t\r\n";
    size_t b = s.find_first_not_of(ws);
    // Blank input must leave here: substr would throw std::out_of_range if given npos as its
    // start.
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}
}  // namespace

AndroidBridge& AndroidBridge::get() { return ServiceSlot<AndroidBridge, DesktopAndroidBridge>::get(); }

void AndroidBridge::install(std::unique_ptr<AndroidBridge> bridge) {
    ServiceSlot<AndroidBridge, DesktopAndroidBridge>::install(std::move(bridge));
}

std::vector<std::string> DesktopAndroidBridge::installedPackages() {
    std::vector<std::string> out;
    auto text = Files::readData(kInstalledPackagesFile);
    if (!text) return out;
    size_t pos = 0;
    while (pos <= text->size()) {
        size_t end = text->find('\n', pos);
        if (end == std::string::npos) end = text->size();
        std::string line = trim(text->substr(pos, end - pos));
        // Moves past the newline before the skip below, so blank and '#' lines still advance. For
        // "a\nb" pos goes 0, 2, 4, and 4 exceeds the size 3, ending the loop.
        pos = end + 1;
        if (line.empty() || line[0] == '#') continue;
        out.push_back(std::move(line));
    }
    return out;
}

std::optional<LaunchIntent> DesktopAndroidBridge::launchIntentForPackage(const std::string& packageName) {
    auto installed = installedPackages();
    if (std::find(installed.begin(), installed.end(), packageName) == installed.end()) return std::nullopt;
    return LaunchIntent{packageName};
}

void DesktopAndroidBridge::startActivity(const LaunchIntent& intent) {
    Log::line("### ANDROID: launch " + intent.packageName);
}

AdvertisingIdInfo DesktopAndroidBridge::advertisingIdInfo() {
    if (!advertisingId_) throw AndroidError("the advertising-id service is not available");
    return *advertisingId_;
}

}  // namespace ph
