// Fuzz target for the AVI reader and the movie source: every input is
// parsed; a refused movie must leave the output as it was, an accepted one
// must agree with its own bounds, and its first frames are decoded as the
// streaming thread would (motion-JPEG frames through the JPEG decoder).
#include "platform/gpu/Gpu.h"
#include "platform/media/AviFile.h"
#include "platform/media/AviSource.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {
// Frames decoded per input, and the largest picture decoded (a full-size
// frame takes too long for a fuzzing run; its bounds are the parser's).
constexpr size_t kFramesDecoded = 3;
constexpr size_t kMaxDecodedPixels = 256 * 256;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    media::AviVideo video;
    video.width = 12345;
    const media::AviError e = media::ParseAvi(bytes, video);
    if (e != media::AviError::None) {
        if (video.width != 12345 || !video.frames.empty()) std::abort();
        return 0;
    }
    if (video.width <= 0 || video.height <= 0 || uint32_t(video.width) > gpu::kMaxTextureSide ||
        uint32_t(video.height) > gpu::kMaxTextureSide || video.frameDuration <= 0 || video.frames.empty())
        std::abort();
    for (const media::AviFrame& f : video.frames) {
        if (f.offset > size || f.size > size - f.offset) std::abort();
        if (video.coding != media::AviCoding::Mjpeg && f.size != 0 && f.size < video.stride * size_t(video.height))
            std::abort();
    }

    std::shared_ptr<media::AviSource> source;
    if (media::AviSource::FromBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), source, nullptr) !=
        media::kOk)
        std::abort();
    if (size_t(video.width) * size_t(video.height) > kMaxDecodedPixels) return 0;
    std::vector<std::uint8_t> picture;
    for (size_t i = 0; i < video.frames.size() && i < kFramesDecoded; ++i)
        if (source->DecodeFrame(i, picture) && picture.size() != size_t(video.width) * size_t(video.height) * 4)
            std::abort();
    return 0;
}
