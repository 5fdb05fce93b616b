// The headless output: pulls as much sound from the mixer as the audio clock
// moves. On the manual clock it mixes on the thread that moves the clock; on
// the steady clock a thread of its own wakes every few milliseconds.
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
        if (now <= start_) return;
        const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - start_).count();
        const std::uint64_t due =
            static_cast<std::uint64_t>(elapsed) / 1000 * format_.samplesPerSec / 1000000; // frames due by now
        while (done_ < due) {
            const std::uint64_t frames = std::min<std::uint64_t>(due - done_, kChunkFrames);
            source_.Render(std::span<std::int16_t>(chunk_.data(), frames * format_.channels));
            done_ += frames;
        }
    }

private:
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

class WallClockSink final : public Output {
public:
    WallClockSink(MixSource& source, const WaveFormat& format)
        : puller_(source, format, os::SyncClock::now()), thread_([this] { Run(); }) {}
    ~WallClockSink() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    const char* Name() const override { return "headless sink"; }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!wake_.wait_for(lock, kWallPeriod, [this] { return stop_; })) {
            lock.unlock();
            puller_.PullUntil(os::SyncClock::now());
            lock.lock();
        }
    }

    FramePuller puller_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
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
