/*
 * Walks the chunks of a RIFF WAVE file with reads at explicit offsets and serves the bytes of its
 * data chunk in order. Opening works on locals and moves them into the source only after its
 * checks have passed, so a failed open leaves the source closed. After that a read starts at the
 * data's file offset plus the current position, and the position stays within the data size. The
 * named variant also keeps the path, which lets it open a second, independent reader on the same
 * file.
 */
#include "sound/RiffWaveSource.h"

#include "platform/os/ByteIO.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <unistd.h>

namespace {

constexpr std::uint32_t kChunkHeaderSize = 8;
constexpr std::uint32_t kRiffHeaderSize = 12;
constexpr std::uint32_t kFormTypeSize = 4;
// Caps the memory taken for a format body, whatever length the chunk header claims.
constexpr std::uint32_t kLargestFormatRecord = audio::kWaveFormatRecordSize + 0xFFFF;

// Reads exactly `count` bytes at `offset`; false on an error or at the end.
bool ReadAt(const os::FileHandle& file, std::uint64_t offset, void* out, std::size_t count) {
    auto* bytes = static_cast<std::uint8_t*>(out);
    while (count) {
        // A read may return fewer bytes than asked for, so the loop goes on from where it stopped.
        // The offset is passed in, so the descriptor's own file position is neither used nor
        // moved.
        const ssize_t n = ::pread(file.Get(), bytes, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        offset += static_cast<std::uint64_t>(n);
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

// The length is the one the chunk header claims. It can run past the form or the file, so callers
// must cut it.
struct Chunk {
    std::uint64_t bodyStart = 0;
    std::uint32_t length = 0;
};

// Finds the first chunk with `id` among the chunks from `begin` to `end`
// (the RIFF form's body, bounded by the file).
bool FindChunk(const os::FileHandle& file, std::uint64_t begin, std::uint64_t end, const char (&id)[5], Chunk& out) {
    std::uint64_t offset = begin;
    while (offset + kChunkHeaderSize <= end) {
        std::uint8_t header[kChunkHeaderSize];
        if (!ReadAt(file, offset, header, sizeof header)) return false;
        os::ByteReader reader(header, sizeof header);
        reader.skip(4);
        const std::uint32_t length = reader.u32();
        if (std::memcmp(header, id, 4) == 0) {
            out.bodyStart = offset + kChunkHeaderSize;
            out.length = length;
            return true;
        }
        // Chunk bodies are padded to an even length that the header does not count: a chunk at 12
        // with length 5 puts the next one at 12 + 8 + 5 + 1 = 26. The 64-bit sum keeps a huge
        // length from wrapping, so the offset grows each time and the loop ends.
        offset += kChunkHeaderSize + std::uint64_t(length) + (length & 1u);
    }
    return false;
}

} // namespace

audio::Result CRiffWaveSource::Open(std::string_view path) {
    (void)CloseFile();
    os::FileHandle file;
    if (!os::OpenFileForReading(path, file)) return audio::kErrInvalidArg;
    return OpenDescriptor(file, false);
}

audio::Result CRiffWaveSource::OpenDescriptor(os::FileHandle& file, bool formatFirst) {
    (void)CloseFile();
    std::uint64_t fileSize = 0;
    if (!file.IsValid() || !os::GetFileSize(file, fileSize)) return audio::kErrInvalidArg;

    std::uint8_t header[kRiffHeaderSize];
    if (fileSize < kRiffHeaderSize || !ReadAt(file, 0, header, sizeof header)) return audio::kErrFail;
    os::ByteReader riff(header, sizeof header);
    riff.skip(4);
    const std::uint32_t riffLength = riff.u32();
    if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0) return audio::kErrFail;
    // The form's chunks lie behind the form type, inside the form and the file.
    const std::uint64_t formStart = kChunkHeaderSize + kFormTypeSize;
    // The RIFF length does not count its own 8-byte header: length 36 in a 44-byte file ends the
    // form at 44, in a 40-byte file at 40. A length below 4 ends it before the first chunk, and
    // the search finds nothing.
    const std::uint64_t formEnd = std::min<std::uint64_t>(kChunkHeaderSize + std::uint64_t(riffLength), fileSize);

    Chunk fmt;
    if (!FindChunk(file, formStart, formEnd, "fmt ", fmt) || fmt.length < kWaveFormatFieldsSize) return audio::kErrFail;
    // The body as far as the form holds it, and no further than the largest
    // format record (its extra size is 16 bits).
    const std::uint64_t fmtHeld =
        std::min<std::uint64_t>(std::min<std::uint64_t>(fmt.length, formEnd - fmt.bodyStart), kLargestFormatRecord);
    // Checked again because a chunk may claim enough bytes while the form ends before them. The
    // subtraction above cannot wrap, as FindChunk accepts only headers that end within the form.
    if (fmtHeld < kWaveFormatFieldsSize) return audio::kErrFail;
    std::vector<std::uint8_t> body;
    try {
        body.resize(static_cast<std::size_t>(fmtHeld));
    } catch (const std::bad_alloc&) {
        return audio::kErrOutOfMemory;
    }
    if (!ReadAt(file, fmt.bodyStart, body.data(), body.size())) return audio::kErrFail;
    WaveFormatCopy format;
    ReadWaveFormat(body, format);
    if (!HasUsableWaveFormat(format.format)) return audio::kErrInvalidArg;

    Chunk data;
    // The search starts over from the first chunk, so the data may lie before the format.
    if (!FindChunk(file, formStart, formEnd, "data", data)) return audio::kErrFail;
    if (formatFirst && data.bodyStart < fmt.bodyStart) return audio::kErrFail;
    file_ = std::move(file);
    format_ = std::move(format);
    start_ = data.bodyStart;
    // Cut to the file, not to the form: data at 44 claiming 1000 bytes in a 500-byte file gives
    // 456.
    size_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(data.length, fileSize - data.bodyStart));
    position_ = 0;
    return audio::kOk;
}

audio::Result CRiffWaveSource::CloseFile() {
    // Noted before the handle closes; the fields are reset in either case.
    const bool wasOpen = file_.IsValid();
    (void)file_.Close();
    format_ = {};
    size_ = 0;
    start_ = 0;
    position_ = 0;
    return wasOpen ? audio::kOk : audio::kFalse;
}

audio::Result CRiffWaveSource::Close() { return CloseFile(); }

audio::Result CRiffWaveSource::IsOpen() { return file_.IsValid() ? audio::kOk : audio::kErrNotInitialized; }

audio::Result CRiffWaveSource::CheckOpen() {
    if (const audio::Result open = IsOpen(); audio::Failed(open)) return open;
    return audio::kErrFail;
}

audio::Result CRiffWaveSource::Clone(std::unique_ptr<CWaveSource>&) {
    if (const audio::Result open = IsOpen(); audio::Failed(open)) return open;
    return audio::kErrNotImplemented;
}

audio::Result CRiffWaveSource::Read(void* destination, std::uint32_t count, std::uint32_t* bytesRead) {
    if (const audio::Result open = IsOpen(); audio::Failed(open)) return open;
    // Cannot wrap, since the position never passes the size. With size 100 and position 90, a
    // request for 32 bytes becomes 10.
    const std::uint32_t wanted = std::min(count, size_ - position_);
    auto* out = static_cast<std::uint8_t*>(destination);
    std::uint32_t done = 0;
    while (done < wanted) {
        const ssize_t n = ::pread(file_.Get(), out + done, wanted - done, static_cast<off_t>(start_ + position_));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Bytes read before the error are reported, and the position already stands behind
            // them.
            if (bytesRead) *bytesRead = done;
            return audio::kErrFail;
        }
        if (n == 0) {
            // The file became shorter than it was at Open: its end is the
            // end of the data.
            position_ = size_;
            break;
        }
        done += static_cast<std::uint32_t>(n);
        position_ += static_cast<std::uint32_t>(n);
    }
    if (bytesRead) *bytesRead = done;
    // The read that reaches the end already returns kFalse, so kFalse can come with bytes; callers
    // must look at the count too.
    return position_ >= size_ ? audio::kFalse : audio::kOk;
}

audio::Result CRiffWaveSource::SetPosition(std::uint32_t offset) {
    if (const audio::Result open = IsOpen(); audio::Failed(open)) return open;
    // The end itself is refused, so with an empty data chunk even offset 0 fails.
    if (offset >= size_) return audio::kErrInvalidArg;
    position_ = offset;
    return audio::kOk;
}

audio::Result CRiffWaveSource::GetPosition(std::uint32_t& offset) {
    if (const audio::Result open = IsOpen(); audio::Failed(open)) return open;
    offset = position_;
    return audio::kOk;
}

audio::Result CRiffWaveSource::GetSize(std::uint32_t& size) {
    if (const audio::Result open = IsOpen(); audio::Failed(open)) return open;
    size = size_;
    return audio::kOk;
}

audio::Result CRiffWaveSource::GetFormatFields(audio::WaveFormat& fields) {
    if (const audio::Result open = IsOpen(); audio::Failed(open)) return open;
    fields = format_.format;
    return audio::kOk;
}

audio::Result CRiffWaveSource::GetFormat(WaveFormatCopy& format) {
    if (const audio::Result open = IsOpen(); audio::Failed(open)) return open;
    try {
        format = format_;
    } catch (const std::bad_alloc&) {
        return audio::kErrOutOfMemory;
    }
    return audio::kOk;
}

// --- CNamedRiffWaveSource ---

audio::Result CNamedRiffWaveSource::Open(std::string_view path) {
    // Cleared first so that a failed open does not leave the former name behind.
    path_.clear();
    const audio::Result opened = CRiffWaveSource::Open(path);
    if (audio::Succeeded(opened)) path_ = path;
    return opened;
}

audio::Result CNamedRiffWaveSource::Close() {
    path_.clear();
    return CRiffWaveSource::Close();
}

// Answers from the open descriptor alone; the path is tried only in Clone.
audio::Result CNamedRiffWaveSource::CheckOpen() { return IsOpen(); }

audio::Result CNamedRiffWaveSource::Clone(std::unique_ptr<CWaveSource>& out) {
    if (const audio::Result open = IsOpen(); audio::Failed(open)) return open;
    auto copy = std::unique_ptr<CNamedRiffWaveSource>(new (std::nothrow) CNamedRiffWaveSource);
    if (!copy) return audio::kErrOutOfMemory;
    // The new reader has its own descriptor and starts at offset 0, wherever this one stands. The
    // caller's pointer is replaced only on success.
    const audio::Result opened = copy->Open(path_);
    if (audio::Failed(opened)) return opened;
    out = std::move(copy);
    return audio::kOk;
}
