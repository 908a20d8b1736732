// Text layout on any text, wrap width, font size and line spacing: no
// over-read, every byte of the text on exactly one line (bar the blanks and
// line ends a break swallows), and sizes that add up.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "engine/render/text_layout.h"

namespace {

// Small sizes mostly, with the odd extreme; fonts stay open per size, so the
// set of sizes is kept finite.
int pixelSizeFrom(uint8_t b) {
    static const int special[] = {300, 500, 1000, 2000, 4096, 10000, 65535, 1 << 20,
                                  INT_MAX, INT_MIN, -1, 0, 1, 2, 3, 4};
    return b < 240 ? b - 8 : special[b - 240];
}

float spacingFrom(uint8_t b) {
    static const float special[] = {0.0f, -1.0f, 1e30f, -1e30f, 1e-30f, 1e10f, 100.0f, 0.5f};
    return b < 248 ? static_cast<float>(b) / 32.0f : special[b - 248];
}

std::string blanksOut(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    int wrap = static_cast<int16_t>(static_cast<uint16_t>(data[0] | (data[1] << 8)));
    int px = pixelSizeFrom(data[2]);
    float spacing = spacingFrom(data[3]);
    std::string text(reinterpret_cast<const char*>(data + 4), size - 4);

    auto l = ph::layoutText(text, px, wrap, spacing);
    if (l->lines.size() != l->widths.size()) fuzz::broken("a width for every line");
    std::string joined;
    int widest = 0;
    for (size_t i = 0; i < l->lines.size(); ++i) {
        joined += l->lines[i];
        if (l->widths[i] < 0) fuzz::broken("a negative line width");
        widest = std::max(widest, l->widths[i]);
    }
    if (widest != l->width) fuzz::broken("the layout's width is not its widest line");
    if (!l->lines.empty() && blanksOut(joined) != blanksOut(text)) {
        for (const std::string& line : l->lines) {
            std::fprintf(stderr, "line:");
            for (unsigned char c : line) std::fprintf(stderr, " %02x", c);
            std::fprintf(stderr, "\n");
        }
        fuzz::broken("text lost or doubled by the layout");
    }
    if (l->height() < 0) fuzz::broken("a negative height");
    return 0;
}
