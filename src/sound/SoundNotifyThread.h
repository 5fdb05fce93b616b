#pragma once
// CSoundNotifyThread: watches a sound buffer for play-cursor positions.
//
// The client names up to 60 byte offsets and one event of its own. A worker
// thread arms the buffer's position notifications, waits for them, queues
// every offset the play cursor passes and sets the client's event; the client
// takes the reached offsets from the queue, oldest first.
#include "platform/os/WorkerThread.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioResult.h"
#include "platform/os/CriticalSection.h"
#include "platform/os/Sync.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

class CSoundNotifyThread : public CWorkerThread {
public:
    // The most positions one client names.
    static constexpr std::uint32_t kMaxPositions = 60;

    CSoundNotifyThread();
    ~CSoundNotifyThread() override;

    // Watches `buffer` (which must have position notifications); starts the
    // worker on the first call, re-arms it on later ones.
    [[nodiscard]] audio::Result Attach(std::shared_ptr<audio::Buffer> buffer);
    // Replaces the positions and the client's event (a duplicate is kept);
    // the reached offsets queued so far are dropped and the buffer stops.
    [[nodiscard]] audio::Result SetPositions(
        const os::Handle& clientEvent, const std::uint32_t* offsets, std::uint32_t count);
    // The positions in the order given; kFalse when there are none.
    [[nodiscard]] audio::Result GetPositions(std::uint32_t& count, std::unique_ptr<std::uint32_t[]>* offsets) const;
    // The oldest reached offset; kFalse and 0 when none waits.
    [[nodiscard]] audio::Result PopNotification(std::uint32_t* offset);
    // A new duplicate of the client's event.
    [[nodiscard]] audio::Result GetEvent(os::Handle& event) const;
    [[nodiscard]] audio::Result GetBuffer(std::shared_ptr<audio::Buffer>* buffer) const;
    // kErrAccessDenied while the worker has not armed the latest positions.
    [[nodiscard]] audio::Result ArePositionsArmed() const;
    // kOk once started, kErrAccessDenied before.
    [[nodiscard]] audio::Result IsRunning() const;

    int OnStart() override { return 1; }
    void OnEnd() override {}
    int Body() override;

private:
    struct Position {
        std::uint32_t offset = 0;
        os::Handle event; // manual reset
    };

    // With the lock held: stops the buffer (its failure returned when
    // reporting), closes the client's event, drops the positions and the
    // reached offsets.
    audio::Result Reset(bool reportErrors);
    // One round of the body: 1 to go on, 0 to leave with success, -1 to leave
    // with failure.
    [[nodiscard]] int RunOnce(std::vector<audio::NotifyPosition>& armed, std::vector<os::WaitableObject*>& waitList);

    mutable os::CriticalSection lock_;
    std::shared_ptr<audio::Buffer> buffer_;
    std::unique_ptr<audio::BufferNotify> notify_;
    std::vector<Position> positions_;
    std::deque<std::uint32_t> reached_;
    os::Handle clientEvent_;
    os::Handle wakeEvent_;
    std::uint32_t dirty_ = 0;
    std::uint32_t running_ = 0;
    // Whether this object announced its thread to the idle wait, and whether
    // the thread's body has taken that place.
    bool announced_ = false;
    std::atomic<bool> bodyRan_{false};
};
