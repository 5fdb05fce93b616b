/*
 * Turns captured RGB frames into a movie file in three stages: a JPEG encoder, an AVI muxer and a
 * file writer, linked by pins. Data flows by Receive calling Deliver on the next pin, each stage
 * holding its own mutex meanwhile. The muxer addresses its output by file offset, carried as the
 * sample's start, so it can go back and fill in sizes and the header once they are known. The
 * writer collects those bytes in a temporary file, and only the end of the stream makes it take
 * the target's name. Pause from the stopped state begins a new movie in both the muxer and the
 * writer.
 */
#include "platform/media/MovieFilters.h"

#include "platform/media/Jpeg.h"
#include "platform/os/Path.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

namespace media {

namespace {

// Packs the letters with the first in the lowest byte, so that Put32, which writes the low byte
// first, puts them in the file in reading order: "RIFF" becomes 0x46464952.
constexpr uint32_t RiffTag(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
        uint32_t(uint8_t(s[3])) << 24;
}

constexpr size_t kChunkHeader = 8;
constexpr uint32_t kOdmlHeaderBytes = 248;
constexpr uint32_t kSuperIndexEntryBytes = 16;
constexpr uint32_t kStdIndexHeader = 24;
constexpr uint32_t kStdIndexEntryBytes = 8;
constexpr uint32_t kOldIndexEntryBytes = 16;
constexpr uint32_t kHasIndex = 0x10; // the main header's flag: "idx1" present
constexpr uint32_t kKeyFrame = 0x10; // the old index's flag
constexpr uint8_t kIndexOfIndexes = 0;
constexpr uint8_t kIndexOfChunks = 1;
constexpr RefTime kDefaultFrameDuration = 333'333;
constexpr Result kErrFileExists = Result{int32_t(0x80070050u)};

void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void Put64(std::vector<uint8_t>& b, uint64_t v) {
    Put32(b, uint32_t(v));
    Put32(b, uint32_t(v >> 32));
}
void Zeros(std::vector<uint8_t>& b, size_t n) { b.insert(b.end(), n, 0); }
// Overwrites four bytes already in the buffer; `at + 4` must not pass its end, as nothing here
// checks it.
void Patch32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// Opens a chunk (or a list with its type); the caller patches the size.
size_t BeginChunk(std::vector<uint8_t>& b, uint32_t id, uint32_t listType = 0) {
    Put32(b, id);
    // The position returned is that of the size field, not of the chunk's start; EndChunk counts
    // from it.
    const size_t at = b.size();
    Put32(b, 0);
    if (listType) Put32(b, listType);
    return at;
}
// The size counts what follows the size field, without the pad byte: three data bytes after an
// 8-byte header give 11 - 4 - 4 = 3, and the buffer is then padded to 12. Nested chunks must be
// ended from the inside out, so that the outer size takes in the inner padding. The parity is that
// of the whole buffer, which works because chunks begin at even positions.
void EndChunk(std::vector<uint8_t>& b, size_t sizeAt) {
    Patch32(b, sizeAt, uint32_t(b.size() - sizeAt - 4));
    if (b.size() % 2) b.push_back(0);
}

struct SubtypeBits {
    Subtype subtype;
    uint16_t bits;
};
constexpr SubtypeBits kRgbSubtypes[] = {{Subtype::RGB32, 32}, {Subtype::RGB24, 24}, {Subtype::RGB555, 16}};
constexpr uint32_t kRgb555Masks[3] = {0x7C00, 0x03E0, 0x001F};

MediaType ByteStreamType() {
    MediaType t;
    t.major = MajorType::Stream;
    return t;
}

} // namespace

Result ResultFromErrno(int error) {
    switch (error) {
    case 0: return kOk;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG: return kErrPathNotFound;
    case EACCES:
    case EPERM: return kErrAccessDenied;
    case EROFS: return kErrWriteProtect;
    case EBUSY:
    case ETXTBSY: return kErrSharingViolation;
    case EAGAIN: return kErrLockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kErrDiskFull;
    case EMFILE:
    case ENFILE: return kErrTooManyOpenFiles;
    case EIO: return kErrIoDevice;
    case ENOMEM: return kErrOutOfMemory;
    case EEXIST: return kErrFileExists;
    default: return kErrFail;
    }
}

Result MakeMovieFilter(const Guid& clsid, std::shared_ptr<Filter>& out) {
    // Cleared first, so an unknown id or a failed allocation leaves the caller with an empty
    // pointer rather than an earlier filter.
    out.reset();
    try {
        if (clsid == CLSID_MJPGEnc) out = std::make_shared<MjpegEncoder>();
        if (clsid == CLSID_AviDest) out = std::make_shared<AviMux>();
        if (clsid == CLSID_FileWriter) out = std::make_shared<FileWriter>();
    } catch (const std::bad_alloc&) {
        return kErrOutOfMemory;
    }
    return out ? kOk : kErrClassNotRegistered;
}

// Both the encoder and the muxer judge raw frames by this. `out` is written only on success, after
// every check has passed.
bool ReadRgbLayout(const MediaType& type, RgbLayout& out) {
    if (type.major != MajorType::Video || type.formatType != FormatType::BitmapInfo ||
        type.formatBlock.size() < kColoursOffset)
        return false;
    const BitmapHeader h = ReadBitmapHeader(type.formatBlock);
    const SubtypeBits* row = nullptr;
    for (const SubtypeBits& r : kRgbSubtypes)
        if (r.subtype == type.subtype) row = &r;
    // The subtype and the bitmap header state the depth separately, and they must agree, since the
    // row copying later relies on the subtype alone.
    if (!row || h.bitCount != row->bits || h.planes != 1) return false;
    if (h.compression == kCompressionBitfields) {
        // Bit fields only as the 555 layout itself.
        if (row->subtype != Subtype::RGB555 || type.formatBlock.size() < kColoursOffset + sizeof kRgb555Masks)
            return false;
        // The three masks follow the bitmap header, so the size check above must come before these
        // reads.
        for (size_t i = 0; i < 3; ++i)
            if (ReadLe32(type.formatBlock, kColoursOffset + 4 * i) != kRgb555Masks[i]) return false;
    } else if (h.compression != kCompressionRgb) {
        return false;
    }
    // Widened to 64 bits before the sign is turned, since the lowest 32-bit value has no positive
    // counterpart; the range check below then refuses it.
    const int64_t height = h.height < 0 ? -int64_t(h.height) : int64_t(h.height);
    if (h.width < 1 || h.width > kMaxMovieFrameSide || height < 1 || height > kMaxMovieFrameSide) return false;
    // Rounds the bits of a row up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 +
    // 31) / 32 = 3 words, so 12 bytes.
    const size_t stride = (size_t(h.width) * row->bits + 31) / 32 * 4;
    if (h.sizeImage != 0 && uint64_t(h.sizeImage) != uint64_t(stride) * uint64_t(height)) return false;
    out = RgbLayout{row->subtype, h.width, int32_t(height), h.height < 0, stride};
    return true;
}

bool ConvertToRgb32(const RgbLayout& layout, std::span<const uint8_t> data, std::vector<uint8_t>& out) {
    // Longer data is accepted and its tail ignored; a short buffer is refused before `out` is
    // touched.
    if (data.size() < layout.stride * size_t(layout.height)) return false;
    const size_t w = size_t(layout.width);
    out.resize(w * 4 * size_t(layout.height));
    for (int32_t y = 0; y < layout.height; ++y) {
        // A bottom-up image stores its last row first: with a height of 3, output row 0 comes from
        // source row 2.
        const int32_t sourceRow = layout.topDown ? y : layout.height - 1 - y;
        const uint8_t* s = data.data() + size_t(sourceRow) * layout.stride;
        uint8_t* d = out.data() + size_t(y) * w * 4;
        switch (layout.subtype) {
        case Subtype::RGB32: std::memcpy(d, s, w * 4); break;
        case Subtype::RGB24:
            for (size_t x = 0; x < w; ++x, s += 3, d += 4) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = 0;
            }
            break;
        default: // RGB555: each 5-bit value widened to 8 bits
            for (size_t x = 0; x < w; ++x, s += 2, d += 4) {
                const uint32_t v = uint32_t(s[0] | s[1] << 8);
                const uint32_t b = v & 0x1F, g = v >> 5 & 0x1F, r = v >> 10 & 0x1F;
                // The top bits are repeated in the low ones so that the full range is reached: 31
                // becomes 248 | 7 = 255, 16 becomes 128 | 4 = 132 and 0 stays 0.
                d[0] = uint8_t(b << 3 | b >> 2);
                d[1] = uint8_t(g << 3 | g >> 2);
                d[2] = uint8_t(r << 3 | r >> 2);
                d[3] = 0;
            }
            break;
        }
    }
    return true;
}

// --- "MJPEG Encode" ---

MjpegEncoder::MjpegEncoder() = default;

std::vector<Pin*> MjpegEncoder::Pins() { return {&input_, &output_}; }

Result MjpegEncoder::Stop() {
    SetState(FilterState::Stopped);
    return kOk;
}
Result MjpegEncoder::Pause() {
    SetState(FilterState::Paused);
    return kOk;
}
Result MjpegEncoder::Run(RefTime) {
    SetState(FilterState::Running);
    return kOk;
}

Result MjpegEncoder::Input::CheckMediaType(const MediaType& type) {
    RgbLayout layout;
    return ReadRgbLayout(type, layout) ? kOk : kErrTypeNotAccepted;
}

// Reads the layout again and keeps it for Receive and for the output's media type. The lock keeps
// the layout from changing while a frame is being converted with it.
Result MjpegEncoder::Input::SetMediaType(const MediaType& type) {
    RgbLayout layout;
    if (!ReadRgbLayout(type, layout)) return kErrTypeNotAccepted;
    std::lock_guard lock(encoder_.mutex_);
    encoder_.layout_ = layout;
    return kOk;
}

// Converts, encodes and delivers under one lock, because pixels_ and jpeg_ are reused by the next
// frame. Downstream work therefore happens inside this call, and its result goes back to the
// source. The sample's times pass through unchanged, which is where the muxer gets its frame rate.
Result MjpegEncoder::Input::Receive(const MediaSample& sample) {
    std::lock_guard lock(encoder_.mutex_);
    if (encoder_.State() == FilterState::Stopped) return kErrWrongState;
    const RgbLayout& layout = encoder_.layout_;
    if (!ConvertToRgb32(layout, sample.data, encoder_.pixels_)) return kErrInvalidArg;
    if (!EncodeJpegRgb32(encoder_.pixels_.data(), layout.width, layout.height, size_t(layout.width) * 4,
            kMovieJpegQuality, encoder_.jpeg_))
        return kErrFail;
    return encoder_.output_.Deliver(MediaSample{encoder_.jpeg_, sample.start, sample.stop});
}

void MjpegEncoder::Input::EndOfStream() { encoder_.output_.DeliverEndOfStream(); }

std::vector<MediaType> MjpegEncoder::Output::MediaTypes() const {
    // The output's picture size comes from the input's layout, so there is no type to offer until
    // the input is connected.
    if (!encoder_.input_.ConnectedTo()) return {};
    const RgbLayout& in = encoder_.layout_;
    BitmapHeader h;
    h.width = in.width;
    // The layout's height is positive even for top-down input, because ConvertToRgb32 has already
    // put the rows in order.
    h.height = in.height;
    h.planes = 1;
    h.bitCount = 24;
    h.compression = kCompressionMjpg;
    // With both sides limited to 16,384 this is at most 805,306,368, which fits in 32 bits.
    h.sizeImage = uint32_t(in.width) * uint32_t(in.height) * 3;
    MediaType t;
    t.major = MajorType::Video;
    t.subtype = Subtype::MJPG;
    t.formatType = FormatType::BitmapInfo;
    t.formatBlock = MakeBitmapInfoBlock(h, kColoursOffset);
    t.fixedSizeSamples = false;
    t.sampleSize = 0;
    return {t};
}

// --- "AVI Mux" ---

AviMux::AviMux() = default;

std::vector<Pin*> AviMux::Pins() { return {&input_, &output_}; }

Result AviMux::SetOutputCompatibilityIndex(bool on) {
    // The setting must stay the same for a whole movie: WriteFrame reserves room for the old
    // index, EndSegment writes it and Header announces it.
    if (State() != FilterState::Stopped) return kErrWrongState;
    compatibilityIndex_ = on;
    return kOk;
}

Result AviMux::SetMasterStream(int32_t stream) {
    // One stream: only "no master stream" (-1) or stream 0.
    return stream == -1 || stream == 0 ? kOk : kErrInvalidArg;
}

Result AviMux::SetInterleavingMode(int mode) { return mode == kInterleaveNoneBuffered ? kOk : kErrInvalidArg; }

uint32_t AviMux::FrameCount() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

Result AviMux::Input::CheckMediaType(const MediaType& type) {
    if (type.subtype == Subtype::MJPG) {
        if (type.major != MajorType::Video || type.formatType != FormatType::BitmapInfo) return kErrTypeNotAccepted;
        const BitmapHeader h = ReadBitmapHeader(type.formatBlock);
        const int32_t height = h.height < 0 ? -h.height : h.height;
        return h.compression == kCompressionMjpg && h.width >= 1 && h.width <= kMaxMovieFrameSide && height >= 1 &&
                height <= kMaxMovieFrameSide
            ? kOk
            : kErrTypeNotAccepted;
    }
    RgbLayout layout;
    // Raw frames can also be muxed directly, under the same rules as the encoder's input.
    return ReadRgbLayout(type, layout) ? kOk : kErrTypeNotAccepted;
}

Result AviMux::Input::SetMediaType(const MediaType& type) {
    const Result r = CheckMediaType(type);
    if (Failed(r)) return r;
    std::lock_guard lock(mux_.mutex_);
    mux_.type_ = type;
    // Chooses the chunk id, "00dc" for compressed and "00db" for raw frames, which must be the
    // same in the frames, the indexes and the header.
    mux_.compressed_ = type.subtype == Subtype::MJPG;
    return kOk;
}

std::vector<MediaType> AviMux::Output::MediaTypes() const { return {ByteStreamType()}; }

// Delivers bytes for a place in the file. end_ grows only when the delivery succeeds and never
// moves back, so filling in four bytes near the start leaves the append position alone.
Result AviMux::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
    if (offset > uint64_t(INT64_MAX)) return kErrInvalidArg;
    const Result r = output_.Deliver(MediaSample{bytes, RefTime(offset), RefTime(offset + bytes.size())});
    if (Succeeded(r)) end_ = std::max(end_, offset + bytes.size());
    return r;
}

// Built twice: before the first frame, with the counts still unknown, and again in Finish. Both
// results must have the same length, or the second would run over the movie list that follows the
// first.
std::vector<uint8_t> AviMux::Header() const {
    const BitmapHeader h = ReadBitmapHeader(type_.formatBlock);
    const int32_t height = h.height < 0 ? -h.height : h.height;
    const uint32_t firstFrames = segments_.empty() ? 0 : segments_[0].frames;
    // The rate as a fraction of the frame time, reduced.
    const RefTime duration = frameDuration_ > 0 ? frameDuration_ : kDefaultFrameDuration;
    // A frame of 40 ms is 400,000 units; the common divisor with the units of a second is 400,000,
    // giving scale 1 and rate 25.
    const RefTime divisor = std::gcd(duration, kUnitsPerSecond);
    const uint32_t scale = uint32_t(duration / divisor), rate = uint32_t(kUnitsPerSecond / divisor);

    std::vector<uint8_t> b;
    const size_t riff = BeginChunk(b, RiffTag("RIFF"), RiffTag("AVI "));
    const size_t hdrl = BeginChunk(b, RiffTag("LIST"), RiffTag("hdrl"));
    const size_t avih = BeginChunk(b, RiffTag("avih"));
    Put32(b, uint32_t(duration / 10)); // microseconds a frame
    // An upper estimate, as if every frame were as large as the largest: 100,000 bytes at 25
    // frames a second give 2,500,000. Computed in 64 bits and capped on the next line.
    const uint64_t bytesPerSecond = uint64_t(largestFrame_) * rate / std::max<uint32_t>(scale, 1);
    Put32(b, uint32_t(std::min<uint64_t>(bytesPerSecond, UINT32_MAX)));
    Put32(b, 0); // padding granularity
    Put32(b, compatibilityIndex_ ? kHasIndex : 0);
    // Counts the first form's frames only; the stream header and "dmlh" below carry the count of
    // the whole movie.
    Put32(b, firstFrames);
    Put32(b, 0); // initial frames
    Put32(b, 1); // streams
    Put32(b, largestFrame_ + uint32_t(kChunkHeader));
    Put32(b, uint32_t(h.width));
    Put32(b, uint32_t(height));
    Zeros(b, 16);
    EndChunk(b, avih);

    const size_t strl = BeginChunk(b, RiffTag("LIST"), RiffTag("strl"));
    const size_t strh = BeginChunk(b, RiffTag("strh"));
    Put32(b, RiffTag("vids"));
    Put32(b, compressed_ ? kCompressionMjpg : 0);
    Put32(b, 0); // flags
    Put16(b, 0); // priority
    Put16(b, 0); // language
    Put32(b, 0); // initial frames
    Put32(b, scale);
    Put32(b, rate);
    Put32(b, 0); // start
    Put32(b, frames_);
    Put32(b, largestFrame_ + uint32_t(kChunkHeader));
    Put32(b, UINT32_MAX); // quality: the default
    Put32(b, 0);          // sample size: frames vary
    // The frame rectangle as left, top, right and bottom in 16 bits each, enough for the largest
    // side accepted.
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, uint16_t(h.width));
    Put16(b, uint16_t(height));
    EndChunk(b, strh);
    const size_t strf = BeginChunk(b, RiffTag("strf"));
    // The bitmap header with the masks of a bit-field layout.
    const size_t headerBytes = h.compression == kCompressionBitfields ? kBitmapHeaderBytes + 12 : kBitmapHeaderBytes;
    b.insert(b.end(), type_.formatBlock.begin() + kBitmapHeaderOffset,
        type_.formatBlock.begin() + ptrdiff_t(kBitmapHeaderOffset + headerBytes));
    EndChunk(b, strf);
    const size_t indx = BeginChunk(b, RiffTag("indx"));
    Put16(b, 4); // longs an entry
    b.push_back(0);
    b.push_back(kIndexOfIndexes);
    Put32(b, uint32_t(segments_.size()));
    Put32(b, compressed_ ? RiffTag("00dc") : RiffTag("00db"));
    Zeros(b, 12);
    // The whole table is written whatever the number of forms, 256 entries of 16 bytes or 4,096
    // bytes, so that the header keeps its length. A form that is not closed yet has no index bytes
    // and gets a zero entry.
    for (uint32_t i = 0; i < kSuperIndexEntries; ++i) {
        if (i < segments_.size() && segments_[i].indexBytes) {
            Put64(b, segments_[i].indexOffset);
            Put32(b, segments_[i].indexBytes);
            Put32(b, segments_[i].frames);
        } else {
            Zeros(b, kSuperIndexEntryBytes);
        }
    }
    EndChunk(b, indx);
    EndChunk(b, strl);

    const size_t odml = BeginChunk(b, RiffTag("LIST"), RiffTag("odml"));
    const size_t dmlh = BeginChunk(b, RiffTag("dmlh"));
    Put32(b, frames_);
    Zeros(b, kOdmlHeaderBytes - 4);
    EndChunk(b, dmlh);
    EndChunk(b, odml);
    EndChunk(b, hdrl);
    // The first form's size is written by EndSegment.
    Patch32(b, riff, 0);
    return b;
}

// Writes the start of a form up to its open movie list. The sizes go out as zero and EndSegment
// fills them in.
Result AviMux::BeginSegment(bool first) {
    Segment s;
    std::vector<uint8_t> b;
    if (first) {
        b = Header();
        s.riffOffset = 0;
    } else {
        s.riffOffset = end_;
        BeginChunk(b, RiffTag("RIFF"), RiffTag("AVIX"));
    }
    // Taken before the list header is appended, so it points at "LIST" itself; in an "AVIX" form
    // that is 12 bytes after the form's start.
    s.moviOffset = s.riffOffset + b.size();
    BeginChunk(b, RiffTag("LIST"), RiffTag("movi"));
    const Result r = WriteAt(s.riffOffset, b);
    if (Failed(r)) return r;
    // Recorded only once its bytes were accepted. Header relies on this too: on its first call the
    // list is still empty.
    segments_.push_back(s);
    segmentIndex_.clear();
    return kOk;
}

// Closes the last form and needs one to be open. The order matters: the index goes inside the
// movie list, then the list's size is fixed, then the old index follows outside the list, and last
// the size of the form, which covers them all.
Result AviMux::EndSegment() {
    Segment& s = segments_.back();
    // The form's standard index, inside its movie list.
    std::vector<uint8_t> b;
    const uint32_t id = compressed_ ? RiffTag("00dc") : RiffTag("00db");
    const size_t ix = BeginChunk(b, RiffTag("ix00"));
    // Two 32-bit values an entry, the offset and the size, as the loop below writes them.
    Put16(b, 2);
    b.push_back(0);
    b.push_back(kIndexOfChunks);
    Put32(b, uint32_t(segmentIndex_.size()));
    Put32(b, id);
    Put64(b, s.moviOffset);
    Put32(b, 0);
    for (const IndexEntry& e : segmentIndex_) {
        // Relative to the base offset written above, so 32 bits are enough even far into a long
        // movie, as long as the form itself stays below 4 GiB.
        Put32(b, uint32_t(e.offset - s.moviOffset));
        Put32(b, e.size); // every frame is a key frame: bit 31 clear
    }
    EndChunk(b, ix);
    // Noted before the write, because WriteAt moves end_ past the index. Header later copies these
    // three values into the super index.
    s.indexOffset = end_;
    s.indexBytes = uint32_t(b.size());
    s.frames = uint32_t(segmentIndex_.size());
    Result r = WriteAt(end_, b);
    if (Failed(r)) return r;
    const uint64_t moviEnd = end_;
    std::vector<uint8_t> size;
    Put32(size, uint32_t(moviEnd - s.moviOffset - kChunkHeader));
    r = WriteAt(s.moviOffset + 4, size);
    if (Failed(r)) return r;
    if (segments_.size() == 1 && compatibilityIndex_) {
        // The old index: offsets from the "movi" type, as readers of it expect.
        std::vector<uint8_t> old;
        const size_t idx1 = BeginChunk(old, RiffTag("idx1"));
        for (const IndexEntry& e : oldIndex_) {
            Put32(old, id);
            Put32(old, kKeyFrame);
            // Steps back from the data to the chunk's header and measures from the "movi" type:
            // the first frame's data lies 20 bytes after the list's start, so its offset is 20 - 8
            // - 8 = 4.
            Put32(old, uint32_t(e.offset - kChunkHeader - (s.moviOffset + kChunkHeader)));
            Put32(old, e.size);
        }
        EndChunk(old, idx1);
        r = WriteAt(end_, old);
        if (Failed(r)) return r;
    }
    size.clear();
    // end_ now includes the old index if there is one; the form's own id and size field are not
    // counted.
    Put32(size, uint32_t(end_ - s.riffOffset - kChunkHeader));
    return WriteAt(s.riffOffset + 4, size);
}

Result AviMux::WriteFrame(const MediaSample& sample) {
    // Leaves room for the chunk header and padding, so that the chunk's size fits in 32 bits.
    if (sample.data.size() > UINT32_MAX - 2 * kChunkHeader) return kErrInvalidArg;
    const uint32_t size = uint32_t(sample.data.size());
    const uint64_t chunkBytes = kChunkHeader + size + (size % 2);
    if (frames_ == 0) {
        firstStart_ = sample.start;
        // The first sample's own length sets the frame rate. Zero means unknown and leaves it to
        // the later samples.
        frameDuration_ = sample.stop > sample.start ? sample.stop - sample.start : 0;
    } else if (frameDuration_ <= 0 && sample.start > firstStart_) {
        // The mean spacing so far, used once a sample starts later than the first: with starts at
        // 0, 0 and 400,000 the third sample gives 400,000 / 2 = 200,000. The value is then kept.
        frameDuration_ = (sample.start - firstStart_) / frames_;
    }
    // What the form still needs after this frame: its standard index, and
    // the old index in the first form.
    const Segment& s = segments_.back();
    const uint64_t entries = segmentIndex_.size() + 1;
    // For the tenth frame this is 8 + 24 + 10 × 8 = 112 bytes, and the old index adds 8 + 10 × 16
    // = 168 more.
    uint64_t closing = kChunkHeader + kStdIndexHeader + entries * kStdIndexEntryBytes;
    if (segments_.size() == 1 && compatibilityIndex_) closing += kChunkHeader + entries * kOldIndexEntryBytes;
    // A form takes at least one frame whatever its size; without the first test, a frame larger
    // than the limit would leave an empty form behind.
    if (!segmentIndex_.empty() && end_ + chunkBytes + closing - s.riffOffset > riffLimit_) {
        if (segments_.size() >= kSuperIndexEntries) return kErrDiskFull; // the super index is full
        Result r = EndSegment();
        // Adding the new form may move the vector's storage, so `s` must not be used from here on.
        if (Succeeded(r)) r = BeginSegment(false);
        if (Failed(r)) return r;
    }
    chunk_.clear();
    Put32(chunk_, compressed_ ? RiffTag("00dc") : RiffTag("00db"));
    Put32(chunk_, size);
    chunk_.insert(chunk_.end(), sample.data.begin(), sample.data.end());
    if (size % 2) chunk_.push_back(0);
    // Read only now, since changing forms above moves the end of the file.
    const uint64_t at = end_;
    const Result r = WriteAt(at, chunk_);
    if (Failed(r)) return r;
    // The standard index points at the frame's data, past its 8-byte header; EndSegment takes the
    // header off again for the old index.
    segmentIndex_.push_back({at + kChunkHeader, size});
    if (segments_.size() == 1 && compatibilityIndex_) oldIndex_.push_back({at + kChunkHeader, size});
    largestFrame_ = std::max(largestFrame_, size);
    ++frames_;
    return kOk;
}

// Ends the movie without an end of stream, so the writer never commits it. With open_ cleared,
// later samples are refused and Finish does nothing. The caller holds the mutex.
void AviMux::Fail(Result r) {
    failed_ = true;
    open_ = false;
    NotifyEvent(EventCode::ErrorAbort, Code(r));
}

Result AviMux::Input::Receive(const MediaSample& sample) {
    std::lock_guard lock(mux_.mutex_);
    if (!mux_.open_) return kErrWrongState;
    // The file begins with the first frame rather than in Pause; a stream without frames gets its
    // header from Finish.
    if (mux_.segments_.empty()) {
        const Result r = mux_.BeginSegment(true);
        if (Failed(r)) {
            mux_.Fail(r);
            return r;
        }
    }
    const Result r = mux_.WriteFrame(sample);
    if (Failed(r)) mux_.Fail(r);
    return r;
}

void AviMux::Finish() {
    if (!open_) return;
    // Cleared before any work, so that a Stop after the end of the stream does not close the movie
    // twice.
    open_ = false;
    Result r = kOk;
    if (segments_.empty()) r = BeginSegment(true); // a movie without frames is still a movie file
    if (Succeeded(r)) r = EndSegment();
    // The header again, now with the counts, the rate and the indexes.
    if (Succeeded(r)) {
        // The first form's size as EndSegment wrote it stays: only the part
        // after it is written again.
        const std::vector<uint8_t> header = Header();
        r = WriteAt(kChunkHeader, std::span<const uint8_t>(header).subspan(kChunkHeader));
    }
    if (Failed(r)) {
        Fail(r);
        return;
    }
    // Reached only when every write succeeded; this is the signal on which the writer gives the
    // file its name.
    output_.DeliverEndOfStream();
}

void AviMux::Input::EndOfStream() {
    std::lock_guard lock(mux_.mutex_);
    mux_.Finish();
}

Result AviMux::Pause() {
    // Only a start from the stopped state begins a new movie; pausing a running one keeps its
    // forms and indexes. firstStart_ needs no reset, as the first frame sets it.
    if (State() == FilterState::Stopped) {
        std::lock_guard lock(mutex_);
        if (!input_.ConnectedTo() || !output_.ConnectedTo()) return kErrNotConnected;
        open_ = true;
        failed_ = false;
        end_ = 0;
        frames_ = 0;
        largestFrame_ = 0;
        frameDuration_ = 0;
        segments_.clear();
        segmentIndex_.clear();
        oldIndex_.clear();
    }
    SetState(FilterState::Paused);
    return kOk;
}

Result AviMux::Run(RefTime) {
    SetState(FilterState::Running);
    return kOk;
}

Result AviMux::Stop() {
    {
        std::lock_guard lock(mutex_);
        // Completes the movie even if the source never sent its end of stream. The lock is
        // released before the state changes.
        Finish();
    }
    SetState(FilterState::Stopped);
    return kOk;
}

// --- "File Writer" ---

FileWriter::FileWriter() = default;

// A stream that never ended leaves only a temporary file, which goes with the filter.
FileWriter::~FileWriter() {
    std::lock_guard lock(mutex_);
    Discard();
}

std::vector<Pin*> FileWriter::Pins() { return {&input_}; }

Result FileWriter::SetFileName(const std::string& path) {
    if (path.empty()) return kErrInvalidArg;
    if (State() != FilterState::Stopped) return kErrWrongState;
    path_ = path;
    return kOk;
}

Result FileWriter::SetMode(Mode mode) {
    if (State() != FilterState::Stopped) return kErrWrongState;
    mode_ = mode;
    return kOk;
}

Result FileWriter::LastResult() const {
    std::lock_guard lock(mutex_);
    return last_;
}

Result FileWriter::Input::CheckMediaType(const MediaType& type) {
    return type.major == MajorType::Stream ? kOk : kErrTypeNotAccepted;
}

void FileWriter::Input::BreakConnect() {
    std::lock_guard lock(writer_.mutex_);
    writer_.Discard();
}

// Prepares a temporary file and leaves the target as it is. Refusals that can be foreseen come
// here, before any frame is encoded. The caller holds the mutex and records a failure in last_.
Result FileWriter::Open() {
    Discard();
    error_ = kOk;
    last_ = kFalse;
    if (path_.empty()) return kErrInvalidArg;
    std::string target;
    if (!os::ResolvePath(path_, target)) return kErrPathNotFound;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        // Folders, devices and the like are refused; a target that does not exist yet skips these
        // checks.
        if (!S_ISREG(st.st_mode)) return kErrAccessDenied;
        if (mode_ == Mode::Keep) return kErrFileExists;
        // A file the player may not write is not replaced behind the player's back.
        if (::access(target.c_str(), W_OK) != 0) return ResultFromErrno(errno);
    }
    std::string folder(os::FolderPart(target));
    // A bare file name has no folder part and means the current folder.
    if (folder.empty()) folder = "./";
    // Cleared so that a failure which sets no errno is not reported with an older cause. Zero is
    // then mapped to kErrFail below, since ResultFromErrno would turn it into success.
    errno = 0;
    fd_ = os::CreateTempFileIn(folder, temp_);
    if (fd_ < 0) {
        temp_.clear();
        return errno ? ResultFromErrno(errno) : kErrFail;
    }
    return kOk;
}

// Drops the unfinished file. It may be called repeatedly, since the descriptor and the name are
// reset; Commit empties temp_ after the replacement so that the finished movie is not removed
// here.
void FileWriter::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

Result FileWriter::Commit() {
    if (fd_ < 0) return kErrWrongState;
    Result r = error_;
    // The data is synced before the file takes the target's name, so a crash around the
    // replacement should not leave that name on unwritten contents. The mode becomes 0644 whatever
    // a replaced file had.
    if (Succeeded(r) && (::fchmod(fd_, 0644) != 0 || ::fsync(fd_) != 0)) r = ResultFromErrno(errno);
    std::string target;
    if (Succeeded(r) && !os::ResolvePath(path_, target)) r = kErrPathNotFound;
    errno = 0;
    // Closed (and so unlocked) only once it has its name.
    if (Succeeded(r) && !os::ReplaceFile(temp_, target)) r = errno ? ResultFromErrno(errno) : kErrFail;
    if (Succeeded(r)) {
        ::close(fd_);
        fd_ = -1;
        temp_.clear();
    } else {
        Discard();
    }
    return r;
}

Result FileWriter::Input::Receive(const MediaSample& sample) {
    std::lock_guard lock(writer_.mutex_);
    // After a failed write the same error answers every later sample of this stream; without one,
    // the stream has ended or was never opened.
    if (writer_.fd_ < 0) return Failed(writer_.error_) ? writer_.error_ : kErrWrongState;
    if (sample.start < 0) return kErrInvalidArg;
    size_t done = 0;
    while (done < sample.data.size()) {
        // Writes at the sample's own offset, which lets the muxer go back to sizes and the header.
        // A write may take only part of the bytes, so the loop goes on from `done`.
        const ssize_t n = ::pwrite(
            writer_.fd_, sample.data.data() + done, sample.data.size() - done, off_t(sample.start) + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The movie cannot be finished: its temp file goes at once.
            writer_.error_ = n < 0 ? ResultFromErrno(errno) : kErrDiskFull;
            writer_.last_ = writer_.error_;
            writer_.Discard();
            return writer_.error_;
        }
        done += size_t(n);
    }
    return kOk;
}

void FileWriter::Input::EndOfStream() {
    std::lock_guard lock(writer_.mutex_);
    // With no file open, the stream has already failed or ended, and its result in last_ must
    // stand.
    if (writer_.fd_ < 0) return;
    writer_.last_ = writer_.Commit();
    if (Failed(writer_.last_)) writer_.NotifyEvent(EventCode::ErrorAbort, Code(writer_.last_));
}

Result FileWriter::Pause() {
    // A failed Open leaves the filter stopped, with the reason in last_. Going from running to
    // paused keeps the open file.
    if (State() == FilterState::Stopped) {
        std::lock_guard lock(mutex_);
        const Result r = Open();
        if (Failed(r)) {
            last_ = r;
            return r;
        }
    }
    SetState(FilterState::Paused);
    return kOk;
}

Result FileWriter::Run(RefTime) {
    SetState(FilterState::Running);
    return kOk;
}

Result FileWriter::Stop() {
    // The stream may still end after this (its mux closes the file when it
    // stops); an unfinished file goes at the next start or the disconnection.
    SetState(FilterState::Stopped);
    return kOk;
}

} // namespace media
