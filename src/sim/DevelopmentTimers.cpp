// The development timers in a saved game: a version word, the block size and
// the 65,536 timers row by row, little-endian.
#include "platform/os/ByteIO.h"
#include "sim/StationDevelopment.h"

#include <bit>

namespace {

// On a little-endian machine the timers in memory are their stored form and
// go in one piece.
constexpr bool kTimersAsStored = std::endian::native == std::endian::little;

// Whether every timer of a block at least kTimerBlockSize long is at most
// the highest the steps raise one to: the game never writes a higher one.
bool TimersReachable(std::span<const std::uint8_t> block) {
    os::ByteReader in(block.subspan(kTimerBlockHeaderSize));
    for (std::size_t i = 0; i < kDevelopmentMapCells; ++i)
        if (in.u16() > kTimerHighest) return false;
    return in.ok();
}

} // namespace

bool CStationDevelopment::CheckTimerBlock(std::span<const std::uint8_t> block) {
    if (block.empty()) return true;
    if (block.size() != kTimerBlockSize) return false;
    os::ByteReader in(block);
    return in.u32() == kTimerBlockVersion && TimersReachable(block);
}

int CStationDevelopment::SaveTimers(std::span<std::uint8_t> block) const {
    if (block.size() != kTimerBlockSize) return 0;
    os::ByteWriter out(block);
    out.u32(kTimerBlockVersion);
    out.u32(std::uint32_t(kTimerBlockSize));
    if constexpr (kTimersAsStored)
        out.bytes(timers.data(), sizeof timers);
    else
        for (const std::uint16_t timer : timers) out.u16(timer);
    return out.ok() ? 1 : 0;
}

int CStationDevelopment::LoadTimers(std::span<const std::uint8_t> block) {
    if (block.empty()) {
        ResetTimers();
        return 1;
    }
    os::ByteReader in(block);
    if (in.u32() != kTimerBlockVersion || block.size() < kTimerBlockSize) {
        ResetTimers();
        return 0;
    }
    if (!TimersReachable(block)) return 0;
    // Only the grid is taken, whatever the block's size word says.
    in.skip(4);
    if constexpr (kTimersAsStored)
        (void)in.bytes(timers.data(), sizeof timers);
    else
        for (std::uint16_t& timer : timers) timer = in.u16();
    return 1;
}
