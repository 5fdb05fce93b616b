#pragma once
// A saved-game section stored as one ordinary zlib stream: compressed, and
// decompressed back into exactly its section's bytes, each in a single call
// on the calling thread.
//
// Whole-buffer compression (libdeflate) needs no streaming state and no
// worker threads: a save compresses its sections one after the other, and a
// load decompresses them so, which costs the same whether the other cores
// are idle or busy. Any zlib inflater reads the streams, and every zlib
// stream an older save holds is read back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

struct libdeflate_compressor;
struct libdeflate_decompressor;

// Compresses the sections of one save. The compressor and the room for the
// stream are made at the first section and reused for the next.
class CSectionDeflater {
public:
    // The strongest of the ordinary levels: the near-optimal levels above it
    // take several times as long for a few per cent.
    static constexpr int kLevel = 9;

    CSectionDeflater();
    ~CSectionDeflater();
    CSectionDeflater(const CSectionDeflater&) = delete;
    CSectionDeflater& operator=(const CSectionDeflater&) = delete;

    // The zlib stream of the bytes in `stream` (held here until the next
    // call): Z_OK, or Z_MEM_ERROR when memory runs out.
    [[nodiscard]] int Deflate(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t>& stream);

private:
    libdeflate_compressor* compressor_ = nullptr;
    std::unique_ptr<std::uint8_t[]> room_;
    std::size_t roomSize_ = 0;
};

// Decompresses the sections of one read; made at the first section and
// reused for the next.
class CSectionInflater {
public:
    CSectionInflater();
    ~CSectionInflater();
    CSectionInflater(const CSectionInflater&) = delete;
    CSectionInflater& operator=(const CSectionInflater&) = delete;

    // Decompresses a whole zlib stream into exactly `out`: Z_OK only when the
    // stream is intact (its check value included), fills `out` to the byte
    // and nothing follows it; Z_DATA_ERROR for a stream that is damaged,
    // shorter or longer; Z_MEM_ERROR when memory runs out.
    [[nodiscard]] int Inflate(std::span<const std::uint8_t> stored, std::span<std::uint8_t> out);

private:
    libdeflate_decompressor* decompressor_ = nullptr;
};
