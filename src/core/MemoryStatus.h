#pragma once
// The machine's memory figures as the system facts read them and the
// performance panel shows them.
#include <array>
#include <cstddef>
#include <cstdint>

// Memory figures in bytes. The page file is the paging space: physical
// memory and swap together, what the system can commit. The figures are
// 64-bit: machines have more than 4 GB, and a 32-bit figure would wrap.
struct MemoryStatus {
    enum Index : int {
        kPageFileInUse = 0, // total - available paging space
        kWorkingSet = 1,    // this process's resident memory (else a copy of 0)
        kAvailPhysical = 2,
        kTotalPhysical = 3,
        kAvailPageFile = 4, // available physical + available swap
        kTotalPageFile = 5, // total physical + total swap
        kAvailTotal = 6,    // available physical + available swap
        kTotalTotal = 7,    // total physical + total swap
        kAvailTextureMemory = 8,
    };
    std::array<uint64_t, 9> values{};
    uint64_t operator[](int i) const { return values[std::size_t(i)]; }
};
