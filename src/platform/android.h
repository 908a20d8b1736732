// The Android runtime bridge: the current activity's package manager (the
// installed packages, launch intents, starting activities) and the
// advertising-id client. Failures are errors to the caller (AndroidError).
//
// The desktop bridge reads the installed packages from the file
// "installed_packages.txt" in the data directory (one package name a line;
// blank lines and lines starting with '#' are skipped; no file: none
// installed). A launch writes "### ANDROID: launch " + the package to the log.
// The advertising id is there only when configured (setAdvertisingId).
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ph {

struct AndroidError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What "getLaunchIntentForPackage" gives.
struct LaunchIntent {
    std::string packageName;
};

struct AdvertisingIdInfo {
    std::string id;
    bool limitAdTracking = false;
};

class AndroidBridge {
public:
    static constexpr const char* kInstalledPackagesFile = "installed_packages.txt";

    virtual ~AndroidBridge() = default;
    // "getInstalledPackages" with flags 0: the package names, in the
    // package manager's order.
    virtual std::vector<std::string> installedPackages() = 0;
    // "getLaunchIntentForPackage": none for a package that cannot be launched.
    virtual std::optional<LaunchIntent> launchIntentForPackage(const std::string& packageName) = 0;
    // "startActivity" on the current activity.
    virtual void startActivity(const LaunchIntent& intent) = 0;
    // "getAdvertisingIdInfo" of the advertising-id client; throws AndroidError
    // when the service is not there.
    virtual AdvertisingIdInfo advertisingIdInfo() = 0;

    static AndroidBridge& get();
    static void install(std::unique_ptr<AndroidBridge> bridge);
};

class DesktopAndroidBridge : public AndroidBridge {
public:
    std::vector<std::string> installedPackages() override;
    std::optional<LaunchIntent> launchIntentForPackage(const std::string& packageName) override;
    void startActivity(const LaunchIntent& intent) override;
    AdvertisingIdInfo advertisingIdInfo() override;

    void setAdvertisingId(std::optional<AdvertisingIdInfo> info) { advertisingId_ = std::move(info); }

private:
    std::optional<AdvertisingIdInfo> advertisingId_;
};

}  // namespace ph
