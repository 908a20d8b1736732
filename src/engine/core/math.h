// Plain value types of the engine: vectors, colours, 2D bounds and the affine
// matrix that places an object in the world. Rotation is about the screen-depth
// axis only, in degrees, counter-clockwise.
#pragma once

#include <algorithm>
#include <cmath>

namespace ph {

// Small value types and helpers with no shared state. Affine2::trs turns position, rotation and
// scale into a matrix, operator* chains matrices and inverse leads back; transformRect carries a
// rectangle through one and gathers its corners into a Bounds.
constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Not explicit, so a Vec2 can be passed where a Vec3 is expected, with z as 0.
    constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 xy() const { return {x, y}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
};

inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
inline float distance(Vec2 a, Vec2 b) { return (a - b).length(); }
// t is not limited: lerp(0, 10, 1.5) gives 15. Use clamp01 first to stay between the ends.
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline float clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
};

// Axis-aligned 2D box in world units.
struct Bounds {
    Vec2 min, max;
    // False until the first encapsulate. Until then min and max are only zeros, and contains and
    // intersects answer false.
    bool valid = false;
    Vec2 center() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
    Vec2 extents() const { return size() * 0.5f; }
    // Edges count as inside; likewise, boxes that only touch intersect.
    bool contains(Vec2 p) const { return valid && p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    bool intersects(const Bounds& o) const {
        return valid && o.valid && min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y;
    }
    void encapsulate(Vec2 p) {
        if (!valid) { min = max = p; valid = true; return; }
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
    void encapsulate(const Bounds& b) {
        // Adding an empty box's zero corners would stretch this one to the origin.
        if (!b.valid) return;
        encapsulate(b.min);
        encapsulate(b.max);
    }
};

// 2D affine map: p' = [a c; b d] p + t. Depth (z) is carried separately
// because it only orders drawing and hit ties; it is never rotated.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // Scales first, then rotates, then moves. With 90 degrees and scale (2, 1), the point (1, 0)
    // lands at t + (0, 2), up to rounding.
    static Affine2 trs(Vec2 t, float degrees, Vec2 s) {
        float r = degrees * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Leaves out the translation, for directions and sizes rather than positions.
    Vec2 applyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // The right-hand map acts first: (m * o).apply(p) equals m.apply(o.apply(p)), so a parent goes
    // on the left of its child.
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine2 inverse() const {
        float det = a * d - b * c;
        // A map flattened by a zero scale has no inverse; the identity is returned instead of
        // dividing by zero.
        if (std::fabs(det) < 1e-12f) return {};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The translation is undone after the inverse rotation and scale, so it is the negated
        // offset put through the inverse matrix.
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
};

// Bounds of a local rectangle carried into the world by a matrix.
inline Bounds transformRect(const Affine2& m, Vec2 lo, Vec2 hi) {
    // All four corners are needed because rotation can make any of them the extreme one: a unit
    // square turned 45 degrees gets a box about 1.41 wide.
    Bounds b;
    b.encapsulate(m.apply({lo.x, lo.y}));
    b.encapsulate(m.apply({hi.x, lo.y}));
    b.encapsulate(m.apply({lo.x, hi.y}));
    b.encapsulate(m.apply({hi.x, hi.y}));
    return b;
}

inline float normalizeDegrees(float deg) {
    deg = std::fmod(deg, 360.0f);
    // fmod keeps the sign of its input, so -450 becomes -90 and then 270.
    if (deg < 0) deg += 360.0f;
    return deg;
}

}  // namespace ph
