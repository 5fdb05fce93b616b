/*
 * Builds a graph of named filters, joins their pins, and moves them between stopped, paused and
 * running while keeping one play position. Adding and connecting need the stopped state, and Run
 * from stopped goes through Pause first. The position is positionBase_ plus the stream time of the
 * present segment; Stop and SetPositions fold it into the base, zero the stream time and hand the
 * new start to the source. Events have their own mutex because filters post them from other
 * threads; the remaining state has no lock and belongs to the controlling thread.
 */
#include "platform/media/FilterGraph.h"

#include "platform/media/AviSource.h"
#include "platform/os/Event.h"

#include <algorithm>

namespace media {

// --- the graph ---

FilterGraph::FilterGraph() : clock_(std::make_shared<SystemClock>()), eventSignal_(os::Event::Create(true, false)) {}

// The filters stop before any pin is cut, because a source's streaming thread delivers through
// these connections until it is stopped.
FilterGraph::~FilterGraph() {
    StopFilters();
    for (const auto& f : filters_)
        for (Pin* p : f->Pins()) {
            if (p->Direction() == PinDirection::Input && p->peer_) static_cast<InputPin*>(p)->BreakConnect();
            // Clears this end only. The loop reaches the other end through its own filter, so an
            // input still sees its peer_ and gets BreakConnect even when its output was cleared
            // first.
            p->peer_ = nullptr;
        }
    // Filters are shared and may outlive the graph, so their pointers back to it must not be left
    // dangling.
    for (const auto& f : filters_) {
        f->graph_ = nullptr;
        f->site_ = nullptr;
    }
}

Result FilterGraph::AddFilter(std::shared_ptr<Filter> filter, std::string_view name) {
    if (!filter) return kErrInvalidArg;
    // A filter with graph_ set already belongs to a graph, this one or another, and cannot be
    // added twice.
    if (filter->graph_ || state_ != FilterState::Stopped) return kErrWrongState;
    if (FindFilterByName(name)) return kErrDuplicateName;
    filter->name_ = std::string(name);
    filter->graph_ = this;
    filter->site_ = this;
    filters_.push_back(std::move(filter));
    return kOk;
}

Filter* FilterGraph::FindFilterByName(std::string_view name) const {
    for (const auto& f : filters_)
        if (f->Name() == name) return f.get();
    return nullptr;
}

Result FilterGraph::AddSourceFilter(std::string_view path, std::string_view name, Filter*& out) {
    out = nullptr;
    // State and name are checked before the file is opened, so a call that must be refused does
    // not read the movie first.
    if (state_ != FilterState::Stopped) return kErrWrongState;
    if (FindFilterByName(name)) return kErrDuplicateName;
    std::shared_ptr<AviSource> source;
    const Result r = AviSource::Open(path, source, nullptr);
    if (Failed(r)) return r;
    // Taken before the move below empties `source`; the graph's shared pointer then keeps the
    // filter alive for the caller.
    Filter* added = source.get();
    const Result a = AddFilter(std::move(source), name);
    if (Failed(a)) return a;
    out = added;
    return kOk;
}

// Callers must have checked direction, stopped state and that both pins are free: the casts rely
// on the direction. The output's order of types decides, and a type that fails either the check or
// the setting gives way to the next. Peers and types are written only after SetMediaType succeeds,
// so during that call both pins still look unconnected.
Result FilterGraph::ConnectWith(Pin* output, Pin* input) {
    auto* out = static_cast<OutputPin*>(output);
    auto* in = static_cast<InputPin*>(input);
    for (const MediaType& type : out->MediaTypes()) {
        if (Failed(in->CheckMediaType(type)) || Failed(in->SetMediaType(type))) continue;
        out->peer_ = in;
        in->peer_ = out;
        out->type_ = type;
        in->type_ = type;
        return kOk;
    }
    return kErrTypeNotAccepted;
}

Result FilterGraph::Connect(Pin* output, Pin* input) {
    if (!output || !input || output->Direction() != PinDirection::Output || input->Direction() != PinDirection::Input)
        return kErrInvalidArg;
    if (output->Owner().graph_ != this || input->Owner().graph_ != this) return kErrNotFound;
    if (state_ != FilterState::Stopped) return kErrWrongState;
    if (output->peer_ || input->peer_) return kErrAlreadyConnected;
    return ConnectWith(output, input);
}

Result FilterGraph::Disconnect(Pin* pin) {
    if (!pin) return kErrInvalidArg;
    if (pin->Owner().graph_ != this) return kErrNotFound;
    if (state_ != FilterState::Stopped) return kErrWrongState;
    // Either end may be passed. The peer is copied first because the loop clears peer_ on both
    // pins.
    Pin* peer = pin->peer_;
    if (!peer) return kFalse;
    for (Pin* end : {pin, peer}) {
        if (end->Direction() == PinDirection::Input) static_cast<InputPin*>(end)->BreakConnect();
        end->peer_ = nullptr;
        end->type_ = MediaType{};
    }
    return kOk;
}

Result FilterGraph::Reconnect(Pin* output) {
    if (!output || output->Direction() != PinDirection::Output) return kErrInvalidArg;
    // Remembered here because Disconnect wipes it. Disconnect also does the checks of graph and
    // state; if no type fits afterwards, both pins stay unconnected.
    Pin* input = output->peer_;
    if (!input) return kErrNotConnected;
    const Result r = Disconnect(output);
    if (Failed(r)) return r;
    return ConnectWith(output, input);
}

Result FilterGraph::Render(Pin* output) {
    if (!output || output->Direction() != PinDirection::Output) return kErrInvalidArg;
    if (output->Owner().graph_ != this) return kErrNotFound;
    if (state_ != FilterState::Stopped) return kErrWrongState;
    if (output->peer_) return kErrAlreadyConnected;
    // Filters are tried in the order they were added, and the first free input that agrees on a
    // type wins. The output's own filter is skipped so that it cannot be connected to itself.
    for (const auto& f : filters_) {
        if (f.get() == &output->Owner()) continue;
        for (Pin* p : f->Pins())
            if (p->Direction() == PinDirection::Input && !p->peer_ && Succeeded(ConnectWith(output, p))) return kOk;
    }
    return kErrCannotRender;
}

Result FilterGraph::RenderFile(std::string_view path) {
    Filter* source = nullptr;
    // The path doubles as the filter's name, so rendering the same path twice in one graph gives
    // kErrDuplicateName.
    const Result r = AddSourceFilter(path, path, source);
    if (Failed(r)) return r;
    bool rendered = false;
    for (Pin* p : source->Pins())
        if (p->Direction() == PinDirection::Output && Succeeded(Render(p))) rendered = true;
    // One rendered pin is enough for success. When none is, the source still stays in the graph.
    return rendered ? kOk : kErrCannotRender;
}

std::vector<Filter*> FilterGraph::DownstreamFirst() const {
    // A filter none of whose outputs is connected (a renderer) comes before
    // the filters that feed it.
    std::vector<Filter*> sinks, others;
    for (const auto& f : filters_) {
        bool feeds = false;
        for (Pin* p : f->Pins()) feeds = feeds || (p->Direction() == PinDirection::Output && p->peer_);
        (feeds ? others : sinks).push_back(f.get());
    }
    sinks.insert(sinks.end(), others.begin(), others.end());
    return sinks;
}

// On a failure every filter is stopped, including those not yet paused, so a filter's Stop must
// cope with being called while it is already stopped.
Result FilterGraph::PauseFilters() {
    for (Filter* f : DownstreamFirst()) {
        const Result r = f->Pause();
        if (Failed(r)) {
            StopFilters(); // back to a known state; the pause's failure is reported
            state_ = FilterState::Stopped;
            return r;
        }
    }
    return kOk;
}

void FilterGraph::StopFilters() {
    for (Filter* f : DownstreamFirst()) (void)f->Stop(); // stopping cannot be refused
}

// While stopped the stream time is 0 and the base alone counts. Example: base 50,000,000,
// runStart_ 100,000,000 and clock 130,000,000 give 80,000,000, or 8 seconds, cut to the duration
// if the movie is shorter. A stream time below 0 counts as 0.
RefTime FilterGraph::PositionNow() const {
    RefTime streamTime = 0;
    if (state_ == FilterState::Paused) streamTime = pausedStreamTime_;
    if (state_ == FilterState::Running) streamTime = clock_->Now() - runStart_;
    RefTime position = positionBase_ + std::max<RefTime>(streamTime, 0);
    RefTime duration = 0;
    if (Succeeded(GetDuration(duration))) position = std::min(position, duration);
    return position;
}

Result FilterGraph::Run() {
    if (state_ == FilterState::Running) return kOk;
    if (state_ == FilterState::Stopped) {
        const Result r = Pause();
        if (Failed(r)) return r;
    }
    // Shifts the start back by the time already played, so stream time goes on where it paused:
    // clock 90,000,000 and 20,000,000 played give a start of 70,000,000. It is read after Pause,
    // so time spent pausing is not counted.
    runStart_ = clock_->Now() - pausedStreamTime_;
    for (Filter* f : DownstreamFirst()) {
        const Result r = f->Run(runStart_);
        // state_ is still Paused here, so Stop does its work instead of returning early.
        if (Failed(r)) {
            (void)Stop(); // stopping cannot be refused
            return r;
        }
    }
    state_ = FilterState::Running;
    return kOk;
}

Result FilterGraph::Pause() {
    if (state_ == FilterState::Paused) return kOk;
    if (state_ == FilterState::Running)
        pausedStreamTime_ = clock_->Now() - runStart_;
    else
        pausedStreamTime_ = 0;
    const Result r = PauseFilters();
    if (Failed(r)) return r;
    state_ = FilterState::Paused;
    return kOk;
}

Result FilterGraph::Stop() {
    if (state_ == FilterState::Stopped) return kOk;
    // Must be read before state_ changes, since PositionNow ignores stream time once the graph is
    // stopped.
    const RefTime position = PositionNow();
    StopFilters();
    state_ = FilterState::Stopped;
    positionBase_ = position;
    pausedStreamTime_ = 0;
    if (SeekableSource* s = FindSeekable()) (void)s->SetStartPosition(position); // stopped: accepted
    return kOk;
}

// Filter and SeekableSource are unrelated types, so a run-time cast finds a filter that is both.
// With several, the first one added is used.
SeekableSource* FilterGraph::FindSeekable() const {
    for (const auto& f : filters_)
        if (auto* s = dynamic_cast<SeekableSource*>(f.get())) return s;
    return nullptr;
}

Result FilterGraph::GetDuration(RefTime& out) const {
    const SeekableSource* s = FindSeekable();
    if (!s) return kErrNotSeekable;
    out = s->Duration();
    return kOk;
}

Result FilterGraph::GetCurrentPosition(RefTime& out) const {
    if (!FindSeekable()) return kErrNotSeekable;
    out = PositionNow();
    return kOk;
}

Result FilterGraph::SetPositions(RefTime current) {
    SeekableSource* s = FindSeekable();
    if (!s) return kErrNotSeekable;
    // The clamp needs a duration that is not negative. With a duration of 60 seconds, a request
    // for 70 gives 60.
    const RefTime position = std::clamp<RefTime>(current, 0, s->Duration());
    const FilterState was = state_;
    StopFilters();
    // Without this, Pause or Run below would see the old state and return at once, leaving the
    // filters stopped.
    state_ = FilterState::Stopped;
    const Result r = s->SetStartPosition(position);
    if (Failed(r)) return r;
    positionBase_ = position;
    pausedStreamTime_ = 0;
    if (was == FilterState::Paused) return Pause();
    if (was == FilterState::Running) return Run();
    return kOk;
}

void FilterGraph::PostEvent(EventCode code, int64_t param) {
    // The queue and its signal change under one lock. Otherwise GetEvent could empty the queue and
    // reset the signal between the push and the set, leaving it set with nothing waiting.
    std::lock_guard lock(eventMutex_);
    events_.push_back(MediaEventRecord{code, param});
    (void)os::Event::Set(eventSignal_); // the graph's own event exists for its life
}

bool FilterGraph::GetEvent(MediaEventRecord& out) {
    std::lock_guard lock(eventMutex_);
    if (events_.empty()) return false;
    out = events_.front();
    events_.pop_front();
    if (events_.empty()) (void)os::Event::Reset(eventSignal_); // as above
    return true;
}

os::Handle FilterGraph::GetEventHandle() const { return eventSignal_.Duplicate(); }

Result FilterGraph::SetVolume(int32_t volume) {
    // Values out of range are refused, not clamped, and the old volume stays: -10000 and 0 pass, 1
    // does not.
    if (volume < kSilentVolume || volume > kFullVolume) return kErrInvalidArg;
    volume_ = volume;
    return kOk;
}

Result FilterGraph::GetVolume(int32_t& volume) const {
    volume = volume_;
    return kOk;
}

Result FilterGraph::SetSyncSource(std::shared_ptr<ReferenceClock> clock) {
    if (!clock) return kErrInvalidArg;
    // runStart_ is a time of the present clock, so a swap during playback would subtract times of
    // two different clocks.
    if (state_ != FilterState::Stopped) return kErrWrongState;
    clock_ = std::move(clock);
    return kOk;
}

} // namespace media
