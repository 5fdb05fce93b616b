#pragma once
// CStreamSound: streams a long wave through one looping buffer, refilling it
// half by half on a worker thread that the buffer's position notifications
// wake: when the play cursor enters one half, the other half is filled with
// the next part of the wave.
//
// The owner attaches a buffer made with position notifications and a source,
// starts the thread with StartStreaming (which returns once the thread has
// armed the notifications and asked for the first fill: they cannot be armed
// on a playing buffer), and then plays the buffer looping. A source that does not loop plays once: its last bytes are
// followed by silence, and the buffer stops at the first half boundary after
// them.
//
// The lock guards the buffer and the source between the worker thread and
// the owner's calls; Detach stops the thread before it touches them.
#include "platform/os/WorkerThread.h"
#include "platform/audio/AudioClock.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioResult.h"
#include "platform/os/CriticalSection.h"
#include "platform/os/Sync.h"
#include "sound/WaveSource.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

// A second Attach while a buffer is attached.
inline constexpr audio::Result kErrAlreadyInitialized = audio::Result{static_cast<std::int32_t>(0x800401F1u)};

// What the worker thread handled last.
enum class StreamEvent : std::int32_t {
    None = -1,
    EnteredFirstHalf = 0,
    EnteredSecondHalf = 1,
    Stopped = 2,
    Refill = 3,
    Ending = 4,
};

class CStreamSound : public CWorkerThread {
public:
    CStreamSound();
    ~CStreamSound() override;

    // Takes the source (emptying the caller's slot) and the buffer.
    // kErrAlreadyInitialized with a buffer attached; kErrPointer without
    // buffer or source; the source's error when it is not open;
    // kErrInvalidArg for a source without data (nothing to loop over);
    // kErrNoInterface for a buffer without position notifications; kErrHandle
    // when the events cannot be made.
    [[nodiscard]] audio::Result Attach(std::shared_ptr<audio::Buffer> buffer, std::unique_ptr<CWaveSource>& source);
    // Stops the thread, hands the source out (or deletes it when `source` is
    // null), and lets go of the buffer.
    audio::Result Detach(std::unique_ptr<CWaveSource>* source);

    // Moves the source to a byte offset (wrapped when looping, clamped to the
    // data otherwise; rounded down to whole sample frames) and requests a
    // refill.
    [[nodiscard]] audio::Result SetPosition(std::uint32_t bytes);
    [[nodiscard]] audio::Result GetSourcePosition(std::uint32_t& bytes);
    std::int32_t GetLooping();
    void SetLooping(std::int32_t loop);
    // Starts the worker thread and waits until it has armed the buffer's
    // notifications (or has ended); 1 when it runs, 0 otherwise.
    [[nodiscard]] int StartStreaming();
    // Asks the thread to fill a half that is not playing.
    [[nodiscard]] audio::Result RequestRefill();
    // kOk with a buffer attached.
    [[nodiscard]] audio::Result IsValid();
    StreamEvent LastEvent();

    int OnStart() override;
    int Body() override;
    void OnEnd() override;

private:
    enum EventIndex : std::size_t { kEnteredFirstHalf, kEnteredSecondHalf, kStoppedEvent, kRefillEvent, kEventCount };

    // All with the lock held.
    // Fills half `half` from the source; kErrFail when the lock does not give
    // one region.
    audio::Result FillHalf(std::uint32_t half);
    // Fills a half that holds neither cursor: 0 done, 1 both halves busy, or
    // an error.
    audio::Result Refill(int& busy);
    void OnHalfEntered(std::uint32_t half);
    bool SourceAtEnd();
    void ReleaseBuffer();
    void CloseEvents();

    os::CriticalSection lock_;
    std::unique_ptr<CWaveSource> source_;
    std::shared_ptr<audio::Buffer> buffer_;
    std::unique_ptr<audio::BufferNotify> notify_;
    std::array<os::Handle, kEventCount> events_;
    std::uint32_t bufferBytes_ = 0;
    std::uint32_t half_ = 0;
    std::uint16_t blockAlign_ = 0;
    std::uint16_t bitsPerSample_ = 0;
    std::uint32_t dataSize_ = 0;
    std::int32_t loop_ = 0;
    StreamEvent state_ = StreamEvent::None;
    // Set once the thread has armed the notifications, or has ended.
    os::Handle armed_;
    // Held by the worker thread while it runs, so that tests can wait for
    // it to settle.
    std::optional<audio::SoundThreadScope> watched_;
    // The half that holds the last bytes of a source that does not loop, or
    // -1 while its end has not been read.
    std::int32_t endHalf_ = -1;
};
