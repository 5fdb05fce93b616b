#include "sound/SystemSoundPlayer.h"

void CSystemSoundPlayer::Play(int soundId, float volume) {
    requests[std::size_t(requestCount % kRecordedRequests)] = SystemSoundRequest{soundId, volume};
    ++requestCount;
}

SystemSoundRequest CSystemSoundPlayer::Last() const {
    if (requestCount <= 0) return {};
    return requests[std::size_t((requestCount - 1) % kRecordedRequests)];
}
