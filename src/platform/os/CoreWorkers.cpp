/*
 * Runs a fixed crew of threads that sleep on an atomic state word and share one body of work. The
 * constructor starts the threads and tries to pin them to cores; Wake turns a worker's state from
 * asleep to woken, and Run calls the body and turns it back. The destructor overwrites the states
 * with kStopping before it joins. A worker's core field records its last successful pin, which
 * MoveOff reads to find a free core.
 */
#include "platform/os/CoreWorkers.h"

#include <vector>

#include <pthread.h>
#include <sched.h>

namespace os {

namespace {

// The cores of the process's affinity set, in order.
std::vector<int> AllowedCores() {
    std::vector<int> cores;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return cores;
    for (int core = 0; core < CPU_SETSIZE; ++core)
        if (CPU_ISSET(core, &set)) cores.push_back(core);
    return cores;
}

} // namespace

CoreWorkers::CoreWorkers(unsigned workers, std::function<void(unsigned)> body)
    : body_(std::move(body)), count_(workers), workers_(std::make_unique<Worker[]>(workers)) {
    // With fewer than two cores cores_ stays empty, which turns off both the pinning below and
    // MoveOff.
    if (const std::vector<int> cores = AllowedCores(); cores.size() >= 2) cores_ = cores;
    for (unsigned i = 0; i < count_; ++i) {
        Worker& w = workers_[i];
        w.thread = std::thread([this, i] { Run(i); });
        // With cores {0, 1, 2, 3}, workers 0 to 3 get cores 1, 2, 3 and 0. A failed pin leaves the
        // worker's core at -1.
        if (!cores_.empty()) (void)Keep(w, cores_[(i + 1) % cores_.size()]);
    }
}

bool CoreWorkers::Keep(Worker& worker, int core) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    if (pthread_setaffinity_np(worker.thread.native_handle(), sizeof one, &one) != 0) return false;
    worker.core.store(core, std::memory_order_release);
    return true;
}

bool CoreWorkers::MoveOff(int core) {
    if (core < 0 || cores_.empty()) return false;
    std::lock_guard lock(moving_);
    Worker* there = nullptr;
    for (unsigned i = 0; i < count_ && !there; ++i)
        if (workers_[i].core.load(std::memory_order_relaxed) == core) there = &workers_[i];
    if (!there) return false;
    // The first core with no worker (never `core`, which has one).
    for (const int free : cores_) {
        bool taken = false;
        for (unsigned i = 0; i < count_ && !taken; ++i)
            taken = workers_[i].core.load(std::memory_order_relaxed) == free;
        if (!taken) return Keep(*there, free);
    }
    return false;
}

CoreWorkers::~CoreWorkers() {
    for (unsigned i = 0; i < count_; ++i) {
        Worker& w = workers_[i];
        // A worker woken but not yet past the check in Run leaves without calling the body.
        w.state.store(kStopping, std::memory_order_release);
        w.state.notify_one();
    }
    for (unsigned i = 0; i < count_; ++i) workers_[i].thread.join();
}

bool CoreWorkers::Wake(unsigned worker) {
    Worker& w = workers_[worker];
    uint32_t asleep = kAsleep;
    // The exchange succeeds from kAsleep alone, so a late Wake cannot overwrite kStopping.
    if (!w.state.compare_exchange_strong(asleep, kWoken, std::memory_order_acq_rel)) return false;
    w.state.notify_one();
    return true;
}

int CoreWorkers::CurrentCore() { return sched_getcpu(); }

void CoreWorkers::Run(unsigned worker) {
    Worker& w = workers_[worker];
    for (;;) {
        // Returns at once if the state has already changed, so a Wake that comes before the wait
        // is not lost.
        w.state.wait(kAsleep, std::memory_order_acquire);
        if (w.state.load(std::memory_order_acquire) == kStopping) return;
        body_(worker);
        // Back to sleep, unless the crew is stopping meanwhile.
        uint32_t woken = kWoken;
        if (!w.state.compare_exchange_strong(woken, kAsleep, std::memory_order_acq_rel)) return;
    }
}

} // namespace os
