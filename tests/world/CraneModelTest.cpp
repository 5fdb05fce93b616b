// The crane arms' motion programs and their rendering into the arms'
// textures.
#include "../../tools/kvdata/CraneModels.h"
#include "app/GameState.h"
#include "gfx/GfxTestSupport.h"
#include "gfx/MeshCache.h"
#include "gfx/TextureCache.h"
#include "platform/gpu/GpuTestSupport.h"
#include "sim/GameClock.h"
#include "sim/PeriodicProcessing.h"
#include "world/CraneModel.h"
#include "support/ThreadedSuites.h"
#include "support/Bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Steps the crane arms' motion minute by minute, then checks how that motion reaches the crane
// model and its textures. UpdateCraneArms changes the shared CraneState and CraneMotion tables,
// which the first fixture resets around each test. DrawCraneArms hands the arms marked for redraw
// to the model registered in SingletonTable, passing base plus delta as the angle and turning the
// yaw by the view direction. The rendering fixture instead runs a real CCraneModel on a device,
// with model files written to a temporary game folder, and judges it by the pixels left in the
// target.
KV_THREADED_SUITE(CraneRenderTest);

namespace {

constexpr int64_t kMinute = 60'000;

class CraneArmsTest : public ::testing::Test {
protected:
    // The working hours flag has to be set here, because with 0 the arms stand still and the
    // motion tests would see no movement. With the frame advance at one minute, one
    // UpdateCraneArms call is one minute of a program.
    void SetUp() override {
        ResetCraneState();
        InitCraneArms();
        PlayState.frameAdvance = kMinute;
        WorkingHoursFlag = 1;
    }
    void TearDown() override {
        PlayState = PlayStateRecord{};
        WorkingHoursFlag = 0;
        ResetCraneState();
    }
    static void Minutes(int n) {
        for (int i = 0; i < n; ++i) UpdateCraneArms();
    }
    static const CraneArmRecord& Arm(int i) { return CraneState[std::size_t(i)]; }
};

// Arm 0 runs program 0: yaw +30 over 30 minutes, then pitch +30 over 30.
// At each step change both deltas join their bases; the new step's axis
// starts again from 0 and the other keeps its delta.
TEST_F(CraneArmsTest, EachStepChangeAddsBothDeltasToTheirBases) {
    struct Expect {
        int minutes; // in all so far
        float pitchBase, yawBase, pitchDelta, yawDelta;
        int step;
    };
    // The step changes on the 30th minute before the yaw delta reaches 30, so 29 joins the base:
    // 90 + 29 = 119. On the 60th minute pitch becomes 45 + 29 = 74, and the yaw delta that was
    // kept joins again, 119 + 29 = 148.
    const std::vector<Expect> table = {
        {1, 45, 90, 0, 1, 0}, {29, 45, 90, 0, 29, 0}, {30, 45, 119, 0, 29, 1}, {31, 45, 119, 1, 29, 1},
        {60, 74, 148, 29, 0, 2}, // yaw's 29 joined its base a second time
    };
    int done = 0;
    for (const Expect& e : table) {
        Minutes(e.minutes - done);
        done = e.minutes;
        EXPECT_FLOAT_EQ(Arm(0).pitchBase, e.pitchBase) << e.minutes;
        EXPECT_FLOAT_EQ(Arm(0).yawBase, e.yawBase) << e.minutes;
        EXPECT_FLOAT_EQ(Arm(0).pitchDelta, e.pitchDelta) << e.minutes;
        EXPECT_FLOAT_EQ(Arm(0).yawDelta, e.yawDelta) << e.minutes;
        EXPECT_EQ(CraneMotion.step[0], e.step) << e.minutes;
    }
    // Arm 5 runs program 1 (yaw +60 over 20 minutes) like arm 1.
    EXPECT_FLOAT_EQ(Arm(5).yawDelta, Arm(1).yawDelta);
    EXPECT_EQ(CraneMotion.step[5], CraneMotion.step[1]);
}

// The timers must stay at 0 over all 45 updates, so a program does not jump ahead when work
// resumes. The redraw mark is still set, which keeps the arms' textures being drawn.
TEST_F(CraneArmsTest, OutsideWorkingHoursTheArmsStandButAreRedrawn) {
    WorkingHoursFlag = 0;
    Minutes(45);
    for (int i = 0; i < kCraneArmCount; ++i) {
        EXPECT_FLOAT_EQ(Arm(i).pitchBase, 45.0f) << i;
        EXPECT_FLOAT_EQ(Arm(i).yawBase, 90.0f) << i;
        EXPECT_FLOAT_EQ(Arm(i).yawDelta, 0.0f) << i;
        EXPECT_EQ(Arm(i).redraw, 1) << i;
        EXPECT_EQ(CraneMotion.timer[std::size_t(i)], 0) << i;
    }
}

class RecordingCrane final : public CCraneModel {
public:
    // Keeps the angles in call order and draws nothing, so the drawing test needs no device or
    // meshes.
    gpu::TexturePtr Render(CRenderTarget*, float pitch, float yaw) override {
        calls.push_back({pitch, yaw});
        return nullptr;
    }
    std::vector<std::pair<float, float>> calls;
};

TEST_F(CraneArmsTest, DrawingTurnsTheYawWithTheViewDirection) {
    RecordingCrane crane;
    CGameState state;
    state.viewRotation = 3;
    SingletonTable.craneModel = &crane;
    SingletonTable.gameState = &state;
    Minutes(10);
    // Clearing the mark on arm 2 should cost exactly one call. Arms 0 and 1 come before it, so
    // they stay at indexes 0 and 1 of the recorded calls.
    CraneState[2].redraw = 0;
    DrawCraneArms();
    // The table points at locals of this test, so both entries are cleared before the first
    // ASSERT, which could leave the function early.
    SingletonTable.craneModel = nullptr;
    SingletonTable.gameState = nullptr;
    ASSERT_EQ(crane.calls.size(), std::size_t(kCraneArmCount - 1));
    EXPECT_FLOAT_EQ(crane.calls[0].first, 45.0f);
    // View rotation 3 adds three quarter turns, 3 * 90 = 270, to base 90 and delta 10.
    EXPECT_FLOAT_EQ(crane.calls[0].second, 90.0f + 10.0f + 270.0f); // yaw 30/30 a minute
    EXPECT_FLOAT_EQ(crane.calls[1].second, 90.0f + 30.0f + 270.0f); // program 1: 60/20 a minute
}

// --- rendering ---

using kvtest::BytesOf;

class CraneRenderTest : public ::testing::Test {
protected:
    // The engine is declared before the caches, so the device exists when they are set up and
    // outlives them. The destructor empties the mesh cache first, then the texture cache, while
    // both are still registered.
    CraneRenderTest() {
        SingletonTable.textureCache = &textures;
        SingletonTable.meshCache = &meshes;
        EXPECT_EQ(meshes.Init(), 1);
    }
    ~CraneRenderTest() override {
        meshes.Destroy();
        textures.Destroy();
        SingletonTable.meshCache = nullptr;
        SingletonTable.textureCache = nullptr;
    }
    void WriteModels(bool withArm) {
        ASSERT_TRUE(kvtest::WriteFile(folder.Path("Model/crane/crane.x"), BytesOf(kvdata::CraneBodyModel())));
        if (withArm) {
            ASSERT_TRUE(kvtest::WriteFile(folder.Path("Model/crane/arm.x"), BytesOf(kvdata::CraneArmModel())));
        }
    }
    std::vector<uint32_t> Pixels(const CRenderTarget& target) {
        gpu::Device& device = engine.device();
        // The target's surface is copied into one in system memory of the same size and format, 64
        // x 64 A8R8G8B8, and the pixels are read from that copy.
        gpu::SurfacePtr surface, copy;
        EXPECT_EQ(target.GetSurface(&surface), 1);
        EXPECT_EQ(
            device.CreateOffscreenPlainSurface(64, 64, gpu::Format::A8R8G8B8, gpu::Pool::SystemMem, copy), gpu::kOk);
        EXPECT_EQ(device.GetRenderTargetData(surface, copy), gpu::kOk);
        return gputest::Pixels(*copy);
    }
    static std::size_t Drawn(const std::vector<uint32_t>& pixels) {
        // The top byte of an A8R8G8B8 pixel is its alpha, so this counts pixels that are not fully
        // transparent, whatever their colour.
        return std::size_t(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) != 0; }));
    }

    gfxtest::EngineDevice engine{128, 128};
    gfxtest::GameFolder folder;
    CTextureCache textures;
    CMeshCache meshes;
};

TEST_F(CraneRenderTest, TheCraneIsRenderedIntoTheArmsTarget) {
    WriteModels(true);
    CCraneModel crane;
    ASSERT_TRUE(crane.HasMeshes());
    CRenderTarget* target = crane.CreateArmTarget(0);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetWidth(), 64);
    EXPECT_EQ(target->GetFormat(), gpu::Format::A8R8G8B8);
    const gpu::TexturePtr texture = crane.Render(target, 45.0f, 90.0f);
    ASSERT_NE(texture, nullptr);
    const std::vector<uint32_t> first = Pixels(*target);
    // The bounds ask for a visible crane that still leaves some transparent background among the
    // 4096 pixels.
    EXPECT_GT(Drawn(first), 30u);
    EXPECT_LT(Drawn(first), 64u * 64u);
    (void)crane.Render(target, 45.0f, 180.0f);
    EXPECT_NE(Pixels(*target), first); // the jib swung round
    EXPECT_EQ(crane.Render(nullptr, 0, 0), nullptr);
    crane.ReleaseArmTarget(target);
    EXPECT_EQ(crane.TargetCount(), 0u);
}

TEST_F(CraneRenderTest, AMissingMeshLeavesTheCraneUndrawn) {
    WriteModels(false);
    CCraneModel crane;
    EXPECT_FALSE(crane.HasMeshes());
    EXPECT_TRUE(meshes.Items().empty()); // the body went back as well
    CRenderTarget* target = crane.CreateArmTarget(0);
    ASSERT_NE(target, nullptr);
    // Rendering without meshes still returns the target's texture, but with alpha 0 throughout.
    EXPECT_NE(crane.Render(target, 45.0f, 90.0f), nullptr);
    EXPECT_EQ(Drawn(Pixels(*target)), 0u);
}

} // namespace
