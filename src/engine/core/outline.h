// The outline of what a picture draws: the border of its largest patch of
// non-transparent pixels, traced along pixel edges and simplified to a few
// dozen corners. Holes inside the patch are filled, so the outline is one
// simple polygon that a touch area can be made of.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace ph {

struct OutlineOptions {
    std::uint8_t alphaThreshold = 16;  // pixels at or below it count as transparent
    float tolerance = 1.0f;            // first simplification distance, in pixels
    std::size_t maxPoints = 48;        // the distance grows until the outline has at most this many
};

// `alpha` holds width*height values, rows from the top, `stride` values apart.
// Points are pixel-corner coordinates: x to the right, y DOWN from the top
// edge, in order around the outline. Empty when nothing is drawn.
std::vector<Vec2> traceOutline(const std::uint8_t* alpha, int width, int height, int stride,
                               const OutlineOptions& options = {});

// Douglas-Peucker on a closed polygon: drops corners nearer than `tolerance`
// to the line through their neighbours' kept corners.
std::vector<Vec2> simplifyClosed(const std::vector<Vec2>& points, float tolerance);

}  // namespace ph
