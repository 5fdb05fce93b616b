#pragma once
// A small media graph: named filters with named pins, connected output to
// input with an agreed media type; the graph builds itself from a movie file,
// runs, pauses and stops its filters, seeks its source and passes the
// filters' events to its owner.
//
// Threads: the graph is built and controlled from one thread (the owner's).
// A source pushes its samples on a streaming thread of its own from the
// moment it is paused until it is stopped; the samples reach the connected
// input pin on that thread. State changes go to the downstream filters
// first, so a renderer that holds the streaming thread lets it go before
// its source waits for it to end.
#include "platform/media/Media.h"
#include "platform/media/ReferenceClock.h"
#include "platform/os/Sync.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace media {

class FilterGraph;
class Filter;
class Pin;

enum class PinDirection { Input, Output };

// What a filter may ask of the graph it belongs to. It is an interface of its
// own so that filters built into other libraries (plug-ins) reach the graph
// through its table of functions alone.
class GraphSite {
public:
    virtual ~GraphSite() = default;
    // Queues an event for the graph's owner (from any thread).
    virtual void PostEvent(EventCode code, int64_t param) = 0;
    // Breaks the pin's connection at both ends (only while stopped): kOk, or
    // kFalse when it was not connected.
    [[nodiscard]] virtual Result Disconnect(Pin* pin) = 0;
    // Breaks the connection of a connected output pin and makes it again
    // with the first type that both ends take now (only while stopped).
    [[nodiscard]] virtual Result Reconnect(Pin* output) = 0;
};
enum class FilterState { Stopped, Paused, Running };

class Pin {
public:
    virtual ~Pin() = default;
    Pin(const Pin&) = delete;
    Pin& operator=(const Pin&) = delete;

    const std::string& Name() const { return name_; }
    PinDirection Direction() const { return direction_; }
    Filter& Owner() const { return owner_; }
    // The pin at the other end (null while unconnected) and the type agreed.
    Pin* ConnectedTo() const { return peer_; }
    const MediaType& ConnectionType() const { return type_; }

protected:
    Pin(Filter& owner, std::string name, PinDirection direction)
        : owner_(owner), name_(std::move(name)), direction_(direction) {}

private:
    friend class FilterGraph;
    Filter& owner_;
    std::string name_;
    PinDirection direction_;
    Pin* peer_ = nullptr;
    MediaType type_;
};

class InputPin : public Pin {
public:
    // kOk when the pin can take samples of the type, else a failure.
    [[nodiscard]] virtual Result CheckMediaType(const MediaType& type) = 0;
    // The connection is made with this type: the filter prepares for it
    // (a failure refuses the connection).
    [[nodiscard]] virtual Result SetMediaType(const MediaType& type) = 0;
    // The connection is broken.
    virtual void BreakConnect() {}
    // On the streaming thread: a sample, and the end of the stream after
    // the last one. A failure tells the source to stop pushing.
    [[nodiscard]] virtual Result Receive(const MediaSample& sample) = 0;
    virtual void EndOfStream() = 0;

protected:
    InputPin(Filter& owner, std::string name) : Pin(owner, std::move(name), PinDirection::Input) {}
};

class OutputPin : public Pin {
public:
    // The types the pin can send, best first.
    virtual std::vector<MediaType> MediaTypes() const = 0;
    // Passes a sample to the connected input pin (kErrNotConnected when none).
    [[nodiscard]] Result Deliver(const MediaSample& sample);
    void DeliverEndOfStream();

protected:
    OutputPin(Filter& owner, std::string name) : Pin(owner, std::move(name), PinDirection::Output) {}
};

class Filter {
public:
    virtual ~Filter() = default;
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    virtual std::vector<Pin*> Pins() = 0;
    Pin* FindPin(std::string_view name);
    // The name it was added under and its graph (empty and null before).
    const std::string& Name() const { return name_; }
    FilterGraph* Graph() const { return graph_; }
    GraphSite* Site() const { return site_; }
    FilterState State() const;

    // The graph's calls. Running: a sample of stream time t is due at clock
    // time `start` + t.
    [[nodiscard]] virtual Result Stop() = 0;
    [[nodiscard]] virtual Result Pause() = 0;
    [[nodiscard]] virtual Result Run(RefTime start) = 0;

protected:
    Filter() = default;
    void SetState(FilterState state);
    // Queues an event for the graph's owner (from any thread).
    void NotifyEvent(EventCode code, int64_t param);

private:
    friend class FilterGraph;
    std::string name_;
    FilterGraph* graph_ = nullptr;
    GraphSite* site_ = nullptr;
    std::atomic<FilterState> state_{FilterState::Stopped};
};

// A source whose start the graph can move (only while it is stopped).
class SeekableSource {
public:
    virtual ~SeekableSource() = default;
    virtual RefTime Duration() const = 0;
    [[nodiscard]] virtual Result SetStartPosition(RefTime position) = 0;
};

// The faces of the graph its owner holds, one per concern.
class GraphBuilder {
public:
    virtual ~GraphBuilder() = default;
    // Adds a filter under a name unique in the graph (only while stopped).
    [[nodiscard]] virtual Result AddFilter(std::shared_ptr<Filter> filter, std::string_view name) = 0;
    virtual Filter* FindFilterByName(std::string_view name) const = 0;
    // Reads a movie file into a new source filter added under `name`. A file
    // that cannot be read adds nothing.
    [[nodiscard]] virtual Result AddSourceFilter(std::string_view path, std::string_view name, Filter*& out) = 0;
    // Connects an output pin to an input pin with the first type the output
    // offers that the input takes.
    [[nodiscard]] virtual Result Connect(Pin* output, Pin* input) = 0;
    // Connects an output pin to the first free input pin of another filter in
    // the graph that takes it.
    [[nodiscard]] virtual Result Render(Pin* output) = 0;
    // Adds the file's source and renders each of its output pins.
    [[nodiscard]] virtual Result RenderFile(std::string_view path) = 0;
};

class MediaControl {
public:
    virtual ~MediaControl() = default;
    [[nodiscard]] virtual Result Run() = 0;
    [[nodiscard]] virtual Result Pause() = 0;
    // Stopping keeps the position: the next run goes on from there.
    [[nodiscard]] virtual Result Stop() = 0;
    virtual FilterState GetState() const = 0;
};

class MediaSeeking {
public:
    virtual ~MediaSeeking() = default;
    [[nodiscard]] virtual Result GetDuration(RefTime& out) const = 0;
    [[nodiscard]] virtual Result GetCurrentPosition(RefTime& out) const = 0;
    // Moves the play position (clamped to the movie); the graph keeps its
    // state and a paused graph shows the frame at the new position.
    [[nodiscard]] virtual Result SetPositions(RefTime current) = 0;
};

class MediaEvent {
public:
    virtual ~MediaEvent() = default;
    // The oldest waiting event; false when none waits.
    [[nodiscard]] virtual bool GetEvent(MediaEventRecord& out) = 0;
    // A manual-reset event that is set while events wait.
    virtual os::Handle GetEventHandle() const = 0;
};

class BasicAudio {
public:
    virtual ~BasicAudio() = default;
    static constexpr int32_t kSilentVolume = -10000; // hundredths of a decibel
    static constexpr int32_t kFullVolume = 0;
    [[nodiscard]] virtual Result SetVolume(int32_t volume) = 0;
    [[nodiscard]] virtual Result GetVolume(int32_t& volume) const = 0;
};

// The graph. Sound is not played: a movie's sound stream is skipped and the
// volume is only kept.
class FilterGraph final : public GraphBuilder,
                          public MediaControl,
                          public MediaSeeking,
                          public MediaEvent,
                          public BasicAudio,
                          public GraphSite {
public:
    FilterGraph();
    // Stops the filters and breaks the connections.
    ~FilterGraph() override;
    FilterGraph(const FilterGraph&) = delete;
    FilterGraph& operator=(const FilterGraph&) = delete;

    Result AddFilter(std::shared_ptr<Filter> filter, std::string_view name) override;
    Filter* FindFilterByName(std::string_view name) const override;
    Result AddSourceFilter(std::string_view path, std::string_view name, Filter*& out) override;
    Result Connect(Pin* output, Pin* input) override;
    Result Render(Pin* output) override;
    Result RenderFile(std::string_view path) override;

    Result Run() override;
    Result Pause() override;
    Result Stop() override;
    FilterState GetState() const override { return state_; }

    Result GetDuration(RefTime& out) const override;
    Result GetCurrentPosition(RefTime& out) const override;
    Result SetPositions(RefTime current) override;

    bool GetEvent(MediaEventRecord& out) override;
    os::Handle GetEventHandle() const override;

    Result SetVolume(int32_t volume) override;
    Result GetVolume(int32_t& volume) const override;

    // The clock the renderers wait on (the system clock unless replaced;
    // replaced only while stopped).
    [[nodiscard]] Result SetSyncSource(std::shared_ptr<ReferenceClock> clock);
    std::shared_ptr<ReferenceClock> Clock() const { return clock_; }

    // From the filters, on any thread.
    void PostEvent(EventCode code, int64_t param) override;
    Result Disconnect(Pin* pin) override;
    Result Reconnect(Pin* output) override;

private:
    Result ConnectWith(Pin* output, Pin* input);
    SeekableSource* FindSeekable() const;
    // Filters in the order state changes reach them: downstream first.
    std::vector<Filter*> DownstreamFirst() const;
    Result PauseFilters();
    void StopFilters();
    RefTime PositionNow() const;

    std::vector<std::shared_ptr<Filter>> filters_;
    std::shared_ptr<ReferenceClock> clock_;
    FilterState state_ = FilterState::Stopped;
    RefTime positionBase_ = 0;     // position at the start of the segment
    RefTime pausedStreamTime_ = 0; // stream time reached when paused
    RefTime runStart_ = 0;         // clock time of stream time 0 while running
    int32_t volume_ = kFullVolume;

    mutable std::mutex eventMutex_;
    std::deque<MediaEventRecord> events_;
    os::Handle eventSignal_;
};

} // namespace media
