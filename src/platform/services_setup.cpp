#include "platform/services_setup.h"

#include "platform/analytics.h"
#include "platform/android.h"
#include "platform/appstore.h"
#include "platform/attribution.h"
#include "platform/browser.h"
#include "platform/build_settings.h"
#include "platform/device.h"
#include "engine/io/files.h"
#include "platform/push.h"
#include "platform/sdk.h"
#include "engine/io/settings.h"

namespace ph {

void configureServices(const std::string& dataDir, bool lowEnd) {
    Files::setDataDir(dataDir);
    Settings::open(Files::dataDir());
    Device::reset();
    Device::setLowEnd(lowEnd);
    Device::uniqueIdentifier();  // made on the first run, kept after
    BuildSettings::load(BuildSettings::defaultPath());

    // Fresh desktop services: nothing one run (or test) told them leaks into the next.
    Sdk::install(std::make_unique<DesktopSdk>());
    Analytics::install(std::make_unique<DesktopAnalytics>());
    Attribution::install(std::make_unique<DesktopAttribution>());
    PushService::install(std::make_unique<DesktopPushService>());
    AppStorePage::install(std::make_unique<DesktopAppStorePage>());
    AndroidBridge::install(std::make_unique<DesktopAndroidBridge>());
    Browser::install(std::make_unique<DesktopBrowser>());
}

}  // namespace ph
