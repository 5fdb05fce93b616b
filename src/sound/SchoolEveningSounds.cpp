/*
 * Plays two sounds tied to the game clock, as loud as the best-seen building of their kind. Each
 * Update compares the calendar hour with hour_, decides whether to start, go on or stop, refreshes
 * the cell set and then derives level and rate from it. A start writes these into lastLevel_ and
 * lastRate_ first, because StartWave plays at whatever they hold; otherwise FollowPlaying hands
 * them to the running sound. Init has to succeed before Update does anything, since both updates
 * return at once without an owner.
 */
#include "sound/SchoolEveningSounds.h"

#include "core/Random.h"
#include "core/SingletonTable.h"
#include "core/SoundWaves.h"
#include "sim/Calendar.h"
#include "sim/GameClock.h"
#include "sound/GameSound.h"
#include "world/Land.h"
#include "world/TileRenderer.h"
#include "world/WorldGrid.h"

#include <algorithm>

namespace {

constexpr uint32_t kHourSoundFadeMs = 200;
constexpr int32_t kEveningStopFadeMs = 200;

} // namespace

// --- BuildingCellSet ---

bool BuildingCellSet::Holds(int32_t category, int32_t subtype) const {
    // A negative subtype_ accepts any subtype. The school set (39, -1) takes category 39 with
    // subtype 7, while the evening set (25, 0) refuses category 25 with subtype 1.
    return category == category_ && (subtype_ < 0 || subtype == subtype_);
}

int BuildingCellSet::ScanCells(int mode) {
    const CWorldGrid* grid = SingletonTable.worldGrid;
    if (!grid || !SingletonTable.mapView) return 0;
    if (mode == 1) {
        cells_.clear();
        const CLand* land = SingletonTable.land;
        for (int y = 0; y < CWorldGrid::kSide; ++y) {
            for (int x = 0; x < CWorldGrid::kSide; ++x) {
                // Without land data the map counts as flat at level 0.
                const int level = land ? land->GetGroundLevelRotated(0, x, y) : 0;
                if (level < 0 || level >= CWorldGrid::kLevels) continue;
                const CellRecord& cell = *grid->CellAt(level, x, y);
                if (Holds(cell.category, cell.subtype)) cells_.insert({x, y, level});
            }
        }
    } else {
        // This pass only removes cells. A building put up after the last rebuild stays unheard
        // until the next mode 1 scan, but the cost is bounded by the set and not by the map.
        std::erase_if(cells_, [&](const CellPosition& p) {
            const CellRecord& cell = *grid->CellAt(p.level, p.x, p.y);
            return !Holds(cell.category, cell.subtype);
        });
    }
    return cells_.empty() ? 0 : 1;
}

float BuildingCellSet::Level() const {
    const CTileRenderer* renderer = SingletonTable.tileRenderer;
    if (!renderer) return 0.0f;
    float best = 0.0f;
    for (const CellPosition& p : cells_) {
        const SoundScreenPoint s = SoundCellScreenPoint(renderer->viewDirection, p.x, p.y, p.level);
        best = std::max(best, GetPointViewFactor(s.x, s.y, nullptr, nullptr));
        // The search ends at the first cell with factor 1.0, so the order of the set affects only
        // the time taken.
        if (best >= 1.0f) break;
    }
    return best;
}

int32_t NoonCommand() {
    if (PlayState.speedFactor >= kHourSoundMaxSpeed) return -1;
    const GameCalendarRecord& c = GameCalendar;
    if (c.weekday == 0 || c.weekday == 6) return -1;
    // Also silent on 1 to 3 January and on 30 and 31 December, whatever the weekday.
    if ((c.month == 1 && c.day <= 3) || (c.month == 12 && c.day >= 30)) return -1;
    // This holds for the whole of hour 12; ringing only once is left to the caller, which asks on
    // a change of hour.
    return c.hour == kNoonHour ? 0 : -1;
}

// --- HourSound ---

HourSound::~HourSound() { StopAll(); }

int HourSound::Bind(CGameSound* owner) {
    if (!owner) return 0;
    owner_ = owner;
    volume_ = lastLevel_ = lastRate_ = 1.0f;
    // No real hour equals -1, so the first playing Update after Bind sees a change of hour. A game
    // bound at 12:30 on a working day can therefore still ring.
    hour_ = -1;
    sound_.Release();
    cells_.Clear();
    return 1;
}

void HourSound::Pause() { PauseSound(sound_); }
void HourSound::Resume() { ResumeSound(sound_); }

void HourSound::StopAll() {
    StopFaded(sound_);
    sound_.Release();
}

// Not a pure query: when the sound has ended, its handle is dropped here.
int HourSound::IsPlaying() {
    if (IsActive(sound_)) return 1;
    StopAll();
    return 0;
}

int HourSound::StartWave(SoundId wave) {
    if (IsActive(sound_)) return 1;
    CSoundHandleRef sound = PlayWave(wave, lastLevel_, lastRate_);
    if (!sound) return 0;
    sound_ = std::move(sound);
    return 1;
}

void HourSound::FollowPlaying(float level, float rate) {
    // Follow is given both the new and the last values, so the last ones are overwritten only
    // after it.
    if (IsPlaying()) Follow(sound_, level, lastLevel_, rate, lastRate_, kHourSoundFadeMs);
    lastLevel_ = level;
    lastRate_ = rate;
}

// --- CSchoolNoonSound ---

int CSchoolNoonSound::Init(CGameSound* owner) {
    if (!Bind(owner)) return 0;
    variant_ = 0;
    return 1;
}

int CSchoolNoonSound::Start(int32_t command) {
    if (command != 0) {
        StopAll();
        return 0;
    }
    if (IsActive(sound_)) return 1;
    // Remainder 0 of 3 picks the other wave, about one time in three. The draw comes after the
    // check for a playing sound, so a repeated start uses up no random number.
    const bool other = GameRandom() % 3 == 0;
    if (!StartWave(other ? WaveSchoolOther : WaveSchool)) return 0;
    variant_ = other ? 1 : 0;
    return 1;
}

void CSchoolNoonSound::Update(bool play) {
    if (!owner_) return;
    int32_t command = -1;
    // hour_ moves on only while play is set. If play is off from 11:50 to 12:20, hour_ is still 11
    // at 12:20 and the noon sound rings late; the evening sound behaves the other way.
    if (play && GameCalendar.hour != hour_) {
        hour_ = GameCalendar.hour;
        command = NoonCommand();
    }
    // The whole map is scanned only when the sound is due.
    if (!ScanCells(command == 0 ? 1 : 0)) command = -1;
    const float level = Level() * LevelFactor();
    const float rate = RateFactor(0);
    if (command == 0) {
        // Set directly, so the new sound begins at the present level instead of gliding there from
        // an old one.
        lastLevel_ = level;
        lastRate_ = rate;
        (void)Start(0);
        return;
    }
    FollowPlaying(level, rate);
}

// --- CEveningSound ---

int CEveningSound::Init(CGameSound* owner) {
    if (!Bind(owner)) return 0;
    state_ = kEveningIdle;
    return 1;
}

int CEveningSound::Start() { return StartWave(WaveEvening); }

void CEveningSound::Update(bool play) {
    if (!owner_) return;
    const int32_t hour = GameCalendar.hour;
    const bool hourChanged = hour != hour_;
    hour_ = hour; // also while silent: a hold across 20:00 misses the evening
    const bool slow = PlayState.speedFactor < kHourSoundMaxSpeed;
    switch (state_) {
    case kEveningIdle:
        // The whole map is scanned only on the frame the hour turns 20.
        if (play && hourChanged && slow && hour == kEveningHour && ScanCells(1)) state_ = kEveningStarting;
        break;
    case kEveningPlaying:
        // Hours 20, 21 and 22 keep it going, 23 ends it. After a stop for speed or lost buildings
        // it stays silent until the next evening, because leaving idle needs the hour to turn 20
        // again.
        if (!(hour >= kEveningHour && hour < kEveningEndHour && slow && ScanCells(0))) state_ = kEveningStopping;
        break;
    case kEveningStarting: state_ = kEveningPlaying; break;
    default: state_ = kEveningIdle; break;
    }
    const float level = Level() * LevelFactor();
    const float rate = RateFactor(0);
    if (state_ == kEveningStarting) {
        lastLevel_ = level;
        lastRate_ = rate;
        // Starting is settled within the same call, so a failed start falls back to idle and is
        // not tried again that evening.
        state_ = Start() ? kEveningPlaying : kEveningIdle;
        return;
    }
    if (state_ == kEveningStopping) {
        // Uses its own 200 ms fade, where StopAll would use the fade-out of the sound's
        // definition.
        if (sound_) (void)owner_->StopSound(sound_, kEveningStopFadeMs);
        sound_.Release();
        state_ = kEveningIdle;
        return;
    }
    FollowPlaying(level, rate);
}
