#pragma once
// The save info block of a save: the sizes of the running game's block, its
// header, the info record and the thumbnail the save fills. The block's
// layout, the checks of its header and its reader are in core/SaveInfoFile.h.
#include "core/SaveInfoFile.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace gpu {
class Device;
}

// 1 when the strings of the file being read are UTF-16, 0 when they are in
// the ANSI code page (files of older versions). Reading a file sets it from
// its save info header before any section is read; writing sets it to 1.
extern int SaveTextWideFlag;

// With S = the UTF-16 lengths of GameInfo's game, city and company names and
// comment added up (each cut as section 1 stores it):
// the string area 2 x S + 8 bytes, the record 72 + 2 x S, the block
// U = 65,740 + 2 x S.
std::uint32_t GetSaveInfoStringAreaSize();
std::uint32_t GetSaveInfoRecordSize();
std::uint32_t GetSaveInfoBlockSize();

// The header with the wide-strings flag 0 and U = blockSize. 0 when the
// header is shorter than 32 bytes.
[[nodiscard]] int InitSaveInfoHeader(std::span<std::uint8_t> header, std::uint32_t blockSize);
// The record from GameInfo, the calendar's date and time: exactly
// GetSaveInfoRecordSize() bytes, else 0.
[[nodiscard]] int FillSaveInfoRecord(std::span<std::uint8_t> record);
// The bitmap's file and info headers (54 bytes).
[[nodiscard]] int InitThumbnailBmpHeader(std::span<std::uint8_t> bitmap);
// The TGA header and footer of the 65,580-byte image; the pixels are left
// as they are.
[[nodiscard]] int InitThumbnailTga(std::span<std::uint8_t> tga);

// Renders the map's thumbnail into the block's pixels with the engine's
// device: 1, or 0 when there is no device, no game state, a device reset is
// under way or a step failed (the pixels are then as they were). The second
// form draws with the given device.
[[nodiscard]] int RenderSaveThumbnail(std::span<std::uint8_t> block);
[[nodiscard]] int RenderSaveThumbnail(gpu::Device& device, std::span<std::uint8_t> block);

// What the thumbnail shows: the whole minimap drawn over a size x size
// render target that is set and cleared to opaque black. By default the
// land's minimap is refreshed with every layer and drawn (nothing without a
// land, and the thumbnail stays black); another drawer can be put in (tests;
// null puts the default back).
using ThumbnailMapDrawer = void (*)(gpu::Device& device, int size);
void SetThumbnailMapDrawer(ThumbnailMapDrawer drawer);

// Fills the whole block for a save of the running game: header (wide-strings
// flag 1), bitmap and TGA headers and footer, the info record. The pixels
// are rendered when renderThumbnail is set and rendering works; otherwise
// they are zero. 0 when the block's size is not GetSaveInfoBlockSize().
[[nodiscard]] int FillSaveInfoBlock(std::span<std::uint8_t> block, bool renderThumbnail);
