// Key tracks: the first key holds before it and the last after it, between
// keys translation and scale are linear and rotation takes the shorter arc.
#include "platform/gpux/Animation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(AnimationTrack, KeysHoldAtTheEndsAndInterpolateBetween) {
    gpux::AnimationTrack track;
    track.translation = {{1.0, {0, 0, 0}}, {3.0, {4, 8, -2}}};
    track.scale = {{1.0, {1, 1, 1}}, {3.0, {3, 5, 1}}};
    struct Case {
        double time;
        float x, y, z, sx, sy;
    };
    const Case cases[] = {
        {0.0, 0, 0, 0, 1, 1}, // before the first key
        {1.0, 0, 0, 0, 1, 1}, {1.5, 1, 2, -0.5f, 1.5f, 2}, {2.0, 2, 4, -1, 2, 3}, {3.0, 4, 8, -2, 3, 5},
        {9.0, 4, 8, -2, 3, 5}, // after the last key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const gpu::Matrix m = track.Sample(c.time);
        EXPECT_FLOAT_EQ(m.m[3][0], c.x);
        EXPECT_FLOAT_EQ(m.m[3][1], c.y);
        EXPECT_FLOAT_EQ(m.m[3][2], c.z);
        EXPECT_FLOAT_EQ(m.m[0][0], c.sx);
        EXPECT_FLOAT_EQ(m.m[1][1], c.sy);
    }
}

TEST(AnimationTrack, RotationTakesTheShorterArc) {
    const float h = std::sqrt(0.5f);
    // A quarter turn about z, once as q and once as −q (the same rotation):
    // half-way from no rotation is an eighth turn either way.
    for (float sign : {1.0f, -1.0f}) {
        const gpux::Quaternion q = gpux::Slerp({0, 0, 0, 1}, {0, 0, sign * h, sign * h}, 0.5f);
        const gpu::Matrix m = gpux::MatrixRotationQuaternion(q);
        EXPECT_NEAR(m.m[0][0], h, 1e-6f) << sign;
        EXPECT_NEAR(m.m[0][1], h, 1e-6f) << sign; // row vectors: x turns towards y
        EXPECT_NEAR(m.m[1][0], -h, 1e-6f) << sign;
    }
}

TEST(AnimationController, TheRunningTimeLoopsOverTheSetAndRestarts) {
    gpux::AnimationSet set;
    set.name = "Spin";
    set.period = 2.0;
    gpux::AnimationTrack track;
    track.frameName = "F";
    track.translation = {{0.0, {0, 0, 0}}, {2.0, {2, 0, 0}}};
    set.tracks.push_back(track);
    gpux::AnimationController controller;
    controller.AddAnimationSet(set);
    gpu::Matrix frame, other;
    controller.RegisterOutput("F", &frame);
    controller.RegisterOutput("G", &other);
    ASSERT_EQ(controller.AdvanceTime(2.5), gpu::kOk);
    EXPECT_FLOAT_EQ(frame.m[3][0], 0.5f);
    EXPECT_EQ(other, gpu::Matrix::Identity()); // no track, untouched
    EXPECT_EQ(controller.AdvanceTime(-1.0), gpu::kErrInvalidCall);
    EXPECT_EQ(controller.GetTime(), 2.5);
    controller.ResetTime();
    ASSERT_EQ(controller.AdvanceTime(1.0), gpu::kOk);
    EXPECT_FLOAT_EQ(frame.m[3][0], 1.0f);
    EXPECT_EQ(controller.SetActiveSet(1), gpu::kErrInvalidCall);
}

} // namespace
