#include "sound/PointSoundPlayer.h"

#include "core/SingletonTable.h"
#include "mapview/TileRenderer.h"
#include "sound/GameSound.h"

#include <algorithm>

namespace {

// The wave of each kind: container ship, ship's horn, whale (two), jet,
// airship, helicopter, gull, UFO, Santa, fireworks.
constexpr std::array<SoundId, kPointSoundKinds> kPointSoundWaves = {
    143, 157, 146, 147, 148, 149, 150, 152, 153, 154, 155};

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
    if (!owner) return 0;
    owner_ = owner;
    kind_ = kind;
    wave_ = wave;
    sound_.Release();
    volume_ = 1.0f;
    rate_ = 1.0f;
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
    const float level = GetLevel() * factor;
    const bool levelChanged = level != volume_;
    const bool rateChanged = rate != rate_;
    volume_ = level;
    rate_ = rate;
    if (!sound_) return play ? Start() : 1;
    if (owner_->IsSoundEnding(sound_)) {
        Stop();
        entries_.clear();
        return 1;
    }
    if (levelChanged) (void)owner_->SetSoundVolume(int32_t(kPlayerFadeMs), sound_, level);
    if (rateChanged)
        (void)owner_->SetSoundFrequency(0, sound_, std::uint32_t(float(owner_->GetSoundBaseFrequency(sound_)) * rate));
    return 1;
}

int PointSoundRecord::Start() {
    if (!owner_) return 0;
    if (sound_) Stop();
    if (wave_ == kNoSound) return 0;
    CSoundHandleRef handle;
    owner_->CreateSound(handle, wave_);
    if (!handle) return 0;
    const auto frequency = std::uint32_t(float(owner_->GetSoundBaseFrequency(handle)) * rate_);
    if (!owner_->PlaySound(handle, volume_, frequency, kDefinitionFade)) return 0;
    sound_ = std::move(handle);
    return 1;
}

void PointSoundRecord::Stop() {
    if (owner_ && sound_) (void)owner_->StopSound(sound_, kDefinitionFade);
    sound_.Release();
}

void PointSoundRecord::Pause() {
    if (owner_ && sound_) (void)owner_->PauseSound(sound_, kPlayerFadeMs);
}

void PointSoundRecord::Resume() {
    if (owner_ && sound_) (void)owner_->ResumeSound(sound_, kPlayerFadeMs);
}

// --- CPointSoundPlayer ---

CPointSoundPlayer::~CPointSoundPlayer() = default;

int CPointSoundPlayer::Init(CGameSound* owner) {
    if (IsReady()) return 1;
    if (!owner) return 0;
    volume_ = 1.0f;
    held_ = 0;
    enabled_ = 1;
    owner_ = owner;
    return 1;
}

int32_t CPointSoundPlayer::AddSound(int32_t kind, SoundPoint point) {
    // A closed gate refuses new sounds; the caller asks again later.
    if (!IsReady() || !enabled_ || !ValidKind(kind)) return kNullSoundId;
    RecordPtr& pending = pending_[std::size_t(kind)];
    if (!pending) {
        auto record = std::make_unique<PointSoundRecord>();
        if (!record->Bind(owner_, kind, PointSoundWave(kind))) return kNullSoundId;
        pending = std::move(record);
    }
    return pending->AddEntry(point);
}

int32_t CPointSoundPlayer::MoveSound(int32_t id, SoundPoint point) {
    if (id == kNullSoundId) return 0;
    for (int kind = 0; kind < kPointSoundKinds; ++kind) {
        for (const RecordPtr& record : records_[std::size_t(kind)])
            if (record->IsBound() && record->MoveEntry(id, point)) return 1;
        const RecordPtr& pending = pending_[std::size_t(kind)];
        if (pending && pending->IsBound() && pending->MoveEntry(id, point)) return 1;
    }
    return 0;
}

const PointSoundRecord* CPointSoundPlayer::FindRecord(int32_t id, int32_t& kind) const {
    kind = -1;
    if (id == kNullSoundId) return nullptr;
    for (int k = 0; k < kPointSoundKinds; ++k) {
        for (const RecordPtr& record : records_[std::size_t(k)])
            if (record->IsBound() && record->Holds(id)) {
                kind = k;
                return record.get();
            }
        const RecordPtr& pending = pending_[std::size_t(k)];
        if (pending && pending->IsBound() && pending->Holds(id)) {
            kind = k;
            return pending.get();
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
    for (int kind = 0; kind < kPointSoundKinds; ++kind) {
        for (const RecordPtr& record : records_[std::size_t(kind)])
            if (record->IsBound()) record->RemoveEntry(id);
        if (const RecordPtr& pending = pending_[std::size_t(kind)]) pending->RemoveEntry(id);
    }
    return 1;
}

int32_t CPointSoundPlayer::FindSoundAt(int32_t kind, SoundPoint point) const {
    if (!ValidKind(kind)) return kNullSoundId;
    for (const RecordPtr& record : records_[std::size_t(kind)])
        if (const int32_t id = record->FindEntryAt(point)) return id;
    if (const RecordPtr& pending = pending_[std::size_t(kind)]) return pending->FindEntryAt(point);
    return kNullSoundId;
}

void CPointSoundPlayer::StopAll() {
    if (!IsReady()) return;
    for (auto& list : records_) list.clear();
    for (auto& pending : pending_) pending.reset();
}

void CPointSoundPlayer::Pause() {
    if (!IsReady() || held_) return;
    for (auto& list : records_)
        for (const RecordPtr& record : list) record->Pause();
    held_ = 1;
}

void CPointSoundPlayer::Resume() {
    if (!IsReady() || !held_) return;
    for (auto& list : records_)
        for (const RecordPtr& record : list) record->Resume();
    held_ = 0;
}

void CPointSoundPlayer::SetVolume(float volume) {
    if (IsReady()) volume_ = Clamp01(volume);
}

void CPointSoundPlayer::Suspend() {
    for (int kind = 0; kind < kPointSoundKinds; ++kind) {
        auto& list = records_[std::size_t(kind)];
        RecordPtr& pending = pending_[std::size_t(kind)];
        if (owner_->IsSoundLoopedById(PointSoundWave(kind))) {
            // Loops wait with their ids and start again once the gate opens.
            for (const RecordPtr& record : list) record->Stop();
            if (pending) pending->Stop();
        } else {
            list.clear();
            pending.reset();
        }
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
    const float factor = GetSpeedVolume(1, 1) * GetMasterVolume(1) * volume_;
    const float rate = GetSpeedRateFactor(1, 0, 1);
    const bool play = enabled_ && !held_ && volume_ > 0.0f;
    for (int kind = 0; kind < kPointSoundKinds; ++kind) {
        auto& list = records_[std::size_t(kind)];
        std::erase_if(list, [&](const RecordPtr& record) {
            return !record->Update(factor, rate, play) || !record->IsBound() || !record->HasEntries();
        });
        RecordPtr& pending = pending_[std::size_t(kind)];
        if (!pending) continue;
        if (!pending->IsBound() || !pending->HasEntries()) {
            pending.reset();
            continue;
        }
        if (list.size() >= std::size_t(kPointSoundsPerKind)) {
            // The newcomer replaces the quietest; records without points
            // or unbound go first.
            std::stable_sort(list.begin(), list.end(), [](const RecordPtr& a, const RecordPtr& b) {
                const bool aDead = !a->IsBound() || !a->HasEntries();
                const bool bDead = !b->IsBound() || !b->HasEntries();
                if (aDead != bDead) return aDead;
                return a->Volume() < b->Volume();
            });
            list.erase(list.begin(), list.end() - 1);
        }
        (void)pending->Update(factor, rate, play);
        list.push_back(std::move(pending));
    }
}

std::size_t CPointSoundPlayer::RecordCount(int32_t kind) const {
    return ValidKind(kind) ? records_[std::size_t(kind)].size() : 0;
}

const PointSoundRecord* CPointSoundPlayer::Record(int32_t kind, std::size_t index) const {
    if (!ValidKind(kind) || index >= records_[std::size_t(kind)].size()) return nullptr;
    return records_[std::size_t(kind)][index].get();
}

int32_t PlaySoundAt(int32_t x, int32_t y, int32_t z, CPointSoundPlayer* player, int32_t kind) {
    if (!player) return kNullSoundId;
    return player->AddSound(kind, SoundPoint{x, y, z});
}

CPointSoundPlayer* GamePointSoundPlayer() {
    CGameSound* sound = SingletonTable.gameSound;
    return sound ? &sound->pointPlayer : nullptr;
}
