// Matrices for the drawing code. Points are row vectors multiplied on the
// left (p' = p × M), so translation sits in row 3 and MatrixMultiply(a, b)
// applies a first, then b.
#include "platform/gpux/Math2D.h"

#include <cmath>

namespace gpux {

gpu::Matrix MatrixMultiply(const gpu::Matrix& a, const gpu::Matrix& b) {
    gpu::Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

gpu::Matrix MatrixTranslation(float x, float y, float z) {
    gpu::Matrix r;
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

gpu::Matrix MatrixScaling(float x, float y, float z) {
    gpu::Matrix r;
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    return r;
}

// Each rotation turns the first of its two axes toward the second:
// Z: x toward y, X: y toward z, Y: z toward x.
gpu::Matrix MatrixRotationZ(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    gpu::Matrix r;
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

gpu::Matrix MatrixRotationY(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    gpu::Matrix r;
    r.m[0][0] = c;
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
}

gpu::Matrix MatrixRotationX(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    gpu::Matrix r;
    r.m[1][1] = c;
    r.m[1][2] = s;
    r.m[2][1] = -s;
    r.m[2][2] = c;
    return r;
}

Vec3 TransformCoord(Vec3 p, const gpu::Matrix& m) {
    const float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    const float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    const float z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
    const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    if (w == 0.0f || w == 1.0f) return {x, y, z};
    return {x / w, y / w, z / w};
}

namespace {
Vec3 Minus(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot3(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross3(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// The unit vector along a (a zero vector stays zero).
Vec3 Unit(Vec3 a) {
    const float len = std::sqrt(Dot3(a, a));
    return len > 0 ? Vec3{a.x / len, a.y / len, a.z / len} : Vec3{};
}
} // namespace

gpu::Matrix MatrixLookAtLH(Vec3 eye, Vec3 at, Vec3 up) {
    const Vec3 z = Unit(Minus(at, eye));
    const Vec3 x = Unit(Cross3(up, z));
    const Vec3 y = Cross3(z, x);
    gpu::Matrix r;
    r.m[0][0] = x.x, r.m[0][1] = y.x, r.m[0][2] = z.x;
    r.m[1][0] = x.y, r.m[1][1] = y.y, r.m[1][2] = z.y;
    r.m[2][0] = x.z, r.m[2][1] = y.z, r.m[2][2] = z.z;
    r.m[3][0] = -Dot3(x, eye), r.m[3][1] = -Dot3(y, eye), r.m[3][2] = -Dot3(z, eye);
    return r;
}

gpu::Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar) {
    const float yScale = 1.0f / std::tan(fovY / 2);
    const float xScale = yScale / aspect;
    gpu::Matrix r;
    r.m[0][0] = xScale;
    r.m[1][1] = yScale;
    r.m[2][2] = zFar / (zFar - zNear);
    r.m[2][3] = 1;
    r.m[3][2] = -zNear * zFar / (zFar - zNear);
    r.m[3][3] = 0;
    return r;
}

gpu::Matrix MatrixOrthoLH(float width, float height, float zNear, float zFar) {
    gpu::Matrix r;
    r.m[0][0] = 2 / width;
    r.m[1][1] = 2 / height;
    r.m[2][2] = 1 / (zFar - zNear);
    r.m[3][2] = zNear / (zNear - zFar);
    return r;
}

} // namespace gpux
