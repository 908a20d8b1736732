// Easing curves: progress 0..1 in, shaped progress out. Every curve starts at
// exactly 0 and ends at exactly 1; Back and Elastic overshoot in between.
#pragma once

#include <cmath>
#include <string_view>

#include "engine/core/math.h"

namespace ph {

// New curves go at the end: scene files may store the number.
enum class Ease {
    Linear,
    InQuad,      // starts slow, speeds up
    OutQuad,     // starts fast, settles
    InOutQuad,   // slow at both ends
    InCubic,     // like InQuad, stronger
    OutCubic,    // like OutQuad, stronger
    InOutCubic,  // like InOutQuad, stronger
    InSine,      // gentle start along a quarter sine
    OutSine,     // gentle finish along a quarter sine
    InOutSine,   // gentle at both ends, half a sine
    InBack,      // pulls back a little before going
    OutBack,     // overshoots the end a little and comes back
    InOutBack,   // both of the above
    InBounce,    // OutBounce played backwards
    OutBounce,   // drops onto the end and bounces on it like a ball
    InElastic,   // winds up on a spring before going
    OutElastic,  // springs past the end and wobbles onto it
};

namespace ease_detail {
inline float outBounce(float t) {
    const float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
constexpr float kBack = 1.70158f;             // overshoot of about 10%
constexpr float kElastic = 2 * kPi / 3;       // three wobbles per unit
}  // namespace ease_detail

inline float evaluate(Ease e, float t) {
    using namespace ease_detail;
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - (1 - t) * (1 - t) * (1 - t);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return (1 - std::cos(t * kPi)) / 2;
        case Ease::InBack: return t * t * ((kBack + 1) * t - kBack);
        case Ease::OutBack: { float u = t - 1; return 1 + u * u * ((kBack + 1) * u + kBack); }
        case Ease::InOutBack: {
            const float k = kBack * 1.525f;
            if (t < 0.5f) return (2 * t) * (2 * t) * ((k + 1) * 2 * t - k) / 2;
            float u = 2 * t - 2;
            return (u * u * ((k + 1) * u + k) + 2) / 2;
        }
        case Ease::InBounce: return 1 - outBounce(1 - t);
        case Ease::OutBounce: return outBounce(t);
        case Ease::InElastic: return -std::pow(2.0f, 10 * t - 10) * std::sin((10 * t - 10.75f) * kElastic);
        case Ease::OutElastic: return std::pow(2.0f, -10 * t) * std::sin((10 * t - 0.75f) * kElastic) + 1;
    }
    return t;
}

// Names as scene files write them ("OutBack").
inline constexpr const char* kEaseNames[] = {
    "Linear", "InQuad", "OutQuad", "InOutQuad", "InCubic", "OutCubic", "InOutCubic", "InSine", "OutSine",
    "InOutSine", "InBack", "OutBack", "InOutBack", "InBounce", "OutBounce", "InElastic", "OutElastic"};
inline constexpr int kEaseCount = static_cast<int>(sizeof(kEaseNames) / sizeof(kEaseNames[0]));
static_assert(kEaseCount == static_cast<int>(Ease::OutElastic) + 1, "every curve needs a name");

// False when the name is unknown.
inline bool easeFromName(std::string_view name, Ease& out) {
    for (int i = 0; i < kEaseCount; ++i)
        if (name == kEaseNames[i]) { out = static_cast<Ease>(i); return true; }
    return false;
}
inline const char* easeName(Ease e) {
    int i = static_cast<int>(e);
    return i >= 0 && i < kEaseCount ? kEaseNames[i] : "Linear";
}

}  // namespace ph
