#pragma once
// What the drawing and text code asks of the running program without
// depending on it: the settings folder, the main window, whether the player
// is moving or sizing it, and the language module. The program puts its own
// answer here while it lives (app/GameApp.cpp); without one (tools, most
// tests) there is no program to ask.
#include <string>
#include <string_view>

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
    // Loads the language module at the path; 1 when it is loaded.
    virtual int LoadLanguageModule(const std::string& modulePath) = 0;
};

// The running program, or null when there is none.
ProgramHost* GetProgramHost();
void SetProgramHost(ProgramHost* host);
