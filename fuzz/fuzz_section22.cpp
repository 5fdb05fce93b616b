// Fuzz target for saved-game section 22, the development timers: the bytes
// are staged as the section and go through the row's check and, when taken,
// its reader. A section is taken only when it is absent or 131,080 bytes of
// version 1 with no timer above the highest the game raises one to; a taken one is written back with the same timers (an absent one
// gives fresh timers of an empty map, all 0); a refused one leaves the timers
// as they were.
//
// Input: one mode byte, then
//   mode % 3 == 0: the bytes as the section, as they are;
//   mode % 3 == 1: patches to a valid section, 7 bytes each (a 3-byte
//                  little-endian offset into the section, scaled, then a
//                  32-bit value written there);
//   mode % 3 == 2: the same patches to a valid section cut short or drawn
//                  out by a number of bytes (the signed byte after the mode;
//                  0 leaves it at its size).
// The valid section is kept and the patches taken out again after each
// input, so that a short input reaches the whole section without the
// fuzzer handling inputs of its size.
#include "FuzzSection.h"
#include "core/SingletonTable.h"
#include "sim/StationDevelopment.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace {

constexpr int kSection = 22;
constexpr std::uint16_t kMark = 0x1234;

using Timers = decltype(CStationDevelopment::timers);

// Timers filled or compared through whole-array copies: a loop over the
// 65,536 timers would feed the fuzzer's comparison hooks at every step.
bool Equal(const Timers& a, const Timers& b) { return std::memcmp(a.data(), b.data(), sizeof a) == 0; }

struct World {
    std::unique_ptr<CStationDevelopment> development = std::make_unique<CStationDevelopment>();
    std::unique_ptr<Timers> marked = std::make_unique<Timers>(), zero = std::make_unique<Timers>();
    // Version 1, the size word, then timers of many values.
    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(kTimerBlockSize + 128);
    std::vector<std::uint8_t> out = std::vector<std::uint8_t>(kTimerBlockSize);

    World() {
        marked->fill(kMark);
        for (std::size_t i = 0; i < kDevelopmentMapCells; ++i)
            development->timers[i] = std::uint16_t(i * 37 % (kTimerHighest + 1));
        if (development->SaveTimers(std::span(image).first(kTimerBlockSize)) != 1) std::abort();
    }
};

World& TheWorld() {
    static World* world = new World();
    return *world;
}

// Whether no timer of a block of the section's size is above the highest.
bool TimersReachable(std::span<const std::uint8_t> bytes) {
    Timers timers;
    std::memcpy(timers.data(), bytes.data() + kTimerBlockHeaderSize, sizeof timers);
    return *std::max_element(timers.begin(), timers.end()) <= kTimerHighest;
}

void Check(World& w, std::span<const std::uint8_t> bytes) {
    CStationDevelopment& development = *w.development;
    const SaveSectionRow& row = SaveSectionRows()[kSection];
    development.timers = *w.marked;
    const bool valid = bytes.empty() ||
        (bytes.size() == kTimerBlockSize && bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0 &&
            TimersReachable(bytes));
    if (CheckAndReadSection(row, bytes) != int(valid)) std::abort();
    if (!valid) {
        if (!Equal(development.timers, *w.marked)) std::abort();
        return;
    }
    if (row.write(row, w.out) != 1) std::abort();
    if (bytes.empty()) {
        if (!Equal(development.timers, *w.zero)) std::abort();
    } else if (std::memcmp(w.out.data() + kTimerBlockHeaderSize, bytes.data() + kTimerBlockHeaderSize,
                   kTimerBlockSize - kTimerBlockHeaderSize) != 0) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    World& w = TheWorld();
    SingletonTable.stationDevelopment = w.development.get();
    const std::span<const std::uint8_t> body(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0: Check(w, body); break;
    case 1: {
        const auto image = std::span(w.image).first(kTimerBlockSize);
        const ScopedWordPatches patch(image, body);
        Check(w, image);
        break;
    }
    default: {
        const int change = body.empty() ? 0 : int(std::int8_t(body[0]));
        const auto image = std::span(w.image).first(std::size_t(int(kTimerBlockSize) + change));
        const ScopedWordPatches patch(image, body.empty() ? body : body.subspan(1));
        Check(w, image);
        break;
    }
    }
    return 0;
}
