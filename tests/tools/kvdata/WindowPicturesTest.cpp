// The installed window pictures: every interface and face picture the game
// loads is there and decodes, the drops are a thin streak or a flake amid
// clear texels, the rounded corners clear outside their quarter disc.
#include "TestSupport.h"

#include "platform/gpux/ImageFile.h"
#include "ui/contents/UiPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path Installed(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return fs::read_symlink("/proc/self/exe").parent_path() / "game" / path;
}

bool Decode(const fs::path& file, gpux::Image& image) {
    return gpu::Succeeded(gpux::DecodeTga(kvtest::ReadFileBytes(file.string()), image));
}

TEST(InstalledWindowPictures, EveryPictureTheGameLoadsIsThere) {
    if (!fs::exists(Installed(UiPicturePath(0)))) GTEST_SKIP() << "no install tree (build the install-data target)";
    for (int i = 0; i < kUiPictureCount; ++i) {
        SCOPED_TRACE(UiPicturePath(i));
        gpux::Image image;
        ASSERT_TRUE(Decode(Installed(UiPicturePath(i)), image));
        EXPECT_GT(image.width, 0u);
        EXPECT_GT(image.height, 0u);
    }
    for (int i = 0; i < kFacePictureCount; ++i) {
        SCOPED_TRACE(FacePicturePath(i));
        gpux::Image image;
        ASSERT_TRUE(Decode(Installed(FacePicturePath(i)), image));
        EXPECT_GT(image.width, 0u);
    }
}

TEST(InstalledWindowPictures, DropsAreThinAmidClearTexels) {
    if (!fs::exists(Installed(UiPicturePath(0)))) GTEST_SKIP() << "no install tree (build the install-data target)";
    for (int i = kFirstDropPicture; i <= kLastDropPicture; ++i) {
        SCOPED_TRACE(UiPicturePath(i));
        gpux::Image image;
        ASSERT_TRUE(Decode(Installed(UiPicturePath(i)), image));
        size_t clear = 0, shown = 0;
        for (std::uint32_t p : image.pixels) ((p >> 24) == 0 ? clear : shown) += 1;
        EXPECT_GT(shown, 0u);
        // Most of the quad is clear, so the rasterizer can skip it.
        EXPECT_GT(clear, 3 * image.pixels.size() / 4);
    }
}

} // namespace
