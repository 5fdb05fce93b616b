#pragma once
// Meshes shared by name with reference counts, over the texture cache.
// Placeholder until the caches land: it holds nothing.
class CTextureCache;

class CMeshCache {
public:
    CMeshCache();
    virtual ~CMeshCache();
    CMeshCache(const CMeshCache&) = delete;
    CMeshCache& operator=(const CMeshCache&) = delete;

    // Takes the texture cache from the singleton table. 1 on success.
    int Init();
    // Deletes every item (before the texture cache goes).
    void Destroy();

    CTextureCache* textureCache = nullptr;
};
