/*
 * Turns the (category, subtype) pair of a map cell into a type record, its textures, its sprite
 * record and its night-light state. Load must run before the lookups can answer: it indexes the
 * global type table, lists the texture paths, has LoadSlots fill textureSlots, then builds one
 * sprite record per type from the results. Texture sets take the first slots and the single
 * textures follow, so a single texture is reached at textureSetCount plus its number. Lookups go
 * through GetTypeNumber, either directly or by way of TypeOf, which substitutes a neutral record
 * for an unknown pair. The table owns the slots, sprite records and timed block, so pointers and
 * references handed out last only until the next Load or Release.
 */
#include "world/StructureTable.h"
#include "world/StructureSprites.h"

#include "core/GamePaths.h"
#include "core/LifecycleTrace.h"
#include "core/Random.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/PaletteSet.h"
#include "platform/os/Log.h"
#include "platform/os/WorkPool.h"
#include "world/TypeClassification.h"

#include <cstdint>
#include <cstring>
#include <future>
#include <string>
#include <utility>
#include <vector>

namespace {


// The answer for a (category, subtype) that has no type: one cell, one
// level, no pictures. Lookups fall back to it rather than reading outside
// the table when a damaged cell names a pair the table lacks.
const StructureTypeRecord& MissingType() {
    // Built once, on first use. Both texture indices have to be -1 because 0 is a valid index:
    // left at zero, an unknown pair would be drawn with set 0.
    static const StructureTypeRecord missing = [] {
        StructureTypeRecord r{};
        r.footprintWidth = 1;
        r.footprintDepth = 1;
        r.heightLevels = 1;
        r.textureSet = -1;
        r.singleTexture = -1;
        return r;
    }();
    return missing;
}

// The % operator keeps the sign of its left operand, hence the second step: -1 gives -1, then 3,
// and stays 3, while 5 gives 1, then 5, then 1. The result is in 0..3 and can index the four-entry
// arrays directly.
int WrapVariant(int variant) { return ((variant % 4) + 4) % 4; }

// Each picture is loaded once, so a file the game cannot use is reported
// once; the structures it draws stay undrawn.
void ReportUnusableTexture(const std::string& path, gpu::Result result) {
    ReportTextureNotLoaded("structure", "structure texture", path, result);
}

// A picture whose name gives it a palette group becomes a palette texture
// that follows the season; null for the others, and when there is no
// palette set or it refuses the file.
gpu::TexturePtr LoadWithPaletteSet(const std::string& path, gpux::ImageInfo& info) {
    CPaletteSet* palettes = SingletonTable.paletteSet;
    return palettes ? palettes->LoadTexture(path, kPaletteKindStructure, &info) : nullptr;
}

// The default loader: the palette set first, then the engine device's
// loader in its alpha texture format (structure pictures are cut-outs),
// with the top level only: a structure picture is only ever drawn.
gpu::TexturePtr LoadWithEngineDevice(const std::string& path, gpux::ImageInfo& info) {
    if (gpu::TexturePtr texture = LoadWithPaletteSet(path, info)) return texture;
    gpu::Format format = gpu::Format::A8R8G8B8;
    if (const CD3DDevice* d3d = SingletonTable.d3dDevice) format = d3d->GetAlphaTextureFormat();
    gpu::TexturePtr texture;
    const gpu::Result result = LoadTexture(path, format, texture, &info, nullptr, TextureLevels::TopOnly);
    if (gpu::Failed(result)) {
        ReportUnusableTexture(path, result);
        // A picture without a texture reports size 0 x 0, whatever the failed load left in info.
        info = gpux::ImageInfo{};
        return nullptr;
    }
    return texture;
}

} // namespace

std::string StructureTexturePath(const char* name) {
    std::string path = "Graphics\\";
    path += name;
    path += ".tga";
    return path;
}

// The index is wrapped first, so out-of-range values still pick a letter. For name "x" and index
// 3, kind 4 gives "Graphics\xd.tga", kind 2 gives "Graphics\xb.tga", kind 1 gives
// "Graphics\xa.tga" and kind 0 gives "Graphics\x.tga".
std::string DerivedStructureTexturePath(const char* firstName, int variantKind, int textureIndex) {
    static const char kFour[4] = {'a', 'b', 'c', 'd'};
    static const char kTwo[4] = {'a', 'b', 'a', 'b'};
    std::string path = "Graphics\\";
    path += firstName;
    const int i = WrapVariant(textureIndex);
    if (variantKind == 4)
        path += kFour[i];
    else if (variantKind == 2)
        path += kTwo[i];
    else if (variantKind == 1)
        path += 'a';
    path += ".tga";
    return path;
}

CStructureTable::CStructureTable() : loader_(LoadWithEngineDevice), usesEngineLoader_(true) {
    TraceLifecycle("+CStructureTable");
    // Filling with 0xFF bytes makes each 16-bit entry 0xFFFF, which is kNoStructureType, so
    // lookups made before Load find no type.
    std::memset(typeIndex, 0xFF, sizeof typeIndex);
    std::memset(categoryCounts, 0, sizeof categoryCounts);
}

CStructureTable::~CStructureTable() {
    Release();
    TraceLifecycle("-CStructureTable");
}

void CStructureTable::SetTextureLoader(StructureTextureLoader loader) {
    // Tested before the next statement moves the loader away, since a moved-from function may no
    // longer tell whether it was set. Passing an empty loader restores the default one and with it
    // the batch path in LoadSlots.
    usesEngineLoader_ = !loader;
    loader_ = loader ? std::move(loader) : StructureTextureLoader(LoadWithEngineDevice);
}

// Returns a slot even when the load fails. A null slot therefore means that no picture was listed
// there, and a slot with a null texture means that its picture could not be loaded; in the second
// case the size is zero.
std::unique_ptr<StructureTextureSlot> CStructureTable::LoadSlot(const std::string& path) const {
    auto slot = std::make_unique<StructureTextureSlot>();
    slot->info = gpux::ImageInfo{};
    slot->texture = loader_(path, slot->info);
    if (!slot->texture) slot->info = gpux::ImageInfo{};
    return slot;
}

void CStructureTable::LoadSlots(std::span<const PendingTexture> pending) {
    const CD3DDevice* d3d = SingletonTable.d3dDevice;
    // The batch path needs the device, because LoadTextures belongs to it. A replaced loader, or
    // the default one without a device, runs here one picture at a time on the calling thread.
    if (!usesEngineLoader_ || !d3d) {
        for (const PendingTexture& p : pending) textureSlots[size_t(p.slot)][size_t(p.entry)] = LoadSlot(p.path);
        return;
    }
    // The palette set takes the pictures it files first: they are decoded
    // side by side on workers and filed in list order, as it registers
    // them. The rest go to the engine device's loader, in its alpha format,
    // with the files decoded on workers too. What lands in each slot is
    // what LoadSlot gives.
    os::WorkPool pool(os::WorkPool::WorkersForThisMachine());
    CPaletteSet* palettes = SingletonTable.paletteSet;
    std::vector<std::future<PreparedPaletteTexture>> prepared(pending.size());
    // Without a palette set the loop does nothing and each future stays invalid, which sends the
    // whole list to the device's loader below.
    for (size_t i = 0; i < pending.size() && palettes; ++i) {
        std::string native;
        // A skipped picture leaves its future invalid, and the next loop reads that as "not
        // prepared". A path that resolves to no file thus still reaches the device's loader, where
        // its failure is reported.
        if (!palettes->TakesPath(pending[i].path) || !ResolveGameFile(pending[i].path, native)) continue;
        // The task takes its own copy of the resolved path, because native goes out of scope at
        // the end of this iteration, possibly before a worker starts.
        prepared[i] = pool.Submit([palettes, native = std::move(native)] {
            // Each worker reads its files into memory of its own.
            thread_local std::vector<uint8_t> fileBytes;
            return palettes->PrepareTexture(native, kPaletteKindStructure, fileBytes);
        });
    }
    std::vector<TextureLoadRequest> requests;
    std::vector<size_t> plain;
    requests.reserve(pending.size());
    for (size_t i = 0; i < pending.size(); ++i) {
        auto slot = std::make_unique<StructureTextureSlot>();
        // get() waits for the worker, so filing runs on this thread in list order however the
        // workers finish. If the palette set returns null here, the picture falls through to the
        // plain requests, the same fallback LoadWithEngineDevice makes.
        if (prepared[i].valid()) slot->texture = palettes->FileTexture(pending[i].path, prepared[i].get(), &slot->info);
        if (slot->texture) {
            textureSlots[size_t(pending[i].slot)][size_t(pending[i].entry)] = std::move(slot);
            continue;
        }
        // plain and requests grow together: request k belongs to pending[plain[k]]. If only
        // picture 1 of four was filed, plain is {0, 2, 3} and result 1 goes to picture 2.
        plain.push_back(i);
        requests.push_back({pending[i].path, d3d->GetAlphaTextureFormat(), TextureLevels::TopOnly});
    }
    std::vector<TextureLoadResult> loaded = d3d->LoadTextures(requests, pool);
    for (size_t k = 0; k < plain.size(); ++k) {
        const PendingTexture& p = pending[plain[k]];
        auto slot = std::make_unique<StructureTextureSlot>();
        // Success alone is not enough; a null texture is also treated as a failure, and the slot
        // then keeps its empty info.
        if (gpu::Succeeded(loaded[k].result) && loaded[k].texture) {
            slot->texture = std::move(loaded[k].texture);
            slot->info = loaded[k].info;
        } else {
            // Reported here, in list order, as the one-by-one loader does.
            ReportUnusableTexture(p.path, loaded[k].result);
        }
        textureSlots[size_t(p.slot)][size_t(p.entry)] = std::move(slot);
    }
}

// The order of the steps matters. The index must exist before paths are derived, since the letters
// depend on the owning type's variantKind; the textures must be loaded before sizes are read from
// them; and the types' sprite sizes must be final before the sprite records copy them.
int CStructureTable::Load() {
    // 1. The table and the block of night lights.
    typeCount = kStructureTypeCount;
    // This points at the global array rather than a copy, so the textureSet and sprite size values
    // written below change the shared records themselves.
    typeTable = StructureTypeTable;
    timedBlock = std::make_unique<TimedStructureRecord[]>(kTimedStructureCount);

    // 2. The (category, subtype) index and the counts per category.
    std::memset(typeIndex, 0xFF, sizeof typeIndex);
    std::memset(categoryCounts, 0, sizeof categoryCounts);
    for (int n = 0; n < typeCount; ++n) {
        const StructureTypeRecord& type = typeTable[n];
        // Only the category needs a check: subtype is a byte and always fits the 256 columns.
        if (type.category >= kStructureCategoryCount) continue;
        // If two types share a pair, the later one wins the index entry, while the count below
        // includes both.
        typeIndex[type.category][type.subtype] = uint16_t(n);
        categoryCounts[type.category] += 1;
    }

    // 3. Empty slots and sprite records.
    for (auto& slot : textureSlots)
        for (auto& entry : slot) entry.reset();
    for (auto& record : spriteRecords) record.reset();

    // 4. and 5. The textures of the sets, then the single textures after
    // them: the paths are listed first and loaded together, so that the
    // files are decoded side by side; each lands in the slot it was listed
    // for.
    std::vector<PendingTexture> pending;
    int setCount = 0;
    // The bound takes in the terminator, whose category of -1 ends the loop. With 18 sets in front
    // of it, setCount ends at 18.
    for (; setCount < kStructureTextureSetCount + 1 && setCount < kStructureSlotCount; ++setCount) {
        const StructureTextureSet& set = StructureTextureSetTable[setCount];
        if (set.category == -1) break;
        // The set's pair is range-checked before it indexes the table. A set whose pair has no
        // type gets kind 0, so its derived names carry no letter.
        const uint16_t owner =
            (set.category >= 0 && set.category < kStructureCategoryCount && set.subtype >= 0 && set.subtype < 256)
            ? typeIndex[set.category][set.subtype]
            : kNoStructureType;
        const int kind = owner != kNoStructureType ? typeTable[owner].variantKind : 0;
        // Decided by the second picture name, but applied to the masks too: when it is null, mask
        // names are also built from the first mask name plus a letter.
        const bool derived = set.textures[1] == nullptr;
        // An empty string means there is nothing to load, and the callers then leave the slot
        // entry null. With derived names, even picture 0 gets its letter.
        auto path = [&](const char* const* names, int i) {
            if (names[0] == nullptr) return std::string();
            if (derived || names[i] == nullptr) return DerivedStructureTexturePath(names[0], kind, i);
            return StructureTexturePath(names[i]);
        };
        auto add = [&](int entry, std::string p) { pending.push_back({setCount, entry, std::move(p)}); };
        // Pictures fill entries 0..3 and masks 4..7. GetTexture relies on this distance of 4 when
        // it looks up a mask.
        if (set.textureCount == 4) {
            for (int i = 0; i < 4; ++i) {
                std::string p = path(set.textures, i);
                if (!p.empty()) add(i, std::move(p));
            }
            if (set.masks[0] != nullptr)
                for (int i = 0; i < 4; ++i) {
                    std::string p = path(set.masks, i);
                    if (!p.empty()) add(4 + i, std::move(p));
                }
        } else if (set.textureCount == 2) {
            for (int i = 0; i < 2; ++i) {
                if (set.textures[0] == nullptr) break;
                add(i,
                    set.textures[i] != nullptr ? StructureTexturePath(set.textures[i])
                                               : DerivedStructureTexturePath(set.textures[0], kind, i));
            }
        } else if (set.textures[0] != nullptr) {
            // The name goes through the derivation here as well, so a set owned by a type of kind
            // 1, 2 or 4 loads the name with "a" appended, and one of kind 0 loads the bare name.
            add(0, DerivedStructureTexturePath(set.textures[0], kind, 0));
        }
    }
    // Must be stored before any single texture is addressed, as it is the offset of their slots:
    // with 18 sets, single texture 5 lies in slot 23, entry 0.
    textureSetCount = setCount;
    for (int n = 0; n < kStructureTextureListCount + 1; ++n) {
        const char* name = StructureTextureList[n].name;
        if (name == nullptr) break;
        // Stops before the slot array would be overrun, should the two tables together ever
        // outgrow it.
        if (textureSetCount + n >= kStructureSlotCount) break;
        pending.push_back({textureSetCount + n, 0, StructureTexturePath(name)});
    }
    // Has to finish before the next loop, which reads picture sizes out of the filled slots.
    LoadSlots(pending);

    // Which types each set draws, and the sprite size of sets sized by their
    // first picture.
    for (int k = 0; k < setCount; ++k) {
        const StructureTextureSet& set = StructureTextureSetTable[k];
        const auto& slot = textureSlots[size_t(k)];
        for (int n = 0; n < typeCount; ++n) {
            StructureTypeRecord& type = typeTable[n];
            // Compares against the whole type table instead of using typeIndex, so types that
            // share a pair all receive the set.
            if (type.category != set.category || type.subtype != set.subtype) continue;
            type.textureSet = int16_t(k);
            // All four variants take the size of the first picture. If that picture was not listed
            // or failed to load, the sizes become 0, replacing the compiled-in values.
            if (set.sizeFlag == 1) {
                const StructureTextureSlot* first = slot[0].get();
                const int16_t w = first ? int16_t(first->info.width) : 0;
                const int16_t h = first ? int16_t(first->info.height) : 0;
                for (int v = 0; v < 4; ++v) {
                    type.spriteWidths[v] = w;
                    type.spriteHeights[v] = h;
                }
            }
        }
    }

    // 6. and 7. A sprite record per type: geometry, the placement of each
    // variant's picture and the size of the texture it lies in.
    for (int n = 0; n < typeCount && n < kStructureSlotCount; ++n) {
        const StructureTypeRecord& type = typeTable[n];
        auto record = std::make_unique<StructureSpriteRecord>();
        // A type with zero height levels is laid out as one level. The sprite size passed is that
        // of variant 0.
        CStructureSprites::InitRecord(*record, type.footprintWidth, type.footprintDepth, 0,
            type.heightLevels ? type.heightLevels : 1, float(type.spriteWidths[0]), float(type.spriteHeights[0]));
        record->category = type.category;
        record->subtype = type.subtype;
        // Copies, for each of the four variants, the position of its picture within the texture.
        for (int v = 0; v < 4; ++v) {
            const StructureTypeRecord* source = &type;
            int entry = v;
            if (type.variantKind == 0) {
                entry = 0;
                if (type.category == CategoryTrack) {
                    // A one-picture track piece has no turned pictures of its own; the turned
                    // piece is another track type, so its placement is borrowed. If the turned
                    // code names no type, source stays the piece itself.
                    const int turned = RotateTypeCode(type.subtype, v);
                    if (turned >= 0 && turned < 256 && typeIndex[CategoryTrack][turned] != kNoStructureType)
                        source = &typeTable[typeIndex[CategoryTrack][turned]];
                }
            }
            record->textureU[v] = source->textureU[entry];
            record->textureV[v] = source->textureV[entry];
        }
        // For set types the texture size follows from the set's size modes, not from the loaded
        // picture. If no set matches the pair, the sizes keep their initial 0.
        if (type.singleTexture < 0) {
            const StructureTextureSet* set = nullptr;
            for (int k = 0; k < textureSetCount; ++k)
                if (StructureTextureSetTable[k].category == type.category &&
                    StructureTextureSetTable[k].subtype == type.subtype) {
                    set = &StructureTextureSetTable[k];
                    break;
                }
            for (int v = 0; v < 4 && set; ++v) {
                int w = 512, h = 512;
                // Each mode replaces one or both of the 512 defaults. For a sprite of 128 x 96,
                // mode 1 gives 512 x 96, mode 2 gives 128 x 512, mode 3 gives 128 x 96 and the
                // rest give 512 x 512.
                switch (set->sizeModes[v]) {
                case 3:
                    w = type.spriteWidths[v];
                    h = type.spriteHeights[v];
                    break;
                case 1: h = type.spriteHeights[v]; break;
                case 2: w = type.spriteWidths[v]; break;
                default: break;
                }
                record->textureWidth[v] = w;
                record->textureHeight[v] = h;
            }
        } else {
            // Many types can share one single texture, so its real loaded size is needed to turn
            // the fractional textureU and textureV into pixels. It is 0 when the picture is absent
            // or failed.
            const StructureTextureSlot* slot = GetSlot(textureSetCount + type.singleTexture, 0);
            for (int v = 0; v < 4; ++v) {
                record->textureWidth[v] = slot ? int32_t(slot->info.width) : 0;
                record->textureHeight[v] = slot ? int32_t(slot->info.height) : 0;
            }
        }
        record->variantKind = type.variantKind;
        spriteRecords[size_t(n)] = std::move(record);
    }

    // 8. Every column's lights fresh (the constructor's values).
    for (int i = 0; i < kTimedStructureCount; ++i) timedBlock[size_t(i)] = TimedStructureRecord{};
    return 1;
}

// Leaves the type table, index and counts in place: type lookups such as GetFootprintWidth keep
// working, while textures, sprite records and timed records come back null. Calling it twice is
// harmless.
void CStructureTable::Release() {
    timedBlock.reset();
    for (auto& slot : textureSlots)
        for (auto& entry : slot) entry.reset();
    for (auto& record : spriteRecords) record.reset();
}

uint16_t CStructureTable::GetTypeNumber(int category, int subtype) const {
    if (category < 0 || category >= kStructureCategoryCount || subtype < 0 || subtype > 255) return kNoStructureType;
    const uint16_t n = typeIndex[category][subtype];
    // This one comparison also catches empty index entries, since 0xFFFF is above any type count
    // in use. Before Load, typeCount is 0 and nothing passes.
    if (typeTable == nullptr || n >= typeCount) return kNoStructureType;
    return n;
}

// Always yields a usable reference, so the accessors built on it need no null check: an unknown
// pair reads as a 1 x 1 footprint with no pictures. Use GetRecord where a missing type must be
// told apart.
const StructureTypeRecord& CStructureTable::TypeOf(int category, int subtype) const {
    const uint16_t n = GetTypeNumber(category, subtype);
    return n == kNoStructureType ? MissingType() : typeTable[n];
}

const StructureTypeRecord* CStructureTable::GetRecord(int category, int subtype) const {
    const uint16_t n = GetTypeNumber(category, subtype);
    return n == kNoStructureType ? nullptr : &typeTable[n];
}

StructureSpriteRecord* CStructureTable::GetSpriteRecord(int category, int subtype) const {
    const uint16_t n = GetTypeNumber(category, subtype);
    // The type number indexes spriteRecords directly, because Load builds them in type order. The
    // result is also null for a valid type after Release.
    return n == kNoStructureType ? nullptr : spriteRecords[n].get();
}

// Accepts any indices. A non-null result can still hold a null texture, so callers that draw must
// check both.
const StructureTextureSlot* CStructureTable::GetSlot(int slot, int entry) const {
    if (slot < 0 || slot >= kStructureSlotCount || entry < 0 || entry >= kStructureSlotEntries) return nullptr;
    return textureSlots[size_t(slot)][size_t(entry)].get();
}

int CStructureTable::GetHeightLevels(int category, int subtype) const {
    const uint16_t n = GetTypeNumber(category, subtype);
    return n == kNoStructureType ? 1 : typeTable[n].heightLevels;
}

// Odd rotations are quarter turns that swap the axes: a 2 x 3 type reads as 3 x 2 at rotation 1
// and as 2 x 3 again at rotation 2.
int CStructureTable::GetFootprintWidth(int category, int subtype, int rotation) const {
    const StructureTypeRecord& type = TypeOf(category, subtype);
    return (rotation & 1) ? type.footprintDepth : type.footprintWidth;
}

int CStructureTable::GetFootprintDepth(int category, int subtype, int rotation) const {
    const StructureTypeRecord& type = TypeOf(category, subtype);
    return (rotation & 1) ? type.footprintWidth : type.footprintDepth;
}

int CStructureTable::GetUnrotatedWidth(int category, int subtype) const {
    return TypeOf(category, subtype).footprintWidth;
}

int CStructureTable::GetUnrotatedDepth(int category, int subtype) const {
    return TypeOf(category, subtype).footprintDepth;
}

int CStructureTable::GetVariantKind(int category, int subtype) const { return TypeOf(category, subtype).variantKind; }

bool CStructureTable::HasSingleTexture(int category, int subtype) const {
    return TypeOf(category, subtype).singleTexture >= 0;
}

// The sprite-size entry of a variant: a set type with one picture always
// uses entry 0, with two pictures the variant's parity; a single-texture
// type keeps a size per variant.
int CStructureTable::SetEntry(const StructureTypeRecord& type, int variant) const {
    const int v = WrapVariant(variant);
    // A set takes precedence over a single texture, the same choice TypeSlot and GetTexture make.
    if (type.textureSet >= 0) {
        if (type.variantKind < 2) return 0;
        if (type.variantKind == 2) return v % 2;
        return v;
    }
    return type.singleTexture >= 0 ? v : 0;
}

int CStructureTable::GetPartSizeX(int category, int subtype, int variant) const {
    const StructureTypeRecord& type = TypeOf(category, subtype);
    return type.spriteWidths[SetEntry(type, variant)];
}

int CStructureTable::GetPartSizeY(int category, int subtype, int variant) const {
    const StructureTypeRecord& type = TypeOf(category, subtype);
    return type.spriteHeights[SetEntry(type, variant)];
}

const StructureTextureSlot* CStructureTable::TypeSlot(int category, int subtype, int variant) const {
    const StructureTypeRecord& type = TypeOf(category, subtype);
    // SetEntry yields 0..3, so this finds pictures and not the masks in entries 4..7.
    if (type.textureSet >= 0) return GetSlot(type.textureSet, SetEntry(type, variant));
    return SingleSlot(category, subtype);
}

const StructureTextureSlot* CStructureTable::SingleSlot(int category, int subtype) const {
    const StructureTypeRecord& type = TypeOf(category, subtype);
    return type.singleTexture >= 0 ? GetSlot(textureSetCount + type.singleTexture, 0) : nullptr;
}

int CStructureTable::GetTextureWidth(int category, int subtype, int variant) const {
    const StructureTextureSlot* slot = TypeSlot(category, subtype, variant);
    return slot ? int(slot->info.width) : 0;
}

int CStructureTable::GetTextureHeight(int category, int subtype, int variant) const {
    const StructureTextureSlot* slot = TypeSlot(category, subtype, variant);
    return slot ? int(slot->info.height) : 0;
}

int CStructureTable::GetSingleTextureWidth(int category, int subtype) const {
    const StructureTextureSlot* slot = SingleSlot(category, subtype);
    return slot ? int(slot->info.width) : 0;
}

int CStructureTable::GetSingleTextureHeight(int category, int subtype) const {
    const StructureTextureSlot* slot = SingleSlot(category, subtype);
    return slot ? int(slot->info.height) : 0;
}

const gpu::TexturePtr& CStructureTable::GetTexture(int category, int subtype, int variant, int side, int mask) const {
    // Gives the function something lasting to refer to when there is no texture; returning a
    // reference to a local null pointer would dangle.
    static const gpu::TexturePtr kNone;
    const StructureTypeRecord& type = TypeOf(category, subtype);
    const int v = WrapVariant(variant);
    const StructureTextureSlot* slot = nullptr;
    if (type.textureSet >= 0) {
        int entry = v;
        if (type.variantKind == 1)
            entry = 0;
        else if (type.variantKind == 2)
            entry = v % 2;
        // Moves from the picture to its mask: for kind 4, variant 2, entry 2 becomes 6. A set
        // without masks has no slot there, and the result is null.
        if (mask == 1) entry += 4;
        slot = GetSlot(type.textureSet, entry);
    } else if (type.singleTexture >= 0) {
        int n = type.singleTexture;
        // Ground and raised track of a few atlases: a raised piece (side 1
        // or more) takes the next texture; the last atlas has a sunken form
        // for a negative side.
        if ((n == 0 || n == 3 || n == 5 || n == 7) && side >= 1)
            n += 1;
        else if (n == 9 && side < 0)
            n = 10;
        // The mask of a single texture is the list entry right after its picture, so entries of
        // StructureTextureList cannot be reordered or inserted freely: texture 20 has its mask at
        // 21.
        if (mask == 1) n += 1;
        slot = GetSlot(textureSetCount + n, 0);
    }
    return slot ? slot->texture : kNone;
}

// Follows the rule Load uses for track: a one-picture piece takes the position of the type it
// becomes when turned. If the turned code has no type, TypeOf supplies the neutral record and the
// result is 0.
float CStructureTable::GetTextureU(int category, int subtype, int variant) const {
    const StructureTypeRecord& type = TypeOf(category, subtype);
    if (type.category == CategoryTrack && type.variantKind == 0)
        return TypeOf(CategoryTrack, RotateTypeCode(type.subtype, WrapVariant(variant))).textureU[0];
    return type.textureU[WrapVariant(variant)];
}

float CStructureTable::GetTextureV(int category, int subtype, int variant) const {
    const StructureTypeRecord& type = TypeOf(category, subtype);
    if (type.category == CategoryTrack && type.variantKind == 0)
        return TypeOf(CategoryTrack, RotateTypeCode(type.subtype, WrapVariant(variant))).textureV[0];
    return type.textureV[WrapVariant(variant)];
}

int CStructureTable::GetCategoryCount(int category) const {
    if (category < 0 || category >= kStructureCategoryCount) return 0;
    return categoryCounts[category];
}

TimedStructureRecord* CStructureTable::GetTimedRecord(int column) {
    if (!timedBlock || column < 0 || column >= kTimedStructureCount) return nullptr;
    // The pointer goes stale at the next Load, which allocates a new block, and at Release.
    return &timedBlock[size_t(column)];
}

void CStructureTable::SeedTimedRecord(int column, int category, int subtype) {
    TimedStructureRecord* record = GetTimedRecord(column);
    // An invalid column returns before any draw, so it does not advance the shared random
    // sequence.
    if (record == nullptr) return;
    // The kStructureFlagLit bit is not tested here; choosing a lit type is up to the caller.
    const StructureTypeRecord& type = TypeOf(category, subtype);
    // Four draws, in this order: on, fade-in, off, fade-out.
    record->onMinute = int16_t((type.lightsOnMinute + GameRandom() % 60) % 1440);
    // The draw spreads the fade so that neighbouring buildings of one type do not change together.
    // The sum is stored in a byte, so a base above 226 could wrap.
    record->fadeInMinutes = uint8_t(type.fadeInMinutes + GameRandom() % 30);
    // The remainder carries times over midnight: a base of 1380 with a draw of 100 gives 1480,
    // stored as minute 40 of the day.
    record->offMinute = int16_t((type.lightsOffMinute + GameRandom() % 120) % 1440);
    record->fadeOutMinutes = uint8_t(type.fadeOutMinutes + GameRandom() % 30);
    record->lastMinute = 0;
    record->intensity = 255;
    // The record starts in the off state whatever the time of day, with the intensity already at
    // full.
    record->state = 0;
}

void CStructureTable::ResetTimedRecord(int column) {
    if (TimedStructureRecord* record = GetTimedRecord(column)) *record = TimedStructureRecord{};
}
