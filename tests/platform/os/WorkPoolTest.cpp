// The work pool: results in submission order whatever finishes first, the
// serial pool of no workers, queued work finished by the destructor, and the
// worker count taken from the cores the process may use.
#include "platform/os/WorkPool.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sched.h>

KV_THREADED_SUITE(WorkPool);

namespace {

TEST(WorkPool, GivesResultsInSubmissionOrder) {
    for (const unsigned workers : {0u, 1u, 3u}) {
        os::WorkPool pool(workers);
        EXPECT_EQ(pool.WorkerCount(), workers);
        // With three workers the first two tasks wait until the third has
        // finished, so tasks finish out of their order; the futures still
        // answer in the order of submission. (Fewer workers run the tasks
        // one by one, and a waiting task would wait for ever.) The wait's
        // bound only turns a pool that never runs the third task into a
        // failure instead of a hang.
        std::promise<void> thirdDone;
        const std::shared_future<void> third = thirdDone.get_future().share();
        const bool outOfOrder = workers >= 3;
        std::vector<std::future<int>> futures;
        for (int i = 0; i < 12; ++i)
            futures.push_back(pool.Submit([i, outOfOrder, third, &thirdDone] {
                if (outOfOrder && i < 2 && third.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
                    return -1;
                if (outOfOrder && i == 2) thirdDone.set_value();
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
    std::promise<void> gate;
    const std::shared_future<void> open = gate.get_future().share();
    {
        os::WorkPool pool(1);
        // The one worker is held in the first task, so the other nineteen
        // are still queued when the pool is destroyed right after the gate
        // opens. The futures are dropped at once; the work must happen
        // anyway. (The bound only ends a wait that nothing would end.)
        (void)pool.Submit([&done, open] {
            (void)open.wait_for(std::chrono::seconds(60));
            done.fetch_add(1);
        });
        for (int i = 1; i < 20; ++i) (void)pool.Submit([&done] { done.fetch_add(1); });
        gate.set_value();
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
