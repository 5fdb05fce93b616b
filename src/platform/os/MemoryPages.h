#pragma once
// Fresh memory made present ahead of its first write.
#include <cstddef>

namespace os {

// Blocks at least this large are made present in one call: below it the
// call costs about what the page faults it saves do.
inline constexpr size_t kPresentBlockBytes = 64 * 1024;

// Makes the whole pages inside [at, at + bytes) present and writable in one
// system call, so that a block about to be written whole does not take a
// page fault at the first write to each page (each fault enters the kernel
// on its own, which on a virtual machine costs several times the write).
// The whole 2 MiB pages inside the block are asked for as huge pages first:
// one fault then makes 2 MiB present, and the first writes to it cost far
// less (see TakeHugePageBlock). Smaller blocks, and systems that do not offer
// either, are left as they are; the memory's contents do not change either
// way.
void MakePagesPresent(void* at, size_t bytes);

// Gives back the resident pages wholly inside [at, at + bytes) of a file
// mapped read-only: the process stops counting them, and a later read finds
// the file's same bytes again (from the system's file cache or the disk).
// Only for such a mapping: memory of any other kind would lose its contents.
void ReleaseMappedFilePages(const void* at, size_t bytes);

// Blocks for large pictures, carved out of 2 MiB regions that the system is
// asked to back with huge pages. A picture's storage is written whole as it
// is made, and on a virtual machine the first write to each small page of
// fresh memory costs far more than the write: 64 MiB took about 80 ms to
// write the first time here, even made present ahead, against 2 ms in huge
// pages. A block given back is kept for the next block of its size; the
// memory is not returned to the system.
//
// The sizes served: every power of two from the smallest to the largest.
inline constexpr size_t kSmallestHugePageBlock = 64 * 1024;
inline constexpr size_t kLargestHugePageBlock = 8 * 1024 * 1024;

// A block of `bytes`, not cleared; nullptr for a size not served, or when
// the address space set aside for the blocks is used up or cannot be had
// (ordinary memory serves then). Safe from any thread.
void* TakeHugePageBlock(size_t bytes);
// Takes back a block of TakeHugePageBlock of that size; false, with nothing
// done, for memory that is not one of its blocks.
bool GiveBackHugePageBlock(void* at, size_t bytes);

} // namespace os
