// The installed cloud shadow textures: one per cloud kind, soft shadows that
// are clear at the rim (the map view stretches and turns them) and dark and
// half transparent inside.
#include "TestSupport.h"

#include "platform/gpux/ImageFile.h"
#include "world/CloudLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(InstalledCloudTextures, SoftShadowsClearAtTheRim) {
    const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path() / "game" / "Graphics" / "land";
    for (const char* name : kCloudTextures) {
        SCOPED_TRACE(name);
        const std::string file = std::string(name).substr(std::string(name).rfind('\\') + 1);
        if (!fs::exists(folder / file)) GTEST_SKIP() << "no install tree (build the install-data target)";
        gpux::Image image;
        ASSERT_TRUE(gpu::Succeeded(gpux::DecodeTga(kvtest::ReadFileBytes((folder / file).string()), image)));
        ASSERT_GT(image.width, 0u);
        const auto alpha = [&image](uint32_t x, uint32_t y) { return image.pixels[y * image.width + x] >> 24; };
        uint32_t most = 0, rim = 0;
        for (uint32_t y = 0; y < image.height; ++y)
            for (uint32_t x = 0; x < image.width; ++x) {
                most = std::max(most, alpha(x, y));
                if (x == 0 || y == 0 || x + 1 == image.width || y + 1 == image.height) rim = std::max(rim, alpha(x, y));
            }
        EXPECT_EQ(rim, 0u);
        EXPECT_GT(most, 64u);
        EXPECT_LT(most, 255u);
        // Dark.
        const uint32_t centre = image.pixels[(image.height / 2) * image.width + image.width / 2];
        EXPECT_LT(((centre >> 16) & 255) + ((centre >> 8) & 255) + (centre & 255), 3u * 64u);
    }
}

} // namespace
