#pragma once
// The vehicle pictures of the windows, in four caches of fixed slots: three
// of 11 for the vehicle catalogue's rows in the large, medium and small
// size, one of 60 for the small pictures of the icon panels. A drawer asks
// for the slot of a vehicle id and draws that slot's texture and quad; a
// picture is loaded only on a miss. The window layer's start resets the
// caches (on the loading thread), the engine's teardown releases their
// textures.
#include "platform/gpu/Gpu.h"
#include "gfx/UiPictures.h"

#include <array>
#include <cstdint>
#include <vector>

class CVehicleCatalog;

// Where the caches get their pictures; the game's own asks the vehicle
// catalogue of the singleton table. Tests put in their own.
class IconSource {
public:
    virtual ~IconSource() = default;
    // 1 when the id is in the catalogue with a record that is in use.
    virtual bool IsLoadable(int32_t id);
    // The vehicle's picture of a size (0 small, 1 medium, 2 large); null
    // when the file cannot be loaded.
    virtual gpu::TexturePtr LoadIcon(int32_t id, int size);
};
// Null puts the game's own back.
void SetIconSource(IconSource* source);
IconSource& GetIconSource();

inline constexpr int kIconListSlots = 11;
inline constexpr int kIconPanelSlots = 60;

class UiIconCache {
public:
    struct Slot {
        int32_t key = -1; // vehicle id; −1 empty
        gpu::TexturePtr texture;
        TexturedQuad quad{};
    };

    // slots: N; size: the picture size; listFromScroll: the listed ids are
    // the list's entries from the catalogue thumb's scroll index on (else from 0).
    UiIconCache(int slots, int size, bool listFromScroll);

    void LoadIntoSlot(int slot, int32_t id);
    // The slot that holds the id's picture, loading it when none does.
    int FindOrLoad(int32_t id);
    // Every key empty (textures kept), then the listed ids loaded in order.
    void Reset();
    // Releases the texture of every slot with a key; keys stay.
    void ReleaseTextures();
    // Every key equal to the id becomes −1.
    void InvalidateKey(int32_t id);

    int SlotCount() const { return int(slots_.size()); }
    Slot& GetSlot(int slot) { return slots_[std::size_t(slot)]; }

private:
    bool IsListed(int32_t key) const;
    int FirstListed() const;

    std::vector<Slot> slots_;
    int size_;
    bool listFromScroll_;
};

// Large, medium and small catalogue rows; small panel icons.
UiIconCache& IconCacheA();
UiIconCache& IconCacheB();
UiIconCache& IconCacheC();
UiIconCache& IconCacheD();
void ReleaseIconCacheA();
void ReleaseIconCacheB();
void ReleaseIconCacheC();
void ReleaseIconCacheD();
// Every key equal to the id, in all four caches, becomes −1.
void InvalidateIconKey(int32_t id);
