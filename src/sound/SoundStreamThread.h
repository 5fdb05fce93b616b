#pragma once
// CSoundStreamThread: keeps a streaming voice's looping buffer filled from
// its wave source.
//
// The buffer is three equal segments. A one-shot timer on the audio clock
// wakes the thread four times per segment of play time; each wake reads the
// play cursor and, when the cursor has entered the segment before the next
// one to fill, fills that one: so every segment is written a whole segment
// ahead of the cursor. A source that does not loop is followed by silence,
// and the buffer stops once the cursor is found in the segment after the one
// whose fill came back short: by then its data has been heard.
//
// The voice steers the thread with commands (play, stop, position, frequency,
// looping) through a queue and an event; they run strictly in the order
// posted. The thread's lock guards the queue and the buffer pointer; the
// thread holds it only to take a command, never while it calls the buffer or
// reads the source. The source's read position is published after every read
// and seek, so the voice learns it without touching the source.
//
// The thread lives from Start to Close, or to the first step that fails; a
// thread that has ended lets go of its buffer and refuses every command.
#include "platform/os/WorkerThread.h"
#include "platform/audio/AudioClock.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioResult.h"
#include "platform/os/CriticalSection.h"
#include "platform/os/Sync.h"
#include "sound/WaveSource.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

// The commands a streaming voice posts. Members a command does not use are 0.
enum class StreamCommandCode : std::uint32_t {
    Play = 0,         // value: priority; flags: play flags
    Stop = 1,         //
    SetPosition = 2,  // value: byte position
    SetFrequency = 3, // value: Hz, 0 for the wave's own rate
    SetLooping = 4,   // value: flag
};

struct StreamCommand {
    std::uint32_t code = 0;
    std::uint32_t value = 0;
    std::uint32_t flags = 0;
};

// The buffer is this many segments, refilled one at a time.
inline constexpr std::uint32_t kStreamSegments = 3;
// The timer wakes the thread this many times per segment of play time.
inline constexpr std::uint32_t kStreamWakesPerSegment = 4;
// No segment is set as the end of the data.
inline constexpr std::int32_t kNoEndSegment = -1;
// Due times in 100-nanosecond units, negative meaning "from now": the
// shortest one, 100 microseconds, and the one after a frequency change, 10
// microseconds.
inline constexpr std::int64_t kShortestDueTime = -1'000;
inline constexpr std::int64_t kFrequencyChangeDueTime = -100;

// The buffer size of a stream: the larger of the requested bytes and three
// quarters of a second of data, rounded down to whole sample frames in every
// segment (a multiple of lcm(3, block alignment)). 0 for a block alignment
// of 0.
[[nodiscard]] std::uint32_t StreamBufferSize(
    std::uint32_t requestedBytes, std::uint32_t avgBytesPerSec, std::uint16_t blockAlign);

class CSoundStreamThread final : public CWorkerThread {
public:
    CSoundStreamThread();
    ~CSoundStreamThread() override;

    // Takes the source (the caller's slot is emptied on success) and a
    // reference to the buffer. kErrPointer without either; the source's
    // error when it is not open; kErrInvalidArg for a buffer too small for
    // three segments; kErrHandle when the timer or the event cannot be made;
    // kErrAlreadyInitialized when a buffer is attached already.
    [[nodiscard]] audio::Result Attach(std::shared_ptr<audio::Buffer> buffer, std::unique_ptr<CWaveSource>& source);
    // Starts the thread and waits until it runs. The thread counts as a
    // sound thread for the tests' idle waits. 0 when it cannot be started.
    [[nodiscard]] int StartStreaming();
    // Appends a command; kErrNotInitialized once the thread has ended or
    // before it got a buffer. On the manual audio clock (tests, runs of
    // fixed frames) it returns once the thread has run the command (or has
    // ended), so what the poster reads next and what the next move of the
    // clock mixes never depend on when the machine ran the thread (a command
    // posted before StartStreaming is run once the thread runs).
    [[nodiscard]] audio::Result PostCommand(StreamCommandCode code, std::uint32_t value, std::uint32_t flags);
    // Stops the thread and waits for it, then hands the source to `source`
    // (or deletes it when null) and lets go of the buffer.
    void Close(std::unique_ptr<CWaveSource>* source);
    // Whether the thread has ended (or never ran its body).
    bool HasEnded() const { return ended_.load(std::memory_order_acquire); }

    // Reads for the voice; kErrNotInitialized without a buffer.
    [[nodiscard]] audio::Result ReadFrequency(std::uint32_t& hz);
    [[nodiscard]] audio::Result ReadLength(std::uint32_t& bytes);
    [[nodiscard]] audio::Result ReadPosition(std::uint32_t& bytes);

    // The relative due time of the play time of `bytes` at the buffer's
    // present frequency, in 100-ns units (kShortestDueTime at the least).
    [[nodiscard]] audio::Result PlayTimeOf(std::uint32_t bytes, std::int64_t& dueTime);
    std::uint32_t SegmentBytes() const { return segmentBytes_; }
    // The number of the last Play whose data was heard to its end (Plays are
    // counted from 1 in the order posted; 0 before any end).
    std::uint32_t LastPlayHeardToEnd() const { return playHeardToEnd_.load(std::memory_order_acquire); }

    int OnStart() override;
    int Body() override;
    void OnEnd() override;

private:
    // All on the thread itself, without the lock.
    audio::Result RunCommand(const StreamCommand& command);
    void CountCommandRun();
    audio::Result PrimeBuffer();
    audio::Result FillSegment(std::uint32_t segment);
    // 0 nothing to do or a segment filled, 1 the data has been heard.
    audio::Result CheckRefill();
    audio::Result SetSourcePosition(std::uint32_t bytes);
    // Reads into `region`, around from byte 0 when looping, until it is full
    // or the data ends; `filled` gets the count.
    audio::Result ReadData(std::uint8_t* region, std::uint32_t length, std::uint32_t& filled);
    void PublishPosition();
    audio::Result ArmTimer();
    audio::Result ArmTimerIn(std::int64_t dueTime);
    audio::Result CancelTimer();
    // Under the lock: stops and lets go of the buffer, closes timer and
    // event.
    void ReleaseLocked();

    os::CriticalSection lock_;
    std::unique_ptr<CWaveSource> source_;
    std::shared_ptr<audio::Buffer> buffer_;
    os::Handle timer_;
    os::Handle commandEvent_;
    std::deque<StreamCommand> commands_;
    std::uint32_t segmentBytes_ = 0;
    std::uint16_t blockAlign_ = 0;
    std::uint16_t bitsPerSample_ = 0;
    std::uint32_t samplesPerSec_ = 0;
    std::uint32_t dataLength_ = 0;
    std::uint32_t nextSegment_ = 0;
    std::int32_t endSegment_ = kNoEndSegment;
    std::uint32_t playing_ = 0;
    std::uint32_t looping_ = 0;
    std::atomic<std::uint32_t> readPosition_{0};
    std::atomic<bool> ended_{false};
    std::uint32_t playsRun_ = 0;
    std::atomic<std::uint32_t> playHeardToEnd_{0};
    // Commands posted (under lock_) and run, counted from 1; a poster on the
    // manual clock waits on ranChanged_ for its own to be run.
    std::uint64_t commandsPosted_ = 0;
    std::atomic<bool> started_{false};
    std::mutex ranMutex_;
    std::condition_variable ranChanged_;
    std::uint64_t commandsRun_ = 0;
    // Held by the thread while it runs, so that tests can wait for it to
    // settle; `announced_` says the creator has said it would run.
    std::optional<audio::SoundThreadScope> watched_;
    bool announced_ = false;
    std::atomic<bool> scopeTaken_{false};
};
