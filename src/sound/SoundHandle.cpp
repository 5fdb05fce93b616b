/*
 * Carries counted references to sound handles and builds the records that describe a deferred
 * start. Assignment and release go through one routine that swaps the pointer, then lets go of the
 * old handle, and a handle deletes itself with its last reference. Both record builders share one
 * function that checks the mode and limits the offset; the record's source reference keeps the
 * source handle alive as long as the record exists.
 */
#include "sound/SoundHandle.h"

#include <new>

CSoundHandleRef::CSoundHandleRef(CSoundHandle* handle) : handle_(handle) {
    if (handle_) handle_->AddRef();
}

CSoundHandleRef::CSoundHandleRef(const CSoundHandleRef& other) : CSoundHandleRef(other.handle_) {}

CSoundHandleRef& CSoundHandleRef::operator=(const CSoundHandleRef& other) {
    if (this != &other) {
        // Attach takes over a reference without counting it, so this copy's own is added first;
        // with two references to one handle the count goes 2, 3, 2.
        if (other.handle_) other.handle_->AddRef();
        Attach(other.handle_);
    }
    return *this;
}

CSoundHandleRef& CSoundHandleRef::operator=(CSoundHandleRef&& other) noexcept {
    if (this != &other) {
        Attach(other.handle_);
        other.handle_ = nullptr;
    }
    return *this;
}

std::int32_t CSoundHandleRef::Count() const { return handle_ ? handle_->Count() : 0; }

void CSoundHandleRef::Attach(CSoundHandle* handle) {
    CSoundHandle* old = handle_;
    // The new pointer is in place before the old handle is released, since that release may
    // destroy the handle with its voice and record.
    handle_ = handle;
    if (old) old->Release();
}

void CSoundHandleRef::Release() { Attach(nullptr); }

void CSoundHandle::Release() {
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

namespace {

std::unique_ptr<CSoundStartParams> MakeStartParams(StartUnit unit, CSoundHandleRef source, StartMode mode,
    std::int32_t offset, float level, std::uint32_t frequency, std::int32_t fadeIn) {
    switch (mode) {
    case StartMode::AfterSourceStart:
        if (offset < 0) offset = 0;
        break;
    case StartMode::FromSourcePosition: break;
    case StartMode::BeforeSourceEnd:
        if (offset > 0) offset = 0;
        break;
    default: return nullptr;
    }
    auto params = std::unique_ptr<CSoundStartParams>(new (std::nothrow) CSoundStartParams);
    if (!params) return nullptr;
    params->unit = unit;
    params->source = std::move(source);
    params->mode = mode;
    params->offset = offset;
    params->level = level;
    params->frequency = frequency;
    params->fadeIn = fadeIn;
    return params;
}

} // namespace

std::unique_ptr<CSoundStartParams> MakeStartParamsMs(CSoundHandleRef source, StartMode mode, std::int32_t offset,
    float level, std::uint32_t frequency, std::int32_t fadeIn) {
    return MakeStartParams(StartUnit::Milliseconds, std::move(source), mode, offset, level, frequency, fadeIn);
}

std::unique_ptr<CSoundStartParams> MakeStartParamsBytes(CSoundHandleRef source, StartMode mode, std::int32_t offset,
    float level, std::uint32_t frequency, std::int32_t fadeIn) {
    return MakeStartParams(StartUnit::Bytes, std::move(source), mode, offset, level, frequency, fadeIn);
}
