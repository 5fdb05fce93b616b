#pragma once
// The player of the game's one-shot system sounds (window sounds, notices,
// the map tools' build and removal sounds).
//
// Placeholder until the game's players are built: Play plays nothing and
// only records the request, so that a run and the tests can see which sound
// was asked for at which volume.
#include <array>
#include <cstdint>

struct SystemSoundRequest {
    int32_t soundId = 0;
    float volume = 0.0f;
};

class CSystemSoundPlayer {
public:
    static constexpr int kRecordedRequests = 16;

    // Asks for one sound at a volume factor (0 to 1).
    void Play(int soundId, float volume);

    // The requests so far, the newest at (count − 1) % kRecordedRequests.
    std::array<SystemSoundRequest, kRecordedRequests> requests{};
    int32_t requestCount = 0;
    // The newest request; a zero request when there was none.
    SystemSoundRequest Last() const;
};
