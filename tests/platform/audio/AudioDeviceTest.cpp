// The device and its buffers: what creation refuses, locks (two regions
// across the end, from the write cursor, one at a time), controls and their
// ranges, lost buffers and their restore, the failure hooks, and the
// headless output when there is no output device.
#include "platform/audio/AudioTestSupport.h"
#include "support/ThreadedSuites.h"

#include <numeric>

// Creates buffers on one device and checks the result code of each call along with the state it
// leaves behind. The inherited fixture switches to the manual clock before it creates the device,
// so time moves only when a test advances it, and a cursor read right after Play is exact. Most
// tests build a buffer from known samples, call it and read its bytes back through a lock. The
// failure hooks and the output backend are global rather than part of a device, so a test that
// sets one must use it up or put it back.
KV_THREADED_SUITE(AudioDeviceTest);

namespace {

using kvtest::kAllControls;
using kvtest::kMono16;
using kvtest::ManualAudioTest;

class AudioDeviceTest : public ManualAudioTest {};

// A wrong size, flag or missing format gives kErrInvalidArg, while a format that is present but
// unsupported gives kErrBadFormat. The values sit just outside the limits: 3 bytes fail and 4
// pass, 99 Hz and 200,001 Hz fail.
TEST_F(AudioDeviceTest, CreationRefusesWhatNoBufferCanBe) {
    const audio::WaveFormat stereo8 = audio::MakePcmFormat(2, 22050, 8);
    audio::WaveFormat bits24 = audio::MakePcmFormat(1, 22050, 24);
    audio::WaveFormat channels3 = audio::MakePcmFormat(3, 22050, 16);
    audio::WaveFormat slow = audio::MakePcmFormat(1, 99, 16);
    audio::WaveFormat fast = audio::MakePcmFormat(1, 200001, 16);
    audio::WaveFormat compressed = kMono16;
    // Only the tag differs from the accepted mono format, so the tag alone must cause the refusal.
    compressed.formatTag = 2;
    struct Case {
        const char* what;
        std::uint32_t flags, bytes;
        const audio::WaveFormat* format;
        audio::Result expected;
    };
    const Case cases[] = {
        {"3 bytes", 0, 3, &kMono16, audio::kErrInvalidArg},
        {"0x10000000 bytes", 0, 0x10000000, &kMono16, audio::kErrInvalidArg},
        {"primary", audio::kBufferPrimary, 64, &kMono16, audio::kErrInvalidArg},
        {"no format", 0, 64, nullptr, audio::kErrInvalidArg},
        {"24 bits", 0, 64, &bits24, audio::kErrBadFormat},
        {"3 channels", 0, 64, &channels3, audio::kErrBadFormat},
        {"99 Hz", 0, 64, &slow, audio::kErrBadFormat},
        {"200,001 Hz", 0, 64, &fast, audio::kErrBadFormat},
        {"not PCM", 0, 64, &compressed, audio::kErrBadFormat},
        {"4 bytes", 0, 4, &kMono16, audio::kOk},
        {"stereo 8-bit", kAllControls, 64, &stereo8, audio::kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        audio::BufferDesc desc;
        desc.flags = c.flags;
        desc.bytes = c.bytes;
        desc.format = c.format;
        std::shared_ptr<audio::Buffer> buffer;
        EXPECT_EQ(device->CreateBuffer(desc, buffer), c.expected);
        // The pointer starts out null in each round, so this also checks that a refused creation
        // hands back no buffer.
        EXPECT_EQ(buffer != nullptr, c.expected == audio::kOk);
    }
}

// Sample n lies at byte 2n, low byte first. A lock of 8 bytes at offset 12 in a 16-byte buffer
// gets bytes 12 to 15 as the first region and wraps to bytes 0 to 3 for the second. Byte 12 is the
// low byte of sample 6, and byte 2 that of sample 1.
TEST_F(AudioDeviceTest, ALockAcrossTheEndGivesTwoRegions) {
    std::vector<std::int16_t> ramp(8);
    std::iota(ramp.begin(), ramp.end(), std::int16_t{0});
    auto buffer = MakeBuffer(ramp); // 16 bytes
    audio::LockRegions regions;
    ASSERT_EQ(buffer->Lock(12, 8, regions, 0), audio::kOk);
    EXPECT_EQ(regions.length1, 4u);
    EXPECT_EQ(regions.length2, 4u);
    ASSERT_NE(regions.part2, nullptr);
    // The regions show the samples at 12..15 and 0..3.
    EXPECT_EQ(regions.part1[0], 6);
    EXPECT_EQ(regions.part2[0], 0);
    EXPECT_EQ(regions.part2[2], 1);
    regions.part1[0] = 0x60;
    regions.part2[0] = 0x70;
    ASSERT_EQ(buffer->Unlock(regions), audio::kOk);
    const std::vector<std::uint8_t> bytes = kvtest::Contents(*buffer);
    EXPECT_EQ(bytes[12], 0x60);
    EXPECT_EQ(bytes[0], 0x70);
    // Byte 2 was locked but not written, so it must keep its old value through the unlock.
    EXPECT_EQ(bytes[2], 1);
}

TEST_F(AudioDeviceTest, OneLockAtATimeAndUnlockTakesOnlyItsOwnRegions) {
    auto buffer = MakeBuffer(std::vector<std::int16_t>(8));
    audio::LockRegions regions;
    ASSERT_EQ(buffer->Lock(0, 4, regions, 0), audio::kOk);
    audio::LockRegions second;
    // The second range, bytes 4 to 7, does not overlap the first. It is refused because a lock is
    // already held, not because of its position.
    EXPECT_EQ(buffer->Lock(4, 4, second, 0), audio::kErrInvalidCall);
    audio::LockRegions foreign = regions;
    foreign.part1 = nullptr;
    // A refused unlock leaves the lock in place, which is why the next call with the real regions
    // still succeeds.
    EXPECT_EQ(buffer->Unlock(foreign), audio::kErrInvalidArg);
    ASSERT_EQ(buffer->Unlock(regions), audio::kOk);
    EXPECT_EQ(buffer->Unlock(regions), audio::kErrInvalidCall);
    // Ranges outside the buffer.
    EXPECT_EQ(buffer->Lock(16, 1, regions, 0), audio::kErrInvalidArg);
    EXPECT_EQ(buffer->Lock(0, 17, regions, 0), audio::kErrInvalidArg);
    // Zero bytes is an error here, although Fill and Contents pass zero as well: with
    // kLockEntireBuffer the length is not taken from the argument.
    EXPECT_EQ(buffer->Lock(0, 0, regions, 0), audio::kErrInvalidArg);
}

TEST_F(AudioDeviceTest, TheWriteCursorLeadsThePlayCursorWhilePlaying) {
    auto buffer = MakeBuffer(std::vector<std::int16_t>(2205)); // 100 ms
    // Both start at 1 so that the zeros expected below must have been written by the call.
    std::uint32_t play = 1;
    std::uint32_t write = 1;
    ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), audio::kOk);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(write, 0u);
    ASSERT_EQ(buffer->Play(0, audio::kPlayLooping), audio::kOk);
    ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), audio::kOk);
    // The division comes before the factor of 2, so the lead is cut to whole frames and only then
    // turned into bytes. A lead of 15 ms, for example, would be 330 frames, or 660 bytes.
    const std::uint32_t lead = 22050 * audio::kWriteCursorLeadMs / 1000 * 2;
    EXPECT_EQ(write - play, lead);
    audio::LockRegions regions;
    // With this flag the lock starts at the write cursor and not at the offset 0 passed in. The
    // clock has not moved since Play, so the byte written must turn up at index lead.
    ASSERT_EQ(buffer->Lock(0, 2, regions, audio::kLockFromWriteCursor), audio::kOk);
    regions.part1[0] = 0x11;
    ASSERT_EQ(buffer->Unlock(regions), audio::kOk);
    EXPECT_EQ(kvtest::Contents(*buffer)[lead], 0x11);
}

TEST_F(AudioDeviceTest, ControlsNeedTheirFlagAndKeepToTheirRanges) {
    // Created without control flags. The values tried on it are within range, so the missing flag
    // is the only reason to refuse them.
    auto plain = MakeBuffer(std::vector<std::int16_t>(8), kMono16, 0);
    EXPECT_EQ(plain->SetVolume(-100), audio::kErrControlUnavailable);
    EXPECT_EQ(plain->SetPan(0), audio::kErrControlUnavailable);
    EXPECT_EQ(plain->SetFrequency(11025), audio::kErrControlUnavailable);
    auto buffer = MakeBuffer(std::vector<std::int16_t>(8));
    struct Case {
        const char* what;
        audio::Result result, expected;
    };
    // The setters run while this table is being built, from top to bottom. The buffer is therefore
    // left at 200,000 Hz, the last accepted frequency, which gives the reset to the original rate
    // below something to undo.
    const Case cases[] = {
        {"volume -10001", buffer->SetVolume(-10001), audio::kErrInvalidArg},
        {"volume 1", buffer->SetVolume(1), audio::kErrInvalidArg},
        {"volume -10000", buffer->SetVolume(-10000), audio::kOk},
        {"pan 10001", buffer->SetPan(10001), audio::kErrInvalidArg},
        {"pan -10000", buffer->SetPan(-10000), audio::kOk},
        {"frequency 99", buffer->SetFrequency(99), audio::kErrInvalidArg},
        {"frequency 200001", buffer->SetFrequency(200001), audio::kErrInvalidArg},
        {"frequency 200000", buffer->SetFrequency(200000), audio::kOk},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
    std::uint32_t frequency = 0;
    ASSERT_EQ(buffer->SetFrequency(audio::kOriginalFrequency), audio::kOk);
    ASSERT_EQ(buffer->GetFrequency(frequency), audio::kOk);
    EXPECT_EQ(frequency, 22050u);
}

TEST_F(AudioDeviceTest, ALostBufferStopsRefusesAndComesBackSilent) {
    auto buffer = MakeBuffer(std::vector<std::int16_t>(8, 1234));
    ASSERT_EQ(buffer->Play(0, audio::kPlayLooping), audio::kOk);
    buffer->MarkLost();
    std::uint32_t status = 0;
    ASSERT_EQ(buffer->GetStatus(status), audio::kOk);
    // Compared for equality, not by bit: the playing and looping flags must be gone too.
    EXPECT_EQ(status, audio::kStatusBufferLost);
    audio::LockRegions regions;
    EXPECT_EQ(buffer->Lock(0, 2, regions, 0), audio::kErrBufferLost);
    EXPECT_EQ(buffer->Play(0, 0), audio::kErrBufferLost);
    ASSERT_EQ(buffer->Restore(), audio::kOk);
    // Restore brings back the memory but not the samples: 8 samples of 1234 become 16 zero bytes.
    // The caller has to fill the buffer again.
    EXPECT_EQ(kvtest::Contents(*buffer), std::vector<std::uint8_t>(16, 0));
    EXPECT_EQ(buffer->Play(0, 0), audio::kOk);
}

TEST_F(AudioDeviceTest, TheFailureHooksFailTheNextCreationOnly) {
    std::shared_ptr<audio::Device> other;
    // The fixture's own device already exists, so the hook strikes the creation of the second one.
    // That failure uses it up, and the same call then succeeds.
    audio::FailNextDeviceCreation();
    EXPECT_EQ(audio::Device::Create(other), audio::kErrNoDriver);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(audio::Device::Create(other), audio::kOk);

    audio::BufferDesc desc;
    desc.bytes = 16;
    desc.format = &kMono16;
    std::shared_ptr<audio::Buffer> buffer;
    audio::FailNextBufferCreation();
    EXPECT_EQ(device->CreateBuffer(desc, buffer), audio::kErrOutOfMemory);
    EXPECT_EQ(device->CreateBuffer(desc, buffer), audio::kOk);
}

TEST_F(AudioDeviceTest, WithoutAnOutputDeviceTheHeadlessSinkPlays) {
    struct NoDevice final : audio::OutputBackend {
        std::unique_ptr<audio::Output> Open(audio::MixSource&, const audio::WaveFormat&) override { return nullptr; }
    } noDevice;
    audio::UseOutputBackend(&noDevice);
    std::shared_ptr<audio::Device> other;
    const audio::Result created = audio::Device::Create(other);
    // Undone before the result is checked, because a failed ASSERT leaves the test at once and
    // would keep a global pointer to the local noDevice.
    audio::UseOutputBackend(nullptr);
    ASSERT_EQ(created, audio::kOk);
    audio::BufferDesc desc;
    desc.bytes = 2205 * 2;
    desc.format = &kMono16;
    std::shared_ptr<audio::Buffer> buffer;
    ASSERT_EQ(other->CreateBuffer(desc, buffer), audio::kOk);
    ASSERT_EQ(buffer->Play(0, 0), audio::kOk);
    // 2,205 frames at 22,050 Hz last 100 ms, so 101 ms is just past the end. Nothing is rendered
    // by hand: advancing the clock must be enough to play the buffer out.
    audio::AdvanceClock(101);
    EXPECT_FALSE(IsPlaying(*buffer));
}

TEST_F(AudioDeviceTest, ThePrimaryFormatTakesSixteenBitPcmOfOneOrTwoChannels) {
    EXPECT_EQ(device->PrimaryFormat(), audio::kEnginePrimaryFormat);
    audio::WaveFormat bad = audio::MakePcmFormat(1, 22050, 16);
    // One channel of 16 bits makes 2 bytes per frame, so a block size of 4 contradicts the other
    // fields.
    bad.blockAlign = 4;
    EXPECT_EQ(device->SetPrimaryFormat(bad), audio::kErrBadFormat);
    // An 8-bit request is accepted but reads back as 16-bit. Only the channel count and rate are
    // taken over.
    ASSERT_EQ(device->SetPrimaryFormat(audio::MakePcmFormat(2, 44100, 8)), audio::kOk);
    EXPECT_EQ(device->PrimaryFormat(), audio::MakePcmFormat(2, 44100, 16));
    audio::DeviceCaps caps;
    ASSERT_EQ(device->GetCaps(caps), audio::kOk);
    EXPECT_EQ(caps.minSecondaryRate, 100u);
    EXPECT_EQ(caps.maxSecondaryRate, 200000u);
}

} // namespace
