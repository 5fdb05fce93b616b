#include "text/ZFile.h"

#include "platform/os/FileBytes.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <utility>

// A write-back that fails here has no one to tell; callers that care close
// the file themselves first.
CZFile::~CZFile() { (void)Close(); }

int CZFile::Open(const std::string& path, unsigned mode) {
    path_ = path;
    mode_ = mode;
    switch (mode & 0xF) {
    case 0: writeBack_ = 0; return TransferFile(path, 0);
    case 1: writeBack_ = 1; return 1;
    case 2: writeBack_ = 1; return TransferFile(path, 0);
    default: return 0;
    }
}

int CZFile::Close() {
    int result = 1;
    const unsigned mode = mode_ & 0xF;
    if (writeBack_ && hasBuffer_ && (mode == 1 || mode == 2)) {
        Seek(0, 0);
        result = TransferFile(path_, 1);
    }
    path_.clear();
    mode_ = 0;
    writeBack_ = 0;
    contents_.clear();
    contents_.shrink_to_fit();
    position_ = 0;
    hasBuffer_ = false;
    return result;
}

int CZFile::TransferFile(const std::string& path, int write) {
    if (path.empty()) return 0;
    if (write) {
        std::vector<std::uint8_t> disk;
        if (!Transfer(disk, 1)) return 0;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) return 0;
        out.write(reinterpret_cast<const char*>(disk.data()), std::streamsize(disk.size()));
        out.flush();
        return out ? 1 : 0;
    }
    // No stream that inflates to at most the limit is longer than zlib's
    // bound for that many bytes: a longer file is refused unread.
    const std::uint64_t maxDisk = compressBound(uLong(std::min<std::uint64_t>(inflateLimit_, kMaxDiskBytes)));
    std::vector<std::uint8_t> disk;
    const os::FileReadResult read = os::ReadRegularFile(path, maxDisk, disk);
    if (read != os::FileReadResult::Ok) {
        if (read == os::FileReadResult::TooLarge) zMessage_ = "file too large";
        return 0;
    }
    return Transfer(disk, 0);
}

int CZFile::Transfer(std::vector<std::uint8_t>& diskBytes, int write) {
    if (write) return Compress(diskBytes) == Z_OK ? 1 : 0;
    if (Decompress(diskBytes) != Z_OK) return 0;
    Seek(0, 0);
    return 1;
}

int CZFile::Decompress(std::span<const std::uint8_t> diskBytes) {
    contents_.clear();
    position_ = 0;
    zMessage_.clear();

    z_stream stream{};
    zResult_ = inflateInit(&stream);
    if (zResult_ != Z_OK) {
        zMessage_ = stream.msg ? stream.msg : "inflateInit failed";
        return zResult_;
    }
    // zlib counts input in 32-bit units; a larger file is not a text file.
    if (diskBytes.size() > std::numeric_limits<uInt>::max()) {
        inflateEnd(&stream);
        zMessage_ = "file too large";
        return zResult_ = Z_DATA_ERROR;
    }
    stream.next_in = const_cast<Bytef*>(diskBytes.data());
    stream.avail_in = uInt(diskBytes.size());

    // Each chunk is inflated straight onto the end of the output. Once the
    // stream has given output (its header was good), room is made for the
    // whole output up to the limit (a language file's image has a known
    // size), so that nothing more is copied as it grows; above a megabyte it
    // grows as it comes. A stream refused at its start costs one chunk, not
    // the whole reservation. The output is made in a buffer this thread
    // keeps between calls, so that streams refused late (a bad checksum
    // after the whole image) do not make and free that room each time; a
    // good stream's buffer is handed to the contents.
    thread_local std::vector<std::uint8_t> scratch;
    std::vector<std::uint8_t>& out = scratch;
    out.clear();
    std::size_t filled = 0;
    bool reserved = false;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        if (filled > 0 && !reserved) {
            out.reserve(std::min(inflateLimit_, kReservedOutputBytes));
            reserved = true;
        }
        out.resize(filled + kChunkBytes);
        stream.next_out = out.data() + filled;
        stream.avail_out = kChunkBytes;
        result = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = kChunkBytes - stream.avail_out;
        if (result != Z_OK && result != Z_STREAM_END) {
            // Z_BUF_ERROR here means the input ran out before the end mark.
            zMessage_ = stream.msg ? stream.msg : (result == Z_BUF_ERROR ? "stream ends early" : "inflate failed");
            if (result == Z_BUF_ERROR) result = Z_DATA_ERROR;
            break;
        }
        if (filled + produced > inflateLimit_) {
            zMessage_ = "inflated data exceed the limit";
            result = Z_DATA_ERROR;
            break;
        }
        filled += produced;
        if (result == Z_OK && produced == 0 && stream.avail_in == 0) {
            zMessage_ = "stream ends early";
            result = Z_DATA_ERROR;
            break;
        }
    }
    out.resize(filled);
    if (result == Z_STREAM_END && stream.avail_in != 0) {
        zMessage_ = "bytes after the end of the stream";
        result = Z_DATA_ERROR;
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END) {
        // Room beyond what a decompression takes before its output is not
        // kept for the next.
        if (out.capacity() > kReservedOutputBytes) std::vector<std::uint8_t>().swap(out);
        return zResult_ = result;
    }
    // The contents take the buffer and the thread keeps none: what the
    // contents held before is freed, not kept for the next call.
    contents_ = std::exchange(out, {});
    hasBuffer_ = true;
    return zResult_ = Z_OK;
}

int CZFile::Compress(std::vector<std::uint8_t>& diskBytes) {
    diskBytes.clear();
    zMessage_.clear();
    z_stream stream{};
    zResult_ = deflateInit(&stream, Z_DEFAULT_COMPRESSION);
    if (zResult_ != Z_OK) {
        zMessage_ = stream.msg ? stream.msg : "deflateInit failed";
        return zResult_;
    }
    if (contents_.size() > std::numeric_limits<uInt>::max()) {
        deflateEnd(&stream);
        zMessage_ = "contents too large";
        return zResult_ = Z_BUF_ERROR;
    }
    stream.next_in = contents_.data();
    stream.avail_in = uInt(contents_.size());
    std::uint8_t chunk[kChunkBytes];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = kChunkBytes;
        result = deflate(&stream, Z_FINISH);
        diskBytes.insert(diskBytes.end(), chunk, chunk + (kChunkBytes - stream.avail_out));
    }
    if (result != Z_STREAM_END && stream.msg) zMessage_ = stream.msg;
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        diskBytes.clear();
        return zResult_ = result;
    }
    return zResult_ = Z_OK;
}

void CZFile::Attach(std::vector<std::uint8_t> buffer, unsigned growBytes) {
    contents_ = std::move(buffer);
    position_ = 0;
    growBytes_ = growBytes;
    hasBuffer_ = true;
    writeBack_ = 0;
}

std::vector<std::uint8_t> CZFile::Detach() {
    std::vector<std::uint8_t> buffer = std::move(contents_);
    contents_.clear();
    position_ = 0;
    hasBuffer_ = false;
    writeBack_ = 0;
    return buffer;
}

std::size_t CZFile::Read(void* out, std::size_t count) {
    if (position_ >= contents_.size() || count == 0) return 0;
    const std::size_t n = std::min(count, contents_.size() - position_);
    std::memcpy(out, contents_.data() + position_, n);
    position_ += n;
    return n;
}

void CZFile::Write(const void* data, std::size_t count) {
    hasBuffer_ = true;
    if (count == 0) return;
    const std::size_t end = position_ + count;
    if (end > contents_.size()) {
        // Grow in steps of the grow size, as a memory file does.
        if (end > contents_.capacity() && growBytes_ > 0) {
            const std::size_t step = growBytes_;
            contents_.reserve((end + step - 1) / step * step);
        }
        contents_.resize(end);
    }
    std::memcpy(contents_.data() + position_, data, count);
    position_ = end;
}

long long CZFile::Seek(long long offset, int from) {
    long long base = 0;
    if (from == 1)
        base = static_cast<long long>(position_);
    else if (from == 2)
        base = static_cast<long long>(contents_.size());
    else if (from != 0)
        return -1;
    if (offset < -base) return -1;
    position_ = static_cast<std::size_t>(base + offset);
    return static_cast<long long>(position_);
}

void CZFile::SetLength(std::size_t length) {
    hasBuffer_ = true;
    contents_.resize(length);
    if (position_ > length) position_ = length;
}
