#pragma once
// The program's application object: start-up, the main loop and the orderly
// shutdown, the two guards against a second copy of the program or of a kit
// product, and the language module that supplies the start-up messages.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace os {
class NamedMutex;
class StringTable;
}
namespace shell {
class InstanceSignal;
class Window;
}
class CDXForm;
class CScriptRunner;
class CGameState;
class CInstalledProducts;
class CMainFrame;
class CVersionInfo;

// The single-instance guard: a named mutex, and the raise signal of the
// window that carries the guard's mark.
class CSingleInstance {
public:
    CSingleInstance() = default;
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // 1 when this copy holds the guard; 0 when another copy's window was
    // raised instead (or the mutex could not be made).
    [[nodiscard]] int Acquire(const std::string& name);
    // Marks the window: other copies can now find and raise it.
    [[nodiscard]] int SetWindowProperty(shell::Window* window);
    void Release();
    int IsAcquired() const { return acquired_; }
    // 1 when Acquire found a running copy and raised its window.
    int RaisedOther() const { return raisedOther_; }

private:
    int acquired_ = 0;
    int raisedOther_ = 0;
    std::unique_ptr<os::NamedMutex> mutex_;
    shell::Window* markedWindow_ = nullptr;
    std::unique_ptr<shell::InstanceSignal> signal_;
    std::string name_;
};

// Run's result when the game file could not be opened or the game saved.
inline constexpr int kExitGameFileFailed = 1;

inline constexpr const char* kSingleInstanceName = "670DCC5A-8FF7-40de-A8B0-DD92024F5EE1";
inline constexpr const char* kSuiteMutexName = "E0E66075-C5BE-49bd-849D-C336EBA8FCAF";

class CGameApp {
public:
    CGameApp();
    ~CGameApp();
    CGameApp(const CGameApp&) = delete;
    CGameApp& operator=(const CGameApp&) = delete;

    // 1: go on; 0: stop (ExitInstance must still run).
    [[nodiscard]] int InitInstance();
    // The main loop; returns ExitInstance's result, kExitStartFailed when
    // the world could not be built, or kExitGameFileFailed when the game
    // file could not be opened or the game not saved.
    // maxFrames >= 0 ends the loop after that many frames (headless runs),
    // calling onLastFrame first; 0 runs no frame at all (onLastFrame is
    // still called, and the game file is neither opened nor saved). With openPath set, the file is opened as
    // soon as the world is built and frames are counted from the first game
    // frame; with savePath set, the game is saved after the last frame.
    // A run closed before its last frame (a close signal, the close box)
    // calls onLastFrame as it ends, before the engine goes; a run the loop
    // ends itself (a refused game file) does not.
    [[nodiscard]] int Run(long long maxFrames = -1, std::function<void()> onLastFrame = {});
    // The shutdown; safe on any partly built state, and runs once.
    [[nodiscard]] int ExitInstance();

    // How reading a language module went. A missing or damaged module is
    // logged once (file and cause) and leaves the current module in place.
    enum class LanguageModuleStatus { Loaded, Missing, Damaged };
    [[nodiscard]] LanguageModuleStatus ReadLanguageModule(const std::string& modulePath);
    // 1 when the module is loaded (or was already), else 0.
    [[nodiscard]] int LoadLanguageDll(const std::string& modulePath);
    void FreeLanguageDll();
    std::string GetTitle() const;
    void StoreScreenSize();
    [[nodiscard]] int CreateMainDialog();

    // Fields.
    std::string languageModuleName;
    std::shared_ptr<const os::StringTable> languageModule;
    CDXForm* mainDialog = nullptr;
    CGameState* gameState = nullptr;
    CSingleInstance* singleInstance = nullptr;
    CInstalledProducts* installedProducts = nullptr;
    CVersionInfo* versionInfo = nullptr;
    int screenWidth = 0;
    int screenHeight = 0;
    std::unique_ptr<os::NamedMutex> suiteMutex;
    CMainFrame* mainFrame = nullptr;
    int exited = 0;
    long long framesRun = 0;
    // 1 when Run returned while the loading thread still builds the world (a
    // close signal it did not stop for in time): the program must end at
    // once (std::_Exit), without shutting down or destroying the application.
    int loadingAbandoned = 0;
    // 1 when the run was closed while the world was still built: no game
    // was shown, and the run's own picture (the loading screen) is not kept.
    int closedWhileLoading = 0;

    // The guards' names and the folder of the window placement's settings
    // file (empty: the program's settings file); tests change them.
    std::string singleInstanceName = kSingleInstanceName;
    std::string suiteMutexName = kSuiteMutexName;
    std::string settingsFolder;

    // The game file a run opens instead of staying at the title, and the
    // file it saves the game to after its last frame (empty: none). A
    // failure to open or save ends the run; gameFileMessage says why.
    std::string openPath;
    std::string savePath;
    int gameFileFailed = 0;
    std::string gameFileMessage;
    // 1 when a failure to open the game file is also shown in a message box
    // (a run with a window).
    int showGameFileFailure = 0;
    // 1 once the file at openPath was opened, and once the game was saved to
    // savePath: a run closed early (a signal, the window) does neither.
    int gameFileOpened = 0;
    int gameSaved = 0;

    // A scripted run: the script plays from the first game frame (from the
    // title when no game is opened) and ends the run at its end; its exit
    // code (a failed expect) is scriptExitCode. Not owned.
    CScriptRunner* script = nullptr;
    int scriptExitCode = 0;
    // Every frame lasts this many milliseconds on the clock's timer (0: the
    // real time), so that a run repeats exactly; with the sound's clock made
    // manual before the engine starts, the sound moves as far each frame.
    long long frameMs = 0;
    // The generators' seed; the start time when not given. A script's run
    // seeds them again as its first frame begins.
    bool seedGiven = false;
    uint32_t randomSeed = 0;
    // Whether the main window takes and keeps its place in the settings
    // file (not in a headless run).
    bool keepWindowPlace = true;
};

// The application object (null before it is constructed).
CGameApp* GetGameApp();
// Stores a new screen size in the application object.
void StoreAppScreenSize(int width, int height);
