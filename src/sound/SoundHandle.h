#pragma once
// CSoundHandle: the counted handle of one playing sound, tying one voice to
// one wave id, with an optional deferred start; CSoundHandleRef holds one
// counted reference to it.
//
// The count changes atomically and the handle is destroyed with its last
// reference, on whichever thread lets go of it. The handle's lock guards the
// pending flag and the deferred-start record; a voice's lock is taken inside
// it, never the other way round.
#include "platform/os/CriticalSection.h"
#include "sound/SoundDefinition.h"
#include "sound/SoundVoice.h"

#include <atomic>
#include <cstdint>
#include <memory>

class CSoundHandle;

class CSoundHandleRef {
public:
    CSoundHandleRef() = default;
    // Takes a further reference to `handle` (none for null).
    explicit CSoundHandleRef(CSoundHandle* handle);
    CSoundHandleRef(const CSoundHandleRef& other);
    CSoundHandleRef(CSoundHandleRef&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    CSoundHandleRef& operator=(const CSoundHandleRef& other);
    CSoundHandleRef& operator=(CSoundHandleRef&& other) noexcept;
    ~CSoundHandleRef() { Release(); }

    CSoundHandle* Get() const { return handle_; }
    CSoundHandle* operator->() const { return handle_; }
    CSoundHandle& operator*() const { return *handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    // The held handle's count, 0 for none.
    std::int32_t Count() const;
    // Stores a pointer without adding a reference (the reference is handed
    // over); the previous handle is released.
    void Attach(CSoundHandle* handle);
    void Release();

    friend bool operator==(const CSoundHandleRef& a, const CSoundHandleRef& b) { return a.handle_ == b.handle_; }

private:
    CSoundHandle* handle_ = nullptr;
};

// The unit of a deferred start's offset.
enum class StartUnit : std::int32_t { None = -1, Milliseconds = 0, Bytes = 1 };
// What a deferred start's offset is measured from.
enum class StartMode : std::int32_t {
    None = -1,
    AfterSourceStart = 0,   // offset >= 0 from the source's start
    FromSourcePosition = 1, // offset of either sign from the source's present position
    BeforeSourceEnd = 2,    // offset <= 0 from the source's end
};

// The frequency a start takes without a source to copy it from.
inline constexpr std::uint32_t kDefaultStartFrequency = 22'050;

struct CSoundStartParams {
    StartUnit unit = StartUnit::None;
    CSoundHandleRef source;
    StartMode mode = StartMode::None;
    std::int32_t offset = 0;
    float level = -1.0f;         // negative: the source's level
    std::uint32_t frequency = 0; // 0: the source's frequency, or kDefaultStartFrequency
    std::int32_t fadeIn = -1;    // negative: the definition's
    // The source's position that scheduling added to a relative offset; a
    // start that falls back to counting down after its source ended counts
    // only the rest, the offset it was asked for.
    std::int32_t positionAdded = 0;
};

class CSoundHandle {
public:
    // Count 1: the creator's reference.
    CSoundHandle(SoundId waveId, std::unique_ptr<CSoundVoice> voice) : waveId_(waveId), voice_(std::move(voice)) {}
    CSoundHandle(const CSoundHandle&) = delete;
    CSoundHandle& operator=(const CSoundHandle&) = delete;

    void AddRef() { count_.fetch_add(1, std::memory_order_relaxed); }
    // Destroys the handle (its record, its voice) with the last reference.
    void Release();
    std::int32_t Count() const { return count_.load(std::memory_order_acquire); }

    SoundId waveId() const { return waveId_.load(); }
    CSoundVoice* voice() const { return voice_.get(); }

private:
    friend class CSoundEngine;
    ~CSoundHandle() = default;

    std::atomic<std::int32_t> count_{1};
    // Changed only when a streamed handle is switched to another tune.
    std::atomic<SoundId> waveId_;
    std::unique_ptr<CSoundVoice> voice_;
    std::int32_t pending_ = 0;
    os::CriticalSection lock_;
    std::unique_ptr<CSoundStartParams> start_;
};

// A deferred-start record measured in milliseconds or in bytes. Mode 0 takes
// a negative offset as 0, mode 2 a positive one as 0; another mode gives none.
std::unique_ptr<CSoundStartParams> MakeStartParamsMs(CSoundHandleRef source, StartMode mode, std::int32_t offset,
    float level, std::uint32_t frequency, std::int32_t fadeIn);
std::unique_ptr<CSoundStartParams> MakeStartParamsBytes(CSoundHandleRef source, StartMode mode, std::int32_t offset,
    float level, std::uint32_t frequency, std::int32_t fadeIn);
