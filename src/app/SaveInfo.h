#pragma once
// The save info block: the user header of every saved game and new-game
// file. A 32-byte header ("KVAI"), a 128 x 128 thumbnail stored once with
// bitmap headers and once as a TGA image over the same pixels, and a record
// with the game's names and date.
#include "app/BlockDataFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

// 1 when the strings of the file being read are UTF-16, 0 when they are in
// the ANSI code page (files of older versions). Reading a file sets it from
// its save info header before any section is read; writing sets it to 1.
extern int SaveTextWideFlag;

inline constexpr std::uint32_t kSaveInfoHeaderSize = 32;
inline constexpr std::uint32_t kSaveInfoFixedSize = 65'740; // U with four empty texts

// U = 65,740 + 2 x (the UTF-16 lengths of the game, city and company names
// and the comment of GameInfo).
std::uint32_t GetSaveInfoBlockSize();

// Fills the whole block for a save of the running game: header (wide-strings
// flag 1), bitmap and TGA headers and footer, the info record. The pixels
// are rendered when renderThumbnail is set and rendering works; otherwise
// they are zero. 0 when the block's size is not GetSaveInfoBlockSize().
int FillSaveInfoBlock(std::span<std::uint8_t> block, bool renderThumbnail);

// 1 when the magic is "KVAI", the header size 32, the field at 12 is 1 and
// the field at 16 is below 2. 0 for fewer than 32 bytes.
int IsSaveInfoHeaderValid(std::span<const std::uint8_t> header);
// The wide-strings flag of a valid header (the field at 20).
std::uint32_t GetSaveInfoWideFlag(std::span<const std::uint8_t> header);
