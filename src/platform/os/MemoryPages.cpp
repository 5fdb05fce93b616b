#include "platform/os/MemoryPages.h"

#include <cstdint>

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
} // namespace

void MakePagesPresent(void* at, size_t bytes) {
    if (!at || bytes < kPresentBlockBytes) return;
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(at) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(at) + bytes) & ~(page - 1);
    if (end <= begin) return;
    // Advice only: a refusal leaves the pages to fault in at their first write.
    (void)madvise(reinterpret_cast<void*>(begin), end - begin, kPopulateWrite);
}

} // namespace os
