// The buffer position notifier: what SetPositions refuses and when, the
// reached offsets in the order the cursor passed them, and re-arming while
// the worker waits. The buffer plays on the manual clock; the test waits for
// the worker to settle after each move.
#include "sound/SoundNotifyThread.h"

#include "platform/audio/AudioTestSupport.h"
#include "platform/os/Event.h"
#include "support/ThreadedSuites.h"

#include <numeric>

KV_THREADED_SUITE(SoundNotifyThreadTest);

namespace {

class SoundNotifyThreadTest : public kvtest::ManualAudioTest {
protected:
    void SetUp() override {
        ManualAudioTest::SetUp();
        // 2,000 frames (4,000 bytes, about 90.7 ms).
        buffer = MakeBuffer(std::vector<std::int16_t>(2000));
        clientEvent = os::Event::Create(false, false);
    }
    // Moves the clock and waits for the worker to queue what was passed.
    void Advance(std::uint32_t ms) {
        audio::AdvanceClock(ms);
        ASSERT_TRUE(audio::WaitForIdleSoundThreads());
    }
    std::vector<std::uint32_t> PopAll() {
        std::vector<std::uint32_t> offsets;
        std::uint32_t offset = 0;
        while (notifier.PopNotification(&offset) == audio::kOk) offsets.push_back(offset);
        return offsets;
    }

    std::shared_ptr<audio::Buffer> buffer;
    os::Handle clientEvent;
    CSoundNotifyThread notifier;
};

TEST_F(SoundNotifyThreadTest, PositionsBeforeAttachArePending) {
    const std::uint32_t offsets[] = {0};
    EXPECT_EQ(notifier.IsRunning(), audio::kErrAccessDenied);
    EXPECT_EQ(notifier.SetPositions(clientEvent, offsets, 1), audio::kErrPending);
    os::Handle event;
    EXPECT_EQ(notifier.GetEvent(event), audio::kErrPending);
}

TEST_F(SoundNotifyThreadTest, AttachNeedsABufferWithNotifications) {
    EXPECT_EQ(notifier.Attach(nullptr), audio::kErrPointer);
    auto plain = MakeBuffer(std::vector<std::int16_t>(8), kvtest::kMono16, audio::kBufferCtrlVolume);
    EXPECT_EQ(notifier.Attach(plain), audio::kErrNoInterface);
    EXPECT_EQ(notifier.IsRunning(), audio::kErrAccessDenied);
    ASSERT_EQ(notifier.Attach(buffer), audio::kOk);
    EXPECT_EQ(notifier.IsRunning(), audio::kOk);
    std::shared_ptr<audio::Buffer> watched;
    EXPECT_EQ(notifier.GetBuffer(nullptr), audio::kErrPointer);
    ASSERT_EQ(notifier.GetBuffer(&watched), audio::kOk);
    EXPECT_EQ(watched, buffer);
    os::Handle event;
    EXPECT_EQ(notifier.GetEvent(event), audio::kErrHandle);
}

TEST_F(SoundNotifyThreadTest, WhatCannotBeMadeFails) {
    // No wake event: nothing starts.
    os::InjectSyncFailures(os::SyncFailPoint::CreateObject, 1);
    EXPECT_EQ(notifier.Attach(buffer), audio::kErrFail);
    os::InjectSyncFailures(os::SyncFailPoint::CreateObject, 0);
    EXPECT_EQ(notifier.IsRunning(), audio::kErrAccessDenied);
    ASSERT_EQ(notifier.Attach(buffer), audio::kOk);
    ASSERT_TRUE(audio::WaitForIdleSoundThreads()); // the worker makes no handles meanwhile
    // No duplicate of the client's event.
    const std::uint32_t offsets[] = {0, 64};
    os::InjectSyncFailures(os::SyncFailPoint::DuplicateHandle, 1);
    EXPECT_EQ(notifier.SetPositions(clientEvent, offsets, 2), audio::kErrFail);
    os::InjectSyncFailures(os::SyncFailPoint::DuplicateHandle, 0);
    // No event for the second position: the first one is kept.
    os::InjectSyncFailures(os::SyncFailPoint::CreateObject, 1, 1);
    EXPECT_EQ(notifier.SetPositions(clientEvent, offsets, 2), audio::kErrFail);
    os::InjectSyncFailures(os::SyncFailPoint::CreateObject, 0);
    std::uint32_t count = 0;
    std::unique_ptr<std::uint32_t[]> kept;
    ASSERT_EQ(notifier.GetPositions(count, &kept), audio::kOk);
    EXPECT_EQ(count, 1u);
}

TEST_F(SoundNotifyThreadTest, SixtyPositionsAreAcceptedAndNoneOrSixtyOneRefused) {
    ASSERT_EQ(notifier.Attach(buffer), audio::kOk);
    std::vector<std::uint32_t> offsets(61);
    std::iota(offsets.begin(), offsets.end(), 0u);
    for (std::uint32_t& offset : offsets) offset *= 64;
    struct Case {
        std::uint32_t count;
        audio::Result expected;
    };
    const Case cases[] = {{60, audio::kOk}, {61, audio::kErrInvalidArg}, {0, audio::kErrInvalidArg}, {1, audio::kOk}};
    for (const Case& c : cases)
        EXPECT_EQ(notifier.SetPositions(clientEvent, offsets.data(), c.count), c.expected) << c.count;
    EXPECT_EQ(notifier.SetPositions(os::Handle(), offsets.data(), 1), audio::kErrHandle);
    EXPECT_EQ(notifier.SetPositions(clientEvent, nullptr, 1), audio::kErrPointer);
    // The last accepted list is the one kept.
    std::uint32_t count = 0;
    std::unique_ptr<std::uint32_t[]> kept;
    EXPECT_EQ(notifier.GetPositions(count, nullptr), audio::kErrPointer);
    ASSERT_EQ(notifier.GetPositions(count, &kept), audio::kOk);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(kept[0], 0u);
}

TEST_F(SoundNotifyThreadTest, ReachedOffsetsComeInTheOrderTheCursorPassedThem) {
    ASSERT_EQ(notifier.Attach(buffer), audio::kOk);
    const std::uint32_t offsets[] = {3000, 1000, 2000, 0};
    ASSERT_EQ(notifier.SetPositions(clientEvent, offsets, 4), audio::kOk);
    ASSERT_TRUE(audio::WaitForIdleSoundThreads());
    EXPECT_EQ(notifier.ArePositionsArmed(), audio::kOk);
    std::uint32_t offset = 7;
    EXPECT_EQ(notifier.PopNotification(&offset), audio::kFalse);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(notifier.PopNotification(nullptr), audio::kErrPointer);

    ASSERT_EQ(buffer->Play(0, audio::kPlayLooping), audio::kOk);
    Advance(1); // 22 frames: byte 0 passed
    EXPECT_EQ(os::WaitOne(clientEvent, 0), 0);
    Advance(80); // to frame 1,786: 1000, 2000 and 3000 passed in one mix
    EXPECT_EQ(os::WaitOne(clientEvent, 0), 0);
    EXPECT_EQ(PopAll(), (std::vector<std::uint32_t>{0, 1000, 2000, 3000}));
    Advance(10); // past the end and 0 again
    EXPECT_EQ(PopAll(), (std::vector<std::uint32_t>{0}));
}

TEST_F(SoundNotifyThreadTest, NewPositionsWhileTheWorkerWaitsReplaceTheOldAndTheirOffsets) {
    ASSERT_EQ(notifier.Attach(buffer), audio::kOk);
    const std::uint32_t first[] = {0, 2000};
    ASSERT_EQ(notifier.SetPositions(clientEvent, first, 2), audio::kOk);
    ASSERT_TRUE(audio::WaitForIdleSoundThreads());
    ASSERT_EQ(buffer->Play(0, audio::kPlayLooping), audio::kOk);
    Advance(50); // 1,102 frames: 0 and 2000 passed
    const std::uint32_t second[] = {3000};
    ASSERT_EQ(notifier.SetPositions(clientEvent, second, 1), audio::kOk);
    EXPECT_EQ(PopAll(), std::vector<std::uint32_t>{}); // the old offsets are gone
    EXPECT_FALSE(IsPlaying(*buffer));                  // and the buffer stopped
    ASSERT_TRUE(audio::WaitForIdleSoundThreads());
    EXPECT_EQ(notifier.ArePositionsArmed(), audio::kOk);
    ASSERT_EQ(buffer->SetCurrentPosition(0), audio::kOk);
    ASSERT_EQ(buffer->Play(0, audio::kPlayLooping), audio::kOk);
    Advance(85); // 1,874 frames: 3000 only
    EXPECT_EQ(PopAll(), (std::vector<std::uint32_t>{3000}));
}

} // namespace
