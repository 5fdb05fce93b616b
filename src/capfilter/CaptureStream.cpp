/*
 * Turns the filter's settings into RGB media types for negotiation, then runs the worker loop that
 * produces frames in the type agreed on. The settings are read from the filter under its state
 * lock, for each type query and again for each frame, so a moved origin or a new rate shows in the
 * next frame. Each pass of the loop gets an empty sample, waits for its turn on the channel, fills
 * the sample from the surface named in the payload, passes the turn back and then delivers. The
 * frame counter sets the timestamps and decides when the stream ends by itself.
 */
#include "capfilter/CaptureStream.h"

#include "capfilter/CaptureSourceFilter.h"
#include "platform/shell/SurfaceTable.h"
#include "shared/FrameChannel.h"

#include <array>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr char kPinName[] = "Out";
constexpr int32_t kOfferedCount = 5;
constexpr size_t kChannelNameBuffer = 260;
constexpr media::RefTime kUnitsPerSecond = 10'000'000;
// The stream ends when the counter reaches this value, so the counter cannot wrap to 0 and restart
// the timestamps.
constexpr uint32_t kLastCounterValue = 0xFFFFFFFFu;
constexpr uint32_t kBitmapHeaderSize = 40;

// Offered subtypes by position, after the preferred subtype.
struct OfferRow {
    const media::Guid* preferred;
    std::array<const media::Guid*, kOfferedCount> offered;
};
// A row is found by the filter's preferred subtype; without a matching row GetSubtypeAt fails with
// kErrUnexpected. The key of the last row is not itself offered: it gives the same list as RGB555.
const OfferRow kOfferTable[] = {
    {&MEDIASUBTYPE_RGB32,
        {&MEDIASUBTYPE_RGB32, &MEDIASUBTYPE_RGB24, &MEDIASUBTYPE_RGB555, &MEDIASUBTYPE_RGB565, &MEDIASUBTYPE_RGB8}},
    {&MEDIASUBTYPE_RGB24,
        {&MEDIASUBTYPE_RGB24, &MEDIASUBTYPE_RGB32, &MEDIASUBTYPE_RGB555, &MEDIASUBTYPE_RGB565, &MEDIASUBTYPE_RGB8}},
    {&MEDIASUBTYPE_RGB555,
        {&MEDIASUBTYPE_RGB555, &MEDIASUBTYPE_RGB24, &MEDIASUBTYPE_RGB32, &MEDIASUBTYPE_RGB565, &MEDIASUBTYPE_RGB8}},
    {&MEDIASUBTYPE_CaptureAuto,
        {&MEDIASUBTYPE_RGB555, &MEDIASUBTYPE_RGB24, &MEDIASUBTYPE_RGB32, &MEDIASUBTYPE_RGB565, &MEDIASUBTYPE_RGB8}},
};

// Ties a subtype to its bitmap header values and to the format the surface copy writes.
// GetMediaType writes these values and CheckMediaType demands them back, so both stay in step
// through LayoutOf.
struct SubtypeLayout {
    shell::DibFormat format;
    uint16_t bitCount;
    uint32_t compression;
    std::array<uint32_t, 3> masks; // for bit fields
};

// Returns false, with out untouched, for a subtype this pin cannot write. The refused subtypes are
// listed instead of using a default, so a compiler can warn when a new enumerator is not handled.
bool LayoutOf(media::Subtype subtype, SubtypeLayout& out) {
    switch (subtype) {
    case media::Subtype::RGB32: out = {shell::DibFormat::RGB32, 32, kCompressionRgb, {}}; return true;
    case media::Subtype::RGB24: out = {shell::DibFormat::RGB24, 24, kCompressionRgb, {}}; return true;
    case media::Subtype::RGB555:
        // Masks in the order red, green, blue, five bits each: bits 10 to 14, 5 to 9 and 0 to 4.
        // The top bit is unused.
        out = {shell::DibFormat::RGB555, 16, kCompressionBitfields, {0x7C00, 0x03E0, 0x001F}};
        return true;
    case media::Subtype::RGB565:
        // Green has six bits here, 5 to 10, which moves red up to bits 11 to 15.
        out = {shell::DibFormat::RGB565, 16, kCompressionBitfields, {0xF800, 0x07E0, 0x001F}};
        return true;
    case media::Subtype::RGB8: out = {shell::DibFormat::RGB8, 8, kCompressionRgb, {}}; return true;
    case media::Subtype::Unknown:
    case media::Subtype::ARGB32:
    case media::Subtype::MJPG: return false;
    }
    return false;
}

// Stores the value low byte first, whatever the host's byte order: 40 becomes 28 00 00 00 in hex.
// The caller must make sure that four bytes exist at the position.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
int64_t ImageBytes(int32_t width, int32_t height, int bitCount) {
    // The height is widened before it is negated, so even the lowest 32-bit value has a magnitude.
    // Top-down images, with a negative height, take as many bytes as bottom-up ones.
    const int64_t h = height < 0 ? -int64_t(height) : int64_t(height);
    return shell::DibStride(width, bitCount) * h;
}

// Keeps [origin, origin + size) inside [0, resolution): moved back when the
// overhang fits before the origin, else cut at 0.
void Clamp(int32_t& origin, int32_t& size, int32_t resolution) {
    // Summed in 64 bits, because origin plus size can exceed the 32-bit range.
    const int64_t excess = int64_t(origin) + size - resolution;
    if (excess <= 0) return;
    if (excess <= origin) {
        // With a resolution of 1920, origin 1800 and size 400 the excess is 280: the origin moves
        // to 1520 and the size stays.
        origin -= int32_t(excess);
    } else {
        // Wider than the resolution: the whole resolution.
        origin = 0;
        // With a resolution of 1920, origin 100 and size 2000 the excess of 180 is more than the
        // origin can give, so the result is origin 0 and size 1920.
        size = resolution;
    }
}

// UTF-16 to UTF-8; false for an unpaired surrogate.
bool Utf8Of(const char16_t* text, std::string& out) {
    out.clear();
    for (size_t i = 0; text[i]; ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            // Reading one unit ahead stays inside the string: at worst it is the terminator, which
            // the range test below refuses.
            const uint32_t low = text[i + 1];
            if (low < 0xDC00 || low > 0xDFFF) return false;
            // Joins the ten low bits of both halves: D83D DE00 gives 10000 + F400 + 200 = 1F600 in
            // hex, written below as F0 9F 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            // Steps over the low half; otherwise the next round would refuse it as unpaired.
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return true;
}

} // namespace

media::RefTime CaptureFrameDuration(int32_t rate) {
    // The division truncates: rate 30 gives 333,333 units, so thirty frames last 9,999,990 units.
    if (rate > 0) return kUnitsPerSecond / rate;
    // A rate of -2 means two seconds per frame, 20,000,000 units. Rate 0 also ends here and gives
    // a duration of 0.
    return -media::RefTime(rate) * kUnitsPerSecond;
}

CCaptureStream::CCaptureStream(media::Result* result, CCaptureSourceFilter& filter)
    : media::SourceStream(filter, kPinName), owner_(filter) {
    if (result) *result = media::kOk;
}

// The worker runs this class's loop on its members, so it has to end before they are destroyed.
CCaptureStream::~CCaptureStream() { Shutdown(); }

void CCaptureStream::Shutdown() { (void)Inactive(); }

// Uses out first for the preferred subtype and then overwrites it with the offer, so after
// kNoMoreItems it still holds the preferred one. With RGB24 preferred, position 1 gives RGB32 and
// position 5 is past the end. Takes no lock itself; GetMediaType calls it with the state lock
// held.
media::Result CCaptureStream::GetSubtypeAt(int32_t position, media::Guid* out) {
    if (position < 0) return media::kErrInvalidArg;
    if (!out) return media::kErrPointer;
    const media::Result r = owner_.GetSubtype(out);
    if (media::Failed(r)) return r;
    for (const OfferRow& row : kOfferTable) {
        if (*row.preferred != *out) continue;
        if (position >= kOfferedCount) return media::kNoMoreItems;
        *out = *row.offered[size_t(position)];
        return media::kOk;
    }
    return media::kErrUnexpected;
}

media::Result CCaptureStream::GetMediaType(int32_t position, media::MediaType& out) {
    std::lock_guard lock(owner_.StateLock());
    media::Guid subtypeId;
    media::Result r = GetSubtypeAt(position, &subtypeId);
    // Compared with kOk instead of tested with Failed, so that kNoMoreItems also leaves here,
    // before a type is built from the preferred subtype left in subtypeId.
    if (r != media::kOk) return r;
    int32_t size[2];
    r = owner_.GetOutputSize(size);
    if (media::Failed(r)) return r;
    SubtypeLayout layout;
    const media::Subtype subtype = SubtypeOfGuid(subtypeId);
    if (!LayoutOf(subtype, layout)) return media::kErrUnexpected;
    const int32_t width = size[0] < 0 ? -size[0] : size[0];
    // The offered height is positive, which in a bitmap header means rows stored bottom-up. A peer
    // may still ask for top-down rows, since CheckMediaType compares magnitudes.
    const int32_t height = size[1] < 0 ? -size[1] : size[1];
    const int64_t image = ImageBytes(width, height, layout.bitCount);
    // The header's image size and the sample size are unsigned 32-bit fields. DecideBufferSize
    // later applies the tighter limit of INT32_MAX.
    if (image > int64_t(UINT32_MAX)) return media::kErrInvalidArg;

    std::vector<uint8_t> block;
    try {
        // Zeroed so that fields not set below, and the colour space a subtype does not use, read
        // as 0. The size must cover the largest case, 256 palette entries of 4 bytes after
        // kColoursOffset.
        block.assign(kVideoInfoBytes, 0);
    } catch (const std::bad_alloc&) {
        return media::kErrOutOfMemory;
    }
    const size_t h = kBitmapHeaderOffset;
    Put32(block, h, kBitmapHeaderSize);
    Put32(block, h + 4, uint32_t(width));
    Put32(block, h + 8, uint32_t(height));
    Put16(block, h + 12, 1);
    Put16(block, h + 14, layout.bitCount);
    Put32(block, h + 16, layout.compression);
    Put32(block, h + 20, uint32_t(image));
    // Masks and palette share the same place after the header; no subtype has both.
    if (layout.compression == kCompressionBitfields)
        for (size_t i = 0; i < 3; ++i) Put32(block, kColoursOffset + 4 * i, layout.masks[i]);
    if (subtype == media::Subtype::RGB8) {
        Put32(block, h + 32, kPaletteColours);
        // The fixed palette of 8-bit copies, blue, green, red, 0 each.
        for (int i = 0; i < kPaletteColours; ++i)
            Put32(block, kColoursOffset + 4 * size_t(i), shell::FixedPaletteColour(i));
    }
    // Assigned only once nothing can fail any more, so a failed call leaves the caller's type as
    // it was.
    out = media::MediaType{};
    out.major = media::MajorType::Video;
    out.subtype = subtype;
    out.formatType = media::FormatType::BitmapInfo;
    out.formatBlock = std::move(block);
    out.temporalCompression = false;
    out.fixedSizeSamples = true;
    out.sampleSize = uint32_t(image);
    return media::kOk;
}

// Accepts each subtype that LayoutOf knows, whatever the filter prefers, as long as the size
// equals the current output size and the header describes exactly the layout that FillBuffer will
// write.
media::Result CCaptureStream::CheckMediaType(const media::MediaType& type) {
    SubtypeLayout layout;
    if (type.major != media::MajorType::Video || !type.fixedSizeSamples || !LayoutOf(type.subtype, layout))
        return media::kErrInvalidArg;
    std::lock_guard lock(owner_.StateLock());
    int32_t size[2];
    const media::Result r = owner_.GetOutputSize(size);
    if (media::Failed(r)) return r;
    // A whole block: a peer's type decides how the samples are written.
    if (type.formatType != media::FormatType::BitmapInfo || type.formatBlock.size() < kVideoInfoBytes)
        return media::kErrUnexpected;
    const BitmapHeader bh = ReadBitmapHeader(type.formatBlock);
    const int64_t absHeight = bh.height < 0 ? -int64_t(bh.height) : int64_t(bh.height);
    if (bh.width != size[0] || absHeight != (size[1] < 0 ? -int64_t(size[1]) : int64_t(size[1])))
        return media::kErrInvalidArg;
    if (bh.planes != 1 || bh.bitCount != layout.bitCount || bh.compression != layout.compression)
        return media::kErrInvalidArg;
    // The bit count cannot tell RGB555 from RGB565, as both have 16 bits, so the masks must match
    // the declared subtype.
    if (layout.compression == kCompressionBitfields)
        for (size_t i = 0; i < 3; ++i)
            if (media::ReadLe32(type.formatBlock, kColoursOffset + 4 * i) != layout.masks[i])
                return media::kErrInvalidArg;
    const int64_t image = ImageBytes(bh.width, bh.height, bh.bitCount);
    // For uncompressed bitmaps an image size of 0 is allowed and means that it follows from the
    // dimensions.
    if (bh.sizeImage != 0 && int64_t(bh.sizeImage) != image) return media::kErrInvalidArg;
    return media::kOk;
}

// Works from the connection's type, so that must be set before. Only the count and size are
// overwritten; other properties go to the allocator as the caller gave them.
media::Result CCaptureStream::DecideBufferSize(media::SampleAllocator* allocator, media::AllocatorProperties* request) {
    if (!allocator || !request) return media::kErrPointer;
    std::lock_guard lock(owner_.StateLock());
    const media::MediaType& type = ConnectionType();
    if (type.formatType != media::FormatType::BitmapInfo || type.formatBlock.size() < kColoursOffset)
        return media::kErrUnexpected;
    const BitmapHeader bh = ReadBitmapHeader(type.formatBlock);
    const int64_t image = ImageBytes(bh.width, bh.height, bh.bitCount);
    if (image <= 0 || image > INT32_MAX) return media::kErrFail;
    // One buffer is enough: the loop holds a single sample and releases it before it asks for the
    // next.
    request->buffers = 1;
    request->bufferSize = int32_t(image);
    media::AllocatorProperties granted;
    const media::Result r = allocator->SetProperties(*request, granted);
    if (media::Failed(r)) return r;
    // The allocator may grant something other than what was asked. A larger buffer is fine,
    // because FillBuffer writes only the image's bytes.
    if (granted.buffers != 1 || granted.bufferSize < image) return media::kErrFail;
    return media::kOk;
}

// The loop calls this while it holds the turn. The counter advances only at the very end, so a
// failed call uses up no frame number.
media::Result CCaptureStream::FillBuffer(media::StreamSample* sample, uint32_t surfaceToken) {
    if (!sample) return media::kErrPointer;
    // The token came through memory any process of the user can write: it
    // only ever names a surface of this process's table.
    shell::SurfaceDC surface;
    if (!shell::LookupSurface(surfaceToken, surface)) return media::kErrFail;
    int32_t origin[2], source[2], output[2], rate = 0;
    uint32_t maxFrames = 0;
    {
        // The lock covers just the reading of the settings; the slow copy works on these local
        // values and does not hold up other users of the lock.
        std::lock_guard lock(owner_.StateLock());
        media::Result r = owner_.GetSourceOrigin(origin);
        if (media::Succeeded(r)) r = owner_.GetSourceSize(source);
        if (media::Succeeded(r)) r = owner_.GetOutputSize(output);
        if (media::Succeeded(r)) r = owner_.GetFrameRate(&rate);
        if (media::Succeeded(r)) r = owner_.GetMaxFrames(&maxFrames);
        if (media::Failed(r)) return r;
    }
    // Only the local copy is fitted to the surface; the filter's own settings stay as they were
    // set.
    Clamp(origin[0], source[0], surface.HorzRes());
    Clamp(origin[1], source[1], surface.VertRes());

    // The connection's header says how the rows are written; it must still
    // match the output size, and the sample must hold the whole image.
    const media::MediaType& type = ConnectionType();
    SubtypeLayout layout;
    if (type.formatType != media::FormatType::BitmapInfo || type.formatBlock.size() < kColoursOffset ||
        !LayoutOf(type.subtype, layout))
        return media::kErrFail;
    const BitmapHeader bh = ReadBitmapHeader(type.formatBlock);
    const int32_t absHeight = bh.height < 0 ? -bh.height : bh.height;
    if (bh.width != output[0] || absHeight != (output[1] < 0 ? -output[1] : output[1]) ||
        bh.bitCount != layout.bitCount)
        return media::kErrFail;
    const int64_t image = ImageBytes(bh.width, bh.height, bh.bitCount);
    if (image <= 0 || int64_t(sample->buffer.size()) < image) return media::kErrFail;
    if (!shell::CopySurfaceToDib(surface, shell::SurfaceRect{origin[0], origin[1], source[0], source[1]}, bh.width,
            absHeight, layout.format, std::span<uint8_t>(sample->buffer.data(), size_t(image)), bh.height < 0))
        return media::kErrFail;

    const media::RefTime d = CaptureFrameDuration(rate);
    // Multiplied from the frame number instead of added up: at rate 25, frame 3 runs from
    // 1,200,000 to 1,600,000.
    const media::RefTime start = media::RefTime(frameCounter_) * d;
    const media::Result t = sample->SetTime(start, start + d);
    if (media::Failed(t)) return t;
    // An uncompressed frame depends on no earlier one, so decoding can start at any of them.
    sample->syncPoint = true;
    sample->dataLength = size_t(image);

    ++frameCounter_;
    // The frame is already complete at this point, so kFalse means deliver it and then end. With a
    // limit of 3 the third call returns kFalse; a limit of 0 means no limit.
    if (frameCounter_ == kLastCounterValue || (maxFrames != 0 && frameCounter_ >= maxFrames)) return media::kFalse;
    return media::kOk;
}

// Answers pending commands until none is left or a Stop appears, which gets no reply here. Pause
// and Run need no action, because the loop is already producing.
int CCaptureStream::HandleCommand() {
    media::StreamCommand command;
    while (CheckRequest(command)) {
        if (command == media::StreamCommand::Stop) return 1;
        Reply(command == media::StreamCommand::Pause || command == media::StreamCommand::Run ? media::kOk
                                                                                             : media::kErrUnexpected);
    }
    return 0;
}

// Each return after the channel was opened must pass through here.
void CCaptureStream::CloseChannelOnExit() {
    SharedChannelClose(channel_);
    channel_ = nullptr;
}

// Returns kFalse when a command, a failed start or a wait result of 1 ended the run, kOk after the
// last frame or a refused delivery, and a failure code otherwise.
media::Result CCaptureStream::DoBufferProcessingLoop() {
    char16_t name[kChannelNameBuffer];
    {
        std::lock_guard lock(owner_.StateLock());
        const media::Result r = owner_.GetChannelName(name, int32_t(kChannelNameBuffer));
        if (media::Failed(r)) return r;
    }
    std::string suffix;
    if (!Utf8Of(name, suffix)) return media::kErrFail;
    channel_ = SharedChannelOpenExisting(suffix, kFramePayloadSize);
    if (!channel_) return media::kErrFail;
    if (media::Failed(OnThreadStartPlay())) {
        CloseChannelOnExit();
        return media::kFalse;
    }
    // Each run starts its timestamps at 0 again.
    frameCounter_ = 0;
    if (HandleCommand()) {
        CloseChannelOnExit();
        return media::kFalse;
    }
    for (;;) {
        media::StreamSample* sample = nullptr;
        if (media::Failed(GetDeliveryBuffer(sample))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            // The sample is fetched before the wait, so the turn, once gained, is held only for
            // the copy and the program is not kept waiting for a free buffer.
            const uint32_t woke = SharedChannelWaitTurn(channel_, kChannelTurnWaitMs);
            if (woke == 0) {
                uint32_t token = 0;
                // Read once into a local, so a later write to the shared payload cannot change the
                // token between lookup and use.
                std::memcpy(&token, channel_->Payload(), sizeof token);
                const media::Result filled = FillBuffer(sample, token);
                // The program waits for its turn whatever the copy gave.
                (void)SharedChannelPassTurn(channel_);
                if (filled == media::kOk) {
                    const media::Result delivered = DeliverSample(*sample);
                    ReleaseSample(sample);
                    // A refused delivery ends the run without an end of stream or an error event.
                    if (media::Failed(delivered)) {
                        CloseChannelOnExit();
                        return media::kOk;
                    }
                } else if (filled == media::kFalse) {
                    (void)DeliverSample(*sample); // the last frame; the stream ends anyway
                    ReleaseSample(sample);
                    DeliverEndOfStream();
                    CloseChannelOnExit();
                    return media::kOk;
                } else {
                    ReleaseSample(sample);
                    DeliverEndOfStream();
                    NotifyEvent(media::EventCode::ErrorAbort, media::Code(filled));
                    CloseChannelOnExit();
                    return filled;
                }
            } else {
                // No frame was made. The sample must go back all the same, since the allocator has
                // just one buffer and the next pass needs it.
                ReleaseSample(sample);
                if (woke == 1) {
                    DeliverEndOfStream();
                    CloseChannelOnExit();
                    return media::kFalse;
                }
                if (woke != kChannelWaitTimeout) {
                    DeliverEndOfStream();
                    NotifyEvent(media::EventCode::ErrorAbort, media::Code(media::kErrFail));
                    CloseChannelOnExit();
                    return media::kErrFail;
                }
                // After a timeout the loop goes on to look at its commands and then tries again.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        if (HandleCommand()) {
            CloseChannelOnExit();
            return media::kFalse;
        }
    }
}
