#pragma once
// Worker threads each kept on a core of its own, woken one by one to run a
// body of work given at construction (the frame's rasterizing bands).
//
// A thread that sleeps between frames and is woken by a busy thread may be
// queued behind that thread on its core for milliseconds before the
// scheduler moves it elsewhere; a worker that may run on one core only
// starts as soon as that core is free. The owner chooses which workers to
// wake (CoreOf, CurrentCore), so that none is woken onto the core of a
// thread that goes on running, and can move a worker off such a core onto
// one no worker has (MoveOff).
//
// Workers take the cores of the process's affinity set in turn, from its
// second core on, so that a crew smaller than the machine leaves the first
// core to the threads that start there. Where the set has only one core
// (or a worker cannot be kept on its core) the worker runs where the
// scheduler puts it and CoreOf says -1.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace os {

class CoreWorkers {
public:
    // Starts `workers` threads, asleep; `body(worker)` runs on worker
    // 0 .. workers - 1 each time it is woken.
    CoreWorkers(unsigned workers, std::function<void(unsigned)> body);
    // Lets every running body end, then joins the workers.
    ~CoreWorkers();
    CoreWorkers(const CoreWorkers&) = delete;
    CoreWorkers& operator=(const CoreWorkers&) = delete;

    unsigned Count() const { return count_; }
    // The core worker `worker` is kept on, or -1.
    int CoreOf(unsigned worker) const { return workers_[worker].core.load(std::memory_order_acquire); }
    // Where a worker is kept on `core` and a core of the process's set has
    // no worker and is not `core`, keeps that worker there instead (one
    // system call); true when one was moved.
    bool MoveOff(int core);
    // Wakes a sleeping worker to run the body once; false (and nothing done)
    // while it is still awake from an earlier wake.
    bool Wake(unsigned worker);

    // The core the calling thread runs on now, or -1 where that is unknown.
    static int CurrentCore();

private:
    enum State : uint32_t { kAsleep, kWoken, kStopping };
    struct alignas(64) Worker {
        std::atomic<uint32_t> state{kAsleep};
        std::atomic<int> core{-1};
        std::thread thread;
    };

    void Run(unsigned worker);
    bool Keep(Worker& worker, int core);

    std::function<void(unsigned)> body_;
    unsigned count_ = 0;
    std::unique_ptr<Worker[]> workers_;
    std::vector<int> cores_; // the process's set when the crew started
    std::mutex moving_;      // one MoveOff at a time
};

} // namespace os
