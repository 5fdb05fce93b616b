#include "platform/os/CpuProbe.h"

#include <csetjmp>
#include <csignal>
#include <mutex>

namespace os {
namespace {

// Where the SIGILL handler jumps back to. The signal is synchronous, so it is
// delivered to the thread that runs the probe, which set this before.
thread_local sigjmp_buf* t_probeReturn = nullptr;

void OnIllegalInstruction(int) { siglongjmp(*t_probeReturn, 1); }

std::mutex& ProbeMutex() {
    static std::mutex mutex;
    return mutex;
}

#if defined(__x86_64__) || defined(__i386__)
// EMMS empties the x87 register stack, so it is declared to clobber it.
__attribute__((noinline)) void ExecuteEmms() {
    asm volatile("emms" ::: "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
}
// x & x leaves xmm0 as it was, so nothing is clobbered.
__attribute__((noinline)) void ExecuteAndps() { asm volatile("andps %xmm0, %xmm0"); }
__attribute__((noinline)) void ExecuteAndpd() { asm volatile("andpd %xmm0, %xmm0"); }
#endif

} // namespace

int RunGuardedProbe(void (*probe)()) {
    if (!probe) return 0;
    std::lock_guard<std::mutex> lock(ProbeMutex());
    struct sigaction guard {};
    struct sigaction previous {};
    guard.sa_handler = OnIllegalInstruction;
    sigemptyset(&guard.sa_mask);
    // Without the guard a missing instruction set would kill the process;
    // count the set as missing instead.
    if (sigaction(SIGILL, &guard, &previous) != 0) return 0;

    sigjmp_buf probeReturn;
    t_probeReturn = &probeReturn;
    volatile int result = 0;
    // The saved signal mask is restored by the jump, unblocking SIGILL again.
    if (sigsetjmp(probeReturn, 1) == 0) {
        probe();
        result = 1;
    }
    t_probeReturn = nullptr;
    sigaction(SIGILL, &previous, nullptr);
    return result;
}

#if defined(__x86_64__) || defined(__i386__)
int ProbeMmx() { return RunGuardedProbe(ExecuteEmms); }
int ProbeSse() { return RunGuardedProbe(ExecuteAndps); }
int ProbeSse2() { return RunGuardedProbe(ExecuteAndpd); }
#else
int ProbeMmx() { return 0; }
int ProbeSse() { return 0; }
int ProbeSse2() { return 0; }
#endif

} // namespace os
