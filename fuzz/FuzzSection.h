#pragma once
// Shared step of the saved-game section targets: the bytes staged as the
// row's section go through the row's check and, when it takes them, the
// row's reader, which must then accept them.
#include "save/SaveSectionTable.h"

#include <cstdint>
#include <cstdlib>
#include <span>

// 1 when the check took the bytes and the reader read them; 0 when the check
// refused them. A reader refusing checked bytes aborts.
inline int CheckAndReadSection(const SaveSectionRow& row, std::span<const std::uint8_t> bytes) {
    StagedSections staged(1);
    staged.At(row.index).bytes = bytes;
    if (CheckStagedSection(row, staged) != 1) return 0;
    if (row.read(row, staged.At(row.index)) != 1) std::abort();
    return 1;
}
