// Still pictures: the BMP bytes, the messages a failed write gives by its
// cause, the old file kept when a write fails, and the capture command from
// the chooser to the file with the chosen folder kept in the settings.
#include "GfxTestSupport.h"
#include "support/TempFolder.h"
#include "support/ThreadedSuites.h"
#include "ui/WindowLayerFixture.h"

#include "app/GameState.h"
#include "core/SettingsFile.h"
#include "gfx/SceneSuspend.h"
#include "gfx/StillCapture.h"
#include "platform/os/FileBytes.h"
#include "platform/os/TextCodec.h"
#include "platform/shell/FileDialog.h"
#include "platform/shell/MessageBox.h"
#include "text/LanguageText.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

// The first group of tests encodes or writes bitmaps directly from a patterned pixel source and
// compares bytes, return values and message text. The second drives CStillCapture through a
// headless engine, where queued answers stand in for the file chooser and the message box, and
// then reads back the file, the recorded dialogs and the settings. Those queues and records are
// global, so the fixture clears the answers on both sides of a test, and box counts are compared
// with a count taken beforehand.
KV_THREADED_SUITE(StillCaptureTest);

namespace {

// Reads little-endian, as BMP headers are stored. Each byte is widened before its shift so that
// the top one cannot overflow a signed int. The caller must make sure that four bytes exist at the
// offset.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// A file that cannot be read, or is larger than 64 MiB, comes back empty, so callers compare the
// size or the content to notice a failure.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::vector<uint8_t> out;
    if (os::ReadRegularFile(path, 1u << 26, out) != os::FileReadResult::Ok) out.clear();
    return out;
}

std::string Message(int n) { return os::Utf16ToUtf8(GetStillCaptureMessage(n)); }

// A source of the given size whose pixel (x, y) is x + 256 y in its blue and
// green bytes and 0x5A in red.
struct PatternSource {
    // The dc points into this object's own pixel vector, so the source must outlive its use, and a
    // copy's dc would still point at the original's pixels.
    PatternSource(int32_t w, int32_t h) : pixels(size_t(w) * size_t(h)) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                pixels[size_t(y) * size_t(w) + size_t(x)] = 0x5A0000u | uint32_t(x + 256 * y);
        dc = shell::SurfaceDC{pixels.data(), w, w, h};
    }
    std::vector<uint32_t> pixels;
    shell::SurfaceDC dc;
};

TEST(StillCaptureBitmap, AClientAreaOf801By600At24BitsIsTheDocumentedFile) {
    PatternSource source(801, 600);
    const std::vector<uint8_t> bmp = EncodeClientBitmap(24, 801, 600, source.dc);
    // A row of 801 pixels takes 2,403 bytes and is padded to 2,404; 600 rows and the 54 header
    // bytes make the total.
    ASSERT_EQ(bmp.size(), 1'442'454u);
    const std::vector<uint8_t> header(bmp.begin(), bmp.begin() + 54);
    const std::vector<uint8_t> expected = {
        'B',
        'M',
        0x96,
        0x02,
        0x16,
        0x00, // file size 1,442,454
        0,
        0,
        0,
        0, // reserved
        54,
        0,
        0,
        0, // offset of the pixels
        40,
        0,
        0,
        0, // info header size
        0x21,
        0x03,
        0,
        0, // width 801
        0x58,
        0x02,
        0,
        0, // height 600, bottom-up
        1,
        0,
        24,
        0, // planes, bit count
        0,
        0,
        0,
        0, // BI_RGB
        0x60,
        0x02,
        0x16,
        0x00, // image size 1,442,400
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
    };
    EXPECT_EQ(header, expected);
    const size_t stride = 2'404;
    // The bottom row of the file is the top row of the screen; BGR order and
    // the padding of each row zero.
    const size_t topRow = 54 + 599 * stride;
    EXPECT_EQ(bmp[topRow + 0], 0x00);
    EXPECT_EQ(bmp[topRow + 2], 0x5A);
    const size_t bottomRow = 54;
    // 800 + 256 * 599 is 0x25A20, which reaches past the green byte. Its bit in the red byte is
    // already set in 0x5A, so the pixel is 0x5A5A20 and red still reads 0x5A.
    const uint32_t last = source.dc.Pixel(800, 599);
    EXPECT_EQ(bmp[bottomRow + 800 * 3 + 0], uint8_t(last));
    EXPECT_EQ(bmp[bottomRow + 800 * 3 + 1], uint8_t(last >> 8));
    EXPECT_EQ(bmp[bottomRow + 800 * 3 + 2], 0x5A);
    // The row's pixels end at byte 2,403, which leaves this single padding byte.
    EXPECT_EQ(bmp[bottomRow + 801 * 3], 0);
}

TEST(StillCaptureBitmap, TheBitCountIsNormalisedAndTheStrideFollowsIt) {
    struct Case {
        int asked, bits;
        uint32_t stride; // for a width of 5
    };
    // Requests up to 16 give 16 bits, 17 to 24 give 24, and larger ones 32. Five pixels then take
    // 10, 15 or 20 bytes, rounded up to a multiple of four: 12, 16 or 20.
    const Case cases[] = {
        {1, 16, 12}, {15, 16, 12}, {16, 16, 12}, {17, 24, 16}, {24, 24, 16}, {25, 32, 20}, {32, 32, 20}, {48, 32, 20}};
    PatternSource source(5, 2);
    for (const Case& c : cases) {
        const std::vector<uint8_t> bmp = EncodeClientBitmap(c.asked, 5, 2, source.dc);
        // Stops before the header reads below, which would run past the end of an empty result.
        ASSERT_FALSE(bmp.empty()) << c.asked;
        EXPECT_EQ(U16(bmp, 28), c.bits) << c.asked;
        EXPECT_EQ(U32(bmp, 34), c.stride * 2) << c.asked;
        EXPECT_EQ(bmp.size(), 54 + c.stride * 2) << c.asked;
    }
}

TEST(StillCaptureBitmap, AreasBeyondTheSourceAreBlackAndNoSourceWritesNothing) {
    PatternSource source(2, 2);
    const std::vector<uint8_t> bmp = EncodeClientBitmap(24, 3, 3, source.dc);
    // Three pixels take 9 bytes, padded to 12, for each of the three rows.
    ASSERT_EQ(bmp.size(), 54u + 12 * 3);
    // Top row of the screen (last in the file): two pixels, then black.
    EXPECT_EQ(bmp[54 + 2 * 12 + 2], 0x5A);
    // The third pixel starts 6 bytes into the row and lies right of the two-pixel source.
    EXPECT_EQ(bmp[54 + 2 * 12 + 6 + 2], 0x00);
    // The third screen row (first in the file) lies below the source.
    EXPECT_EQ(bmp[54 + 2], 0x00);
    MessageBuffers messages;
    // A null source returns 0 without setting a message, unlike a file error, which returns 0 and
    // leaves a text in the buffers.
    EXPECT_EQ(WriteClientBitmap(24, 3, 3, messages, nullptr, "/tmp/never"), 0);
    EXPECT_EQ(messages.GetText(), nullptr);
}

TEST(StillCaptureBitmap, EachFileErrorShowsItsMessage) {
    struct Case {
        int error, message;
    };
    // Errors of one kind share a message, such as a full disk and an exhausted quota. Codes
    // without a message of their own, zero among them, fall back to 4.
    const Case cases[] = {{ENOENT, 5}, {ENOTDIR, 5}, {ENAMETOOLONG, 5}, {EMFILE, 6}, {ENFILE, 6}, {EACCES, 7},
        {EPERM, 7}, {EROFS, 7}, {EIO, 9}, {ENOSPC, 10}, {EDQUOT, 10}, {EISDIR, 4}, {EFBIG, 4}, {0, 4}};
    for (const Case& c : cases) EXPECT_EQ(StillCaptureMessageForError(c.error), c.message) << c.error;
}

TEST(StillCaptureBitmap, AMissingFolderGivesMessage5WithThePathAndTheCapturesName) {
    kvtest::TempFolder folder("still");
    const std::string path = folder.File("missing/shot.bmp");
    PatternSource source(4, 4);
    MessageBuffers messages;
    EXPECT_EQ(WriteClientBitmap(24, 4, 4, messages, &source.dc, path), 0);
    ASSERT_NE(messages.GetText(), nullptr);
    // Message 0 is the capture's own name, which is set into the second line of the text.
    EXPECT_EQ(
        std::string(messages.GetText()), "ファイル " + path + " のパスが不正です。\n" + Message(0) + "を中止します。");
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A write cut short by the process's file-size limit: the old picture stays
// whole and no temporary file is left beside it.
TEST(StillCaptureBitmap, AFailedWriteKeepsTheOldFile) {
    kvtest::TempFolder folder("still");
    const std::string path = folder.File("shot.bmp");
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    ASSERT_TRUE(os::ReplaceFileBytes(path, old));
    PatternSource source(64, 64);
    MessageBuffers messages;
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with EFBIG instead, so this has to come before the limit is lowered.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The picture needs 54 + 64 * 192 = 12,342 bytes, well over 1,024. Just the soft limit is
    // lowered, so it can be raised again without privileges.
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int written = WriteClientBitmap(24, 64, 64, messages, &source.dc, path);
    // The limit holds for the whole process, so it is lifted before the checks, and the old signal
    // handler returns after that.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(ReadAll(path), old);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++files;
    // The one entry is the old picture; a leftover temporary file would make it two.
    EXPECT_EQ(files, 1);
    ASSERT_NE(messages.GetText(), nullptr);
    EXPECT_EQ(std::string(messages.GetText()), "ファイル " + path + " への書き込みに失敗しました。");
}

TEST(StillCaptureBitmap, AWriteReplacesTheOldFileWhole) {
    kvtest::TempFolder folder("still");
    const std::string path = folder.File("shot.bmp");
    // The old file is far longer than the 78 bytes that replace it, so a write over it without
    // truncation would leave a tail and fail the comparison.
    ASSERT_TRUE(os::ReplaceFileBytes(path, std::vector<uint8_t>(100'000, 0xEE)));
    PatternSource source(3, 2);
    MessageBuffers messages;
    ASSERT_EQ(WriteClientBitmap(24, 3, 2, messages, &source.dc, path), 1);
    EXPECT_EQ(ReadAll(path), EncodeClientBitmap(24, 3, 2, source.dc));
}

// The capture command on a headless engine: window 96 closed during the
// capture and reopened, the chooser's answer written, cancelling silent.
class StillCaptureTest : public kvtest::WindowLayerFixture {
protected:
    void SetUp() override {
        WindowLayerFixture::SetUp();
        SingletonTable.windowLayer = &layer;
        gs_ = std::make_unique<CGameState>();
        gs_->state = kStateTitle;
        gs_->zoom = 1.0f;
        shell::ClearFileDialogAnswers();
        shell::UseHeadlessMessageBoxes();
        shell::ClearMessageBoxAnswers();
        // The previous suspender is saved before the first fatal assertion, so TearDown has the
        // right one to restore even if Init fails.
        previousSuspender_ = SetMessageSceneSuspender(&MessageBoxSceneSuspender());
        // Set before Init and PrepareFileChooser, so that the remembered choice is read from and
        // saved to the test's own folder.
        capture_.settingsFolder = settings_.path();
        ASSERT_EQ(capture_.Init(), 1);
        ASSERT_EQ(capture_.PrepareFileChooser(nullptr), 1);
    }
    // Undoes SetUp roughly backwards: the game state goes while the layer is still registered, and
    // the base fixture is torn down last.
    void TearDown() override {
        SetMessageSceneSuspender(previousSuspender_);
        shell::ClearFileDialogAnswers();
        shell::ClearMessageBoxAnswers();
        gs_.reset();
        SingletonTable.windowLayer = nullptr;
        WindowLayerFixture::TearDown();
    }

    // This size fixes the picture: 64 * 3 = 192 bytes a row without padding, 48 rows, 9,270 bytes
    // with the headers.
    gfxtest::EngineDevice engine_{64, 48};
    shell::ViewHost host_{nullptr};
    std::unique_ptr<CGameState> gs_;
    kvtest::TempFolder settings_{"still-settings"};
    kvtest::TempFolder pictures_{"still-pictures"};
    CStillCapture capture_;
    ISceneSuspender* previousSuspender_ = nullptr;
};

TEST_F(StillCaptureTest, ACaptureWritesTheClientAreaAndReopensItsWindow) {
    Open(WindowStillCapture);
    const std::string path = pictures_.File("town.bmp");
    shell::PushFileDialogAnswer(path);
    const int boxes = shell::MessageBoxCount();
    EXPECT_EQ(capture_.Capture(), 1);
    const std::vector<uint8_t> bmp = ReadAll(path);
    ASSERT_EQ(bmp.size(), 54u + 64 * 3 * 48);
    EXPECT_EQ(U32(bmp, 18), 64u);
    EXPECT_EQ(U32(bmp, 22), 48u);
    // The window was open before the capture, so it must be open again afterwards. The cancel test
    // starts with it closed and expects it to stay closed.
    EXPECT_EQ(IsWindowOpen(WindowStillCapture), 1);
    EXPECT_EQ(shell::MessageBoxCount(), boxes);
    EXPECT_EQ(PlayState.captureHold, 0);
    // The dialog was a save dialog for BMP files.
    EXPECT_FALSE(shell::LastFileDialog().request.open);
    EXPECT_EQ(shell::LastFileDialog().request.defaultExtension, "bmp");
}

TEST_F(StillCaptureTest, CancellingWritesNothingAndShowsNoMessage) {
    shell::PushFileDialogCancel();
    const int boxes = shell::MessageBoxCount();
    EXPECT_EQ(capture_.Capture(), 0);
    EXPECT_EQ(shell::MessageBoxCount(), boxes);
    EXPECT_EQ(IsWindowOpen(WindowStillCapture), 0);
    EXPECT_TRUE(std::filesystem::is_empty(pictures_.path()));
}

TEST_F(StillCaptureTest, AFailedCaptureShowsOneBoxTitledWithItsName) {
    const std::string path = pictures_.File("none/town.bmp");
    shell::PushFileDialogAnswer(path);
    // Queued because the failed capture shows a message box, which needs an answer in headless
    // mode.
    shell::PushMessageBoxAnswer(shell::kMessageBoxIdOk);
    const int boxes = shell::MessageBoxCount();
    EXPECT_EQ(capture_.Capture(), 0);
    // Fatal, since without a new box the record read next would not belong to this capture.
    ASSERT_EQ(shell::MessageBoxCount(), boxes + 1);
    const shell::MessageBoxRecord box = shell::LastMessageBox();
    EXPECT_EQ(box.request.caption, Message(0) + " エラー");
    EXPECT_NE(box.request.text.find(path), std::string::npos);
    // The type holds other flags besides the icon, so the icon bits are masked out first.
    EXPECT_EQ(box.request.type & shell::kMessageBoxIconMask, shell::kMessageBoxIconExclamation);
}

TEST_F(StillCaptureTest, CloseKeepsTheChosenFolderAndNameForTheNextChooser) {
    const std::string path = pictures_.File("town.bmp");
    shell::PushFileDialogAnswer(path);
    ASSERT_EQ(capture_.Capture(), 1);
    // The settings are read after Close, which is the step that stores the choice; the path is
    // split into a folder with its trailing slash and a file name.
    capture_.Close();
    const CSettingsFile settings(settings_.path());
    EXPECT_EQ(settings.Read(kSettingsPhotoDir), pictures_.path() + "/");
    EXPECT_EQ(settings.Read(kSettingsPhotoFile), "town.bmp");

    // A fresh object shares nothing with the first but the settings folder, so the name and folder
    // it offers must come from there.
    CStillCapture next;
    next.settingsFolder = settings_.path();
    ASSERT_EQ(next.Init(), 1);
    ASSERT_EQ(next.PrepareFileChooser(nullptr), 1);
    // A cancelled chooser still records its request, which is enough to see what it would have
    // offered.
    shell::PushFileDialogCancel();
    EXPECT_EQ(next.Capture(), 0);
    EXPECT_EQ(shell::LastFileDialog().request.fileName, "town.bmp");
    std::string initial = shell::LastFileDialog().request.initialFolder;
    EXPECT_EQ(initial, pictures_.path() + "/");
}

TEST_F(StillCaptureTest, CloseWithoutAChoiceLeavesTheSettingsAlone) {
    // Init and PrepareFileChooser have run but no file was chosen, so Close must not store a
    // folder or a name.
    capture_.Close();
    const CSettingsFile settings(settings_.path());
    EXPECT_EQ(settings.Read(kSettingsPhotoDir), "");
    EXPECT_EQ(settings.Read(kSettingsPhotoFile), "");
}

} // namespace
