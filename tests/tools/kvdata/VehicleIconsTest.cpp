// The shipped vehicle icons are stretched by the windows to quads of other
// shapes (the large 128 × 64 one to a square, the medium 64 × 32 one to
// eight times as wide as high): drawn at the shown shape, a car's body
// keeps the same proportions in every size once stretched.
#include "ShippedInstall.h"

#include "TestSupport.h"
#include "platform/gpux/ImageFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The body's length over its height on the screen: the opaque run of the
// middle row of the car (below the windows, above the wheels) and the
// opaque run of the column at the middle of the first car, each scaled to
// the quad the icon is stretched to.
double ShownBodyAspect(const gpux::Image& icon, double shownWidth, double shownHeight, int carsShown) {
    const int w = int(icon.width), h = int(icon.height);
    auto opaque = [&](int x, int y) {
        return (icon.pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)] >> 24) != 0;
    };
    const int column = w / carsShown / 2;
    int top = -1, bottom = -1;
    for (int y = 0; y < h; ++y)
        if (opaque(column, y)) {
            if (top < 0) top = y;
            bottom = y;
        }
    if (top < 0) return 0;
    const int row = top + (bottom - top) * 3 / 4;
    int left = -1, right = -1;
    for (int x = 0; x < w / carsShown; ++x)
        if (opaque(x, row)) {
            if (left < 0) left = x;
            right = x;
        }
    const double length = double(right - left + 1) * shownWidth / w;
    const double height = double(bottom - top + 1) * shownHeight / h;
    return length / height;
}

TEST(ShippedVehicleIcons, ABodyKeepsItsProportionsInEveryStretchedSize) {
    namespace fs = std::filesystem;
    const fs::path train = kvtest::ShippedInstallTree() / "Train";
    fs::path folder;
    for (const fs::directory_entry& e : fs::directory_iterator(train))
        if (fs::exists(e.path() / "triconl.tga")) {
            folder = e.path();
            break;
        }
    ASSERT_FALSE(folder.empty()) << "no vehicle icons under " << train;
    const struct {
        const char* file;
        unsigned width, height;
        double shownWidth, shownHeight;
        int cars;
    } sizes[] = {
        {"triconl.tga", 128, 64, 256, 256, 1},
        {"triconm.tga", 64, 32, 256, 32, 2},
    };
    double first = 0;
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.file);
        gpux::Image icon;
        ASSERT_TRUE(gpu::Succeeded(gpux::DecodeTga(kvtest::ReadFileBytes((folder / s.file).string()), icon)));
        ASSERT_EQ(icon.width, s.width);
        ASSERT_EQ(icon.height, s.height);
        const double aspect = ShownBodyAspect(icon, s.shownWidth, s.shownHeight, s.cars);
        // A long car: about six times as long as its body is high.
        EXPECT_GT(aspect, 4.5);
        EXPECT_LT(aspect, 7.0);
        if (first == 0)
            first = aspect;
        else
            EXPECT_NEAR(aspect, first, first * 0.1);
    }
    // The small one keeps its size and shows something.
    gpux::Image small;
    ASSERT_TRUE(gpu::Succeeded(gpux::DecodeTga(kvtest::ReadFileBytes((folder / "tricons.tga").string()), small)));
    EXPECT_EQ(small.width, 32u);
    EXPECT_EQ(small.height, 16u);
    EXPECT_GT(ShownBodyAspect(small, 32, 32, 1), 0.0);
}

} // namespace
