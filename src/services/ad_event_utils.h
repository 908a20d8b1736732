// The one entry through which the game asks the advertising and compliance
// SDK for interstitial ads, rewarded videos and the treasure box, plus small
// rich-text helpers. No caller reads a result of the SDK.
#pragma once

#include <array>
#include <charconv>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "platform/sdk.h"

class AdEventUtils {
public:
    static inline const std::array<std::string, 16> Hex = {"0", "1", "2", "3", "4", "5", "6", "7",
                                                           "8", "9", "A", "B", "C", "D", "E", "F"};

    // Writes `t` to the log and hands it back.
    template <class T>
    static T Log(T t) {
        ph::Log::line(text(t));
        return t;
    }

    static void ShowInterstitialAd();
    static void BaoXiang();
    // No list, or an empty one, passes one empty string.
    static void BaoXiangReward(std::vector<std::string> args = {});
    static void PostEvent(const ph::SdkEvent& event);

    // "<color=#RRGGBBAA>s</color>".
    static std::string SetColor(const std::string& s, ph::Color color);
    static std::string ToHexString(ph::Color color);
    // "<size=N>s</size>".
    static std::string SetSize(const std::string& s, int size);

    static void Notify(const std::string& s, float seconds);
    static void Notify(const std::string& s, ph::Color bgColor, float seconds);

private:
    template <class T>
    static std::string text(const T& t) {
        if constexpr (std::is_same_v<T, bool>) {
            return t ? "True" : "False";
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            return std::string(std::string_view(t));
        } else if constexpr (std::is_arithmetic_v<T>) {
            char buf[64];
            auto r = std::to_chars(buf, buf + sizeof buf, t);  // shortest form that reads back
            return std::string(buf, r.ptr);
        } else {
            std::ostringstream out;
            out << t;
            return out.str();
        }
    }
};
