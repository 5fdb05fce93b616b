// The game sound's side of the placed sounds (core/PlacedSounds.h): each
// request goes to the player of the game sound that owns it, and does
// nothing while there is no game sound.
#include "core/PlacedSounds.h"
#include "sound/KeyedSoundPlayer.h"
#include "sound/MusicPlayer.h"
#include "sound/PointSoundPlayer.h"
#include "sound/TrainLoopPlayer.h"

namespace {

// Holds no state of its own: each call looks its player up again, so the game sound may come or go
// between calls.
class GamePlacedSoundLinks final : public PlacedSounds {
public:
    // Unlike the other calls, this one hands the player pointer to PlaySoundAt without testing it
    // here.
    int32_t PlayPointSound(int32_t kind, int32_t x, int32_t y, int32_t z) override {
        return PlaySoundAt(x, y, z, GamePointSoundPlayer(), kind);
    }
    void MovePointSound(int32_t id, int32_t x, int32_t y, int32_t z) override {
        if (CPointSoundPlayer* player = GamePointSoundPlayer()) (void)player->MoveSound(id, SoundPoint{x, y, z});
    }
    void RemovePointSound(int32_t id) override {
        if (CPointSoundPlayer* player = GamePointSoundPlayer()) (void)player->RemoveSound(id);
    }
    // Without a game sound the answer is -1, so the caller needs no test of its own.
    int32_t PointSoundKind(int32_t id) const override {
        const CPointSoundPlayer* player = GamePointSoundPlayer();
        return player ? player->GetSoundKind(id) : -1;
    }
    // Returns kNullSoundId when there is no player to search.
    int32_t FindPointSound(int32_t kind, int32_t x, int32_t y, int32_t z) const override {
        const CPointSoundPlayer* player = GamePointSoundPlayer();
        return player ? player->FindSoundAt(kind, SoundPoint{x, y, z}) : kNullSoundId;
    }
    void PlayDeparture(int32_t station, int32_t line, int32_t flagged) override {
        if (CKeyedSoundPlayer* player = GameKeyedSoundPlayer()) (void)player->PlayDeparture(station, line, flagged);
    }
    void PlayArrival(int32_t station, int32_t line) override {
        if (CKeyedSoundPlayer* player = GameKeyedSoundPlayer()) (void)player->PlayArrival(station, line);
    }
    void AddLoopPoint(int32_t x, int32_t y, int32_t z) override {
        if (CTrainLoopPlayer* player = GameTrainLoopPlayer()) (void)player->AddPoint(x, y, z);
    }
    void RemoveLoopPoint(int32_t x, int32_t y, int32_t z) override {
        if (CTrainLoopPlayer* player = GameTrainLoopPlayer()) (void)player->RemovePoint(x, y, z);
    }
    // Asks for full volume, the old track's own fade-out, the track's default priority, a
    // cross-fade, respect for priority, a restart and speed following. A title tune (64) is thus
    // refused while a fanfare (128) plays, and Play drops the speed following for tracks that may
    // not have it.
    void PlayTune(int32_t track) override {
        if (CMusicPlayer* music = GameMusicPlayer()) (void)music->Play(track, 1.0f, -1, 0, 1, 1, 1, 1);
    }
};

} // namespace

// The object is made on the first call and shared by later callers, who get a reference and do not
// own it.
PlacedSounds& GamePlacedSounds() {
    static GamePlacedSoundLinks links;
    return links;
}
