#pragma once
// Threads as waitable objects.
//
// A thread runs a start routine with one parameter; the routine's return value
// is the thread's exit code. The thread's object is signalled when the
// routine has returned and stays signalled. A thread's handle can be
// duplicated by anybody, also by the thread itself (DuplicateCurrent).
#include "platform/os/Sync.h"

#include <cstddef>
#include <cstdint>

namespace os {

using ThreadProc = std::uint32_t (*)(void* param);

// The exit code read from a thread that is still running.
inline constexpr std::uint32_t kThreadStillActive = 259;

class Thread {
public:
    // Creation flags. Others are accepted and ignored.
    static constexpr std::uint32_t kCreateSuspended = 0x4;

    // Starts a thread running proc(param). A stack size of 0 takes the
    // system's default; a larger request than the default is honoured, a
    // smaller one is not (the default is never too small, also with the
    // sanitizers' larger frames). Returns an empty handle when the thread
    // cannot be created. With kCreateSuspended the routine waits for Resume.
    static Handle Start(ThreadProc proc, void* param, std::size_t stackSize = 0, std::uint32_t flags = 0);
    // Lets a thread created suspended run; false when it is not a thread.
    [[nodiscard]] static bool Resume(const Handle& thread);
    // The exit code, or kThreadStillActive while the thread runs. False when
    // the handle is not a thread.
    [[nodiscard]] static bool GetExitCode(const Handle& thread, std::uint32_t& exitCode);
    // A new handle to the calling thread. Threads not started here (the main
    // thread) get an object too, signalled when that thread ends. Empty when
    // an injected failure says so.
    static Handle DuplicateCurrent();
    // Whether the handle refers to the calling thread.
    static bool IsCurrent(const Handle& thread);
};

} // namespace os
