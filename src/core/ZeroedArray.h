#pragma once
// A large array whose elements are all zero bits when made (a plain
// aggregate whose default state is zeros), taken zeroed from the allocator:
// the pages of a large one come from the system untouched, so the cells
// nobody writes cost no resident memory.
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace core {

struct ZeroedArrayFree {
    void operator()(void* p) const { std::free(p); }
};

template<class T>
using ZeroedArray = std::unique_ptr<T[], ZeroedArrayFree>;

// Throws std::bad_alloc as make_unique would.
template<class T>
ZeroedArray<T> MakeZeroedArray(std::size_t count) {
    static_assert(std::is_trivially_destructible_v<T> && std::is_trivially_copyable_v<T>);
    T* cells = static_cast<T*>(std::calloc(count, sizeof(T)));
    if (!cells) throw std::bad_alloc();
    return ZeroedArray<T>(cells);
}

} // namespace core
