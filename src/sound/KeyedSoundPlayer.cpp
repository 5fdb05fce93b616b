#include "sound/KeyedSoundPlayer.h"

#include "core/SingletonTable.h"
#include "core/SoundWaves.h"
#include "mapview/MapView.h"
#include "sound/GameSound.h"
#include "transport/StationList.h"
#include "world/Land.h"
#include "world/TileRenderer.h"

#include <algorithm>
#include <array>
#include <climits>

namespace {

// The base wave of each kind; the variant is the base wave + 58.
constexpr std::array<SoundId, kKeyedSoundKinds> kKeyedSoundWaves = {
    WaveKeyedKind0, WaveKeyedKind1, WaveKeyedKind2, WaveKeyedKind3, WaveKeyedKind4};
constexpr SoundId kKeyedVariantOffset = 58;
// From this rate factor on the variant wave plays at half the factor.
constexpr float kVariantRate = 2.0f;

bool KeyedKindValid(int32_t kind) { return kind >= 0 && kind < kKeyedSoundKinds; }

} // namespace

int32_t GetStationSoundKind(int32_t station) {
    const CStationList* list = SingletonTable.stationList;
    if (!list || station < 0 || station >= kStationRecords) return -1;
    const StationRecord& record = list->Records[station];
    if (!record.InUse()) return -1;
    // The kind is read by the station list's own numbering (1 elevated, 2
    // underground), the one the build tool writes and saved games store; the
    // sounds take it as it is rather than numbering the kinds afresh, so a
    // long underground station always gets its own arrival sound.
    switch (record.Kind) {
    case kStationDepot: return kKeyedArrivalDepot;
    case kStationAtGround:
    case kStationElevated: return kKeyedArrivalStation;
    case kStationUnderground:
        return record.Data.PlatformLength < kLongUndergroundPlatform ? kKeyedArrivalStation : kKeyedArrivalUnderground;
    default: return -1;
    }
}

SoundId KeyedSoundWave(int32_t kind, float rate) {
    if (!KeyedKindValid(kind)) return kNoSound;
    const SoundId wave = kKeyedSoundWaves[std::size_t(kind)];
    return rate >= kVariantRate ? SoundId(wave + kKeyedVariantOffset) : wave;
}

// --- KeyedSoundRecord ---

KeyedSoundRecord::~KeyedSoundRecord() { Stop(); }

int KeyedSoundRecord::Bind(CGameSound* owner, int32_t kind) {
    if (owner_) Unbind();
    if (!BindSound(owner)) return 0;
    kind_ = kind;
    return 1;
}

void KeyedSoundRecord::Unbind() {
    Stop();
    keys_.clear();
    owner_ = nullptr;
    kind_ = -1;
}

float KeyedSoundRecord::WaveFactor(float rate) { return rate >= kVariantRate ? rate * 0.5f : rate; }

float KeyedSoundRecord::GetLevel() const {
    const CStationList* list = SingletonTable.stationList;
    const CMapView* view = SingletonTable.mapView;
    const CTileRenderer* renderer = SingletonTable.tileRenderer;
    if (!list || !view || !renderer) return 0.0f;
    const int cut = view->levelCutOn ? view->level : INT_MAX;
    const CLand* land = SingletonTable.land;
    float level = 0.0f;
    for (const auto& [station, line] : keys_) {
        if (station < 0 || station >= kStationRecords) continue;
        const StationRecord& record = list->Records[station];
        if (!record.InUse()) continue;
        const int ground = land ? land->GetGroundLevelRotated(0, record.AnchorX, record.AnchorY) : 0;
        const int v = record.AnchorLevel;
        // A station counts where the level cut shows it: at or above the
        // ground up to the cut, or anywhere up to a cut below the ground.
        const bool shown = cut >= ground ? (ground <= v && v <= cut) : v <= cut;
        if (!shown) continue;
        const SoundScreenPoint p =
            SoundCellScreenPoint(renderer->viewDirection, record.AnchorX, record.AnchorY, record.AnchorLevel);
        level = std::max(level, GetPointViewFactor(p.x, p.y, nullptr, nullptr));
    }
    return level;
}

int KeyedSoundRecord::Update(float factor, float rate, bool play) {
    if (!owner_) return 0;
    if (keys_.empty()) {
        Stop();
        return 1;
    }
    const Changes changes = Store(GetLevel() * factor, rate);
    if (!sound_) {
        // A sound that is not started now is not started later: the record
        // goes on the next frame.
        if (!(play && volume_ > 0.0f && Start())) keys_.clear();
        return 1;
    }
    if (SoundEnding()) {
        Stop();
        keys_.clear();
        return 1;
    }
    const SoundId playing = owner_->GetSoundWaveId(sound_);
    Apply(changes, playing >= kKeyedSoundWaves[0] + kKeyedVariantOffset ? rate * 0.5f : rate);
    return 1;
}

int KeyedSoundRecord::Start() { return PlayWave(GetWave(), WaveFactor(rate_)); }

// --- CKeyedSoundPlayer ---

CKeyedSoundPlayer::~CKeyedSoundPlayer() = default;

int CKeyedSoundPlayer::PlayDeparture(int32_t station, int32_t line, int32_t flag) {
    if (!IsReady() || station < 0 || line < 0) return 0;
    const PlatformKey key{station, line};
    Remove(kKeyedDepartureFlagged, key);
    Remove(kKeyedDeparture, key);
    return Request(GetDepartureKind(flag), key);
}

int CKeyedSoundPlayer::PlayArrival(int32_t station, int32_t line) {
    if (!IsReady() || station < 0 || line < 0) return 0;
    const int32_t kind = GetStationSoundKind(station);
    if (kind < 0) return 0;
    const PlatformKey key{station, line};
    Remove(kind, key);
    return Request(kind, key);
}

int CKeyedSoundPlayer::Request(int32_t kind, PlatformKey key) {
    // A closed gate refuses new sounds.
    if (!IsReady() || !enabled_ || !KeyedKindValid(kind)) return 0;
    KeyedSoundRecord* pending = lists_.PendingOrMake(kind, [&] {
        auto record = std::make_unique<KeyedSoundRecord>();
        if (!record->Bind(owner_, kind)) record.reset();
        return record;
    });
    if (!pending) return 0;
    pending->AddKey(key);
    return 1;
}

void CKeyedSoundPlayer::Remove(int32_t kind, PlatformKey key) {
    if (KeyedKindValid(kind)) lists_.ForEachOfKind(kind, [&](KeyedSoundRecord& record) { record.RemoveKey(key); });
}

bool CKeyedSoundPlayer::HasRequest(int32_t kind, PlatformKey key) const {
    if (!KeyedKindValid(kind)) return false;
    bool found = false;
    lists_.ForEachOfKind(kind, [&](const KeyedSoundRecord& record) { found = found || record.HasKey(key); });
    return found;
}

bool CKeyedSoundPlayer::IsDeparturePlaying(PlatformKey key) const {
    return HasRequest(kKeyedDepartureFlagged, key) || HasRequest(kKeyedDeparture, key);
}

bool CKeyedSoundPlayer::IsArrivalPlaying(PlatformKey key) const {
    return HasRequest(GetStationSoundKind(key.first), key);
}

void CKeyedSoundPlayer::CancelDeparture(PlatformKey key) {
    Remove(kKeyedDepartureFlagged, key);
    Remove(kKeyedDeparture, key);
}

void CKeyedSoundPlayer::CancelArrival(PlatformKey key) { Remove(GetStationSoundKind(key.first), key); }

void CKeyedSoundPlayer::Update() {
    if (!IsReady()) return;
    FollowGate(IsPlayerActive(kPlayerKeyed) != 0);
    FollowHold();
    UpdateRecords(1);
}

CKeyedSoundPlayer* GameKeyedSoundPlayer() {
    CGameSound* sound = SingletonTable.gameSound;
    return sound ? &sound->keyedPlayer : nullptr;
}
