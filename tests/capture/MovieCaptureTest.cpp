// The movie capture on a headless engine with the real plug-in: a recording
// from the chooser to the file with the game switched into recording mode and
// back, the free-space messages on a fake free-space source, the frame step
// and the recorded size, cancelling, the filter ending the stream, and the
// stop question asked once per button release over the view.
#include "gfx/GfxTestSupport.h"
#include "CaptureTestSupport.h"
#include "support/RuntimeFolder.h"
#include "support/TempFolder.h"
#include "support/ThreadedSuites.h"
#include "ui/WindowLayerFixture.h"

#include "app/GameState.h"
#include "app/MainFrame.h"
#include "core/OptionTable.h"
#include "gfx/MovieCapture.h"
#include "gfx/SceneSuspend.h"
#include "platform/media/AviSource.h"
#include "platform/os/TextCodec.h"
#include "platform/shell/FileDialog.h"
#include "platform/shell/MessageBox.h"
#include "shared/CaptureIds.h"
#include "sim/GameClock.h"
#include "text/LanguageText.h"

#include <filesystem>

// Drives a CMovieCapture through whole recordings and checks both the game state it switches and
// the AVI files it leaves. The fixture ties one capture object to a window, a headless device, an
// install folder and a free-space source the tests control. A test queues the dialog answer first,
// then calls Start, Continue once per game frame, and End. PlayState, the options and
// SingletonTable are global and shared with the code under test, so SetUp gives them known values
// and TearDown clears the pointers that lead into the fixture.
KV_THREADED_SUITE(MovieCaptureTest);

namespace {

using capturetest::kH;
using capturetest::kW;
// The ull suffix keeps the arithmetic in 64 bits: 100 * kGiB, the fixture's default free space,
// would overflow 32.
constexpr uint64_t kGiB = 1ull << 30, kMiB = 1ull << 20;

// Message boxes record their text in UTF-8 while the capture's messages are UTF-16, so expected
// texts are converted before comparing.
std::string Message(int n) { return os::Utf16ToUtf8(GetMovieCaptureMessage(n)); }

// The members below are what the capture works on; the tests steer it through free_, queryable_,
// the options and the queued dialog answers.
class MovieCaptureTest : public kvtest::WindowLayerFixture {
protected:
    // The globals have to be in place before capture_.Init(), and window_ before
    // PrepareFileChooser(), which takes it. The values written to PlayState and Sound are the ones
    // ExpectRestored() later compares with, so change both together.
    void SetUp() override {
        WindowLayerFixture::SetUp();
        ASSERT_TRUE(run_.ok());
        install_ = std::make_unique<capturetest::InstallFolder>();
        SingletonTable.windowLayer = &layer;
        gs_ = std::make_unique<CGameState>();
        gs_->state = kStateGame;
        gs_->zoom = 1.0f;
        shell::ClearFileDialogAnswers();
        shell::UseHeadlessMessageBoxes();
        shell::ClearMessageBoxAnswers();
        // The suspender is process-wide; the old one is kept so that TearDown can put it back for
        // tests that follow.
        previousSuspender_ = SetMessageSceneSuspender(&MessageBoxSceneSuspender());
        window_ = shell::CreateMainWindow("movie", kStyle, shell::Rect{0, 0, kW, kH});
        ASSERT_NE(window_, nullptr);
        PlayState.captureHold = 0;
        PlayState.fixedStep = 0;
        // The frame steps expected later fit this factor: 1800 * 1000 / 30 = 60,000 and 1800 *
        // 1000 / 15 = 120,000.
        PlayState.speedFactor = 1800;
        // Sound starts on, otherwise the recording switching it off and back on could not be seen.
        Option(OptionId::Sound).value = 1;
        SetMovieCaptureSizeLimits(kW, kH);
        capture_.settingsFolder = settings_.path();
        // The lambda reads free_ and queryable_ at the time of the call, so a test can change the
        // space in the middle of a recording. Returning false plays a folder that cannot be
        // queried.
        capture_.freeSpace = [this](const std::string&, uint64_t& bytes) {
            bytes = free_;
            return queryable_;
        };
        ASSERT_EQ(capture_.Init(), 1);
        ASSERT_EQ(capture_.PrepareFileChooser(window_.get()), 1);
        // The settings' defaults: 30 frames a second, RGB24, compressed, the
        // large space check.
        Option(OptionId::MovieSpaceCheck).value = 0;
        SingletonTable.movieCapture = &capture_;
    }
    // GoogleTest also runs this after a fatal failure in SetUp, when install_ and gs_ may still be
    // empty; reset() accepts that. The global pointers are cleared here because capture_ and gs_
    // die with the fixture and would leave them dangling.
    void TearDown() override {
        SingletonTable.movieCapture = nullptr;
        capture_.Close();
        SetMessageSceneSuspender(previousSuspender_);
        shell::ClearFileDialogAnswers();
        shell::ClearMessageBoxAnswers();
        gs_.reset();
        SingletonTable.windowLayer = nullptr;
        install_.reset();
        WindowLayerFixture::TearDown();
    }
    // Starts a recording into the file; 1 when it runs.
    int StartInto(const std::string& path) {
        // The answer must be queued before Start(), which asks for the file while it runs.
        shell::PushFileDialogAnswer(path);
        return capture_.Start();
    }
    // Compares with the state SetUp established, not with a snapshot, so a test that changes
    // captureHold, fixedStep or Sound itself cannot use it unchanged. The style is masked with
    // kStyle and compared with the whole mask, so losing either the frame or the maximize box
    // fails.
    void ExpectRestored() {
        EXPECT_EQ(capture_.IsStarted(), 0);
        EXPECT_FALSE(capture_.IsRecording());
        EXPECT_EQ(PlayState.captureHold, 0);
        EXPECT_EQ(PlayState.fixedStep, 0);
        EXPECT_EQ(OptionValue(OptionId::Sound), 1);
        EXPECT_EQ(window_->GetStyle() & kStyle, kStyle);
    }

    static constexpr uint32_t kStyle = shell::kStyleFramed | shell::kStyleMaximizeBox;
    kvtest::ScopedRuntimeFolder run_{"movie-capture"};
    // Keep config_ above configEnv_: members are built in declaration order, and the environment
    // override takes its path from config_. Destruction runs the other way, so the override goes
    // before the folder.
    kvtest::TempFolder config_{"movie-config"};
    kvtest::ScopedEnv configEnv_{"XDG_CONFIG_HOME", config_.path()};
    std::unique_ptr<capturetest::InstallFolder> install_;
    gfxtest::EngineDevice engine_{kW, kH};
    shell::ViewHost host_{nullptr}; // the device's view, for the scene suspension
    std::unique_ptr<shell::Window> window_;
    std::unique_ptr<CGameState> gs_;
    kvtest::TempFolder settings_{"movie-settings"};
    kvtest::TempFolder movies_{"movies"};
    CMovieCapture capture_;
    ISceneSuspender* previousSuspender_ = nullptr;
    uint64_t free_ = 100 * kGiB;
    bool queryable_ = true;
};

// The capture window is opened first so that the test can see it closed during the recording and
// open again after End().
TEST_F(MovieCaptureTest, ARecordingHoldsTheGameInRecordingModeAndWritesOneFramePerGameFrame) {
    Open(WindowMovieCapture);
    const std::string path = movies_.File("town.avi");
    const int boxes = shell::MessageBoxCount();
    ASSERT_EQ(StartInto(path), 1);
    EXPECT_EQ(shell::MessageBoxCount(), boxes);
    EXPECT_TRUE(capture_.IsRecording());
    EXPECT_TRUE(IsRecordingMovie());
    EXPECT_EQ(capture_.Recorder()->GetMode(), 1) << "option 35 on: the compressed chain";
    EXPECT_EQ(PlayState.captureHold, 1);
    EXPECT_EQ(OptionValue(OptionId::Sound), 0);
    EXPECT_EQ(window_->GetStyle() & shell::kStyleMaximizeBox, 0u) << "no resizing while recording";
    EXPECT_EQ(IsWindowOpen(WindowMovieCapture), 0);
    EXPECT_EQ(capture_.FrameStep(), 60'000u) << "one game minute a frame at 30 frames a second";
    EXPECT_FALSE(shell::LastFileDialog().request.open);
    EXPECT_EQ(shell::LastFileDialog().request.defaultExtension, "avi");
    // Twelve calls to Continue() must give twelve frames in the file, which the reader confirms
    // below. The fixed step has the same value as FrameStep(), so the game advances by the
    // recorded frame's time.
    for (int k = 0; k < 12; ++k) {
        ASSERT_EQ(capture_.Continue(), 1) << k;
        EXPECT_EQ(PlayState.fixedStep, 60'000);
    }
    EXPECT_EQ(capture_.End(), 1);
    ExpectRestored();
    EXPECT_EQ(IsWindowOpen(WindowMovieCapture), 1);
    // A call after the end must report 0 and leave the finished file alone; the frame count below
    // would show an extra frame.
    EXPECT_EQ(capture_.Continue(), 0) << "nothing runs";
    std::shared_ptr<media::AviSource> source;
    ASSERT_EQ(media::AviSource::Open(path, source, nullptr), media::kOk);
    EXPECT_EQ(source->Video().frames.size(), 12u);
    EXPECT_EQ(source->Video().coding, media::AviCoding::Mjpeg);
    EXPECT_EQ(source->Video().width, kW);

    // The chosen folder and name, and the options, are kept.
    capture_.Close();
    // A new CSettingsFile reads the folder after Close(), so the values come from what was stored,
    // not from the capture object. The folder is stored with a trailing slash and the name
    // separately.
    const CSettingsFile settings(settings_.path());
    EXPECT_EQ(settings.Read(kSettingsMovieDir), movies_.path() + "/");
    EXPECT_EQ(settings.Read(kSettingsMovieFile), "town.avi");
    EXPECT_EQ(settings.Read(kSettingsMovieCompress), 1);
}

// Runs refused starts and mid-recording stops through one table, with a single message expected
// per case and the game restored after it.
TEST_F(MovieCaptureTest, TheFreeSpaceDecidesTheStartAndStopsTheRecording) {
    const std::string path = movies_.File("space.avi");
    // The values sit at the limits. 7 GiB misses the large check's 8 GB and 63 MiB the small
    // check's 64 MB, while exactly 64 MiB may start. Later the limit is a tenth of the space at
    // the start: 20 GiB gives 2 GiB, so one byte less stops, and 64 MiB gives 67108864 / 10 =
    // 6710886 = 0x666666, so 0x666665 stops. The failed query also has 0 bytes, yet must report
    // the folder, not the lack of space.
    const struct {
        int largeCheck;
        bool queryable;
        uint64_t startFree;
        uint64_t laterFree; // 0: the start fails
        int message;
        std::string mark; // in the box's text
    } cases[] = {
        {1, true, 7 * kGiB, 0, kMovieMsgNeedsLargeSpace, "8GB"},
        {0, true, 63 * kMiB, 0, kMovieMsgNeedsSpace, "64MB"},
        {0, false, 0, 0, kMovieMsgNoFolderInfo, path},
        {1, true, 20 * kGiB, 2 * kGiB - 1, kMovieMsgBelowTenth, "10%"},
        {0, true, 64 * kMiB, 0x666665, kMovieMsgVeryLittleSpace, path},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Option(OptionId::MovieSpaceCheck).value = c.largeCheck;
        queryable_ = c.queryable;
        free_ = c.startFree;
        // Counted before the start, so a successful start followed by a stop must still add up to
        // one box, and a box shown at a successful start would be noticed.
        const int boxes = shell::MessageBoxCount();
        const int started = StartInto(path);
        if (c.laterFree != 0) {
            ASSERT_EQ(started, 1);
            ASSERT_EQ(capture_.Continue(), 1);
            free_ = 2 * kGiB; // a tenth of 20 GiB holds on
            // This step belongs to the 20 GiB case, where 2 GiB is exactly the tenth and must
            // still pass.
            if (c.largeCheck) {
                ASSERT_EQ(capture_.Continue(), 1);
            }
            free_ = c.laterFree;
            EXPECT_EQ(capture_.Continue(), 0);
        } else {
            EXPECT_EQ(started, 0);
        }
        ASSERT_EQ(shell::MessageBoxCount(), boxes + 1);
        const shell::MessageBoxRecord box = shell::LastMessageBox();
        EXPECT_EQ(box.request.caption, Message(kMovieMsgName) + " エラー");
        EXPECT_NE(box.request.text.find(c.mark), std::string::npos) << box.request.text;
        ExpectRestored();
    }
}

// Cancelling differs from a failed start: the result is 0 in both, but here no box may appear.
TEST_F(MovieCaptureTest, CancellingTheChooserRestoresEverythingWithoutAMessage) {
    shell::PushFileDialogCancel();
    const int boxes = shell::MessageBoxCount();
    EXPECT_EQ(capture_.Start(), 0);
    EXPECT_EQ(shell::MessageBoxCount(), boxes);
    ExpectRestored();
}

TEST_F(MovieCaptureTest, TheRecordedSizeAndTheFrameStepFollowTheLimitsAndTheRate) {
    const struct {
        // Odd limits are rounded down to even (63 x 47 gives 62 x 46), and limits of 1 and 0 still
        // give 2. A width limit of -1 yields the full 64, and a height limit of 1000 stays at the
        // back buffer's 48.
        int32_t widthLimit, heightLimit, width, height;
    } sizes[] = {{kW, kH, kW, kH}, {63, 47, 62, 46}, {1, 0, 2, 2}, {-1, 1000, kW, kH}};
    for (const auto& s : sizes) {
        SetMovieCaptureSizeLimits(s.widthLimit, s.heightLimit);
        int32_t w = 0, h = 0;
        ASSERT_EQ(capture_.GetBackBufferSize(w, h), 1);
        EXPECT_EQ(w, s.width) << s.widthLimit;
        EXPECT_EQ(h, s.height) << s.heightLimit;
    }
    SetMovieCaptureSizeLimits(kW, kH);
    // Set before BuildGraph(), which is called directly here, without the chooser. Halving the
    // rate from 30 to 15 doubles the game time per frame, and the rate is read back from the
    // filter's own parameters to show that both sides agree.
    Option(OptionId::MovieLowFrameRate).value = 1;
    ASSERT_EQ(capture_.BuildGraph(movies_.File("slow.avi")), 1);
    EXPECT_EQ(capture_.FrameStep(), 120'000u);
    int32_t rate = 0;
    ASSERT_EQ(capture_.Recorder()->CaptureParams()->GetFrameRate(&rate), media::kOk);
    EXPECT_EQ(rate, 15);
}

TEST_F(MovieCaptureTest, AStreamTheFilterEndsEndsTheRecordingWithTheContinueMessage) {
    // This first recording just brings up a recorder with a graph, and End() stops it, because the
    // recorder refuses SetMaxFrames() while recording. The limit has to survive the second start.
    ASSERT_EQ(StartInto(movies_.File("first.avi")), 1);
    capture_.End();
    // The filter's own limit: after two frames it closes the channel.
    ASSERT_TRUE(media::Succeeded(capture_.Recorder()->SetMaxFrames(2)));
    ASSERT_EQ(StartInto(movies_.File("short.avi")), 1);
    const int boxes = shell::MessageBoxCount();
    int handled = 0;
    // handled counts the successful calls before the first 0. The bound of 6 lets the test fail
    // instead of looping forever if the stream never ends.
    for (int k = 0; k < 6 && capture_.Continue() == 1; ++k) ++handled;
    EXPECT_LE(handled, 2);
    ASSERT_EQ(shell::MessageBoxCount(), boxes + 1);
    EXPECT_NE(shell::LastMessageBox().request.text.find(Message(kMovieMsgName)), std::string::npos);
    // The expected text is the message with its first two bytes replaced by the capture's name.
    EXPECT_EQ(shell::LastMessageBox().request.text,
        os::Utf16ToUtf8(GetMovieCaptureMessage(kMovieMsgContinueFailed)).replace(0, 2, Message(kMovieMsgName)));
    ExpectRestored();
}

// The form is built on the fixture's window, and its view host delivers the releases just as a
// user's click would arrive.
TEST_F(MovieCaptureTest, EachButtonReleaseAsksOnceAndNoGoesOn) {
    CDXForm form(window_.get());
    ASSERT_EQ(StartInto(movies_.File("ask.avi")), 1);
    ASSERT_EQ(capture_.Continue(), 1);
    for (int button : {0, 1, 2}) {
        SCOPED_TRACE(button);
        // One answer is queued per release; the count below proves that a release uses exactly
        // one.
        shell::PushMessageBoxAnswer(shell::kMessageBoxIdNo);
        const int boxes = shell::MessageBoxCount();
        form.GetViewHost()->DeliverButtonUp(button);
        ASSERT_EQ(shell::MessageBoxCount(), boxes + 1);
        const shell::MessageBoxRecord box = shell::LastMessageBox();
        // The masks separate the button set and the icon from other bits in the type, so further
        // flags would not break the check.
        EXPECT_EQ(box.request.type & shell::kMessageBoxButtonMask, unsigned(shell::kMessageBoxYesNo));
        EXPECT_EQ(box.request.type & shell::kMessageBoxIconMask, kMovieQuestionIcon);
        EXPECT_TRUE(capture_.IsRecording());
        EXPECT_EQ(capture_.Recorder()->GetState(), CMovieRecorder::kStarted) << "run again on the next frame";
        ASSERT_EQ(capture_.Continue(), 1);
        EXPECT_EQ(capture_.Recorder()->GetState(), CMovieRecorder::kRunning);
    }
    // Yes ends the recording within the release itself: no further Continue() is needed before the
    // state is restored.
    shell::PushMessageBoxAnswer(shell::kMessageBoxIdYes);
    const int boxes = shell::MessageBoxCount();
    form.GetViewHost()->DeliverButtonUp(0);
    EXPECT_EQ(shell::MessageBoxCount(), boxes + 1);
    ExpectRestored();
    // Not recording: a release asks nothing.
    form.GetViewHost()->DeliverButtonUp(0);
    EXPECT_EQ(shell::MessageBoxCount(), boxes + 1);
}

} // namespace
