#pragma once
// Textures shared by name with reference counts. Placeholder until the
// caches land: it holds nothing.
class CTextureCache {
public:
    CTextureCache();
    virtual ~CTextureCache();
    CTextureCache(const CTextureCache&) = delete;
    CTextureCache& operator=(const CTextureCache&) = delete;

    // Deletes every item.
    void Destroy();
};
