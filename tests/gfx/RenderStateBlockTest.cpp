// The render-state snapshot: its identifier lists and the capture and apply
// of the groups that need care (light 0, the untouched world transform).
#include "GfxTestSupport.h"

#include "gfx/RenderStateBlock.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <algorithm>

// Sets known values on a device, captures them into a block, disturbs the device and checks what
// the block writes back. The list tests come first because the block's arrays are indexed by
// position in those lists, not by identifier, so a changed list shifts every later slot. Light 0
// has a rule of its own: its data is read and written while the light is enabled, and otherwise
// just the disabled flag travels. The suite named here is the one that makes devices; the list
// tests need none.
KV_THREADED_SUITE(RenderStateBlockCapture);

namespace {

using gfxtest::EngineDevice;

TEST(RenderStateBlockLists, RenderStatesAreEveryIdentifierFromZEnableToBlendOpAlpha) {
    const auto& list = CRenderStateBlock::kRenderStates;
    // The identifiers form runs with gaps between them. From 7 to 9 there are 3, from 198 to 209
    // there are 12, and all the runs together make 103.
    ASSERT_EQ(list.size(), 103u);
    EXPECT_EQ(list.front(), 7u);  // ZENABLE
    EXPECT_EQ(list.back(), 209u); // BLENDOPALPHA
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    // In a sorted list equal values are neighbours, so this rules out duplicates. The sorting also
    // is what the binary searches below rely on.
    EXPECT_EQ(std::adjacent_find(list.begin(), list.end()), list.end());
    // The edges of every run, and identifiers that are not render states.
    for (uint32_t id : {7u, 9u, 14u, 16u, 19u, 20u, 22u, 29u, 34u, 38u, 48u, 52u, 60u, 128u, 137u, 139u, 143u, 145u,
             148u, 151u, 152u, 154u, 163u, 165u, 168u, 170u, 176u, 178u, 195u, 198u, 209u})
        EXPECT_TRUE(std::binary_search(list.begin(), list.end(), id)) << id;
    // Each of these lies directly before or after a run, so a run that is one too long is caught.
    for (uint32_t id : {6u, 10u, 13u, 17u, 18u, 21u, 30u, 33u, 39u, 47u, 49u, 51u, 61u, 127u, 138u, 144u, 149u, 150u,
             153u, 164u, 169u, 177u, 196u, 197u, 210u})
        EXPECT_FALSE(std::binary_search(list.begin(), list.end(), id)) << id;
}

// The arrays are compared in order as well as in content, because slot i of a captured block
// belongs to entry i of its list. The transform list stops at 23 and so leaves out the world
// matrix, which Direct3D numbers 256.
TEST(RenderStateBlockLists, StageSamplerAndTransformLists) {
    const std::array<uint32_t, 18> stages = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 22, 23, 24, 26, 27, 28, 32};
    EXPECT_EQ(CRenderStateBlock::kStageStates, stages);
    const std::array<uint32_t, 13> samplers = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    EXPECT_EQ(CRenderStateBlock::kSamplerStates, samplers);
    const std::array<uint32_t, 10> transforms = {2, 3, 16, 17, 18, 19, 20, 21, 22, 23};
    EXPECT_EQ(CRenderStateBlock::kTransforms, transforms);
}

TEST(RenderStateBlockCapture, RoundTripsEveryListedState) {
    EngineDevice engine(64, 64);
    ASSERT_EQ(engine.created(), 1);
    gpu::Device& d = engine.device();
    // A distinct value for every listed state of every stage and sampler.
    for (size_t i = 0; i < CRenderStateBlock::kRenderStates.size(); ++i)
        EXPECT_EQ(d.SetRenderState(CRenderStateBlock::kRenderStates[i], uint32_t(1000 + i)), gpu::kOk);
    // A stage has 18 states, fewer than the 100 between stages, so no two slots share a value.
    for (uint32_t stage = 0; stage < 8; ++stage)
        for (size_t i = 0; i < CRenderStateBlock::kStageStates.size(); ++i)
            EXPECT_EQ(d.SetTextureStageState(stage, CRenderStateBlock::kStageStates[i], uint32_t(stage * 100 + i + 1)),
                gpu::kOk);
    // The offset is 2 here and 1 for the stages, so a sampler and a stage value at the same
    // indices differ.
    for (uint32_t sampler = 0; sampler < 8; ++sampler)
        for (size_t i = 0; i < CRenderStateBlock::kSamplerStates.size(); ++i)
            EXPECT_EQ(d.SetSamplerState(sampler, CRenderStateBlock::kSamplerStates[i], uint32_t(sampler * 100 + i + 2)),
                gpu::kOk);
    for (size_t i = 0; i < CRenderStateBlock::kTransforms.size(); ++i) {
        gpu::Matrix m;
        m.m[3][0] = float(i + 1);
        EXPECT_EQ(d.SetTransform(CRenderStateBlock::kTransforms[i], m), gpu::kOk);
    }

    CRenderStateBlock block;
    block.Capture(d);
    // First and last slots, by the formulas above: 1000 + 102 = 1102, 7 × 100 + 17 + 1 = 718, 7 ×
    // 100 + 12 + 2 = 714, and 9 + 1 = 10.
    EXPECT_EQ(block.renderStates[0], 1000u);
    EXPECT_EQ(block.renderStates[102], 1102u);
    EXPECT_EQ(block.stageStates[7][17], 718u);
    EXPECT_EQ(block.samplerStates[7][12], 714u);
    EXPECT_EQ(block.transforms[9].m[3][0], 10.0f);

    // A Direct3D reset drops the device's states, so the values read back afterwards have to come
    // from the block.
    d.SetCondition(gpu::DeviceCondition::NeedsReset);
    EXPECT_EQ(d.Reset(engine.d3d().presentParams), gpu::kOk);
    block.Apply(d);
    for (size_t i = 0; i < CRenderStateBlock::kRenderStates.size(); ++i) {
        // Zero is none of the expected values, so a getter that leaves v alone cannot pass.
        uint32_t v = 0;
        EXPECT_EQ(d.GetRenderState(CRenderStateBlock::kRenderStates[i], v), gpu::kOk);
        EXPECT_EQ(v, uint32_t(1000 + i)) << "render state " << CRenderStateBlock::kRenderStates[i];
    }
    for (uint32_t stage = 0; stage < 8; ++stage)
        for (size_t i = 0; i < CRenderStateBlock::kStageStates.size(); ++i) {
            uint32_t v = 0;
            EXPECT_EQ(d.GetTextureStageState(stage, CRenderStateBlock::kStageStates[i], v), gpu::kOk);
            EXPECT_EQ(v, uint32_t(stage * 100 + i + 1)) << "stage " << stage << " state " << i;
        }
    for (uint32_t sampler = 0; sampler < 8; ++sampler)
        for (size_t i = 0; i < CRenderStateBlock::kSamplerStates.size(); ++i) {
            uint32_t v = 0;
            EXPECT_EQ(d.GetSamplerState(sampler, CRenderStateBlock::kSamplerStates[i], v), gpu::kOk);
            EXPECT_EQ(v, uint32_t(sampler * 100 + i + 2)) << "sampler " << sampler << " state " << i;
        }
    for (size_t i = 0; i < CRenderStateBlock::kTransforms.size(); ++i) {
        gpu::Matrix m;
        EXPECT_EQ(d.GetTransform(CRenderStateBlock::kTransforms[i], m), gpu::kOk);
        EXPECT_EQ(m.m[3][0], float(i + 1)) << "transform " << CRenderStateBlock::kTransforms[i];
    }
}

TEST(RenderStateBlockCapture, ADisabledLightIsNeitherStoredNorWritten) {
    EngineDevice engine(64, 64);
    ASSERT_EQ(engine.created(), 1);
    gpu::Device& d = engine.device();
    gpu::Light first;
    first.diffuse = {1, 0, 0, 1};
    gpu::Light second;
    second.diffuse = {0, 1, 0, 1};
    gpu::Light third;
    third.diffuse = {0, 0, 1, 1};

    CRenderStateBlock block;
    EXPECT_EQ(d.SetLight(0, first), gpu::kOk);
    EXPECT_EQ(d.LightEnable(0, true), gpu::kOk);
    // Puts the red light into the block, which gives the next capture something to keep.
    block.Capture(d);
    ASSERT_EQ(block.light0Enabled, 1);
    ASSERT_EQ(block.light0, first);

    // Disabled: the capture keeps the stored light...
    EXPECT_EQ(d.LightEnable(0, false), gpu::kOk);
    // Green on the device and red in the block: a capture that read the disabled light would show
    // green.
    EXPECT_EQ(d.SetLight(0, second), gpu::kOk);
    block.Capture(d);
    EXPECT_EQ(block.light0Enabled, 0);
    EXPECT_EQ(block.light0, first);

    // ...and the apply only disables light 0.
    EXPECT_EQ(d.SetLight(0, third), gpu::kOk);
    EXPECT_EQ(d.LightEnable(0, true), gpu::kOk);
    // The block now holds red with the light off, while the device has blue with the light on.
    // Apply must turn the light off and leave the blue in place.
    block.Apply(d);
    int32_t enabled = 1;
    EXPECT_EQ(d.GetLightEnable(0, enabled), gpu::kOk);
    EXPECT_EQ(enabled, 0);
    gpu::Light got;
    EXPECT_EQ(d.GetLight(0, got), gpu::kOk);
    EXPECT_EQ(got, third);
}

TEST(RenderStateBlockCapture, WithoutAnEngineDeviceDoesNothing) {
    // The calls without an argument take the device from the singleton table, so the test means
    // something only while that entry is null.
    ASSERT_EQ(SingletonTable.d3dDevice, nullptr);
    CRenderStateBlock block;
    // An arbitrary mark: a capture that ran after all, or cleared the block first, would overwrite
    // it.
    block.fvf = 77;
    block.Capture();
    block.Apply();
    EXPECT_EQ(block.fvf, 77u);
}

} // namespace
