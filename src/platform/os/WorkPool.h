#pragma once
// A small set of worker threads for independent pieces of work, such as
// decoding and converting image files while the world is built.
//
// Tasks start in the order they were submitted; each gives its result through
// its own future, so a caller that waits on the futures in submission order
// sees the results in that order whatever thread finished first. A pool of
// no workers runs each task on the submitting thread at once (the serial
// path, for machines with one core). The destructor runs every queued task
// before it joins the workers, so no future is left without a result.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace os {

class WorkPool {
public:
    // The most workers a pool sized from the machine gets: start-up work is
    // a few hundred small images, and more threads only add contention.
    static constexpr unsigned kMaxMachineWorkers = 8;

    explicit WorkPool(unsigned workers);
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // The cores this process may run on (its affinity mask, else the online
    // cores), at most kMaxMachineWorkers; 0 when there is only one, so that a
    // one-core machine does the work on the caller without an extra thread.
    static unsigned WorkersForThisMachine();

    unsigned WorkerCount() const { return unsigned(threads_.size()); }

    template<typename F>
    std::future<std::invoke_result_t<F>> Submit(F&& task) {
        using Result = std::invoke_result_t<F>;
        auto packaged = std::make_shared<std::packaged_task<Result()>>(std::forward<F>(task));
        std::future<Result> future = packaged->get_future();
        if (threads_.empty())
            (*packaged)();
        else
            Enqueue([packaged] { (*packaged)(); });
        return future;
    }

private:
    void Enqueue(std::function<void()> task);
    void WorkerLoop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace os
