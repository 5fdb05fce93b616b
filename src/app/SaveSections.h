#pragma once
// Sections 0 to 8 of a saved game: the fixed blocks of the game state (the
// identification text, the game information, the clock and play values, the
// window layer, the weather, the stocks, the payments, the property grid and
// land prices, the company accounts), each copied into its section and back.
//
// Every size function returns the section's exact size; every writer fills
// exactly that many bytes of a zero-filled destination and returns 1 (0 only
// when the destination's size is not the section's size); every reader takes
// a source of exactly that size and returns 1, or 0 to refuse the file. A
// section that a file lacks reaches its reader as an empty source.
#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr int kGameStateSectionCount = 9; // sections 0 to 8

// 1 and the size for sections 0 to 8; 0 for any other number.
int GetGameStateSectionSize(int section, std::uint64_t& size);
int WriteGameStateSection(int section, std::span<std::uint8_t> destination);
int ReadGameStateSection(int section, std::span<const std::uint8_t> source);
