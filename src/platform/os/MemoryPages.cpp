#include "platform/os/MemoryPages.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <mutex>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace os {

namespace {
// Linux 5.14 and later; older kernels refuse the advice and nothing happens.
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;
#endif

constexpr size_t kHugePageBytes = 2 * 1024 * 1024;
// The address space set aside, once, for every block: only what the blocks
// taken so far cover is ever written, so the rest costs no memory.
constexpr size_t kHugePageSpaceBytes = size_t(1) << 30;

constexpr bool IsPowerOfTwo(size_t n) { return n != 0 && (n & (n - 1)) == 0; }
// The sizes served, one free list each.
constexpr size_t kBlockSizes = std::countr_zero(kLargestHugePageBlock) - std::countr_zero(kSmallestHugePageBlock) + 1;

// The space and the free blocks of each size. Regions of max(2 MiB, block)
// are cut from the space in order, each whole into blocks of one size.
class HugePageSpace {
public:
    void* Take(size_t bytes) {
        const int size = SizeIndex(bytes);
        if (size < 0) return nullptr;
        std::lock_guard lock(mutex_);
        std::vector<uint8_t*>& free = free_[size_t(size)];
        if (free.empty() && !Carve(bytes, free)) return nullptr;
        uint8_t* block = free.back();
        free.pop_back();
        return block;
    }

    bool GiveBack(void* at, size_t bytes) {
        const int size = SizeIndex(bytes);
        std::lock_guard lock(mutex_);
        const auto* byte = static_cast<const uint8_t*>(at);
        if (size < 0 || !base_ || byte < base_ || byte >= base_ + used_) return false;
        free_[size_t(size)].push_back(static_cast<uint8_t*>(at));
        return true;
    }

private:
    static int SizeIndex(size_t bytes) {
        if (bytes < kSmallestHugePageBlock || bytes > kLargestHugePageBlock || !IsPowerOfTwo(bytes)) return -1;
        return std::countr_zero(bytes) - std::countr_zero(kSmallestHugePageBlock);
    }

    bool Carve(size_t bytes, std::vector<uint8_t*>& free) {
        if (!base_ && !Reserve()) return false;
        const size_t region = std::max(bytes, kHugePageBytes);
        if (kHugePageSpaceBytes - used_ < region) return false;
        uint8_t* start = base_ + used_;
        // The list holds room for every block of its size, so that giving
        // one back never has to grow it.
        const size_t size = size_t(SizeIndex(bytes));
        free.reserve(carved_[size] + region / bytes);
        used_ += region;
        carved_[size] += region / bytes;
        // Listed from the top, so that the lowest block is taken first.
        for (size_t end = region; end > 0; end -= bytes) free.push_back(start + end - bytes);
        return true;
    }

    bool Reserve() {
        if (reserveFailed_) return false;
        void* raw = ::mmap(nullptr, kHugePageSpaceBytes + kHugePageBytes, PROT_READ | PROT_WRITE,
            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (raw == MAP_FAILED) {
            reserveFailed_ = true;
            return false;
        }
        // Aligned to a huge page; the unaligned edges stay mapped and unused.
        const uintptr_t aligned = (reinterpret_cast<uintptr_t>(raw) + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
        base_ = reinterpret_cast<uint8_t*>(aligned);
        // Advice only: refused (huge pages switched off), the blocks are
        // ordinary pages.
        (void)::madvise(base_, kHugePageSpaceBytes, MADV_HUGEPAGE);
        return true;
    }

    std::mutex mutex_;
    uint8_t* base_ = nullptr;
    size_t used_ = 0;
    bool reserveFailed_ = false;
    std::array<std::vector<uint8_t*>, kBlockSizes> free_;
    std::array<size_t, kBlockSizes> carved_{};
};

HugePageSpace& Space() {
    // Never destroyed: blocks may still be given back while the program ends.
    static HugePageSpace& space = *new HugePageSpace;
    return space;
}
} // namespace

void MakePagesPresent(void* at, size_t bytes) {
    if (!at || bytes < kPresentBlockBytes) return;
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(at) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(at) + bytes) & ~(page - 1);
    if (end <= begin) return;
    const uintptr_t hugeBegin = (begin + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const uintptr_t hugeEnd = end & ~(kHugePageBytes - 1);
    if (hugeEnd > hugeBegin) (void)madvise(reinterpret_cast<void*>(hugeBegin), hugeEnd - hugeBegin, MADV_HUGEPAGE);
    // Advice only: a refusal leaves the pages to fault in at their first write.
    (void)madvise(reinterpret_cast<void*>(begin), end - begin, kPopulateWrite);
}

void ReleaseMappedFilePages(const void* at, size_t bytes) {
    if (!at) return;
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(at) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(at) + bytes) & ~(page - 1);
    if (end <= begin) return;
    // Advice only: a refusal leaves the pages counted, the bytes as they are.
    (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

void* TakeHugePageBlock(size_t bytes) { return Space().Take(bytes); }

bool GiveBackHugePageBlock(void* at, size_t bytes) { return at && Space().GiveBack(at, bytes); }

} // namespace os
