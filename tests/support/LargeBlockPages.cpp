// Huge pages for the test program's large blocks.
//
// The sanitizers' allocators map every large block afresh and unmap it when
// it is freed, so each test that builds a world (the 8 MB cell grid, its
// tables, a save's staging, the tests' snapshots) touches every page of it
// as a fresh page fault: a quarter of the test program's time went to them.
// Both allocators call this hook for every block they hand out; a block of
// 2 MB or more asks the kernel for huge pages over its aligned interior, one
// fault per 2 MB instead of 512 (the kernel honours it where transparent huge
// pages are "always" or "madvise", and ignores it elsewhere). Without a
// sanitizer nothing calls the hook. The game's own starts gained nothing from
// it, so only the test program has it.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

extern "C" void __sanitizer_malloc_hook(const volatile void* block, std::size_t size);

extern "C" void __sanitizer_malloc_hook(const volatile void* block, std::size_t size) {
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    if (size < kHugePage) return;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (start + size) & ~(kHugePage - 1);
    // Advice only: a kernel that refuses it leaves the block as it was.
    if (end > first) (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}
