#pragma once
// Static meshes shared by name with reference counts, over the texture
// cache. Models are found by base name, the scrambled container ("tkx")
// before the plain model file ("x"); the key is the whole path as requested,
// compared without letter case. A cached mesh keeps the scale of its first
// load. Each item draws its subsets with their materials and textures.
#include "platform/gpu/Gpu.h"
#include "platform/gpux/Mesh.h"

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CTextureCache;
class CTextureItem;

// Mesh options of cached meshes: vertex buffer managed, index buffer default.
inline constexpr uint32_t kCachedMeshOptions = gpux::kMeshVbManaged;
// The specular setting of a textured subset whose texture item has the
// specular flag.
inline constexpr float kTexturedSpecularPower = 20.0f;

// One shared static mesh.
class CMeshItem {
public:
    explicit CMeshItem(CTextureCache* textureCache);
    // Deleting an item releases what it holds, its subset textures through
    // the texture cache.
    virtual ~CMeshItem();
    CMeshItem(const CMeshItem&) = delete;
    CMeshItem& operator=(const CMeshItem&) = delete;

    // Lowers the count; at 0 or below frees everything and clears.
    virtual void Release();
    // Loads the model file: materials with ambient = diffuse, subset textures
    // from the texture folder, positions scaled when the scale is not 1, the
    // mesh in position + normal + one texture set, sorted by attribute.
    // 1 on success, 0 on failure (the item holds nothing then).
    [[nodiscard]] virtual int Load(
        std::string_view path, std::string_view textureFolder, uint8_t specularFlag, float scale);
    // Load with the path's folder as texture folder and specular flag 0.
    [[nodiscard]] virtual int LoadFromPath(std::string_view path, float scale);
    // Every subset with its own material and the given texture.
    virtual int DrawWithTexture(const gpu::Matrix& world, const gpu::TexturePtr& texture);
    // The given material (when not null) once, every subset with its own texture.
    virtual int DrawWithMaterial(const gpu::Matrix& world, const gpu::Material* material);
    // Every subset with its own material and texture.
    virtual int Draw(const gpu::Matrix& world);
    // Every subset with its own material; subset 0, when it has a texture,
    // with the given one (none when null) instead.
    virtual int DrawWithFirstTexture(const gpu::Matrix& world, const gpu::TexturePtr& texture);
    // Device taken again, everything null and empty, counts 0.
    virtual void Clear();

    int32_t refCount = 0;
    std::string name;
    CTextureCache* textureCache = nullptr;
    gpu::Device* device = nullptr;
    gpux::MeshPtr mesh;
    std::vector<gpu::Material> materials;
    std::vector<CTextureItem*> subsetTextures;
    uint32_t subsetCount = 0;
    std::vector<uint32_t> adjacency;

private:
    void FreeContents();
    enum class TextureChoice { Own, Given, GivenForFirst };
    int DrawSubsets(const gpu::Matrix& world, bool ownMaterials, TextureChoice choice, const gpu::TexturePtr& given);
};

class CMeshCache {
public:
    CMeshCache();
    virtual ~CMeshCache();
    CMeshCache(const CMeshCache&) = delete;
    CMeshCache& operator=(const CMeshCache&) = delete;

    // Takes the texture cache from the singleton table. 1 on success.
    [[nodiscard]] int Init();
    // The base name with ".tkx", then with ".x": the first that loads.
    CMeshItem* GetByBaseName(std::string_view baseName, float scale);
    // The base names in turn, each with ".tkx", then with ".x": the first
    // that loads. When none of these files is there as a regular file, one
    // warning names them all, the first time the cache is asked for them (a
    // file that is there but damaged is named by its reader).
    CMeshItem* GetByBaseNames(std::span<const std::string> baseNames, float scale);
    // The cached item of that path (whatever its scale), else a new one
    // loaded from the file; null when the file is missing or fails.
    CMeshItem* GetByPath(std::string_view path, float scale);
    // As GetByPath with an explicit texture folder and specular flag.
    CMeshItem* Get(std::string_view path, std::string_view textureFolder, uint8_t specularFlag, float scale);
    // Drops one reference (null ignored); at 0 the item leaves the cache and
    // is deleted.
    void Release(CMeshItem* item);
    // Deletes every item (before the texture cache goes).
    void Destroy();

    const std::vector<CMeshItem*>& Items() const { return items; }

    CTextureCache* textureCache = nullptr;

private:
    CMeshItem* Find(std::string_view path);
    std::vector<CMeshItem*> items;
    // The candidate lists already named as not found.
    std::set<std::string> reportedMissing;
};

// The texture path of a material's texture name under a model's folder, or
// false when the name is empty, absolute or climbs out ("..").
[[nodiscard]] bool ModelTexturePath(std::string_view folder, std::string_view textureName, std::string& out);
