/*
 * Runs probe functions under a temporary SIGILL guard: 1 means the probe returned, 0 that it hit
 * an illegal instruction or was null. A handler installed beforehand shows that the guard restores
 * it.
 */
#include "platform/os/CpuProbe.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

void DoNothing() {}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((noinline)) void ExecuteUndefinedInstruction() { asm volatile("ud2"); }
#endif

void RecordingHandler(int) {}

TEST(CpuFeaturesProbe, GuardCountsAnIllegalInstructionAsMissingAndPutsTheOldHandlerBack) {
    struct sigaction mine {};
    struct sigaction saved {};
    mine.sa_handler = RecordingHandler;
    sigemptyset(&mine.sa_mask);
    // The handler found here is kept in saved and reinstated at the end, so later tests in this
    // process are unaffected.
    ASSERT_EQ(sigaction(SIGILL, &mine, &saved), 0);

    EXPECT_EQ(os::RunGuardedProbe(DoNothing), 1);
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_EQ(os::RunGuardedProbe(ExecuteUndefinedInstruction), 0);
    // The guard works again after a jump out of its handler.
    EXPECT_EQ(os::RunGuardedProbe(ExecuteUndefinedInstruction), 0);
#endif
    EXPECT_EQ(os::RunGuardedProbe(nullptr), 0);

    struct sigaction now {};
    // A null new action only queries the current handler.
    ASSERT_EQ(sigaction(SIGILL, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, RecordingHandler);
    sigaction(SIGILL, &saved, nullptr);
}

} // namespace
