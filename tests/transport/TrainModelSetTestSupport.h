#pragma once
// A small world for the train pictures: a headless device, the texture and
// mesh caches over a temporary game folder, the game state's display memory,
// the settings file in that folder and a vehicle catalogue whose vehicles'
// car parts name models the tests write as small boxes.
#include <gtest/gtest.h>

#include "CatalogueFiles.h"
#include "TrainModelSetModels.h"
#include "app/GameState.h"
#include "core/SettingsFile.h"
#include "core/OptionTable.h"
#include "core/Random.h"
#include "core/SingletonTable.h"
#include "gfx/GfxTestSupport.h"
#include "gfx/MeshCache.h"
#include "gfx/TextureCache.h"
#include "platform/gpu/GpuTestSupport.h"
#include "transport/TrainModelSet.h"
#include "transport/VehicleCatalog.h"

#include <memory>
#include <string>
#include <vector>

namespace kvtest {

class TrainModelWorld : public ::testing::Test {
protected:
    // Vehicle ids of the catalogue: a plain vehicle of up to seven cars with
    // two parts (0 and its turned form 1), and the container train.
    static constexpr int kPlain = 0;
    // A one-car vehicle with all three models: windows (A), body (B) and
    // lamps (C).
    static constexpr int kLit = 1;
    static constexpr int kContainers = kContainerTrainId;

    void SetUp() override {
        ASSERT_EQ(engine_.created(), 1);
        SingletonTable.textureCache = &textures_;
        SingletonTable.meshCache = &meshes_;
        ASSERT_EQ(meshes_.Init(), 1);
        ResetOptionTable();
        SeedRandom(7);
        state_.systemInfo.displayMemory = "512 MB";
        CatalogueRecord plain = TestCatalogueRecord();
        plain.maxFormation = 7;
        plain.partCount = 2;
        SetAscii(plain.parts[0].ModelB, "low");
        plain.parts[0].TurnedPart = 1;
        SetAscii(plain.parts[1].ModelB, "high");
        plain.parts[1].TurnedPart = 0;
        CatalogueRecord containers = plain;
        containers.capacity.fill(1);
        CatalogueRecord lit = TestCatalogueRecord();
        lit.maxFormation = 1;
        lit.defaultFormation = 1;
        SetAscii(lit.parts[0].ModelA, "windows");
        SetAscii(lit.parts[0].ModelB, "body");
        SetAscii(lit.parts[0].ModelC, "lamps");
        ASSERT_EQ(catalog_.AddFileRecord({plain, lit}, kPlain), 1);
        ASSERT_EQ(catalog_.AddFileRecord({containers}, kContainers), 1);
        SingletonTable.vehicleCatalog = &catalog_;
        // Part 0 lies low on the left, part 1 high on the left.
        WriteModel("train/Veh/low.x", BoxModel(-2, 0, 0, 1, 0.5f, 1, 1, 0, 0));
        WriteModel("train/share/high.x", BoxModel(-2, 3, 0, 1, 0.5f, 1, 0, 0, 1));
        WriteModel("train/Veh/body.x", BoxModel(0, 0, 0, 1, 0.8f, 4, 0.2f, 0.6f, 0.2f));
        WriteModel("train/Veh/windows.x", BoxModel(0, 0.3f, 0, 1.05f, 0.25f, 3.5f, 1, 0.9f, 0.5f));
        WriteModel("train/Veh/lamps.x", BoxModel(0, -0.3f, 4.05f, 0.6f, 0.2f, 0.1f, 1, 1, 1));
    }
    void TearDown() override {
        set_.reset();
        SingletonTable.vehicleCatalog = nullptr;
        meshes_.Destroy();
        textures_.Destroy();
        SingletonTable.meshCache = nullptr;
        SingletonTable.textureCache = nullptr;
        ResetOptionTable();
    }

    void WriteModel(const std::string& relative, const std::string& text) {
        ASSERT_TRUE(WriteFile(folder_.Path(relative), Bytes(text.begin(), text.end())));
    }
    void WriteSettings(int sharing, int train) {
        CSettingsFile settings(folder_.path());
        ASSERT_EQ(settings.Write(kSettingsRenderTexSharing, sharing), 1);
        ASSERT_EQ(settings.Write(kSettingsRenderTexTrain, train), 1);
    }
    CTrainModelSet& LoadSet() {
        set_ = std::make_unique<CTrainModelSet>();
        set_->settingsFolder = folder_.path();
        EXPECT_EQ(set_->Load(), 1);
        return *set_;
    }
    // The pixels of a render target, row by row.
    std::vector<uint32_t> TargetPixels(const gpu::TexturePtr& texture) const {
        gpu::SurfacePtr surface = texture->GetSurfaceLevel(0), copy;
        EXPECT_EQ(engine_.device().CreateOffscreenPlainSurface(CTrainModelSet::kTargetSize, CTrainModelSet::kTargetSize,
                      gpu::Format::A8R8G8B8, gpu::Pool::SystemMem, copy),
            gpu::kOk);
        EXPECT_EQ(engine_.device().GetRenderTargetData(surface, copy), gpu::kOk);
        return gputest::Pixels(*copy);
    }

    gfxtest::EngineDevice engine_{CTrainModelSet::kTargetSize, CTrainModelSet::kTargetSize};
    GameFolder folder_{"trainmodels"};
    CTextureCache textures_;
    CMeshCache meshes_;
    CGameState state_;
    CVehicleCatalog catalog_;
    std::unique_ptr<CTrainModelSet> set_;
};

} // namespace kvtest
