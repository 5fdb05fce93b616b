#include "platform/gpux/Math2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

using gpux::Vec3;

constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

void ExpectNear(Vec3 got, Vec3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

TEST(Math2D, TransformsMovePointsAsRowVectors) {
    const struct {
        std::string name;
        gpu::Matrix m;
        Vec3 in, out;
    } cases[] = {
        {"Translation", gpux::MatrixTranslation(1, -2, 3), {1, 1, 1}, {2, -1, 4}},
        {"Scaling", gpux::MatrixScaling(2, 3, -1), {1, 1, 1}, {2, 3, -1}},
        // Each quarter turn carries the first axis onto the second.
        {"RotationZ", gpux::MatrixRotationZ(kHalfPi), {1, 0, 0}, {0, 1, 0}},
        {"RotationX", gpux::MatrixRotationX(kHalfPi), {0, 1, 0}, {0, 0, 1}},
        {"RotationY", gpux::MatrixRotationY(kHalfPi), {0, 0, 1}, {1, 0, 0}},
        {"RotationZNegative", gpux::MatrixRotationZ(-kHalfPi), {1, 0, 0}, {0, -1, 0}},
        // Scale first, then move.
        {"ScaleThenTranslate", gpux::MatrixMultiply(gpux::MatrixScaling(2, 2, 2), gpux::MatrixTranslation(10, 0, 0)),
            {1, 1, 0}, {12, 2, 0}},
        // Move first, then turn about the origin.
        {"TranslateThenRotate", gpux::MatrixMultiply(gpux::MatrixTranslation(1, 0, 0), gpux::MatrixRotationZ(kHalfPi)),
            {1, 0, 0}, {0, 2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(gpux::TransformCoord(c.in, c.m), c.out);
    }
}

TEST(Math2D, TranslationLivesInRowThree) {
    const gpu::Matrix t = gpux::MatrixTranslation(4, 5, 6);
    EXPECT_EQ(t.m[3][0], 4);
    EXPECT_EQ(t.m[3][1], 5);
    EXPECT_EQ(t.m[3][2], 6);
    EXPECT_EQ(t.m[0][3], 0);
}

TEST(Math2D, MultiplyByIdentityChangesNothing) {
    const gpu::Matrix a = gpux::MatrixMultiply(gpux::MatrixRotationX(0.3f), gpux::MatrixTranslation(1, 2, 3));
    EXPECT_EQ(gpux::MatrixMultiply(a, gpu::Matrix::Identity()), a);
    EXPECT_EQ(gpux::MatrixMultiply(gpu::Matrix::Identity(), a), a);
}

TEST(Math2D, ProjectiveDivideByW) {
    gpu::Matrix m;
    m.m[2][3] = 1; // w = z
    m.m[3][3] = 0;
    ExpectNear(gpux::TransformCoord({2, 4, 2}, m), {1, 2, 1});
}

TEST(Math2D, MatrixRotationZAgreesWithVectorRotate) {
    const float angle = 0.7f;
    const gpux::Vec2 v{3, -1};
    const gpux::Vec2 r = gpux::Rotate(v, angle);
    const Vec3 p = gpux::TransformCoord({v.x, v.y, 0}, gpux::MatrixRotationZ(angle));
    EXPECT_NEAR(p.x, r.x, 1e-5f);
    EXPECT_NEAR(p.y, r.y, 1e-5f);
}

TEST(Math2D, VectorHelpers) {
    EXPECT_EQ(gpux::Dot({1, 2}, {3, 4}), 11);
    EXPECT_EQ(gpux::Cross({1, 0}, {0, 1}), 1);
    EXPECT_EQ(gpux::Length({3, 4}), 5);
}

} // namespace

// Left-handed camera and projections.
namespace {

void ExpectMatrix(const gpu::Matrix& got, const float (&want)[4][4]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(got.m[i][j], want[i][j]) << "element " << i << ", " << j;
}

} // namespace

TEST(Math2DCamera, LookAtLHFromEachSide) {
    const struct {
        std::string name;
        Vec3 eye, at;
        float want[4][4];
    } cases[] = {
        // From −z at the origin: no turn, the origin 100 ahead.
        {"FromMinusZ", {0, 0, -100}, {0, 0, 0}, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 100, 1}}},
        // From +x: the view looks along −x, and +z is to the right.
        {"FromPlusX", {10, 0, 0}, {0, 0, 0}, {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 10, 1}}},
        // Looking along +z from a raised eye moved sideways.
        {"Shifted", {3, 4, -5}, {3, 4, 7}, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-3, -4, 5, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectMatrix(gpux::MatrixLookAtLH(c.eye, c.at, {0, 1, 0}), c.want);
    }
    // The target lands on the +z axis at its distance.
    const gpu::Matrix v = gpux::MatrixLookAtLH({4, 5, -6}, {1, -2, 3}, {0, 1, 0});
    const Vec3 at = gpux::TransformCoord({1, -2, 3}, v);
    EXPECT_NEAR(at.x, 0, 1e-5f);
    EXPECT_NEAR(at.y, 0, 1e-5f);
    EXPECT_NEAR(at.z, std::sqrt(9.0f + 49.0f + 81.0f), 1e-4f);
}

TEST(Math2DCamera, PerspectiveFovLHElements) {
    // A quarter turn of view (cot 45° = 1) on a 2:1 picture, depth 1 to 1000.
    const gpu::Matrix p = gpux::MatrixPerspectiveFovLH(kHalfPi, 2.0f, 1.0f, 1000.0f);
    const float yScale = 1.0f / std::tan(kHalfPi / 2);
    const float want[4][4] = {
        {yScale / 2, 0, 0, 0}, {0, yScale, 0, 0}, {0, 0, 1000.0f / 999.0f, 1}, {0, 0, -1000.0f / 999.0f, 0}};
    ExpectMatrix(p, want);
    // Depth 0 on the near plane, 1 on the far one; w is the camera depth.
    EXPECT_NEAR(gpux::TransformCoord({0, 0, 1}, p).z, 0.0f, 1e-6f);
    EXPECT_NEAR(gpux::TransformCoord({0, 0, 1000}, p).z, 1.0f, 1e-6f);
    ExpectNear(gpux::TransformCoord({4, 2, 2}, p), {1, 1, (2 * 1000.0f / 999.0f - 1000.0f / 999.0f) / 2});
}

TEST(Math2DCamera, OrthoLHElements) {
    const gpu::Matrix o = gpux::MatrixOrthoLH(100, 60, 1, 1000);
    const float want[4][4] = {{0.02f, 0, 0, 0}, {0, 1.0f / 30, 0, 0}, {0, 0, 1.0f / 999, 0}, {0, 0, -1.0f / 999, 1}};
    ExpectMatrix(o, want);
    ExpectNear(gpux::TransformCoord({50, -30, 1}, o), {1, -1, 0});
    ExpectNear(gpux::TransformCoord({-50, 30, 1000}, o), {-1, 1, 1});
}
