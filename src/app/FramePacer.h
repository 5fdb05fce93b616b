#pragma once
// The deadlines of a frame loop that keeps a refresh rate by itself (when
// presenting does not wait for the display): each frame is due one refresh
// period after the last. A loop that fell behind by more than a period
// starts again from now rather than running the missed frames back to back.
#include <chrono>
#include <functional>

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // The deadline of the next frame, given the one just due, the time the
    // frame ended and the refresh rate (Hz, > 0).
    static Clock::time_point NextDeadline(Clock::time_point due, Clock::time_point now, int refreshHz) {
        const Clock::duration period = Period(refreshHz);
        const Clock::time_point next = due + period;
        return now > next ? now : next;
    }

    static Clock::duration Period(int refreshHz) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / refreshHz;
    }

    // Called once a frame has ended: sleeps until the frame's deadline, then
    // sets the next. A rate of 0 does not wait (and forgets the deadline, so
    // pacing that starts later starts from then).
    void EndFrame(int refreshHz);
    // EndFrame with a way out: while it waits, `ready` is asked once every
    // `poll`, and the wait ends as soon as it answers true (the next frame is
    // then due from now). A slow rate for frames nobody needs, which still
    // lets the frame that something waits for run at once.
    void EndFrame(int refreshHz, Clock::duration poll, const std::function<bool()>& ready);

private:
    Clock::time_point due_{};
    bool paced_ = false;
};
