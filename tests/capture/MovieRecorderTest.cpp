// The movie recorder on a headless device with the real capture plug-in of
// an install folder: registration on the first open, the refusals, 30 frames
// of a known pattern through both chains into a file the AVI reader reads
// back, pausing, the filter ending the stream, and the unregistration when
// the recorder closes.
#include "gfx/GfxTestSupport.h"
#include "CaptureTestSupport.h"
#include "support/RuntimeFolder.h"
#include "support/TempFolder.h"
#include "support/ThreadedSuites.h"

#include "gfx/MovieRecorder.h"
#include "platform/media/AviSource.h"
#include "platform/media/ClassRegistry.h"
#include "shared/CaptureIds.h"

#include <filesystem>

// Exercises CMovieRecorder directly, without the game's capture around it. A test opens the
// recorder, which registers the plug-in and builds the graph, configures it, starts it on the
// device, then draws and delivers frames one at a time. The files are read back through AviSource,
// so the checks cover what was written and not just the return codes. Settings must be made
// between Open and Start: before there is no graph to take them, and during a recording they are
// refused.
KV_THREADED_SUITE(MovieRecorderTest);

namespace {

using capturetest::kH;
using capturetest::kW;
using capturetest::PatternPixel;
using media::Result;

// Tests create their recorder as a local, so it is destroyed before the fixture's members; the
// device and the install folder outlive it.
class MovieRecorderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(run_.ok()); }

    // Draws frame k of the pattern into the back buffer.
    void DrawFrame(int k) {
        gpu::SurfacePtr back;
        ASSERT_TRUE(gpu::Succeeded(engine_.device().GetBackBuffer(back)));
        uint32_t* words = back->Words();
        // The pitch is in bytes and Words() points to 32-bit pixels, hence the division by 4. Rows
        // are stepped by the pitch, not by kW, because a surface may pad its rows.
        const size_t pitch = back->Pitch() / 4;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) words[size_t(y) * pitch + size_t(x)] = PatternPixel(x, y, k);
    }
    // Sets the recorder up for a recording of the whole back buffer.
    void Configure(CMovieRecorder& r, const std::string& path, int pixelFormat) {
        // Needs an open recorder that is not recording. An ASSERT here leaves just this helper, so
        // the test goes on to Start() and fails there as well.
        ASSERT_EQ(r.SetOutputFile(path.c_str()), media::kOk);
        ASSERT_TRUE(media::Succeeded(r.SetSourceSize(kW, kH)));
        ASSERT_TRUE(media::Succeeded(r.SetOutputSize(kW, kH)));
        ASSERT_TRUE(media::Succeeded(r.SetPixelFormat(pixelFormat)));
        ASSERT_TRUE(media::Succeeded(r.SetFrameRate(30)));
    }

    kvtest::ScopedRuntimeFolder run_{"recorder"};
    // config_ has to precede configEnv_, whose initializer reads its path.
    kvtest::TempFolder config_{"recorder-config"};
    kvtest::ScopedEnv configEnv_{"XDG_CONFIG_HOME", config_.path()};
    capturetest::InstallFolder install_;
    gfxtest::EngineDevice engine_{kW, kH};
    kvtest::TempFolder movies_{"movies"};
};

// Walks through three states: no graph, a graph without a recording, and a running recording. The
// same kind of call gets a different error in each, so callers can tell a missing Open() from a
// setting made too late.
TEST_F(MovieRecorderTest, RefusalsBeforeAndDuringARecording) {
    CMovieRecorder r;
    EXPECT_EQ(r.Start(&engine_.device(), 0), media::kErrNoInterface) << "no graph";
    EXPECT_EQ(r.SetFrameRate(15), media::kErrNoInterface);
    EXPECT_EQ(r.SetOutputFile("x.avi"), media::kErrNoInterface);
    EXPECT_EQ(r.DeliverFrame(), media::kErrFail);
    EXPECT_EQ(r.Pause(), media::kErrFail);
    ASSERT_EQ(r.Open(), media::kOk);
    // With a graph in place the arguments themselves are checked: a null device and an unknown
    // mode have separate errors.
    EXPECT_EQ(r.Start(nullptr, 0), media::kErrPointer);
    EXPECT_EQ(r.Start(&engine_.device(), 2), media::kErrInvalidArg);
    EXPECT_EQ(r.SetPixelFormat(4), media::kErrInvalidArg);
    EXPECT_EQ(r.SetOutputFile(nullptr), media::kErrPointer);
    EXPECT_FALSE(r.IsRecording());

    Configure(r, movies_.File("a.avi"), kMoviePixelRgb24);
    ASSERT_EQ(r.Start(&engine_.device(), 1), media::kOk);
    EXPECT_TRUE(r.IsRecording());
    EXPECT_EQ(r.GetState(), CMovieRecorder::kStarted);
    // The setters run while the list is built, from left to right, before the first comparison.
    // They use values other than the configured ones, so the rate and file name read back below
    // would show a setter that reports a refusal but still takes effect.
    for (Result refused : {r.SetSourceOrigin(1, 1), r.SetSourceSize(8, 8), r.SetOutputSize(8, 8),
             r.SetPixelFormat(kMoviePixelRgb32), r.SetFrameRate(15), r.SetMaxFrames(3), r.SetOutputFile("b.avi"),
             r.SetMuxCompatibilityIndex(true), r.SetFileOverwrite()})
        EXPECT_EQ(refused, kErrRecorderAccessDenied);
    int32_t rate = 0;
    ASSERT_EQ(r.CaptureParams()->GetFrameRate(&rate), media::kOk);
    EXPECT_EQ(rate, 30) << "a refused setter changes nothing";
    EXPECT_EQ(r.Writer()->FileName(), movies_.File("a.avi"));

    // Opening again with a graph only stops.
    media::FilterGraph* graph = r.Graph();
    ASSERT_EQ(r.Open(), media::kOk);
    EXPECT_EQ(r.Graph(), graph);
    EXPECT_FALSE(r.IsRecording());
}

// One recorder makes three recordings in a row without reopening, so the test also covers setting
// it up again after Stop().
TEST_F(MovieRecorderTest, ThirtyFramesOfBothChainsReadBack) {
    CMovieRecorder r;
    // The first open registers the plug-in of the install folder.
    media::ClassRecord record;
    EXPECT_EQ(media::FindClassRecord(CLSID_CaptureSourceFilter, record), media::kErrClassNotRegistered);
    ASSERT_EQ(r.Open(), media::kOk);
    ASSERT_EQ(media::FindClassRecord(CLSID_CaptureSourceFilter, record), media::kOk);
    // Mode 0 writes plain RGB24 and must be exact. Mode 1 goes through JPEG and may drift by 24.
    // RGB555 keeps five bits per channel, dropping the low three (up to 7 steps) before the
    // compression, so it gets 8 more.
    const struct {
        int mode;
        int pixelFormat;
        media::AviCoding coding;
        int tolerance;
    } chains[] = {{0, kMoviePixelRgb24, media::AviCoding::Rgb24, 0}, {1, kMoviePixelRgb24, media::AviCoding::Mjpeg, 24},
        {1, kMoviePixelRgb555, media::AviCoding::Mjpeg, 32}};
    int n = 0;
    for (const auto& c : chains) {
        SCOPED_TRACE(n);
        // A separate file per chain keeps an earlier result from passing for a later one.
        const std::string path = movies_.File("chain" + std::to_string(n++) + ".avi");
        Configure(r, path, c.pixelFormat);
        ASSERT_EQ(r.Start(&engine_.device(), c.mode), media::kOk);
        for (int k = 0; k < 30; ++k) {
            DrawFrame(k);
            ASSERT_EQ(r.DeliverFrame(), media::kOk) << k;
            EXPECT_EQ(r.GetState(), CMovieRecorder::kRunning);
        }
        // Stop comes before reading, because the file has to be finished when AviSource opens it.
        r.Stop();
        EXPECT_FALSE(r.IsRecording());
        EXPECT_EQ(r.Writer()->LastResult(), media::kOk);

        std::shared_ptr<media::AviSource> source;
        media::AviError error = media::AviError::None;
        ASSERT_EQ(media::AviSource::Open(path, source, &error), media::kOk) << media::DescribeAviError(error);
        EXPECT_EQ(source->Video().width, kW);
        EXPECT_EQ(source->Video().height, kH);
        EXPECT_EQ(source->Video().coding, c.coding);
        // One thirtieth of a second in units of 100 ns: 10,000,000 / 30, cut to a whole number.
        EXPECT_EQ(source->Video().frameDuration, 333'333);
        ASSERT_EQ(source->Video().frames.size(), 30u);
        std::vector<uint8_t> frame;
        // The first and last frame are enough to catch mixed-up content: red differs by 29 * 2 =
        // 58 between them, well over the largest tolerance of 32. At the far corner of frame 29
        // the channels are 184, 170 and 220, so nothing wraps past 255.
        for (int k : {0, 29}) {
            ASSERT_TRUE(source->DecodeFrame(size_t(k), frame));
            int worst = 0;
            // Decoded pixels take four bytes with blue first, matching the low byte of the
            // pattern, so channel ch is compared with bits 8 * ch upward. The fourth byte is
            // ignored. Keeping the largest error gives one report per frame instead of thousands.
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    for (int ch = 0; ch < 3; ++ch)
                        worst = std::max(worst,
                            std::abs(int(frame[size_t(y * kW + x) * 4 + size_t(ch)]) -
                                int(PatternPixel(x, y, k) >> (8 * ch) & 0xFF)));
            EXPECT_LE(worst, c.tolerance) << "frame " << k;
        }
    }
    // Closing unregisters the plug-in.
    r.Close();
    EXPECT_EQ(media::FindClassRecord(CLSID_CaptureSourceFilter, record), media::kErrClassNotRegistered);
}

TEST_F(MovieRecorderTest, PausedFramesAreSkippedAndTheFiltersEndMakesTheRecorderIdle) {
    CMovieRecorder r;
    ASSERT_EQ(r.Open(), media::kOk);
    const std::string path = movies_.File("short.avi");
    Configure(r, path, kMoviePixelRgb24);
    ASSERT_TRUE(media::Succeeded(r.SetMaxFrames(3)));
    ASSERT_EQ(r.Start(&engine_.device(), 0), media::kOk);
    DrawFrame(0);
    ASSERT_EQ(r.DeliverFrame(), media::kOk);
    ASSERT_EQ(r.Pause(), media::kOk);
    EXPECT_EQ(r.GetState(), CMovieRecorder::kPaused);
    // Skipped frames return kFalse, which is not an error, so a caller must compare with kOk to
    // know that a frame was taken.
    EXPECT_EQ(r.DeliverFrame(), media::kFalse);
    EXPECT_EQ(r.DeliverFrame(), media::kFalse);
    ASSERT_EQ(r.Resume(), media::kOk);
    // Resuming goes back to kStarted, not kRunning; a delivered frame makes it run.
    EXPECT_EQ(r.GetState(), CMovieRecorder::kStarted);
    // The filter takes its last frame and closes the channel: the recording
    // ends as a skipped frame with the recorder idle.
    Result last = media::kOk;
    // Frame 0 was already taken before the pause. With a limit of 3, frames 1 and 2 return kOk,
    // and frame 3 returns kFalse and leaves the recorder idle, so delivered ends at 3. The bound
    // of 10 stops the loop if the end never comes.
    int delivered = 1;
    for (int k = 1; k < 10 && r.IsRecording(); ++k) {
        DrawFrame(k);
        last = r.DeliverFrame();
        if (last == media::kOk) ++delivered;
    }
    EXPECT_EQ(last, media::kFalse);
    EXPECT_FALSE(r.IsRecording());
    EXPECT_EQ(r.GetState(), CMovieRecorder::kIdle);
    EXPECT_EQ(delivered, 3);
    std::shared_ptr<media::AviSource> source;
    ASSERT_EQ(media::AviSource::Open(path, source, nullptr), media::kOk);
    // Three frames in the file also show that the two paused deliveries were neither written nor
    // counted against the limit.
    EXPECT_EQ(source->Video().frames.size(), 3u);
}

TEST_F(MovieRecorderTest, AnotherRegisteredLibraryIsNotLoaded) {
    // A record naming a library outside the install folder is registered
    // again by the open, which then loads the install folder's plug-in.
    media::ClassRecord other;
    // The record uses the plug-in's own class ID, so a lookup by ID does find it. What differs is
    // the library path, which lies in a subfolder the fixture does not create.
    other.clsid = CLSID_CaptureSourceFilter;
    other.name = "other";
    other.library = install_.root().File("elsewhere/frametap.ax");
    ASSERT_EQ(media::RegisterClassRecord(other), media::kOk);
    std::shared_ptr<media::Filter> filter;
    ICaptureSourceParams* params = nullptr;
    // Creating the filter reports the class as not registered although a record exists, and that
    // has to hold before Open() replaces the record.
    EXPECT_EQ(CreateCaptureFilter(filter, params), media::kErrClassNotRegistered);
    CMovieRecorder r;
    ASSERT_EQ(r.Open(), media::kOk);
    media::ClassRecord record;
    ASSERT_EQ(media::FindClassRecord(CLSID_CaptureSourceFilter, record), media::kOk);
    // The install folder holds a symbolic link to the built library, so both paths are resolved
    // before comparing. canonical() throws for a missing file, so a record still naming the other
    // path fails the test too.
    EXPECT_EQ(std::filesystem::canonical(record.library), std::filesystem::canonical(KV_FRAMETAP_LIBRARY));
}

} // namespace
