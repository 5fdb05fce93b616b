#include "app/IdleTitle.h"

#include <algorithm>
#include <cstring>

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
    repeatedFrames_ = 0;
    return false;
}

void CIdleTitle::Forget() {
    known_ = false;
    repeatedFrames_ = 0;
    // The copy's memory goes too: outside the title it is not wanted.
    shown_ = {};
}
