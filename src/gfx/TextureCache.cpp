/*
 * Loads textures by path and shares each one among its users by reference count. Get scans the
 * items in order with SameCacheKey, then either adds a reference or loads a new item, which joins
 * the vector only after Load succeeds. Load needs a device behind SingletonTable.d3dDevice, so an
 * uncached texture requested before there is one gives null.
 */
#include "gfx/TextureCache.h"

#include "core/GamePaths.h"
#include "core/LifecycleTrace.h"
#include "core/SingletonTable.h"
#include "gfx/CacheItems.h"
#include "gfx/D3DDevice.h"
#include "platform/gpux/ImageFile.h"

#include <algorithm>

namespace {

// The leading character of a texture path that turns the specular setting off.
constexpr char kNoSpecularMark = '-';

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

} // namespace

bool SameCacheKey(std::string_view a, std::string_view b) {
    // The size test comes first because std::equal takes its length from a alone and would read
    // past a shorter b. Bytes outside A-Z must match exactly.
    return a.size() == b.size() &&
        std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

void CTextureItem::Release() {
    if (--refCount <= 0) Clear();
}

int CTextureItem::Load(std::string_view path, uint8_t specularFlag) {
    Clear();
    if (path.empty()) return 0;
    CD3DDevice* d3d = SingletonTable.d3dDevice;
    gpu::Device* device = d3d ? d3d->GetDevice() : nullptr;
    std::string native;
    if (!device || !ResolveGameFile(path, native)) return 0;
    gpu::TexturePtr loaded;
    if (gpu::Failed(gpux::CreateTextureFromFile(*device, native, gpux::TextureLoadOptions{}, loaded))) return 0;
    texture = std::move(loaded);
    // This first reference belongs to the caller that asked for the load, so Get does not raise
    // the count for a new item.
    refCount = 1;
    name = std::string(path);
    // With a flag of 1, "-a.png" gives 0 and "a.png" gives 1; a flag of 2 gives 0 for both.
    specular = (specularFlag == 1 && path.front() != kNoSpecularMark) ? 1 : 0;
    return 1;
}

void CTextureItem::Clear() {
    texture.reset();
    refCount = 0;
    specular = 0;
    name.clear();
}

CTextureCache::CTextureCache() { TraceLifecycle("+CTextureCache"); }

CTextureCache::~CTextureCache() {
    Destroy();
    TraceLifecycle("-CTextureCache");
}

CTextureItem* CTextureCache::Get(std::string_view name, uint8_t specularFlag) {
    // A hit leaves specularFlag unused: the item keeps the setting from its first load.
    for (CTextureItem* item : items)
        if (SameCacheKey(item->name, name)) {
            ++item->refCount;
            return item;
        }
    auto* item = new CTextureItem();
    if (!item->Load(name, specularFlag)) {
        delete item;
        return nullptr;
    }
    items.push_back(item);
    return item;
}

void CTextureCache::Release(CTextureItem* item) { ReleaseCacheItem(items, item); }

void CTextureCache::Destroy() { DeleteCacheItems(items); }
