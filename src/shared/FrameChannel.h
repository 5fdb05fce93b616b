#pragma once
// The frame channel: a turn-taking channel over named objects through which
// two or more participants, in one process or several, hand a fixed-size
// payload to each other, one at a time. The program creates a channel for a
// movie recording and puts the token of its frame surface into it once a
// frame; the capture plug-in opens the same channel on its streaming thread,
// copies the frame on its turn and hands the turn back.
//
// From the name suffix come the names of four objects of this user (see
// platform/os): the creators' mutex, the turn event (auto-reset), the closed
// event (manual-reset) and the shared block holding the header below and the
// payload. A suffix must be 1 to 128 characters long and must not hold '/'.
//
// The header's spin lock guards closed, turn and the participant count; the
// payload belongs to the participant whose number equals turn.
#include "platform/os/NamedEvent.h"
#include "platform/os/SharedMemory.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The error detail of the last failed channel call on this thread.
enum class ChannelError : uint32_t {
    None = 0,
    FileNotFound = 2,      // the channel (or one of its objects) does not exist
    NotEnoughMemory = 8,   // an object could not be made or mapped
    InvalidParameter = 87, // a refused suffix or size, a payload size that differs
    NotLocked = 158,       // the turn was passed out of turn
    Timeout = 1460,        // the creators' mutex stayed taken
};
ChannelError GetChannelError();

// Results of the waits besides 0 (own turn) and 1 (closed).
inline constexpr uint32_t kChannelWaitTimeout = 258;
inline constexpr uint32_t kChannelWaitFailed = 0xFFFFFFFFu;
// Largest payload.
inline constexpr uint32_t kMaxChannelPayload = 0xFFFFFFE4u;
inline constexpr size_t kMaxChannelSuffix = 128;
// How long a creator waits for the creators' mutex.
inline constexpr uint32_t kChannelCreateWaitMs = 10'000;
// The program's frame channel carries one 4-byte surface token.
inline constexpr uint32_t kFramePayloadSize = 4;
// Not joined yet.
inline constexpr uint32_t kNoParticipant = 0xFFFFFFFFu;

// The shared header, 32-bit words at fixed offsets; the payload follows.
struct SharedChannelHeader {
    std::atomic<uint32_t> ready;            // 1 once the creator has set it up
    std::atomic<uint32_t> closed;           // 1 once any participant closed; final
    std::atomic<uint32_t> lock;             // spin lock: 0 free, 1 held
    std::atomic<uint32_t> turn;             // the participant whose turn it is
    std::atomic<uint32_t> participantCount; // joined and not yet closed
    std::atomic<uint32_t> payloadSize;      // fixed by the creator
};
inline constexpr size_t kChannelPayloadOffset = 24;
static_assert(sizeof(SharedChannelHeader) == kChannelPayloadOffset);
static_assert(offsetof(SharedChannelHeader, payloadSize) == 20);

// The shared block's size for a payload: payload + 27, at least 28 bytes.
size_t ChannelBlockSize(uint32_t payloadSize);
// The objects' names for a suffix; false for a refused suffix.
[[nodiscard]] bool IsChannelSuffixAllowed(std::string_view suffix);
std::string ChannelMutexName(std::string_view suffix);
std::string ChannelEventName(int index, std::string_view suffix);
std::string ChannelBlockName(std::string_view suffix);

// One participant's side of a channel.
struct SharedChannel {
    std::unique_ptr<os::SharedMemory> block;
    std::unique_ptr<os::NamedEvent> turnEvent;
    std::unique_ptr<os::NamedEvent> closedEvent;
    SharedChannelHeader* header = nullptr;
    uint32_t own = kNoParticipant;

    uint8_t* Payload() const { return reinterpret_cast<uint8_t*>(header) + kChannelPayloadOffset; }
};

// Joins as creator (openExisting false) or opener; 1 or 0. Either checks an
// existing channel's payload size before it takes a number: a mismatch
// joins nothing (InvalidParameter).
[[nodiscard]] int SharedChannelOpen(
    SharedChannel& channel, std::string_view suffix, uint32_t payloadSize, bool openExisting);
// A new channel object joined as creator or opener; null on failure.
SharedChannel* SharedChannelCreate(std::string_view suffix, uint32_t payloadSize);
SharedChannel* SharedChannelOpenExisting(std::string_view suffix, uint32_t payloadSize);
// 1 closed, 0 own turn, -1 otherwise (and for a null channel).
[[nodiscard]] int SharedChannelCheckTurn(SharedChannel* channel);
// Whether the turn is this side's, closed or not: after a close, whether the
// other side passed the turn back before it left. False for a null channel.
[[nodiscard]] bool SharedChannelTurnIsOwn(SharedChannel* channel);
// 1 passed; 0 not the own turn (NotLocked) or a null channel.
[[nodiscard]] int SharedChannelPassTurn(SharedChannel* channel);
// 0 own turn, 1 closed, kChannelWaitTimeout when one wait ran out,
// kChannelWaitFailed when waiting failed or the channel is null. The
// time-out applies to each single wait.
[[nodiscard]] uint32_t SharedChannelWaitTurn(SharedChannel* channel, uint32_t timeoutMs);
// Leaves the channel (the first closer marks it closed) and frees the
// object; nothing for null.
void SharedChannelClose(SharedChannel* channel);
// Frees the object without touching the header (after a failed open).
void FreeSharedChannel(SharedChannel* channel);
void SharedChannelLock(SharedChannelHeader* header);
void SharedChannelUnlock(SharedChannelHeader* header);

// The program's one channel: empty, or a channel it created.
class SharedChannelHolder {
public:
    SharedChannelHolder() = default;
    ~SharedChannelHolder() { Close(); }
    SharedChannelHolder(const SharedChannelHolder&) = delete;
    SharedChannelHolder& operator=(const SharedChannelHolder&) = delete;

    // Closes a held channel, then creates one with a 4-byte payload; 1 or 0
    // (empty afterwards on failure).
    [[nodiscard]] int Create(std::string_view suffix);
    void Close();
    // The payload when it is this side's turn, else null; the check's result
    // goes to `result` when given (not written for an empty holder).
    uint8_t* PayloadIfMyTurn(int* result = nullptr);
    [[nodiscard]] int PassTurn();
    SharedChannel* Get() const { return channel_; }

private:
    SharedChannel* channel_ = nullptr;
};
