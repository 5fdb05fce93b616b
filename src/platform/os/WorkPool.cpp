/*
 * Worker threads share one mutex-guarded queue: Enqueue adds at the back, and each worker takes
 * from the front until the pool is stopping and the queue is empty.
 */
#include "platform/os/WorkPool.h"

#include <algorithm>

#include <sched.h>
#include <unistd.h>

namespace os {

WorkPool::WorkPool(unsigned workers) {
    threads_.reserve(workers);
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { WorkerLoop(); });
}

WorkPool::~WorkPool() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that a worker between testing its condition and falling asleep
        // cannot miss the wake-up.
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

unsigned WorkPool::WorkersForThisMachine() {
    long cores = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
    if (cores <= 0) cores = sysconf(_SC_NPROCESSORS_ONLN);
    if (cores <= 1) return 0;
    // 16 cores give 8 workers, 4 cores give 4.
    return unsigned(std::min<long>(cores, kMaxMachineWorkers));
}

void WorkPool::Enqueue(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void WorkPool::WorkerLoop() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Queued work is finished even when stopping, so every future
            // handed out gets its result.
            if (queue_.empty()) return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs with the mutex released, so other workers can take tasks meanwhile.
        task();
    }
}

} // namespace os
