/*
 * Answers store and device questions from SelectedStore and the device layer. The text getters
 * share selected(), which checks the store's number before indexing the table; a bad number costs
 * a log line and gives empty texts.
 */
#include "services/general.h"

#include "platform/device.h"
#include "engine/core/log.h"

namespace {
// In megabytes and exclusive: 549 is low end, 550 is not.
constexpr int kLowEndBelowMB = 550;

struct StoreTexts {
    const char* platform;
    const char* priority;
    const char* os;
};

// Indexed by General::Store.
constexpr StoreTexts kStores[] = {
    {"", "iOS_banner_priority", "ios"},
    {"_android", "android_banner_priority", "android"},
    {"_amazon_paid", "amazon_banner_priority_paid", "android"},
    {"_amazon", "amazon_banner_priority", "android"},
};

const StoreTexts* selected() {
    int s = static_cast<int>(General::SelectedStore);
    // The 3 is the last row of kStores and has to grow with the table and the enum.
    if (s < 0 || s > 3) {
        ph::Log::line("### SelectedStore is incorrect!!");
        return nullptr;
    }
    return &kStores[s];
}
}  // namespace

bool General::IsLowEndDevice() {
    if (ph::Device::systemMemoryMB() >= kLowEndBelowMB) return false;
    ph::Log::line("##### This is a low end device!!!");
    return true;
}

bool General::IsAmazon() { return SelectedStore == Store::AmazonPaid || SelectedStore == Store::AmazonUnderground; }

std::string General::GetPlatform() {
    const StoreTexts* s = selected();
    return s ? s->platform : "";
}

std::string General::GetPriority() {
    const StoreTexts* s = selected();
    return s ? s->priority : "";
}

std::string General::GetOS() {
    const StoreTexts* s = selected();
    return s ? s->os : "";
}

// The table row only serves as the validity test here; the text comes from the device.
std::string General::GetOSVersion() { return selected() ? ph::Device::operatingSystem() : ""; }

std::string General::GetUDID() {
    std::string id = ph::Device::uniqueIdentifier();
    ph::Log::line("#### PARSE DEVICE ID: " + id);
    return id;
}
