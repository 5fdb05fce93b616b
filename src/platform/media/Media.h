#pragma once
// The vocabulary of the media graph: results, stream time, media types and
// samples.
//
// Video samples of this layer carry their rows top-down without padding: a
// row is the width times the bytes per pixel of the subtype. Pixels of the
// RGB subtypes are stored little-endian as the texture formats of the same
// layout (RGB32: blue, green, red, unused; ARGB32: blue, green, red, alpha).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace media {

// Results: 0 success, positive a success with a remark, negative failure. A
// type of its own, so that a caller reads every result it is given.
enum class [[nodiscard]] Result : int32_t{};
inline constexpr Result kOk = Result{0};
inline constexpr Result kFalse = Result{1};
inline constexpr Result kErrFail = Result{int32_t(0x80004005u)};
inline constexpr Result kErrInvalidArg = Result{int32_t(0x80070057u)};
inline constexpr Result kErrOutOfMemory = Result{int32_t(0x8007000Eu)};
inline constexpr Result kErrFileNotFound = Result{int32_t(0x80070002u)};
inline constexpr Result kErrInvalidFileFormat = Result{int32_t(0x80040201u)}; // not a movie we can read
inline constexpr Result kErrAlreadyConnected = Result{int32_t(0x80040202u)};
inline constexpr Result kErrNotConnected = Result{int32_t(0x80040203u)};
inline constexpr Result kErrTypeNotAccepted = Result{int32_t(0x80040204u)}; // no offered type suits the input
inline constexpr Result kErrCannotRender = Result{int32_t(0x80040205u)};    // no filter in the graph takes the pin
inline constexpr Result kErrWrongState = Result{int32_t(0x80040206u)};      // stopped, flushing, or not in a graph
inline constexpr Result kErrNotFound = Result{int32_t(0x80040207u)};
inline constexpr Result kErrDuplicateName = Result{int32_t(0x80040208u)};
inline constexpr Result kErrNotSeekable = Result{int32_t(0x80040209u)};
// The code as a number (for logs).
constexpr int32_t Code(Result r) { return static_cast<int32_t>(r); }
constexpr bool Succeeded(Result r) { return Code(r) >= 0; }
constexpr bool Failed(Result r) { return Code(r) < 0; }

// Stream and media time in units of 100 nanoseconds.
using RefTime = int64_t;
inline constexpr RefTime kUnitsPerSecond = 10'000'000;
inline constexpr RefTime kUnitsPerMillisecond = 10'000;

// Stream: bytes of a file, each sample's start is its offset in the file.
enum class MajorType : uint32_t { Unknown = 0, Video, Audio, Stream };
// The layout of the format block that goes with a type.
// VideoInfo: the `video` fields; BitmapInfo: `formatBlock` holds a video
// info block with its bitmap header (rows bottom-up for a positive height,
// each padded to 4 bytes), as the capture plug-in offers it.
enum class FormatType : uint32_t { None = 0, VideoInfo, BitmapInfo };
enum class Subtype : uint32_t { Unknown = 0, RGB565, RGB555, RGB24, RGB32, ARGB32, MJPG, RGB8 };

// Bytes of one pixel of an RGB subtype; 0 for the others.
int BytesPerPixel(Subtype subtype);

// The format block of a video type.
struct VideoInfo {
    int32_t width = 0;
    int32_t height = 0;
    RefTime frameDuration = 0; // time of one frame
    bool operator==(const VideoInfo&) const = default;
};

struct MediaType {
    MajorType major = MajorType::Unknown;
    Subtype subtype = Subtype::Unknown;
    FormatType formatType = FormatType::None;
    VideoInfo video;                  // meaningful with FormatType::VideoInfo
    std::vector<uint8_t> formatBlock; // meaningful with FormatType::BitmapInfo
    bool fixedSizeSamples = false;
    bool temporalCompression = false;
    uint32_t sampleSize = 0; // bytes of a fixed-size sample
    bool operator==(const MediaType&) const = default;
};

// The format block of FormatType::BitmapInfo: the video info block
// (rectangles, rates and the frame time) with the bitmap header at offset 48,
// then the bit masks or the colour table.
inline constexpr size_t kVideoInfoBytes = 1'128;
inline constexpr size_t kBitmapHeaderOffset = 48;
inline constexpr size_t kBitmapHeaderBytes = 40;
inline constexpr size_t kColoursOffset = kBitmapHeaderOffset + kBitmapHeaderBytes;
inline constexpr uint32_t kCompressionRgb = 0;
inline constexpr uint32_t kCompressionBitfields = 3;
inline constexpr uint32_t kCompressionMjpg = 0x47504A4D; // "MJPG"

// The bitmap header fields of a format block.
struct BitmapHeader {
    int32_t width = 0, height = 0;
    uint16_t planes = 0, bitCount = 0;
    uint32_t compression = 0, sizeImage = 0, coloursUsed = 0;
};
// The header of a block; all zero for a block shorter than the masks' offset.
BitmapHeader ReadBitmapHeader(std::span<const uint8_t> block);
// A block of `bytes` (at least kColoursOffset) holding the header.
std::vector<uint8_t> MakeBitmapInfoBlock(const BitmapHeader& header, size_t bytes);
uint32_t ReadLe32(std::span<const uint8_t> bytes, size_t at);

// An uncompressed video type of the given subtype and frame size.
MediaType MakeVideoType(Subtype subtype, int32_t width, int32_t height, RefTime frameDuration);
// Bytes of one frame of an uncompressed video type (0 for other types or
// sizes that are not positive).
size_t FrameBytes(const MediaType& type);

// One sample as it passes from an output pin to an input pin. The bytes
// belong to the sender and stay valid only for the call that receives them.
// Times are stream times relative to the start of the segment being played.
struct MediaSample {
    std::span<const uint8_t> data;
    RefTime start = 0;
    RefTime stop = 0;
};

// Events a graph passes to its owner.
enum class EventCode : int32_t {
    Complete = 1,   // every renderer has shown the end of its stream
    ErrorAbort = 3, // playback stopped on an error; the parameter is the result
};

struct MediaEventRecord {
    EventCode code = EventCode::Complete;
    int64_t param = 0;
};

} // namespace media
