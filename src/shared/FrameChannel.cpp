/*
 * Builds a turn-taking channel from named events, a shared block and, for creators, a named mutex.
 * Joining opens or makes the objects, checks the payload size and then draws a number from the
 * shared count. A side touches the payload only while the header's turn equals its number: it
 * waits or checks, reads or writes, then passes the turn on. Header fields are read and changed
 * under the spin lock, and the events merely wake sleepers, which look at the header again.
 * Closing is final for all participants.
 */
#include "shared/FrameChannel.h"

#include "platform/os/NamedMutex.h"

#include <array>
#include <chrono>
#include <thread>

// Each side maps the channel's header at an address of its own, so a thread
// checker cannot link the header's lock across the two mappings. The turn's
// hand-over is told to it on one address that both sides share in this
// library; in other builds the notes are nothing.
#if defined(__SANITIZE_THREAD__)
#define KV_THREAD_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KV_THREAD_CHECKER 1
#endif
#endif
#ifdef KV_THREAD_CHECKER
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace {

#ifdef KV_THREAD_CHECKER
// Only the address matters here; the value is never read or written.
char turnHandOver;
void NoteTurnPassed() { __tsan_release(&turnHandOver); }
void NoteTurnTaken() { __tsan_acquire(&turnHandOver); }
#else
void NoteTurnPassed() {}
void NoteTurnTaken() {}
#endif

// A successful call does not reset this, so it means something only right after a call that
// reported failure.
thread_local ChannelError lastChannelError = ChannelError::None;

// Participants meet only when they build identical names, so these prefixes are as much a part of
// the agreement as the header's layout.
constexpr char kMutexPrefix[] = "A9065A14-7CFA-43b5-A7A3-68EB55AD88AD_";
constexpr char kEventPrefix[] = "9E53E6A7-D82F-400d-A167-9D1C47AF3607_";
constexpr char kBlockPrefix[] = "10EAB751-FD18-42ad-8E65-71EAC00A420F_";
// These two numbers go into the event names and are also the positions in the array that
// SharedChannelWaitTurn waits on; both uses must stay in step.
constexpr int kTurnEvent = 0;
constexpr int kClosedEvent = 1;
constexpr size_t kSmallestBlock = 28;
constexpr size_t kBlockSlack = 27; // the header and three bytes more

// Returns 0, the failure result of the int calls, so that a caller can record the error and leave
// in one statement.
int Fail(ChannelError error) {
    lastChannelError = error;
    return 0;
}

// Characters, not bytes: UTF-8 continuation bytes do not count.
size_t CharacterCount(std::string_view text) {
    size_t n = 0;
    // A byte of the form 10xxxxxx continues a character. The two bytes C3 A9 therefore count once:
    // C3 is counted, A9 is not.
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Takes the creators' mutex, waiting up to the limit.
bool AcquireWithin(os::NamedMutex& mutex, uint32_t limitMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        // The attempt comes before the deadline check, so even a limit of 0 tries once.
        if (mutex.TryAcquire()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

SharedChannel* NewJoined(std::string_view suffix, uint32_t payloadSize, bool openExisting) {
    if (!IsChannelSuffixAllowed(suffix) || payloadSize > kMaxChannelPayload) {
        lastChannelError = ChannelError::InvalidParameter;
        return nullptr;
    }
    auto* channel = new (std::nothrow) SharedChannel;
    if (!channel) {
        lastChannelError = ChannelError::NotEnoughMemory;
        return nullptr;
    }
    if (!SharedChannelOpen(*channel, suffix, payloadSize, openExisting)) {
        // This must not be SharedChannelClose: after a payload size mismatch the header is already
        // mapped, and closing would mark the channel closed for the participants that are using
        // it.
        FreeSharedChannel(channel);
        return nullptr;
    }
    return channel;
}

} // namespace

ChannelError GetChannelError() { return lastChannelError; }

// A payload of 4 gives 31 bytes, and 0 or 1 gives 28. The largest allowed payload, 0xFFFFFFE4,
// gives 0xFFFFFFFF, which still fits in 32 bits.
size_t ChannelBlockSize(uint32_t payloadSize) {
    return payloadSize <= 1 ? kSmallestBlock : size_t(payloadSize) + kBlockSlack;
}

// The limit is in characters, so 128 two-byte letters pass although they take 256 bytes.
bool IsChannelSuffixAllowed(std::string_view suffix) {
    return !suffix.empty() && CharacterCount(suffix) <= kMaxChannelSuffix &&
        suffix.find('/') == std::string_view::npos && suffix.find('\0') == std::string_view::npos;
}

std::string ChannelMutexName(std::string_view suffix) { return kMutexPrefix + std::string(suffix); }

std::string ChannelEventName(int index, std::string_view suffix) {
    return kEventPrefix + std::to_string(index) + "_" + std::string(suffix);
}

std::string ChannelBlockName(std::string_view suffix) { return kBlockPrefix + std::string(suffix); }

// The exchange returns the old value, and 0 means this caller took the lock. Its acquire pairs
// with the release in SharedChannelUnlock, which is why the fields can be accessed relaxed in
// between. The lock is not recursive: a holder that locks again spins forever.
void SharedChannelLock(SharedChannelHeader* header) {
    while (header->lock.exchange(1, std::memory_order_acquire) != 0) std::this_thread::yield();
}

void SharedChannelUnlock(SharedChannelHeader* header) { header->lock.exchange(0, std::memory_order_release); }

int SharedChannelOpen(SharedChannel& channel, std::string_view suffix, uint32_t payloadSize, bool openExisting) {
    channel.block.reset();
    channel.turnEvent.reset();
    channel.closedEvent.reset();
    channel.header = nullptr;
    channel.own = kNoParticipant;
    if (!IsChannelSuffixAllowed(suffix) || payloadSize > kMaxChannelPayload)
        return Fail(ChannelError::InvalidParameter);

    // Creators of one suffix take turns; openers do not.
    std::unique_ptr<os::NamedMutex> mutex;
    if (!openExisting) {
        bool existed = false;
        mutex = os::NamedMutex::Create(ChannelMutexName(suffix), false, existed);
        if (!mutex) return Fail(ChannelError::NotEnoughMemory);
        if (!AcquireWithin(*mutex, kChannelCreateWaitMs)) return Fail(ChannelError::Timeout);
    }

    bool made = false;
    ChannelError error = ChannelError::None;
    // The single-pass loop lets every failure break to the mutex release below. Objects obtained
    // before a failure stay in the channel until its owner frees it.
    do {
        bool existed = false;
        if (openExisting) {
            channel.turnEvent = os::NamedEvent::Open(ChannelEventName(kTurnEvent, suffix));
            if (channel.turnEvent) channel.closedEvent = os::NamedEvent::Open(ChannelEventName(kClosedEvent, suffix));
        } else {
            channel.turnEvent = os::NamedEvent::Create(ChannelEventName(kTurnEvent, suffix), false, false, existed);
            if (channel.turnEvent)
                channel.closedEvent =
                    os::NamedEvent::Create(ChannelEventName(kClosedEvent, suffix), true, false, existed);
        }
        if (!channel.turnEvent || !channel.closedEvent) {
            error = openExisting ? ChannelError::FileNotFound : ChannelError::NotEnoughMemory;
            break;
        }
        if (openExisting) {
            channel.block = os::SharedMemory::Open(ChannelBlockName(suffix));
        } else {
            auto setUp = [payloadSize](std::span<uint8_t> bytes) {
                auto* header = reinterpret_cast<SharedChannelHeader*>(bytes.data());
                // The block comes zeroed: closed, lock, turn, count and the
                // payload are 0 already.
                header->payloadSize.store(payloadSize, std::memory_order_relaxed);
                // The release makes the payload size stored above visible to a side that reads
                // ready as 1 with acquire.
                header->ready.exchange(1, std::memory_order_release);
            };
            channel.block =
                os::SharedMemory::Create(ChannelBlockName(suffix), ChannelBlockSize(payloadSize), existed, setUp);
        }
        // The block must hold at least the 24 header bytes before any header field is read. An
        // opener gets FileNotFound for a block that is too small, just as for a missing one.
        if (!channel.block || channel.block->Size() < kChannelPayloadOffset) {
            error = openExisting ? ChannelError::FileNotFound : ChannelError::NotEnoughMemory;
            break;
        }
        channel.header = reinterpret_cast<SharedChannelHeader*>(channel.block->Data());
        if (channel.header->ready.load(std::memory_order_acquire) == 0) std::this_thread::yield();
        // The size is checked before a number is taken: a refused side never
        // counts as a participant, so the turn never goes to it.
        const uint32_t shared = channel.header->payloadSize.load(std::memory_order_acquire);
        // The second test keeps the payload inside the mapping: a payload of 4 needs 28 bytes, and
        // a block made for it has 31.
        if (shared != payloadSize || channel.block->Size() < kChannelPayloadOffset + size_t(shared)) {
            error = ChannelError::InvalidParameter;
            break;
        }
        made = true;
    } while (false);
    mutex.reset(); // released and closed whatever happened

    if (!made) return Fail(error);
    // The number is the count before joining, so the first side gets 0 and the second 1. Reading
    // and raising the count under one lock keeps two sides from drawing the same number. Turn
    // starts at 0, so the first to join has the first turn.
    SharedChannelLock(channel.header);
    channel.own = channel.header->participantCount.load(std::memory_order_relaxed);
    channel.header->participantCount.store(channel.own + 1, std::memory_order_relaxed);
    SharedChannelUnlock(channel.header);
    return 1;
}

SharedChannel* SharedChannelCreate(std::string_view suffix, uint32_t payloadSize) {
    return NewJoined(suffix, payloadSize, false);
}

SharedChannel* SharedChannelOpenExisting(std::string_view suffix, uint32_t payloadSize) {
    return NewJoined(suffix, payloadSize, true);
}

// Closed wins over an own turn. A result of -1 for another side's turn leaves the thread's error
// unchanged; only a null or unjoined channel sets it.
int SharedChannelCheckTurn(SharedChannel* channel) {
    if (!channel || !channel->header) {
        lastChannelError = ChannelError::InvalidParameter;
        return -1;
    }
    SharedChannelHeader* h = channel->header;
    SharedChannelLock(h);
    int result = -1;
    if (h->closed.load(std::memory_order_relaxed) != 0)
        result = 1;
    else if (h->turn.load(std::memory_order_relaxed) == channel->own)
        result = 0;
    SharedChannelUnlock(h);
    if (result == 0) NoteTurnTaken();
    return result;
}

bool SharedChannelTurnIsOwn(SharedChannel* channel) {
    if (!channel || !channel->header) return false;
    SharedChannelHeader* h = channel->header;
    SharedChannelLock(h);
    const bool own = h->turn.load(std::memory_order_relaxed) == channel->own;
    SharedChannelUnlock(h);
    return own;
}

// Turns go round by number: with two participants, 0 passes to 1, and 1 becomes 2, which reaches
// the count and wraps to 0. A lone participant passes the turn to itself.
int SharedChannelPassTurn(SharedChannel* channel) {
    if (!channel || !channel->header) return Fail(ChannelError::InvalidParameter);
    SharedChannelHeader* h = channel->header;
    SharedChannelLock(h);
    uint32_t turn = h->turn.load(std::memory_order_relaxed);
    if (turn != channel->own) {
        SharedChannelUnlock(h);
        return Fail(ChannelError::NotLocked);
    }
    ++turn;
    if (turn >= h->participantCount.load(std::memory_order_relaxed)) turn = 0;
    h->turn.store(turn, std::memory_order_relaxed);
    // Noted while the lock is still held, so it comes before the note of the next side, which can
    // see the new turn only after taking the lock.
    NoteTurnPassed();
    channel->turnEvent->Set();
    std::this_thread::yield();
    SharedChannelUnlock(h);
    return 1;
}

uint32_t SharedChannelWaitTurn(SharedChannel* channel, uint32_t timeoutMs) {
    if (!channel || !channel->header) {
        lastChannelError = ChannelError::InvalidParameter;
        return kChannelWaitFailed;
    }
    SharedChannelHeader* h = channel->header;
    const std::array<os::NamedEvent*, 2> events{channel->turnEvent.get(), channel->closedEvent.get()};
    for (;;) {
        // Every side waits on the one turn event. A side sleeps until the
        // next signal after its look at the header instead of taking the
        // event, so a wake meant for another side is never lost to it.
        const std::array<uint32_t, 2> seen{events[0]->WakeCount(), events[1]->WakeCount()};
        SharedChannelLock(h);
        if (h->closed.load(std::memory_order_relaxed) != 0) {
            SharedChannelUnlock(h);
            return 1;
        }
        if (h->turn.load(std::memory_order_relaxed) == channel->own) {
            SharedChannelUnlock(h);
            NoteTurnTaken();
            return 0;
        }
        SharedChannelUnlock(h);
        const int woke = os::NamedEvent::WaitForChange(events, seen, timeoutMs);
        // The wake may have been for another participant, so the header decides again. The next
        // wait gets the full time-out, so with several participants the whole call can last longer
        // than timeoutMs.
        if (woke == kTurnEvent) continue;
        if (woke == kClosedEvent) return 1;
        return woke == os::kWaitTimeout ? kChannelWaitTimeout : kChannelWaitFailed;
    }
}

void SharedChannelClose(SharedChannel* channel) {
    if (!channel) return;
    if (SharedChannelHeader* h = channel->header) {
        SharedChannelLock(h);
        // Only the first closer signals. The turn is left as it is, so SharedChannelTurnIsOwn
        // still gives a meaningful answer after the close.
        if (h->closed.load(std::memory_order_relaxed) == 0) {
            h->closed.store(1, std::memory_order_relaxed);
            channel->closedEvent->Set();
        }
        // A side that never got a number was never counted, so it must not lower the count.
        if (channel->own != kNoParticipant)
            h->participantCount.store(
                h->participantCount.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
        // Unlocking has to come before the free, because the header lies in the block that the
        // channel object owns.
        SharedChannelUnlock(h);
    }
    FreeSharedChannel(channel);
}

void FreeSharedChannel(SharedChannel* channel) { delete channel; }

int SharedChannelHolder::Create(std::string_view suffix) {
    Close();
    channel_ = SharedChannelCreate(suffix, kFramePayloadSize);
    return channel_ ? 1 : 0;
}

void SharedChannelHolder::Close() {
    SharedChannelClose(channel_);
    channel_ = nullptr;
}

// The pointer is good for use only until PassTurn or Close. A closed channel gives null even on
// the own turn; `result` then tells closed (1) from not yet (-1).
uint8_t* SharedChannelHolder::PayloadIfMyTurn(int* result) {
    if (!channel_) return nullptr;
    const int check = SharedChannelCheckTurn(channel_);
    if (result) *result = check;
    return check == 0 ? channel_->Payload() : nullptr;
}

// An empty holder gives 0 without setting an error, so GetChannelError may still show an older
// one.
int SharedChannelHolder::PassTurn() { return channel_ ? SharedChannelPassTurn(channel_) : 0; }
