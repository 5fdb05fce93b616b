#pragma once
// JPEG pictures in and out of 32-bit pixels (blue, green, red, unused: the
// layout of an RGB32 sample and an X8R8G8B8 texture). The frames of a
// motion-JPEG movie are such pictures.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace media {

// A decoder; it keeps its working state between pictures. One thread at a
// time.
class JpegDecoder {
public:
    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // The picture's size from its header; false when the bytes do not start
    // a JPEG picture the decoder can read.
    [[nodiscard]] bool ReadSize(std::span<const uint8_t> jpeg, int32_t& width, int32_t& height);
    // Decodes a picture of exactly width × height into rows of `pitch` bytes
    // at `out` (pitch ≥ width × 4). False, with `out` in an unknown state,
    // when the picture is damaged beyond recovery or has another size.
    // Recoverable damage (a cut-off scan) decodes what is there.
    [[nodiscard]] bool DecodeRgb32(
        std::span<const uint8_t> jpeg, int32_t width, int32_t height, uint8_t* out, size_t pitch);

private:
    void* handle_ = nullptr;
};

// Compresses rows of 32-bit pixels (pitch bytes apart) into a baseline JPEG
// picture with 4:2:0 chroma at the quality given (1 to 100). False when the
// compressor refuses the input.
[[nodiscard]] bool EncodeJpegRgb32(
    const uint8_t* pixels, int32_t width, int32_t height, size_t pitch, int quality, std::vector<uint8_t>& out);

} // namespace media
