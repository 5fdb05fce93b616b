#pragma once
// Still pictures of the screen. PLACEHOLDER(N5) until screen capture lands.
namespace shell {
class Window;
}

class CStillCapture {
public:
    CStillCapture();
    virtual ~CStillCapture();
    CStillCapture(const CStillCapture&) = delete;
    CStillCapture& operator=(const CStillCapture&) = delete;

    int Init();
    int PrepareFileChooser(shell::Window* mainWindow = nullptr);
    // Saves the settings (before deletion).
    void Close();
};
