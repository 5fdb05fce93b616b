#pragma once
// Textures shared by name with reference counts. The name is the path as
// requested (a game path or an absolute one), compared without letter case;
// the first request loads the file with the loader's defaults (sides rounded
// up to powers of two, a full mip chain, the file's format, managed pool),
// later requests share the item. A release that brings the count to 0
// removes the item from the cache and deletes it.
#include "platform/gpu/Gpu.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One shared texture.
class CTextureItem {
public:
    CTextureItem() = default;
    virtual ~CTextureItem() = default;
    CTextureItem(const CTextureItem&) = delete;
    CTextureItem& operator=(const CTextureItem&) = delete;

    // Lowers the count; at 0 or below releases the texture and clears.
    virtual void Release();
    // Loads the texture file. The specular flag is kept when it is exactly 1
    // and the path does not begin with '-'. 1 on success, 0 (the item left
    // empty) on failure.
    [[nodiscard]] virtual int Load(std::string_view path, uint8_t specularFlag);
    // Texture null, count 0, flags 0, name empty.
    virtual void Clear();

    gpu::TexturePtr texture;
    int32_t refCount = 0;
    uint8_t specular = 0;
    std::string name;
};

class CTextureCache {
public:
    CTextureCache();
    virtual ~CTextureCache();
    CTextureCache(const CTextureCache&) = delete;
    CTextureCache& operator=(const CTextureCache&) = delete;

    // The item of that name with one more reference, loaded on the first
    // request; null when the file cannot be loaded (nothing is cached then).
    CTextureItem* Get(std::string_view name, uint8_t specularFlag);
    // Drops one reference of the item (null ignored); at 0 the item leaves
    // the cache and is deleted. An item not in the cache is deleted as well.
    void Release(CTextureItem* item);
    // Deletes every item whatever its count (engine shutdown).
    void Destroy();

    const std::vector<CTextureItem*>& Items() const { return items; }

private:
    std::vector<CTextureItem*> items;
};

// Whole-path comparison without ASCII letter case: the caches' key test.
bool SameCacheKey(std::string_view a, std::string_view b);
