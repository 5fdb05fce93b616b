// The movie player end to end: small AVI movies (uncompressed 24- and
// 32-bit, motion JPEG) play into the texture on a manual clock with either
// holder, the last frame stays at the end of the stream, the owner loops by
// seeking, the quad shows the video's part of the texture, and a movie that
// cannot be opened leaves no graph, renderer or texture behind.
#include <gtest/gtest.h>

#include "gfx/GfxTestSupport.h"
#include "platform/media/AviBuilder.h"
#include "support/TempFolder.h"

#include "gfx/MoviePlayer.h"
#include "platform/media/AviSource.h"
#include "platform/os/Event.h"
#include "support/ThreadedSuites.h"

#include <cstdlib>
#include <fstream>

// The tests that play a movie write a three-frame AVI into a temporary folder, open it through the
// fixture's one player and put a manual clock in the graph before running it. Stream time moves
// when a test advances that clock, so they wait for the renderer's sample count or the completion
// event instead of sleeping, then decode texture pixels and compare them with the frame's colour.
// The helpers share the fixture's player, device, clock and folder, so Open has to succeed before
// Shown or WaitForComplete is called.
KV_THREADED_SUITE(MoviePlayerTest);

namespace {

using media::RefTime;

// Movie() sets no frame duration, so this has to agree with the one the recipe uses by default.
// Three frames end at 1,200,000, the position the looping test reads at the end of the stream.
constexpr RefTime kFrame = 400'000;
// At 24 bits a row takes 48 bytes, already a multiple of four, so these movies have no row
// padding.
constexpr int32_t kFrameSide = 16;
// Any two of these differ by 0xC0 in two channels, far beyond the tolerance of Near, so one frame
// cannot pass for another.
const uint32_t kColours[] = {0xFFC00000u, 0xFF00C000u, 0xFF0000C0u};
constexpr size_t kFrames = std::size(kColours);

enum class Coding { Rgb24, Rgb32, Mjpeg };

std::vector<uint8_t> Movie(Coding coding) {
    mediatest::AviRecipe s;
    s.width = s.height = kFrameSide;
    // Motion JPEG keeps 24 here; the 32-bit depth goes with uncompressed Rgb32 alone.
    s.bitCount = coding == Coding::Rgb32 ? 32 : 24;
    s.compression = coding == Coding::Mjpeg ? mediatest::kMjpg : mediatest::kRgb;
    for (uint32_t c : kColours) {
        const std::vector<uint32_t> picture = mediatest::Solid(c, kFrameSide, kFrameSide);
        s.frames.push_back(coding == Coding::Mjpeg
                ? mediatest::JpegFrame(picture, kFrameSide, kFrameSide)
                : mediatest::UncompressedFrame(picture, kFrameSide, kFrameSide, s.bitCount, true));
    }
    return mediatest::BuildAvi(s);
}

// Whether every channel of two colours differs by at most the JPEG's loss.
bool Near(uint32_t a, uint32_t b) {
    // The shifts cover blue, green and red. Alpha is left out because the holder's X8R8G8B8 format
    // gives that byte no meaning. A channel of 192 matches 186 but not 185.
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 6) return false;
    return true;
}

class MoviePlayerTest : public ::testing::Test {
protected:
    // The back buffer is 64 by 64 because the drawing test finds its pixels as row * 64 + column.
    // If the device cannot be created, the failed assertion here keeps the test body from running.
    void SetUp() override {
        gpu::PresentParameters pp;
        pp.backBufferWidth = 64;
        pp.backBufferHeight = 64;
        ASSERT_EQ(gpu::Adapter::Get().CreateDevice(
                      gpu::DeviceType::Hal, nullptr, gpu::kCreateHardwareVertexProcessing, pp, device),
            gpu::kOk);
    }

    std::string Write(const char* name, const std::vector<uint8_t>& bytes) {
        const std::string path = folder.path() + "/" + name;
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement, before a caller opens the path. Writing the same name again replaces the
        // earlier movie.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    // Opens the movie on the manual clock.
    void Open(const std::string& path, bool doubleBuffered, bool audio = false) {
        // A failed assertion in this helper leaves the helper, not the test that called it.
        ASSERT_EQ(player.Open(device, path, doubleBuffered, audio), media::kOk);
        // The clock is replaced while the graph has not been run yet, so no frame is timed by
        // another one.
        ASSERT_EQ(player.GetGraph()->SetSyncSource(clock), media::kOk);
    }
    // The pixel the frame loop sees in the middle of the video.
    uint32_t Shown() const {
        // The reader lives until the pixels are decoded and is gone on return. Keeping one longer
        // would make a single-texture holder refuse the next frame.
        const CVideoTexture::Reader reader = player.GetRenderer()->GetVideoTexture()->Read();
        const std::vector<uint32_t> pixels = reader.Texture()->GetSurfaceLevel(0)->DecodePixels();
        // The row length is the texture's width, not the video's, because a texture may be wider
        // than its video. At a width of 16 this is texel 8 * 16 + 8 = 136.
        return pixels[size_t(kFrameSide / 2) * size_t(reader.Texture()->Width()) + size_t(kFrameSide / 2)];
    }
    // Takes one event from the queue and expects it to be Complete, so an event of another kind
    // queued earlier fails the test. The wait has no limit: a movie that never ends hangs here
    // rather than failing.
    void WaitForComplete() const {
        const os::Handle signal = player.GetMediaEvent()->GetEventHandle();
        ASSERT_EQ(os::WaitOne(signal, os::kInfinite), 0);
        media::MediaEventRecord e;
        ASSERT_TRUE(player.GetMediaEvent()->GetEvent(e));
        EXPECT_EQ(e.code, media::EventCode::Complete);
    }

    gfxtest::AdapterControls controls;
    kvtest::TempFolder folder{"movie"};
    gpu::DevicePtr device;
    std::shared_ptr<media::ManualClock> clock = std::make_shared<media::ManualClock>();
    // Declared last so that it is destroyed first, while the clock, the device and the folder with
    // the open movie still exist.
    CMoviePlayer player;
};

// The same player runs through the four cases, which also shows that it can be opened again after
// Release.
TEST_F(MoviePlayerTest, MoviesPlayIntoTheTextureFrameByFrame) {
    struct Case {
        const char* name;
        Coding coding;
        bool doubleBuffered;
    };
    const Case cases[] = {
        {"24-bit, single texture", Coding::Rgb24, false},
        {"32-bit, texture pair", Coding::Rgb32, true},
        {"motion JPEG, single texture", Coding::Mjpeg, false},
        {"motion JPEG, texture pair", Coding::Mjpeg, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(Write("movie.avi", Movie(c.coding)), c.doubleBuffered);
        CTextureVideoRenderer* renderer = player.GetRenderer();
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(player.GetGraph()->FindFilterByName(CTextureVideoRenderer::kFilterName), renderer);
        ASSERT_NE(player.GetGraph()->FindFilterByName(CMoviePlayer::kSourceName), nullptr);
        CVideoTexture* holder = renderer->GetVideoTexture();
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->GetFormat(), gpu::Format::X8R8G8B8);
        EXPECT_EQ(holder->IsDoubleBuffered(), c.doubleBuffered);
        EXPECT_EQ(holder->GetVideoWidth(), kFrameSide);

        ASSERT_EQ(player.GetMediaControl()->Run(), media::kOk);
        for (size_t i = 0; i < kFrames; ++i) {
            // Sample i + 1 is awaited before the clock moves: the first frame is due at time 0 and
            // needs no advance.
            ASSERT_TRUE(renderer->WaitForRenderedSamples(i + 1));
            EXPECT_TRUE(Near(Shown(), kColours[i])) << i << ": " << std::hex << Shown();
            // The third advance brings the clock to 1,200,000, the end of the last frame, and that
            // lets the stream complete.
            clock->Advance(kFrame);
        }
        WaitForComplete();
        EXPECT_TRUE(Near(Shown(), kColours[kFrames - 1]));
        // The next case writes movie.avi again, so this movie is let go first.
        player.Release();
    }
}

TEST_F(MoviePlayerTest, AtTheEndTheLastFrameStaysAndTheOwnerLoopsBySeeking) {
    Open(Write("movie.avi", Movie(Coding::Rgb32)), true);
    ASSERT_EQ(player.GetMediaControl()->Run(), media::kOk);
    // Crosses the whole length in one step instead of frame by frame; the last picture must still
    // be the one left in the texture.
    clock->Advance(RefTime(kFrames) * kFrame);
    WaitForComplete();
    // The graph keeps running after completion, which is why the seek below restarts the picture
    // without another Run.
    EXPECT_EQ(player.GetMediaControl()->GetState(), media::FilterState::Running);
    EXPECT_TRUE(Near(Shown(), kColours[kFrames - 1]));
    RefTime position = 0;
    ASSERT_EQ(player.GetMediaSeeking()->GetCurrentPosition(position), media::kOk);
    EXPECT_EQ(position, RefTime(kFrames) * kFrame);

    ASSERT_EQ(player.GetMediaSeeking()->SetPositions(0), media::kOk);
    // Seeking does not reset the sample count. Three frames were rendered before it, so the fourth
    // sample is the first frame again.
    ASSERT_TRUE(player.GetRenderer()->WaitForRenderedSamples(kFrames + 1));
    EXPECT_TRUE(Near(Shown(), kColours[0]));
}

TEST_F(MoviePlayerTest, AFrameLoopHoldingTheSingleTextureCostsOneFrameNotTheMovie) {
    Open(Write("movie.avi", Movie(Coding::Rgb32)), false);
    CTextureVideoRenderer* renderer = player.GetRenderer();
    ASSERT_EQ(player.GetMediaControl()->Run(), media::kOk);
    ASSERT_TRUE(renderer->WaitForRenderedSamples(1));
    {
        // While this reader lives the holder's one texture is in use, so the second frame has
        // nowhere to be copied.
        const CVideoTexture::Reader reader = renderer->GetVideoTexture()->Read();
        clock->Advance(kFrame);
        // A refused frame still counts as rendered, so this wait ends; FailedSamples is what tells
        // it apart.
        ASSERT_TRUE(renderer->WaitForRenderedSamples(2));
        EXPECT_EQ(renderer->FailedSamples(), 1u);
        const std::vector<uint32_t> pixels = reader.Texture()->GetSurfaceLevel(0)->DecodePixels();
        EXPECT_TRUE(Near(pixels[0], kColours[0])) << "the refused frame was copied";
    }
    // The reader's scope has ended, so the third frame is copied. The failure count stays at 1,
    // and the second colour never reached the texture.
    clock->Advance(kFrame);
    ASSERT_TRUE(renderer->WaitForRenderedSamples(3));
    EXPECT_EQ(renderer->FailedSamples(), 1u);
    EXPECT_TRUE(Near(Shown(), kColours[2]));
    WaitForComplete();
}

TEST_F(MoviePlayerTest, StoppingHoldsThePictureAndReleaseEndsPlayback) {
    Open(Write("movie.avi", Movie(Coding::Rgb24)), false);
    ASSERT_EQ(player.GetMediaControl()->Run(), media::kOk);
    // One frame's advance shows the second picture, so two samples have been rendered when the
    // graph is stopped.
    clock->Advance(kFrame);
    ASSERT_TRUE(player.GetRenderer()->WaitForRenderedSamples(2));
    ASSERT_EQ(player.GetMediaControl()->Stop(), media::kOk);
    EXPECT_TRUE(Near(Shown(), kColours[1]));
    // Ten frame lengths pass on the clock, far more than the movie has left, yet a stopped graph
    // must not render a third sample.
    clock->Advance(10 * kFrame);
    EXPECT_EQ(player.GetRenderer()->RenderedSamples(), 2u);
    ASSERT_EQ(player.GetMediaControl()->Run(), media::kOk); // the streaming thread runs again
    // Release is called with no Stop before it, so it has to end the running playback itself;
    // afterwards the accessors return null.
    player.Release();
    EXPECT_EQ(player.GetGraph(), nullptr);
    EXPECT_EQ(player.GetMediaControl(), nullptr);
    EXPECT_EQ(player.GetRenderer(), nullptr);
}

TEST_F(MoviePlayerTest, WithSoundTheOutputIsRenderedToTheSameRenderer) {
    Open(Write("movie.avi", Movie(Coding::Rgb32)), false, true);
    media::Pin* out = player.GetGraph()->FindFilterByName(CMoviePlayer::kSourceName)->FindPin("Output");
    // Opening with audio must still leave the video output connected straight to the texture
    // renderer's input.
    EXPECT_EQ(out->ConnectedTo(), player.GetRenderer()->FindPin("In"));
    int32_t volume = -1;
    ASSERT_EQ(player.GetBasicAudio()->GetVolume(volume), media::kOk);
    EXPECT_EQ(volume, media::BasicAudio::kFullVolume);
}

TEST_F(MoviePlayerTest, AMovieThatCannotBeOpenedLeavesNothing) {
    std::vector<uint8_t> cut = Movie(Coding::Mjpeg);
    // The end of the file is lost while its start still describes the full movie.
    cut.resize(cut.size() - 40);
    std::vector<uint8_t> wrongSize = Movie(Coding::Rgb32);
    // Spoils the first letter of the RIFF tag and leaves the rest of the movie intact.
    wrongSize[0] = 'X';
    struct Case {
        const char* name;
        std::string path;
        media::Result result;
    };
    const Case cases[] = {
        {"cut short", Write("cut.avi", cut), media::kErrInvalidFileFormat},
        {"not a RIFF file", Write("wrong.avi", wrongSize), media::kErrInvalidFileFormat},
        {"missing", folder.path() + "/none.avi", media::kErrFileNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(player.Open(device, c.path, false, false), c.result);
        EXPECT_EQ(player.GetGraph(), nullptr);
        EXPECT_EQ(player.GetRenderer(), nullptr);
        // Drawing with no movie open is reported as an invalid call; it needs no check by the
        // caller.
        EXPECT_EQ(player.Draw(gpu::Rect{0, 0, 8, 8}), gpu::kErrInvalidCall);
    }
    // A good movie opens after them, and a bad one releases it.
    ASSERT_EQ(player.Open(device, Write("good.avi", Movie(Coding::Rgb32)), false, false), media::kOk);
    // Opening lets go of the current movie even when the new one fails, so the good movie's graph
    // must not survive this call.
    EXPECT_EQ(player.Open(device, cases[0].path, false, false), media::kErrInvalidFileFormat);
    EXPECT_EQ(player.GetGraph(), nullptr);
}

TEST_F(MoviePlayerTest, TheQuadReachesTheVideosPartOfTheTexture) {
    gpu::Caps caps;
    caps.pow2TexturesRequired = true;
    CVideoTexture holder(false);
    // The caps are changed before the second device is created, so that device is made under the
    // power-of-two rule.
    gpu::Adapter::Get().SetCaps(gpu::DeviceType::Hal, caps);
    gpu::PresentParameters pp;
    gpu::DevicePtr pow2;
    ASSERT_EQ(
        gpu::Adapter::Get().CreateDevice(gpu::DeviceType::Hal, nullptr, gpu::kCreateHardwareVertexProcessing, pp, pow2),
        gpu::kOk);
    ASSERT_EQ(
        holder.CreateTexture(*pow2, media::MakeVideoType(media::Subtype::RGB32, 12, 5, kFrame), gpu::Format::X8R8G8B8),
        gpu::kOk);
    VideoQuadVertex quad[4];
    CMoviePlayer::MakeQuad(holder, gpu::Rect{10, 20, 110, 70}, quad);
    struct Corner {
        float x, y, u, v;
    };
    // The order is top left, top right, bottom left, bottom right, as a triangle strip takes them.
    // Positions are the rectangle's own edges, with no half-pixel shift.
    const Corner corners[] = {{10, 20, 0, 0}, {110, 20, 0.75f, 0}, {10, 70, 0, 0.625f}, {110, 70, 0.75f, 0.625f}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(quad[i].x, corners[i].x) << i;
        EXPECT_FLOAT_EQ(quad[i].y, corners[i].y) << i;
        EXPECT_FLOAT_EQ(quad[i].u, corners[i].u) << i;
        EXPECT_FLOAT_EQ(quad[i].v, corners[i].v) << i;
        EXPECT_FLOAT_EQ(quad[i].rhw, 1.0f) << i;
    }
}

TEST_F(MoviePlayerTest, TheFrameIsDrawnOnTheScreen) {
    Open(Write("movie.avi", Movie(Coding::Rgb32)), true);
    // Pausing is enough to deliver the first frame, and with the clock still the picture cannot
    // change before it is drawn.
    ASSERT_EQ(player.GetMediaControl()->Pause(), media::kOk);
    ASSERT_TRUE(player.GetRenderer()->WaitForRenderedSamples(1));
    ASSERT_EQ(device->BeginScene(), gpu::kOk);
    ASSERT_EQ(device->Clear(0, nullptr, gpu::kClearTarget, 0xFF000000u, 1.0f, 0), gpu::kOk);
    ASSERT_EQ(player.Draw(gpu::Rect{8, 8, 40, 40}), gpu::kOk);
    ASSERT_EQ(device->EndScene(), gpu::kOk);
    gpu::SurfacePtr back;
    ASSERT_EQ(device->GetBackBuffer(back), gpu::kOk);
    const std::vector<uint32_t> pixels = back->DecodePixels();
    // Column 24, row 24 is the middle of the rectangle from 8 to 40.
    EXPECT_TRUE(Near(pixels[24 * 64 + 24], kColours[0])) << std::hex << pixels[24 * 64 + 24];
    EXPECT_EQ(pixels[2 * 64 + 2] & 0x00FFFFFFu, 0u); // outside the quad
    // Both start at 1, so the zeros expected below must have been written by GetRenderState.
    uint32_t lighting = 1, zEnable = 1;
    ASSERT_EQ(device->GetRenderState(gpu::kRsLighting, lighting), gpu::kOk);
    ASSERT_EQ(device->GetRenderState(gpu::kRsZEnable, zEnable), gpu::kOk);
    EXPECT_EQ(lighting, 0u);
    EXPECT_EQ(zEnable, 0u);
}

} // namespace
