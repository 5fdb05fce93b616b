// The media graph with a movie source and a recording renderer on a manual
// clock: building by name, type agreement, the paused poster frame, frames
// shown when the clock reaches them, the end of the stream, stopping,
// seeking and the owner's loop. The streaming thread is waited for through
// the renderer's sample count and the graph's event handle, never by time.
#include <gtest/gtest.h>

#include "platform/media/AviBuilder.h"
#include "support/TempFolder.h"

#include "platform/media/AviSource.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/VideoRenderer.h"
#include "platform/os/Event.h"
#include "support/ThreadedSuites.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <mutex>

// Drives a media::FilterGraph through its whole life and compares what reaches the renderer with a
// four-frame movie of solid colours. The fixture writes that movie and gives the graph its clock;
// Build joins the source to the renderer, and a test then runs, pauses, seeks or stops the graph
// and moves the clock by hand. Samples arrive on the graph's streaming thread and are read on the
// test's thread, so the recorded pixels and times are shared under a mutex. A test has to wait for
// a sample count or an event before it looks at them.
KV_THREADED_SUITE(FilterGraphTest);

namespace {

using media::RefTime;

// In units of 100 ns, so 10,000,000 / 400,000 gives the 25 frames. Movie() sets no rate of its
// own: the value has to agree with the recipe's default, which the type and duration checks of the
// first test confirm.
constexpr RefTime kFrame = 400'000; // 25 frames a second
// Each colour differs from the others and from 0 once Rgb() has cut the top byte, so one pixel is
// enough to tell which frame was shown.
const uint32_t kColours[] = {0xFF100000u, 0xFF200000u, 0xFF300000u, 0xFF400000u};
constexpr size_t kFrames = std::size(kColours);

// Keeps the first pixel and the time of every sample it is given.
class RecordingRenderer final : public media::VideoRenderer {
public:
    // A subtype other than the source's RGB32 makes a renderer that refuses the connection.
    explicit RecordingRenderer(media::Subtype accepted = media::Subtype::RGB32) : accepted_(accepted) {}
    // The samples with these numbers (from 0) are recorded and then refused.
    void RefuseSamples(std::vector<size_t> numbers) { refused_ = std::move(numbers); }

    // Returns a copy made under the lock, so the caller can go through it while the streaming
    // thread adds more.
    std::vector<uint32_t> Pixels() const {
        std::lock_guard lock(mutex_);
        return pixels_;
    }
    std::vector<RefTime> Times() const {
        std::lock_guard lock(mutex_);
        return times_;
    }
    // The 0 for "nothing recorded yet" cannot be mistaken for a frame, as no entry of kColours is
    // black.
    uint32_t LastPixel() const {
        std::lock_guard lock(mutex_);
        return pixels_.empty() ? 0 : pixels_.back();
    }

protected:
    // Only the subtype decides; size and frame time are left unchecked here.
    media::Result CheckMediaType(const media::MediaType& type) override {
        return type.subtype == accepted_ ? media::kOk : media::kErrTypeNotAccepted;
    }
    media::Result SetMediaType(const media::MediaType&) override { return media::kOk; }
    media::Result DoRenderSample(const media::MediaSample& sample) override {
        uint32_t p = 0;
        // memcpy because the bytes need not be aligned for a uint32_t. A sample shorter than one
        // pixel is still recorded, as 0, so the numbering of the samples holds.
        if (sample.data.size() >= 4) std::memcpy(&p, sample.data.data(), 4);
        std::lock_guard lock(mutex_);
        pixels_.push_back(p);
        times_.push_back(sample.start);
        // The sample is already stored, so size() - 1 is its own number. With {0, 2} refused, the
        // first sample makes the size 1 and is number 0: refused; the second is number 1: shown;
        // the third is number 2: refused. The numbers run on over seeks and restarts.
        const bool refuse = std::find(refused_.begin(), refused_.end(), pixels_.size() - 1) != refused_.end();
        return refuse ? media::kErrFail : media::kOk;
    }

private:
    media::Subtype accepted_;
    std::vector<size_t> refused_; // set before the graph runs
    mutable std::mutex mutex_;
    std::vector<uint32_t> pixels_;
    std::vector<RefTime> times_;
};

std::string WriteFile(const kvtest::TempFolder& folder, const char* name, const std::vector<uint8_t>& bytes) {
    const std::string path = folder.path() + "/" + name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // anyone can open the path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// Every pixel of a frame has the same colour, so the first pixel identifies the frame whichever
// row is stored first.
std::vector<uint8_t> Movie() {
    mediatest::AviRecipe s;
    s.width = 2, s.height = 2, s.bitCount = 32;
    for (uint32_t c : kColours)
        s.frames.push_back(mediatest::UncompressedFrame(mediatest::Solid(c, 2, 2), 2, 2, 32, true));
    return mediatest::BuildAvi(s);
}

// The fourth byte of an RGB32 pixel carries no colour, so both sides of a comparison go through
// this mask.
uint32_t Rgb(uint32_t pixel) { return pixel & 0x00FFFFFFu; }

class FilterGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = WriteFile(folder, "movie.avi", Movie());
        // The clock has to be set here, while the graph is stopped; once it is paused or running
        // the call is refused.
        ASSERT_EQ(graph->SetSyncSource(clock), media::kOk);
    }
    void TearDown() override { graph.reset(); } // stops the streaming thread first

    // The source "SOURCE" connected to the renderer "Renderer".
    void Build() {
        ASSERT_EQ(graph->AddFilter(renderer, "Renderer"), media::kOk);
        media::Filter* source = nullptr;
        ASSERT_EQ(graph->AddSourceFilter(path, "SOURCE", source), media::kOk);
        ASSERT_EQ(graph->Connect(source->FindPin("Output"), renderer->FindPin("In")), media::kOk);
    }
    // Starting from -1 keeps a call that leaves the value alone from passing as position 0.
    RefTime Position() const {
        RefTime p = -1;
        EXPECT_EQ(graph->GetCurrentPosition(p), media::kOk);
        return p;
    }
    // Takes exactly one event from the graph. The wait has no time limit, so call it only after
    // the step that brings the event about, such as moving the clock to the end of the movie.
    void WaitForEvent(media::EventCode code) const {
        const os::Handle signal = graph->GetEventHandle();
        ASSERT_EQ(os::WaitOne(signal, os::kInfinite), 0);
        media::MediaEventRecord e;
        ASSERT_TRUE(graph->GetEvent(e));
        EXPECT_EQ(e.code, code);
    }

    // Declared first and so destroyed last: the folder outlives every member that may still use
    // the movie in it.
    kvtest::TempFolder folder{"media"};
    std::string path;
    std::shared_ptr<media::ManualClock> clock = std::make_shared<media::ManualClock>();
    std::shared_ptr<RecordingRenderer> renderer = std::make_shared<RecordingRenderer>();
    std::unique_ptr<media::FilterGraph> graph = std::make_unique<media::FilterGraph>();
};

TEST_F(FilterGraphTest, FiltersAreFoundByNameAndConnectWithTheOfferedType) {
    Build();
    media::Filter* source = graph->FindFilterByName("SOURCE");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(graph->FindFilterByName("Renderer"), renderer.get());
    EXPECT_EQ(graph->FindFilterByName("Nothing"), nullptr);
    media::Pin* out = source->FindPin("Output");
    EXPECT_EQ(out->ConnectedTo(), renderer->FindPin("In"));
    EXPECT_EQ(out->ConnectionType(), media::MakeVideoType(media::Subtype::RGB32, 2, 2, kFrame));
    EXPECT_EQ(renderer->FindPin("In")->ConnectionType(), out->ConnectionType());
    EXPECT_EQ(graph->Connect(out, renderer->FindPin("In")), media::kErrAlreadyConnected);
    EXPECT_EQ(graph->AddFilter(std::make_shared<RecordingRenderer>(), "SOURCE"), media::kErrDuplicateName);
    // Both pins are still connected at this point, so the expected result also fixes the order of
    // the checks: directions come before the connected state.
    EXPECT_EQ(graph->Connect(renderer->FindPin("In"), out), media::kErrInvalidArg); // directions swapped
    RefTime duration = 0;
    ASSERT_EQ(graph->GetDuration(duration), media::kOk);
    // 4 * 400,000 = 1,600,000, or 160 ms.
    EXPECT_EQ(duration, RefTime(kFrames) * kFrame);
}

TEST_F(FilterGraphTest, AnInputThatTakesNoOfferedTypeStaysUnconnected) {
    // The fixture's own renderer is left out of the graph on purpose; Render could otherwise
    // connect to it.
    auto picky = std::make_shared<RecordingRenderer>(media::Subtype::RGB565);
    ASSERT_EQ(graph->AddFilter(picky, "Picky"), media::kOk);
    media::Filter* source = nullptr;
    ASSERT_EQ(graph->AddSourceFilter(path, "SOURCE", source), media::kOk);
    media::Pin* out = source->FindPin("Output");
    // Connect names the refused type, while Render, which looks for an input itself, reports that
    // it found none. Neither may leave a half-made connection on either pin.
    EXPECT_EQ(graph->Connect(out, picky->FindPin("In")), media::kErrTypeNotAccepted);
    EXPECT_EQ(graph->Render(out), media::kErrCannotRender);
    EXPECT_EQ(out->ConnectedTo(), nullptr);
    EXPECT_EQ(picky->FindPin("In")->ConnectedTo(), nullptr);
}

TEST_F(FilterGraphTest, RenderConnectsToARendererAlreadyInTheGraph) {
    ASSERT_EQ(graph->AddFilter(renderer, "Renderer"), media::kOk);
    media::Filter* source = nullptr;
    ASSERT_EQ(graph->AddSourceFilter(path, "SOURCE", source), media::kOk);
    ASSERT_EQ(graph->Render(source->FindPin("Output")), media::kOk);
    EXPECT_EQ(source->FindPin("Output")->ConnectedTo(), renderer->FindPin("In"));
}

TEST_F(FilterGraphTest, RenderFileAddsTheSourceUnderItsPath) {
    ASSERT_EQ(graph->AddFilter(renderer, "Renderer"), media::kOk);
    ASSERT_EQ(graph->RenderFile(path), media::kOk);
    media::Filter* source = graph->FindFilterByName(path);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->FindPin("Output")->ConnectedTo(), renderer->FindPin("In"));
}

TEST_F(FilterGraphTest, AFileThatCannotBeReadAddsNothing) {
    std::vector<uint8_t> damaged = Movie();
    // Half the file is still there to be opened, so the failure has to come from parsing it.
    damaged.resize(damaged.size() / 2);
    const std::string bad = WriteFile(folder, "damaged.avi", damaged);
    struct Case {
        std::string path;
        media::Result result;
    };
    const Case cases[] = {{bad, media::kErrInvalidFileFormat}, {folder.path() + "/none.avi", media::kErrFileNotFound},
        {folder.path(), media::kErrFail}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A non-null start value proves that the failing call itself sets the pointer to null. It
        // is compared but never followed.
        media::Filter* source = reinterpret_cast<media::Filter*>(1);
        EXPECT_EQ(graph->AddSourceFilter(c.path, "SOURCE", source), c.result);
        EXPECT_EQ(source, nullptr);
        EXPECT_EQ(graph->FindFilterByName("SOURCE"), nullptr);
        EXPECT_EQ(graph->RenderFile(c.path), c.result);
        EXPECT_EQ(graph->FindFilterByName(c.path), nullptr);
    }
}

TEST_F(FilterGraphTest, PausedTheFirstFrameIsShownAndTheStreamHeld) {
    Build();
    ASSERT_EQ(graph->Pause(), media::kOk);
    EXPECT_EQ(graph->GetState(), media::FilterState::Paused);
    ASSERT_TRUE(renderer->WaitForRenderedSamples(1));
    // The streaming thread is held inside the delivery of the first frame.
    EXPECT_EQ(renderer->RenderedSamples(), 1u);
    EXPECT_EQ(Rgb(renderer->LastPixel()), Rgb(kColours[0]));
    EXPECT_EQ(Position(), 0);
}

// The frames are due at 0, 400,000 and 800,000. At 399,999 the position already follows the clock;
// one unit more makes the second frame due.
TEST_F(FilterGraphTest, RunningShowsEachFrameWhenTheClockReachesIt) {
    Build();
    ASSERT_EQ(graph->Run(), media::kOk);
    ASSERT_TRUE(renderer->WaitForRenderedSamples(1));
    clock->Advance(kFrame - 1);
    EXPECT_EQ(Position(), kFrame - 1);
    clock->Advance(1);
    ASSERT_TRUE(renderer->WaitForRenderedSamples(2));
    // The third frame is not due before the clock reaches 2 frames.
    EXPECT_EQ(renderer->RenderedSamples(), 2u);
    EXPECT_EQ(Rgb(renderer->LastPixel()), Rgb(kColours[1]));
    clock->Advance(kFrame);
    ASSERT_TRUE(renderer->WaitForRenderedSamples(3));
    EXPECT_EQ(renderer->Times(), (std::vector<RefTime>{0, kFrame, 2 * kFrame}));
}

TEST_F(FilterGraphTest, TheEndOfTheStreamIsOneCompleteEventAndTheLastFrameStays) {
    Build();
    ASSERT_EQ(graph->Run(), media::kOk);
    // One jump makes all the frames due or overdue at once. The count below shows that late frames
    // are still rendered, not skipped.
    clock->Advance(RefTime(kFrames) * kFrame);
    WaitForEvent(media::EventCode::Complete);
    media::MediaEventRecord more;
    EXPECT_FALSE(graph->GetEvent(more));
    // Taking the last event also resets the handle, so an owner waiting on it does not wake for
    // nothing.
    EXPECT_FALSE(os::Event::IsSet(graph->GetEventHandle()));
    EXPECT_EQ(renderer->RenderedSamples(), kFrames);
    EXPECT_EQ(Rgb(renderer->LastPixel()), Rgb(kColours[kFrames - 1]));
    // The graph neither loops nor stops by itself.
    EXPECT_EQ(graph->GetState(), media::FilterState::Running);
    clock->Advance(10 * kFrame);
    // The clock now stands at 14 frames, but the position stops at the movie's 4.
    EXPECT_EQ(Position(), RefTime(kFrames) * kFrame);
    EXPECT_EQ(renderer->RenderedSamples(), kFrames);
}

TEST_F(FilterGraphTest, ASampleTheRendererFailsToShowIsDroppedAndTheStreamGoesOn) {
    renderer->RefuseSamples({0, 2});
    Build();
    ASSERT_EQ(graph->Run(), media::kOk);
    clock->Advance(RefTime(kFrames) * kFrame);
    WaitForEvent(media::EventCode::Complete);
    // A refused sample counts as rendered too: 4 in all, 2 of them failed.
    EXPECT_EQ(renderer->RenderedSamples(), kFrames);
    EXPECT_EQ(renderer->FailedSamples(), 2u);
    EXPECT_EQ(Rgb(renderer->LastPixel()), Rgb(kColours[kFrames - 1]));
}

TEST_F(FilterGraphTest, AnEndReachedWhilePausedCompletesWhenTheGraphRuns) {
    Build();
    ASSERT_EQ(graph->Pause(), media::kOk);
    ASSERT_TRUE(renderer->WaitForRenderedSamples(1));
    ASSERT_EQ(graph->SetPositions(RefTime(kFrames) * kFrame), media::kOk);
    // The wait ends at the end of the stream, with no frame after the poster.
    EXPECT_FALSE(renderer->WaitForRenderedSamples(2));
    media::MediaEventRecord e;
    // The stream has ended, yet no event may be queued until the graph runs.
    EXPECT_FALSE(graph->GetEvent(e));
    ASSERT_EQ(graph->Run(), media::kOk);
    WaitForEvent(media::EventCode::Complete);
}

TEST_F(FilterGraphTest, TheOwnerLoopsBySeekingToTheStart) {
    Build();
    ASSERT_EQ(graph->Run(), media::kOk);
    clock->Advance(RefTime(kFrames) * kFrame);
    WaitForEvent(media::EventCode::Complete);
    ASSERT_EQ(graph->SetPositions(0), media::kOk);
    EXPECT_EQ(graph->GetState(), media::FilterState::Running);
    // The manual clock still reads 1,600,000, so the position has to be counted from the seek, and
    // it takes another full movie length to reach the second end.
    EXPECT_EQ(Position(), 0);
    // The sample count goes on over the seek: sample 5 is the first frame again, and the second
    // round ends at 8.
    ASSERT_TRUE(renderer->WaitForRenderedSamples(kFrames + 1));
    EXPECT_EQ(Rgb(renderer->LastPixel()), Rgb(kColours[0]));
    clock->Advance(RefTime(kFrames) * kFrame);
    WaitForEvent(media::EventCode::Complete);
    EXPECT_EQ(renderer->RenderedSamples(), 2 * kFrames);
}

TEST_F(FilterGraphTest, StopKeepsThePositionAndTheNextRunGoesOnFromThere) {
    Build();
    ASSERT_EQ(graph->Run(), media::kOk);
    clock->Advance(2 * kFrame);
    ASSERT_TRUE(renderer->WaitForRenderedSamples(3));
    ASSERT_EQ(graph->Stop(), media::kOk);
    EXPECT_EQ(graph->GetState(), media::FilterState::Stopped);
    EXPECT_EQ(Position(), 2 * kFrame);
    ASSERT_EQ(graph->Run(), media::kOk);
    ASSERT_TRUE(renderer->WaitForRenderedSamples(4));
    // The third frame is shown twice, as sample 3 before the stop and as sample 4 after it,
    // because the kept position of 800,000 is where it starts.
    EXPECT_EQ(Rgb(renderer->LastPixel()), Rgb(kColours[2]));
}

TEST_F(FilterGraphTest, ASeekWhilePausedShowsTheFrameThere) {
    Build();
    ASSERT_EQ(graph->Pause(), media::kOk);
    ASSERT_TRUE(renderer->WaitForRenderedSamples(1));
    ASSERT_EQ(graph->SetPositions(3 * kFrame), media::kOk);
    EXPECT_EQ(graph->GetState(), media::FilterState::Paused);
    // The poster was sample 1; the frame at the new position is sample 2.
    ASSERT_TRUE(renderer->WaitForRenderedSamples(2));
    EXPECT_EQ(Rgb(renderer->LastPixel()), Rgb(kColours[3]));
    EXPECT_EQ(Position(), 3 * kFrame);
    // Positions outside the movie are clamped to it.
    ASSERT_EQ(graph->SetPositions(-5), media::kOk);
    EXPECT_EQ(Position(), 0);
}

TEST_F(FilterGraphTest, OnTheSystemClockStopEndsTheWaitForALaterFrame) {
    mediatest::AviRecipe s;
    s.width = 2, s.height = 2;
    s.scale = 3600, s.rate = 1; // a frame an hour
    for (uint32_t c : kColours)
        s.frames.push_back(mediatest::UncompressedFrame(mediatest::Solid(c, 2, 2), 2, 2, 32, true));
    // Build opens whatever path holds, so the slow movie has to take its place before that call.
    path = WriteFile(folder, "slow.avi", mediatest::BuildAvi(s));
    ASSERT_EQ(graph->SetSyncSource(std::make_shared<media::SystemClock>()), media::kOk);
    Build();
    ASSERT_EQ(graph->Run(), media::kOk);
    ASSERT_TRUE(renderer->WaitForRenderedSamples(1));
    // The streaming thread now waits an hour for the second frame; stopping
    // wakes it and ends it.
    ASSERT_EQ(graph->Stop(), media::kOk);
    // The thread woken by Stop must not show the frame it was waiting for.
    EXPECT_EQ(renderer->RenderedSamples(), 1u);
    EXPECT_EQ(Rgb(renderer->LastPixel()), Rgb(kColours[0]));
}

TEST_F(FilterGraphTest, TheVolumeIsKeptWithinItsRange) {
    struct Case {
        int32_t volume;
        media::Result result;
        int32_t kept;
    };
    // The cases share one graph and depend on their order: -10,001 and 1 are refused and leave the
    // 0 set by the second case. Both ends of the range, -10,000 and 0, are allowed.
    const Case cases[] = {{-10'000, media::kOk, -10'000}, {0, media::kOk, 0}, {-10'001, media::kErrInvalidArg, 0},
        {1, media::kErrInvalidArg, 0}, {-2'500, media::kOk, -2'500}};
    for (const Case& c : cases) {
        EXPECT_EQ(graph->SetVolume(c.volume), c.result) << c.volume;
        int32_t v = 99;
        ASSERT_EQ(graph->GetVolume(v), media::kOk);
        EXPECT_EQ(v, c.kept) << c.volume;
    }
}

TEST_F(FilterGraphTest, TheClockAndTheFiltersChangeOnlyWhileStopped) {
    Build();
    ASSERT_EQ(graph->Pause(), media::kOk);
    EXPECT_EQ(graph->SetSyncSource(std::make_shared<media::SystemClock>()), media::kErrWrongState);
    EXPECT_EQ(graph->AddFilter(std::make_shared<RecordingRenderer>(), "Late"), media::kErrWrongState);
    ASSERT_EQ(graph->Stop(), media::kOk);
    // The name "Late" is free, so the refused call above did not keep it.
    EXPECT_EQ(graph->AddFilter(std::make_shared<RecordingRenderer>(), "Late"), media::kOk);
}

} // namespace
