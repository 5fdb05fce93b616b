// The SDL2 sound output end to end: SDL's file-writing audio driver takes
// the place of a sound card, so what the mixer hands SDL's callback must
// arrive in the file unchanged (mono, 22,050 Hz, 16-bit: the engine's format).
#include "platform/sdl/SdlAudio.h"
#include "support/ThreadedSuites.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

KV_THREADED_SUITE(SdlAudioOutput);

namespace {

constexpr std::size_t kWantedSamples = 4096;

// A source whose samples count up from 1, so that a lost, repeated or
// converted stretch shows in the file, and so does the silence the driver
// may write while the device has not started pulling yet.
class CountingSource final : public audio::MixSource {
public:
    static std::int16_t Expected(std::size_t i) { return std::int16_t(1 + i % 30000); }

    void Render(std::span<std::int16_t> out) override {
        std::lock_guard lock(mutex_);
        for (std::int16_t& s : out) s = Expected(next_++);
        rendered_ += out.size();
        if (rendered_ >= kWantedSamples) enough_.notify_all();
    }
    // Waits until enough samples were pulled; the bound only turns a stuck
    // driver into a failure.
    bool WaitForEnough() {
        std::unique_lock lock(mutex_);
        return enough_.wait_for(lock, std::chrono::seconds(30), [&] { return rendered_ >= kWantedSamples; });
    }

private:
    std::mutex mutex_;
    std::condition_variable enough_;
    std::size_t rendered_ = 0;
    std::uint32_t next_ = 0;
};

// 16-bit mono at 22,050 samples a second.
audio::WaveFormat Mono16Bit22k() {
    audio::WaveFormat format;
    format.channels = 1;
    format.samplesPerSec = 22'050;
    format.bitsPerSample = 16;
    format.blockAlign = 2;
    format.avgBytesPerSec = 44'100;
    return format;
}

TEST(SdlAudioOutput, TheMixedSamplesReachTheDriverUnchanged) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("kv-sdlaudio-" + std::to_string(getpid()) + ".raw")).string();
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "disk", 1), 0);
    ASSERT_EQ(setenv("SDL_DISKAUDIOFILE", path.c_str(), 1), 0);
    ASSERT_EQ(setenv("SDL_DISKAUDIODELAY", "0", 1), 0);

    CountingSource source;
    const audio::WaveFormat format = Mono16Bit22k();
    std::unique_ptr<audio::Output> output = sdl::GetAudioOutputBackend().Open(source, format);
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(source.WaitForEnough());
    output.reset(); // closes the device: the driver has written what it was given
    // An open output holds SDL's audio part itself: closed, nothing holds it.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");

    std::vector<char> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove(path);
    auto sample = [&](std::size_t i) {
        return std::int16_t(std::uint8_t(bytes[2 * i]) | std::uint8_t(bytes[2 * i + 1]) << 8);
    };
    // The driver may write silence before its first pull: the source's
    // samples follow it, every one of them, in order.
    std::size_t first = 0;
    while (2 * first + 1 < bytes.size() && sample(first) == 0) ++first;
    ASSERT_GE(bytes.size(), (first + kWantedSamples) * 2);
    for (std::size_t i = 0; i < kWantedSamples; ++i) ASSERT_EQ(sample(first + i), CountingSource::Expected(i)) << i;
}

// Without a device the sound library's own error lines do not reach the
// terminal: the log says in one line that the sound runs silent, and why.
// A device name the library does not know fails the same way on every
// machine, with or without a sound card.
TEST(SdlAudioOutput, TheSoundLibrarysErrorsBecomeOneLogLine) {
    if (!std::filesystem::exists("/usr/share/alsa/alsa.conf")) GTEST_SKIP() << "no ALSA here";
    ASSERT_EQ(setenv("SDL_AUDIODRIVER", "alsa", 1), 0);
    ASSERT_EQ(setenv("AUDIODEV", "kv_no_such_device", 1), 0);
    CountingSource source;
    const audio::WaveFormat format = Mono16Bit22k();
    ::testing::internal::CaptureStderr();
    std::unique_ptr<audio::Output> output = sdl::GetAudioOutputBackend().Open(source, format);
    const std::string said = ::testing::internal::GetCapturedStderr();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("AUDIODEV");
    EXPECT_EQ(output, nullptr);
    EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("the sound runs silent"), std::string::npos) << said;
    EXPECT_NE(said.find("the sound library said: "), std::string::npos) << said;
    // SDL's audio part stays started after the failed open (stopping it waits
    // for its device watcher) until the held part is let go.
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    sdl::ReleaseHeldAudio();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

} // namespace
