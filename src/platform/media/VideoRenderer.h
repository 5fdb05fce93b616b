#pragma once
// The base of a video renderer: one input pin "In" and the timing of the
// samples that reach it. The derived renderer says which types it takes and
// shows a sample (DoRenderSample, on the streaming thread).
//
// Paused, the first sample after a stop or a seek is shown at once and the
// streaming thread is held until the graph runs or stops. Running, each
// sample is shown when the graph's clock reaches its time (a late sample at
// once). A sample the derived renderer fails to show is dropped and the
// stream goes on: the picture before it stays. The end of the stream
// becomes the Complete event once the graph runs.
#include "platform/media/FilterGraph.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace media {

class VideoRenderer : public Filter {
public:
    static constexpr const char* kInputPinName = "In";

    ~VideoRenderer() override;

    std::vector<Pin*> Pins() override { return {&input_}; }
    Result Stop() override;
    Result Pause() override;
    Result Run(RefTime start) override;

    // Samples handed to DoRenderSample since the renderer was made, and
    // those of them it failed to show.
    uint64_t RenderedSamples() const;
    uint64_t FailedSamples() const;
    // Waits until `count` samples have been handed over or the end of the
    // stream has arrived; true when the count was reached.
    bool WaitForRenderedSamples(uint64_t count);

protected:
    VideoRenderer();
    virtual Result CheckMediaType(const MediaType& type) = 0;
    virtual Result SetMediaType(const MediaType& type) = 0;
    virtual void BreakConnect() {}
    // On the streaming thread; a failure drops that sample only.
    virtual Result DoRenderSample(const MediaSample& sample) = 0;

private:
    class Input final : public InputPin {
    public:
        explicit Input(VideoRenderer& owner) : InputPin(owner, kInputPinName), renderer_(owner) {}
        Result CheckMediaType(const MediaType& type) override { return renderer_.CheckMediaType(type); }
        Result SetMediaType(const MediaType& type) override { return renderer_.SetMediaType(type); }
        void BreakConnect() override { renderer_.BreakConnect(); }
        Result Receive(const MediaSample& sample) override { return renderer_.Receive(sample); }
        void EndOfStream() override { renderer_.EndOfStream(); }

    private:
        VideoRenderer& renderer_;
    };

    Result Receive(const MediaSample& sample);
    void EndOfStream();
    void Render(const MediaSample& sample);
    // With mutex_ held: a new state; wakes every wait.
    void ChangeState(FilterState state);
    void WakeClock();

    Input input_{*this};
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    FilterState state_ = FilterState::Stopped;
    std::shared_ptr<ReferenceClock> clock_;
    RefTime runStart_ = 0;
    bool posterShown_ = false;  // a sample was shown since the last stop
    bool endOfStream_ = false;  // the end arrived since the last stop
    bool completeSent_ = false; // and the Complete event went out
    uint64_t rendered_ = 0;
    uint64_t failed_ = 0;
    std::atomic<uint64_t> generation_{0}; // bumped on every state change
};

} // namespace media
