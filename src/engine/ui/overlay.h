// What is drawn over everything: a short notice (toast) and a full-screen fade.
// Services and tweens set them; the renderer reads them.
#pragma once

#include <functional>
#include <string>

#include "engine/core/math.h"

namespace ph {

class Overlay {
public:
    // Providers return the current values; unset ones give nothing.
    static inline std::function<std::string()> notice;
    static inline std::function<Color()> fade;

    static std::string noticeText() { return notice ? notice() : std::string(); }
    static Color screenFade() { return fade ? fade() : Color{0, 0, 0, 0}; }
};

}  // namespace ph
