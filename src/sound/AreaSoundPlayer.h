#pragma once
// CAreaSoundPlayer: the running sounds of the trains near the view.
//
// Player 2 of the game sound. Every frame it measures how much of each of
// the 65 train sources (the 60 train slots and the map-edge link ends) lies
// in view, groups the running ones by their vehicle's sound kind, keeps the
// three most visible of each kind and gives each one of three channels of
// that kind. A channel plays the short chain of waves of its kind, column
// and the train's run class (start, running loop, braking), as loud as the
// train is visible and as fast as the game runs. A train keeps its channel
// while it stays among the three; a channel that passes to another train
// starts empty.
#include "sound/SoundHandle.h"
#include "sound/SoundPlayer.h"
#include "sound/TrainSoundQueries.h"

#include <array>
#include <cstdint>
#include <vector>

inline constexpr int kAreaChannelsPerKind = kTrainSoundVariants;
// The rate clamp of a channel, and the rate above which the variant waves
// play at half the rate.
inline constexpr float kAreaMinRate = 0.5f;
inline constexpr float kAreaMaxRate = 4.0f;
inline constexpr float kAreaVariantRate = 2.0f;
// A wave chained after a one-shot starts when this many bytes (× the rate
// factor) of the one-shot remain.
inline constexpr int32_t kAreaChainBytes = 2'000;

class AreaSoundChannel {
public:
    AreaSoundChannel() = default;
    AreaSoundChannel(const AreaSoundChannel&) = delete;
    AreaSoundChannel& operator=(const AreaSoundChannel&) = delete;
    ~AreaSoundChannel() { Release(); }

    // Binds the channel (a bound one is stopped first): empty state, level
    // and rate 1.0, not held.
    void Init(CGameSound* owner, int32_t kind, int32_t variant);
    // StopAll and an empty state.
    void Reset();
    void Release();
    // Stops every sound that is not ending already (definition fade-out).
    void StopAll();
    void Prune();
    void SetVolume(float level);
    void SetRate(float rate);
    void Hold(int flag);
    // Stops every sound but the oldest; with the flag the oldest ends too
    // (a waiting start is dropped, a loop fades out, a one-shot plays on).
    void Trim(int stop);
    void StartWave(int32_t wave);
    void SyncWaves(const std::vector<int32_t>& waves);
    void SelectWaves();
    void Update(int32_t source, float level, float rate);

    [[nodiscard]] int32_t Kind() const { return kind_; }
    [[nodiscard]] int32_t Variant() const { return variant_; }
    [[nodiscard]] const TrainSoundState& State() const { return state_; }
    [[nodiscard]] const std::vector<CSoundHandleRef>& Sounds() const { return sounds_; }
    [[nodiscard]] float Volume() const { return volume_; }
    [[nodiscard]] float Rate() const { return rate_; }

private:
    void Erase(std::size_t index);
    // The frequency factor of a playing wave at the channel's rate.
    [[nodiscard]] float WaveFactor(int32_t wave) const;

    CGameSound* owner_ = nullptr;
    int32_t kind_ = 0;
    int32_t variant_ = 0;
    TrainSoundState state_;
    std::vector<CSoundHandleRef> sounds_; // oldest first
    float volume_ = 1.0f;
    float rate_ = 1.0f;
    int held_ = 0;
    std::vector<int32_t> waves_; // scratch of SelectWaves
};

struct AreaSoundEntry {
    int32_t source = 0;
    AreaSoundChannel* channel = nullptr;
    float level = 0.0f;
};

class CAreaSoundPlayer : public CSoundPlayer {
public:
    CAreaSoundPlayer();
    ~CAreaSoundPlayer() override;

    // The view factor of a running source's screen rectangle with the
    // stored view; 0.0 for a source that does not run or has no rectangle.
    [[nodiscard]] static float GetEntryLevel(int32_t source);

    [[nodiscard]] int Init(CGameSound* owner) override;
    void StopAll() override;
    void Pause() override;
    void Resume() override;
    void SetVolume(float volume) override;
    void Update() override;

    [[nodiscard]] const AreaSoundEntry& Entry(int32_t source) const { return entries_[std::size_t(source)]; }
    [[nodiscard]] const AreaSoundChannel& Channel(int32_t kind, int32_t column) const {
        return channels_[std::size_t(kind)][std::size_t(column)];
    }

private:
    void UpdateEntry(AreaSoundEntry& entry, float factor, float rate, bool play);
    void AssignChannels();

    std::array<AreaSoundEntry, kTrainSourceCount> entries_;
    std::array<std::array<AreaSoundChannel, kAreaChannelsPerKind>, kVehicleSoundKinds> channels_;
    // The assignment's scratch, kept between frames.
    std::array<std::vector<AreaSoundEntry*>, kVehicleSoundKinds> groups_;
    std::array<int32_t, kTrainSourceCount> lastColumn_{};
    // The source each channel served after the last assignment, -1 none.
    std::array<std::array<int32_t, kAreaChannelsPerKind>, kVehicleSoundKinds> channelSource_{};
};
