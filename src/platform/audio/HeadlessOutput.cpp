// The headless output: pulls as much sound from the mixer as the audio clock
// moves. On the manual clock it mixes on the thread that moves the clock; on
// the steady clock a thread of its own wakes every few milliseconds while a
// buffer plays, and sleeps while none does until one starts.
#include "platform/audio/AudioClock.h"
#include "platform/audio/AudioDevice.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace audio {
namespace {

// The most frames pulled at once, and the wall-clock sink's wake-up period.
constexpr std::uint32_t kChunkFrames = 1024;
constexpr std::chrono::milliseconds kWallPeriod{10};

// Pulls the frames due between the start and `now` that were not pulled yet.
class FramePuller {
public:
    FramePuller(MixSource& source, const WaveFormat& format, os::SyncClock::time_point start)
        : source_(source), format_(format), start_(start), chunk_(std::size_t{kChunkFrames} * format.channels) {}

    void PullUntil(os::SyncClock::time_point now) {
        const std::uint64_t due = DueBy(now);
        while (done_ < due) {
            const std::uint64_t frames = std::min<std::uint64_t>(due - done_, kChunkFrames);
            source_.Render(std::span<std::int16_t>(chunk_.data(), frames * format_.channels));
            done_ += frames;
        }
    }

    // The frames due by `now` went by in silence, not pulled.
    void PassSilenceUntil(os::SyncClock::time_point now) {
        const std::uint64_t due = DueBy(now);
        if (done_ >= due) return;
        source_.PassSilence(due - done_);
        done_ = due;
    }

private:
    std::uint64_t DueBy(os::SyncClock::time_point now) const {
        if (now <= start_) return 0;
        const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - start_).count();
        return static_cast<std::uint64_t>(elapsed) / 1000 * format_.samplesPerSec / 1000000;
    }

    MixSource& source_;
    const WaveFormat format_;
    const os::SyncClock::time_point start_;
    std::uint64_t done_ = 0;
    std::vector<std::int16_t> chunk_;
};

class ManualClockSink final : public Output, public ClockDrivenOutput {
public:
    ManualClockSink(MixSource& source, const WaveFormat& format) : puller_(source, format, AudioNow()) {
        RegisterClockDrivenOutput(this);
    }
    ~ManualClockSink() override { UnregisterClockDrivenOutput(this); }
    void OnClockAdvanced(os::SyncClock::time_point now) override { puller_.PullUntil(now); }
    const char* Name() const override { return "headless sink"; }

private:
    FramePuller puller_;
};

class WallClockSink final : public Output, public PlayStartListener {
public:
    WallClockSink(MixSource& source, const WaveFormat& format)
        : source_(source), puller_(source, format, os::SyncClock::now()) {
        source_.SetPlayStartListener(this);
        thread_ = std::thread([this] { Run(); });
    }
    ~WallClockSink() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
        source_.SetPlayStartListener(nullptr);
    }
    const char* Name() const override { return "headless sink"; }
    void OnPlayStarted() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            started_ = true;
        }
        wake_.notify_all();
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!wake_.wait_for(lock, kWallPeriod, [this] { return stop_; })) {
            started_ = false;
            lock.unlock();
            puller_.PullUntil(os::SyncClock::now());
            const bool playing = source_.IsPlaying();
            lock.lock();
            if (playing) continue;
            // Nothing plays: sleep until a buffer starts (a start since the
            // look above has set started_ already). The time slept went by
            // in silence; the new buffer is mixed from the next pull on.
            wake_.wait(lock, [this] { return stop_ || started_; });
            lock.unlock();
            puller_.PassSilenceUntil(os::SyncClock::now());
            lock.lock();
        }
    }

    MixSource& source_;
    FramePuller puller_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    // A buffer started since the sink last looked whether one plays.
    bool started_ = false;
    std::thread thread_;
};

class HeadlessBackend final : public OutputBackend {
public:
    std::unique_ptr<Output> Open(MixSource& source, const WaveFormat& format) override {
        if (AudioClockIsManual()) return std::make_unique<ManualClockSink>(source, format);
        return std::make_unique<WallClockSink>(source, format);
    }
};

} // namespace

OutputBackend& HeadlessOutputBackend() {
    static HeadlessBackend* backend = new HeadlessBackend;
    return *backend;
}

} // namespace audio
