/*
 * Turns JPEG pictures into 32-bit pixels and back through TurboJPEG. The decoder keeps one library
 * handle for its life and reads the header before each decode, while the encoder makes and
 * destroys a handle within each call. Failures come back as false, and sizes are checked before
 * they are narrowed to the library's integer types.
 */
#include "platform/media/Jpeg.h"

#include <turbojpeg.h>

#include <climits>

namespace media {

namespace {
// Progressive pictures with absurd scan counts take unbounded time; movie
// frames are baseline pictures, so the limit costs nothing.
constexpr int kDecodeFlags = TJFLAG_LIMITSCANS;
constexpr int kBytesPerPixel = 4;

bool FitsInt(size_t n) { return n <= size_t(INT_MAX); }
} // namespace

// tjInitDecompress gives null on failure; ReadSize then returns false, and DecodeRgb32 with it.
JpegDecoder::JpegDecoder() : handle_(tjInitDecompress()) {}

JpegDecoder::~JpegDecoder() {
    if (handle_) tjDestroy(static_cast<tjhandle>(handle_));
}

bool JpegDecoder::ReadSize(std::span<const uint8_t> jpeg, int32_t& width, int32_t& height) {
    // The library takes the length as unsigned long, which has 32 bits on Windows even where
    // size_t has 64.
    if (!handle_ || jpeg.empty() || jpeg.size() > ULONG_MAX) return false;
    int w = 0, h = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(static_cast<tjhandle>(handle_), jpeg.data(), static_cast<unsigned long>(jpeg.size()), &w,
            &h, &subsampling, &colorspace) != 0)
        return false;
    if (w <= 0 || h <= 0) return false;
    width = w;
    height = h;
    return true;
}

bool JpegDecoder::DecodeRgb32(
    std::span<const uint8_t> jpeg, int32_t width, int32_t height, uint8_t* out, size_t pitch) {
    if (!out || width <= 0 || height <= 0 || pitch < size_t(width) * kBytesPerPixel || !FitsInt(pitch)) return false;
    int32_t w = 0, h = 0;
    // The library would scale a picture to fit another size, so the header must match exactly.
    // ReadSize also covers the null handle and empty input.
    if (!ReadSize(jpeg, w, h) || w != width || h != height) return false;
    tjhandle handle = static_cast<tjhandle>(handle_);
    if (tjDecompress2(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), out, width, int(pitch), height,
            TJPF_BGRX, kDecodeFlags) == 0)
        return true;
    // A warning (damaged entropy data) leaves a whole, partly grey picture.
    return tjGetErrorCode(handle) == TJERR_WARNING;
}

bool EncodeJpegRgb32(
    const uint8_t* pixels, int32_t width, int32_t height, size_t pitch, int quality, std::vector<uint8_t>& out) {
    if (!pixels || width <= 0 || height <= 0 || pitch < size_t(width) * kBytesPerPixel || !FitsInt(pitch) ||
        quality < 1 || quality > 100)
        return false;
    tjhandle handle = tjInitCompress();
    if (!handle) return false;
    // Starting from null lets the library allocate the buffer. It must go back through tjFree,
    // after the bytes are copied; `out` is left alone on failure.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const bool ok =
        tjCompress2(handle, pixels, width, int(pitch), height, TJPF_BGRX, &jpeg, &size, TJSAMP_420, quality, 0) == 0;
    if (ok) out.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(handle);
    return ok;
}

} // namespace media
