/*
 * Converts a Text's design-pixel settings into screen pixels for layout, and the laid-out height
 * back into design pixels.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/render/text_layout.h"

namespace ph {

int textPixelSize(const Text& t) {
    Canvas* cv = t.canvas();
    float scale = cv ? cv->scaleFactor() : 1.0f;
    return std::max(6, static_cast<int>(std::lround(t.fontSize * scale)));
}

int textWrapWidth(const Text& t) {
    if (!t.wrap) return 0;
    // Stays at least 1, because 0 is what a text without wrapping returns.
    return std::max(1, static_cast<int>(t.screenRect().size().x));
}

float preferredHeight(const Text& t) {
    Canvas* cv = t.canvas();
    float scale = cv ? cv->scaleFactor() : 1.0f;
    if (scale <= 0) return 0;
    auto l = layoutText(t.text, textPixelSize(t), textWrapWidth(t), t.lineSpacing);
    return static_cast<float>(l->height()) / scale;
}

}  // namespace ph
