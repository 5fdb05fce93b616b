/*
 * Captures the suspended scene's picture, writes it as a BMP file and reports a failure in a
 * message box. A capture suspends the scene, shows the file chooser, then hands the scene's
 * surface to the writer, which encodes the whole picture in memory before touching the disk. The
 * message buffers are shared along that path: the writer leaves the cause's text in them, and the
 * caller adds a general text when it finds none. The chooser has to be prepared before it is
 * shown, which a capture does itself when needed.
 */
#include "gfx/StillCapture.h"

#include "core/DataFolders.h"
#include "core/LifecycleTrace.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "core/WindowEvents.h"
#include "gfx/SceneSuspend.h"
#include "platform/os/ByteIO.h"
#include "platform/os/FileBytes.h"
#include "platform/os/TextCodec.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/Window.h"
#include "text/LanguageText.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

constexpr const char* kBitmapExtension = "bmp";
constexpr const char* kBitmapFilter = "BMP Files (*.bmp)|*.bmp|All Files (*.*)|*.*||";
constexpr const char* kErrorKey = "-- ERROR --";
// The bit count of a still picture.
constexpr int kStillBitsPerPixel = 24;
constexpr uint16_t kBitmapType = 0x4D42; // "BM"

// A number without a text gives an empty string, so callers can pass c_str() on without a null
// check.
std::string MessageText(int n) {
    const char16_t* text = GetStillCaptureMessage(n);
    return text ? os::Utf16ToUtf8(text) : std::string();
}

// Rounds up to whole bytes: 17 gives (17 + 7) / 8 * 8 = 24. With the clamps the result is 16, 24
// or 32, the sizes PutPixel writes.
int NormalBitCount(int bits) {
    if (bits < 16) return 16;
    if (bits > 32) return 32;
    return (bits + 7) / 8 * 8;
}

// One X8R8G8B8 pixel as the DIB's bytes of the bit count.
void PutPixel(uint8_t* out, int bits, uint32_t argb) {
    const uint8_t r = uint8_t(argb >> 16), g = uint8_t(argb >> 8), b = uint8_t(argb);
    // Five bits a channel with the top bit clear, as an uncompressed 16-bit BMP has them: pure red
    // gives 31 << 10 = 0x7C00, stored low byte first as 00 7C.
    if (bits == 16) {
        const uint16_t v = uint16_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
        out[0] = uint8_t(v);
        out[1] = uint8_t(v >> 8);
        return;
    }
    out[0] = b;
    out[1] = g;
    out[2] = r;
    if (bits == 32) out[3] = 0;
}

} // namespace

// Causes not listed here, 0 included, fall to the general write failure.
int StillCaptureMessageForError(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG: return kStillMsgBadPath;
    case EMFILE:
    case ENFILE: return kStillMsgTooManyFiles;
    case EACCES:
    case EPERM:
    case EROFS: return kStillMsgAccessDenied;
    case EIO: return kStillMsgHardware;
    case ENOSPC:
    case EDQUOT: return kStillMsgDiskFull;
    default: return kStillMsgWriteFailed;
    }
}

std::vector<uint8_t> EncodeClientBitmap(
    int bitsPerPixel, int32_t width, int32_t height, const shell::SurfaceDC& source) {
    if (!source.pixels || width <= 0 || height <= 0 || width > shell::kMaxSnapshotSide ||
        height > shell::kMaxSnapshotSide)
        return {};
    const int bits = NormalBitCount(bitsPerPixel);
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 120 bits, and (120 +
    // 31) / 32 * 4 = 16 bytes hold their 15.
    const uint32_t stride = (uint32_t(width) * uint32_t(bits) + 31) / 32 * 4;
    const uint32_t imageSize = stride * uint32_t(height);
    os::ByteWriter w;
    w.u16(kBitmapType);
    w.u32(imageSize + kBmpFileHeaderSize + kBmpInfoHeaderSize);
    w.u16(0);
    w.u16(0);
    // The pixels begin at 14 + 40 = 54, straight after the headers, as no colour table is written.
    w.u32(kBmpFileHeaderSize + kBmpInfoHeaderSize);
    w.u32(kBmpInfoHeaderSize);
    w.i32(width);
    // A positive height declares the rows stored from the bottom up, which the row address in the
    // copy loop has to match.
    w.i32(height);
    w.u16(1);
    w.u16(uint16_t(bits));
    w.u32(0); // BI_RGB
    w.u32(imageSize);
    w.zeros(16); // resolution and colour counts
    std::vector<uint8_t> bytes = w.take();
    const size_t header = bytes.size();
    // The zero fill also supplies the row padding, which the pixel loop does not write.
    bytes.resize(header + imageSize, 0);
    // What lies outside the source stays black, as a copy clipped to it.
    const int32_t copyW = std::min(width, source.HorzRes());
    const int32_t copyH = std::min(height, source.VertRes());
    const int bytesPerPixel = bits / 8;
    for (int32_t y = 0; y < copyH; ++y) {
        // Counted from the full height, not from copyH: with a height of 4 and a source of 3 rows,
        // source row 0 goes to file row 3 and file row 0 stays black.
        uint8_t* row = bytes.data() + header + size_t(height - 1 - y) * stride;
        for (int32_t x = 0; x < copyW; ++x) PutPixel(row + size_t(x) * size_t(bytesPerPixel), bits, source.Pixel(x, y));
    }
    return bytes;
}

int WriteClientBitmap(int bitsPerPixel, int32_t width, int32_t height, MessageBuffers& messages,
    const shell::SurfaceDC* source, const std::string& path) {
    if (!source || !source->pixels) return 0;
    const std::vector<uint8_t> bytes = EncodeClientBitmap(bitsPerPixel, width, height, *source);
    // Nothing is formatted here, so the caller can tell a missing picture by the missing text.
    if (bytes.empty()) return 0;
    // An existing file the player may not write keeps its refusal: it is not
    // replaced behind the player's back.
    int error = 0;
    if (FileExists(path) && ::access(path.c_str(), W_OK) != 0) error = errno;
    if (error == 0 && os::ReplaceFileBytes(path, bytes, error)) return 1;
    const int message = StillCaptureMessageForError(error);
    const std::string name = MessageText(kStillMsgName);
    const std::string pattern = MessageText(message);
    // The arguments go with the message's pattern; a message newly returned by the errno mapping
    // gets the path alone unless it has a case here.
    switch (message) {
    case kStillMsgBadPath:
    case kStillMsgAccessDenied: messages.FormatMessageText(pattern.c_str(), {path, name}); break;
    case kStillMsgTooManyFiles: messages.FormatMessageText(pattern.c_str(), {name}); break;
    default: messages.FormatMessageText(pattern.c_str(), {path}); break;
    }
    return 0;
}

CStillCapture::CStillCapture() { TraceLifecycle("+CStillCapture"); }
CStillCapture::~CStillCapture() { TraceLifecycle("-CStillCapture"); }

int CStillCapture::Init() {
    chooser_.Release();
    messages_.FreeMessageBuffers();
    chooserPrepared_ = false;
    return 1;
}

// The window is stored even when the chooser cannot be made, so that a later capture tries again
// with the same parent.
int CStillCapture::PrepareFileChooser(shell::Window* mainWindow) {
    mainWindow_ = mainWindow;
    const CSettingsFile settings = OpenCaptureSettings(settingsFolder);
    const std::string dir = settings.Read(kSettingsPhotoDir);
    const std::string file = settings.Read(kSettingsPhotoFile);
    std::string photoFolder;
    if (!GetPhotoFolder(photoFolder) || !DirectoryExists(photoFolder)) photoFolder.clear();
    chooserPrepared_ = chooser_.Create(photoFolder, dir, mainWindow, kBitmapExtension, kBitmapFilter, file) == 1;
    return chooserPrepared_ ? 1 : 0;
}

int CStillCapture::Write(const shell::SurfaceDC* source) {
    // The old text is dropped first, because a text found after the write is taken as the cause of
    // this attempt.
    messages_.FreeMessageBuffer();
    std::string path;
    int32_t width = source ? source->HorzRes() : 0, height = source ? source->VertRes() : 0;
    // The client area decides the picture's size; the source's own size serves when no main window
    // was given.
    if (mainWindow_) {
        const shell::Rect client = mainWindow_->GetClientRect();
        width = client.right - client.left;
        height = client.bottom - client.top;
    }
    int written = 0;
    if (chooser_.GetPathName(path))
        written = WriteClientBitmap(kStillBitsPerPixel, width, height, messages_, source, path);
    if (written) return 1;
    const std::string name = MessageText(kStillMsgName);
    if (!messages_.GetText()) messages_.FormatMessageText(MessageText(kStillMsgFailed).c_str(), {name});
    messages_.FormatMessageTitle(MessageText(kStillMsgTitle).c_str(), {name});
    (void)messages_.ShowMessageBox(shell::kMessageBoxIconExclamation, true);
    return 0;
}

int CStillCapture::Capture() {
    if (GetLoadingFlag() || !SingletonTable.windowLayer) return 0;
    if (!chooserPrepared_ && !PrepareFileChooser(mainWindow_)) return 0;
    WindowEvents& windows = GetWindowEvents();
    const int wasOpen = windows.IsWindowOpen(NamedWindow::StillCapture);
    // Closed before the scene is suspended, so that the window is not in the captured frame.
    if (wasOpen) windows.CloseWindow(NamedWindow::StillCapture);
    int result = 0;
    {
        const int mode =
            OptionValue(OptionId::CaptureMainBar) == 1 ? CSceneSuspend::kShowMainBar : CSceneSuspend::kHideMainBar;
        // Ends with this block, so the suspension is over before the window is opened again.
        CSceneSuspend suspend;
        // The chooser is shown once the scene is suspended. A cancel stops here with 0 and no
        // message box, since Write is not reached.
        if (suspend.Suspend(mode, CSceneSuspend::kKeepZoom) && suspend.IsSuspended() && chooser_.Show() == 1) {
            suspend.UpdateWindow();
            result = Write(suspend.GetDC());
        }
    }
    if (wasOpen) windows.OpenWindow(NamedWindow::StillCapture, 1);
    return result;
}

void CStillCapture::Close() {
    std::string folder, file;
    // Read before the chooser is released. Both values have to be there before either is written,
    // so the folder and the name are stored as a pair.
    if (chooser_.GetFolder(folder) && chooser_.GetFileName(file)) {
        CSettingsFile settings = OpenCaptureSettings(settingsFolder);
        (void)settings.Write(kSettingsPhotoDir, folder.c_str());
        (void)settings.Write(kSettingsPhotoFile, file.c_str());
    }
    chooser_.Release();
    messages_.FreeMessageBuffers();
    chooserPrepared_ = false;
}

const char16_t* CStillCapture::GetMessage(int n) {
    return n >= 0 && n < kStillMsgCount ? GetStillCaptureMessage(n) : nullptr;
}

const char* CStillCapture::GetSettingsKey(int n) {
    if (n == 0) return kSettingsPhotoDir.key;
    if (n == 1) return kSettingsPhotoFile.key;
    return kErrorKey;
}

int CStillCapture::GetMenuOption() { return OptionValue(OptionId::CaptureMainBar); }
