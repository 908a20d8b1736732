/*
 * Forwards ad, event and notice requests to the SDK singleton and builds rich-text tags for colour
 * and size.
 */
#include "services/ad_event_utils.h"

#include <climits>
#include <cmath>

namespace {
// channel × 255, truncated toward zero; out-of-range values saturate instead
// of overflowing the conversion.
int channelByte(float channel) {
    double n = std::trunc(static_cast<double>(channel) * 255.0);
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it,
    // so it is caught first.
    if (std::isnan(n)) return 0;
    if (n >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (n <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(n);
}
}  // namespace

void AdEventUtils::ShowInterstitialAd() { ph::Sdk::get().ShowInterstitialAd({}); }

void AdEventUtils::BaoXiang() { ph::Sdk::get().BaoXiang({}); }

void AdEventUtils::BaoXiangReward(std::vector<std::string> args) {
    // The SDK call thus receives at least one argument.
    if (args.empty()) args = {""};
    ph::Sdk::get().ShowRewardedVideoAd(args);
}

void AdEventUtils::PostEvent(const ph::SdkEvent& event) { ph::Sdk::get().ShowRewardedVideoAd({event.id}); }

std::string AdEventUtils::SetColor(const std::string& s, ph::Color color) {
    return "<color=#" + ToHexString(color) + ">" + s + "</color>";
}

std::string AdEventUtils::ToHexString(ph::Color color) {
    std::string out;
    for (float channel : {color.r, color.g, color.b, color.a}) {
        // Each channel gives two digits, high half first: 0.5 becomes 127.5, truncated to 127,
        // written "7F". Masking with 15 keeps the index inside Hex even for channels outside 0 to
        // 1.
        int n = channelByte(channel);
        out += Hex[static_cast<size_t>((n >> 4) & 15)];
        out += Hex[static_cast<size_t>(n & 15)];
    }
    return out;
}

std::string AdEventUtils::SetSize(const std::string& s, int size) {
    return "<size=" + std::to_string(size) + ">" + s + "</size>";
}

void AdEventUtils::Notify(const std::string& s, float seconds) { ph::Sdk::get().Notify(s, seconds); }

void AdEventUtils::Notify(const std::string& s, ph::Color bgColor, float seconds) {
    ph::Sdk::get().Notify(s, bgColor, seconds);
}
