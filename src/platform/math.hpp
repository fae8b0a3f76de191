/*
 * Supplies small value types for vectors and colours, with the inline arithmetic that works on
 * them. Rotation and normalising take degrees, and rotation turns them into radians just before
 * the trigonometry. The functions keep no state, so they can be called in any order.
 */
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

namespace hm {

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2 a, Vec2 b) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec2 xy() const { return {x, y}; }
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3 a, Vec3 b) = default;
};

inline Vec3 toVec3(Vec2 v, float z = 0) {
    return {v.x, v.y, z};
}
inline float length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}
inline float length(Vec3 v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
inline float distance(Vec2 a, Vec2 b) {
    return length(a - b);
}
inline float distance(Vec3 a, Vec3 b) {
    return length(a - b);
}
inline float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

constexpr float kPi = 3.14159265358979323846f;
inline float radians(float degrees) {
    return degrees * (kPi / 180.0f);
}

// Rotates v counter-clockwise by the given angle in degrees.
inline Vec2 rotate(Vec2 v, float degrees) {
    const float r = radians(degrees);
    const float c = std::cos(r), s = std::sin(r);
    // Rotating (1, 0) by 90 degrees gives about (0, 1).
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Moves current towards target by at most maxStep, landing exactly on target when within reach.
inline Vec3 moveTowards(Vec3 current, Vec3 target, float maxStep) {
    const Vec3 d = target - current;
    const float len = length(d);
    // The zero test matters when maxStep is negative: without it, equal points would divide by
    // zero. Otherwise a step of 2 over a distance of 5 covers 2/5 of d.
    if (len <= maxStep || len == 0.0f) return target;
    return current + d * (maxStep / len);
}

inline float moveTowards(float current, float target, float maxStep) {
    if (std::fabs(target - current) <= maxStep) return target;
    return current + (target > current ? maxStep : -maxStep);
}

// Angle normalised into [0, 360).
inline float normalizeDegrees(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its first argument, so -90 is still -90 here and becomes 270.
    if (a < 0) a += 360.0f;
    // Adding 360 to a tiny negative angle can round to exactly 360, which lies outside the range.
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

struct Color {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    Color withAlpha(std::uint8_t alpha) const { return {r, g, b, alpha}; }
    friend bool operator==(Color, Color) = default;
};

// Six booleans, one per side of a hexagonal piece; element 0 is side 1.
using SidePattern = std::array<bool, 6>;

}  // namespace hm
