#pragma once
// The title in a window mostly stands still: a frame of it whose pixels are
// those of the frame presented last is not presented again, and once it has
// stood still for a few frames the frame loop stops drawing it. It is drawn
// again when the window system has an event for it (a key, the mouse, a
// paint), or when something it shows changes by itself: whatever draws such
// a thing (the local time to the second, in the system panel) notes when it
// next changes, and the frame loop waits until the earliest of those. A frame
// drawn for such a change is presented when it differs, and the title goes on
// standing still: the time moved on, nothing was touched. Runs in a window
// only: a headless run, a script and a run of fixed frames draw every frame
// as before.
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

class CIdleTitle {
public:
    using Clock = std::chrono::steady_clock;

    // Frames in a row that repeat the shown one, after which the title
    // stands still.
    static constexpr int kStillFrames = 8;

    // Set by the frame loop: a run in a window, with no script and no fixed
    // frame time. While false nothing is held back.
    bool allowed = false;

    // Called by the frame loop before each frame: whether the frame is drawn
    // because a change noted by the last one came due, with no event for the
    // window in between. The changes noted by the last frame are forgotten.
    void BeginFrame(bool forDueChange);
    // What draws something that changes by itself notes the moment it next
    // changes; the earliest noted in a frame counts.
    void ChangesAt(Clock::time_point at);

    // A frame of the title about to be presented, its pixels `pitch` words a
    // row apart: true when they are those of the frame presented last (it
    // need not be presented again); otherwise they become the frame shown.
    bool Repeats(const uint32_t* pixels, int32_t pitch, int32_t width, int32_t height);
    // Some other frame is presented (or a paint asks for the picture): the
    // next title frame is presented whatever it shows.
    void Forget();
    // Whether the title has stood still long enough for the frame loop to
    // wait instead of drawing it.
    bool StandsStill() const { return allowed && repeatedFrames_ >= kStillFrames; }
    // How long, from `now`, a frame loop holding the still title waits for
    // an event before it draws the title again: until the earliest change
    // the last frame noted (zero once it is due), or without end (none) when
    // it noted none.
    std::optional<Clock::duration> WaitFor(Clock::time_point now) const;

private:
    std::vector<uint32_t> shown_;
    int32_t width_ = 0, height_ = 0;
    bool known_ = false;
    int repeatedFrames_ = 0;
    bool dueFrame_ = false;
    std::optional<Clock::time_point> nextChange_;
};
