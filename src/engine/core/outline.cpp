/*
 * Turns an alpha picture into one simplified polygon around its largest solid patch.
 * largestPatch() reduces the picture to a mask, a walk along the pixel corners of that mask
 * records a point at each turn, and simplifyClosed() thins the points. The last stage is repeated
 * with a growing tolerance until few enough points remain.
 */
#include "engine/core/outline.h"

#include <algorithm>
#include <cmath>

namespace ph {

namespace {

// 4-connected patches; returns the mask of the largest one (1 = in it).
std::vector<std::uint8_t> largestPatch(const std::uint8_t* alpha, int w, int h, int stride, std::uint8_t threshold) {
    // 0 means not visited, other values are patch numbers. Labels are packed w to a row, while
    // alpha rows are stride apart, so the two need separate indices.
    std::vector<int> label(static_cast<size_t>(w) * h, 0);
    std::vector<int> stack;
    int best = 0, bestSize = 0, next = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t i = static_cast<size_t>(y) * w + x;
            if (label[i] || alpha[static_cast<size_t>(y) * stride + x] <= threshold) continue;
            int id = ++next, size = 0;
            label[i] = id;
            stack.assign(1, static_cast<int>(i));
            while (!stack.empty()) {
                int p = stack.back();
                stack.pop_back();
                ++size;
                // Splits the packed index again: with w = 10, 23 is column 3 of row 2.
                int px = p % w, py = p / w;
                const int nx[4] = {px - 1, px + 1, px, px}, ny[4] = {py, py, py - 1, py + 1};
                for (int k = 0; k < 4; ++k) {
                    // Checked before indexing, since column -1 would land on the last pixel of the
                    // row above.
                    if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h) continue;
                    size_t j = static_cast<size_t>(ny[k]) * w + nx[k];
                    if (label[j] || alpha[static_cast<size_t>(ny[k]) * stride + nx[k]] <= threshold) continue;
                    // Labelled when pushed, not when popped, so no pixel enters the stack or the
                    // size count twice.
                    label[j] = id;
                    stack.push_back(static_cast<int>(j));
                }
            }
            // On a tie the patch met first in row order stays.
            if (size > bestSize) {
                bestSize = size;
                best = id;
            }
        }
    std::vector<std::uint8_t> mask(label.size(), 0);
    if (best)
        for (size_t i = 0; i < label.size(); ++i) mask[i] = label[i] == best;
    return mask;
}

float distanceToLine(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a, ap = p - a;
    float len = ab.length();
    // The ends practically coincide, so there is no line to measure from and the division below
    // must be avoided.
    if (len < 1e-6f) return ap.length();
    // The cross product is the area of a parallelogram, and dividing by its base gives the height:
    // for a (0, 0), b (4, 0) and p (1, 3) that is 12 / 4 = 3.
    return std::fabs(ab.x * ap.y - ab.y * ap.x) / len;
}

// Marks points strictly between first and last; the caller has to mark those two itself.
void douglasPeucker(const std::vector<Vec2>& pts, size_t first, size_t last, float tol, std::vector<bool>& keep) {
    if (last <= first + 1) return;
    float worst = -1;
    size_t at = first;
    for (size_t i = first + 1; i < last; ++i) {
        float d = distanceToLine(pts[i], pts[first], pts[last]);
        if (d > worst) {
            worst = d;
            at = i;
        }
    }
    if (worst <= tol) return;
    keep[at] = true;
    douglasPeucker(pts, first, at, tol, keep);
    douglasPeucker(pts, at, last, tol, keep);
}

}  // namespace

std::vector<Vec2> simplifyClosed(const std::vector<Vec2>& points, float tolerance) {
    size_t n = points.size();
    if (n <= 3) return points;
    // Split the ring at its first corner and the corner farthest from it.
    size_t far = 0;
    float farthest = -1;
    for (size_t i = 1; i < n; ++i) {
        float d = (points[i] - points[0]).length();
        if (d > farthest) {
            farthest = d;
            far = i;
        }
    }
    std::vector<Vec2> ring(points);
    // The first corner is repeated at index n so that the closing edge belongs to the second half.
    // The output loop stops before n, so it is not returned twice.
    ring.push_back(points[0]);
    std::vector<bool> keep(ring.size(), false);
    keep[0] = keep[far] = keep[n] = true;
    douglasPeucker(ring, 0, far, tolerance, keep);
    douglasPeucker(ring, far, n, tolerance, keep);
    std::vector<Vec2> out;
    for (size_t i = 0; i < n; ++i)
        if (keep[i]) out.push_back(ring[i]);
    return out;
}

std::vector<Vec2> traceOutline(const std::uint8_t* alpha, int w, int h, int stride, const OutlineOptions& options) {
    if (!alpha || w <= 0 || h <= 0 || stride < w) return {};
    std::vector<std::uint8_t> mask = largestPatch(alpha, w, h, stride, options.alphaThreshold);
    auto filled = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && mask[static_cast<size_t>(y) * w + x]; };
    int sx = -1, sy = -1;
    // The first filled pixel in row order has nothing above it or to its left, so its top-left
    // corner lies on the outer border and never on a hole.
    for (int y = 0; y < h && sx < 0; ++y)
        for (int x = 0; x < w; ++x)
            if (filled(x, y)) {
                sx = x;
                sy = y;
                break;
            }
    if (sx < 0) return {};

    // Walk the pixel-corner grid with the patch on the left of the way
    // (y down): the top-left corner of the first pixel starts downwards.
    // Diagonal touches separate (the patch is 4-connected).
    enum Dir { Up, Right, Down, Left };
    const int dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
    std::vector<Vec2> corners;
    int cx = sx, cy = sy;
    Dir dir = Down, last = Left;
    // Corners times directions, an upper bound that ends the loop in any case.
    const size_t guard = static_cast<size_t>(w + 1) * (h + 1) * 4;
    for (size_t steps = 0; steps < guard; ++steps) {
        bool tl = filled(cx - 1, cy - 1), tr = filled(cx, cy - 1), bl = filled(cx - 1, cy), br = filled(cx, cy);
        if (tl && br && !tr && !bl) {
            // Two pixels touch only diagonally here. The turn stays with the pixel the walk was
            // already following: arriving rightwards along tl, it goes up around tl.
            dir = last == Right ? Up : Down;
        } else if (tr && bl && !tl && !br) {
            dir = last == Up ? Left : Right;
        } else if (tl && !tr) {
            // The remaining cases pick an edge with a filled pixel on its left and an empty one on
            // its right. A lone pixel at (0, 0) gives down, right, up, left and four corners.
            dir = Up;
        } else if (br && !bl) {
            dir = Down;
        } else if (tr && !br) {
            dir = Right;
        } else {
            dir = Left;
        }
        // Straight runs add nothing; only turns and the start are stored.
        if (steps == 0 || dir != last) corners.push_back({static_cast<float>(cx), static_cast<float>(cy)});
        last = dir;
        cx += dx[dir];
        cy += dy[dir];
        if (cx == sx && cy == sy) break;
    }
    std::vector<Vec2> out;
    // The lower bound keeps the growth working, as 0 would stay 0. From 1 the steps are 1.5, then
    // 2.25, and each starts again from the full corner list, so errors do not add up.
    for (float tol = std::max(options.tolerance, 0.01f);; tol *= 1.5f) {
        out = simplifyClosed(corners, tol);
        // A limit below 3 acts as 3. The loop ends because a large enough tolerance leaves just
        // the two split corners.
        if (out.size() <= std::max<size_t>(options.maxPoints, 3)) break;
    }
    return out;
}

}  // namespace ph
