/*
 * Exercises a shared-memory channel whose participants take turns in a fixed cycle over one
 * payload. The first tests drive several participants from one thread and look straight at the
 * header fields; the later ones run a small frame exchange between two threads and then two
 * processes. Passing the turn moves it to the next participant number, and a check or wait gives 0
 * for the own turn and 1 once a participant has closed. In the exchange the program writes a frame
 * number, passes the turn, and gets it back when the plug-in has put the square in its place.
 */
#include "shared/FrameChannel.h"

#include "support/RuntimeFolder.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

KV_THREADED_SUITE(FrameChannelExchangeTest);

constexpr char kSuffix[] = "CBD4AC1B-9FF2-4549-BC86-6F56064842E4_1234";
// Bounds the plug-in's waits, so an exchange that stalls ends in a failed result instead of a
// thread that never joins.
constexpr uint32_t kHangGuardMs = 10'000;

// Channels opened through Keep are closed in TearDown, even after a failed ASSERT has left the
// test early. That happens before the members are destroyed, so the runtime folder outlives them.
class FrameChannelTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(run_.ok()); }
    void TearDown() override {
        for (SharedChannel* c : open_) SharedChannelClose(c);
    }
    // Null passes through unrecorded, so a call expected to fail can be wrapped as well.
    SharedChannel* Keep(SharedChannel* c) {
        if (c) open_.push_back(c);
        return c;
    }
    // Takes the channel off the list before closing it, or TearDown would close the same pointer a
    // second time.
    void Closed(SharedChannel* c) {
        std::erase(open_, c);
        SharedChannelClose(c);
    }
    kvtest::ScopedRuntimeFolder run_{"channel"};
    std::vector<SharedChannel*> open_;
};

TEST_F(FrameChannelTest, NewChannelStartsWithItsCreatorsTurnAndZeroedPayload) {
    SharedChannel* c = Keep(SharedChannelCreate(kSuffix, 8));
    ASSERT_TRUE(c);
    const SharedChannelHeader& h = *c->header;
    EXPECT_EQ(h.ready.load(), 1u);
    EXPECT_EQ(h.closed.load(), 0u);
    EXPECT_EQ(h.lock.load(), 0u);
    EXPECT_EQ(h.turn.load(), 0u);
    EXPECT_EQ(h.participantCount.load(), 1u);
    EXPECT_EQ(h.payloadSize.load(), 8u);
    EXPECT_EQ(c->own, 0u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(c->Payload()[i], 0);
    EXPECT_EQ(SharedChannelCheckTurn(c), 0);
}

TEST_F(FrameChannelTest, BlockSizeFollowsThePayload) {
    const struct {
        uint32_t payload;
        // The block is 27 bytes plus the payload, which counts as at least one byte: 0 and 1 both
        // give 28, and 100 gives 127.
        size_t block;
    } cases[] = {{0, 28}, {1, 28}, {2, 29}, {4, 31}, {100, 127}};
    for (const auto& c : cases) {
        EXPECT_EQ(ChannelBlockSize(c.payload), c.block) << c.payload;
        // The size is part of the name because earlier channels stay open until TearDown, and
        // joining one of them with another payload size would be refused.
        SharedChannel* ch = Keep(SharedChannelCreate("size" + std::to_string(c.payload), c.payload));
        ASSERT_TRUE(ch);
        EXPECT_EQ(ch->block->Size(), c.block);
    }
}

TEST_F(FrameChannelTest, SingleParticipantGetsTheTurnStraightBack) {
    SharedChannel* c = Keep(SharedChannelCreate(kSuffix, 4));
    ASSERT_TRUE(c);
    // With one participant the next number, 0 + 1, already reaches the count and wraps to 0, so
    // even a wait of no length succeeds.
    EXPECT_EQ(SharedChannelPassTurn(c), 1);
    EXPECT_EQ(c->header->turn.load(), 0u);
    EXPECT_EQ(SharedChannelWaitTurn(c, 0), 0u);
}

TEST_F(FrameChannelTest, TurnCyclesThroughTheParticipantsAndRefusesAPassOutOfTurn) {
    SharedChannel* p0 = Keep(SharedChannelCreate(kSuffix, 4));
    SharedChannel* p1 = Keep(SharedChannelOpenExisting(kSuffix, 4));
    ASSERT_TRUE(p0 && p1);
    EXPECT_EQ(p1->own, 1u);
    EXPECT_EQ(p0->header->participantCount.load(), 2u);

    EXPECT_EQ(SharedChannelCheckTurn(p1), -1);
    // A refused pass must leave the turn alone; otherwise p1 could take the payload away from p0
    // in the middle of its frame.
    EXPECT_EQ(SharedChannelPassTurn(p1), 0);
    EXPECT_EQ(GetChannelError(), ChannelError::NotLocked);
    EXPECT_EQ(p0->header->turn.load(), 0u);

    EXPECT_EQ(SharedChannelPassTurn(p0), 1);
    EXPECT_EQ(p0->header->turn.load(), 1u);
    EXPECT_EQ(SharedChannelCheckTurn(p0), -1);
    EXPECT_EQ(SharedChannelWaitTurn(p1, 0), 0u);
    EXPECT_EQ(SharedChannelWaitTurn(p0, 20), kChannelWaitTimeout);
    EXPECT_EQ(SharedChannelPassTurn(p1), 1);
    EXPECT_EQ(p0->header->turn.load(), 0u) << "2 wraps to 0";
    EXPECT_EQ(SharedChannelCheckTurn(p0), 0);
}

TEST_F(FrameChannelTest, ClosingIsSeenByEveryOtherParticipantAndOnlyLowersTheCountAgain) {
    SharedChannel* p0 = Keep(SharedChannelCreate(kSuffix, 4));
    SharedChannel* p1 = Keep(SharedChannelOpenExisting(kSuffix, 4));
    SharedChannel* p2 = Keep(SharedChannelOpenExisting(kSuffix, 4));
    ASSERT_TRUE(p0 && p1 && p2);
    SharedChannelHeader* h = p0->header;
    // Three participants become two, and the close both raises the lasting flag in the header and
    // sets the event.
    Closed(p1);
    EXPECT_EQ(h->closed.load(), 1u);
    EXPECT_EQ(h->participantCount.load(), 2u);
    EXPECT_TRUE(p0->closedEvent->IsSet());
    p0->closedEvent->Reset(); // a second close must not set it again
    EXPECT_EQ(SharedChannelCheckTurn(p0), 1) << "closed wins over the own turn";
    EXPECT_TRUE(SharedChannelTurnIsOwn(p0)) << "the turn it held stays told apart";
    EXPECT_FALSE(SharedChannelTurnIsOwn(p2));
    // The event was reset above, yet both waits still report the close, so a participant that
    // comes to wait late does not miss it.
    EXPECT_EQ(SharedChannelWaitTurn(p0, 0), 1u);
    EXPECT_EQ(SharedChannelWaitTurn(p2, 0), 1u);
    Closed(p2);
    EXPECT_EQ(h->participantCount.load(), 1u);
    EXPECT_FALSE(p0->closedEvent->IsSet());
    EXPECT_EQ(h->closed.load(), 1u);
}

TEST_F(FrameChannelTest, OpeningAMissingChannelFailsAndMakesNothing) {
    EXPECT_FALSE(SharedChannelOpenExisting(kSuffix, 4));
    EXPECT_EQ(GetChannelError(), ChannelError::FileNotFound);
    // A failed open must not leave a block or either event behind under these names.
    EXPECT_FALSE(os::SharedMemory::Open(ChannelBlockName(kSuffix)));
    EXPECT_FALSE(os::NamedEvent::Open(ChannelEventName(0, kSuffix)));
    EXPECT_FALSE(os::NamedEvent::Open(ChannelEventName(1, kSuffix)));
}

TEST_F(FrameChannelTest, PayloadMismatchJoinsNothingAndLeavesTheCount) {
    SharedChannel* p0 = Keep(SharedChannelCreate(kSuffix, 4));
    ASSERT_TRUE(p0);
    // The size is compared before joining. If a refused opener were counted, the next pass would
    // hand the turn to a participant that does not exist.
    EXPECT_FALSE(SharedChannelOpenExisting(kSuffix, 8));
    EXPECT_EQ(GetChannelError(), ChannelError::InvalidParameter);
    EXPECT_FALSE(SharedChannelCreate(kSuffix, 0)) << "a second creator is checked the same way";
    EXPECT_EQ(p0->header->participantCount.load(), 1u);
    EXPECT_EQ(p0->header->payloadSize.load(), 4u);
    // The turn still comes straight back: nobody who never answers holds it.
    EXPECT_EQ(SharedChannelPassTurn(p0), 1);
    EXPECT_EQ(SharedChannelWaitTurn(p0, 0), 0u);
}

TEST_F(FrameChannelTest, RefusedSuffixesAndSizes) {
    const struct {
        // A suffix may have 1 to 128 characters and no slash. The largest payload value checks the
        // size arithmetic too: with 27 bytes added it would wrap to 26 in 32 bits.
        std::string suffix;
        uint32_t payload;
        bool ok;
    } cases[] = {
        {"", 4, false},
        {std::string(128, 's'), 4, true},
        {std::string(129, 's'), 4, false},
        {"a/b", 4, false},
        {"../x", 4, false},
        {"ok", kMaxChannelPayload + 1, false},
        {"ok", 0xFFFFFFFFu, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix.size());
        SharedChannel* ch = Keep(SharedChannelCreate(c.suffix, c.payload));
        EXPECT_EQ(ch != nullptr, c.ok);
        if (!c.ok) {
            EXPECT_EQ(GetChannelError(), ChannelError::InvalidParameter);
            EXPECT_FALSE(SharedChannelOpenExisting(c.suffix, c.payload));
        }
    }
}

TEST_F(FrameChannelTest, NullChannelResults) {
    EXPECT_EQ(SharedChannelCheckTurn(nullptr), -1);
    // The result -1 also means that another participant has the turn, so the error code is what
    // tells a null channel apart.
    EXPECT_EQ(GetChannelError(), ChannelError::InvalidParameter);
    EXPECT_EQ(SharedChannelPassTurn(nullptr), 0);
    EXPECT_FALSE(SharedChannelTurnIsOwn(nullptr));
    EXPECT_EQ(SharedChannelWaitTurn(nullptr, 0), kChannelWaitFailed);
    SharedChannelClose(nullptr);
    SharedChannelHolder holder;
    int result = 42;
    EXPECT_EQ(holder.PayloadIfMyTurn(&result), nullptr);
    EXPECT_EQ(result, 42) << "an empty holder writes no result";
    EXPECT_EQ(holder.PassTurn(), 0);
}

TEST_F(FrameChannelTest, HolderHandsOutThePayloadOnlyOnItsTurn) {
    SharedChannelHolder holder;
    ASSERT_EQ(holder.Create(kSuffix), 1);
    SharedChannel* plugin = Keep(SharedChannelOpenExisting(kSuffix, kFramePayloadSize));
    ASSERT_TRUE(plugin);
    int result = 7;
    uint8_t* payload = holder.PayloadIfMyTurn(&result);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(holder.PassTurn(), 1);
    EXPECT_EQ(holder.PayloadIfMyTurn(&result), nullptr);
    EXPECT_EQ(result, -1);
    // A new channel replaces the held one, which is closed for the others.
    ASSERT_EQ(holder.Create("another"), 1);
    // The plug-in holds the turn of the old channel here, but the close takes precedence and it
    // gets 1 rather than 0.
    EXPECT_EQ(SharedChannelCheckTurn(plugin), 1);
    // A failed Create does not fall back to the channel held before: the holder ends up empty.
    EXPECT_EQ(holder.Create(""), 0);
    EXPECT_EQ(holder.Get(), nullptr);
}

class FrameChannelExchangeTest : public FrameChannelTest {};

// The program's side of the frame protocol: N tokens, each waited back.
int ProgramSide(SharedChannelHolder& holder, uint32_t frames) {
    // Returns 0 when all frames went through, or 10 to 12 for the step that failed. Zero frames
    // touch nothing and return 0.
    for (uint32_t i = 1; i <= frames; ++i) {
        uint8_t* payload = holder.PayloadIfMyTurn();
        if (!payload) return 10;
        std::memcpy(payload, &i, 4);
        if (holder.PassTurn() != 1) return 11;
        uint32_t r;
        // A timeout just waits again, so the loop ends on the turn, a close or a failed wait.
        while ((r = SharedChannelWaitTurn(holder.Get(), 500)) == kChannelWaitTimeout) {}
        // A side that closes right after passing its last turn may be seen
        // closed at once.
        if (r != 0 && !(r == 1 && i == frames)) return 12;
    }
    return 0;
}

// The plug-in's side: answers each token with its square, then closes.
int PluginSide(uint32_t frames) {
    SharedChannel* c = SharedChannelOpenExisting(kSuffix, kFramePayloadSize);
    if (!c) return 20;
    for (uint32_t i = 1; i <= frames; ++i) {
        // A close by the program counts as a failure here just as a timeout does, since the
        // plug-in still expects frames.
        if (SharedChannelWaitTurn(c, kHangGuardMs) != 0) return 21;
        uint32_t token;
        std::memcpy(&token, c->Payload(), 4);
        if (token != i) return 22;
        token *= token;
        std::memcpy(c->Payload(), &token, 4);
        if (SharedChannelPassTurn(c) != 1) return 23;
    }
    SharedChannelClose(c);
    return 0;
}

TEST_F(FrameChannelExchangeTest, ThreadsTakeTurnsFrameByFrameUntilThePluginCloses) {
    SharedChannelHolder holder;
    ASSERT_EQ(holder.Create(kSuffix), 1);
    int plugin = -1;
    std::thread side([&] { plugin = PluginSide(100); });
    // Until the plug-in has joined, the turn comes straight back.
    EXPECT_EQ(ProgramSide(holder, 0), 0);
    while (holder.Get()->header->participantCount.load() < 2) std::this_thread::yield();
    // Frames may start only with both sides joined. Alone, the program would get its turn back at
    // once and overwrite a token nobody had answered.
    EXPECT_EQ(ProgramSide(holder, 100), 0);
    side.join();
    EXPECT_EQ(plugin, 0);
    uint32_t last;
    // The holder still has its own channel open, so the last answer, 100 squared or 10000, can be
    // read after the plug-in has closed.
    std::memcpy(&last, holder.Get()->Payload(), 4);
    EXPECT_EQ(last, 100u * 100u);
    EXPECT_EQ(SharedChannelWaitTurn(holder.Get(), 0), 1u) << "the plug-in closed";
}

TEST_F(FrameChannelExchangeTest, ProgramClosingWakesAWaitingPlugin) {
    SharedChannelHolder holder;
    ASSERT_EQ(holder.Create(kSuffix), 1);
    SharedChannel* plugin = SharedChannelOpenExisting(kSuffix, kFramePayloadSize);
    ASSERT_TRUE(plugin);
    uint32_t woke = 99;
    // The program never passes its turn, so this wait can end early only through the close. It
    // gives 1 even if the thread starts after Close, because the flag stays set.
    std::thread side([&] { woke = SharedChannelWaitTurn(plugin, kHangGuardMs); });
    holder.Close();
    side.join();
    EXPECT_EQ(woke, 1u);
    // Closed by hand, and only after the join, since the thread uses the channel until then.
    SharedChannelClose(plugin);
}

TEST_F(FrameChannelExchangeTest, TwoProcessesTakeTurns) {
    SharedChannelHolder holder;
    ASSERT_EQ(holder.Create(kSuffix), 1);
    const pid_t pid = ::fork();
    // The child joins by name like any other participant. Leaving through _exit keeps it from
    // running the rest of the test and the exit handlers copied from the parent, and carries the
    // code of the failed step, 20 to 23, as exit status.
    if (pid == 0) ::_exit(PluginSide(50));
    ASSERT_GT(pid, 0);
    // Frames before the child has joined come straight back.
    while (holder.Get()->header->participantCount.load() < 2) ASSERT_EQ(ProgramSide(holder, 0), 0);
    EXPECT_EQ(ProgramSide(holder, 50), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The child has exited by now, so its close and the lowered count must already show without
    // any waiting.
    EXPECT_EQ(SharedChannelWaitTurn(holder.Get(), 0), 1u);
    EXPECT_EQ(holder.Get()->header->participantCount.load(), 1u);
}

} // namespace
