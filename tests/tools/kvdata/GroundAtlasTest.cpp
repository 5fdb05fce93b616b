// The installed ground atlas against the cells the map view reads for each
// ground kind: the file's form, every cell a tile can sample opaque, the
// facing kinds darker toward their own corner, the detail layer apart from
// the plain ground.
#include "TestSupport.h"

#include "mapview/GroundTile.h"
#include "platform/gpux/ImageFile.h"
#include "world/Land.h"

#include <gtest/gtest.h>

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

} // namespace
