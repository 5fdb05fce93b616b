/*
 * Exercises the per-thread os::MessageQueue and os::WaitForObjectsOrMessage, which waits for event
 * handles and the calling thread's queue together. The fixture holds the queue of the thread that
 * runs the test, and helper threads post to it through a shared pointer, because ForCurrentThread
 * called over there would give them their own queue. Messages are taken with Peek or Get on the
 * owner's side and handed to their target by Dispatch. A wait reports the index of a set object,
 * or the number of handles when the queue ended it.
 */
#include "platform/os/MessageQueue.h"

#include "GenerousWait.h"
#include "platform/os/Event.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

KV_THREADED_SUITE(MessageQueueTest);

namespace {


// Notes each message with the thread that delivered it. The return value is the id plus one, so a
// test can tell that Dispatch passes the handler's result on. The vector has no lock, so
// dispatching must stay on one thread.
struct Recorder : os::MessageTarget {
    struct Call {
        std::uint32_t id;
        std::uintptr_t param1;
        std::intptr_t param2;
        std::thread::id thread;
    };
    std::vector<Call> calls;
    std::intptr_t HandleMessage(std::uint32_t id, std::uintptr_t param1, std::intptr_t param2) override {
        calls.push_back({id, param1, param2, std::this_thread::get_id()});
        return static_cast<std::intptr_t>(id) + 1;
    }
};

// Each test gets the calling thread's queue emptied first and last.
class MessageQueueTest : public ::testing::Test {
protected:
    void SetUp() override { Drain(); }
    void TearDown() override { Drain(); }
    // Tests that run on the same thread share one queue. The full-queue test alone leaves
    // kMaxPosted messages behind, which would break the Size checks of a later test.
    static void Drain() {
        os::Message m;
        while (os::MessageQueue::ForCurrentThread()->Peek(m, true)) {}
    }
    // Bound while the fixture is constructed on the test's thread, so a helper thread that uses
    // this member still reaches the test's queue and not its own.
    const std::shared_ptr<os::MessageQueue>& queue = os::MessageQueue::ForCurrentThread();
};

TEST_F(MessageQueueTest, MessagesFromAnotherThreadArriveInOrderAndDispatchOnTheOwner) {
    Recorder target;
    std::shared_ptr<os::MessageQueue> owner = queue;
    std::thread poster([&] {
        // The index is unsigned, so it is cast before it is negated; -2u would widen to 4294967294
        // in a 64-bit parameter.
        for (std::uint32_t i = 0; i < 3; ++i)
            EXPECT_TRUE(owner->Post(&target, os::kMsgUser + i, i * 10, -static_cast<int>(i)));
    });
    // Joining first means the three posts are complete before the size is checked.
    poster.join();
    ASSERT_EQ(queue->Size(), 3u);

    os::Message m;
    ASSERT_TRUE(queue->Peek(m, false));
    EXPECT_EQ(m.id, os::kMsgUser);
    EXPECT_EQ(queue->Size(), 3u); // peeking without removing keeps it

    std::vector<std::intptr_t> results;
    while (queue->Peek(m, true)) results.push_back(os::MessageQueue::Dispatch(m));
    ASSERT_EQ(target.calls.size(), 3u);
    // For i = 2 the target must have seen id kMsgUser + 2 with 20 and -2, and Dispatch must have
    // returned kMsgUser + 3.
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(target.calls[i].id, os::kMsgUser + i);
        EXPECT_EQ(target.calls[i].param1, i * 10u);
        EXPECT_EQ(target.calls[i].param2, -static_cast<std::intptr_t>(i));
        EXPECT_EQ(target.calls[i].thread, std::this_thread::get_id());
        EXPECT_EQ(results[i], static_cast<std::intptr_t>(os::kMsgUser + i + 1));
    }
    EXPECT_FALSE(queue->Peek(m, false));
}

TEST_F(MessageQueueTest, MessageWithoutTargetDispatchesToNothing) {
    EXPECT_EQ(os::MessageQueue::Dispatch(os::Message{nullptr, os::kMsgUser, 1, 2}), 0);
}

TEST_F(MessageQueueTest, QueuesBelongToTheirThreads) {
    EXPECT_TRUE(queue->Post(nullptr, os::kMsgUser));
    std::size_t seenElsewhere = 99;
    bool sameQueue = true;
    std::thread other([&] {
        seenElsewhere = os::MessageQueue::ForCurrentThread()->Size();
        sameQueue = os::MessageQueue::ForCurrentThread() == queue;
    });
    other.join();
    EXPECT_EQ(seenElsewhere, 0u);
    EXPECT_FALSE(sameQueue);
    EXPECT_EQ(queue->Size(), 1u);
}

struct WaitCase {
    bool objectSet;
    bool messageQueued;
    int expected; // with two handles: 0 or 1 an object, 2 the queue
};

class MessageQueueWait : public MessageQueueTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(MessageQueueWait, ObjectsComeBeforeMessages) {
    const WaitCase c = GetParam();
    std::array<os::Handle, 2> handles{os::Event::Create(true, false), os::Event::Create(true, false)};
    // Handle 1 is set rather than handle 0, so the result shows that the index is reported and not
    // just a zero for success.
    if (c.objectSet) {
        EXPECT_TRUE(os::Event::Set(handles[1]));
    }
    if (c.messageQueued) {
        EXPECT_TRUE(queue->Post(nullptr, os::kMsgUser));
    }
    EXPECT_EQ(os::WaitForObjectsOrMessage(handles, 0), c.expected);
    // A message ends the wait but stays queued for the owner to take.
    EXPECT_EQ(queue->Size(), c.messageQueued ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(States, MessageQueueWait,
    ::testing::Values(WaitCase{false, false, os::kWaitTimeout}, WaitCase{true, false, 1}, WaitCase{false, true, 2},
        WaitCase{true, true, 1}),
    [](const ::testing::TestParamInfo<WaitCase>& info) {
        // Builds the test name from both flags: {true, false} becomes ObjectSetNoMessage.
        return std::string(info.param.objectSet ? "ObjectSet" : "NoObject") +
            (info.param.messageQueued ? "MessageQueued" : "NoMessage");
    });

TEST_F(MessageQueueTest, MessagePostedDuringTheWaitEndsIt) {
    std::array<os::Handle, 1> handles{os::Event::Create(true, false)};
    std::shared_ptr<os::MessageQueue> owner = queue;
    std::thread poster([&] {
        os::SleepMs(10);
        EXPECT_TRUE(owner->Post(nullptr, os::kMsgUser));
    });
    // The one handle is never set, so the message has to end the wait, and with one handle the
    // queue's index is 1. A post that came before the wait would give the same result, as the
    // message stays queued.
    EXPECT_EQ(os::WaitForObjectsOrMessage(handles, kGenerousMs), 1);
    poster.join();
}

TEST_F(MessageQueueTest, WakeEndsOneWaitWithoutQueueingAMessage) {
    std::shared_ptr<os::MessageQueue> owner = queue;
    std::thread waker([&] {
        os::SleepMs(10);
        owner->Wake();
    });
    // With no handles the queue's index is 0, so a wake-up gives 0 although there is no message to
    // take.
    EXPECT_EQ(os::WaitForObjectsOrMessage(std::span<const os::Handle>(), kGenerousMs), 0);
    waker.join();
    EXPECT_EQ(queue->Size(), 0u);
    // The first wait used up the wake-up, so this one must run out its 20 ms.
    EXPECT_EQ(os::WaitForObjectsOrMessage(std::span<const os::Handle>(), 20), os::kWaitTimeout);
}

TEST_F(MessageQueueTest, GetWaitsForAMessageAndReportsQuit) {
    std::shared_ptr<os::MessageQueue> owner = queue;
    std::thread poster([&] {
        os::SleepMs(10);
        EXPECT_TRUE(owner->Post(nullptr, os::kMsgUser, 5));
        EXPECT_TRUE(owner->PostQuit(3));
    });
    os::Message m;
    EXPECT_TRUE(queue->Get(m));
    EXPECT_EQ(m.id, os::kMsgUser);
    // Quit arrives after the message posted before it. Get still fills in the message but returns
    // false, which ends a loop of the usual form, and the value given to PostQuit is in param1.
    EXPECT_FALSE(queue->Get(m));
    EXPECT_EQ(m.id, os::kMsgQuit);
    EXPECT_EQ(m.param1, 3u);
    poster.join();
}

TEST_F(MessageQueueTest, DiscardDropsOnlyTheTargetsMessages) {
    Recorder doomed, kept;
    EXPECT_TRUE(queue->Post(&doomed, os::kMsgUser));
    EXPECT_TRUE(queue->Post(&kept, os::kMsgUser + 1));
    EXPECT_TRUE(queue->Post(&doomed, os::kMsgUser + 2));
    // Queued messages refer to their target by pointer, so those of a target about to go away have
    // to be dropped first. The message for the other target, posted between the two, must survive.
    queue->Discard(&doomed);
    os::Message m;
    ASSERT_TRUE(queue->Peek(m, true));
    EXPECT_EQ(m.target, &kept);
    EXPECT_FALSE(queue->Peek(m, true));
}

TEST_F(MessageQueueTest, FullQueueRefusesMoreMessages) {
    for (std::size_t i = 0; i < os::MessageQueue::kMaxPosted; ++i) ASSERT_TRUE(queue->Post(nullptr, os::kMsgUser));
    EXPECT_FALSE(queue->Post(nullptr, os::kMsgUser));
    EXPECT_EQ(queue->Size(), os::MessageQueue::kMaxPosted);
}

} // namespace
