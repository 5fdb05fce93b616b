#pragma once
// The capture filter's output pin: offers RGB video types of the output
// size, sizes one sample buffer, and on its worker joins the frame channel
// that the program created, copies the surface named by the channel's
// payload into a sample on each of its turns, hands the turn back and
// delivers the sample downstream.
#include "platform/media/ComObject.h"
#include "platform/media/SourceStream.h"

#include <cstdint>

class CCaptureSourceFilter;
struct SharedChannel;

// The video info block of the offered types and its bitmap header.
using media::BitmapHeader;
using media::kBitmapHeaderOffset;
using media::kColoursOffset;
using media::kCompressionBitfields;
using media::kCompressionRgb;
using media::kVideoInfoBytes;
using media::ReadBitmapHeader;
inline constexpr int32_t kPaletteColours = 256;

// Frame duration in 100-ns units: 10,000,000 / rate for a positive rate,
// −rate × 10,000,000 for a negative one.
media::RefTime CaptureFrameDuration(int32_t rate);

// How long the loop waits for its turn before it looks at its commands.
inline constexpr uint32_t kChannelTurnWaitMs = 1'000;

class CCaptureStream final : public media::SourceStream {
public:
    CCaptureStream(media::Result* result, CCaptureSourceFilter& filter);
    ~CCaptureStream() override;

    // The subtype at an offer position, after the filter's preferred one.
    [[nodiscard]] media::Result GetSubtypeAt(int32_t position, media::Guid* out);
    media::Result GetMediaType(int32_t position, media::MediaType& out) override;
    media::Result CheckMediaType(const media::MediaType& type) override;
    media::Result DecideBufferSize(media::SampleAllocator* allocator, media::AllocatorProperties* request) override;
    // Fills one sample from the surface of the token: kOk, kFalse for the
    // last frame, or a failure.
    [[nodiscard]] media::Result FillBuffer(media::StreamSample* sample, uint32_t surfaceToken);
    uint32_t FrameCounter() const { return frameCounter_; }

    // Ends the worker (the filter's destruction).
    void Shutdown();

protected:
    media::Result DoBufferProcessingLoop() override;

private:
    // 1 when a stop is pending (left for the worker), else 0.
    int HandleCommand();
    void CloseChannelOnExit();

    CCaptureSourceFilter& owner_;
    uint32_t frameCounter_ = 0;
    SharedChannel* channel_ = nullptr;
};
