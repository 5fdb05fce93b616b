// Screenshots: the format a name asks for, the files written in each format
// (read back by their own readers), and the failures that leave no file.
#include "TestSupport.h"

#include "app/Screenshot.h"
#include "core/SingletonTable.h"
#include "platform/gpux/ImageFile.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// The last dot of the last path component decides, and letter case does not count. In
// "dir.png/SHOT.BMP" the folder's dot is ignored, in "shot.png.txt" the earlier dot is, and ".png"
// counts although nothing stands before its dot. A bare "png" has no dot and so names no format.
TEST(ScreenshotTest, TheNamesExtensionChoosesTheFormat) {
    struct Case {
        const char* path;
        std::optional<ScreenshotFormat> format;
    };
    const Case cases[] = {
        {"shot.bmp", ScreenshotFormat::Bmp},
        {"dir.png/SHOT.BMP", ScreenshotFormat::Bmp},
        {"shot.png", ScreenshotFormat::Png},
        {"shot.PnG", ScreenshotFormat::Png},
        {".png", ScreenshotFormat::Png},
        {"shot.jpg", std::nullopt},
        {"shot", std::nullopt},
        {"shot.png.txt", std::nullopt},
        {"shot.bmpx", std::nullopt},
        {"png", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ScreenshotFormatOf(c.path), c.format);
    }
}

// A 3 x 2 picture with a pitch wider than a row; the top bytes are not part
// of the picture.
constexpr int32_t kWidth = 3, kHeight = 2;
// Counted in pixels, not bytes. Row 1 starts at index 4, so the 0xDEADBEEF closing each row is
// padding; a writer that stepped by the width would take it as the first pixel of the lower row.
constexpr size_t kPitchPixels = 4;
const std::vector<uint32_t> kPixels = {
    0xFF102030, 0x00FF0000, 0x0000FF00, 0xDEADBEEF, //
    0x000000FF, 0x7F808080, 0x00FFFFFF, 0xDEADBEEF, //
};
// The same picture as 8-bit RGB, top row first.
const std::vector<uint8_t> kRgb = {
    0x10, 0x20, 0x30, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, //
    0x00, 0x00, 0xFF, 0x80, 0x80, 0x80, 0xFF, 0xFF, 0xFF, //
};

TEST(ScreenshotTest, PngReadsBackWithTheSamePixels) {
    kvtest::TempFolder tmp("screenshot");
    const std::string path = tmp.File("shot.PNG");
    std::string message;
    ASSERT_TRUE(WriteScreenshotFile(path, kPixels.data(), kWidth, kHeight, kPitchPixels, message)) << message;
    EXPECT_EQ(message, "wrote " + path + " (3 x 2)");

    png_image image{};
    // libpng's simplified reader refuses an image whose version is not set, and it needs the other
    // fields zeroed, which the braces above do.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    EXPECT_EQ(image.width, uint32_t(kWidth));
    EXPECT_EQ(image.height, uint32_t(kHeight));
    // The output format must be set between the two read calls and before PNG_IMAGE_SIZE, which
    // depends on it: 3 x 2 pixels of 3 bytes give 18 bytes. The row stride of 0 passed below means
    // tightly packed rows, so the buffer can be compared with kRgb directly.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
    EXPECT_EQ(rgb, kRgb);
}

TEST(ScreenshotTest, BmpReadsBackWithTheSamePixels) {
    kvtest::TempFolder tmp("screenshot");
    const std::string path = tmp.File("shot.bmp");
    std::string message;
    ASSERT_TRUE(WriteScreenshotFile(path, kPixels.data(), kWidth, kHeight, kPitchPixels, message)) << message;
    const kvtest::Bytes file = kvtest::ReadFileBytes(path);
    ASSERT_GE(file.size(), 2u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    gpux::Image image;
    ASSERT_FALSE(gpu::Failed(gpux::DecodeBmp(file, image)));
    ASSERT_EQ(image.width, uint32_t(kWidth));
    ASSERT_EQ(image.height, uint32_t(kHeight));
    // The padding is gone and the top byte reads as 0xFF whatever the source held there:
    // 0x7F808080 comes back as 0xFF808080 and 0x00FF0000 as 0xFFFF0000.
    const std::vector<uint32_t> opaque = {0xFF102030, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080, 0xFFFFFFFF};
    EXPECT_EQ(image.pixels, opaque);
}

TEST(ScreenshotTest, FailuresSayWhyAndLeaveNoFile) {
    kvtest::TempFolder tmp("screenshot");
    // This plain file stands where two later paths want a folder, so the parent of
    // "plain/shot.png" exists but cannot hold a file. The reason given is the same as for a parent
    // that does not exist.
    ASSERT_TRUE(kvtest::WriteFile(tmp.File("plain"), std::string_view("a file, not a folder")));
    struct Case {
        std::string path;
        int32_t width;
        std::string message; // the start of the reason
    };
    const Case cases[] = {
        {tmp.File("missing/shot.bmp"), kWidth,
            "could not write " + tmp.File("missing/shot.bmp") + ": the folder does not exist"},
        {tmp.File("missing/shot.png"), kWidth, "could not write "},
        {tmp.File("plain/shot.png"), kWidth,
            "could not write " + tmp.File("plain/shot.png") + ": the folder does not exist"},
        {tmp.File("shot.jpg"), kWidth, "a screenshot is a .bmp or .png file"},
        {tmp.File("empty.png"), 0, "could not encode a 0 x 2 picture"},
        {tmp.File("empty.bmp"), 0, "could not encode a 0 x 2 picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string message;
        EXPECT_FALSE(WriteScreenshotFile(c.path, kPixels.data(), c.width, kHeight, kPitchPixels, message));
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; the end of a reason may differ without failing the case.
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
        EXPECT_FALSE(std::filesystem::exists(c.path));
    }
}

// A picture that does not fit the disk (the child's files may not grow past
// 64 bytes) is not left cut: an older picture of that name stays as it was,
// and the reason names the full disk.
TEST(ScreenshotTest, APictureThatDoesNotFitLeavesNoCutFile) {
    kvtest::TempFolder tmp("screenshot");
    const std::string path = tmp.File("shot.bmp");
    ASSERT_TRUE(kvtest::WriteFile(path, std::string_view("an older picture")));
    // Even with the usual 54 bytes of headers, two rows of 12 bytes make 78 bytes, past the limit
    // of 64. The returned number tells the outcomes apart: 1 means the write claimed success, 2
    // means it failed with another reason, 0 is the expected failure.
    const int code = kvtest::RunWithFileSizeLimit(64, [&] {
        std::string message;
        if (WriteScreenshotFile(path, kPixels.data(), kWidth, kHeight, kPitchPixels, message)) return 1;
        return message == "could not write " + path + ": there is no space left on the disk" ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(kvtest::ReadFileText(path), "an older picture");
    // The one entry is the older picture. A partly written temporary file left in the folder would
    // make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 1);
}

TEST(ScreenshotTest, WithoutADeviceThereIsNoLastFrame) {
    // The reason checked below is the one for a null device, so a device still set by another test
    // in the same process must stop this one here.
    ASSERT_EQ(SingletonTable.d3dDevice, nullptr);
    kvtest::TempFolder tmp("screenshot");
    std::string message;
    EXPECT_FALSE(WriteLastFrame(tmp.File("shot.png"), message));
    EXPECT_EQ(message, "no device, no screenshot");
    EXPECT_FALSE(std::filesystem::exists(tmp.File("shot.png")));
}

} // namespace
