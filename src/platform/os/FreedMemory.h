#pragma once
// Freed heap memory handed back to the system.

namespace os {

// Gives the system back the pages of the heap's free blocks, so that what a
// finished job freed (a world's decoding buffers, a game file's staging)
// stops counting as the program's memory. Changes no allocated block; the
// walk over the free blocks takes a few milliseconds.
void ReturnFreedMemory();

} // namespace os
