#pragma once
// A source filter's output pin that pushes samples from a worker thread of
// its own, and the source filter that holds such pins.
//
// The worker starts when the filter leaves the stopped state and takes
// commands from the filter (pause, run, stop, exit), each answered with a
// result. On pause or run it runs the stream's processing loop, which looks
// for new commands between samples: run and pause are answered there, a stop
// ends the loop and is answered by the worker. Samples come from the
// stream's own allocator of one buffer: a new sample waits until the last one
// was released, which paces the stream by its consumer.
#include "platform/media/FilterGraph.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace media {

struct AllocatorProperties {
    int32_t buffers = 0;
    int32_t bufferSize = 0;
    int32_t align = 1;
    int32_t prefix = 0;
};

// One sample buffer of a stream, with its times and flags.
struct StreamSample {
    std::vector<uint8_t> buffer; // the buffer's whole size
    size_t dataLength = 0;       // bytes of it that hold data
    RefTime start = 0, stop = 0;
    bool syncPoint = false;
    [[nodiscard]] Result SetTime(RefTime from, RefTime to) {
        start = from;
        stop = to;
        return kOk;
    }
};

class SampleAllocator {
public:
    virtual ~SampleAllocator() = default;
    // Asks for buffers; `granted` tells what was set.
    [[nodiscard]] virtual Result SetProperties(const AllocatorProperties& request, AllocatorProperties& granted) = 0;
};

// The stream's allocator: one buffer, of the size asked for.
class OneBufferAllocator final : public SampleAllocator {
public:
    Result SetProperties(const AllocatorProperties& request, AllocatorProperties& granted) override;
    // Makes the buffer available (after SetProperties) or takes it away;
    // a decommit wakes a waiting GetBuffer with a failure.
    [[nodiscard]] Result Commit();
    void Decommit();
    // The free buffer, waiting while it is out; kErrWrongState when not
    // committed.
    [[nodiscard]] Result GetBuffer(StreamSample*& out);
    void ReleaseBuffer(StreamSample* sample);

private:
    std::mutex mutex_;
    std::condition_variable freed_;
    AllocatorProperties props_;
    StreamSample sample_;
    bool committed_ = false;
    bool out_ = false;
};

enum class StreamCommand : int32_t { Init = 0, Pause = 1, Run = 2, Stop = 3, Exit = 4 };

class SourceFilter;

class SourceStream : public OutputPin {
public:
    SourceStream(SourceFilter& filter, std::string name);
    ~SourceStream() override;

    // The offered types by position: kOk, kNoMoreItems past the last, or a
    // failure.
    [[nodiscard]] virtual Result GetMediaType(int32_t position, MediaType& out) = 0;
    [[nodiscard]] virtual Result CheckMediaType(const MediaType& type) = 0;
    // Sets the allocator up for the connection type.
    [[nodiscard]] virtual Result DecideBufferSize(SampleAllocator* allocator, AllocatorProperties* request) = 0;
    // Every type of GetMediaType that CheckMediaType accepts, in order.
    std::vector<MediaType> MediaTypes() const override;

    // The filter's calls: Active starts the worker (leaving stopped),
    // Inactive stops and ends it.
    [[nodiscard]] Result Active();
    [[nodiscard]] Result Inactive();
    // Sends a command to the worker and waits for its answer.
    [[nodiscard]] Result CallWorker(StreamCommand command);

protected:
    // The processing loop, on the worker, on pause or run.
    virtual Result DoBufferProcessingLoop() = 0;
    virtual Result OnThreadCreate() { return kOk; }
    virtual Result OnThreadDestroy() { return kOk; }
    virtual Result OnThreadStartPlay() { return kOk; }

    // For the loop: the command waiting, without taking it; its answer.
    [[nodiscard]] bool CheckRequest(StreamCommand& command);
    void Reply(Result result);
    // An empty sample of the allocator (waits while the last one is out).
    [[nodiscard]] Result GetDeliveryBuffer(StreamSample*& out);
    void ReleaseSample(StreamSample* sample);
    // Passes the sample's data downstream.
    [[nodiscard]] Result DeliverSample(const StreamSample& sample);
    // Queues an event of the filter for the graph's owner.
    void NotifyEvent(EventCode code, int64_t param);
    SourceFilter& Filter() const { return filter_; }
    OneBufferAllocator& Allocator() { return allocator_; }

private:
    void ThreadProc();

    SourceFilter& filter_;
    OneBufferAllocator allocator_;
    std::thread worker_;
    std::mutex commandMutex_;
    std::condition_variable commandArrived_, replied_;
    std::optional<StreamCommand> command_;
    std::optional<Result> reply_;
};

// A filter of source streams. Its state lock guards its parameters and its
// state changes.
class SourceFilter : public media::Filter {
public:
    std::vector<Pin*> Pins() override;
    Result Stop() override;
    Result Pause() override;
    Result Run(RefTime start) override;
    std::recursive_mutex& StateLock() { return stateLock_; }

protected:
    SourceFilter() = default;
    void AddStream(SourceStream* stream) { streams_.push_back(stream); }

private:
    std::recursive_mutex stateLock_;
    std::vector<SourceStream*> streams_;
};

} // namespace media
