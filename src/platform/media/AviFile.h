#pragma once
// The video stream of a RIFF AVI movie: its frame size, frame time, coding
// and where each frame lies in the file.
//
// A movie file is outside input. Every chunk size and count is checked
// against the bytes that hold it; a declared frame count the file cannot
// hold is refused before anything is reserved for it; the frame sides are
// at most gpu::kMaxTextureSide. The first video stream is read; the others
// (sound) are skipped. Uncompressed 24- and 32-bit frames and motion-JPEG
// frames are understood.
#include "platform/media/Media.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace media {

enum class AviError {
    None = 0,
    NotAvi,                 // no RIFF "AVI " form at the start
    Truncated,              // a chunk runs past its container or the file
    NoMainHeader,           // the header list or its main header is missing or short
    NoVideoStream,          // no stream of type "vids"
    BadStreamHeader,        // a stream header or format is short
    UnsupportedCompression, // not uncompressed 24/32-bit and not motion JPEG
    BadFrameSize,           // a side is 0 or larger than the largest texture
    BadFrameRate,           // no frame time that is positive
    NoMovieData,            // the "movi" list is missing
    TooManyFrames,          // more frames declared than the movie data can hold
    NestedTooDeep,          // record lists inside record lists, too deep
    NoFrames,               // the stream has no frame
    ShortFrame,             // an uncompressed frame smaller than a picture
    BadJpegFrame,           // a motion-JPEG frame that is no picture of the stream's size
};

// A few words for a log line or a message ("a chunk runs past the end of the file" ...).
const char* DescribeAviError(AviError error);

enum class AviCoding { Rgb24, Rgb32, Mjpeg };

// One frame: its bytes in the file. An empty frame repeats the one before.
struct AviFrame {
    size_t offset = 0;
    size_t size = 0;
};

struct AviVideo {
    int32_t width = 0;
    int32_t height = 0;
    AviCoding coding = AviCoding::Rgb32;
    // Uncompressed frames: rows from the bottom up (else from the top), each
    // `stride` bytes long (rows are padded to 4 bytes).
    bool bottomUp = true;
    size_t stride = 0;
    RefTime frameDuration = 0;
    std::vector<AviFrame> frames;
};

// Parses a whole movie file. `out` changes only when the result is None.
[[nodiscard]] AviError ParseAvi(std::span<const uint8_t> file, AviVideo& out);

} // namespace media
