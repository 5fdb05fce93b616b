// The threaded suites' marks: the thread count sees every way a thread
// starts, the check names the mark an unmarked suite lacks, and a run of
// an unmarked suite that starts a thread fails.
#include "support/ThreadedSuites.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

KV_THREADED_SUITE(ThreadCountTest);

namespace {

TEST(ThreadCountTest, CountsStdThreadsAndPthreads) {
    const std::uint64_t before = kvtest::ThreadsStarted();
    std::thread([] {}).join();
    pthread_t raw{};
    ASSERT_EQ(pthread_create(
                  &raw, nullptr, [](void*) -> void* { return nullptr; }, nullptr),
        0);
    pthread_join(raw, nullptr);
    EXPECT_EQ(kvtest::ThreadsStarted() - before, 2u);
}

TEST(ThreadedSuiteMarkTest, FailureOnlyForAnUnmarkedSuiteThatStartedThreads) {
    // This file's own mark stands for a marked suite.
    struct Case {
        const char* suite;
        std::uint64_t started;
        const char* mark; // the mark the failure asks for; null for none
    };
    const Case cases[] = {
        {"ThreadCountTest", 3, nullptr},
        // An instantiation of a marked suite.
        {"Zooms/ThreadCountTest", 1, nullptr},
        {"ThreadedSuiteMarkTest", 0, nullptr},
        {"ThreadedSuiteMarkTest", 1, "KV_THREADED_SUITE(ThreadedSuiteMarkTest);"},
        {"Cases/ThreadedSuiteMarkTest", 2, "KV_THREADED_SUITE(ThreadedSuiteMarkTest);"},
        // A longer name is another suite.
        {"ThreadCountTestMore", 1, "KV_THREADED_SUITE(ThreadCountTestMore);"},
    };
    for (const Case& c : cases) {
        const auto failure = kvtest::UnmarkedThreadFailure(c.suite, c.started);
        ASSERT_EQ(failure.has_value(), c.mark != nullptr) << c.suite << " " << c.started;
        if (failure) {
            EXPECT_NE(failure->find(c.mark), std::string::npos) << *failure;
        }
    }
}

TEST(ThreadedSuiteMarkTest, FilterSelectsMarkedSuitesAndTheirInstantiations) {
    const std::string filter = kvtest::ThreadedSuitesFilter();
    EXPECT_NE(filter.find("ThreadCountTest.*:*/ThreadCountTest.*"), std::string::npos) << filter;
    EXPECT_EQ(filter.find("ThreadedSuiteMarkTest"), std::string::npos) << filter;
}

#if !defined(KV_TSAN_RUN)
// Runs only in the child below: an unmarked suite that starts a thread.
TEST(DISABLED_UnmarkedThreadStarter, StartsAThread) {
    std::thread([] {}).join();
}

TEST(ThreadedSuiteMarkTest, RunOfAnUnmarkedSuiteStartingAThreadFails) {
    kvtest::TempFolder folder;
    const std::string out = folder.File("out.txt");
    const std::string filterArg = "--gtest_filter=DISABLED_UnmarkedThreadStarter.*";
    const char* argv[] = {"kelvoria_tests", filterArg.c_str(), "--gtest_also_run_disabled_tests", nullptr};
    // The child runs its one test whole, not the share of a ctest shard.
    const kvtest::ScopedEnv shards("GTEST_TOTAL_SHARDS", nullptr), index("GTEST_SHARD_INDEX", nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, "/proc/self/exe", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string text = kvtest::ReadFileText(out);
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_NE(WEXITSTATUS(status), 0) << text;
    EXPECT_NE(text.find("KV_THREADED_SUITE(DISABLED_UnmarkedThreadStarter)"), std::string::npos) << text;
}
#endif

} // namespace
