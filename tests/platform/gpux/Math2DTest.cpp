#include "platform/gpux/Math2D.h"

#include <gtest/gtest.h>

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
