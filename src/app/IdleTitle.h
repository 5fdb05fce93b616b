#pragma once
// The title in a window mostly stands still: a frame of it whose pixels are
// those of the frame presented last is not presented again, and once it has
// stood still for a few frames the frame loop draws it only now and then,
// to see whether it still stands, until the window system has an event for
// it (a key, the mouse, a paint). Runs in a window only: a headless run, a
// script and a run of fixed frames draw every frame as before.
#include <cstdint>
#include <vector>

class CIdleTitle {
public:
    // Frames in a row that repeat the shown one, after which the title
    // stands still.
    static constexpr int kStillFrames = 8;
    // How long the frame loop of a title that stands still waits for an
    // event before it draws the title again.
    static constexpr int kLookMs = 250;

    // Set by the frame loop: a run in a window, with no script and no fixed
    // frame time. While false nothing is held back.
    bool allowed = false;

    // A frame of the title about to be presented, its pixels `pitch` words a
    // row apart: true when they are those of the frame presented last (it
    // need not be presented again); otherwise they become the frame shown.
    bool Repeats(const uint32_t* pixels, int32_t pitch, int32_t width, int32_t height);
    // Some other frame is presented (or a paint asks for the picture): the
    // next title frame is presented whatever it shows.
    void Forget();
    // Whether the title has stood still long enough for the frame loop to
    // wait for an event instead of drawing it.
    bool StandsStill() const { return allowed && repeatedFrames_ >= kStillFrames; }

private:
    std::vector<uint32_t> shown_;
    int32_t width_ = 0, height_ = 0;
    bool known_ = false;
    int repeatedFrames_ = 0;
};
