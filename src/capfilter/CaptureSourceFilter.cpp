/*
 * Holds the capture settings and carries each change over to the connection of the filter's single
 * output pin. A setter takes the state lock, stores an acceptable value and ends in FollowUp,
 * which reconnects the pin, disconnects it or leaves it alone; the caller gets that result. The
 * value is stored first, so it stays even when the follow-up fails. The getters copy the stored
 * values out. Reference counting and interface lookup go through CountedObject.
 */
#include "capfilter/CaptureSourceFilter.h"

#include <mutex>
#include <new>

namespace {

// Counts units up to the terminator but gives up at limit + 1, so a longer name is recognised
// without reading on. With a limit of 3, "abc" gives 3, while "abcd" and anything longer give 4.
size_t NameLength(const char16_t* name, size_t limit) {
    size_t n = 0;
    while (n <= limit && name[n] != 0) ++n;
    return n;
}

} // namespace

std::atomic<long>& CaptureLibraryObjects() {
    // A function-local static is made on first use, so the counter exists however early another
    // static object asks for it.
    static std::atomic<long> count{0};
    return count;
}

CCaptureSourceFilter* CCaptureSourceFilter::CreateInstance(media::Unknown* outer, media::Result* result) {
    if (outer) {
        if (result) *result = media::kErrNoAggregation;
        return nullptr;
    }
    auto* filter = new (std::nothrow) CCaptureSourceFilter;
    if (!filter) {
        if (result) *result = media::kErrOutOfMemory;
        return nullptr;
    }
    // Without its pin the filter is still returned, along with a failure result, so a non-null
    // pointer alone does not mean success.
    if (result) *result = filter->pin_ ? media::kOk : media::kErrOutOfMemory;
    return filter;
}

CCaptureSourceFilter::CCaptureSourceFilter() : media::CountedObject(CaptureLibraryObjects()) {
    media::Result pinResult = media::kOk;
    // The other settings already have their defaults when the pin receives this filter, but the
    // channel name is still empty until the copy below. pin_ owns the stream; AddStream gets a
    // plain pointer.
    pin_.reset(new (std::nothrow) CCaptureStream(&pinResult, *this));
    if (pin_) AddStream(pin_.get());
    std::char_traits<char16_t>::copy(
        channelName_, kDefaultCaptureChannelName, std::char_traits<char16_t>::length(kDefaultCaptureChannelName) + 1);
}

CCaptureSourceFilter::~CCaptureSourceFilter() {
    // A filter released while it runs stops its worker before the pin goes.
    if (pin_) pin_->Shutdown();
}

media::Result CCaptureSourceFilter::QueryInterface(const media::Guid& iid, void** out) {
    return media::CountedObject::QueryInterface(iid, out);
}

uint32_t CCaptureSourceFilter::AddRef() { return media::CountedObject::AddRef(); }

uint32_t CCaptureSourceFilter::Release() { return media::CountedObject::Release(); }

void* CCaptureSourceFilter::QueryOwnInterface(const media::Guid& iid) {
    // With several base classes each interface sits at its own address in the object. The cast
    // must come before the conversion to void*, or the caller would use the wrong base.
    if (iid == IID_ICaptureSourceParams) return static_cast<ICaptureSourceParams*>(this);
    if (iid == media::kIidMediaFilter) return static_cast<media::Filter*>(this);
    return nullptr;
}

// The connection is tested before the site, so an unconnected pin gives kFalse even when the
// filter has no site.
media::Result CCaptureSourceFilter::ReconnectIfConnected() {
    if (!pin_ || !pin_->ConnectedTo()) return media::kFalse;
    if (!Site()) return media::kErrNoInterface;
    return Site()->Reconnect(pin_.get());
}

media::Result CCaptureSourceFilter::DisconnectIfConnected() {
    if (!pin_ || !pin_->ConnectedTo()) return media::kFalse;
    if (!Site()) return media::kErrNoInterface;
    // Breaks both ends at once: the peer's side and the output pin's.
    const media::Result r = Site()->Disconnect(pin_.get());
    // Any success becomes kOk, which keeps a disconnection that was made apart from the kFalse
    // that means nothing was connected.
    return media::Failed(r) ? r : media::kOk;
}

// A nonzero reconnect wins over disconnectOtherwise. Without it, a new output size, subtype, frame
// rate or channel name breaks the connection, while a new origin, source size or frame limit
// leaves it standing and gives kFalse.
media::Result CCaptureSourceFilter::FollowUp(int32_t reconnect, bool disconnectOtherwise) {
    if (reconnect) return ReconnectIfConnected();
    return disconnectOtherwise ? DisconnectIfConnected() : media::kFalse;
}

media::Result CCaptureSourceFilter::SetSourceOrigin(const int32_t* xy, int32_t reconnect) {
    if (!xy) return media::kErrPointer;
    std::lock_guard lock(StateLock());
    originX_ = xy[0];
    originY_ = xy[1];
    return FollowUp(reconnect, false);
}

media::Result CCaptureSourceFilter::SetSourceSize(const int32_t* wh, int32_t reconnect) {
    if (!wh) return media::kErrPointer;
    std::lock_guard lock(StateLock());
    sourceWidth_ = wh[0];
    sourceHeight_ = wh[1];
    return FollowUp(reconnect, false);
}

media::Result CCaptureSourceFilter::SetOutputSize(const int32_t* wh, int32_t reconnect) {
    if (!wh) return media::kErrPointer;
    std::lock_guard lock(StateLock());
    outputWidth_ = wh[0];
    outputHeight_ = wh[1];
    return FollowUp(reconnect, true);
}

media::Result CCaptureSourceFilter::SetSubtype(const media::Guid* subtype, int32_t reconnect) {
    if (!subtype) return media::kErrPointer;
    std::lock_guard lock(StateLock());
    subtype_ = *subtype;
    return FollowUp(reconnect, true);
}

media::Result CCaptureSourceFilter::SetFrameRate(int32_t rate, int32_t reconnect) {
    if (rate == 0) return media::kErrInvalidArg;
    std::lock_guard lock(StateLock());
    frameRate_ = rate;
    return FollowUp(reconnect, true);
}

media::Result CCaptureSourceFilter::SetMaxFrames(uint32_t count, int32_t reconnect) {
    std::lock_guard lock(StateLock());
    maxFrames_ = count;
    return FollowUp(reconnect, false);
}

media::Result CCaptureSourceFilter::SetChannelName(const char16_t* name, int32_t reconnect) {
    if (!name) return media::kErrPointer;
    std::lock_guard lock(StateLock());
    const size_t length = NameLength(name, kMaxCaptureChannelName);
    // Tested before the copy, so a name that is too long leaves the old one in place, and length +
    // 1 units always fit the array.
    if (length > size_t(kMaxCaptureChannelName)) return media::kErrInvalidArg;
    std::char_traits<char16_t>::copy(channelName_, name, length + 1);
    return FollowUp(reconnect, true);
}

media::Result CCaptureSourceFilter::GetSourceOrigin(int32_t* xy) {
    if (!xy) return media::kErrPointer;
    xy[0] = originX_;
    xy[1] = originY_;
    return media::kOk;
}

media::Result CCaptureSourceFilter::GetSourceSize(int32_t* wh) {
    if (!wh) return media::kErrPointer;
    wh[0] = sourceWidth_;
    wh[1] = sourceHeight_;
    return media::kOk;
}

media::Result CCaptureSourceFilter::GetOutputSize(int32_t* wh) {
    if (!wh) return media::kErrPointer;
    wh[0] = outputWidth_;
    wh[1] = outputHeight_;
    return media::kOk;
}

media::Result CCaptureSourceFilter::GetSubtype(media::Guid* subtype) {
    if (!subtype) return media::kErrPointer;
    *subtype = subtype_;
    return media::kOk;
}

media::Result CCaptureSourceFilter::GetFrameRate(int32_t* rate) {
    if (!rate) return media::kErrPointer;
    *rate = frameRate_;
    return media::kOk;
}

media::Result CCaptureSourceFilter::GetMaxFrames(uint32_t* count) {
    if (!count) return media::kErrPointer;
    *count = maxFrames_;
    return media::kOk;
}

media::Result CCaptureSourceFilter::GetChannelName(char16_t* buffer, int32_t length) {
    if (!buffer) return media::kErrPointer;
    const size_t n = NameLength(channelName_, kMaxCaptureChannelName);
    // The length counts the terminator too: a name of 5 units needs a length of at least 6. Zero
    // and negative lengths are refused first, because a negative one would turn into a huge
    // size_t.
    if (length <= 0 || n >= size_t(length)) return media::kErrInvalidArg;
    std::char_traits<char16_t>::copy(buffer, channelName_, n + 1);
    return media::kOk;
}
