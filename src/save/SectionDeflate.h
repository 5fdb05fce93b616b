#pragma once
// A saved-game section compressed as one zlib stream (level 9) in pieces that
// run side by side on a work pool.
//
// The section is cut into chunks of kChunkSize bytes. Each chunk is a raw
// deflate of its bytes, primed with the 32 KiB before it (the window a
// single stream would have had), and ends with a full flush so that the next
// chunk starts on a byte boundary with nothing pending; the last ends the
// stream. The chunks are joined behind the zlib header and followed by the
// Adler-32 of the whole section, combined from the chunks' own. The result
// is one ordinary zlib stream that any inflater reads. The chunk size is
// fixed, so the stream is the same whatever the number of workers; a section
// of one chunk gives exactly the stream of a single-call compression.
#include "platform/os/WorkPool.h"

#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

struct z_stream_s;

// Compressor states kept for the chunks that follow: a level-9 state holds
// a few hundred KiB, and making one for each chunk would map and unmap that
// memory every time, which stalls every other thread of the process that
// touches new memory meanwhile. Holds about as many states as chunks ran at
// once; they go with the shelf.
class CDeflateShelf {
public:
    CDeflateShelf() = default;
    ~CDeflateShelf();
    CDeflateShelf(const CDeflateShelf&) = delete;
    CDeflateShelf& operator=(const CDeflateShelf&) = delete;

    // A state ready for a new raw level-9 stream; null with the zlib error in
    // `z` when one cannot be made.
    z_stream_s* Take(int& z);
    void Give(z_stream_s* state);

private:
    std::mutex mutex_;
    std::vector<z_stream_s*> free_;
};

class CSectionDeflate {
public:
    static constexpr std::size_t kChunkSize = 256 * 1024;
    // The window a chunk is primed with.
    static constexpr std::size_t kWindowSize = 32 * 1024;
    static constexpr int kLevel = 9;

    // Queues the chunks of the bytes on the pool. The bytes and the shelf
    // must stay until Finish has returned.
    void Start(std::span<const std::uint8_t> bytes, os::WorkPool& pool, CDeflateShelf& shelf);
    // Waits for the chunks and joins them into `out`: Z_OK, or the zlib
    // error of the first chunk that failed (Z_MEM_ERROR when memory runs out).
    [[nodiscard]] int Finish(std::vector<std::uint8_t>& out);

private:
    struct Chunk {
        int z = 0;
        std::vector<std::uint8_t> stream;
        unsigned long adler = 0;
        std::size_t length = 0;
    };
    static Chunk Deflate(std::span<const std::uint8_t> bytes, std::size_t begin, std::size_t end, CDeflateShelf& shelf);

    std::vector<std::future<Chunk>> chunks_;
};

// The same on the calling thread: the stream a save stores for these bytes.
[[nodiscard]] int DeflateSection(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out);
