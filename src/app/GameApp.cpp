#include "app/GameApp.h"
#include "text/LanguageText.h"

#include "app/CpuFeatures.h"
#include "app/EngineLifecycle.h"
#include "app/FramePacer.h"
#include "app/GameFiles.h"
#include "app/Script.h"
#include "core/GamePaths.h"
#include "app/GameState.h"
#include "core/InstalledProducts.h"
#include "app/MainFrame.h"
#include "core/ProgramHost.h"
#include "core/SettingsFile.h"
#include "core/WindowEvents.h"
#include "text/MessageBuffers.h"
#include "core/Random.h"
#include "core/SingletonTable.h"
#include "text/StringResources.h"
#include "app/VersionInfo.h"
#include "gfx/D3DDevice.h"
#include "gfx/MovieCapture.h"
#include "gfx/PaletteSet.h"
#include "gfx/SceneSuspend.h"
#include "platform/audio/AudioClock.h"
#include "platform/os/NamedMutex.h"
#include "sim/GameClock.h"
#include "platform/os/Path.h"
#include "platform/os/Log.h"
#include "platform/os/StringTable.h"
#include "platform/shell/CloseSignal.h"
#include "platform/shell/DialogTexts.h"
#include "platform/shell/InstanceSignal.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/Window.h"
#include "sim/GameClock.h"
#include "text/SaveLoadMessages.h"
#include "sim/PlayState.h"
#include "sound/SoundEngine.h"
#include "core/OptionTable.h"

#include "platform/os/AsciiText.h"

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <optional>
#include <ctime>
#include <limits>
#include <thread>

namespace {

CGameApp* g_app = nullptr;

// The program as the drawing and text code see it: the application while it
// lives.
class GameProgramHost final : public ProgramHost {
public:
    std::string_view SettingsFolder() const override { return g_app ? g_app->settingsFolder : std::string_view(); }
    shell::Window* MainWindow() const override {
        return g_app && g_app->mainFrame ? g_app->mainFrame->GetWindow() : nullptr;
    }
    bool InSizeMove() const override { return g_app && g_app->mainFrame && g_app->mainFrame->inSizeMove; }
    void SetFullScreen(bool on) override {
        if (CMainFrame* frame = MainFrame()) frame->SetFullScreen(on);
    }
    void SetFramed(bool framed) override {
        if (CMainFrame* frame = MainFrame()) frame->SetFramed(framed);
    }
    void SetTopmost(bool on) override {
        if (CMainFrame* frame = MainFrame()) frame->SetTopmost(on);
    }
    std::optional<int> CaptureHoldBeforePaint() const override {
        if (g_app && g_app->mainFrame && g_app->mainFrame->inPaint) return g_app->mainFrame->savedCaptureHold;
        return std::nullopt;
    }
    int LoadLanguageModule(const std::string& modulePath) override {
        return g_app ? g_app->LoadLanguageDll(modulePath) : 0;
    }

private:
    static CMainFrame* MainFrame() { return g_app ? g_app->mainFrame : nullptr; }
};
GameProgramHost g_programHost;

// A close signal during the start's loading stops the world's build at its
// next step and closes in order; a build that has not stopped after this
// long is left behind, and the program ends without tidying up (nothing of
// a game exists yet to lose).
constexpr auto kLoadingStopWait = std::chrono::milliseconds(500);

// How long an idle loop (window minimised or inactive) waits for an event
// before it looks again.
constexpr int kIdleWaitMs = 100;

// A run of fixed frames on the sound's manual clock repeats exactly: its
// loading frame waits for the loading thread, so the number of frames
// before the title does not depend on how fast the world is built. The
// wait gives up after this long (the frames then go on as they would).
constexpr auto kFixedLoadingWait = std::chrono::minutes(10);
constexpr auto kFixedLoadingPoll = std::chrono::milliseconds(1);

void WaitForLoadingThread() {
    const auto giveUp = std::chrono::steady_clock::now() + kFixedLoadingWait;
    // A close signal is answered at once: the frame loop then stops the build.
    while (GetLoadingFlag() && shell::CloseSignalCount() == 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(kFixedLoadingPoll);
    if (GetLoadingFlag() && shell::CloseSignalCount() == 0)
        KV_LOG_WARN("app", "the world was not built in time for a run of fixed frames");
}

// How often the loading screen is drawn while the loading thread builds the
// world. Each frame samples the loading pictures over the whole window on the
// raster workers and presents it, which takes the cores the loading thread
// needs. In a window it is drawn kLoadingScreenHzInWindow times a second: what
// it shows changes by itself once a second (the local time in its system
// panel), and an event for the window (a paint, a key) draws it at once. A
// window with no window system behind it shows nothing, and draws it
// kLoadingScreenHzHeadless times a second. Either way the frame loop looks at
// the loading thread at the display's rate, so the frame that ends the
// loading runs at once.
constexpr int kLoadingScreenHzInWindow = 10;
constexpr int kLoadingScreenHzHeadless = 2;

// The rate the loading screen is drawn at, or 0 when the frame loop is not
// drawing it.
int LoadingScreenHz(const shell::Window* window, int state) {
    if (!window || window->IsDestroyed()) return 0;
    if (state != kStateLoading && state != kStateReloading) return 0;
    if (window->ReceivesSystemActivation()) return kLoadingScreenHzInWindow;
    return window->SelfPacedRefreshHz() == 0 ? kLoadingScreenHzHeadless : 0;
}

// Ends a frame of the frame loop. The loading screen is paced at its rate
// (LoadingScreenHz), its wait cut short once the loading thread is done or,
// in a window, once the window system has an event. Any other frame keeps the
// window's own refresh rate when presenting does not wait for its display; a
// window with no window system behind it runs as fast as it can.
void EndLoopFrame(FramePacer& pacer, const shell::Window* window, int state) {
    if (const int loadingHz = LoadingScreenHz(window, state)) {
        const bool hasEvents = window->ReceivesSystemActivation();
        pacer.EndFrame(loadingHz, FramePacer::Period(shell::kAssumedRefreshHz), [hasEvents] {
            return GetLoadingFlag() == 0 || shell::CloseSignalCount() > 0 || (hasEvents && shell::PeekMessage());
        });
        return;
    }
    pacer.EndFrame(window && !window->IsDestroyed() ? window->SelfPacedRefreshHz() : 0);
}

// How long a still title waits for an event when nothing it shows changes
// by itself: without end.
constexpr int kEndlessWaitMs = std::numeric_limits<int>::max();

// Waits while the title stands still (app/IdleTitle.h): until the window
// system has an event, or until the change the last frame noted comes due.
// True when the wait ended at that change with no event waiting: the next
// frame is drawn for it.
bool WaitForTitleChange(const CIdleTitle& idle) {
    for (;;) {
        const std::optional<CIdleTitle::Clock::duration> wait = idle.WaitFor(CIdleTitle::Clock::now());
        if (wait && *wait == CIdleTitle::Clock::duration::zero()) return !shell::PeekMessage();
        int waitMs = kEndlessWaitMs;
        if (wait) {
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*wait).count();
            waitMs = int(std::min<decltype(ms)>(ms, kEndlessWaitMs));
        }
        shell::WaitMessage(waitMs);
        if (shell::PeekMessage()) return false;
    }
}

// The clock's timer of a run with a fixed frame time: it moves on by the
// frame time once a frame, before the frame runs.
class FixedFrameTimer final : public ClockTimer {
public:
    uint32_t Milliseconds() override { return now_; }
    void Advance(long long ms) { now_ += uint32_t(ms); }

private:
    // Not 0: the clock takes a timestamp of 0 for "no frame yet".
    uint32_t now_ = 1;
};

std::string BaseName(const std::string& path) {
    std::string name(os::FileNamePart(path));
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

// Moves the manual sound clock on by a fixed frame. The engine ticks 8 ms of
// sound time after its last tick (run by this thread as the clock moves),
// and each tick moves the fades and the chained starts on by 8 ms: the clock
// moves a tick at most at a time, so the sound of a frame gets the ticks it
// gets in real time (a whole frame at once would give it one, and every fade
// would last frame / 8 ms times as long). The sound threads settle before
// each step, so what the frame asked of them (a tune's start) is heard from
// its first step on any machine.
void AdvanceSoundClock(uint32_t frameMs) {
    if (!audio::AdvanceClockInSteps(frameMs, kSoundTickMs))
        KV_LOG_WARN("app", "the sound threads did not settle in a frame");
}

// The window that carries the guard's mark. Set, cleared and used on the
// main thread only (the raise request arrives through the pump).
shell::Window* g_markedWindow = nullptr;

void RaiseMarkedWindow() {
    if (g_markedWindow) g_markedWindow->RestoreAndRaise();
}

// Whether a frame drawn on a device whose frames go unseen may be looked at
// all the same: a movie being recorded, or a capture window open (they copy
// the screen as the frame is drawn). A window that shows its frames sees
// every one.
bool FramePicturesTaken() {
    const CD3DDevice* d3d = SingletonTable.d3dDevice;
    const gpu::Device* device = d3d ? d3d->GetDevice() : nullptr;
    if (!device || device->FramesShown() || IsRecordingMovie()) return true;
    WindowEvents& windows = GetWindowEvents();
    return windows.IsWindowOpen(NamedWindow::StillCapture) != 0 ||
        windows.IsWindowOpen(NamedWindow::MovieCapture) != 0 || windows.IsWindowOpen(NamedWindow::Print) != 0;
}

} // namespace

// --- the single-instance guard ---

CSingleInstance::~CSingleInstance() { Release(); }

int CSingleInstance::Acquire(const std::string& name) {
    if (acquired_) return 1;
    if (name.empty()) return 0;
    bool existed = false;
    std::unique_ptr<os::NamedMutex> mutex = os::NamedMutex::Create(name, true, existed);
    if (!mutex) return 0;
    // A running copy whose window carries the mark is raised, and this copy
    // ends. A copy that has not marked its window yet is not found: this copy
    // goes on and is stopped by the suite mutex.
    if (existed && shell::InstanceSignal::RequestRaise(name)) {
        raisedOther_ = 1;
        return 0;
    }
    mutex_ = std::move(mutex);
    name_ = name;
    acquired_ = 1;
    return 1;
}

int CSingleInstance::SetWindowProperty(shell::Window* window) {
    if (!acquired_) return 1;
    if (!window) return 0;
    if (markedWindow_ && signal_) return 1;
    signal_ = shell::InstanceSignal::Listen(name_, RaiseMarkedWindow);
    if (!signal_) return 0;
    markedWindow_ = window;
    g_markedWindow = window;
    return 1;
}

void CSingleInstance::Release() {
    if (!acquired_) return;
    signal_.reset();
    if (g_markedWindow == markedWindow_) g_markedWindow = nullptr;
    markedWindow_ = nullptr;
    mutex_.reset();
    name_.clear();
    acquired_ = 0;
}

// --- the application object ---

CGameApp* GetGameApp() { return g_app; }

void StoreAppScreenSize(int width, int height) {
    if (g_app) {
        g_app->screenWidth = width;
        g_app->screenHeight = height;
    }
}

CGameApp::CGameApp() {
    g_app = this;
    SetProgramHost(&g_programHost);
}

CGameApp::~CGameApp() {
    // Runs once; a run that ended has shut down already, and a destructor
    // has no exit code to give.
    (void)ExitInstance();
    if (g_app == this) {
        g_app = nullptr;
        SetProgramHost(nullptr);
    }
}

CGameApp::LanguageModuleStatus CGameApp::ReadLanguageModule(const std::string& modulePath) {
    if (modulePath.empty()) return LanguageModuleStatus::Missing;
    const std::string base = BaseName(modulePath);
    if (!languageModuleName.empty() && os::EqualsNoCase(base, languageModuleName)) return LanguageModuleStatus::Loaded;
    // The language module is a string table in the install data: parsed as
    // data, never loaded as code.
    std::string native;
    os::FileReadResult read = os::FileReadResult::NotFound;
    std::string error;
    std::optional<os::StringTable> table;
    if (ResolveGameFile(modulePath, native)) table = os::StringTable::Load(native, &error, &read);
    if (read == os::FileReadResult::NotFound) {
        KV_LOG_ERROR("lang", "language module %s not found", modulePath.c_str());
        return LanguageModuleStatus::Missing;
    }
    // A module that exists but cannot serve is damaged, not missing: cut
    // short, not a string table, of the wrong kind, or without a start-up text.
    std::string damage;
    if (read != os::FileReadResult::Ok)
        damage = os::DescribeFileRead(read);
    else if (!table)
        damage = error;
    else if (table->Damaged())
        damage = table->Damage();
    else
        for (unsigned id : kStartupTextIds)
            if (!table->Find(id)) {
                damage = "start-up text " + std::to_string(id) + " is missing";
                break;
            }
    if (!damage.empty()) {
        KV_LOG_ERROR("lang", "language module %s is damaged: %s", modulePath.c_str(), damage.c_str());
        return LanguageModuleStatus::Damaged;
    }
    FreeLanguageDll();
    languageModuleName = base;
    languageModule = std::make_shared<const os::StringTable>(std::move(*table));
    SetCurrentResourceTable(languageModule);
    return LanguageModuleStatus::Loaded;
}

int CGameApp::LoadLanguageDll(const std::string& modulePath) {
    return ReadLanguageModule(modulePath) == LanguageModuleStatus::Loaded ? 1 : 0;
}

void CGameApp::FreeLanguageDll() {
    SetCurrentResourceTable(nullptr);
    languageModule.reset();
    languageModuleName.clear();
}

std::string CGameApp::GetTitle() const { return GetAppTitle(); }

void CGameApp::StoreScreenSize() {
    screenWidth = shell::GetDesktopWidth();
    screenHeight = shell::GetDesktopHeight();
}

int CGameApp::CreateMainDialog() {
    delete mainDialog;
    mainDialog = nullptr;
    shell::Window* window = mainFrame ? mainFrame->GetWindow() : nullptr;
    mainDialog = new CDXForm(window);
    mainDialog->width = screenWidth;
    mainDialog->height = screenHeight;
    return 1;
}

int CGameApp::InitInstance() {
    // One build serves every language: the user's locale stands in for the
    // installed edition's language until the option file says otherwise.
    SetLanguageOptionFromLocale();
    // The language module of the built-in language option; a missing module
    // is reported once the product records are read.
    char modulePath[64];
    std::snprintf(modulePath, sizeof modulePath, "data\\%s.dll", GetLanguageFileName(OptionLevel(OptionId::Language)));
    const LanguageModuleStatus moduleStatus = ReadLanguageModule(modulePath);

    std::setlocale(LC_ALL, "");
    // The message boxes' buttons speak the language of the game's texts.
    shell::SetMessageBoxCaptions(&SaveLoadButtonCaptions());
    shell::SetDialogTexts(&ResourceDialogTexts());

    singleInstance = new CSingleInstance();
    if (!singleInstance->Acquire(singleInstanceName)) return 0;

    bool existed = false;
    suiteMutex = os::NamedMutex::Create(suiteMutexName, true, existed);
    if (!suiteMutex) return 0;
    if (existed) {
        shell::ShowMessageBox(
            LoadResourceString(147), LoadResourceString(149), shell::kMessageBoxOk | shell::kMessageBoxIconExclamation);
        suiteMutex.reset();
        return 0;
    }

    installedProducts = new CInstalledProducts(1);
    SetAppInstalledProducts(installedProducts);

    if (moduleStatus != LanguageModuleStatus::Loaded) {
        // The module's own texts cannot be trusted: the program's own say
        // whether it is missing or damaged.
        const std::string title = GetTitle();
        const unsigned text = moduleStatus == LanguageModuleStatus::Missing ? 151 : kModuleDamagedText;
        shell::ShowMessageBox(FormatResourceText(LoadOwnResourceString(text), {title, modulePath}),
            FormatResourceText(LoadOwnResourceString(150), {title}),
            shell::kMessageBoxOk | shell::kMessageBoxIconStop | shell::kMessageBoxSystemModal);
        return 0;
    }

    {
        const CSettingsFile settings = settingsFolder.empty() ? CSettingsFile() : CSettingsFile(settingsFolder);
        (void)ReportSettingsFile(settings.GetPath());
    }
    versionInfo = new CVersionInfo(nullptr);
    DetectCpuFeatures();
    SetMessageSceneSuspender(&MessageBoxSceneSuspender());

    mainFrame = new CMainFrame();
    mainFrame->settingsFolder = settingsFolder;
    mainFrame->keepsPlacement = keepWindowPlace;
    if (!mainFrame->Create(GetTitle())) {
        NoteStartFailure("the main window could not be made");
        return 0;
    }
    if (!singleInstance->SetWindowProperty(mainFrame->GetWindow()))
        KV_LOG_WARN("start", "another copy started now cannot raise this window");
    StoreScreenSize();
    if (!CreateMainDialog()) return 0;
    gameState = new CGameState();
    if (!CreateEngine(gameState, mainDialog->GetWindow(), screenWidth, screenHeight)) return 0;
    SeedRandom(seedGiven ? randomSeed : uint32_t(std::time(nullptr)));

    shell::Window* window = mainFrame->GetWindow();
    window->Show(shell::ShowCommand::Normal);
    window->RestoreAndRaise();
    // With no window system behind the window, post the activation a system
    // would send once it is shown.
    if (!window->ReceivesSystemActivation()) shell::PostHeadlessActivate(true);
    return 1;
}

int CGameApp::Run(long long maxFrames, std::function<void()> onLastFrame) {
    // Ends the loop in order: the window goes, and its quit message ends the
    // pump below.
    // The last frame's work (the screenshot) is done once: at the last
    // frame, or when the run is closed before it (a close signal, the
    // window's close box) while the device still holds what was presented.
    bool lastFrameDone = false, endedByRun = false;
    const auto lastFrame = [&] {
        if (lastFrameDone || !onLastFrame) return;
        lastFrameDone = true;
        onLastFrame();
    };
    const auto endRun = [this, &endedByRun] {
        endedByRun = true;
        if (mainFrame && mainFrame->GetWindow() && !mainFrame->GetWindow()->IsDestroyed())
            mainFrame->GetWindow()->Destroy();
        else
            shell::PostQuitMessage(0);
    };
    const auto result = [this](int code) {
        if (StartFailed()) return kExitStartFailed;
        return gameFileFailed ? kExitGameFileFailed : code;
    };
    // A limit of 0 runs no frame: the game file is neither opened nor saved,
    // and the loop only ends in order.
    bool openPending = !openPath.empty() && maxFrames != 0;
    bool opened = false;
    if (maxFrames == 0) {
        lastFrame();
        endRun();
        maxFrames = -1;
    }
    FramePacer pacer;
    FixedFrameTimer fixedTimer;
    struct TimerRestorer {
        bool set = false;
        ~TimerRestorer() {
            if (set) SetClockTimer(nullptr);
        }
    } timerRestorer;
    if (frameMs > 0) {
        SetClockTimer(&fixedTimer);
        timerRestorer.set = true;
    }
    bool scriptStarted = false, scriptEnded = false;
    std::chrono::steady_clock::time_point loadingStopAsked{};
    // Whether the next frame is drawn because a change the still title
    // showed came due (no event came first).
    bool forDueChange = false;
    // Whether the last frame left the map undrawn (nobody was to look at it).
    bool lastFrameUnseen = false;
    for (;;) {
        // A close signal reads the picture shown when it is answered: after
        // a frame nobody was to look at, one frame more is drawn first.
        const bool drawBeforeClose = lastFrameUnseen && shell::CloseSignalCount() > 0;
        if (!drawBeforeClose && shell::PeekMessage()) {
            forDueChange = false;
            int code = 0;
            if (!shell::PumpMessage(&code)) {
                if (!endedByRun) lastFrame();
                // The quit message's code is the run's exit code.
                (void)ExitInstance();
                return result(code);
            }
            continue;
        }
        if (!gameState) return result(ExitInstance());
        shell::Window* window = mainFrame ? mainFrame->GetWindow() : nullptr;
        if (window && window->ReceivesSystemActivation() && (window->IsMinimized() || !mainFrame->active)) {
            // No one looks at the window: nothing is drawn until the window
            // system has something to say.
            shell::WaitMessage(kIdleWaitMs);
            continue;
        }
        if (!mainFrame || !mainFrame->active) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (script && !scriptEnded) {
            // The script starts at the first game frame, or once the title
            // stands when no game is opened.
            if (!scriptStarted &&
                (openPath.empty() ? gameState->state >= kStateTitle : opened && gameState->state == kStateGame)) {
                scriptStarted = true;
                SeedRandom(randomSeed);
                KV_LOG_INFO("script", "the script starts");
            }
            if (scriptStarted && !script->BeforeFrame()) {
                scriptEnded = true;
                scriptExitCode = script->exitCode;
                KV_LOG_INFO("script", "the script ends after %lld frames", framesRun);
                lastFrame();
                if (!savePath.empty() && scriptExitCode == 0) {
                    gameSaved = SaveGameFile(savePath, gameFileMessage);
                    if (!gameSaved) gameFileFailed = 1;
                }
                endRun();
                continue;
            }
        }
        if (frameMs > 0) fixedTimer.Advance(frameMs);
        const bool fixedRun = frameMs > 0 && audio::AudioClockIsManual();
        if (fixedRun && (gameState->state == kStateLoading || gameState->state == kStateReloading))
            WaitForLoadingThread();
        const int stateBefore = gameState->state;
        // Only a window's title is held back: a script and a run of fixed
        // frames see every frame drawn and presented.
        gameState->idleTitle.allowed =
            window && window->ReceivesSystemActivation() && !window->IsDestroyed() && !script && frameMs <= 0;
        gameState->idleTitle.BeginFrame(forDueChange);
        forDueChange = false;
        // A headless frame is looked at when it is the run's last, when the
        // script's lines around it may take its picture, and when a close
        // signal may end the run on it; any other is left undrawn.
        // While the loading thread builds the world, its objects and the
        // window table are its own: a loading frame is drawn as always and
        // touches neither.
        const bool worldStands = GetLoadingFlag() == 0;
        const bool lastCounted = maxFrames >= 0 && framesRun + 1 >= maxFrames;
        const bool scriptAround = script && !scriptEnded && (!scriptStarted || script->LinesAroundFrame());
        gameState->frameUnseen =
            worldStands && !(lastCounted || scriptAround || shell::CloseSignalCount() > 0 || FramePicturesTaken());
        if (CPaletteSet* palettes = worldStands ? SingletonTable.paletteSet : nullptr;
            palettes && !gameState->frameUnseen)
            palettes->MakeTexturesCurrent();
        RunFrame(gameState);
        if (fixedRun) AdvanceSoundClock(uint32_t(frameMs));
        if (!gameState) continue; // a failed rebuild ended the program
        lastFrameUnseen = gameState->frameUnseen;
        if (gameState->idleTitle.StandsStill())
            // The title shows what it showed: it is drawn again when the
            // window system has something to say, or when something it
            // shows changes by itself.
            forDueChange = WaitForTitleChange(gameState->idleTitle);
        else
            EndLoopFrame(pacer, window, gameState->state);
        if (mainFrame && mainFrame->closeWhenLoaded && gameState->state < kStateTitle) {
            // A close signal while the world is built: the build stops, and
            // the program closes as soon as it has.
            closedWhileLoading = 1;
            if (!LoadingStopRequested()) {
                KV_LOG_INFO("app", "closing while the world is built: the build stops at its next step");
                RequestLoadingStop();
                loadingStopAsked = std::chrono::steady_clock::now();
            }
            if (GetLoadingFlag() == 0) {
                KV_LOG_INFO("app", "the world's build has stopped; the program closes");
                mainFrame->closeWhenLoaded = 0;
                openPending = false;
                if (window && !window->IsDestroyed())
                    window->Destroy();
                else
                    shell::PostQuitMessage(0);
                continue;
            }
            if (std::chrono::steady_clock::now() - loadingStopAsked >= kLoadingStopWait) {
                KV_LOG_WARN("app", "the world's build did not stop in time; the program ends without tidying up");
                lastFrame();
                loadingAbandoned = 1;
                return result(0);
            }
        }
        if (mainFrame && mainFrame->closeWhenLoaded && gameState->state >= kStateTitle) {
            // A close asked for by a signal while loading comes now.
            mainFrame->closeWhenLoaded = 0;
            mainFrame->OnClose();
            // A close that goes on ends the run before any game is opened.
            if (!mainFrame->GetWindow() || mainFrame->GetWindow()->IsDestroyed()) openPending = false;
        }
        if (openPending) {
            // The file is opened once the world stands (the loading thread
            // has ended in the title); the frames that count are game frames.
            if (!opened && gameState->state == kStateTitle) {
                opened = true;
                gameFileOpened = OpenGameFile(openPath, gameFileMessage, showGameFileFailure != 0);
                if (!gameFileOpened) {
                    // The run ends at the title; no frame is counted, so
                    // nothing is saved.
                    gameFileFailed = 1;
                    endRun();
                    continue;
                }
            }
            if (stateBefore != kStateGame) continue;
            openPending = false;
        }
        // Without a file the frames that count are the title's, from the
        // first one drawn once the world stands (as a script starts there):
        // the loading frames before it are as many as the loading thread
        // takes time, which no two runs share.
        if (openPath.empty() && stateBefore < kStateTitle) continue;
        ++framesRun;
        if (maxFrames >= 0 && framesRun >= maxFrames) {
            lastFrame();
            if (!savePath.empty()) {
                gameSaved = SaveGameFile(savePath, gameFileMessage);
                if (!gameSaved) gameFileFailed = 1;
            }
            endRun();
            maxFrames = -1;
        }
    }
}

int CGameApp::ExitInstance() {
    if (exited) return 0;
    exited = 1;
    suiteMutex.reset();
    if (singleInstance) {
        singleInstance->Release();
        delete singleInstance;
        singleInstance = nullptr;
    }
    if (gameState) {
        // The loading thread may still be building the world.
        JoinLoadingThread();
        DestroyEngine(gameState);
        delete gameState;
        gameState = nullptr;
    }
    JoinLoadingThread();
    SetMessageSceneSuspender(nullptr);
    shell::SetMessageBoxCaptions(nullptr);
    shell::SetDialogTexts(nullptr);
    delete mainDialog;
    mainDialog = nullptr;
    delete mainFrame;
    mainFrame = nullptr;
    delete versionInfo;
    versionInfo = nullptr;
    SetAppInstalledProducts(nullptr);
    delete installedProducts;
    installedProducts = nullptr;
    FreeLanguageDll();
    return 0;
}
