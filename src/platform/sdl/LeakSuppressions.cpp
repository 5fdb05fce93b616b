// Leaks the sanitized build does not report, because they are not ours.
//
// When SDL's video start fails (no X server behind DISPLAY, a display that
// refuses the connection), SDL has already asked the system's D-Bus library
// for the session bus, and that library keeps one 1,032-byte block of its
// own that nothing can free. Without this list a sanitized start on a machine
// with a stale DISPLAY fell back to headless as it should, then LeakSanitizer
// reported that block at exit and the run ended with 1. Only libdbus is
// named: a leak in our code or in SDL itself is still reported.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif
