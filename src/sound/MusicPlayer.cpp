/*
 * Plays one music track at a time through the game sound and decides whether a request may replace
 * it. Play picks a priority, compares it with that of the current track, then starts the new sound
 * alone, paused, or scheduled against the old one. The handle in current_ and the priority, volume
 * and speed settings beside it describe the same track and change together. Update, run
 * repeatedly, applies changes of game speed, hold and focus and drops a track that has ended. Init
 * must succeed before the other calls have an effect.
 */
#include "sound/MusicPlayer.h"

#include "core/SingletonTable.h"
#include "core/SoundWaves.h"
#include "sound/GameSound.h"

namespace {

constexpr int32_t kLastUserTrack = 230;
constexpr int32_t kKitOpenings[] = {WaveKitOpening1, WaveKitOpening2, WaveKitOpening3};

bool IsUserTrack(int32_t track) { return track >= kFirstUserMusic && track <= kLastUserTrack; }
bool IsKitOpening(int32_t track) {
    for (int32_t t : kKitOpenings)
        if (t == track) return true;
    return false;
}

} // namespace

// Single tracks are tested before the range, so each keeps its own priority even if its number
// lies between 160 and 230.
int32_t GetMusicPriority(int32_t track) {
    if (track == WaveBigFanfare) return 240;
    if (track == WaveFanfare) return 128;
    if (track == WaveTitleMusic || IsKitOpening(track)) return 64;
    if (track >= 160 && track <= kLastUserTrack) return 32;
    return 0;
}

int MayFollowGameSpeed(int32_t track) {
    if (track == kNoSound || track == WaveTitleMusic || track == WaveBigFanfare || track == WaveFanfare ||
        IsKitOpening(track) || IsUserTrack(track))
        return 0;
    return 1;
}

CMusicPlayer::~CMusicPlayer() { current_.Release(); }

// Resets the track state and the speed factors but not volume_, so the player's volume lasts
// through a new Init.
int CMusicPlayer::Init(CGameSound* owner) {
    if (!owner) return 0;
    owner_ = owner;
    current_.Release();
    appliedRateFactor_ = appliedSpeedVolume_ = trackVolume_ = 1.0f;
    priority_ = follow_ = held_ = 0;
    enabled_ = 1;
    return 1;
}

// The factors multiply: a track at 0.8 with the player at 0.5 gives 0.4, and a following track at
// speed volume 0.5 gives 0.2.
float CMusicPlayer::Level(float trackVolume, int follow) const {
    return trackVolume * volume_ * (follow ? appliedSpeedVolume_ : 1.0f);
}

// The fraction is cut off: a base of 22050 at factor 1.25 is 27562.5 and becomes 27562.
std::uint32_t CMusicPlayer::Rate(const CSoundHandleRef& handle, int follow) const {
    const std::uint32_t base = owner_->GetSoundBaseFrequency(handle);
    return follow ? std::uint32_t(float(base) * appliedRateFactor_) : base;
}

void CMusicPlayer::Clear() {
    current_.Release();
    priority_ = 0;
    follow_ = 0;
}

int CMusicPlayer::GetState() const {
    if (!IsReady()) return -1;
    if (!current_) return 0;
    // A scheduled track counts as playing before it is heard. Play and the play list see it as the
    // current track through GetCurrentTrack.
    if (owner_->IsSoundPending(current_)) return 1;
    return ReducedSoundState(owner_->GetSoundState(current_));
}

int32_t CMusicPlayer::GetCurrentTrack() const {
    const int state = GetState();
    return state == 1 || state == 2 ? owner_->GetSoundWaveId(current_) : kNoSound;
}

// priority_ keeps its value after a track ends until Update clears it, so it counts only while
// there is a current track.
int32_t CMusicPlayer::GetCurrentPriority() const { return GetCurrentTrack() == kNoSound ? 0 : priority_; }

float CMusicPlayer::GetTrackVolume() const { return IsReady() && current_ ? trackVolume_ : 0.0f; }

int CMusicPlayer::SetTrackVolume(float volume) {
    if (!IsReady() || !current_) return 0;
    volume = Clamp01(volume);
    // A sound that is already ending is left to its fade-out; just the stored volume changes.
    if (!owner_->IsSoundEnding(current_) &&
        !owner_->SetSoundVolume(int32_t(kPlayerFadeMs), current_, Level(volume, follow_)))
        return 0;
    trackVolume_ = volume;
    return 1;
}

int32_t CMusicPlayer::Play(int32_t track, float volume, int32_t fadeOut, int32_t priority, int32_t queue,
    int32_t respectPriority, int32_t restart, int32_t followSpeed) {
    if (!IsReady() || !enabled_) return 0;
    // Zero means no priority given, so a request cannot ask for priority 0 on a track that has a
    // default.
    if (priority == 0) priority = GetMusicPriority(track);
    if (followSpeed == 1 && !MayFollowGameSpeed(track)) followSpeed = 0;
    const int32_t playing = GetCurrentTrack();
    // Only a strictly lower priority is refused: 64 cannot replace 128, but another 128 can.
    if (playing != kNoSound && respectPriority == 1 && priority < priority_) return 0;
    volume = Clamp01(volume);
    const float level = Level(volume, followSpeed);

    // The same track without restart goes on from where it is; just its level, rate and settings
    // change.
    if (playing == track && restart == 0) {
        if (!owner_->SetSoundVolume(int32_t(kPlayerFadeMs), current_, level) ||
            !owner_->SetSoundFrequency(int32_t(kPlayerFadeMs), current_, Rate(current_, followSpeed)))
            return 0;
        trackVolume_ = volume;
        priority_ = priority;
        follow_ = followSpeed;
        return 1;
    }

    CSoundHandleRef next;
    owner_->CreateSound(next, track);
    if (!next) return 0;
    // While held, the sound is started without a fade and paused at once, so Resume finds a track
    // it can resume. If the pause fails the sound is stopped, or it would be heard during the
    // hold.
    if (held_) {
        // The new track waits paused for the end of the hold.
        if (!owner_->PlaySound(next, level, Rate(next, followSpeed), 0) || !owner_->PauseSound(next, 0)) {
            (void)owner_->StopSound(next, 0);
            return 0;
        }
        if (current_) (void)owner_->StopSound(current_, 0);
    } else if (playing == kNoSound) {
        if (!owner_->PlaySound(next, level, Rate(next, followSpeed), kTrackFadeInMs)) return 0;
        // A track that ended or was paused out of the way goes quietly.
        if (current_) (void)owner_->StopSound(current_, 0);
    } else {
        // The start is tied to the old track, so it must be scheduled before that track is told to
        // stop. With queue 1 the new track begins after 100 ms and fades in over 100 ms, reaching
        // its level at about 200 ms.
        std::unique_ptr<CSoundStartParams> start = queue == 1
            ? MakeStartParamsMs(current_, StartMode::FromSourcePosition, kCrossFadeDelayMs, level,
                  Rate(next, followSpeed), kCrossFadeInMs)
            : MakeStartParamsBytes(
                  current_, StartMode::BeforeSourceEnd, 0, level, Rate(next, followSpeed), kTrackFadeInMs);
        if (!start || !owner_->ScheduleStart(start, next)) return 0;
        // If the old track refuses to stop, the scheduled one is withdrawn, so that two tracks do
        // not play together and current_ stays as it was.
        if (!owner_->StopSound(current_, fadeOut)) {
            (void)owner_->StopSound(next, 0);
            return 0;
        }
    }
    // Reached only when the new sound has started or been scheduled, so a refused start leaves the
    // old track's handle and settings together.
    current_ = std::move(next);
    trackVolume_ = volume;
    priority_ = priority;
    follow_ = followSpeed;
    return 1;
}

int CMusicPlayer::Stop(int32_t fadeOutMs) {
    if (!IsReady()) return 0;
    // A refused stop counts as a failure only while the sound is still active; a sound that has
    // already ended is simply cleared.
    if (current_ && !owner_->StopSound(current_, fadeOutMs) && owner_->IsSoundActive(current_)) return 0;
    Clear();
    return 1;
}

void CMusicPlayer::StopAll() { (void)Stop(0); }

void CMusicPlayer::StartPendingNow() {
    if (!current_ || !owner_->IsSoundPending(current_)) return;
    // The scheduled start is cancelled first, otherwise it would still be due after the sound is
    // started by hand.
    owner_->CancelStart(current_);
    (void)owner_->PlaySound(current_, Level(trackVolume_, follow_), Rate(current_, follow_), 0);
}

void CMusicPlayer::Pause() {
    if (!IsReady() || held_) return;
    StartPendingNow();
    if (current_) (void)owner_->PauseSound(current_, kPlayerFadeMs);
    // Set even when there is no track, so that a track requested during the hold takes the paused
    // branch of Play.
    held_ = 1;
}

void CMusicPlayer::Resume() {
    if (!IsReady() || !held_) return;
    (void)SetTrackVolume(trackVolume_);
    if (current_) (void)owner_->ResumeSound(current_, kPlayerFadeMs);
    held_ = 0;
}

void CMusicPlayer::SetVolume(float volume) {
    if (!IsReady()) return;
    volume = Clamp01(volume);
    volume_ = volume;
    if (current_ && !owner_->IsSoundEnding(current_))
        (void)owner_->SetSoundVolume(int32_t(kPlayerFadeMs), current_, Level(trackVolume_, follow_));
}

void CMusicPlayer::Update() {
    if (!IsReady()) return;
    FollowGate(IsSoundOptionOn(kPlayerMusic) != 0);
    FollowHold();
    if (current_) {
        const float rateFactor = GetSpeedRateFactor(1, 0, 1);
        const float speedVolume = GetSpeedVolume(1, 1);
        if (owner_->IsSoundActive(current_)) {
            // Uses the new factor directly, because Rate would still read the old
            // appliedRateFactor_, which is stored further down.
            if (rateFactor != appliedRateFactor_ && follow_ == 1)
                (void)owner_->SetSoundFrequency(int32_t(kPlayerFadeMs), current_,
                    std::uint32_t(float(owner_->GetSoundBaseFrequency(current_)) * rateFactor));
            if (speedVolume != appliedSpeedVolume_) {
                // Stored before the call because Level reads it; the other way round the old speed
                // volume would be applied again.
                appliedSpeedVolume_ = speedVolume;
                (void)owner_->SetSoundVolume(int32_t(kPlayerFadeMs), current_, Level(trackVolume_, follow_));
            }
        } else {
            Clear();
        }
        // Stored even for a track that does not follow the speed, so that a later following track
        // starts at the latest factor.
        appliedRateFactor_ = rateFactor;
        appliedSpeedVolume_ = speedVolume;
    }
    // A held track is already paused, and the return of the focus must not resume it before the
    // hold ends.
    if (enabled_ && !held_ && current_ && owner_->focusChanged == 1) {
        if (HasSoundFocus()) {
            (void)SetTrackVolume(trackVolume_);
            (void)owner_->ResumeSound(current_, kFocusResumeMs);
        } else {
            StartPendingNow();
            (void)owner_->PauseSound(current_, 0);
        }
    }
}

// The pointer leads into the game sound object, so it must not be kept beyond that object's life.
CMusicPlayer* GameMusicPlayer() {
    CGameSound* sound = SingletonTable.gameSound;
    return sound ? &sound->musicPlayer : nullptr;
}
