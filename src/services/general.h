// Store and device facts: the store the build is for, per-store texts, the
// low-end-device test and the device identity.
#pragma once

#include <string>

class General {
public:
    enum class Store { AppStore = 0, PlayStore = 1, AmazonPaid = 2, AmazonUnderground = 3 };

    static inline Store SelectedStore = Store::AppStore;

    // Less than 550 MB of system memory.
    static bool IsLowEndDevice();
    static bool IsAmazon();
    static std::string GetPlatform();
    static std::string GetPriority();  // the banner-priority column of the cross-promo records
    static std::string GetOS();
    static std::string GetOSVersion();
    static std::string GetUDID();
};

constexpr int enumCount(General::Store) { return 4; }
