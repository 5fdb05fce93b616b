#pragma once
// Two sub-players of the environment player that listen to the running
// trains: the track loop, a looped sound as loud as the most visible train
// running at the surface on class-1 track, and the depth change, a short
// sound per vehicle sound kind when the leading car of a train in view moves
// between the ground, class-1 track and underground.
#include "sound/EnvironmentSubPlayer.h"
#include "sound/TrainSoundQueries.h"

#include <array>
#include <cstdint>
#include <vector>

class CTrackLoopSound : public EnvironmentSubPlayer {
public:
    ~CTrackLoopSound();
    [[nodiscard]] int Init(CGameSound* owner);
    void Pause();
    void Resume();
    void StopAll();
    // 1 when nothing had to start or the start succeeded.
    [[nodiscard]] int Start();
    void Update(bool play);

    [[nodiscard]] const CSoundHandleRef& Normal() const { return normal_; }
    [[nodiscard]] const CSoundHandleRef& Fast() const { return fast_; }
    [[nodiscard]] float LastLevel() const { return lastLevel_; }

private:
    CSoundHandleRef normal_;
    CSoundHandleRef fast_;
    float lastLevel_ = 1.0f;
    float lastRate_ = 1.0f;
};

inline constexpr int kDepthChangeSlots = 4;
// A slot sounds at most once in this many playing milliseconds.
inline constexpr uint32_t kDepthChangePauseMs = 10'000;

struct DepthChangeSlot {
    CSoundHandleRef sound;
    uint32_t timer = 0;
    SoundRect rect;
    float lastLevel = 1.0f;
    float lastRate = 1.0f;
};

class CDepthChangeSound : public EnvironmentSubPlayer {
public:
    ~CDepthChangeSound();
    [[nodiscard]] int Init(CGameSound* owner);
    void Pause();
    void Resume();
    void StopAll();
    void Update(bool play);
    // The slot of a source's vehicle sound kind (kind 4 uses slot 0); -1 for
    // a source that does not run or has no vehicle.
    [[nodiscard]] static int32_t EventKind(int32_t source);
    void StartSlot(int32_t slot);

    [[nodiscard]] const DepthChangeSlot& Slot(int index) const { return slots_[std::size_t(index)]; }

private:
    void UpdateSlots(bool play);
    void Spawn(bool play);
    [[nodiscard]] static int32_t LeadDepth(int32_t source);

    std::array<DepthChangeSlot, kDepthChangeSlots> slots_;
    std::vector<int32_t> depths_; // per source; allocated by Init
    std::array<std::vector<int32_t>, kDepthChangeSlots> candidates_;
};
