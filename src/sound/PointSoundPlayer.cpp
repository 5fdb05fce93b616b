#include "sound/PointSoundPlayer.h"

#include "core/SingletonTable.h"
#include "core/SoundWaves.h"
#include "sound/GameSound.h"
#include "world/TileRenderer.h"

#include <algorithm>

namespace {

// The wave of each kind: container ship, ship's horn, whale (two), jet,
// airship, helicopter, gull, UFO, Santa, fireworks.
constexpr std::array<SoundId, kPointSoundKinds> kPointSoundWaves = {WaveContainerShip, WaveShipHorn, WaveWhale,
    WaveWhaleSecond, WaveJet, WaveAirship, WaveHelicopter, WaveGull, WaveUfo, WaveSanta, WaveFireworks};

// One counter for the whole run; ids are not saved with the game.
int32_t g_nextPointSoundId = 1;

bool ValidKind(int32_t kind) { return kind >= 0 && kind < kPointSoundKinds; }

} // namespace

SoundId PointSoundWave(int32_t kind) { return ValidKind(kind) ? kPointSoundWaves[std::size_t(kind)] : kNoSound; }

int32_t NextPointSoundId() {
    int32_t id = g_nextPointSoundId;
    if (id == kNullSoundId) id = 1;
    g_nextPointSoundId = id + 1;
    return id;
}

// --- PointSoundRecord ---

PointSoundRecord::~PointSoundRecord() { Stop(); }

int PointSoundRecord::Bind(CGameSound* owner, int32_t kind, SoundId wave) {
    if (owner_) Unbind();
    if (!BindSound(owner)) return 0;
    kind_ = kind;
    wave_ = wave;
    return 1;
}

void PointSoundRecord::Unbind() {
    Stop();
    entries_.clear();
    owner_ = nullptr;
    kind_ = -1;
    wave_ = kNoSound;
}

int32_t PointSoundRecord::AddEntry(SoundPoint point) {
    if (!owner_) return kNullSoundId;
    const int32_t id = NextPointSoundId();
    entries_[id] = point;
    return id;
}

int PointSoundRecord::MoveEntry(int32_t id, SoundPoint point) {
    const auto it = id == kNullSoundId ? entries_.end() : entries_.find(id);
    if (it == entries_.end()) return 0;
    it->second = point;
    return 1;
}

void PointSoundRecord::RemoveEntry(int32_t id) {
    if (id != kNullSoundId) entries_.erase(id);
}

int32_t PointSoundRecord::FindEntryAt(SoundPoint point) const {
    for (const auto& [id, p] : entries_)
        if (p == point) return id;
    return kNullSoundId;
}

float PointSoundRecord::GetLevel() const {
    const CTileRenderer* renderer = SingletonTable.tileRenderer;
    if (!SingletonTable.stationList || !renderer) return 0.0f;
    const int direction = renderer->viewDirection;
    float level = 0.0f;
    for (const auto& [id, p] : entries_) {
        const SoundScreenPoint s = SoundCellScreenPoint(direction, p.x, p.y, p.z);
        level = std::max(level, GetPointViewFactor(s.x, s.y, nullptr, nullptr));
    }
    return level;
}

int PointSoundRecord::Update(float factor, float rate, bool play) {
    if (!owner_) return 0;
    if (entries_.empty()) {
        Stop();
        return 1;
    }
    const Changes changes = Store(GetLevel() * factor, rate);
    if (!sound_) return play ? Start() : 1;
    if (SoundEnding()) {
        Stop();
        entries_.clear();
        return 1;
    }
    Apply(changes, rate);
    return 1;
}

int PointSoundRecord::Start() { return PlayWave(wave_, rate_); }

// --- CPointSoundPlayer ---

CPointSoundPlayer::~CPointSoundPlayer() = default;

int32_t CPointSoundPlayer::AddSound(int32_t kind, SoundPoint point) {
    // A closed gate refuses new sounds; the caller asks again later.
    if (!IsReady() || !enabled_ || !ValidKind(kind)) return kNullSoundId;
    PointSoundRecord* pending = lists_.PendingOrMake(kind, [&] {
        auto record = std::make_unique<PointSoundRecord>();
        if (!record->Bind(owner_, kind, PointSoundWave(kind))) record.reset();
        return record;
    });
    return pending ? pending->AddEntry(point) : kNullSoundId;
}

int32_t CPointSoundPlayer::MoveSound(int32_t id, SoundPoint point) {
    if (id == kNullSoundId) return 0;
    for (int kind = 0; kind < kPointSoundKinds; ++kind) {
        int moved = 0;
        lists_.ForEachOfKind(kind, [&](PointSoundRecord& record) {
            if (!moved && record.IsBound()) moved = record.MoveEntry(id, point);
        });
        if (moved) return 1;
    }
    return 0;
}

const PointSoundRecord* CPointSoundPlayer::FindRecord(int32_t id, int32_t& kind) const {
    kind = -1;
    if (id == kNullSoundId) return nullptr;
    for (int k = 0; k < kPointSoundKinds; ++k) {
        const PointSoundRecord* found = nullptr;
        lists_.ForEachOfKind(k, [&](const PointSoundRecord& record) {
            if (!found && record.IsBound() && record.Holds(id)) found = &record;
        });
        if (found) {
            kind = k;
            return found;
        }
    }
    return nullptr;
}

int32_t CPointSoundPlayer::GetSoundKind(int32_t id) const {
    int32_t kind = -1;
    (void)FindRecord(id, kind);
    return kind;
}

int32_t CPointSoundPlayer::RemoveSound(int32_t id) {
    if (id == kNullSoundId) return 1;
    for (int kind = 0; kind < kPointSoundKinds; ++kind)
        lists_.ForEachOfKind(kind, [&](PointSoundRecord& record) { record.RemoveEntry(id); });
    return 1;
}

int32_t CPointSoundPlayer::FindSoundAt(int32_t kind, SoundPoint point) const {
    if (!ValidKind(kind)) return kNullSoundId;
    int32_t found = kNullSoundId;
    lists_.ForEachOfKind(kind, [&](const PointSoundRecord& record) {
        if (found == kNullSoundId) found = record.FindEntryAt(point);
    });
    return found;
}

void CPointSoundPlayer::Suspend() {
    for (int kind = 0; kind < kPointSoundKinds; ++kind) {
        if (owner_->IsSoundLoopedById(PointSoundWave(kind)))
            // Loops wait with their ids and start again once the gate opens.
            lists_.ForEachOfKind(kind, [](PointSoundRecord& record) { record.Stop(); });
        else
            lists_.ClearKind(kind);
    }
}

void CPointSoundPlayer::Update() {
    if (!IsReady()) return;
    if (IsPlayerActive(kPlayerPoint)) {
        enabled_ = 1;
    } else if (enabled_) {
        Suspend();
        enabled_ = 0;
    }
    FollowHold();
    UpdateRecords(0);
}

int32_t PlaySoundAt(int32_t x, int32_t y, int32_t z, CPointSoundPlayer* player, int32_t kind) {
    if (!player) return kNullSoundId;
    return player->AddSound(kind, SoundPoint{x, y, z});
}

CPointSoundPlayer* GamePointSoundPlayer() {
    CGameSound* sound = SingletonTable.gameSound;
    return sound ? &sound->pointPlayer : nullptr;
}
