// The installed structure pictures against the map's cell: a picture of one
// cell covers the cell's parallelogram to its corners (the map draws no
// ground under a field, so a smaller picture leaves the background showing
// round it), and a straight track piece's rails run along its axis, through
// the middles of the two edges it leaves by.
#include "TestSupport.h"

#include "platform/gpux/ImageFile.h"
#include "world/StructureTable.h"
#include "world/TrackLaying.h"
#include "world/WorldGrid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The corners of one cell in a 64 × 64 picture, in pixels: the far corner,
// then one cell along the view's x axis (38 right, 19 down) and one along its
// y axis (26 left, 26 down); the ground's near corner lies on the bottom row.
constexpr double kFarX = 26, kFarY = 18;
constexpr double kStepXx = 38, kStepXy = 19, kStepYx = -26, kStepYy = 26;

struct PicturePoint {
    double x, y;
};

// A point of the cell, in cell fractions along the view's x and y axes.
PicturePoint CellPoint(double vx, double vy) {
    return {kFarX + kStepXx * vx + kStepYx * vy, kFarY + kStepXy * vx + kStepYy * vy};
}

class InstalledStructurePictures : public ::testing::Test {
protected:
    // The decoded picture of a type's first variant; false without an install
    // tree.
    bool Load(int category, int subtype) {
        const StructureTypeRecord* type = nullptr;
        for (const StructureTypeRecord& t : StructureTypeTable)
            if (t.category == category && t.subtype == subtype) type = &t;
        if (!type || type->singleTexture < 0) return false;
        std::string name = "Graphics/";
        for (const char* p = StructureTextureList[type->singleTexture].name; *p; ++p) name += *p == '\\' ? '/' : *p;
        const fs::path file = fs::read_symlink("/proc/self/exe").parent_path() / "game" / (name + ".tga");
        if (!fs::exists(file)) return false;
        const std::vector<uint8_t> bytes = kvtest::ReadFileBytes(file.string());
        if (!gpu::Succeeded(gpux::DecodeTga(bytes, image_))) return false;
        left_ = int(type->textureU[0] * float(image_.width) + 0.5f);
        top_ = int(type->textureV[0] * float(image_.height) + 0.5f);
        return type->spriteWidths[0] == 64 && type->spriteHeights[0] == 64;
    }
    uint32_t Pixel(PicturePoint p) const {
        const int x = left_ + int(p.x), y = top_ + int(p.y);
        return image_.pixels[size_t(y) * image_.width + size_t(x)];
    }
    static bool Opaque(uint32_t c) { return (c >> 24) != 0; }
    // A rail: the palette's light grey of the rails.
    static bool Rail(uint32_t c) {
        const int r = int((c >> 16) & 255), g = int((c >> 8) & 255), b = int(c & 255);
        return r > 200 && g > 200 && b > 200;
    }

    gpux::Image image_;
    int left_ = 0, top_ = 0;
};

TEST_F(InstalledStructurePictures, AFieldCoversItsCellToTheCorners) {
    if (!Load(CategoryFields, 0)) GTEST_SKIP() << "no install tree (build the install-data target)";
    // Two pixels inside each corner, toward the cell's middle.
    const struct { double vx, vy; } corners[] = {{0.06, 0.06}, {0.94, 0.06}, {0.94, 0.94}, {0.06, 0.94}};
    for (const auto& c : corners)
        EXPECT_TRUE(Opaque(Pixel(CellPoint(c.vx, c.vy)))) << "at (" << c.vx << ", " << c.vy << ")";
    // Outside the cell the picture is clear.
    EXPECT_FALSE(Opaque(Pixel({4, 8}))); // below the variant dots
    EXPECT_FALSE(Opaque(Pixel({61, 61})));
}

TEST_F(InstalledStructurePictures, AStraightsRailsRunAlongItsAxis) {
    // The straight along y leaves by the middles of the edges across y; the
    // one along x by those across x. A rail lies 3 pixels beside the middle
    // line, so a short row across the line finds one near each end and
    // none at the cell's side corners.
    const struct {
        int subtype;
        bool alongY;
    } cases[] = {{track::kStraightY, true}, {track::kStraightX, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subtype);
        if (!Load(CategoryTrack, c.subtype)) GTEST_SKIP() << "no install tree (build the install-data target)";
        const auto railNear = [&](double along) {
            int rails = 0;
            for (double across = 0.3; across <= 0.7; across += 0.02) {
                const PicturePoint p = c.alongY ? CellPoint(across, along) : CellPoint(along, across);
                rails += Rail(Pixel(p));
            }
            return rails;
        };
        EXPECT_GT(railNear(0.1), 0);
        EXPECT_GT(railNear(0.9), 0);
        const PicturePoint side = c.alongY ? CellPoint(0.1, 0.5) : CellPoint(0.5, 0.1);
        EXPECT_FALSE(Rail(Pixel(side)));
    }
}

} // namespace
