#pragma once
// What the floors below the program ask of it without depending on it: the
// settings folder, the main window, whether the player is moving or sizing
// it, how it is presented, the clock hold a paint frame put aside, and the
// language module. The
// program puts its own answer here while it lives (app/GameApp.cpp); without
// one (tools, most tests) there is no program to ask.
#include <optional>
#include <string>
#include <string_view>

class CSettingsFile;
namespace shell {
class Window;
}

class ProgramHost {
public:
    virtual ~ProgramHost() = default;
    // The folder of the program's settings file; empty: the default one.
    virtual std::string_view SettingsFolder() const = 0;
    // The main window, null before it is made.
    virtual shell::Window* MainWindow() const = 0;
    // True while the player moves or sizes the main window.
    virtual bool InSizeMove() const = 0;
    // The main window's presentation: full screen, with or without its
    // frame, above every other window. Nothing before the window is made.
    virtual void SetFullScreen(bool on) = 0;
    virtual void SetFramed(bool framed) = 0;
    virtual void SetTopmost(bool on) = 0;
    // While a paint frame holds the clock for itself: the capture hold that
    // stood before it; otherwise none.
    virtual std::optional<int> CaptureHoldBeforePaint() const = 0;
    // Loads the language module at the path; 1 when it is loaded.
    virtual int LoadLanguageModule(const std::string& modulePath) = 0;
};

// The running program, or null when there is none.
ProgramHost* GetProgramHost();
void SetProgramHost(ProgramHost* host);

// The settings file of the folder; with no folder, the running program's;
// with neither, the default one.
CSettingsFile OpenSettingsIn(const std::string& folder);
