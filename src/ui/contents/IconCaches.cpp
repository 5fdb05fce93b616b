#include "ui/contents/IconCaches.h"

#include "core/SingletonTable.h"
#include "gfx/UiPictures.h"
#include "transport/VehicleCatalog.h"
#include "transport/VehicleRecord.h"
#include "ui/ControlTable.h"
#include "ui/ListRows.h"

namespace {

IconSource DefaultSource;
IconSource* CurrentSource = nullptr;

constexpr int kLargeIcon = int(VehicleIconSize::Large);
constexpr int kMediumIcon = int(VehicleIconSize::Medium);
constexpr int kSmallIcon = int(VehicleIconSize::Small);

} // namespace

bool IconSource::IsLoadable(int32_t id) {
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    const VehicleRecord* record = catalog ? catalog->FindRecord(id) : nullptr;
    return record && record->Availability != 0;
}

gpu::TexturePtr IconSource::LoadIcon(int32_t id, int size) {
    const CVehicleCatalog* catalog = SingletonTable.vehicleCatalog;
    return catalog ? catalog->LoadIcon(id, size) : nullptr;
}

void SetIconSource(IconSource* source) { CurrentSource = source; }
IconSource& GetIconSource() { return CurrentSource ? *CurrentSource : DefaultSource; }

UiIconCache::UiIconCache(int slots, int size, bool listFromScroll)
    : slots_(std::size_t(slots)), size_(size), listFromScroll_(listFromScroll) {
    for (Slot& s : slots_) s.quad = QuadTemplate;
}

// The catalogue list's scroll index is the first listed row.
int UiIconCache::FirstListed() const {
    return listFromScroll_ ? UiControlTable[std::size_t(ListScrollBarOf(ListId::VehicleCatalog).thumb)].scrollPos : 0;
}

// The listed ids: the vehicle list's entries from the first listed row on,
// as many as the cache has slots, read as stored. An empty slot counts as
// not listed even where the list holds −1 past its count: else every miss
// would take slot 0 and a panel of icons would load them all every frame.
bool UiIconCache::IsListed(int32_t key) const {
    // An empty slot is free whatever the list holds past its last vehicle.
    if (key == -1) return false;
    const int first = FirstListed();
    for (int k = 0; k < SlotCount(); ++k) {
        const int entry = first + k;
        if (entry < 0 || entry >= kVehicleListCapacity) continue;
        if (VehicleIdList[std::size_t(entry)] == key) return true;
    }
    return false;
}

void UiIconCache::LoadIntoSlot(int slot, int32_t id) {
    if (slot < 0 || slot >= SlotCount()) return;
    IconSource& source = GetIconSource();
    if (!source.IsLoadable(id)) return;
    Slot& s = slots_[std::size_t(slot)];
    // The slot's old picture goes with the reference the slot held.
    s.texture = nullptr;
    s.texture = source.LoadIcon(id, size_);
    s.quad = QuadTemplate;
    s.key = id;
}

int UiIconCache::FindOrLoad(int32_t id) {
    for (int k = 0; k < SlotCount(); ++k)
        if (slots_[std::size_t(k)].key == id) return k;
    int victim = 0;
    for (int k = 0; k < SlotCount(); ++k)
        if (!IsListed(slots_[std::size_t(k)].key)) {
            victim = k;
            break;
        }
    LoadIntoSlot(victim, id);
    return victim;
}

void UiIconCache::Reset() {
    for (Slot& s : slots_) s.key = -1;
    const int first = FirstListed();
    for (int k = 0; k < SlotCount(); ++k) {
        const int entry = first + k;
        if (entry < 0 || entry >= kVehicleListCapacity) continue;
        (void)FindOrLoad(VehicleIdList[std::size_t(entry)]);
    }
}

void UiIconCache::ReleaseTextures() {
    for (Slot& s : slots_)
        if (s.key != -1) s.texture = nullptr;
}

void UiIconCache::InvalidateKey(int32_t id) {
    for (Slot& s : slots_)
        if (s.key == id) s.key = -1;
}

UiIconCache& IconCacheA() {
    static UiIconCache cache(kIconListSlots, kLargeIcon, true);
    return cache;
}
UiIconCache& IconCacheB() {
    static UiIconCache cache(kIconListSlots, kMediumIcon, true);
    return cache;
}
UiIconCache& IconCacheC() {
    static UiIconCache cache(kIconListSlots, kSmallIcon, true);
    return cache;
}
UiIconCache& IconCacheD() {
    static UiIconCache cache(kIconPanelSlots, kSmallIcon, false);
    return cache;
}
void ReleaseIconCacheA() { IconCacheA().ReleaseTextures(); }
void ReleaseIconCacheB() { IconCacheB().ReleaseTextures(); }
void ReleaseIconCacheC() { IconCacheC().ReleaseTextures(); }
void ReleaseIconCacheD() { IconCacheD().ReleaseTextures(); }

void InvalidateIconKey(int32_t id) {
    for (UiIconCache* cache : {&IconCacheA(), &IconCacheB(), &IconCacheC(), &IconCacheD()}) cache->InvalidateKey(id);
}
