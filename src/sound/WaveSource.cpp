/*
 * Finds the format and the sample data of a RIFF WAVE image in memory and hands the data out as a
 * stream of bytes. Open has FindWaveImageChunks locate the two chunk bodies and keeps pointers
 * into the caller's image, so the samples are not copied until Read. A non-null data_ marks an
 * open source, which the other calls test through IsOpen. The single-field getters at the end rest
 * on GetFormatFields alone, so they work for other kinds of source too.
 */
#include "sound/WaveSource.h"

#include "platform/os/ByteIO.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr std::uint32_t kChunkHeaderSize = 8;
// "RIFF", its length, "WAVE".
constexpr std::uint32_t kRiffHeaderSize = 12;
constexpr std::uint32_t kFormTypeOffset = 8;

// The array type takes four characters plus the NUL, and the four are compared. The size test
// comes first, so an id cut off by the end of the image is a mismatch and not a read past it.
bool IdIs(std::span<const std::uint8_t> bytes, std::size_t offset, const char (&id)[5]) {
    return bytes.size() >= offset + 4 && std::memcmp(bytes.data() + offset, id, 4) == 0;
}

} // namespace

bool HasUsableWaveFormat(const audio::WaveFormat& format) {
    return format.channels != 0 && format.blockAlign != 0 && format.samplesPerSec != 0;
}

void ReadWaveFormat(std::span<const std::uint8_t> body, WaveFormatCopy& out) {
    os::ByteReader reader(body);
    audio::WaveFormat format;
    format.formatTag = reader.u16();
    format.channels = reader.u16();
    format.samplesPerSec = reader.u32();
    format.avgBytesPerSec = reader.u32();
    format.blockAlign = reader.u16();
    format.bitsPerSample = reader.u16();
    format.extraSize = 0;
    out.extra.clear();
    // A 16-byte PCM body has no extra-size field; what follows it in the
    // image is the next chunk, not a count.
    if (format.formatTag != audio::kFormatPcm && body.size() >= audio::kWaveFormatRecordSize) {
        const std::uint16_t declared = reader.u16();
        const std::size_t held = body.size() - audio::kWaveFormatRecordSize;
        // A declared count larger than the body is cut, and extraSize gets the cut count so that
        // it matches `extra`. A 20-byte body declaring 22 holds 2 bytes behind the 18-byte record,
        // so both end up at 2.
        const std::size_t count = std::min<std::size_t>(declared, held);
        const auto bytes = body.subspan(audio::kWaveFormatRecordSize, count);
        out.extra.assign(bytes.begin(), bytes.end());
        format.extraSize = static_cast<std::uint16_t>(count);
    }
    out.format = format;
}

audio::Result FindWaveImageChunks(std::span<const std::uint8_t> image, WaveImageChunks& chunks) {
    if (image.size() <= kRiffHeaderSize || !IdIs(image, 0, "RIFF") || !IdIs(image, kFormTypeOffset, "WAVE")) {
        return audio::kErrInvalidArg;
    }
    std::span<const std::uint8_t> format;
    bool haveFormat = false;
    // 64 bits wide, because a chunk length near 4 GiB added to a 32-bit offset would wrap and send
    // the walk backwards.
    std::uint64_t offset = kRiffHeaderSize;
    // Every step moves at least 8 bytes on, so the walk ends.
    while (offset + kChunkHeaderSize <= image.size()) {
        os::ByteReader header(image.subspan(static_cast<std::size_t>(offset), kChunkHeaderSize));
        header.skip(4);
        const std::uint32_t length = header.u32();
        const std::uint64_t bodyStart = offset + kChunkHeaderSize;
        const std::uint64_t left = image.size() - bodyStart;
        const auto body = image.subspan(
            static_cast<std::size_t>(bodyStart), static_cast<std::size_t>(std::min<std::uint64_t>(length, left)));
        if (IdIs(image, static_cast<std::size_t>(offset), "fmt ")) {
            format = body;
            haveFormat = true;
        } else if (IdIs(image, static_cast<std::size_t>(offset), "data")) {
            // The walk ends at the first "data" chunk, so a "fmt " chunk must have been met by
            // now. `chunks` is written only after both tests pass.
            if (!haveFormat || format.size() < kWaveFormatFieldsSize) return audio::kErrInvalidArg;
            WaveFormatCopy fields;
            ReadWaveFormat(format, fields);
            if (!HasUsableWaveFormat(fields.format)) return audio::kErrInvalidArg;
            chunks.format = format;
            chunks.data = body;
            return audio::kOk;
        }
        // Uses the declared length, not the cut one: a chunk claiming more than is left puts the
        // offset past the end and stops the walk. A 5-byte body at 20 is followed by a pad byte,
        // so the next header is at 26.
        offset = bodyStart + length + (length & 1u);
    }
    return audio::kErrInvalidArg;
}

audio::Result CBankWaveSource::Open(const void* image, std::uint32_t length) {
    (void)Close();
    if (!image) return audio::kErrInvalidArg;
    WaveImageChunks chunks;
    const audio::Result found =
        FindWaveImageChunks(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(image), length), chunks);
    if (audio::Failed(found)) return found;
    WaveFormatCopy fields;
    ReadWaveFormat(chunks.format, fields);
    format_ = chunks.format;
    data_ = chunks.data.data();
    // The narrowing loses nothing, as the body lies inside an image whose length is itself 32
    // bits. An empty body still leaves data_ non-null: the source is open but has nothing to read.
    size_ = static_cast<std::uint32_t>(chunks.data.size());
    position_ = 0;
    fields_ = fields.format;
    return audio::kOk;
}

audio::Result CBankWaveSource::Close() {
    const bool wasOpen = data_ != nullptr;
    format_ = {};
    data_ = nullptr;
    size_ = 0;
    position_ = 0;
    fields_ = {};
    return wasOpen ? audio::kOk : audio::kFalse;
}

audio::Result CBankWaveSource::IsOpen() { return data_ ? audio::kOk : audio::kErrNotInitialized; }

audio::Result CBankWaveSource::CheckOpen() { return IsOpen(); }

audio::Result CBankWaveSource::Read(void* destination, std::uint32_t count, std::uint32_t* bytesRead) {
    if (const audio::Result open = IsOpen(); audio::Failed(open)) return open;
    // position_ is never above size_, so the subtraction cannot wrap. With size 10 and position 8,
    // a request for 4 copies 2 and returns kFalse, and so does a request for exactly 2.
    const std::uint32_t n = std::min(count, size_ - position_);
    if (n) std::memcpy(destination, data_ + position_, n);
    position_ += n;
    if (bytesRead) *bytesRead = n;
    return position_ >= size_ ? audio::kFalse : audio::kOk;
}

audio::Result CBankWaveSource::SetPosition(std::uint32_t offset) {
    if (const audio::Result open = IsOpen(); audio::Failed(open)) return open;
    // The end itself is refused, although Read can leave position_ there; with empty data even
    // offset 0 fails.
    if (offset >= size_) return audio::kErrInvalidArg;
    position_ = offset;
    return audio::kOk;
}

audio::Result CBankWaveSource::GetPosition(std::uint32_t& offset) {
    if (const audio::Result open = IsOpen(); audio::Failed(open)) return open;
    offset = position_;
    return audio::kOk;
}

audio::Result CBankWaveSource::GetSize(std::uint32_t& size) {
    if (const audio::Result open = IsOpen(); audio::Failed(open)) return open;
    size = size_;
    return audio::kOk;
}

audio::Result CBankWaveSource::GetFormatFields(audio::WaveFormat& fields) {
    if (const audio::Result open = IsOpen(); audio::Failed(open)) return open;
    fields = fields_;
    return audio::kOk;
}

audio::Result CBankWaveSource::GetFormat(WaveFormatCopy& format) {
    if (const audio::Result open = IsOpen(); audio::Failed(open)) return open;
    try {
        // Parsed again from the image, as Open caches only the fixed fields. Copying the extra
        // bytes can allocate, and a failure there becomes a result code instead of an exception.
        ReadWaveFormat(format_, format);
    } catch (const std::bad_alloc&) {
        return audio::kErrOutOfMemory;
    }
    return audio::kOk;
}

audio::Result CBankWaveSource::Clone(std::unique_ptr<CWaveSource>& out) {
    if (const audio::Result open = IsOpen(); audio::Failed(open)) return open;
    auto copy = std::unique_ptr<CBankWaveSource>(new (std::nothrow) CBankWaveSource);
    if (!copy) return audio::kErrOutOfMemory;
    copy->format_ = format_;
    copy->data_ = data_;
    copy->size_ = size_;
    copy->fields_ = fields_;
    out = std::move(copy);
    return audio::kOk;
}

// --- the format's fields, one at a time ---

namespace {

// Fetches all the fixed fields and picks one by member pointer; `out` keeps its value on failure.
template<class Field>
audio::Result ReadFormatField(CWaveSource& source, Field audio::WaveFormat::*member, Field& out) {
    audio::WaveFormat fields;
    const audio::Result r = source.GetFormatFields(fields);
    if (audio::Failed(r)) return r;
    out = fields.*member;
    return r;
}

} // namespace

audio::Result CWaveSource::GetFormatTag(std::uint16_t& tag) {
    return ReadFormatField(*this, &audio::WaveFormat::formatTag, tag);
}
audio::Result CWaveSource::GetChannels(std::uint16_t& channels) {
    return ReadFormatField(*this, &audio::WaveFormat::channels, channels);
}
audio::Result CWaveSource::GetSampleRate(std::uint32_t& rate) {
    return ReadFormatField(*this, &audio::WaveFormat::samplesPerSec, rate);
}
audio::Result CWaveSource::GetAvgBytesPerSec(std::uint32_t& bytesPerSec) {
    return ReadFormatField(*this, &audio::WaveFormat::avgBytesPerSec, bytesPerSec);
}
audio::Result CWaveSource::GetBlockAlign(std::uint16_t& blockAlign) {
    return ReadFormatField(*this, &audio::WaveFormat::blockAlign, blockAlign);
}
audio::Result CWaveSource::GetBitsPerSample(std::uint16_t& bits) {
    return ReadFormatField(*this, &audio::WaveFormat::bitsPerSample, bits);
}
