#include "platform/media/FilterGraph.h"

// The pins' and filters' own code, apart from the graph, so that filters of
// a plug-in link it without the graph.
namespace media {

Result OutputPin::Deliver(const MediaSample& sample) {
    auto* input = static_cast<InputPin*>(ConnectedTo()); // an output pin connects only to input pins
    if (!input) return kErrNotConnected;
    return input->Receive(sample);
}

void OutputPin::DeliverEndOfStream() {
    if (auto* input = static_cast<InputPin*>(ConnectedTo())) input->EndOfStream();
}

Pin* Filter::FindPin(std::string_view name) {
    for (Pin* p : Pins())
        if (p->Name() == name) return p;
    return nullptr;
}

FilterState Filter::State() const { return state_.load(); }

void Filter::SetState(FilterState state) { state_.store(state); }

void Filter::NotifyEvent(EventCode code, int64_t param) {
    if (site_) site_->PostEvent(code, param);
}

} // namespace media
