// The work pool: results in submission order whatever finishes first, the
// serial pool of no workers, queued work finished by the destructor, and the
// worker count taken from the cores the process may use.
#include "platform/os/WorkPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sched.h>

namespace {

TEST(WorkPool, GivesResultsInSubmissionOrder) {
    for (const unsigned workers : {0u, 1u, 3u}) {
        os::WorkPool pool(workers);
        EXPECT_EQ(pool.WorkerCount(), workers);
        // Early tasks take longer, so with several workers later ones finish
        // first; the futures still answer in the order of submission.
        std::vector<std::future<int>> futures;
        for (int i = 0; i < 12; ++i)
            futures.push_back(pool.Submit([i] {
                std::this_thread::sleep_for(std::chrono::microseconds((12 - i) * 200));
                return i * i;
            }));
        for (int i = 0; i < 12; ++i) EXPECT_EQ(futures[size_t(i)].get(), i * i) << workers << " workers, task " << i;
    }
}

TEST(WorkPool, WithoutWorkersRunsEachTaskOnTheCaller) {
    os::WorkPool pool(0);
    const std::thread::id caller = std::this_thread::get_id();
    std::future<std::thread::id> ran = pool.Submit([] { return std::this_thread::get_id(); });
    ASSERT_EQ(ran.wait_for(std::chrono::seconds(0)), std::future_status::ready); // done at submission
    EXPECT_EQ(ran.get(), caller);
}

TEST(WorkPool, ATaskThatThrowsReportsThroughItsOwnFutureOnly) {
    os::WorkPool pool(2);
    std::future<int> good1 = pool.Submit([] { return 1; });
    std::future<int> bad = pool.Submit([]() -> int { throw std::runtime_error("bad item"); });
    std::future<int> good2 = pool.Submit([] { return 2; });
    EXPECT_EQ(good1.get(), 1);
    EXPECT_THROW((void)bad.get(), std::runtime_error);
    EXPECT_EQ(good2.get(), 2);
}

TEST(WorkPool, TheDestructorFinishesQueuedWork) {
    std::atomic<int> done{0};
    {
        os::WorkPool pool(1);
        for (int i = 0; i < 20; ++i)
            // The futures are dropped at once; the work must happen anyway.
            (void)pool.Submit([&done] {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                done.fetch_add(1);
            });
    }
    EXPECT_EQ(done.load(), 20);
}

// The count follows the affinity mask of the calling thread: one allowed
// core gives no workers, two give two.
TEST(WorkPool, SizesItselfFromTheAllowedCores) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE && allowed.size() < 2; ++cpu)
        if (CPU_ISSET(cpu, &saved)) allowed.push_back(cpu);

    const unsigned all = os::WorkPool::WorkersForThisMachine();
    EXPECT_LE(all, os::WorkPool::kMaxMachineWorkers);
    EXPECT_NE(all, 1u);

    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(allowed[0], &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(os::WorkPool::WorkersForThisMachine(), 0u);
    if (allowed.size() == 2) {
        cpu_set_t two = one;
        CPU_SET(allowed[1], &two);
        ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
        EXPECT_EQ(os::WorkPool::WorkersForThisMachine(), 2u);
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
}

} // namespace
