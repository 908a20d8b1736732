// Laying text out in lines: the fonts the game draws with, where lines break,
// and how tall a block of text is. Drawing (frame_renderer.cpp) and the scroll
// views (scroll_view.cpp) share it, so a scroll view's length is the length drawn.
//
// A text holding anything beyond ASCII is set in the CJK face (which has Latin
// letters too), the rest in the Latin face. Lines break at "\n" ("\r" is
// dropped) and, with a wrap width, where the next piece would pass it: after a
// space, or between two characters of Chinese text, never leaving closing
// punctuation at the start of a line nor opening punctuation at its end; a
// word too long for a line breaks where it must.
#pragma once

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace ph {

struct TextLayout {
    bool cjk = false;           // which face sets it
    int pixelSize = 0;
    std::vector<std::string> lines;
    std::vector<int> widths;    // of each line, in pixels
    int lineHeight = 0;         // height of one drawn line
    int lineStep = 0;           // from one line's top to the next
    int width = 0;              // widest line
    // Saturates rather than wrapping for absurdly many or tall lines.
    int height() const {
        if (lines.empty()) return 0;
        long long h = static_cast<long long>(lineStep) * static_cast<long long>(lines.size() - 1) + lineHeight;
        return static_cast<int>(std::min<long long>(h, std::numeric_limits<int>::max()));
    }
};

// `wrapWidth` <= 0 breaks only at "\n". Shared and cached; safe on any thread.
std::shared_ptr<const TextLayout> layoutText(const std::string& text, int pixelSize, int wrapWidth,
                                             float lineSpacing = 1.0f);

// The face for a text (see above) at a pixel size; null below one pixel or
// when no font file opens. Fonts stay open for the run.
TTF_Font* fontFor(bool cjk, int pixelSize);
bool needsCjkFace(const std::string& text);
void closeFonts();

}  // namespace ph
