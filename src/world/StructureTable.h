#pragma once
// The structure types: every object that can stand on the world grid (trees,
// fields, track pieces, stations, roads, buildings, facilities, ports,
// factories, material yards, shore pieces) is one of 501 types, addressed
// everywhere by the (category, subtype) pair a cell carries. The table owns
// the compiled-in type records, the (category, subtype) index, the textures
// of every type, one sprite record per type and the per-column records of
// the buildings' night lights.
#include "gfx/ScreenVertex.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpux/ImageFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Flag bits of StructureTypeRecord::flags.
inline constexpr uint8_t kStructureFlagSharedTrack = 0x01; // a track piece sharing its cell with up to two more
inline constexpr uint8_t kStructureFlagUnused1 = 0x02;     // carried in the data, read by nothing
inline constexpr uint8_t kStructureFlagLit = 0x04;         // lit at night: has a TimedStructureRecord
inline constexpr uint8_t kStructureFlagShoreWorks = 0x08;  // placement rule bit (shore works)
inline constexpr uint8_t kStructureFlagPlacement4 = 0x10;  // placement rule bit
inline constexpr uint8_t kStructureFlagPlacement5 = 0x20;  // placement rule bit
inline constexpr uint8_t kStructureFlagSpritePath = 0x40;  // texture set, but drawn like a single-texture type
inline constexpr uint8_t kStructureFlagHighRise = 0x80;    // built through a construction site

inline constexpr int kStructureTypeCount = 501;
inline constexpr int kStructureCategoryCount = 45;   // codes 0..44 (0 and 43 have no types)
inline constexpr int kStructureTextureSetCount = 18; // records before the terminator
inline constexpr int kStructureTextureListCount = 134;
inline constexpr int kStructureSlotCount = 512;
inline constexpr int kStructureSlotEntries = 8;    // 4 variants, then their 4 masks
inline constexpr int kTimedStructureCount = 65536; // one per map column, y * 256 + x
inline constexpr uint16_t kNoStructureType = 0xFFFF;

// One structure type: 100 bytes, fields in this order.
struct StructureTypeRecord {
    char name[32];    // code page 932 text, zero-terminated
    uint8_t category; // 1..42 and 44
    uint8_t subtype;
    uint8_t footprintWidth; // cells along the first axis, unrotated
    uint8_t footprintDepth; // cells along the second axis, unrotated
    uint8_t heightLevels;   // also the number of construction stages
    uint8_t variantKind;    // 0/1 one picture, 2 two by parity, 4 four
    uint8_t flags;          // kStructureFlag*
    uint8_t reserved0;
    int16_t textureSet;    // StructureTextureSet index or -1; written by Load
    int16_t singleTexture; // StructureTextureList index or -1
    int16_t spriteWidths[4];
    int16_t spriteHeights[4];
    float textureU[4];      // left edge of each variant's picture, fraction of the texture width
    float textureV[4];      // top edge, fraction of the texture height
    int16_t lightsOnMinute; // minute of the day (lit types), else 0
    int16_t lightsOffMinute;
    uint8_t fadeInMinutes;
    uint8_t fadeOutMinutes;
    int16_t reserved1;
};
static_assert(sizeof(StructureTypeRecord) == 100);
static_assert(offsetof(StructureTypeRecord, footprintWidth) == 34);
static_assert(offsetof(StructureTypeRecord, textureSet) == 40);
static_assert(offsetof(StructureTypeRecord, spriteWidths) == 44);
static_assert(offsetof(StructureTypeRecord, textureU) == 60);
static_assert(offsetof(StructureTypeRecord, lightsOnMinute) == 92);

// The 501 types, in type-number order. Load writes their textureSet fields.
extern StructureTypeRecord StructureTypeTable[kStructureTypeCount];

// A group of up to four textures (one per variant) and their night masks
// that draws the types of one (category, subtype). Names are without the
// "Graphics\" prefix and the ".tga" extension; a null second name means the
// textures are derived from the first name by the variant kind's letters.
struct StructureTextureSet {
    const char* textures[4];
    const char* masks[4]; // null when the set has no masks
    int32_t category;     // -1 on the terminator
    int32_t subtype;
    int32_t textureCount; // 4, 2 or other (one derived texture)
    int32_t sizeFlag;     // 1: the types' sprite sizes come from the loaded texture
    int32_t sizeModes[4]; // 3 sprite size, 1 width 512, 2 height 512, other 512 x 512
};
// 18 sets, then the terminator (category -1, null names).
extern const StructureTextureSet StructureTextureSetTable[kStructureTextureSetCount + 1];

// One single texture: its name (as above) and a number nothing reads.
struct StructureTextureListEntry {
    const char* name;
    int32_t tag;
};
// 134 names, then a null name.
extern const StructureTextureListEntry StructureTextureList[kStructureTextureListCount + 1];

// The pixel size of each installed picture: the single textures (same order
// as StructureTextureList) and the four textures of each set. The types'
// sprite sizes and texture coordinates are laid out for these sizes.
struct StructureTextureSize {
    int16_t width;
    int16_t height;
};
extern const StructureTextureSize StructureTextureListSizes[kStructureTextureListCount];
extern const StructureTextureSize StructureTextureSetSizes[kStructureTextureSetCount][4];

// One loaded texture (null texture when the load failed) and its size.
struct StructureTextureSlot {
    gpu::TexturePtr texture;
    gpux::ImageInfo info;
};

// What the map view needs to draw a type: the strip geometry (first fields)
// and the texture placement of each variant, filled by Load.
struct StructureSpriteRecord {
    std::vector<ScreenVertex> vertices; // columnCount * verticesPerColumn
    int32_t mode = 0;
    int32_t verticesPerColumn = 4;
    int32_t width = 1, depth = 1;
    int32_t heightLevels = 1;
    float spriteWidth = 0, spriteHeight = 0;
    int32_t primitivesPerColumn = 2;
    int32_t widthMinus1 = 0, depthMinus1 = 0;
    int32_t columnCount = 1;
    float horizontalOrigin = 0, verticalOrigin = 0;
    float textureU[4] = {};
    float textureV[4] = {};
    int32_t textureWidth[4] = {};
    int32_t textureHeight[4] = {};
    int32_t variantKind = 0;
    int32_t category = 0;
    int32_t subtype = 0;
};


// The night-light state of the lit structure anchored on one map column.
struct TimedStructureRecord {
    uint8_t state = 0;       // 0 off, 1 fading in, 2 on, 4 fading out
    uint8_t intensity = 255; // strength of the mask drawn
    uint8_t fadeInMinutes = 0;
    uint8_t fadeOutMinutes = 0;
    int16_t onMinute = 0;
    int16_t offMinute = 0;
    int16_t lastMinute = 0;
};
static_assert(sizeof(TimedStructureRecord) == 10);

// The texture loader the table uses: path (game path), image information
// out; returns the texture or null. The default tries the palette set's
// loader and then the plain loader of the engine's device.
using StructureTextureLoader = std::function<gpu::TexturePtr(const std::string& path, gpux::ImageInfo& info)>;

class CStructureTable {
public:
    CStructureTable();
    virtual ~CStructureTable();
    CStructureTable(const CStructureTable&) = delete;
    CStructureTable& operator=(const CStructureTable&) = delete;

    // Builds the index, loads every texture, builds the sprite records and
    // clears the timed block. Always 1 (a texture that fails leaves its slot
    // null), so callers need not read it.
    int Load();
    // Frees the timed block, the textures and the sprite records.
    void Release();

    // Lookups. All but GetHeightLevels require a (category, subtype) that has
    // a type.
    int GetHeightLevels(int category, int subtype) const; // 1 when there is no type
    int GetFootprintWidth(int category, int subtype, int rotation) const;
    int GetFootprintDepth(int category, int subtype, int rotation) const;
    int GetPartSizeX(int category, int subtype, int variant) const;
    int GetPartSizeY(int category, int subtype, int variant) const;
    int GetTextureWidth(int category, int subtype, int variant) const;
    int GetTextureHeight(int category, int subtype, int variant) const;
    // The texture to draw a variant with; side picks the mirrored picture of
    // a few track textures, mask = 1 the night mask. Null when none. A
    // reference (held while the table is unchanged): a map frame looks up
    // hundreds, and a copy changes reference counts each time.
    const gpu::TexturePtr& GetTexture(int category, int subtype, int variant, int side, int mask) const;

    // The same lookups under the names the transport drawing uses.
    int GetModel2(int category, int subtype, int variant) const { return GetTextureWidth(category, subtype, variant); }
    int GetModel(int category, int subtype, int variant) const { return GetTextureHeight(category, subtype, variant); }
    const gpu::TexturePtr& GetModelForRotation(int category, int subtype, int rotation, int side, int mask) const {
        return GetTexture(category, subtype, rotation, side, mask);
    }

    // Further accessors.
    uint16_t GetTypeNumber(int category, int subtype) const; // kNoStructureType when none (any inputs)
    const StructureTypeRecord* GetRecord(int category, int subtype) const;
    StructureSpriteRecord* GetSpriteRecord(int category, int subtype) const;
    bool HasSingleTexture(int category, int subtype) const;
    int GetVariantKind(int category, int subtype) const;
    int GetUnrotatedWidth(int category, int subtype) const;
    int GetUnrotatedDepth(int category, int subtype) const;
    int GetSingleTextureWidth(int category, int subtype) const;
    int GetSingleTextureHeight(int category, int subtype) const;
    float GetTextureU(int category, int subtype, int variant) const;
    float GetTextureV(int category, int subtype, int variant) const;
    int GetCategoryCount(int category) const; // 0 outside 0..44

    // The night-light record of a map column (y * 256 + x); null before Load
    // or outside the block.
    TimedStructureRecord* GetTimedRecord(int column);
    // Seeds / resets a column's record from a lit type (random draws from the
    // process-wide generator: on, fade-in, off, fade-out).
    void SeedTimedRecord(int column, int category, int subtype);
    void ResetTimedRecord(int column);

    // The loaded texture slot (k < texture set count: set k; then the single
    // textures) and entry, or null.
    const StructureTextureSlot* GetSlot(int slot, int entry) const;
    // The slot of a type's picture (its set's entry for the variant, else its
    // single texture), and of its single texture; null when it has none.
    const StructureTextureSlot* TypeSlot(int category, int subtype, int variant) const;
    const StructureTextureSlot* SingleSlot(int category, int subtype) const;

    // Tests and tools may replace the loader before Load.
    void SetTextureLoader(StructureTextureLoader loader);

    // Fields, in the table's order.
    StructureTypeRecord* typeTable = nullptr;
    std::unique_ptr<TimedStructureRecord[]> timedBlock;
    uint16_t typeIndex[kStructureCategoryCount][256];
    int32_t categoryCounts[kStructureCategoryCount];
    int32_t typeCount = 0;
    int32_t textureSetCount = 0;
    std::array<std::array<std::unique_ptr<StructureTextureSlot>, kStructureSlotEntries>, kStructureSlotCount>
        textureSlots;
    std::array<std::unique_ptr<StructureSpriteRecord>, kStructureSlotCount> spriteRecords;

private:
    const StructureTypeRecord& TypeOf(int category, int subtype) const;
    int SetEntry(const StructureTypeRecord& type, int variant) const;
    std::unique_ptr<StructureTextureSlot> LoadSlot(const std::string& path) const;
    // A texture to load into textureSlots[slot][entry].
    struct PendingTexture {
        int slot;
        int entry;
        std::string path;
    };
    // Fills the listed slots: the engine's loader takes the whole list at
    // once on worker threads; a replaced loader is called for each in order.
    void LoadSlots(std::span<const PendingTexture> pending);

    StructureTextureLoader loader_;
    bool usesEngineLoader_ = true;
};

// The texture path of a name: "Graphics\" + name + ".tga".
std::string StructureTexturePath(const char* name);
// The derived path of texture i of a set whose second name is null, by the
// variant kind of the set's type: kind 4 "a".."d", kind 2 "a","b","a","b",
// kind 1 "a", other kinds no letter.
std::string DerivedStructureTexturePath(const char* firstName, int variantKind, int textureIndex);
