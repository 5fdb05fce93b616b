/*
 * Covers os::SharedMemory blocks and the os::NamedEvent objects shared by name, first within one
 * thread, then between threads and across a fork. The block tests settle lifetime: the first
 * creator decides the size and runs the initialiser, later handles join what is there, and the
 * file goes with the last handle. The event tests settle what a wait returns, which is the index
 * of a set event, kWaitTimeout or kWaitFailed, and whether that wait takes the event. The event
 * fixtures derive from the block fixture and so use the same scoped runtime folder.
 */
#include "platform/os/NamedEvent.h"
#include "platform/os/SharedMemory.h"

#include "support/RuntimeFolder.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

KV_THREADED_SUITE(NamedEventWaitTest);

// A generous bound that turns a lost wake-up into a failure instead of a hang.
constexpr uint32_t kHangGuardMs = 10'000;

class SharedMemoryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(run_.ok()); }
    // Asks BlockFileName for the name so that the mapping rule is not repeated here. The check is
    // an EXPECT because the ASSERT macros cannot be used in a function that returns a value.
    std::string BlockPath(std::string_view name) const {
        std::string file;
        EXPECT_TRUE(os::SharedMemory::BlockFileName({}, name, file));
        return run_.File(file);
    }
    kvtest::ScopedRuntimeFolder run_{"shm"};
};

TEST_F(SharedMemoryTest, SecondHandleSeesTheSameBytesAndKeepsTheFirstSize) {
    // Starts as the opposite of the expected answer, so a Create that did not write it would fail
    // the check below.
    bool existed = true;
    int initRuns = 0;
    auto first = os::SharedMemory::Create("frames", 31, existed, [&](std::span<uint8_t> bytes) {
        ++initRuns;
        // Only byte 0 is written, which lets the loop below check that the other 30 bytes start as
        // zero.
        bytes[0] = 0x5A;
    });
    ASSERT_TRUE(first);
    EXPECT_FALSE(existed);
    EXPECT_EQ(first->Size(), 31u);
    EXPECT_EQ(initRuns, 1);
    for (size_t i = 1; i < first->Size(); ++i) ASSERT_EQ(first->Data()[i], 0) << i;

    // Asks for 4096 bytes but must get the existing 31. The initialiser must not run again either,
    // as it would overwrite data that another handle is using.
    auto second = os::SharedMemory::Create("frames", 4096, existed, [&](std::span<uint8_t>) { ++initRuns; });
    ASSERT_TRUE(second);
    EXPECT_TRUE(existed);
    EXPECT_EQ(second->Size(), 31u);
    EXPECT_EQ(initRuns, 1);
    EXPECT_EQ(second->Data()[0], 0x5A);
    // Index 30 is the last byte of the block, and the write must show through the other handle at
    // once.
    second->Data()[30] = 7;
    EXPECT_EQ(first->Data()[30], 7);

    auto opened = os::SharedMemory::Open("frames");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->Size(), 31u);
}

TEST_F(SharedMemoryTest, FileIsOwnerOnlyAndGoesWithTheLastHandle) {
    bool existed = false;
    auto first = os::SharedMemory::Create("block", 64, existed);
    ASSERT_TRUE(first);
    struct stat st {};
    ASSERT_EQ(::stat(BlockPath("block").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    auto second = os::SharedMemory::Open("block");
    ASSERT_TRUE(second);
    // The creator closes first, to show that the file's life depends on the last handle and not on
    // the one that made it.
    first.reset();
    EXPECT_EQ(::stat(BlockPath("block").c_str(), &st), 0) << "another handle still holds it";
    second.reset();
    EXPECT_NE(::stat(BlockPath("block").c_str(), &st), 0);
    EXPECT_FALSE(os::SharedMemory::Open("block"));
}

TEST_F(SharedMemoryTest, LeftoverFileNobodyHoldsIsNoBlock) {
    // As a process that died would leave it: a file nobody holds.
    ASSERT_TRUE(kvtest::WriteFile(BlockPath("stale"), std::string(16, 'x')));
    // Gives the file the same mode as a real block, so its permissions are not the reason why Open
    // refuses it.
    ASSERT_EQ(::chmod(BlockPath("stale").c_str(), 0600), 0);
    EXPECT_FALSE(os::SharedMemory::Open("stale"));

    bool existed = true;
    auto made = os::SharedMemory::Create("stale", 8, existed);
    ASSERT_TRUE(made);
    EXPECT_FALSE(existed);
    // Eight bytes, not the 16 of the leftover, and the loop below finds none of its x characters:
    // Create starts afresh instead of joining it.
    EXPECT_EQ(made->Size(), 8u);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(made->Data()[i], 0);
}

TEST_F(SharedMemoryTest, RefusedNamesSizesAndPlantedLinks) {
    bool existed = false;
    EXPECT_FALSE(os::SharedMemory::Create("", 8, existed));
    EXPECT_FALSE(os::SharedMemory::Create("zero", 0, existed));
    EXPECT_FALSE(os::SharedMemory::Create(std::string(300, 'n'), 8, existed));
    EXPECT_FALSE(os::SharedMemory::Open("missing"));

    // A link planted at the block's path is not followed.
    const std::string target = run_.File("elsewhere");
    ASSERT_TRUE(kvtest::WriteFile(target, "keep"));
    ASSERT_EQ(::symlink(target.c_str(), BlockPath("linked").c_str()), 0);
    EXPECT_FALSE(os::SharedMemory::Create("linked", 8, existed));
    // The target keeps its four bytes, so the refused Create neither resized nor cleared the file
    // behind the link.
    EXPECT_EQ(kvtest::ReadFileText(target), "keep");

    // A name with '/' stays inside the folder.
    auto escaped = os::SharedMemory::Create("../up", 8, existed);
    ASSERT_TRUE(escaped);
    std::string file;
    ASSERT_TRUE(os::SharedMemory::BlockFileName({}, "../up", file));
    EXPECT_EQ(file.find('/'), std::string::npos);
}

class NamedEventTest : public SharedMemoryTest {};

struct NamedEventCase {
    bool manualReset;
    bool initiallySet;
    int firstWait;  // 0 or kWaitTimeout
    int secondWait; // after the first, without another Set
};

TEST_F(NamedEventTest, KindAndInitialStateDecideWhatWaitsSee) {
    const NamedEventCase cases[] = {
        {false, false, os::kWaitTimeout, os::kWaitTimeout},
        {false, true, 0, os::kWaitTimeout},                                    // auto-reset: taken by the first wait
        {true, false, os::kWaitTimeout, os::kWaitTimeout}, {true, true, 0, 0}, // manual-reset: stays set
    };
    // Numbers the cases for both the trace and the event name. SCOPED_TRACE reads n before
    // Create's argument increments it, so case 2 is traced as 2 and uses ev2. A name per case
    // keeps the kind and state of one from reaching the next.
    int n = 0;
    for (const NamedEventCase& c : cases) {
        SCOPED_TRACE(n);
        bool existed = true;
        auto event = os::NamedEvent::Create("ev" + std::to_string(n++), c.manualReset, c.initiallySet, existed);
        ASSERT_TRUE(event);
        EXPECT_FALSE(existed);
        EXPECT_EQ(event->IsManualReset(), c.manualReset);
        EXPECT_EQ(event->Wait(0), c.firstWait);
        EXPECT_EQ(event->Wait(0), c.secondWait);
        event->Set();
        EXPECT_EQ(event->Wait(0), 0);
        // The wait just before succeeds for both kinds. It takes an auto-reset event and leaves a
        // manual-reset one set, so IsSet must now equal the kind.
        EXPECT_EQ(event->IsSet(), c.manualReset);
        event->Reset();
        EXPECT_EQ(event->Wait(0), os::kWaitTimeout);
    }
}

TEST_F(NamedEventTest, SecondHandleSharesTheStateAndKeepsTheKind) {
    bool existed = false;
    auto first = os::NamedEvent::Create("shared", true, false, existed);
    ASSERT_TRUE(first);
    // Asks for the opposite kind and state on purpose. The event exists, so both arguments are
    // ignored: it stays manual-reset and unset.
    auto second = os::NamedEvent::Create("shared", false, true, existed);
    ASSERT_TRUE(second);
    EXPECT_TRUE(existed);
    EXPECT_TRUE(second->IsManualReset());
    EXPECT_FALSE(second->IsSet());
    first->Set();
    EXPECT_TRUE(second->IsSet());
    EXPECT_FALSE(os::NamedEvent::Open("absent"));
    // A plain block of the same name is another object.
    EXPECT_FALSE(os::SharedMemory::Open("shared"));
}

TEST_F(NamedEventTest, WaitAnyGivesTheFirstSetOneAndTakesOnlyIt) {
    bool existed = false;
    auto a = os::NamedEvent::Create("a", false, false, existed);
    auto b = os::NamedEvent::Create("b", false, false, existed);
    auto c = os::NamedEvent::Create("c", true, false, existed);
    ASSERT_TRUE(a && b && c);
    const std::array<os::NamedEvent*, 3> all{a.get(), b.get(), c.get()};
    EXPECT_EQ(os::NamedEvent::WaitAny(all, 0), os::kWaitTimeout);
    b->Set();
    c->Set();
    // Both b and c are set, and the lower index wins. This wait takes b, which is auto-reset, so
    // the next call gets past it to c at index 2.
    EXPECT_EQ(os::NamedEvent::WaitAny(all, 0), 1);
    EXPECT_EQ(os::NamedEvent::WaitAny(all, 0), 2);
    EXPECT_EQ(os::NamedEvent::WaitAny(all, 0), 2) << "manual-reset stays set";
    EXPECT_EQ(os::NamedEvent::WaitAny({}, 0), os::kWaitFailed);
    // A null entry fails the call as a whole, even with a valid event in front of it.
    const std::array<os::NamedEvent*, 2> withNull{a.get(), nullptr};
    EXPECT_EQ(os::NamedEvent::WaitAny(withNull, 0), os::kWaitFailed);
}

TEST_F(NamedEventTest, WaitForChangeSeesSetsAfterTheLookAndTakesNothing) {
    bool existed = false;
    auto a = os::NamedEvent::Create("wa", false, true, existed);
    auto b = os::NamedEvent::Create("wb", false, false, existed);
    ASSERT_TRUE(a && b);
    const std::array<os::NamedEvent*, 2> both{a.get(), b.get()};
    // These counts are the look: WaitForChange compares each event's count with the one noted
    // here, not its state. That is why a, set since its creation, does not end the wait.
    std::array<uint32_t, 2> seen{a->WakeCount(), b->WakeCount()};
    // A state set before the look is no change.
    EXPECT_EQ(os::NamedEvent::WaitForChange(both, seen, 0), os::kWaitTimeout);
    b->Set();
    EXPECT_EQ(os::NamedEvent::WaitForChange(both, seen, 0), 1);
    EXPECT_TRUE(b->IsSet()) << "nothing taken";
    EXPECT_TRUE(a->IsSet());
    // Taking the counts again accepts the change. b is still set, but its count now matches, so
    // the wait times out.
    seen = {a->WakeCount(), b->WakeCount()};
    EXPECT_EQ(os::NamedEvent::WaitForChange(both, seen, 0), os::kWaitTimeout);
    // There must be a count for each event; one count for two events is refused.
    const std::array<uint32_t, 1> tooFew{0};
    EXPECT_EQ(os::NamedEvent::WaitForChange(both, tooFew, 0), os::kWaitFailed);
}

TEST_F(NamedEventTest, WaitRunsOutAfterItsTimeOut) {
    bool existed = false;
    auto event = os::NamedEvent::Create("late", false, false, existed);
    ASSERT_TRUE(event);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(event->Wait(30), os::kWaitTimeout);
    // Only the lower bound is checked, since a busy machine may wake the thread late. The steady
    // clock keeps a change of the system time out of the measurement.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

class NamedEventWaitTest : public SharedMemoryTest {};

TEST_F(NamedEventWaitTest, SetFromAnotherThreadWakesEitherOfTwoWaitedEvents) {
    bool existed = false;
    auto turn = os::NamedEvent::Create("turn", false, false, existed);
    auto closed = os::NamedEvent::Create("closed", true, false, existed);
    ASSERT_TRUE(turn && closed);
    const std::array<os::NamedEvent*, 2> both{turn.get(), closed.get()};
    // The order matters. The auto-reset event goes first and is taken by its wait, so the second
    // round starts with nothing set. The manual-reset one would stay set and end the wait of any
    // round after it.
    for (int which = 0; which < 2; ++which) {
        int woke = -10;
        std::thread waiter([&] { woke = os::NamedEvent::WaitAny(both, kHangGuardMs); });
        // Gives the waiter time to block. If Set still comes first the result is the same, because
        // the event stays set until a wait takes it.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        (which == 0 ? turn : closed)->Set();
        waiter.join();
        EXPECT_EQ(woke, which);
    }
}

TEST_F(NamedEventWaitTest, AnotherProcessSetsWhatThisOneWaitsFor) {
    bool existed = false;
    auto ping = os::NamedEvent::Create("ping", false, false, existed);
    auto pong = os::NamedEvent::Create("pong", false, false, existed);
    ASSERT_TRUE(ping && pong);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child opens both events by name instead of using the handles it inherited. It leaves
        // through _exit so that it does not go on into the parent's test, with status 1 when an
        // event is missing and 2 when a wait fails.
        auto in = os::NamedEvent::Open("ping");
        auto out = os::NamedEvent::Open("pong");
        if (!in || !out) ::_exit(1);
        for (int i = 0; i < 20; ++i) {
            if (in->Wait(kHangGuardMs) != 0) ::_exit(2);
            out->Set();
        }
        ::_exit(0);
    }
    ASSERT_GT(pid, 0);
    int answered = 0;
    // Each ping waits for its pong before the next is sent. An auto-reset event is just set or not
    // set, so two pings in a row could merge into one and the counts would no longer match.
    for (int i = 0; i < 20; ++i) {
        ping->Set();
        // Leaving the loop, rather than the test, still reaches waitpid. The child's own wait is
        // bounded too, so it ends by itself.
        if (pong->Wait(kHangGuardMs) != 0) break;
        ++answered;
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(answered, 20);
}

} // namespace
