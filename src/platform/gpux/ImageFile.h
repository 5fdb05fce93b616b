#pragma once
// Image files: TGA (8-bit colour-mapped with 15/16/24/32-bit palette
// entries, 15/16/24/32-bit true colour, 8-bit grey; uncompressed and RLE;
// both row orders and right-to-left rows), BMP (8, 24 and 32 bit,
// uncompressed, both row orders) and DDS (uncompressed 32-bit, DXT3, DXT5,
// with stored mip levels). Every reader is bounds-checked: a bad file gives
// an error and no image. A side above the largest texture side
// (gpu::kMaxTextureSide) is refused from the header, before any pixel
// storage is allocated, and so is a pixel count the file's bytes cannot hold.
#include "platform/gpu/Gpu.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gpux {

// The largest image file read whole: a 32-bit image of the largest texture
// with its full mip chain fits (4/3 of the top level) with room for headers,
// colour maps and the run-length coding's packet bytes.
inline constexpr uint64_t kMaxImageFileBytes = uint64_t(gpu::kMaxTextureSide) * gpu::kMaxTextureSide * 4 * 2;

enum class ImageFileFormat : uint32_t { Bmp = 0, Jpg = 1, Tga = 2, Png = 3, Dds = 4 };

// Facts about a loaded file (what the texture loaders report).
struct ImageInfo {
    uint32_t width = 0, height = 0, depth = 1, mipLevels = 1;
    gpu::Format format = gpu::Format::Unknown; // the file's own pixel format
    ImageFileFormat fileFormat = ImageFileFormat::Tga;
};

// A decoded image: A8R8G8B8 pixels, top row first. 24-bit and grey pixels
// get alpha 0xFF; 16-bit TGA pixels take their top bit as alpha (0 or 255)
// when the descriptor declares an alpha bit. A 32-bit BMP whose fourth bytes
// are all 0 is read as opaque.
struct Image {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    // For 8-bit colour-mapped files (TGA and BMP): the palette (A8R8G8B8) and
    // the indices, top row first. indices[i] is the pixel's value as stored
    // and indexes palette directly: a TGA colour map that starts at entry
    // n > 0 leaves palette[0 .. n - 1] at 0 (no pixel may use them), and only
    // the first 256 entries are kept.
    std::vector<uint32_t> palette;
    std::vector<uint8_t> indices;
};

// A DDS file's block-compressed levels, kept compressed.
struct CompressedImage {
    gpu::Format format = gpu::Format::Unknown;
    uint32_t width = 0, height = 0;
    std::vector<std::vector<uint8_t>> levels; // level 0 first
};

// Decoders. Return gpu::kOk, or gpu::kErrInvalidData for a malformed or
// unsupported file; out is untouched on failure.
[[nodiscard]] gpu::Result DecodeTga(std::span<const uint8_t> file, Image& out, ImageInfo* info = nullptr);
[[nodiscard]] gpu::Result DecodeBmp(std::span<const uint8_t> file, Image& out, ImageInfo* info = nullptr);
// A DDS file: block-compressed files fill compressed (and image decoded),
// uncompressed 32-bit files fill image only and leave compressed empty
// (format Unknown, no levels). X8R8G8B8 files read with alpha 0xFF.
[[nodiscard]] gpu::Result DecodeDds(
    std::span<const uint8_t> file, Image& image, CompressedImage* compressed, ImageInfo* info = nullptr);
// Any of the three, chosen by the file's content.
[[nodiscard]] gpu::Result DecodeImage(std::span<const uint8_t> file, Image& out, ImageInfo* info = nullptr);

// Reads just the header: size and format (for stubs that need sizes only).
// A 32-bit BMP is reported as X8R8G8B8 here: whether it uses its alpha shows
// only in the pixels.
[[nodiscard]] gpu::Result ReadImageInfo(std::span<const uint8_t> file, ImageInfo& info);

// Writers (for screenshots, kvdata and tests). Each returns an empty vector
// for an empty image, a side above 16384 or (EncodeDds) levels whose count or
// sizes do not fit the format and size.
// EncodeBmp24: bottom row first, alpha dropped; pitchPixels ≥ width.
// EncodeTga32: uncompressed, top-left origin, alpha kept.
// EncodeTga8: colour-mapped, top-left origin, 256 palette entries of 32 bits
// (B, G, R, A), so palette alpha survives.
// EncodeDds: DXT3/DXT5 blocks or A8R8G8B8/X8R8G8B8 rows, every level given.
std::vector<uint8_t> EncodeBmp24(const uint32_t* pixels, uint32_t width, uint32_t height, size_t pitchPixels);
std::vector<uint8_t> EncodeTga32(const uint32_t* pixels, uint32_t width, uint32_t height);
std::vector<uint8_t> EncodeTga8(const uint8_t* indices, const uint32_t* palette256, uint32_t width, uint32_t height);
std::vector<uint8_t> EncodeDds(const CompressedImage& image);

// Block compression: DXT5 (and DXT3) blocks of 4 × 4 pixels, 16 bytes each.
// Decoding always uses the four-colour palette, with the two middle colours
// (2a + b + 1) / 3 and (a + 2b + 1) / 3; DXT5 alpha steps are rounded to
// nearest. The encoder takes the bounding box of the block's colours (in
// RGB565) and alphas as endpoints and gives each pixel its nearest palette
// entry: a flat block round-trips exactly at RGB565 precision.
void DecodeDxtBlock(gpu::Format format, const uint8_t* block, uint32_t out[16]);
void EncodeDxt5Block(const uint32_t in[16], uint8_t block[16]);
// Whole images (sizes need not be multiples of 4).
std::vector<uint8_t> CompressDxt5(const uint32_t* pixels, uint32_t width, uint32_t height);
void DecompressDxt(gpu::Format format, const uint8_t* blocks, uint32_t width, uint32_t height, uint32_t* out);

// Pixel conversions between A8R8G8B8 and the texture formats (A4R4G4B4,
// A1R5G5B5, X1R5G5B5, R5G6B5, X8R8G8B8, R8G8B8). Narrowing rounds to nearest,
// (x × max + 127) / 255; an alpha bit is set from 128 up; unused X bits are
// written as ones. Widening replicates the top bits (4-bit v → v × 17, 5-bit
// v → (v << 3) | (v >> 2)); X bits read as alpha 0xFF. Other formats give 0.
uint32_t ConvertFromArgb(gpu::Format format, uint32_t argb);
uint32_t ConvertToArgb(gpu::Format format, uint32_t pixel);
// ConvertFromArgb over a row of n pixels, written little-endian at the
// format's size (4, 3 or 2 bytes a pixel); nothing for other formats.
void ConvertRowFromArgb(gpu::Format format, const uint32_t* argb, size_t n, uint8_t* out);

// Texture loading (the library-style loader the game calls): reads the file
// at an already resolved path, scales it to powers of two (when asked:
// bilinear where a side grows, box where it shrinks), builds the mip chain
// (levels 0 = full chain) with a 2 × 2 box filter, converts to the requested
// format (Unknown = A8R8G8B8 for TGA and BMP, the file's format for DDS) and
// creates the texture on the device. A DDS file loaded at its own size
// without a colour key keeps its stored levels: copied as they are when the
// format matches, decoded otherwise; missing levels are generated. The colour
// key (ARGB, 0 = none) turns equal pixels into transparent black before
// scaling. Missing file: kErrFileNotFound; bad file: kErrInvalidData; a
// format the loader cannot write: kErrInvalidCall; the device's error when
// creation or a lock fails. out and info change only on success.
struct TextureLoadOptions {
    uint32_t width = 0, height = 0; // 0: the file's size rounded up to powers of two
    uint32_t mipLevels = 0;         // 0: full chain
    uint32_t usage = 0;
    gpu::Format format = gpu::Format::Unknown;
    gpu::Pool pool = gpu::Pool::Managed;
    uint32_t colorKey = 0; // 0: none
};
[[nodiscard]] gpu::Result CreateTextureFromFile(gpu::Device& device, const std::string& path,
    const TextureLoadOptions& options, gpu::TexturePtr& out, ImageInfo* info = nullptr);
[[nodiscard]] gpu::Result CreateTextureFromMemory(gpu::Device& device, std::span<const uint8_t> file,
    const TextureLoadOptions& options, gpu::TexturePtr& out, ImageInfo* info = nullptr);

} // namespace gpux
