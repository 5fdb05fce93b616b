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
// Smaller blocks, and systems that do not offer it, are left as they are;
// the memory's contents do not change either way.
void MakePagesPresent(void* at, size_t bytes);

} // namespace os
