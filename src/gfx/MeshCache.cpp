/*
 * Loads static meshes from model files, hands them out by path with a reference count, and draws
 * them subset by subset. A lookup first searches the cached items; only when none matches does it
 * check that the file exists, build a new item and let it load, and a failed load leaves the list
 * as it was. Each item takes the texture cache pointer at creation and gives its subset textures
 * back through it, so the texture cache has to outlive the items. Loading prepares everything in
 * local variables and moves it into the item at the end.
 */
#include "gfx/MeshCache.h"

#include "core/GamePaths.h"
#include "core/LifecycleTrace.h"
#include "core/SingletonTable.h"
#include "gfx/CacheItems.h"
#include "gfx/D3DDevice.h"
#include "gfx/ModelContainer.h"
#include "gfx/TextureCache.h"
#include "platform/os/Log.h"
#include "platform/os/Path.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr gpu::ColorValue kWhiteSpecular{1, 1, 1, 1};
constexpr gpu::ColorValue kNoSpecular{0, 0, 0, 0};

gpu::Device* EngineDevice() {
    CD3DDevice* d3d = SingletonTable.d3dDevice;
    return d3d ? d3d->GetDevice() : nullptr;
}

} // namespace

// Joins folder and name without adding a separator, so the folder has to end in one: "Models\" and
// "wood.tga" give "Models\wood.tga". On false, `out` is left untouched.
bool ModelTexturePath(std::string_view folder, std::string_view textureName, std::string& out) {
    if (textureName.empty() || os::IsAbsolutePath(textureName)) return false;
    // A drive letter makes the name absolute the way the files were written.
    if (textureName.size() >= 2 && textureName[1] == ':') return false;
    // The parts themselves are not used; splitting serves only to refuse names that do not form a
    // path below the folder.
    std::vector<std::string> parts;
    if (!os::SplitPath(textureName, parts) || parts.empty()) return false;
    out = std::string(folder);
    out.append(textureName);
    return true;
}

CMeshItem::CMeshItem(CTextureCache* cache) : textureCache(cache), device(EngineDevice()) {}

CMeshItem::~CMeshItem() { FreeContents(); }

// Textures go back before the list is cleared, since the list holds the only record of which
// references this item took. The texture cache pointer stays, so Load can fill the item again.
void CMeshItem::FreeContents() {
    if (textureCache)
        for (CTextureItem* texture : subsetTextures) textureCache->Release(texture);
    subsetTextures.clear();
    materials.clear();
    adjacency.clear();
    mesh.reset();
}

// The item is emptied here but not deleted. FreeContents has to run before Clear, which drops the
// texture cache pointer needed to return the textures.
void CMeshItem::Release() {
    if (--refCount > 0) return;
    FreeContents();
    Clear();
}

int CMeshItem::Load(std::string_view path, std::string_view textureFolder, uint8_t specularFlag, float scale) {
    // A loaded item lets go of its mesh first (whatever its count).
    if (mesh) {
        FreeContents();
        refCount = 0;
        name.clear();
    }
    if (!device) return 0;
    gpux::MeshPtr loaded;
    std::vector<uint32_t> loadedAdjacency;
    std::vector<gpux::ExtendedMaterial> fileMaterials;
    uint32_t count = 0;
    if (gpu::Failed(
            LoadMeshFile(path, kCachedMeshOptions, *device, &loadedAdjacency, &fileMaterials, nullptr, &count, loaded)))
        return 0;

    // Scales before the clone and the sort, so both copies carry the scaled positions. Each vertex
    // starts with its position: at scale 0.5, (2, 4, 6) becomes (1, 2, 3), and the other vertex
    // data stays as it is.
    if (scale != 1.0f) {
        // The loader gives a mesh with vertices, so the stride is defined.
        const uint32_t stride = loaded->VertexBufferSize() / loaded->GetNumVertices();
        uint8_t* bytes = nullptr;
        if (gpu::Failed(loaded->LockVertexBuffer(bytes))) return 0;
        for (uint32_t v = 0; v < loaded->GetNumVertices(); ++v) {
            float p[3];
            // Copied through a local array because the byte buffer promises no float alignment for
            // an arbitrary stride.
            std::memcpy(p, bytes + size_t(v) * stride, sizeof p);
            for (float& c : p) c *= scale;
            std::memcpy(bytes + size_t(v) * stride, p, sizeof p);
        }
        (void)loaded->UnlockVertexBuffer(); // the lock above succeeded
    }

    std::vector<gpu::Material> subsetMaterials(count);
    std::vector<CTextureItem*> textures(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        gpu::Material& m = subsetMaterials[i];
        m = fileMaterials[i].material;
        m.ambient = m.diffuse;
        std::string texturePath;
        if (textureCache && ModelTexturePath(textureFolder, fileMaterials[i].textureFilename, texturePath))
            textures[i] = textureCache->Get(texturePath, specularFlag);
        // The flag of the shared texture item decides, not the argument of this call. Flag 1 gives
        // power 20 and white specular, another value gives power 0 and none; a subset without a
        // texture keeps what the file said.
        if (textures[i]) {
            const bool shiny = textures[i]->specular == 1;
            m.power = shiny ? kTexturedSpecularPower : 0.0f;
            m.specular = shiny ? kWhiteSpecular : kNoSpecular;
        }
    }
    // From here on this call holds texture references that are not yet in the item, so each
    // failing exit must return them.
    const auto giveBack = [&] {
        if (textureCache)
            for (CTextureItem* t : textures) textureCache->Release(t);
        return 0;
    };
    if (loaded->GetFVF() != gpux::kFvfPositionNormalTex1) {
        gpux::MeshPtr clone;
        if (gpu::Failed(loaded->CloneMeshFVF(loaded->GetOptions(), gpux::kFvfPositionNormalTex1, clone)))
            return giveBack();
        loaded = std::move(clone);
    }
    // Sorting by attribute puts the faces of each subset together, which suits drawing by subset
    // index.
    gpux::MeshPtr sorted;
    if (gpu::Failed(loaded->Optimize(gpux::kMeshOptAttrSort, sorted))) return giveBack();

    // Nothing below can fail by a result code, so the item takes the mesh, materials and textures
    // together. The materials and textures must keep `subsetCount` entries each, as drawing
    // indexes both by subset.
    mesh = std::move(sorted);
    materials = std::move(subsetMaterials);
    subsetTextures = std::move(textures);
    subsetCount = count;
    adjacency = std::move(loadedAdjacency);
    // The loader becomes the first holder: a new item goes from 0 to 1.
    ++refCount;
    name = std::string(path);
    return 1;
}

int CMeshItem::LoadFromPath(std::string_view path, float scale) { return Load(path, os::FolderPart(path), 0, scale); }

int CMeshItem::DrawSubsets(
    const gpu::Matrix& world, bool ownMaterials, TextureChoice choice, const gpu::TexturePtr& given) {
    // An item without a mesh draws nothing and still returns 1.
    if (!device || !mesh) return 1;
    // State calls on a valid device take valid values; the draws report
    // nothing to the owners, who draw between their own state setup.
    (void)device->SetTransform(gpu::kTsWorld, world);
    for (uint32_t i = 0; i < subsetCount; ++i) {
        if (ownMaterials) (void)device->SetMaterial(materials[i]);
        gpu::TexturePtr texture = subsetTextures[i] ? subsetTextures[i]->texture : nullptr;
        // GivenForFirst replaces the texture of subset 0 only if that subset has one; Given
        // replaces it on every subset, even with null.
        if (choice == TextureChoice::Given || (choice == TextureChoice::GivenForFirst && i == 0 && texture))
            texture = given;
        (void)device->SetTexture(0, texture);
        (void)mesh->DrawSubset(*device, i);
    }
    (void)device->SetTexture(0, nullptr);
    return 1;
}

int CMeshItem::DrawWithTexture(const gpu::Matrix& world, const gpu::TexturePtr& texture) {
    return DrawSubsets(world, true, TextureChoice::Given, texture);
}

int CMeshItem::DrawWithMaterial(const gpu::Matrix& world, const gpu::Material* material) {
    // Set once before the loop, which then leaves materials alone. With null, the subsets are
    // drawn with whatever material the device already has.
    if (device && mesh && material) (void)device->SetMaterial(*material);
    return DrawSubsets(world, false, TextureChoice::Own, nullptr);
}

int CMeshItem::Draw(const gpu::Matrix& world) { return DrawSubsets(world, true, TextureChoice::Own, nullptr); }

int CMeshItem::DrawWithFirstTexture(const gpu::Matrix& world, const gpu::TexturePtr& texture) {
    return DrawSubsets(world, true, TextureChoice::GivenForFirst, texture);
}

void CMeshItem::Clear() {
    device = EngineDevice();
    mesh.reset();
    materials.clear();
    subsetTextures.clear();
    adjacency.clear();
    subsetCount = 0;
    refCount = 0;
    name.clear();
    textureCache = nullptr;
}

CMeshCache::CMeshCache() { TraceLifecycle("+CMeshCache"); }

CMeshCache::~CMeshCache() {
    Destroy();
    TraceLifecycle("-CMeshCache");
}

// Has to run once the singleton table holds the texture cache and before the first lookup, because
// items copy this pointer when created; with null their subsets load without textures.
int CMeshCache::Init() {
    textureCache = SingletonTable.textureCache;
    items.clear();
    return 1;
}

namespace {

bool ModelFileExists(std::string_view path) {
    std::string native;
    return ResolveGameFile(path, native) && os::FileExists(native);
}

} // namespace

CMeshItem* CMeshCache::GetByBaseName(std::string_view baseName, float scale) {
    const std::string name(baseName);
    return GetByBaseNames(std::span(&name, 1), scale);
}

CMeshItem* CMeshCache::GetByBaseNames(std::span<const std::string> baseNames, float scale) {
    bool anyFile = false;
    std::string tried;
    for (const std::string& baseName : baseNames)
        for (const char* extension : kModelFileExtensions) {
            const std::string path = baseName + '.' + extension;
            if (CMeshItem* item = GetByPath(path, scale)) return item;
            // Kept apart from the load result: a file that exists but fails to load must not be
            // reported as missing.
            anyFile = anyFile || ModelFileExists(path);
            tried += tried.empty() ? path : " or " + path;
        }
    // The joined list is the key, so base names "a" and "b" warn once as "a.tkx or a.x or b.tkx or
    // b.x", while asking for "a" alone later is a new list and warns again.
    if (!anyFile && reportedMissing.insert(tried).second)
        KV_LOG_WARN("model", "model file %s not found (missing or not a regular file)", tried.c_str());
    return nullptr;
}

// A hit already counts as a new reference, so callers must not raise the count themselves and owe
// one Release for it.
CMeshItem* CMeshCache::Find(std::string_view path) {
    for (CMeshItem* item : items)
        if (SameCacheKey(item->name, path)) {
            ++item->refCount;
            return item;
        }
    return nullptr;
}

CMeshItem* CMeshCache::GetByPath(std::string_view path, float scale) {
    if (CMeshItem* item = Find(path)) return item;
    // Checked before loading so that a missing file returns quietly, without the warning the file
    // reader would log.
    if (!ModelFileExists(path)) return nullptr;
    auto* item = new CMeshItem(textureCache);
    if (!item->LoadFromPath(path, scale)) {
        delete item;
        return nullptr;
    }
    items.push_back(item);
    return item;
}

// Only the path is compared: a cached item comes back with the texture folder, specular flag and
// scale of its first load, even if this call passes others.
CMeshItem* CMeshCache::Get(std::string_view path, std::string_view textureFolder, uint8_t specularFlag, float scale) {
    if (CMeshItem* item = Find(path)) return item;
    if (!ModelFileExists(path)) return nullptr;
    auto* item = new CMeshItem(textureCache);
    if (!item->Load(path, textureFolder, specularFlag, scale)) {
        delete item;
        return nullptr;
    }
    items.push_back(item);
    return item;
}

void CMeshCache::Release(CMeshItem* item) { ReleaseCacheItem(items, item); }

void CMeshCache::Destroy() {
    // Deletes items whatever their count, so pointers still held elsewhere are no longer valid
    // afterwards.
    DeleteCacheItems(items);
    textureCache = nullptr;
}
