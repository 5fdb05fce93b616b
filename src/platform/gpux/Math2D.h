#pragma once
// Small vector and matrix helpers for the drawing code.
#include "platform/gpu/Gpu.h"

#include <cmath>

namespace gpux {

struct Vec2 {
    float x = 0, y = 0;
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const Vec2&) const = default;
};
inline float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
inline float Length(Vec2 v) { return std::sqrt(Dot(v, v)); }
// Rotates v about the origin by angle radians (counter-clockwise in a y-up
// frame, clockwise on the screen).
inline Vec2 Rotate(Vec2 v, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

struct Vec3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vec3&) const = default;
};

// Matrices act on row vectors (p' = p × M): translation lies in row 3, and
// MatrixMultiply(a, b) is the transform that applies a first, then b.
gpu::Matrix MatrixMultiply(const gpu::Matrix& a, const gpu::Matrix& b);
gpu::Matrix MatrixTranslation(float x, float y, float z);
gpu::Matrix MatrixScaling(float x, float y, float z);
gpu::Matrix MatrixRotationZ(float angle);
gpu::Matrix MatrixRotationY(float angle);
gpu::Matrix MatrixRotationX(float angle);
// The point (x, y, z, 1) times the matrix, divided by w when w is neither 0 nor 1.
Vec3 TransformCoord(Vec3 p, const gpu::Matrix& m);

// Left-handed camera and projections (x right, y up, z into the screen).
// The view from `eye` towards `at` with `up` giving the vertical: camera
// space has the eye at the origin looking along +z.
gpu::Matrix MatrixLookAtLH(Vec3 eye, Vec3 at, Vec3 up);
// Perspective with a vertical field of view (radians) and aspect width ÷
// height; depth 0 at the near plane and 1 at the far one, w = camera z.
gpu::Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
// Orthographic over width × height camera units centred on the axis; depth
// 0 at the near plane and 1 at the far one.
gpu::Matrix MatrixOrthoLH(float width, float height, float zNear, float zFar);

} // namespace gpux
