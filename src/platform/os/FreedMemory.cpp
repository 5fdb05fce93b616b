#include "platform/os/FreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace os {

void ReturnFreedMemory() {
#if defined(__GLIBC__)
    // The result only says whether any memory went back.
    (void)malloc_trim(0);
#endif
}

} // namespace os
