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

// Where a patch of an input lands in an image of `imageSize` bytes: its
// 24-bit offset spread over the image, leaving room for the word.
inline std::size_t WordPatchOffset(std::size_t imageSize, const std::uint8_t* patch) {
    const std::size_t raw = std::size_t(patch[0]) | std::size_t(patch[1]) << 8 | std::size_t(patch[2]) << 16;
    return raw * (imageSize - 4) / 0xFFFFFF;
}
inline constexpr std::size_t kWordPatchSize = 7;

// Writes an input's patches into the image of a section: every 7 bytes are
// a 24-bit offset, spread over the image, and the 32-bit word written there.
// A large section is reached best through a few words changed in a valid
// image; a trailing part of a patch is ignored.
inline void ApplyWordPatches(std::span<std::uint8_t> image, std::span<const std::uint8_t> patches) {
    if (image.size() < 4) return;
    for (std::size_t at = 0; at + kWordPatchSize <= patches.size(); at += kWordPatchSize)
        std::memcpy(image.data() + WordPatchOffset(image.size(), &patches[at]), patches.data() + at + 3, 4);
}

// The same patches written into a kept image for one input and taken out
// again when this goes out of scope, so that a large image is not built
// again for every input.
class ScopedWordPatches {
public:
    ScopedWordPatches(std::span<std::uint8_t> image, std::span<const std::uint8_t> patches) : image_(image) {
        if (image.size() < 4) return;
        saved_.reserve(patches.size() / kWordPatchSize);
        for (std::size_t at = 0; at + kWordPatchSize <= patches.size(); at += kWordPatchSize) {
            Saved word{WordPatchOffset(image.size(), &patches[at]), {}};
            std::memcpy(word.bytes, image.data() + word.offset, 4);
            saved_.push_back(word);
            std::memcpy(image.data() + word.offset, patches.data() + at + 3, 4);
        }
    }
    // Last patch first, so that overlapping patches come out in order.
    ~ScopedWordPatches() {
        for (auto word = saved_.rbegin(); word != saved_.rend(); ++word)
            std::memcpy(image_.data() + word->offset, word->bytes, 4);
    }
    ScopedWordPatches(const ScopedWordPatches&) = delete;
    ScopedWordPatches& operator=(const ScopedWordPatches&) = delete;

private:
    struct Saved {
        std::size_t offset;
        std::uint8_t bytes[4];
    };
    std::span<std::uint8_t> image_;
    std::vector<Saved> saved_;
};

// True for the first `every` inputs of a run and then for one in `every`: a
// check that costs more than the read it checks runs on a sample of the
// inputs. The seeds, run as a test, come first and are all checked; a fault
// shows on every input of its kind, and a kind comes many times in a run.
inline bool Sampled(unsigned& inputs, unsigned every) {
    const unsigned n = inputs++;
    return n < every || n % every == 0;
}

// Inputs of a run of which one in this many, after the first as many, has
// its owner stepped on and what it writes then re-checked: the game never
// writes what its own check refuses.
inline constexpr unsigned kStepAndRecheckEvery = 16;

// What the row's owner writes now; aborts when it cannot.
inline std::vector<std::uint8_t> WrittenSection(const SaveSectionRow& row) {
    std::uint64_t size = 0;
    if (row.size(row, size) != 1) std::abort();
    std::vector<std::uint8_t> bytes(size);
    if (row.write(row, bytes) != 1) std::abort();
    return bytes;
}

// Aborts when what the row's owner writes now is refused by the row's check.
inline void RequireWrittenSectionChecks(const SaveSectionRow& row) {
    const std::vector<std::uint8_t> bytes = WrittenSection(row);
    StagedSections staged(1);
    staged.At(row.index).bytes = bytes;
    if (CheckStagedSection(row, staged) != 1) std::abort();
}
