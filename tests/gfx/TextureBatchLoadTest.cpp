// Loading a list of textures through the work pool: the same results, in
// request order, and the same stored bytes as loading them one after the
// other; a failing item fails alone; a file listed twice shares storage.
#include "GfxTestSupport.h"

#include "platform/os/WorkPool.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

KV_THREADED_SUITE(TextureBatchLoadTest);
KV_THREADED_SUITE(TextureBatchLoadWithoutDevice);

namespace {

using gfxtest::EngineDevice;

// Every level's stored bytes, read without ending any sharing.
std::vector<std::vector<uint8_t>> StoredLevels(const gpu::Texture& texture) {
    std::vector<std::vector<uint8_t>> out;
    for (int32_t level = 0; level < texture.GetLevelCount(); ++level) {
        const gpu::SurfacePtr surface = texture.GetSurfaceLevel(level);
        const gpu::Surface& s = *surface;
        out.emplace_back(s.Data(), s.Data() + s.SizeBytes());
    }
    return out;
}

class TextureBatchLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Sizes that need scaling to a power of two and one already there;
        // a pattern so that every conversion and mip level has work to do.
        auto pattern = [](uint32_t x, uint32_t y) {
            return (uint32_t(x * 37 + y * 11) << 24) | (x * 29u << 16 & 0xFF0000u) | (y * 53u << 8 & 0xFF00u) |
                ((x ^ y) * 7u & 0xFFu);
        };
        ASSERT_TRUE(gfxtest::WriteTga(folder_.Path("Graphics/a.tga"), 13, 7, pattern));
        ASSERT_TRUE(gfxtest::WriteTga(folder_.Path("Graphics/b.tga"), 32, 16, pattern));
        ASSERT_TRUE(gfxtest::WriteTga(folder_.Path("Graphics/c.tga"), 5, 40, pattern));
        ASSERT_TRUE(kvtest::WriteFile(folder_.Path("Graphics/bad.tga"), std::string_view("not an image")));
    }

    // The requests loaded one after the other with LoadTexture.
    std::vector<TextureLoadResult> Serial(const std::vector<TextureLoadRequest>& requests) {
        std::vector<TextureLoadResult> out;
        for (const TextureLoadRequest& r : requests) {
            TextureLoadResult loaded;
            loaded.result =
                engine_.d3d().LoadTexture(r.path, r.format, loaded.texture, &loaded.info, nullptr, r.levels);
            out.push_back(loaded);
        }
        return out;
    }

    EngineDevice engine_{64, 64};
    gfxtest::GameFolder folder_;
};

TEST_F(TextureBatchLoadTest, GivesTheSerialResultsInRequestOrder) {
    const std::vector<TextureLoadRequest> requests = {
        {"Graphics\\a.tga", gpu::Format::A8R8G8B8},
        {"Graphics\\b.tga", gpu::Format::A4R4G4B4},
        {"Graphics\\missing.tga", gpu::Format::A4R4G4B4},
        {"Graphics\\c.tga", gpu::Format::A1R5G5B5},
        {"Graphics\\bad.tga", gpu::Format::A8R8G8B8},
        {"Graphics\\a.tga", gpu::Format::DXT5},
        {"Graphics\\b.tga", gpu::Format::X8R8G8B8},
        {"..\\outside.tga", gpu::Format::A8R8G8B8},
        {"Graphics\\c.tga", gpu::Format::DXT5},
        {"Graphics\\b.tga", gpu::Format::A4R4G4B4, TextureLevels::TopOnly},
    };
    for (const unsigned workers : {0u, 1u, 4u}) {
        engine_.d3d().sharedFiles.Clear();
        const std::vector<TextureLoadResult> serial = Serial(requests);
        // A fresh table, so that the pool really loads instead of sharing
        // the serial textures.
        engine_.d3d().sharedFiles.Clear();
        os::WorkPool pool(workers);
        const std::vector<TextureLoadResult> batch = engine_.d3d().LoadTextures(requests, pool);
        ASSERT_EQ(batch.size(), requests.size());
        for (size_t i = 0; i < requests.size(); ++i) {
            SCOPED_TRACE(requests[i].path + " in format " + std::to_string(uint32_t(requests[i].format)) + ", " +
                std::to_string(workers) + " workers");
            EXPECT_EQ(batch[i].result, serial[i].result);
            ASSERT_EQ(bool(batch[i].texture), bool(serial[i].texture));
            if (!serial[i].texture) continue;
            EXPECT_FALSE(
                batch[i].texture->GetSurfaceLevel(0)->SharesStorageWith(*serial[i].texture->GetSurfaceLevel(0)));
            EXPECT_EQ(batch[i].texture->GetFormat(), requests[i].format);
            EXPECT_EQ(batch[i].info.width, serial[i].info.width);
            EXPECT_EQ(batch[i].info.height, serial[i].info.height);
            EXPECT_EQ(batch[i].info.fileFormat, serial[i].info.fileFormat);
            EXPECT_EQ(StoredLevels(*batch[i].texture), StoredLevels(*serial[i].texture));
        }
        // The failures are exactly the three bad items.
        EXPECT_EQ(batch[2].result, gpu::kErrFileNotFound);
        EXPECT_EQ(batch[4].result, gpu::kErrInvalidData);
        EXPECT_EQ(batch[7].result, gpu::kErrFileNotFound);
        for (const size_t bad : {2u, 4u, 7u}) EXPECT_EQ(batch[bad].info.width, 0u);
        for (const size_t good : {0u, 1u, 3u, 5u, 6u, 8u, 9u}) EXPECT_EQ(batch[good].result, gpu::kOk);
    }
}

// A file listed twice in one format is loaded once and shared, as two loads
// one after the other are; in another format it is a load of its own.
TEST_F(TextureBatchLoadTest, AFileListedTwiceSharesOneStorage) {
    const std::vector<TextureLoadRequest> requests = {
        {"Graphics\\b.tga", gpu::Format::A4R4G4B4},
        {"Graphics\\a.tga", gpu::Format::A4R4G4B4},
        {"graphics\\B.TGA", gpu::Format::A4R4G4B4},
        {"Graphics\\b.tga", gpu::Format::A8R8G8B8},
    };
    for (const unsigned workers : {0u, 3u}) {
        engine_.d3d().sharedFiles.Clear();
        os::WorkPool pool(workers);
        const std::vector<TextureLoadResult> batch = engine_.d3d().LoadTextures(requests, pool);
        for (const TextureLoadResult& r : batch) ASSERT_TRUE(r.texture) << workers;
        EXPECT_NE(batch[0].texture, batch[2].texture);
        for (int32_t level = 0; level < batch[0].texture->GetLevelCount(); ++level)
            EXPECT_TRUE(
                batch[2].texture->GetSurfaceLevel(level)->SharesStorageWith(*batch[0].texture->GetSurfaceLevel(level)))
                << workers << " workers, level " << level;
        EXPECT_EQ(batch[2].info.width, 32u);
        EXPECT_FALSE(batch[3].texture->GetSurfaceLevel(0)->SharesStorageWith(*batch[0].texture->GetSurfaceLevel(0)));

        // A later single load still finds the batch's texture.
        gpu::TexturePtr later;
        ASSERT_TRUE(gpu::Succeeded(
            engine_.d3d().LoadTexture("Graphics\\a.tga", gpu::Format::A4R4G4B4, later, nullptr, nullptr)));
        EXPECT_TRUE(later->GetSurfaceLevel(0)->SharesStorageWith(*batch[1].texture->GetSurfaceLevel(0)));
    }
}

// A load of the top level alone has exactly the full chain's top level and
// no other; it shares storage with loads of the same file, format and levels
// only, as a full chain shared with it would lack the smaller levels.
TEST_F(TextureBatchLoadTest, ATopLevelLoadIsTheChainsTopAndSharesOnlyWithItsLike) {
    const std::vector<TextureLoadRequest> requests = {
        {"Graphics\\b.tga", gpu::Format::A8R8G8B8, TextureLevels::TopOnly},
        {"Graphics\\b.tga", gpu::Format::A8R8G8B8},
        {"graphics\\B.TGA", gpu::Format::A8R8G8B8, TextureLevels::TopOnly},
        {"Graphics\\a.tga", gpu::Format::DXT5, TextureLevels::TopOnly},
        {"Graphics\\a.tga", gpu::Format::DXT5},
    };
    for (const unsigned workers : {0u, 3u}) {
        engine_.d3d().sharedFiles.Clear();
        os::WorkPool pool(workers);
        const std::vector<TextureLoadResult> batch = engine_.d3d().LoadTextures(requests, pool);
        for (const TextureLoadResult& r : batch) ASSERT_TRUE(r.texture) << workers;
        EXPECT_EQ(batch[0].texture->GetLevelCount(), 1);
        EXPECT_EQ(batch[1].texture->GetLevelCount(), 6); // 32x16 down to 1x1
        EXPECT_EQ(batch[3].texture->GetLevelCount(), 1);
        EXPECT_EQ(StoredLevels(*batch[0].texture)[0], StoredLevels(*batch[1].texture)[0]);
        EXPECT_EQ(StoredLevels(*batch[3].texture)[0], StoredLevels(*batch[4].texture)[0]);
        EXPECT_EQ(batch[0].info.width, batch[1].info.width);
        EXPECT_FALSE(batch[1].texture->GetSurfaceLevel(0)->SharesStorageWith(*batch[0].texture->GetSurfaceLevel(0)));
        EXPECT_TRUE(batch[2].texture->GetSurfaceLevel(0)->SharesStorageWith(*batch[0].texture->GetSurfaceLevel(0)));

        // A later full-chain load shares the full chain, not the top level.
        gpu::TexturePtr later;
        ASSERT_TRUE(gpu::Succeeded(
            engine_.d3d().LoadTexture("Graphics\\b.tga", gpu::Format::A8R8G8B8, later, nullptr, nullptr)));
        EXPECT_EQ(later->GetLevelCount(), 6);
        EXPECT_TRUE(later->GetSurfaceLevel(0)->SharesStorageWith(*batch[1].texture->GetSurfaceLevel(0)));
    }
}

TEST(TextureBatchLoadWithoutDevice, EveryItemFailsAsInvalidCall) {
    CD3DDevice unmade;
    os::WorkPool pool(2);
    const std::vector<TextureLoadRequest> requests = {{"a.tga", gpu::Format::A8R8G8B8}, {"b.tga", gpu::Format::DXT5}};
    const std::vector<TextureLoadResult> batch = unmade.LoadTextures(requests, pool);
    ASSERT_EQ(batch.size(), 2u);
    for (const TextureLoadResult& r : batch) {
        EXPECT_EQ(r.result, gpu::kErrInvalidCall);
        EXPECT_FALSE(r.texture);
    }
}

} // namespace
