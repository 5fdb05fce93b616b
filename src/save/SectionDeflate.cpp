#include "save/SectionDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <new>

namespace {

// The zlib header of a stream with a 32 KiB window compressed at the
// strongest level: the method byte, then the flags with the level's hint and
// the check bits that make the pair a multiple of 31.
constexpr std::uint8_t kZlibMethodByte = 0x78;
constexpr unsigned kZlibStrongestLevelHint = 3u << 6;
constexpr std::uint8_t ZlibFlagByte() {
    const unsigned pair = unsigned(kZlibMethodByte) << 8 | kZlibStrongestLevelHint;
    return std::uint8_t(kZlibStrongestLevelHint + (31 - pair % 31) % 31);
}
// The memory level zlib's single-call compression uses.
constexpr int kMemoryLevel = 8;
// The room a chunk's stream starts with; it doubles while it is too small.
// Saved games compress well, and a small first block stays in the heap.
constexpr std::size_t kFirstStreamRoom = 16 * 1024;

} // namespace

CDeflateShelf::~CDeflateShelf() {
    for (z_stream* state : free_) {
        deflateEnd(state);
        delete state;
    }
}

z_stream_s* CDeflateShelf::Take(int& z) {
    {
        std::lock_guard lock(mutex_);
        if (!free_.empty()) {
            z_stream* state = free_.back();
            free_.pop_back();
            z = deflateReset(state);
            if (z == Z_OK) return state;
            deflateEnd(state);
            delete state;
            return nullptr;
        }
    }
    std::unique_ptr<z_stream> state(new (std::nothrow) z_stream{});
    if (!state) {
        z = Z_MEM_ERROR;
        return nullptr;
    }
    z = deflateInit2(state.get(), CSectionDeflate::kLevel, Z_DEFLATED, -MAX_WBITS, kMemoryLevel, Z_DEFAULT_STRATEGY);
    return z == Z_OK ? state.release() : nullptr;
}

void CDeflateShelf::Give(z_stream_s* state) {
    try {
        std::lock_guard lock(mutex_);
        free_.push_back(state);
    } catch (const std::bad_alloc&) {
        deflateEnd(state);
        delete state;
    }
}

CSectionDeflate::Chunk CSectionDeflate::Deflate(
    std::span<const std::uint8_t> bytes, std::size_t begin, std::size_t end, CDeflateShelf& shelf) {
    Chunk chunk;
    chunk.length = end - begin;
    const std::span<const std::uint8_t> input = bytes.subspan(begin, chunk.length);
    chunk.adler = adler32_z(adler32(0, Z_NULL, 0), input.data(), input.size());
    z_stream* const stream = shelf.Take(chunk.z);
    if (!stream) return chunk;
    struct GiveBack {
        CDeflateShelf& shelf;
        z_stream* stream;
        ~GiveBack() { shelf.Give(stream); }
    } giveBack{shelf, stream};
    if (begin > 0) {
        const std::size_t window = std::min(begin, kWindowSize);
        chunk.z = deflateSetDictionary(stream, bytes.data() + begin - window, uInt(window));
        if (chunk.z != Z_OK) return chunk;
    }
    const bool last = end == bytes.size();
    const int flush = last ? Z_FINISH : Z_FULL_FLUSH;
    try {
        chunk.stream.resize(kFirstStreamRoom);
    } catch (const std::bad_alloc&) {
        chunk.z = Z_MEM_ERROR;
        return chunk;
    }
    stream->next_in = const_cast<Bytef*>(input.data());
    stream->avail_in = uInt(input.size());
    std::size_t produced = 0;
    for (;;) {
        stream->next_out = chunk.stream.data() + produced;
        stream->avail_out = uInt(chunk.stream.size() - produced);
        const int z = deflate(stream, flush);
        produced = chunk.stream.size() - stream->avail_out;
        if (z != Z_OK && z != Z_STREAM_END && z != Z_BUF_ERROR) {
            chunk.z = z;
            return chunk;
        }
        // Done when the stream ended, or, for a flush, when the flush left
        // room behind it (with no room left it may not be complete).
        if (z == Z_STREAM_END || (!last && z == Z_OK && stream->avail_in == 0 && stream->avail_out != 0)) break;
        try {
            chunk.stream.resize(chunk.stream.size() * 2);
        } catch (const std::bad_alloc&) {
            chunk.z = Z_MEM_ERROR;
            return chunk;
        }
    }
    chunk.stream.resize(produced);
    chunk.z = Z_OK;
    return chunk;
}

void CSectionDeflate::Start(std::span<const std::uint8_t> bytes, os::WorkPool& pool, CDeflateShelf& shelf) {
    chunks_.clear();
    std::size_t begin = 0;
    do {
        const std::size_t end = std::min(bytes.size(), begin + kChunkSize);
        chunks_.push_back(pool.Submit([bytes, begin, end, &shelf] { return Deflate(bytes, begin, end, shelf); }));
        begin = end;
    } while (begin < bytes.size());
}

int CSectionDeflate::Finish(std::vector<std::uint8_t>& out) {
    int z = Z_OK;
    uLong adler = adler32(0, Z_NULL, 0);
    out.clear();
    try {
        out.push_back(kZlibMethodByte);
        out.push_back(ZlibFlagByte());
        // Every future is waited for, also after a failure, so that no
        // chunk still reads the bytes when the caller lets them go.
        for (std::future<Chunk>& future : chunks_) {
            const Chunk chunk = future.get();
            if (z != Z_OK) continue;
            if (chunk.z != Z_OK) {
                z = chunk.z;
                continue;
            }
            out.insert(out.end(), chunk.stream.begin(), chunk.stream.end());
            adler = adler32_combine(adler, chunk.adler, z_off_t(chunk.length));
        }
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(adler >> shift));
    } catch (const std::bad_alloc&) {
        for (std::future<Chunk>& future : chunks_)
            if (future.valid()) future.wait();
        z = Z_MEM_ERROR;
    }
    chunks_.clear();
    if (z != Z_OK) out.clear();
    return z;
}

int DeflateSection(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out) {
    CDeflateShelf shelf;
    os::WorkPool caller(0);
    CSectionDeflate deflate;
    deflate.Start(bytes, caller, shelf);
    return deflate.Finish(out);
}
