// The outline tracer: the border of a picture's drawn pixels as a small
// polygon, holes filled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/outline.h"

using ph::Vec2;

namespace {

struct Shape {
    const char* name;
    int size;
    std::function<bool(int, int)> drawn;  // pixel (x, y), y down
    size_t corners;                        // exactly this many, or 0 for "a few dozen at most"
    std::function<bool(int, int)> inside;  // what the outline encloses (holes filled)
};

bool evenOdd(const std::vector<Vec2>& poly, Vec2 p) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        Vec2 a = poly[i], b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

float distanceToOutline(const std::vector<Vec2>& poly, Vec2 p) {
    float best = 1e9f;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        Vec2 a = poly[j], ab = poly[i] - a, ap = p - a;
        float len2 = ab.x * ab.x + ab.y * ab.y;
        float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0f, 1.0f) : 0;
        best = std::min(best, (ap - ab * t).length());
    }
    return best;
}

bool square(int x, int y) { return x >= 8 && x < 24 && y >= 4 && y < 28; }
bool ell(int x, int y) { return (x >= 4 && x < 12 && y >= 4 && y < 28) || (x >= 4 && x < 28 && y >= 20 && y < 28); }
float fromCentre(int x, int y) { return std::hypot(x + 0.5f - 32, y + 0.5f - 32); }
bool ring(int x, int y) { return fromCentre(x, y) <= 28 && fromCentre(x, y) >= 14; }
bool disc(int x, int y) { return fromCentre(x, y) <= 28; }
// A square with a stray dot far from it: only the larger patch counts.
bool squareAndDot(int x, int y) { return square(x, y) || (x == 30 && y == 1); }

class Outline : public ::testing::TestWithParam<Shape> {};

TEST_P(Outline, EnclosesWhatIsDrawnWithFewCorners) {
    const Shape& s = GetParam();
    std::vector<std::uint8_t> alpha(static_cast<size_t>(s.size) * s.size);
    for (int y = 0; y < s.size; ++y)
        for (int x = 0; x < s.size; ++x) alpha[static_cast<size_t>(y) * s.size + x] = s.drawn(x, y) ? 255 : 0;
    std::vector<Vec2> poly = ph::traceOutline(alpha.data(), s.size, s.size, s.size);
    ASSERT_GE(poly.size(), 3u);
    if (s.corners)
        EXPECT_EQ(poly.size(), s.corners);
    else
        EXPECT_LE(poly.size(), ph::OutlineOptions{}.maxPoints);
    // Every pixel's centre is inside exactly when the shape (holes filled)
    // has it, except right on the simplified border.
    int wrong = 0;
    for (int y = 0; y < s.size; ++y)
        for (int x = 0; x < s.size; ++x) {
            Vec2 c{x + 0.5f, y + 0.5f};
            if (distanceToOutline(poly, c) < 1.6f) continue;
            wrong += evenOdd(poly, c) != s.inside(x, y);
        }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Outline,
                         ::testing::Values(Shape{"Square", 32, square, 4, square}, Shape{"L", 32, ell, 6, ell},
                                           Shape{"Ring", 64, ring, 0, disc},
                                           Shape{"StrayDotLeftOut", 32, squareAndDot, 4, square}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OutlineEdges, NothingDrawnOrNoPictureGivesNoOutline) {
    std::vector<std::uint8_t> clear(16 * 16, 10);  // faint, below the threshold
    EXPECT_TRUE(ph::traceOutline(clear.data(), 16, 16, 16).empty());
    EXPECT_TRUE(ph::traceOutline(nullptr, 16, 16, 16).empty());
    EXPECT_TRUE(ph::traceOutline(clear.data(), 16, 16, 8).empty()) << "a stride shorter than a row";
}

TEST(OutlineEdges, AFilledPictureIsItsFrameAndAJaggedOneStaysWithinTheLimit) {
    std::vector<std::uint8_t> full(20 * 10, 255);
    std::vector<Vec2> frame = ph::traceOutline(full.data(), 20, 10, 20);
    ASSERT_EQ(frame.size(), 4u);
    for (Vec2 p : frame) {
        EXPECT_TRUE(p.x == 0 || p.x == 20);
        EXPECT_TRUE(p.y == 0 || p.y == 10);
    }
    // A comb of one-pixel teeth has hundreds of corners before simplifying.
    std::vector<std::uint8_t> comb(200 * 40, 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) comb[static_cast<size_t>(y) * 200 + x] = (y >= 30 || x % 2 == 0) ? 255 : 0;
    EXPECT_LE(ph::traceOutline(comb.data(), 200, 40, 200).size(), ph::OutlineOptions{}.maxPoints);
}

}  // namespace
