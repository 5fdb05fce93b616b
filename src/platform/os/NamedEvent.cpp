/*
 * Implements events on a few atomic words in shared memory, with futex calls for sleeping and
 * waking. Set marks the event, moves its wake counter and wakes the sleepers; a waiter notes the
 * counters, tries to take an event, and sleeps only while the counters still hold the noted
 * values. Create and Open both pass through Adopt, which checks the block before handing out an
 * event. WaitForChange watches the counters alone and leaves the set state untouched.
 */
#include "platform/os/NamedEvent.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace os {

// The layout lies in memory mapped by several processes, so they must all agree on the order and
// size of these words.
struct NamedEvent::Block {
    std::atomic<uint32_t> magic;
    std::atomic<uint32_t> manualReset;
    std::atomic<uint32_t> set;
    std::atomic<uint32_t> wakeCount; // raised by every Set; waiters sleep on it
};

namespace {

constexpr char kEventKind[] = "event-";
constexpr uint32_t kEventMagic = 0x5645564Bu; // "KVEV"
// Without the kernel's vector wait, a wait on several events sleeps on the
// first one's counter for at most this long before it looks at the others.
constexpr long kFallbackSliceNs = 2'000'000;

// The kernel's vector wait (Linux 5.16); declared here for older headers.
#ifdef SYS_futex_waitv
constexpr long kFutexWaitvCall = SYS_futex_waitv;
#else
constexpr long kFutexWaitvCall = 449; // the same on every architecture
#endif
// Must match the kernel's struct futex_waitv field by field; the reserved word has to be zero.
struct FutexWaiter {
    uint64_t val;
    uint64_t uaddr;
    uint32_t flags;
    uint32_t reserved;
};
// The private flag is left out on purpose, here and in the plain futex calls: with it, a wake from
// another process would not reach the sleeper.
constexpr uint32_t kFutexWord32 = 2; // a 32-bit word, shared between processes

static_assert(std::atomic<uint32_t>::is_always_lock_free && sizeof(std::atomic<uint32_t>) == 4,
    "the event's words are shared between processes");

// Wakes every sleeper, even for an auto-reset event. They then compete in TryTake, and those that
// lose go back to sleep.
void WakeAll(std::atomic<uint32_t>* word) {
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

// Carries surplus nanoseconds into the seconds. At 10 s 700,000,000 ns, a time-out of 2500 ms
// makes ns 1,200,000,000, so the deadline is 13 s 200,000,000 ns.
timespec MonotonicDeadline(uint32_t timeoutMs) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    long long ns = now.tv_nsec + (long long)(timeoutMs % 1000) * 1'000'000;
    timespec at{};
    at.tv_sec = now.tv_sec + time_t(timeoutMs / 1000) + time_t(ns / 1'000'000'000);
    at.tv_nsec = long(ns % 1'000'000'000);
    return at;
}

bool Passed(const timespec& deadline) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec);
}

// Sleeps while every counter still holds its seen value, until the deadline
// (none: no limit). Returns false when the deadline passed.
bool SleepOnCounters(
    std::span<std::atomic<uint32_t>* const> words, std::span<const uint32_t> seen, const timespec* deadline) {
    std::vector<FutexWaiter> waiters(words.size());
    for (size_t i = 0; i < words.size(); ++i)
        waiters[i] = FutexWaiter{seen[i], uint64_t(reinterpret_cast<uintptr_t>(words[i])), kFutexWord32, 0};
    // The kernel compares each word with its seen value before sleeping, so a Set made just before
    // the call is not missed. The deadline is absolute and on the same clock as MonotonicDeadline.
    const long r = ::syscall(kFutexWaitvCall, waiters.data(), unsigned(waiters.size()), 0u, deadline, CLOCK_MONOTONIC);
    if (r >= 0) return true;
    if (errno == ETIMEDOUT) return false;
    if (errno != ENOSYS) return true; // EAGAIN (a counter moved), EINTR: look again
    // An older kernel: sleep on the first counter, a slice at a time when
    // there are others to look at.
    timespec rel{};
    bool slice = words.size() > 1;
    if (deadline) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        // FUTEX_WAIT takes a relative time, so what is left is worked out anew on each call.
        long long left = (long long)(deadline->tv_sec - now.tv_sec) * 1'000'000'000 + (deadline->tv_nsec - now.tv_nsec);
        if (left <= 0) return false;
        // With two events and 50 ms left, the sleep is one 2 ms slice; with 1.5 ms left, it is
        // exactly that rest.
        if (!slice || left < kFallbackSliceNs) {
            rel.tv_sec = time_t(left / 1'000'000'000);
            rel.tv_nsec = long(left % 1'000'000'000);
            slice = false;
        }
    }
    if (slice) rel.tv_nsec = kFallbackSliceNs;
    // Null, a sleep without limit, is left for a single event with no deadline.
    const timespec* wait = (deadline || slice) ? &rel : nullptr;
    const long f = ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(words[0]), FUTEX_WAIT, seen[0], wait, nullptr, 0);
    // The end of a mere slice counts as a wake, so the caller looks at all events again; only a
    // passed deadline gives false.
    return !(f != 0 && errno == ETIMEDOUT && deadline && Passed(*deadline));
}

} // namespace

// The block pointer is read through memory_, not the moved-from parameter. This relies on memory_
// being declared before block_.
NamedEvent::NamedEvent(std::unique_ptr<SharedMemory> memory)
    : memory_(std::move(memory)), block_(reinterpret_cast<Block*>(memory_->Data())) {}

NamedEvent::~NamedEvent() = default;

std::unique_ptr<NamedEvent> NamedEvent::Adopt(std::unique_ptr<SharedMemory> memory) {
    // The size is checked before the magic is read, as a smaller block would be read past its end.
    if (!memory || memory->Size() < sizeof(Block)) return nullptr;
    std::unique_ptr<NamedEvent> event(new NamedEvent(std::move(memory)));
    if (event->block_->magic.load(std::memory_order_acquire) != kEventMagic) return nullptr;
    return event;
}

std::unique_ptr<NamedEvent> NamedEvent::Create(
    std::string_view name, bool manualReset, bool initiallySet, bool& alreadyExisted) {
    auto init = [&](std::span<uint8_t> bytes) {
        auto* block = reinterpret_cast<Block*>(bytes.data());
        block->manualReset.store(manualReset ? 1 : 0);
        block->set.store(initiallySet ? 1 : 0);
        block->wakeCount.store(0);
        // Stored last with release, so whoever reads the magic with acquire in Adopt also sees the
        // other three words filled in.
        block->magic.store(kEventMagic, std::memory_order_release);
    };
    return Adopt(SharedMemory::CreateKind(kEventKind, name, sizeof(Block), alreadyExisted, init));
}

std::unique_ptr<NamedEvent> NamedEvent::Open(std::string_view name) {
    return Adopt(SharedMemory::OpenKind(kEventKind, name));
}

void NamedEvent::Set() {
    // The state must change before the counter. The other way round, a waiter could note the new
    // counter, still find the event unset, and go to sleep after the wake had already passed.
    block_->set.store(1, std::memory_order_release);
    block_->wakeCount.fetch_add(1, std::memory_order_acq_rel);
    WakeAll(&block_->wakeCount);
}

// Leaves the counter alone, since a reset gives sleepers nothing to take.
void NamedEvent::Reset() { block_->set.store(0, std::memory_order_release); }

bool NamedEvent::IsSet() const { return block_->set.load(std::memory_order_acquire) != 0; }

bool NamedEvent::IsManualReset() const { return block_->manualReset.load(std::memory_order_relaxed) != 0; }

// A manual-reset event is only looked at. For an auto-reset one the exchange from 1 to 0 is
// atomic, so a single Set lets just one of several competing waiters through, in whichever process
// it runs.
bool NamedEvent::TryTake() {
    if (IsManualReset()) return IsSet();
    uint32_t expected = 1;
    return block_->set.compare_exchange_strong(expected, 0, std::memory_order_acq_rel);
}

uint32_t NamedEvent::WakeCount() const { return block_->wakeCount.load(std::memory_order_acquire); }

int NamedEvent::WaitForChange(std::span<NamedEvent* const> events, std::span<const uint32_t> seen, uint32_t timeoutMs) {
    if (events.empty() || seen.size() != events.size()) return kWaitFailed;
    for (NamedEvent* e : events)
        if (!e) return kWaitFailed;
    std::vector<std::atomic<uint32_t>*> words(events.size());
    for (size_t i = 0; i < events.size(); ++i) words[i] = &events[i]->block_->wakeCount;
    // With kInfinite the deadline is a dummy; the null limit below is what counts.
    const timespec deadline = MonotonicDeadline(timeoutMs == kInfinite ? 0 : timeoutMs);
    const timespec* limit = timeoutMs == kInfinite ? nullptr : &deadline;
    for (;;) {
        for (size_t i = 0; i < events.size(); ++i)
            if (words[i]->load(std::memory_order_acquire) != seen[i]) return int(i);
        // Checked after the counters, so a time-out of 0 still gets one look.
        if (limit && Passed(*limit)) return kWaitTimeout;
        if (!SleepOnCounters(words, seen, limit)) {
            // Looks once more, so a counter that moved just as the time ran out is reported
            // instead of a time-out.
            for (size_t i = 0; i < events.size(); ++i)
                if (words[i]->load(std::memory_order_acquire) != seen[i]) return int(i);
            return kWaitTimeout;
        }
    }
}

int NamedEvent::Wait(uint32_t timeoutMs) {
    NamedEvent* self = this;
    return WaitAny(std::span<NamedEvent* const>(&self, 1), timeoutMs);
}

int NamedEvent::WaitAny(std::span<NamedEvent* const> events, uint32_t timeoutMs) {
    if (events.empty()) return kWaitFailed;
    for (NamedEvent* e : events)
        if (!e) return kWaitFailed;
    std::vector<std::atomic<uint32_t>*> words(events.size());
    std::vector<uint32_t> seen(events.size());
    for (size_t i = 0; i < events.size(); ++i) words[i] = &events[i]->block_->wakeCount;
    // Fixed once before the loop, so wakes that yield no event do not lengthen the wait.
    const timespec deadline = MonotonicDeadline(timeoutMs == kInfinite ? 0 : timeoutMs);
    const timespec* limit = timeoutMs == kInfinite ? nullptr : &deadline;
    for (;;) {
        // The counters are read before the states: a Set after this look
        // moves a counter, and the sleep below then does not begin.
        for (size_t i = 0; i < events.size(); ++i) seen[i] = words[i]->load(std::memory_order_acquire);
        // Stops at the first success: lower indexes win, and auto-reset events further on stay set
        // for a later wait.
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i]->TryTake()) return int(i);
        if (limit && Passed(*limit)) return kWaitTimeout;
        if (!SleepOnCounters(words, seen, limit)) {
            // One last look: a Set may have come with the deadline.
            for (size_t i = 0; i < events.size(); ++i)
                if (events[i]->TryTake()) return int(i);
            return kWaitTimeout;
        }
    }
}

} // namespace os
