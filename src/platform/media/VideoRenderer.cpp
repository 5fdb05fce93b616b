/*
 * Holds the streaming thread inside Receive until its sample is due, while Run, Pause and Stop
 * change the state from outside. mutex_ guards the state, the flags and the counts, and is let go
 * while a sample is drawn or the clock is waited on. Each state change bumps generation_ and then
 * wakes both kinds of wait, on changed_ and on the clock, so that Receive looks at the state
 * afresh.
 */
#include "platform/media/VideoRenderer.h"

#include <limits>

namespace media {

namespace {
// The clock time a sample is due; a movie may last until the end of stream
// time, so the sum saturates instead of overflowing.
RefTime DueTime(RefTime runStart, RefTime sampleStart) {
    constexpr RefTime kLatest = std::numeric_limits<RefTime>::max();
    // With runStart 5 below the maximum and a sampleStart of 10 the sum would overflow, so the
    // maximum is returned. Testing for a positive start first keeps the subtraction itself in
    // range.
    if (sampleStart > 0 && runStart > kLatest - sampleStart) return kLatest;
    return runStart + sampleStart;
}
} // namespace

VideoRenderer::VideoRenderer() = default;

VideoRenderer::~VideoRenderer() = default;

void VideoRenderer::ChangeState(FilterState state) {
    state_ = state;
    SetState(state);
    // Atomic because the clock wait in Receive reads it without mutex_; it has to change before
    // WakeClock, or the woken waiter would sleep again.
    generation_.fetch_add(1);
    changed_.notify_all();
}

void VideoRenderer::WakeClock() {
    std::shared_ptr<ReferenceClock> clock;
    {
        std::lock_guard lock(mutex_);
        clock = clock_;
    }
    if (clock) clock->Wake();
}

Result VideoRenderer::Stop() {
    {
        std::lock_guard lock(mutex_);
        posterShown_ = false;
        endOfStream_ = false;
        completeSent_ = false;
        ChangeState(FilterState::Stopped);
    }
    WakeClock();
    return kOk;
}

Result VideoRenderer::Pause() {
    {
        std::lock_guard lock(mutex_);
        if (FilterGraph* g = Graph()) clock_ = g->Clock();
        ChangeState(FilterState::Paused);
    }
    WakeClock();
    return kOk;
}

Result VideoRenderer::Run(RefTime start) {
    {
        std::lock_guard lock(mutex_);
        if (FilterGraph* g = Graph()) clock_ = g->Clock();
        if (!clock_) return kErrWrongState;
        runStart_ = start;
        ChangeState(FilterState::Running);
        // The end may have arrived during the pause, when EndOfStream only notes it.
        if (endOfStream_ && !completeSent_) {
            completeSent_ = true;
            NotifyEvent(EventCode::Complete, 0);
        }
    }
    WakeClock();
    return kOk;
}

void VideoRenderer::Render(const MediaSample& sample) {
    const Result r = DoRenderSample(sample);
    std::lock_guard lock(mutex_);
    ++rendered_;
    if (Failed(r)) ++failed_;
    changed_.notify_all();
}

Result VideoRenderer::Receive(const MediaSample& sample) {
    bool shown = false;
    std::unique_lock lock(mutex_);
    for (;;) {
        if (state_ == FilterState::Stopped) return kErrWrongState;
        if (state_ == FilterState::Paused) {
            if (!shown && !posterShown_) {
                posterShown_ = shown = true;
                lock.unlock();
                Render(sample);
                lock.lock();
                continue;
            }
            changed_.wait(lock);
            continue;
        }
        // This call already showed its sample as the poster, so it is not drawn a second time.
        if (shown) return kOk;
        const uint64_t generation = generation_.load();
        const RefTime due = DueTime(runStart_, sample.start);
        std::shared_ptr<ReferenceClock> clock = clock_;
        lock.unlock();
        const bool reached = clock->WaitUntil(due, [&] { return generation_.load() != generation; });
        lock.lock();
        // A pause or a new run can slip in even after the time was reached. The sample is kept and
        // its due time worked out again from the new runStart_.
        if (!reached || generation_.load() != generation) continue; // the state changed: look again
        posterShown_ = true;
        lock.unlock();
        Render(sample);
        return kOk;
    }
}

void VideoRenderer::EndOfStream() {
    std::lock_guard lock(mutex_);
    if (state_ == FilterState::Stopped) return;
    endOfStream_ = true;
    if (state_ == FilterState::Running && !completeSent_) {
        completeSent_ = true;
        NotifyEvent(EventCode::Complete, 0);
    }
    changed_.notify_all();
}

uint64_t VideoRenderer::RenderedSamples() const {
    std::lock_guard lock(mutex_);
    return rendered_;
}

uint64_t VideoRenderer::FailedSamples() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

bool VideoRenderer::WaitForRenderedSamples(uint64_t count) {
    std::unique_lock lock(mutex_);
    // Waiting for 5 samples on a stream that ends after 3 returns false. The count runs on across
    // stops.
    changed_.wait(lock, [&] { return rendered_ >= count || endOfStream_; });
    return rendered_ >= count;
}

} // namespace media
