#pragma once
// A large array whose elements are all zero bits when made (a plain
// aggregate whose default state is zeros), taken zeroed from the system: the
// pages of a large one are fresh and untouched, so the cells nobody writes
// cost no resident memory. (The allocator's zeroed blocks are not enough: a
// block it reuses from memory freed earlier is cleared, which writes every
// page of it.)
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

#if defined(__unix__)
#include <sys/mman.h>
#endif

// Under the address checker the arrays stay with the allocator, which then
// catches a read or write past an array's end (and serves large blocks from
// fresh pages of its own).
#if defined(__SANITIZE_ADDRESS__)
#define KV_ZEROED_ARRAY_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_ZEROED_ARRAY_CHECKED 1
#endif
#endif

namespace core {

// Arrays from this size up are mapped from the system page by page.
inline constexpr std::size_t kZeroedPagesFromBytes = std::size_t(1) << 20;

struct ZeroedArrayFree {
    std::size_t mappedBytes = 0; // 0: the block came from the allocator
    void operator()(void* p) const {
#if defined(__unix__)
        if (mappedBytes) {
            (void)munmap(p, mappedBytes);
            return;
        }
#endif
        std::free(p);
    }
};

template<class T>
using ZeroedArray = std::unique_ptr<T[], ZeroedArrayFree>;

// Throws std::bad_alloc as make_unique would.
template<class T>
ZeroedArray<T> MakeZeroedArray(std::size_t count) {
    static_assert(std::is_trivially_destructible_v<T> && std::is_trivially_copyable_v<T>);
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
#if defined(__unix__) && !defined(KV_ZEROED_ARRAY_CHECKED)
    if (const std::size_t bytes = count * sizeof(T); bytes >= kZeroedPagesFromBytes) {
        void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED) throw std::bad_alloc();
        return ZeroedArray<T>(static_cast<T*>(pages), ZeroedArrayFree{bytes});
    }
#endif
    T* cells = static_cast<T*>(std::calloc(count, sizeof(T)));
    if (!cells) throw std::bad_alloc();
    return ZeroedArray<T>(cells);
}

} // namespace core
