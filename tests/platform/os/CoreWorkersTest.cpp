// Workers kept on cores of their own: a wake runs the body once on that
// worker and is refused while it is awake, each worker runs on the core it
// names (the process's cores in turn from the second; none kept where the
// process has one core), a worker moves off a core only onto one no worker
// has, and the destructor lets running bodies end.
#include "platform/os/CoreWorkers.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <sched.h>

KV_THREADED_SUITE(CoreWorkers);

namespace {

using namespace std::chrono_literals;

// Waits (boundedly) until `done` holds; false when it never did.
template<class F>
bool WaitFor(F done) {
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::yield();
    }
    return true;
}

// Runs `test` with the calling thread's cores narrowed to `cores` (new
// threads take them over), then puts the old ones back.
template<class F>
void WithCores(const std::vector<int>& cores, F test) {
    cpu_set_t old;
    CPU_ZERO(&old);
    ASSERT_EQ(sched_getaffinity(0, sizeof old, &old), 0);
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int c : cores) CPU_SET(c, &set);
    ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
    test();
    ASSERT_EQ(sched_setaffinity(0, sizeof old, &old), 0);
}

std::vector<int> ProcessCores() {
    std::vector<int> cores;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &set)) cores.push_back(c);
    return cores;
}

TEST(CoreWorkers, AWakeRunsTheBodyOnceAndIsRefusedWhileAwake) {
    std::atomic<int> runs[3] = {};
    std::atomic<bool> release{false};
    os::CoreWorkers crew(3, [&](unsigned w) {
        ++runs[w];
        while (!release.load()) std::this_thread::yield();
    });
    ASSERT_EQ(crew.Count(), 3u);
    EXPECT_TRUE(crew.Wake(1));
    ASSERT_TRUE(WaitFor([&] { return runs[1].load() == 1; }));
    EXPECT_FALSE(crew.Wake(1)); // still in its body
    EXPECT_EQ(runs[0].load(), 0);
    EXPECT_EQ(runs[2].load(), 0);
    release = true;
    // Asleep again once its body has returned: the next wake runs it again.
    ASSERT_TRUE(WaitFor([&] { return crew.Wake(1); }));
    ASSERT_TRUE(WaitFor([&] { return runs[1].load() == 2; }));
    EXPECT_EQ(runs[0].load(), 0);
    EXPECT_EQ(runs[2].load(), 0);
}

TEST(CoreWorkers, EachWorkerRunsOnTheCoreItNames) {
    const std::vector<int> cores = ProcessCores();
    ASSERT_FALSE(cores.empty());
    // The process's cores in turn from its second, as many workers as
    // cores and one more (two share a core then).
    if (cores.size() >= 2) {
        const unsigned workers = unsigned(cores.size()) + 1;
        std::vector<std::atomic<int>> ranOn(workers);
        for (auto& r : ranOn) r = -2;
        {
            os::CoreWorkers crew(workers, [&](unsigned w) { ranOn[w] = os::CoreWorkers::CurrentCore(); });
            for (unsigned w = 0; w < workers; ++w) {
                EXPECT_EQ(crew.CoreOf(w), cores[(w + 1) % cores.size()]) << "worker " << w;
                EXPECT_TRUE(crew.Wake(w));
            }
            ASSERT_TRUE(WaitFor([&] {
                for (auto& r : ranOn)
                    if (r.load() == -2) return false;
                return true;
            }));
            for (unsigned w = 0; w < workers; ++w) EXPECT_EQ(ranOn[w].load(), crew.CoreOf(w)) << "worker " << w;
        }
    }
    // One core: nothing to keep apart, and no worker is said to be kept.
    WithCores({cores.front()}, [] {
        std::atomic<int> runs{0};
        os::CoreWorkers crew(2, [&](unsigned) { ++runs; });
        EXPECT_EQ(crew.CoreOf(0), -1);
        EXPECT_EQ(crew.CoreOf(1), -1);
        EXPECT_TRUE(crew.Wake(0));
        EXPECT_TRUE(crew.Wake(1));
        EXPECT_TRUE(WaitFor([&] { return runs.load() == 2; }));
    });
}

TEST(CoreWorkers, AWorkerMovesOffACoreOnlyToOneNoWorkerHas) {
    const std::vector<int> cores = ProcessCores();
    if (cores.size() < 2) GTEST_SKIP() << "one core: nothing to move to";
    std::atomic<int> ranOn{-2};
    {
        // One worker, on the second core; the first has none.
        os::CoreWorkers crew(1, [&](unsigned) { ranOn = os::CoreWorkers::CurrentCore(); });
        ASSERT_EQ(crew.CoreOf(0), cores[1]);
        EXPECT_FALSE(crew.MoveOff(cores[0])); // no worker there
        EXPECT_FALSE(crew.MoveOff(-1));
        EXPECT_TRUE(crew.MoveOff(cores[1]));
        EXPECT_EQ(crew.CoreOf(0), cores[0]);
        EXPECT_TRUE(crew.Wake(0));
        ASSERT_TRUE(WaitFor([&] { return ranOn.load() != -2; }));
        EXPECT_EQ(ranOn.load(), cores[0]);
    }
    {
        // A worker on every core: none is free to move to.
        os::CoreWorkers crew(unsigned(cores.size()), [](unsigned) {});
        for (const int c : cores) EXPECT_FALSE(crew.MoveOff(c)) << "core " << c;
        for (unsigned w = 0; w < crew.Count(); ++w) EXPECT_EQ(crew.CoreOf(w), cores[(w + 1) % cores.size()]);
    }
}

TEST(CoreWorkers, TheDestructorLetsRunningBodiesEnd) {
    std::atomic<int> started{0}, ended{0};
    {
        os::CoreWorkers crew(2, [&](unsigned) {
            ++started;
            std::this_thread::sleep_for(50ms);
            ++ended;
        });
        EXPECT_TRUE(crew.Wake(0));
        ASSERT_TRUE(WaitFor([&] { return started.load() == 1; }));
        // Worker 1 is never woken: it must still be joined.
    }
    EXPECT_EQ(ended.load(), 1);
}

} // namespace
