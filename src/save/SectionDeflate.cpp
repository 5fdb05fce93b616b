#include "save/SectionDeflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <new>

CSectionDeflater::CSectionDeflater() = default;

CSectionDeflater::~CSectionDeflater() { libdeflate_free_compressor(compressor_); }

int CSectionDeflater::Deflate(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t>& stream) {
    stream = {};
    if (!compressor_) compressor_ = libdeflate_alloc_compressor(kLevel);
    if (!compressor_) return Z_MEM_ERROR;
    // Room for the longest stream the bytes can give, so that the stream is
    // always whole: the caller compares its length with the section's.
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor_, bytes.size());
    if (roomSize_ < bound) {
        room_.reset();
        roomSize_ = 0;
        room_.reset(new (std::nothrow) std::uint8_t[bound]);
        if (!room_) return Z_MEM_ERROR;
        roomSize_ = bound;
    }
    const std::size_t length = libdeflate_zlib_compress(compressor_, bytes.data(), bytes.size(), room_.get(), bound);
    // Within the bound a stream always fits; nothing else fails.
    if (length == 0) return Z_BUF_ERROR;
    stream = {room_.get(), length};
    return Z_OK;
}

CSectionInflater::CSectionInflater() = default;

CSectionInflater::~CSectionInflater() { libdeflate_free_decompressor(decompressor_); }

int CSectionInflater::Inflate(std::span<const std::uint8_t> stored, std::span<std::uint8_t> out) {
    if (!decompressor_) decompressor_ = libdeflate_alloc_decompressor();
    if (!decompressor_) return Z_MEM_ERROR;
    std::size_t taken = 0;
    // Without a place for the written length, a stream that ends short of
    // `out` is refused as well as one that wants more room.
    const libdeflate_result result = libdeflate_zlib_decompress_ex(
        decompressor_, stored.data(), stored.size(), out.data(), out.size(), &taken, nullptr);
    return result == LIBDEFLATE_SUCCESS && taken == stored.size() ? Z_OK : Z_DATA_ERROR;
}
