#include "app/IdleTitle.h"

#include <algorithm>
#include <cstring>

void CIdleTitle::BeginFrame(bool forDueChange) {
    dueFrame_ = forDueChange && StandsStill();
    nextChange_.reset();
}

void CIdleTitle::ChangesAt(Clock::time_point at) {
    if (!nextChange_ || at < *nextChange_) nextChange_ = at;
}

bool CIdleTitle::Repeats(const uint32_t* pixels, int32_t pitch, int32_t width, int32_t height) {
    if (!allowed || !pixels || width <= 0 || height <= 0 || pitch < width) {
        Forget();
        return false;
    }
    const size_t rowBytes = size_t(width) * sizeof(uint32_t);
    bool same = known_ && width == width_ && height == height_;
    for (int32_t y = 0; same && y < height; ++y)
        same =
            std::memcmp(shown_.data() + size_t(y) * size_t(width), pixels + size_t(y) * size_t(pitch), rowBytes) == 0;
    if (same) {
        repeatedFrames_ = std::min(repeatedFrames_ + 1, kStillFrames);
        return true;
    }
    shown_.resize(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(shown_.data() + size_t(y) * size_t(width), pixels + size_t(y) * size_t(pitch), rowBytes);
    width_ = width, height_ = height;
    known_ = true;
    // What a due change brought is shown, and the title stands as it stood;
    // any other change draws at the full rate until the title stands again.
    if (!dueFrame_) repeatedFrames_ = 0;
    return false;
}

void CIdleTitle::Forget() {
    known_ = false;
    repeatedFrames_ = 0;
    dueFrame_ = false;
    // The copy's memory goes too: outside the title it is not wanted.
    shown_ = {};
}

std::optional<CIdleTitle::Clock::duration> CIdleTitle::WaitFor(Clock::time_point now) const {
    if (!nextChange_) return std::nullopt;
    return std::max(*nextChange_ - now, Clock::duration::zero());
}
