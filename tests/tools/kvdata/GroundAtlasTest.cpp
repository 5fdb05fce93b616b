// The installed ground atlas against the cells the map view reads for each
// ground kind: the file's form, every cell a tile can sample opaque, the
// facing kinds darker toward their own corner, the detail layer apart from
// the plain ground, the water surface blue, the slopes as bright as the flat
// ground.
#include "TestSupport.h"

#include "mapview/GroundTile.h"
#include "platform/gpux/ImageFile.h"
#include "world/Land.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path AtlasFile() {
    return fs::read_symlink("/proc/self/exe").parent_path() / "game" / "Graphics" / "land" / "ln_h01_p02.tga";
}

class InstalledGroundAtlas : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(AtlasFile())) GTEST_SKIP() << "no install tree (build the install-data target)";
        bytes_ = kvtest::ReadFileBytes(AtlasFile().string());
        ASSERT_TRUE(gpu::Succeeded(gpux::DecodeTga(bytes_, image_)));
    }
    // Texel (u, v) of atlas cell (column, row), alpha included.
    uint32_t Texel(int column, int row, int u, int v) const {
        return image_.pixels[size_t(row * kAtlasCellTexels + v) * image_.width + size_t(column * kAtlasCellTexels + u)];
    }
    // The mean of red + green + blue over a corner's 16 × 16 block.
    double CornerBrightness(int column, int row, int corner) const {
        const int u0 = (corner == 1 || corner == 2) ? kAtlasCellTexels - 16 : 0;
        const int v0 = corner >= 2 ? kAtlasCellTexels - 16 : 0;
        double sum = 0;
        for (int v = v0; v < v0 + 16; ++v)
            for (int u = u0; u < u0 + 16; ++u) {
                const uint32_t c = Texel(column, row, u, v);
                sum += double((c >> 16) & 255) + double((c >> 8) & 255) + double(c & 255);
            }
        return sum / 256.0;
    }
    // The mean red, green and blue of a whole cell.
    std::array<double, 3> MeanColour(int column, int row) const {
        std::array<double, 3> sum{};
        for (int v = 0; v < kAtlasCellTexels; ++v)
            for (int u = 0; u < kAtlasCellTexels; ++u) {
                const uint32_t c = Texel(column, row, u, v);
                sum[0] += double((c >> 16) & 255);
                sum[1] += double((c >> 8) & 255);
                sum[2] += double(c & 255);
            }
        for (double& s : sum) s /= double(kAtlasCellTexels * kAtlasCellTexels);
        return sum;
    }
    kvtest::Bytes bytes_;
    gpux::Image image_;
};

TEST_F(InstalledGroundAtlas, UncompressedColourMappedBottomUpOfEightByFourCells) {
    ASSERT_GE(bytes_.size(), 18u);
    EXPECT_EQ(bytes_[1], 1);         // has a colour map
    EXPECT_EQ(bytes_[2], 1);         // uncompressed, colour-mapped
    EXPECT_EQ(bytes_[17] & 0x20, 0); // rows bottom-up
    EXPECT_EQ(image_.width, uint32_t(kAtlasColumns * kAtlasCellTexels));
    EXPECT_EQ(image_.height, uint32_t(kAtlasRows * kAtlasCellTexels));
}

TEST_F(InstalledGroundAtlas, EveryCellAKindSamplesIsOpaque) {
    for (int detail = 0; detail < 2; ++detail)
        for (int kind = 0; kind < kGroundKindCount; ++kind) {
            const AtlasCell cell = GroundAtlasTable[size_t(detail)][size_t(kind)];
            for (int n = 0; n < GroundVariantCounts[size_t(kind)]; ++n) {
                const int column = cell.column + n;
                ASSERT_LT(column, kAtlasColumns) << kind;
                int transparent = 0;
                for (int v = 0; v < kAtlasCellTexels; ++v)
                    for (int u = 0; u < kAtlasCellTexels; ++u)
                        transparent += (Texel(column, cell.row, u, v) >> 24) != 255;
                EXPECT_EQ(transparent, 0) << "kind " << kind << " detail " << detail << " variant " << n;
            }
        }
}

TEST_F(InstalledGroundAtlas, FacingKindsDarkenTowardTheirCorner) {
    for (int kind = kFirstFacingKind; kind <= kLastFacingKind; ++kind) {
        const AtlasCell cell = GroundAtlasTable[0][size_t(kind)];
        const int corner = kind - kFirstFacingKind;
        EXPECT_LT(CornerBrightness(cell.column, cell.row, corner),
            CornerBrightness(cell.column, cell.row, (corner + 2) % 4) - 20.0)
            << "kind " << kind;
    }
}

TEST_F(InstalledGroundAtlas, DetailLayerDiffersFromThePlainGround) {
    const AtlasCell ground = GroundAtlasTable[0][0];
    const AtlasCell detail = GroundAtlasTable[0][kDetailGroundKind];
    int differing = 0;
    for (int v = 0; v < kAtlasCellTexels; ++v)
        for (int u = 0; u < kAtlasCellTexels; ++u)
            differing += Texel(ground.column, ground.row, u, v) != Texel(detail.column, detail.row, u, v);
    EXPECT_GT(differing, kAtlasCellTexels * kAtlasCellTexels / 10);
}

// The water pass lays kind 7 over every cell below the sea surface: it is
// the sea the player sees, so it is blue, not sand.
TEST_F(InstalledGroundAtlas, TheWaterSurfaceIsBlue) {
    constexpr int kWaterSurfaceKind = 7;
    const AtlasCell cell = GroundAtlasTable[0][kWaterSurfaceKind];
    for (int n = 0; n < GroundVariantCounts[kWaterSurfaceKind]; ++n) {
        const std::array<double, 3> mean = MeanColour(cell.column + n, cell.row);
        EXPECT_GT(mean[2], mean[1] + 20.0) << "variant " << n;
        EXPECT_GT(mean[2], mean[0] + 40.0) << "variant " << n;
    }
}

// The map view lights each slope by its facing: a slope picture darker than
// the flat ground would be darkened twice and read as a dark patch.
TEST_F(InstalledGroundAtlas, SlopesAreAsBrightAsTheFlatGround) {
    constexpr int kSlopeKind = 1;
    const AtlasCell flat = GroundAtlasTable[0][0];
    const AtlasCell slope = GroundAtlasTable[0][kSlopeKind];
    for (int n = 0; n < GroundVariantCounts[kSlopeKind]; ++n) {
        const std::array<double, 3> a = MeanColour(flat.column + n, flat.row);
        const std::array<double, 3> b = MeanColour(slope.column + n, slope.row);
        EXPECT_NEAR(b[0] + b[1] + b[2], a[0] + a[1] + a[2], 15.0) << "variant " << n;
    }
}

} // namespace
