#pragma once
// Still pictures of the screen: the capture command of the still-capture
// window suspends the scene with one clean frame (the main bar shown or
// hidden by option 31), lets the player choose a file and writes the main
// window's client area as a bottom-up BMP. The chosen folder and file name
// are kept in the settings.
#include "gfx/CaptureFileChooser.h"
#include "platform/shell/ViewHost.h"
#include "text/MessageBuffers.h"

#include <cstdint>
#include <string>

namespace shell {
class Window;
}

// The BMP headers' sizes: the file header and the information header.
inline constexpr uint32_t kBmpFileHeaderSize = 14;
inline constexpr uint32_t kBmpInfoHeaderSize = 40;

// The still capture's messages (language block 33).
enum StillCaptureMessage : int {
    kStillMsgName = 0,
    kStillMsgTitle = 1,
    kStillMsgFailed = 2,
    kStillMsgNoMemory = 3,
    kStillMsgWriteFailed = 4,
    kStillMsgBadPath = 5,
    kStillMsgTooManyFiles = 6,
    kStillMsgAccessDenied = 7,
    kStillMsgFolderFull = 8,
    kStillMsgHardware = 9,
    kStillMsgDiskFull = 10,
    kStillMsgCount = 11,
};

// The message a failed file write shows, by the errno that ended it.
int StillCaptureMessageForError(int error);

class CStillCapture {
public:
    CStillCapture();
    virtual ~CStillCapture();
    CStillCapture(const CStillCapture&) = delete;
    CStillCapture& operator=(const CStillCapture&) = delete;

    // The chooser pending, everything else empty. 1.
    int Init();
    // Makes the chooser from the photo folder and the "DIR" and "FILE"
    // settings, with the main window as parent; 1 or 0.
    [[nodiscard]] int PrepareFileChooser(shell::Window* mainWindow = nullptr);
    // The capture command: 1 when a picture was written; 0 otherwise, also
    // when the player cancelled.
    [[nodiscard]] int Capture();
    // Keeps the chosen folder and file name in the settings (when a file was
    // chosen), then drops the chooser and the messages (before deletion).
    void Close();

    // Lookups of the class that nothing calls: a message (0-10, null outside),
    // a settings key (0 "DIR", 1 "FILE", else "-- ERROR --") and option 31.
    static const char16_t* GetMessage(int n);
    static const char* GetSettingsKey(int n);
    static int GetMenuOption();

    CCaptureFileChooser& Chooser() { return chooser_; }
    MessageBuffers& Messages() { return messages_; }

    // The folder of the settings file; empty: the program's.
    std::string settingsFolder;

private:
    [[nodiscard]] int Write(const shell::SurfaceDC* source);

    CCaptureFileChooser chooser_;
    MessageBuffers messages_;
    shell::Window* mainWindow_ = nullptr;
    bool chooserPrepared_ = false;
};

// Writes the source's rectangle (0, 0, width, height) as a bottom-up BMP of
// the bit count (below 16 → 16, above 32 → 32, else up to the next multiple
// of 8) to path, replacing any file there only once the whole picture is on
// disk. 1 when written; 0 with the cause's message formatted into messages
// (none when there is no source or picture).
[[nodiscard]] int WriteClientBitmap(int bitsPerPixel, int32_t width, int32_t height, MessageBuffers& messages,
    const shell::SurfaceDC* source, const std::string& path);
// The same picture as the bytes of a BMP file; empty when there is none.
std::vector<uint8_t> EncodeClientBitmap(
    int bitsPerPixel, int32_t width, int32_t height, const shell::SurfaceDC& source);
