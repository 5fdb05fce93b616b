/*
 * Passes movie frames from a writing thread to a drawing one. CreateTexture must come first, and
 * not alongside WriteFrame or Read, because it replaces textures and state without taking the
 * mutex or the spin flag. With one texture, a Reader keeps the mutex until it is destroyed; with
 * two, front_ picks the one to draw and newFrame_ announces that the other is ready.
 */
#include "gfx/VideoTexture.h"

#include <thread>

namespace {
constexpr uint32_t kSmallestPowerOfTwoSide = 2;
constexpr uint32_t kVideoTextureLevels = 1;

// Gives 512 for 320, 256 for 256 and 2 for 1.
uint32_t RoundUpToPowerOfTwo(uint32_t side) {
    uint32_t p = kSmallestPowerOfTwoSide;
    while (p < side) p *= 2;
    return p;
}
} // namespace

CVideoTexture::CVideoTexture(bool doubleBuffered) : doubleBuffered_(doubleBuffered) {}

gpu::Result CVideoTexture::CreateTexture(gpu::Device& device, const media::MediaType& type, gpu::Format format) {
    if (type.video.width <= 0 || type.video.height <= 0 || uint32_t(type.video.width) > gpu::kMaxTextureSide ||
        uint32_t(type.video.height) > gpu::kMaxTextureSide)
        return gpu::kErrInvalidCall;
    gpu::Caps caps;
    if (gpu::Failed(device.GetDeviceCaps(caps))) return gpu::kErrInvalidCall;
    uint32_t width = uint32_t(type.video.width), height = uint32_t(type.video.height);
    if (caps.pow2TexturesRequired) {
        width = RoundUpToPowerOfTwo(width);
        height = RoundUpToPowerOfTwo(height);
    }
    const bool dynamic = caps.dynamicTextures;
    const uint32_t usage = dynamic ? gpu::kUsageDynamic : gpu::kUsageNone;
    const gpu::Pool pool = dynamic ? gpu::Pool::Default : gpu::Pool::Managed;
    // Filled apart from textures_, so that a failure on the second texture leaves the holder as it
    // was.
    std::array<gpu::TexturePtr, kPair> made;
    for (int i = 0; i < (doubleBuffered_ ? kPair : 1); ++i) {
        const gpu::Result r =
            device.CreateTexture(width, height, kVideoTextureLevels, usage, format, pool, made[size_t(i)]);
        if (gpu::Failed(r)) return r;
    }
    textures_ = std::move(made);
    dynamic_ = dynamic;
    format_ = format;
    videoWidth_ = type.video.width;
    videoHeight_ = type.video.height;
    textureWidth_ = int32_t(width);
    textureHeight_ = int32_t(height);
    // A 320 × 240 video in a 512 × 256 texture gives 0.625 and 0.9375.
    widthRatio_ = float(videoWidth_) / float(width);
    heightRatio_ = float(videoHeight_) / float(height);
    front_ = 0;
    newFrame_ = false;
    return gpu::kOk;
}

void CVideoTexture::TakeSpinFlag() {
    while (spinFlag_.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
}

void CVideoTexture::DropSpinFlag() { spinFlag_.store(false, std::memory_order_release); }

gpu::Result CVideoTexture::WriteFrame(const std::function<gpu::Result(gpu::Texture&)>& write) {
    if (!textures_[0]) return gpu::kErrInvalidCall;
    if (!doubleBuffered_) {
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (!lock.owns_lock()) return gpu::kErrWasStillDrawing;
        return write(*textures_[0]);
    }
    TakeSpinFlag();
    // front_ is read under the spin flag because a reader may swap it; with front_ at 0 the frame
    // goes to texture 1.
    const gpu::Result r = write(*textures_[size_t(1 - front_)]);
    if (gpu::Succeeded(r)) newFrame_.store(true, std::memory_order_release);
    DropSpinFlag();
    return r;
}

CVideoTexture::Reader CVideoTexture::Read() {
    if (!doubleBuffered_) {
        mutex_.lock();
        return Reader(this, textures_[0]);
    }
    if (newFrame_.load(std::memory_order_acquire)) {
        TakeSpinFlag();
        // Tested again under the flag: another reader may have swapped meanwhile, and a second
        // swap would bring the older frame back.
        if (newFrame_.load(std::memory_order_relaxed)) {
            front_ = 1 - front_;
            newFrame_.store(false, std::memory_order_relaxed);
        }
        DropSpinFlag();
    }
    return Reader(nullptr, textures_[size_t(front_)]);
}

CVideoTexture::Reader::~Reader() {
    // The holder is null for the pair and for a moved-from reader, so each lock is released once.
    if (holder_) holder_->mutex_.unlock();
}
