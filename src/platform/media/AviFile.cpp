/*
 * Parses an AVI movie held in memory into its picture format, frame duration and a table saying
 * where each video frame lies in the file. ParseAvi checks the RIFF header, then walks the
 * top-level chunks: the header list gives the facts of the first video stream, and the movie list
 * is set aside until those facts are checked. FrameCollector then goes through the movie data and
 * checks each frame against that format. Everything works on views of the caller's bytes, and
 * pixels are not decoded here. The first error met ends the parse, and the result is handed over
 * only on success.
 */
#include "platform/media/AviFile.h"

#include "platform/gpu/Gpu.h"
#include "platform/media/Jpeg.h"
#include "platform/os/ByteIO.h"

#include <climits>
#include <cstdlib>
#include <limits>

namespace media {

namespace {

// Puts the first character in the lowest byte, so the value equals the four bytes of the file read
// as a little-endian number: "RIFF" gives 0x46464952. The array of five takes exactly four
// characters and the terminator, which is why "AVI " and "rec " carry a space.
constexpr uint32_t FourCC(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | (uint32_t(uint8_t(s[1])) << 8) | (uint32_t(uint8_t(s[2])) << 16) |
        (uint32_t(uint8_t(s[3])) << 24);
}

constexpr uint32_t kRiff = FourCC("RIFF");
constexpr uint32_t kAviForm = FourCC("AVI ");
constexpr uint32_t kList = FourCC("LIST");
constexpr uint32_t kHeaderList = FourCC("hdrl");
constexpr uint32_t kMainHeader = FourCC("avih");
constexpr uint32_t kStreamList = FourCC("strl");
constexpr uint32_t kStreamHeader = FourCC("strh");
constexpr uint32_t kStreamFormat = FourCC("strf");
constexpr uint32_t kMovieList = FourCC("movi");
constexpr uint32_t kRecordList = FourCC("rec ");
constexpr uint32_t kVideoStream = FourCC("vids");
constexpr uint32_t kCompressedFrame = FourCC("00dc") & 0xFFFF0000u; // "dc" after the stream number
constexpr uint32_t kUncompressedFrame = FourCC("00db") & 0xFFFF0000u;
constexpr uint32_t kMjpegCompression = FourCC("MJPG");
constexpr uint32_t kRgbCompression = 0;

constexpr size_t kFormHeaderBytes = 12; // "RIFF", size, form type
constexpr size_t kChunkHeaderBytes = 8; // id, size
constexpr size_t kListTypeBytes = 4;
// The fields read of each header; longer headers are fine.
constexpr size_t kMainHeaderMinBytes = 40;   // up to the frame height
constexpr size_t kStreamHeaderMinBytes = 48; // up to the sample size
constexpr size_t kBitmapHeaderMinBytes = 40;
// These offsets count from the start of a chunk's data, after its id and size. Each field must end
// within the minimum size above for its header, since the readers check only that size before they
// seek.
constexpr size_t kMainMicrosecondsAt = 0;
constexpr size_t kStreamTypeAt = 0;
constexpr size_t kStreamScaleAt = 20;
constexpr size_t kStreamRateAt = 24;
constexpr size_t kStreamLengthAt = 32;
constexpr size_t kBitmapWidthAt = 4;
constexpr size_t kBitmapHeightAt = 8;
constexpr size_t kBitmapBitCountAt = 14;
constexpr size_t kBitmapCompressionAt = 16;
constexpr RefTime kUnitsPerMicrosecond = 10;
// Record lists inside the movie data nest at most this deep.
constexpr int kMaxRecordDepth = 4;
// Stream numbers are two decimal digits in a chunk id.
constexpr int kMaxStreams = 100;

// One chunk as a view into the file; nothing is copied. ListType and ListContents need at least
// four bytes of data, so IsList has to be true before either is relied on.
struct Chunk {
    uint32_t id = 0;
    std::span<const uint8_t> data;
    bool IsList(uint32_t type) const { return id == kList && data.size() >= kListTypeBytes && ListType() == type; }
    uint32_t ListType() const { return os::ByteReader(data).u32(); }
    std::span<const uint8_t> ListContents() const { return data.subspan(kListTypeBytes); }
};

// Walks the chunks of one container. A chunk that runs past its container
// fails the walk; the pad byte after an odd-sized chunk may be missing at
// the very end.
class ChunkWalker {
public:
    explicit ChunkWalker(std::span<const uint8_t> data) : data_(data) {}
    bool Next(Chunk& out) {
        if (failed_ || pos_ >= data_.size()) return false;
        os::ByteReader r(data_.subspan(pos_));
        out.id = r.u32();
        const uint32_t size = r.u32();
        // One to seven bytes left over cannot hold a header and fail the walk too. The size is
        // compared with what remains after the header, so the subspan below stays inside the
        // container.
        if (!r.ok() || size > r.remaining()) {
            failed_ = true;
            return false;
        }
        out.data = data_.subspan(pos_ + kChunkHeaderBytes, size);
        // Chunks start at even offsets: a size of 5 moves on by 8 + 5 + 1 = 14. When the last pad
        // byte is missing, the position ends one past the container, which the >= test in Next
        // takes as the end.
        pos_ += kChunkHeaderBytes + size + (size & 1u);
        if (out.id == kList && size < kListTypeBytes) {
            failed_ = true;
            return false;
        }
        return true;
    }
    // Next returns false both at the end and on damage, so every loop over a walker has to ask
    // this afterwards to tell the two apart.
    bool failed() const { return failed_; }

private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    bool failed_ = false;
};

// The index is the stream's place among all stream lists, not just the video ones, because the
// chunk ids of the movie data are numbered that way.
struct StreamFacts {
    bool found = false;
    int index = 0;
    uint32_t scale = 0, rate = 0, length = 0;
    int32_t width = 0, height = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
};

struct HeaderFacts {
    bool haveMain = false;
    uint32_t microsecondsPerFrame = 0;
    StreamFacts video;
};

// Reads one stream list and fills in the video facts if it is the first complete video stream. The
// stream header must come before the format, since the format's layout depends on the stream type:
// a format met earlier is passed over.
AviError ReadStreamList(std::span<const uint8_t> list, int index, StreamFacts& video) {
    ChunkWalker walk(list);
    Chunk c;
    bool isVideo = false;
    StreamFacts facts;
    facts.index = index;
    while (walk.Next(c)) {
        if (c.id == kStreamHeader) {
            if (c.data.size() < kStreamHeaderMinBytes) return AviError::BadStreamHeader;
            os::ByteReader r(c.data);
            // Every field read lies within the size checked above, so no seek fails.
            (void)r.seek(kStreamTypeAt);
            isVideo = r.u32() == kVideoStream;
            (void)r.seek(kStreamScaleAt);
            facts.scale = r.u32();
            (void)r.seek(kStreamRateAt);
            facts.rate = r.u32();
            (void)r.seek(kStreamLengthAt);
            facts.length = r.u32();
        } else if (c.id == kStreamFormat && isVideo) {
            if (c.data.size() < kBitmapHeaderMinBytes) return AviError::BadStreamHeader;
            os::ByteReader r(c.data); // every field lies within the size checked above
            (void)r.seek(kBitmapWidthAt);
            facts.width = r.i32();
            (void)r.seek(kBitmapHeightAt);
            facts.height = r.i32();
            (void)r.seek(kBitmapBitCountAt);
            facts.bitCount = r.u16();
            (void)r.seek(kBitmapCompressionAt);
            facts.compression = r.u32();
            facts.found = true;
        }
    }
    if (walk.failed()) return AviError::Truncated;
    // Catches a video stream with no format chunk after its header. Streams of other types never
    // set found and pass without error.
    if (isVideo && !facts.found) return AviError::BadStreamHeader;
    // Later video streams are still checked for damage but do not replace the first.
    if (facts.found && !video.found) video = facts;
    return AviError::None;
}

AviError ReadHeaderList(std::span<const uint8_t> list, HeaderFacts& out) {
    ChunkWalker walk(list);
    Chunk c;
    int streams = 0;
    while (walk.Next(c)) {
        if (c.id == kMainHeader) {
            if (c.data.size() < kMainHeaderMinBytes) return AviError::NoMainHeader;
            os::ByteReader r(c.data); // the field lies within the size checked above
            (void)r.seek(kMainMicrosecondsAt);
            out.microsecondsPerFrame = r.u32();
            out.haveMain = true;
        } else if (c.IsList(kStreamList)) {
            const AviError e = ReadStreamList(c.ListContents(), streams, out.video);
            if (e != AviError::None) return e;
            // Counts streams of every type: with sound first and video second, the video gets
            // index 1 and its frames are sought under "01".
            ++streams;
        }
    }
    return walk.failed() ? AviError::Truncated : AviError::None;
}

// Gathers the frames of one stream in file order, descending into record lists. It keeps
// references to the caller's video and file, whose coding, size and stride must be set before
// Collect is called.
class FrameCollector {
public:
    // The two digits are laid out as the low half of a chunk id, tens first: stream 1 gives '0' |
    // '1' << 8 = 0x3130, the start of "01dc".
    FrameCollector(std::span<const uint8_t> file, AviVideo& video, int streamIndex)
        : file_(file), video_(video),
          digits_(uint32_t('0' + streamIndex / 10) | (uint32_t('0' + streamIndex % 10) << 8)) {}

    AviError Collect(std::span<const uint8_t> list, int depth) {
        ChunkWalker walk(list);
        Chunk c;
        while (walk.Next(c)) {
            if (c.IsList(kRecordList)) {
                // The movie list is depth 0, so four nested levels of records are read and a fifth
                // is refused. This bounds the recursion on a damaged file.
                if (depth >= kMaxRecordDepth) return AviError::NestedTooDeep;
                const AviError e = Collect(c.ListContents(), depth + 1);
                if (e != AviError::None) return e;
                continue;
            }
            // Sound, indexes and other streams' chunks are skipped here without error.
            if ((c.id & 0xFFFFu) != digits_) continue;
            const uint32_t kind = c.id & 0xFFFF0000u;
            if (kind != kCompressedFrame && kind != kUncompressedFrame) continue;
            const AviError e = Add(c.data);
            if (e != AviError::None) return e;
        }
        return walk.failed() ? AviError::Truncated : AviError::None;
    }

private:
    AviError Add(std::span<const uint8_t> data) {
        // An empty chunk is kept as a frame of size 0, so that later frames keep their number and
        // with it their time.
        if (!data.empty()) {
            if (video_.coding == AviCoding::Mjpeg) {
                int32_t w = 0, h = 0;
                if (!jpeg_.ReadSize(data, w, h) || w != video_.width || h != video_.height)
                    return AviError::BadJpegFrame;
            } else if (data.size() < video_.stride * size_t(video_.height)) {
                return AviError::ShortFrame;
            }
        }
        // The offset is from the start of the whole file, not of the movie list, so the frame can
        // be found only with the same file bytes at hand.
        video_.frames.push_back(AviFrame{size_t(data.data() - file_.data()), data.size()});
        return AviError::None;
    }

    std::span<const uint8_t> file_;
    AviVideo& video_;
    uint32_t digits_;
    JpegDecoder jpeg_;
};

} // namespace

// Gives a clause without capital or full stop, to be set into a longer message. The switch has no
// default; a value outside the listed ones falls through to the last line.
const char* DescribeAviError(AviError error) {
    switch (error) {
    case AviError::None: return "no error";
    case AviError::NotAvi: return "it is not an AVI movie";
    case AviError::Truncated: return "a chunk runs past the end of its list or of the file";
    case AviError::NoMainHeader: return "the main header is missing or short";
    case AviError::NoVideoStream: return "it has no video stream";
    case AviError::BadStreamHeader: return "a stream header or format is short";
    case AviError::UnsupportedCompression: return "its video is neither uncompressed 24/32-bit nor motion JPEG";
    case AviError::BadFrameSize: return "its frame size is empty or too large";
    case AviError::BadFrameRate: return "it has no usable frame rate";
    case AviError::NoMovieData: return "the movie data list is missing";
    case AviError::TooManyFrames: return "it declares more frames than it can hold";
    case AviError::NestedTooDeep: return "its record lists nest too deep";
    case AviError::NoFrames: return "it has no video frame";
    case AviError::ShortFrame: return "a frame is smaller than a picture";
    case AviError::BadJpegFrame: return "a frame is not a JPEG picture of the movie's size";
    }
    return "unknown error";
}

AviError ParseAvi(std::span<const uint8_t> file, AviVideo& out) {
    os::ByteReader head(file);
    const uint32_t riff = head.u32();
    const uint32_t riffSize = head.u32();
    const uint32_t form = head.u32();
    if (!head.ok() || riff != kRiff || form != kAviForm) return AviError::NotAvi;
    // The RIFF size counts the form type but not the eight bytes before it: a 1000-byte file may
    // declare at most 992, leaving a body of 988. The header read above proves at least 12 bytes,
    // so the subtraction cannot wrap. Bytes after the declared size are ignored.
    if (riffSize < kListTypeBytes || riffSize > file.size() - kChunkHeaderBytes) return AviError::Truncated;
    const std::span<const uint8_t> body = file.subspan(kFormHeaderBytes, riffSize - kListTypeBytes);

    HeaderFacts header;
    bool haveHeaderList = false;
    std::span<const uint8_t> movie;
    bool haveMovie = false;
    ChunkWalker walk(body);
    Chunk c;
    while (walk.Next(c)) {
        // The first header list and the first movie list count; repeats are passed over. Frames
        // are collected after this walk, so the two lists may come in either order.
        if (c.IsList(kHeaderList) && !haveHeaderList) {
            haveHeaderList = true;
            const AviError e = ReadHeaderList(c.ListContents(), header);
            if (e != AviError::None) return e;
        } else if (c.IsList(kMovieList) && !haveMovie) {
            haveMovie = true;
            movie = c.ListContents();
        }
    }
    if (walk.failed()) return AviError::Truncated;
    if (!header.haveMain) return AviError::NoMainHeader;
    const StreamFacts& s = header.video;
    if (!s.found || s.index >= kMaxStreams) return AviError::NoVideoStream;

    AviVideo video;
    if (s.compression == kRgbCompression && s.bitCount == 24)
        video.coding = AviCoding::Rgb24;
    else if (s.compression == kRgbCompression && s.bitCount == 32)
        video.coding = AviCoding::Rgb32;
    else if (s.compression == kMjpegCompression)
        video.coding = AviCoding::Mjpeg;
    else
        return AviError::UnsupportedCompression;
    // The smallest int32 has no positive counterpart, so it must be refused before std::abs is
    // applied to the height.
    if (s.width <= 0 || s.height == 0 || s.height == std::numeric_limits<int32_t>::min() ||
        uint32_t(s.width) > gpu::kMaxTextureSide || uint32_t(std::abs(s.height)) > gpu::kMaxTextureSide)
        return AviError::BadFrameSize;
    video.width = s.width;
    video.height = std::abs(s.height);
    // A positive height means that uncompressed rows are stored from the bottom up, a negative one
    // from the top down. JPEG pictures carry their own row order, so the sign is ignored for them.
    video.bottomUp = video.coding != AviCoding::Mjpeg && s.height > 0;
    // Rows are padded to whole four-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // = 4 units, so 16 bytes.
    if (video.coding != AviCoding::Mjpeg) video.stride = (size_t(video.width) * s.bitCount + 31) / 32 * 4;

    // The stream's own rate comes first, the main header's frame time is the fallback. Scale 1 and
    // rate 25 give 400000 units, as do 40000 microseconds. The division rounds down, so a huge
    // rate can give 0, which is refused below.
    if (s.scale != 0 && s.rate != 0)
        video.frameDuration = RefTime(uint64_t(s.scale) * uint64_t(kUnitsPerSecond) / s.rate);
    else
        video.frameDuration = RefTime(header.microsecondsPerFrame) * kUnitsPerMicrosecond;
    if (video.frameDuration <= 0) return AviError::BadFrameRate;

    if (!haveMovie) return AviError::NoMovieData;
    // Every frame takes at least a chunk header of the movie data.
    if (s.length > movie.size() / kChunkHeaderBytes) return AviError::TooManyFrames;
    // The declared length only sizes this reservation; the frame count is the number of chunks
    // found.
    video.frames.reserve(s.length);
    FrameCollector frames(file, video, s.index);
    const AviError e = frames.Collect(movie, 0);
    if (e != AviError::None) return e;
    bool anyPicture = false;
    // A movie made up of empty frames alone has nothing to show and is refused like one without
    // frames.
    for (const AviFrame& f : video.frames) anyPicture = anyPicture || f.size != 0;
    if (!anyPicture) return AviError::NoFrames;
    // The whole movie's time must be a stream time.
    if (video.frameDuration > std::numeric_limits<RefTime>::max() / RefTime(video.frames.size() + 1))
        return AviError::BadFrameRate;

    out = std::move(video);
    return AviError::None;
}

} // namespace media
