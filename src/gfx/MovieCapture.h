#pragma once
// Movie recording of the screen, the player's side of it: asks for the
// output file, checks the free space of its folder, sets the recorder up from
// the capture options, switches the game into recording mode (the clock
// stepped by recorded frames, sound and resizing off, the main bar shown or
// hidden by option), hands one frame per game frame to the recorder, watches
// the free space while recording, reports every failure in one message box
// and puts everything back when the recording ends.
#include "gfx/CaptureFileChooser.h"
#include "gfx/MovieRecorder.h"
#include "text/MessageBuffers.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace shell {
class Window;
}

// The movie capture's messages (language block 32).
enum MovieCaptureMessage : int {
    kMovieMsgName = 0,
    kMovieMsgTitle = 1,
    kMovieMsgStartFailed = 2,
    kMovieMsgNoFolderInfo = 3,
    kMovieMsgNeedsLargeSpace = 4,
    kMovieMsgNeedsSpace = 5,
    kMovieMsgContinueFailed = 6,
    kMovieMsgLostFolderInfo = 7,
    kMovieMsgBelowTenth = 8,
    kMovieMsgVeryLittleSpace = 9,
    kMovieMsgNoMemory = 10,
    kMovieMsgRegistration = 11,
    kMovieMsgGraph = 12,
    kMovieMsgFileAccess = 13,
    kMovieMsgStopTitle = 14,
    kMovieMsgStopQuestion = 15,
    kMovieMsgCount = 16,
};

// The free-space limits: with the large check (option 36) a start needs
// 8 GiB and the recording stops below a tenth of the start value; without it
// a start needs 64 MiB and the recording stops below a tenth of that.
inline constexpr uint64_t kMovieLargeStartSpace = 0x200000000ull;
inline constexpr uint64_t kMovieStartSpace = 0x4000000ull;
inline constexpr uint64_t kMovieStopSpace = 0x666666ull;
inline constexpr int kMovieLargeStartGiB = 8;
inline constexpr int kMovieStartMiB = 64;
inline constexpr int kMovieStopPercent = 10;
// The stop question's box: a question icon with "No" as the default button
// (besides the shell's Yes/No buttons).
inline constexpr unsigned kMovieQuestionIcon = 0x20;
inline constexpr unsigned kMovieSecondButtonDefault = 0x100;
// Frame rates of option 33 (on: the low one).
inline constexpr int32_t kMovieFrameRate = 30;
inline constexpr int32_t kMovieLowFrameRate = 15;

// The space available to the user in the folder of a file about to be
// written; false when it cannot be asked.
using FreeSpaceQuery = std::function<bool(const std::string& path, uint64_t& bytes)>;
[[nodiscard]] bool QueryFreeSpace(const std::string& path, uint64_t& bytes);

// The capture size limits the start command writes from the client size.
void SetMovieCaptureSizeLimits(int32_t width, int32_t height);
void GetMovieCaptureSizeLimits(int32_t& width, int32_t& height);

class CMovieCapture {
public:
    CMovieCapture();
    virtual ~CMovieCapture();
    CMovieCapture(const CMovieCapture&) = delete;
    CMovieCapture& operator=(const CMovieCapture&) = delete;

    // The chooser pending, the saved main-bar flag and option 55 at 1,
    // everything else cleared. 1.
    int Init();
    // Reads the settings, then makes the chooser from the movie folder and
    // the "DIR" and "FILE" settings with the main window as parent; 1 or 0.
    [[nodiscard]] int PrepareFileChooser(shell::Window* mainWindow = nullptr);
    // Saves the settings and releases everything (before deletion).
    void Close();
    // True while the recorder exists and runs.
    virtual bool IsRecording() const;
    // The start command: 1 when a recording runs afterwards (or already
    // ran), 0 otherwise.
    [[nodiscard]] int Start();
    // Hands this frame to the recorder (game state): 1 handled, 0 when the
    // recording ended or none runs.
    [[nodiscard]] int Continue();
    // Stops the recording and restores what Start changed (any other state).
    int End();
    // Asks whether to stop (Esc or a button release while recording): 1 when
    // the player chose to go on, 0 otherwise.
    virtual int ConfirmStop();

    // Options 33 to 36 from "RATE", "COLOR", "COMPRESS", "BUFFER", and the
    // "DIR" and "FILE" values.
    void LoadSettings(std::string& folder, std::string& fileName);
    // Writes "DIR" and "FILE" when given, and the four options; 1 when every
    // write succeeded.
    [[nodiscard]] int SaveSettings(const std::string* folder, const std::string* fileName);
    // The recorder set up for the path from the options: 1 or 0 (with the
    // message to show held, when the step has one).
    [[nodiscard]] int BuildGraph(const std::string& path);
    // The back buffer's size within the limits, each side even and at least 2.
    int GetBackBufferSize(int32_t& width, int32_t& height) const;
    [[nodiscard]] int CheckStartSpace(const std::string& path);
    [[nodiscard]] int CheckSpace(const std::string& path);

    CCaptureFileChooser& Chooser() { return chooser_; }
    MessageBuffers& Messages() { return messages_; }
    CMovieRecorder* Recorder() const { return recorder_.get(); }
    int IsStarted() const { return started_; }
    uint32_t FrameStep() const { return frameStep_; }
    uint64_t StartFreeSpace() const { return startFreeSpace_; }
    uint64_t CurrentFreeSpace() const { return currentFreeSpace_; }

    // The folder of the settings file; empty: the program's.
    std::string settingsFolder;
    // Where the free space comes from (tests give their own).
    FreeSpaceQuery freeSpace = QueryFreeSpace;

private:
    int FailContinue();
    void ShowError(int fallbackMessage);
    void FormatMovieMessage(int n, std::initializer_list<os::MessageArg> args);

    CCaptureFileChooser chooser_;
    MessageBuffers messages_;
    std::unique_ptr<CMovieRecorder> recorder_;
    shell::Window* mainWindow_ = nullptr;
    bool chooserPrepared_ = false;
    int started_ = 0;
    int savedCaptureWindow_ = 0;
    int32_t savedHold_ = 0;
    int savedMainBar_ = 1;
    int32_t savedSound_ = 1;
    uint32_t savedStyle_ = 0;
    bool styleSaved_ = false;
    uint64_t startFreeSpace_ = 0;
    uint64_t currentFreeSpace_ = 0;
    uint32_t frameStep_ = 0;
};

// True while a movie is recorded: the movie capture exists and its recorder
// runs. The capture is a world object, so while the loading thread builds the
// world its slot is not looked at (no movie is recorded then).
bool IsRecordingMovie();
