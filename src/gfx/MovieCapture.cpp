/*
 * Runs a movie recording of the back buffer, from choosing the output file to putting the game
 * back as it was. Start saves the play state, window style, sound option and the state of two
 * windows, then leads the path through the chooser, the space check and BuildGraph to the
 * recorder. Continue delivers one frame per call and sets PlayState.fixedStep from the outcome. A
 * step that fails may leave a specific text in messages_, which ShowError prefers to its general
 * one. End undoes Start's changes under the started_ flag, so the failure exits after that flag is
 * set go through it.
 */
#include "gfx/MovieCapture.h"

#include "core/ProgramHost.h"
#include "core/DataFolders.h"
#include "core/LifecycleTrace.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "core/WindowEvents.h"
#include "gfx/D3DDevice.h"
#include "gfx/SceneSuspend.h"
#include "platform/os/TextCodec.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/Window.h"
#include "core/ClockRecords.h"
#include "text/LanguageText.h"

#include <algorithm>
#include <cerrno>
#include <sys/statvfs.h>

namespace {

constexpr const char* kMovieExtension = "avi";
constexpr const char* kMovieFilter = "AVI Files (*.avi)|*.avi|All Files (*.*)|*.*||";
constexpr char kProductName[] = "Kelvoria";
constexpr uint32_t kUnitsPerMs = 1000;
// The main window's style bits a recording takes away: resizing.
constexpr uint32_t kResizeStyleBits = shell::kStyleMaximizeBox;

// Shared by every capture and read when BuildGraph sizes the movie, so a new limit has to be set
// before Start to count for that recording.
int32_t g_widthLimit = 0;
int32_t g_heightLimit = 0;

// A message number without text gives an empty string, so callers can use c_str() without a null
// test.
std::string MessageText(int n) {
    const char16_t* text = GetMovieCaptureMessage(n);
    return text ? os::Utf16ToUtf8(text) : std::string();
}

// The window given to PrepareFileChooser wins over the host's main window. The result is null when
// neither exists, which callers have to test.
shell::Window* MainWindowOf(shell::Window* stored) {
    if (stored) return stored;
    const ProgramHost* host = GetProgramHost();
    return host ? host->MainWindow() : nullptr;
}

gpu::Device* CaptureDevice() {
    CD3DDevice* d3d = SingletonTable.d3dDevice;
    return d3d ? d3d->GetDevice() : nullptr;
}

// Returns a reference into the option table, so Start can switch the option off and End can write
// the saved value back through the same call.
int32_t& SoundSwitch() { return Option(OptionId::Sound).value; }

} // namespace

bool QueryFreeSpace(const std::string& path, uint64_t& bytes) {
    const size_t slash = path.find_last_of('/');
    // The slash stays in the folder, so "/a.avi" asks about "/" rather than an empty path. A bare
    // file name asks about the current directory.
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    struct statvfs st {};
    if (::statvfs(folder.c_str(), &st) != 0) return false;
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize. Both are
    // widened before multiplying so that large volumes do not overflow 32 bits.
    bytes = uint64_t(st.f_bavail) * uint64_t(st.f_frsize);
    return true;
}

void SetMovieCaptureSizeLimits(int32_t width, int32_t height) {
    g_widthLimit = width;
    g_heightLimit = height;
}

void GetMovieCaptureSizeLimits(int32_t& width, int32_t& height) {
    width = g_widthLimit;
    height = g_heightLimit;
}

CMovieCapture::CMovieCapture() { TraceLifecycle("+CMovieCapture"); }
CMovieCapture::~CMovieCapture() { TraceLifecycle("-CMovieCapture"); }

// Leaves recorder_ and mainWindow_ as they are. Clearing started_ makes a later End restore
// nothing, so a recording has to be ended before this is called.
int CMovieCapture::Init() {
    chooser_.Release();
    messages_.FreeMessageBuffers();
    chooserPrepared_ = false;
    started_ = 0;
    savedCaptureWindow_ = 0;
    savedHold_ = 0;
    savedMainBar_ = 1;
    savedSound_ = 1;
    savedStyle_ = 0;
    styleSaved_ = false;
    startFreeSpace_ = currentFreeSpace_ = 0;
    frameStep_ = 0;
    return 1;
}

// Changes the four capture options as well as the two strings. Each number is reduced to 0 or 1
// because the readers compare with 1: a stored rate of 5 becomes 1 and selects 15 frames per
// second.
void CMovieCapture::LoadSettings(std::string& folder, std::string& fileName) {
    const CSettingsFile settings = OpenCaptureSettings(settingsFolder);
    folder = settings.Read(kSettingsMovieDir);
    fileName = settings.Read(kSettingsMovieFile);
    Option(OptionId::MovieLowFrameRate).value = settings.Read(kSettingsMovieRate) != 0 ? 1 : 0;
    Option(OptionId::MovieRgb555).value = settings.Read(kSettingsMovieColor) != 0 ? 1 : 0;
    Option(OptionId::MovieCompressed).value = settings.Read(kSettingsMovieCompress) != 0 ? 1 : 0;
    Option(OptionId::MovieSpaceCheck).value = settings.Read(kSettingsMovieBuffer) != 0 ? 1 : 0;
}

// A failed write does not stop the others, so as many settings as possible are kept and the result
// is 0 if one of them failed.
int CMovieCapture::SaveSettings(const std::string* folder, const std::string* fileName) {
    CSettingsFile settings = OpenCaptureSettings(settingsFolder);
    int ok = 1;
    if (folder && !settings.Write(kSettingsMovieDir, folder->c_str())) ok = 0;
    if (fileName && !settings.Write(kSettingsMovieFile, fileName->c_str())) ok = 0;
    if (!settings.Write(kSettingsMovieRate, OptionValue(OptionId::MovieLowFrameRate))) ok = 0;
    if (!settings.Write(kSettingsMovieColor, OptionValue(OptionId::MovieRgb555))) ok = 0;
    if (!settings.Write(kSettingsMovieCompress, OptionValue(OptionId::MovieCompressed))) ok = 0;
    if (!settings.Write(kSettingsMovieBuffer, OptionValue(OptionId::MovieSpaceCheck))) ok = 0;
    return ok;
}

// A null argument keeps the window from an earlier call. The options are reloaded from the
// settings file here, replacing values changed since the last save.
int CMovieCapture::PrepareFileChooser(shell::Window* mainWindow) {
    if (mainWindow) mainWindow_ = mainWindow;
    std::string dir, file;
    LoadSettings(dir, file);
    std::string movieFolder;
    // A movie folder that is unknown or does not exist is passed to the chooser as an empty
    // string.
    if (!GetMovieFolder(movieFolder) || !DirectoryExists(movieFolder)) movieFolder.clear();
    chooserPrepared_ =
        chooser_.Create(movieFolder, dir, MainWindowOf(mainWindow_), kMovieExtension, kMovieFilter, file) == 1;
    return chooserPrepared_ ? 1 : 0;
}

// End comes first because it needs the recorder, and the chooser's folder and name are read before
// its release. If either is unavailable, the null pointers leave the stored "DIR" and "FILE" alone
// while the options are still written.
void CMovieCapture::Close() {
    End();
    std::string folder, file;
    if (chooser_.GetFolder(folder) && chooser_.GetFileName(file))
        (void)SaveSettings(&folder, &file);
    else
        (void)SaveSettings(nullptr, nullptr);
    chooser_.Release();
    recorder_.reset(); // its destruction unregisters the plug-in
    messages_.FreeMessageBuffers();
    chooserPrepared_ = false;
}

bool CMovieCapture::IsRecording() const { return recorder_ && recorder_->IsRecording(); }

void CMovieCapture::FormatMovieMessage(int n, std::initializer_list<os::MessageArg> args) {
    messages_.FormatMessageText(MessageText(n).c_str(), args);
}

// The fallback is used when no step has left a text of its own, so a specific cause is not
// overwritten by the general one.
void CMovieCapture::ShowError(int fallbackMessage) {
    const std::string name = MessageText(kMovieMsgName);
    if (!messages_.GetText()) FormatMovieMessage(fallbackMessage, {name});
    messages_.FormatMessageTitle(MessageText(kMovieMsgTitle).c_str(), {name});
    (void)messages_.ShowMessageBox(shell::kMessageBoxIconExclamation, true);
}

// On a 0 result the outputs are unchanged.
int CMovieCapture::GetBackBufferSize(int32_t& width, int32_t& height) const {
    gpu::Device* device = CaptureDevice();
    if (!MainWindowOf(mainWindow_) || !device) return 0;
    gpu::SurfacePtr back;
    if (gpu::Failed(device->GetBackBuffer(back)) || !back) return 0;
    // Unsigned comparisons, as sizes: a limit of 0 or below limits nothing.
    width = int32_t(std::min(uint32_t(back->Width()), uint32_t(g_widthLimit)));
    height = int32_t(std::min(uint32_t(back->Height()), uint32_t(g_heightLimit)));
    // Odd sides are rounded down and tiny ones raised: 1023 becomes 1022, 1 becomes 2.
    for (int32_t* side : {&width, &height}) {
        if (*side < 2)
            *side = 2;
        else if (*side % 2)
            *side -= 1;
    }
    return 1;
}

// A start with exactly the required space passes, as the comparisons are strict. On refusal the
// stored start value is unchanged and the reason is held for ShowError.
int CMovieCapture::CheckStartSpace(const std::string& path) {
    uint64_t free = 0;
    if (path.empty() || !freeSpace || !freeSpace(path, free)) {
        FormatMovieMessage(kMovieMsgNoFolderInfo, {path});
        return 0;
    }
    const std::string name = MessageText(kMovieMsgName);
    if (OptionValue(OptionId::MovieSpaceCheck) == 1) {
        if (free < kMovieLargeStartSpace) {
            FormatMovieMessage(kMovieMsgNeedsLargeSpace, {path, kMovieLargeStartGiB, name});
            return 0;
        }
    } else if (free < kMovieStartSpace) {
        FormatMovieMessage(kMovieMsgNeedsSpace, {path, kMovieStartMiB, name});
        return 0;
    }
    // The start value is the base CheckSpace measures against: with the large check and 20 GiB
    // free here, recording stops once less than 2 GiB remains.
    startFreeSpace_ = currentFreeSpace_ = free;
    return 1;
}

int CMovieCapture::CheckSpace(const std::string& path) {
    uint64_t free = 0;
    const std::string name = MessageText(kMovieMsgName);
    if (path.empty() || !freeSpace || !freeSpace(path, free)) {
        FormatMovieMessage(kMovieMsgLostFolderInfo, {path, name});
        return 0;
    }
    // This branch depends on startFreeSpace_ from CheckStartSpace. The other uses a fixed limit of
    // 6710886 bytes, a tenth of 64 MiB rounded down.
    if (OptionValue(OptionId::MovieSpaceCheck) == 1) {
        if (free < startFreeSpace_ / 10) {
            FormatMovieMessage(kMovieMsgBelowTenth, {path, kMovieStopPercent, name});
            return 0;
        }
    } else if (free < kMovieStopSpace) {
        FormatMovieMessage(kMovieMsgVeryLittleSpace, {path, name});
        return 0;
    }
    currentFreeSpace_ = free;
    return 1;
}

// The recorder and its graph are kept between recordings, while the file, sizes, pixel format and
// rate are set again on each call. Failures from the output file onwards leave no text, so Start
// shows its general message for them.
int CMovieCapture::BuildGraph(const std::string& path) {
    const std::string name = MessageText(kMovieMsgName);
    if (!recorder_) {
        recorder_.reset(new (std::nothrow) CMovieRecorder());
        if (!recorder_) {
            FormatMovieMessage(kMovieMsgNoMemory, {name});
            return 0;
        }
    }
    if (!recorder_->HasGraph()) {
        const media::Result r = recorder_->Open();
        // Tested before the general failure check, which would otherwise hide the registration
        // message behind the graph one.
        if (r == kErrRecorderAccessDenied) {
            FormatMovieMessage(kMovieMsgRegistration, {name, kProductName});
            return 0;
        }
        if (media::Failed(r)) {
            FormatMovieMessage(kMovieMsgGraph, {name});
            return 0;
        }
        if (!recorder_->IsRecording()) {
            (void)recorder_->SetFileOverwrite();
            (void)recorder_->SetMuxCompatibilityIndex(false);
            (void)recorder_->SetMaxFrames(0);
            (void)recorder_->SetSourceOrigin(0, 0);
        }
    }
    if (media::Failed(recorder_->SetOutputFile(path.c_str()))) return 0;
    int32_t width = 0, height = 0;
    if (!GetBackBufferSize(width, height)) return 0;
    const int32_t rate = OptionValue(OptionId::MovieLowFrameRate) == 1 ? kMovieLowFrameRate : kMovieFrameRate;
    if (media::Failed(recorder_->SetSourceSize(width, height)) ||
        media::Failed(recorder_->SetOutputSize(width, height)) ||
        media::Failed(recorder_->SetPixelFormat(
            OptionValue(OptionId::MovieRgb555) == 1 ? kMoviePixelRgb555 : kMoviePixelRgb24)) ||
        media::Failed(recorder_->SetFrameRate(rate)))
        return 0;
    // Integer division drops the remainder: a speedFactor of 1000 gives 1000000 / 30 = 33333, or
    // 66666 at the low rate. The product is 32-bit, so speedFactor must not exceed 4294967. A
    // later change of speedFactor does not alter the step of a running recording.
    frameStep_ = uint32_t(PlayState.speedFactor) * kUnitsPerMs / uint32_t(rate);
    return 1;
}

int CMovieCapture::Start() {
    CWindowLayer* layer = SingletonTable.windowLayer;
    gpu::Device* device = CaptureDevice();
    shell::Window* window = MainWindowOf(mainWindow_);
    if (GetLoadingFlag() || !layer || !device || !window) return 0;
    if (!chooserPrepared_ && !PrepareFileChooser(window)) return 0;
    // Has to come before the saving below: a second start would otherwise save the recording-mode
    // values as the ones to restore.
    if (IsRecording()) return 1;

    // Recording mode.
    savedHold_ = PlayState.captureHold;
    // A hold that is already set keeps its value, and End puts back the saved one in either case.
    if (PlayState.captureHold == 0) PlayState.captureHold = 1;
    PlayState.fixedStep = 0;
    WindowEvents& windows = GetWindowEvents();
    savedCaptureWindow_ = windows.IsWindowOpen(NamedWindow::MovieCapture);
    if (savedCaptureWindow_) windows.CloseWindow(NamedWindow::MovieCapture);
    savedMainBar_ = windows.IsWindowOpen(NamedWindow::MainBar);
    if (OptionValue(OptionId::CaptureMainBar) == 1) {
        if (!savedMainBar_) windows.OpenWindow(NamedWindow::MainBar, 1);
    } else if (savedMainBar_) {
        windows.CloseWindow(NamedWindow::MainBar);
    }
    savedSound_ = SoundSwitch();
    if (savedSound_ == 1) SoundSwitch() = 0;
    savedStyle_ = window->GetStyle();
    styleSaved_ = true;
    window->SetStyle(savedStyle_ & ~kResizeStyleBits);
    // Set before the first step that can fail, because End skips the restoring while this is 0.
    started_ = 1;

    CSceneSuspend suspend;
    if (!suspend.Suspend(CSceneSuspend::kLeaveMainBar, CSceneSuspend::kKeepZoom)) {
        End();
        return 0;
    }
    // No file chosen ends the start without an error box. The scene is resumed before End restores
    // the windows, the same order as on the later failure path.
    if (chooser_.Show() != 1) {
        suspend.Resume();
        End();
        return 0;
    }
    suspend.UpdateWindow();
    // ShowError prefers a held text to its fallback, so the buffer is freed before the steps that
    // may leave one for this start.
    messages_.FreeMessageBuffer();
    std::string path;
    // The order matters: each step needs the path, and the space check stops a start before the
    // recorder is created or its output file is set.
    bool ok = chooser_.GetPathName(path) == 1 && CheckStartSpace(path) && BuildGraph(path);
    if (ok) {
        const media::Result r = recorder_->Start(device, OptionValue(OptionId::MovieCompressed) == 1 ? 1 : 0);
        if (media::Failed(r)) {
            ok = false;
            if (r == kErrCannotConnect || r == kErrNotInGraph)
                FormatMovieMessage(kMovieMsgGraph, {MessageText(kMovieMsgName)});
            else if (r == media::kErrOutOfMemory)
                FormatMovieMessage(kMovieMsgNoMemory, {MessageText(kMovieMsgName)});
        }
    }
    // Shown while the scene is still suspended. Results without a text of their own get the
    // general start message.
    if (!ok) ShowError(kMovieMsgStartFailed);
    suspend.Resume();
    if (!ok) {
        End();
        return 0;
    }
    return 1;
}

// End runs first, so the window style, sound and play state are restored before the box appears.
// It does not touch messages_, so the held reason survives until ShowError.
int CMovieCapture::FailContinue() {
    End();
    ShowError(kMovieMsgContinueFailed);
    return 0;
}

int CMovieCapture::Continue() {
    if (!IsRecording()) return 0;
    if (!MainWindowOf(mainWindow_)) return FailContinue();
    // While the window is being moved or sized no frame is delivered and the recording goes on,
    // with fixedStep left at its last value.
    if (const ProgramHost* host = GetProgramHost(); host && host->InSizeMove()) return 1;
    std::string path;
    if (chooser_.GetPathName(path) != 1 || !CheckSpace(path)) return FailContinue();
    const media::Result r = recorder_->DeliverFrame();
    if (r == media::kOk) {
        // Each delivered frame sets the step again, since a kFalse result in between clears it.
        PlayState.fixedStep = int32_t(frameStep_);
        return 1;
    }
    if (r == media::kFalse) {
        PlayState.fixedStep = 0;
        // The filter closed the channel (its own failure or the end of its
        // stream): the recorder is idle, so the recording ends here instead
        // of leaving the game held in recording mode.
        if (!recorder_->IsRecording()) return FailContinue();
        return 1;
    }
    // File and disk errors name the path; other failures fall through to the general message of
    // FailContinue.
    if (r == media::kErrSharingViolation || r == media::kErrLockViolation || r == media::kErrAccessDenied ||
        r == media::kErrWriteProtect)
        FormatMovieMessage(kMovieMsgFileAccess, {path});
    else if (r == media::kErrDiskFull)
        FormatMovieMessage(kMovieMsgVeryLittleSpace, {path, MessageText(kMovieMsgName)});
    return FailContinue();
}

// The recorder is paused while the question is open. Any answer but Yes, including a box that
// could not be shown, resumes it. A result of 0 covers both a stopped recording and none having
// run.
int CMovieCapture::ConfirmStop() {
    if (!IsRecording()) return 0;
    (void)recorder_->Pause();
    const std::string name = MessageText(kMovieMsgName);
    messages_.FormatMessageTitle(MessageText(kMovieMsgStopTitle).c_str(), {name});
    FormatMovieMessage(kMovieMsgStopQuestion, {name});
    const int answer =
        messages_.ShowMessageBox(shell::kMessageBoxYesNo | kMovieQuestionIcon | kMovieSecondButtonDefault, true);
    if (answer == shell::kMessageBoxIdYes) {
        End();
        return 0;
    }
    (void)recorder_->Resume();
    return 1;
}

// Can be called at any time: the recorder is stopped if it exists, and a second call restores
// nothing because started_ is already 0. The recorder object stays for the next Start.
int CMovieCapture::End() {
    if (recorder_) recorder_->Stop();
    if (started_) {
        if (shell::Window* window = MainWindowOf(mainWindow_); window && styleSaved_) window->SetStyle(savedStyle_);
        // Windows are left alone without a window layer or during loading, but sound, hold and
        // step below are still restored.
        if (SingletonTable.windowLayer && !GetLoadingFlag()) {
            WindowEvents& windows = GetWindowEvents();
            // A window is touched where its state differs from the saved one, and the saved value
            // is passed on, 0 included.
            if (windows.IsWindowOpen(NamedWindow::MainBar) != savedMainBar_)
                windows.OpenWindow(NamedWindow::MainBar, savedMainBar_);
            if (windows.IsWindowOpen(NamedWindow::MovieCapture) != savedCaptureWindow_)
                windows.OpenWindow(NamedWindow::MovieCapture, savedCaptureWindow_);
        }
        SoundSwitch() = savedSound_;
        PlayState.captureHold = savedHold_;
        PlayState.fixedStep = 0;
    }
    styleSaved_ = false;
    started_ = 0;
    return 1;
}

bool IsRecordingMovie() {
    // The loading test must stay first, since && stops there before the slot is read. An empty
    // slot counts as not recording.
    return !GetLoadingFlag() && SingletonTable.movieCapture && SingletonTable.movieCapture->IsRecording();
}
