#pragma once
// The fireworks on a headless engine device with the install tree's burst
// model written into a temporary game folder, fair weather and a seeded
// generator.
#include "../../tools/kvdata/FireworksModel.h"
#include "TestSupport.h"
#include "core/Random.h"
#include "core/SingletonTable.h"
#include "gfx/GfxTestSupport.h"
#include "gfx/SkinMesh.h"
#include "gfx/TextureCache.h"
#include "platform/gpu/GpuTestSupport.h"
#include "sim/Fireworks.h"
#include "sim/Weather.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kvtest {

// What the burst model is in the game folder.
enum class BurstModel { Animated, Missing, WithoutAnimation };

class FireworksFixture : public ::testing::Test {
protected:
    void SetUp() override { Build(BurstModel::Animated); }
    void TearDown() override {
        SingletonTable.fireworks = nullptr;
        fireworks_.reset();
        textures_.Destroy();
        SingletonTable.textureCache = nullptr;
        WeatherState = savedWeather_;
    }

    // A fresh fireworks over the model given.
    void Build(BurstModel model) {
        fireworks_.reset();
        SingletonTable.textureCache = &textures_;
        ASSERT_TRUE(WriteFile(folder_.Path("Data/skinmesh.bin"), Text("float4 lhtDir;\nfloat4x4 mViewProj;\n")));
        std::filesystem::remove_all(folder_.File("Model"));
        std::string text;
        if (model == BurstModel::Animated) text = kvdata::FireworksModelText();
        if (model == BurstModel::WithoutAnimation) text = kvdata::StaticModelText(kvdata::BoxMesh(2.0f, 2.0f, 2.0f));
        if (!text.empty()) {
            ASSERT_TRUE(WriteFile(folder_.Path("Model/hanabi/hanabi.x"), Text(text)));
        }
        WeatherState.values.shownPrecipitation = kWeatherFine;
        SeedRandom(7);
        fireworks_ = std::make_unique<CFireworks>();
    }

    static Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

    // A display hour: a Saturday of August at 18:00.
    void FireDisplay() { fireworks_->OnHour(kFireworksMonth, kFireworksFirstHour, kFireworksWeekday); }

    // The number of non-transparent texels of a shell's texture.
    std::size_t DrawnTexels(const CFireworksShell& shell) {
        gpu::SurfacePtr surface, copy;
        if (!shell.Target().GetSurface(&surface)) return 0;
        gpu::Device& device = engine_.device();
        EXPECT_EQ(device.CreateOffscreenPlainSurface(
                      kShellTargetSide, kShellTargetSide, gpu::Format::A8R8G8B8, gpu::Pool::SystemMem, copy),
            gpu::kOk);
        EXPECT_EQ(device.GetRenderTargetData(surface, copy), gpu::kOk);
        const std::vector<uint32_t> pixels = gputest::Pixels(*copy);
        return std::size_t(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) != 0; }));
    }

    gfxtest::EngineDevice engine_{320, 240};
    gfxtest::GameFolder folder_;
    CTextureCache textures_;
    WeatherStateRecord savedWeather_ = WeatherState;
    std::unique_ptr<CFireworks> fireworks_;
};

} // namespace kvtest
