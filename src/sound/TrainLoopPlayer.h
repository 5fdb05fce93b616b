#pragma once
// CTrainLoopPlayer: up to three layered train loops for a set of map points.
//
// Player 3 of the game sound. The fleet registers the level crossings its
// trains occupy (and takes them out when freed, or all of them when a game
// is loaded); the most visible point drives the first loop, the second the
// second and the third the third, each as loud as its point's view factor.
#include "sound/PointSoundPlayer.h"
#include "sound/SoundHandle.h"
#include "sound/SoundPlayer.h"

#include <array>
#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

inline constexpr int kTrainLoops = 3;

// One of the three loops: wave 75 + kind, or its variant at a rate of 2.0
// and more.
class TrainLoopRecord {
public:
    TrainLoopRecord() = default;
    TrainLoopRecord(const TrainLoopRecord&) = delete;
    TrainLoopRecord& operator=(const TrainLoopRecord&) = delete;
    ~TrainLoopRecord() { Stop(); }

    // Binds to an owner and a kind 0..2 (a bound record is stopped first);
    // 0 for a null owner.
    [[nodiscard]] int Bind(CGameSound* owner, int32_t kind);
    void Unbind();
    [[nodiscard]] bool IsBound() const { return owner_ != nullptr; }
    [[nodiscard]] int32_t Kind() const { return kind_; }
    [[nodiscard]] const CSoundHandleRef& Sound() const { return sound_; }
    [[nodiscard]] float Volume() const { return volume_; }
    // The wave for the stored rate; kNoSound for a kind outside 0..2.
    [[nodiscard]] SoundId GetWave() const;

    // One frame; 0 when unbound or a start failed.
    [[nodiscard]] int Update(bool play, float level, float rate);
    void Stop();
    void Pause();
    void Resume();

private:
    // 1 when the held sound is the wanted one and goes on; 0 when nothing
    // plays or a sound was started; -1 on failure.
    [[nodiscard]] int Start(bool startFlag);

    CGameSound* owner_ = nullptr;
    int32_t kind_ = -1;
    CSoundHandleRef sound_;
    float volume_ = 1.0f;
    float rate_ = 1.0f;
};

struct SoundPointLess {
    bool operator()(const SoundPoint& a, const SoundPoint& b) const {
        return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
    }
};

class CTrainLoopPlayer : public CSoundPlayer {
public:
    ~CTrainLoopPlayer() override;

    // 1 when added, 0 when the set held it already.
    [[nodiscard]] int AddPoint(int32_t x, int32_t y, int32_t z);
    // 1 when removed, 0 when the set did not hold it.
    [[nodiscard]] int RemovePoint(int32_t x, int32_t y, int32_t z);
    [[nodiscard]] int HasPoint(int32_t x, int32_t y, int32_t z) const;
    [[nodiscard]] int HasPoint(const SoundPoint& point) const { return HasPoint(point.x, point.y, point.z); }
    [[nodiscard]] std::size_t PointCount() const { return points_.size(); }

    [[nodiscard]] int Init(CGameSound* owner) override;
    void StopAll() override;
    void Pause() override;
    void Resume() override;
    void SetVolume(float volume) override;
    void Update() override;

    [[nodiscard]] const TrainLoopRecord& Loop(int index) const { return loops_[std::size_t(index)]; }

private:
    // The view factors of the points, highest first.
    void GetPointLevels(std::vector<float>& levels) const;

    std::set<SoundPoint, SoundPointLess> points_;
    std::array<TrainLoopRecord, kTrainLoops> loops_;
    std::vector<float> levels_;
};

// The game sound's train loop player, or null while there is no game sound.
[[nodiscard]] CTrainLoopPlayer* GameTrainLoopPlayer();
