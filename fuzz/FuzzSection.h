#pragma once
// Shared step of the saved-game section targets: the bytes staged as the
// row's section go through the row's check and, when it takes them, the
// row's reader, which must then accept them.
#include "save/SaveSectionTable.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

// 1 when the check took the bytes and the reader read them; 0 when the check
// refused them. A reader refusing checked bytes aborts.
inline int CheckAndReadSection(const SaveSectionRow& row, std::span<const std::uint8_t> bytes) {
    StagedSections staged(1);
    staged.At(row.index).bytes = bytes;
    if (CheckStagedSection(row, staged) != 1) return 0;
    if (row.read(row, staged.At(row.index)) != 1) std::abort();
    return 1;
}

// Writes an input's patches into the image of a section: every 7 bytes are
// a 24-bit offset, spread over the image, and the 32-bit word written there.
// A large section is reached best through a few words changed in a valid
// image; a trailing part of a patch is ignored.
inline void ApplyWordPatches(std::span<std::uint8_t> image, std::span<const std::uint8_t> patches) {
    constexpr std::size_t kPatchSize = 7;
    if (image.size() < 4) return;
    for (std::size_t at = 0; at + kPatchSize <= patches.size(); at += kPatchSize) {
        const std::size_t raw =
            std::size_t(patches[at]) | std::size_t(patches[at + 1]) << 8 | std::size_t(patches[at + 2]) << 16;
        const std::size_t offset = raw * (image.size() - 4) / 0xFFFFFF;
        std::memcpy(image.data() + offset, patches.data() + at + 3, 4);
    }
}

// What the row's owner writes now; aborts when it cannot.
inline std::vector<std::uint8_t> WrittenSection(const SaveSectionRow& row) {
    std::uint64_t size = 0;
    if (row.size(row, size) != 1) std::abort();
    std::vector<std::uint8_t> bytes(size);
    if (row.write(row, bytes) != 1) std::abort();
    return bytes;
}
