/*
 * Loads a model's frame tree, meshes, animation and skinning effect, and draws it with bones
 * blended through the device's world matrices. During a load the library calls back the allocator,
 * which builds the containers and has the owner split skinned meshes into groups by bones;
 * afterwards the bones are tied to frames by name. A render advances the animation, recomputes the
 * frames' combined matrices and then draws, in that order, because skinned meshes read those
 * matrices through pointers. The pointers lead into the frames themselves, so the tree is built
 * and destroyed as a whole.
 */
#include "gfx/SkinMesh.h"

#include "core/GamePaths.h"
#include "core/SingletonTable.h"
#include "gfx/MeshCache.h"
#include "gfx/ModelContainer.h"
#include "gfx/TextureCache.h"
#include "platform/os/FileBytes.h"
#include "platform/os/Log.h"
#include "platform/os/Path.h"

#include <algorithm>
#include <cstring>

namespace {

// A material for meshes that name none.
constexpr gpu::ColorValue kDefaultDiffuse{0.5f, 0.5f, 0.5f, 0.0f};
// Vertex-shader registers the light and the transposed view-projection go to.
constexpr uint32_t kLightRegister = 1;
// Four registers from 2 on hold the matrix, so it takes 2 to 5, directly after the light in 1.
constexpr uint32_t kViewProjectionRegister = 2;
constexpr uint32_t kMatrixRegisters = 4;
// VERTEXBLEND off.
constexpr uint32_t kVertexBlendDisabled = 0;

// Index 0 is the ordinary world matrix, which unskinned meshes also use.
uint32_t WorldMatrixSlot(uint32_t index) { return gpu::kTsWorld + index; }

// Row i of the result is column i of the input, so an upload of four registers puts one column of
// the matrix in each.
gpu::Matrix Transposed(const gpu::Matrix& m) {
    gpu::Matrix t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) t.m[i][j] = m.m[j][i];
    return t;
}

// The index of the last used influence of a group (−1: none).
int HighestInfluence(const gpux::BoneCombination& group) {
    // The test comes before the decrement, so the unsigned index never wraps and an empty list
    // gives −1. Unused slots below the last used one still count: with ids {5, none, 9, none} the
    // result is 2, not 1.
    for (size_t i = group.boneIds.size(); i-- > 0;)
        if (group.boneIds[i] != gpux::kNoBone) return int(i);
    return -1;
}

} // namespace

// The tree must consist of SkinFrame objects, since the drawing and bone code casts each frame
// down to that type without a check.
gpu::Result SkinMeshAllocator::CreateFrame(std::string_view name, gpux::Frame*& out) {
    auto* frame = new SkinFrame();
    frame->name = std::string(name);
    out = frame;
    return gpu::kOk;
}

// Builds a container from the loader's mesh: scales the positions, adds normals if there are none,
// takes the materials and textures, and for a skinned mesh goes on to GenerateSkinnedMesh. The
// owner's scale, folder and device capabilities must be set before the loader runs, as they are
// read here. The out pointer is written only on success.
gpu::Result SkinMeshAllocator::CreateMeshContainer(std::string_view name, const gpux::MeshData& meshData,
    const gpux::ExtendedMaterial* materials, const gpux::EffectInstance* effects, uint32_t numMaterials,
    const uint32_t* adjacency, const gpux::SkinInfoPtr& skinInfo, gpux::MeshContainer*& out) {
    (void)effects;
    const gpux::MeshPtr& given = meshData.mesh;
    // The clone below extends the mesh's FVF code, so a mesh without one is refused before
    // anything is allocated.
    if (!given || given->GetFVF() == 0) return gpu::kErrInvalidCall;
    auto* container = new SkinMeshContainer();
    // From here on an error must go through this helper, which destroys the half-built container
    // and gives its textures back to the cache.
    const auto fail = [&](gpu::Result r) {
        (void)DestroyMeshContainer(container); // the build's error is the one to report
        return r;
    };

    // Scaling happens in the loader's mesh before the clone below, so the mesh kept has scaled
    // positions whether or not it is cloned.
    if (owner_.vertexScale != 1.0f) {
        // The loader gives meshes with vertices, so the stride is defined.
        const uint32_t stride = given->VertexBufferSize() / given->GetNumVertices();
        uint8_t* bytes = nullptr;
        if (const gpu::Result r = given->LockVertexBuffer(bytes); gpu::Failed(r)) return fail(r);
        for (uint32_t v = 0; v < given->GetNumVertices(); ++v) {
            float p[3];
            // The position is the first 12 bytes of a vertex; with a stride of 32, vertex 2 starts
            // at byte 64. Copying out and back avoids treating raw bytes as floats in place.
            std::memcpy(p, bytes + size_t(v) * stride, sizeof p);
            for (float& c : p) c *= owner_.vertexScale;
            std::memcpy(bytes + size_t(v) * stride, p, sizeof p);
        }
        (void)given->UnlockVertexBuffer(); // the lock above succeeded
    }

    container->name = std::string(name);
    if (given->Layout().normal < 0) {
        gpux::MeshPtr withNormals;
        if (const gpu::Result r =
                given->CloneMeshFVF(given->GetOptions(), given->GetFVF() | gpu::kFvfNormal, withNormals);
            gpu::Failed(r))
            return fail(r);
        if (const gpu::Result r = gpux::ComputeNormals(*withNormals); gpu::Failed(r)) return fail(r);
        container->meshData.mesh = std::move(withNormals);
    } else {
        container->meshData.mesh = given;
    }
    const gpux::Mesh& mesh = *container->meshData.mesh;

    // There is at least one material slot, so the default below has a place and an unskinned mesh
    // without materials still draws its subset 0.
    container->numMaterials = std::max<uint32_t>(1, numMaterials);
    container->materials.resize(container->numMaterials);
    container->textures.assign(container->numMaterials, nullptr);
    // Three entries per face, one for each edge: 100 faces give 300.
    if (adjacency) container->adjacency.assign(adjacency, adjacency + size_t(mesh.GetNumFaces()) * 3);

    if (numMaterials && materials) {
        CTextureCache* cache = SingletonTable.textureCache;
        for (uint32_t i = 0; i < numMaterials; ++i) {
            container->materials[i] = materials[i];
            // The path starts empty for each material. A texture that cannot be resolved stays
            // null, and the mesh is then drawn with no texture set.
            std::string path;
            if (cache && ModelTexturePath(owner_.folder, materials[i].textureFilename, path))
                container->textures[i] = cache->Get(path, 0);
            container->materials[i].textureFilename.clear();
        }
    } else {
        gpu::Material& m = container->materials[0].material;
        m = gpu::Material{};
        m.diffuse = kDefaultDiffuse;
        m.specular = kDefaultDiffuse;
    }

    if (skinInfo) {
        container->skinInfo = skinInfo;
        // The unblended mesh is kept because GenerateSkinnedMesh replaces the drawn mesh and needs
        // this one as its input each time it runs.
        container->sourceMesh = container->meshData.mesh;
        for (uint32_t b = 0; b < skinInfo->GetNumBones(); ++b)
            container->boneOffsets.push_back(skinInfo->GetBoneOffsetMatrix(b));
        if (const gpu::Result r = owner_.GenerateSkinnedMesh(*container); gpu::Failed(r)) return fail(r);
    }
    out = container;
    return gpu::kOk;
}

gpu::Result SkinMeshAllocator::DestroyFrame(gpux::Frame* frame) {
    delete static_cast<SkinFrame*>(frame);
    return gpu::kOk;
}

// Textures belong to the cache and are handed back, while the container itself is deleted. The
// cache must therefore outlive the models for its counts to be settled.
gpu::Result SkinMeshAllocator::DestroyMeshContainer(gpux::MeshContainer* base) {
    auto* container = static_cast<SkinMeshContainer*>(base);
    if (CTextureCache* cache = SingletonTable.textureCache)
        for (CTextureItem* texture : container->textures) cache->Release(texture);
    delete container;
    return gpu::kOk;
}

CSkinMesh::CSkinMesh(gpu::Device* d) : device(d) {}

CSkinMesh::~CSkinMesh() { Release(); }

// The first extension whose file exists decides: if that file then fails to load, its error is
// returned and the next extension is not tried.
gpu::Result CSkinMesh::LoadByName(std::string_view baseName, float scale) {
    for (const char* extension : kModelFileExtensions) {
        std::string path(baseName);
        path += '.';
        path += extension;
        std::string native;
        if (ResolveGameFile(path, native) && os::FileExists(native)) return Load(path, scale);
    }
    static_assert(std::size(kModelFileExtensions) == 2, "the line below names both files");
    const std::string base(baseName);
    KV_LOG_WARN("model", "model file %s.%s or %s.%s not found", base.c_str(), kModelFileExtensions[0], base.c_str(),
        kModelFileExtensions[1]);
    return gpu::kErrInvalidCall;
}

gpu::Result CSkinMesh::Load(std::string_view path, float scale) {
    // A load that fails part-way leaves the object empty, as before it.
    const gpu::Result result = LoadParts(path, scale);
    if (gpu::Failed(result)) Release();
    return result;
}

gpu::Result CSkinMesh::LoadParts(std::string_view path, float scale) {
    Release();
    if (!device) return gpu::kErrInvalidCall;
    // Capabilities, scale and folder come before the hierarchy is loaded, because the allocator
    // reads them while the loader is still running.
    caps = gpu::Adapter::Get().GetDeviceCaps(gpu::DeviceType::Hal);
    vertexScale = scale;
    folder = std::string(os::FolderPart(path));

    SkinMeshAllocator allocate(*this);
    gpux::Frame* root = nullptr;
    if (const gpu::Result r =
            LoadMeshHierarchyFile(path, gpux::kMeshManaged, *device, allocate, nullptr, root, &animation);
        gpu::Failed(r))
        return r;
    // The root must be stored before the bones are set up, as they are searched for from it. It
    // also lets Release destroy the tree if a later step fails.
    rootFrame = static_cast<SkinFrame*>(root);
    if (const gpu::Result r = SetUpBoneMatrices(rootFrame); gpu::Failed(r)) return r;
    if (const gpu::Result r = gpux::FrameCalculateBoundingSphere(rootFrame, sphereCentre, sphereRadius); gpu::Failed(r))
        return r;

    std::string native;
    std::vector<uint8_t> bytes;
    // This value stands when the path cannot be resolved, so the warning below covers that case
    // too.
    os::FileReadResult read = os::FileReadResult::NotFound;
    if (ResolveGameFile(kSkinMeshEffectPath, native)) read = os::ReadRegularFile(native, kMaxEffectFileBytes, bytes);
    if (read != os::FileReadResult::Ok) {
        KV_LOG_WARN("model", "skinning effect %s %s", kSkinMeshEffectPath, os::DescribeFileRead(read));
        return gpu::kErrInvalidCall;
    }
    const gpu::Result created = gpux::CreateEffect(*device, bytes, effect);
    if (gpu::Failed(created)) {
        const std::string problem = gpux::EffectSourceProblem(bytes);
        KV_LOG_WARN("model", "skinning effect %s is damaged: %s", kSkinMeshEffectPath,
            problem.empty() ? "the effect cannot be made from it" : problem.c_str());
    }
    return created;
}

// Stores for each bone the address of its frame's combined matrix, so later poses are seen without
// another search. The addresses hold as long as the frame tree does.
gpu::Result CSkinMesh::SetUpBoneMatrices(gpux::Frame* frame) {
    for (; frame; frame = frame->sibling) {
        for (gpux::MeshContainer* base = frame->meshContainer; base; base = base->next) {
            auto* container = static_cast<SkinMeshContainer*>(base);
            if (!container->skinInfo) continue;
            container->boneMatrices.assign(container->skinInfo->GetNumBones(), nullptr);
            for (uint32_t b = 0; b < container->skinInfo->GetNumBones(); ++b) {
                // The search starts at the root and not at the current frame, because a bone may
                // lie in another branch than the mesh it moves.
                auto* bone = static_cast<SkinFrame*>(gpux::FrameFind(rootFrame, container->skinInfo->GetBoneName(b)));
                if (!bone) return kErrBoneWithoutFrame;
                container->boneMatrices[b] = &bone->combined;
            }
        }
        if (const gpu::Result r = SetUpBoneMatrices(frame->firstChild); gpu::Failed(r)) return r;
    }
    return gpu::kOk;
}

// Converts the source mesh into one blended by bone groups and finds which groups exceed the
// device's blend matrices. It can be repeated for the same container; after a failure the
// container has no drawn mesh and DrawContainer skips it.
gpu::Result CSkinMesh::GenerateSkinnedMesh(SkinMeshContainer& container) {
    container.meshData.mesh.reset();
    container.boneCombinations.clear();
    if (skinningMethod != kSkinningNonIndexed) return gpu::kErrInvalidCall;
    gpux::MeshPtr blended;
    uint32_t influences = 0;
    if (const gpu::Result r = container.skinInfo->ConvertToBlendedMesh(*container.sourceMesh,
            uint32_t(gpux::kMeshManaged) | gpux::kMeshOptVertexCache, influences, container.boneCombinations, blended);
        gpu::Failed(r))
        return r;
    container.maxInfluences = influences;
    container.numAttributeGroups = uint32_t(container.boneCombinations.size());
    container.useSoftwareVP = false;
    // Equal to the number of groups, this means that no group needs software processing.
    container.firstSoftwareGroup = container.numAttributeGroups;
    // Finds the first group with too many bones. With a limit of 4 and groups using 2, 3, 5 and 4
    // bones, the first software group is 2; group 3 fits again, so drawing still tests each group
    // from there on.
    for (uint32_t g = 0; g < container.numAttributeGroups; ++g) {
        const auto& ids = container.boneCombinations[g].boneIds;
        const uint32_t used =
            uint32_t(std::count_if(ids.begin(), ids.end(), [](uint32_t id) { return id != gpux::kNoBone; }));
        if (used > caps.maxVertexBlendMatrices) {
            container.firstSoftwareGroup = g;
            container.useSoftwareVP = true;
            break;
        }
    }
    // The groups share one mesh, so a single oversized group makes the whole mesh be cloned with
    // the software option.
    if (container.useSoftwareVP) {
        gpux::MeshPtr software;
        if (const gpu::Result r = blended->CloneMeshFVF(
                blended->GetOptions() | gpux::kMeshSoftwareProcessing, blended->GetFVF(), software);
            gpu::Failed(r))
            return r;
        blended = std::move(software);
    }
    container.meshData.mesh = std::move(blended);
    return gpu::kOk;
}

// Rebuilds the skinned meshes of a loaded model, and with no model just keeps the method. After
// the first error the walk goes on but converts nothing more, so that error is returned.
gpu::Result CSkinMesh::SetSkinningMethod(int method) {
    if (method != kSkinningNonIndexed) return gpu::kErrInvalidCall;
    skinningMethod = method;
    gpu::Result result = gpu::kOk;
    const auto regenerate = [&](auto&& self, gpux::Frame* frame) -> void {
        for (; frame; frame = frame->sibling) {
            for (gpux::MeshContainer* c = frame->meshContainer; c; c = c->next) {
                auto* container = static_cast<SkinMeshContainer*>(c);
                if (container->skinInfo && gpu::Succeeded(result)) result = GenerateSkinnedMesh(*container);
            }
            self(self, frame->firstChild);
        }
    };
    regenerate(regenerate, rootFrame);
    return result;
}

// May be called repeatedly, and on an empty object. The scale, capabilities and skinning method
// stay as they were.
void CSkinMesh::Release() {
    if (rootFrame) {
        SkinMeshAllocator allocate(*this);
        (void)gpux::FrameDestroy(rootFrame, allocate); // destruction cannot be refused
        rootFrame = nullptr;
    }
    animation.reset();
    effect.reset();
    boneScratch.clear();
    folder.clear();
}

double CSkinMesh::GetAnimationTime() const { return animation ? animation->GetTime() : 0.0; }

void CSkinMesh::RestartAnimation() {
    if (animation) animation->ResetTime();
}

gpu::Result CSkinMesh::AdvanceAnimation(double seconds) {
    return animation ? animation->AdvanceTime(seconds) : gpu::kOk;
}

bool CSkinMesh::DrawnInHardware(const SkinMeshContainer& container, uint32_t group) const {
    // The highest used slot plus one is the number of matrices the group occupies: ids {4, 7,
    // none, none} need 2, and a group without bones needs 0.
    return uint32_t(HighestInfluence(container.boneCombinations[group]) + 1) <= caps.maxVertexBlendMatrices;
}

void CSkinMesh::UpdateFrameMatrices(const gpu::Matrix& world) {
    const auto update = [](auto&& self, SkinFrame* frame, const gpu::Matrix& parent) -> void {
        for (; frame; frame = static_cast<SkinFrame*>(frame->sibling)) {
            // A frame's own matrix is applied first, then its parent's, so a parent must be done
            // before its children. With plain shifts along x, a child at 2 under a parent at 10
            // ends at 12. Siblings share the same parent matrix.
            frame->combined = gpux::MatrixMultiply(frame->transformation, parent);
            self(self, static_cast<SkinFrame*>(frame->firstChild), frame->combined);
        }
    };
    update(update, rootFrame, world);
}

int CSkinMesh::Render(const gpu::Matrix& view, double timeStep, const gpu::Matrix& world,
    const gpu::Matrix& viewProjection, const std::array<float, 4>& lightDirection) {
    viewMatrix = view;
    if (effect) {
        effect->SetVector("lhtDir", lightDirection.data());
        effect->SetMatrix("mViewProj", viewProjection);
    }
    if (device) {
        // Constant registers within the device's range always take values.
        (void)device->SetVertexShaderConstantF(kLightRegister, lightDirection.data(), 1);
        // The transposed copy is for the registers; the effect above gets the matrix as it is.
        const gpu::Matrix t = Transposed(viewProjection);
        (void)device->SetVertexShaderConstantF(kViewProjectionRegister, &t.m[0][0], kMatrixRegisters);
    }
    if (animation) (void)animation->AdvanceTime(timeStep); // a negative step leaves the pose as it was
    UpdateFrameMatrices(world);
    if (device) DrawFrame(rootFrame);
    return 0;
}

void CSkinMesh::DrawFrame(const SkinFrame* frame) {
    for (; frame; frame = static_cast<const SkinFrame*>(frame->sibling)) {
        for (const gpux::MeshContainer* c = frame->meshContainer; c; c = c->next)
            DrawContainer(*static_cast<const SkinMeshContainer*>(c), *frame);
        DrawFrame(static_cast<const SkinFrame*>(frame->firstChild));
    }
}

// The device calls below take valid values and report nothing the drawing
// could act on; the drawing itself goes on subset by subset.
void CSkinMesh::DrawContainer(const SkinMeshContainer& container, const SkinFrame& frame) {
    const gpux::Mesh* mesh = container.meshData.mesh.get();
    // A skinned container whose conversion failed has no mesh.
    if (!mesh) return;
    if (!container.skinInfo) {
        (void)device->SetTransform(gpu::kTsWorld, frame.combined);
        for (uint32_t i = 0; i < container.numMaterials; ++i) {
            (void)device->SetMaterial(container.materials[i].material);
            (void)device->SetTexture(0, container.textures[i] ? container.textures[i]->texture : nullptr);
            (void)mesh->DrawSubset(*device, i);
        }
        return;
    }
    // The marker stands for "no material set yet", so the first group sets its own. The value
    // carries over from the hardware pass to the software pass, as the device keeps its material
    // between them.
    uint32_t lastAttribute = gpux::kNoBone;
    for (uint32_t g = 0; g < container.numAttributeGroups; ++g)
        if (DrawnInHardware(container, g)) DrawGroup(container, g, lastAttribute);
    if (container.useSoftwareVP) {
        (void)device->SetSoftwareVertexProcessing(true);
        // Groups that need software are left to this second pass, so the device is switched over
        // and back once per mesh rather than per group.
        for (uint32_t g = container.firstSoftwareGroup; g < container.numAttributeGroups; ++g)
            if (!DrawnInHardware(container, g)) DrawGroup(container, g, lastAttribute);
        (void)device->SetSoftwareVertexProcessing(false);
    }
    (void)device->SetRenderState(gpu::kRsVertexBlend, kVertexBlendDisabled);
}

// Loads the group's bone matrices into the world slots, sets the blend count and, when it changes,
// the material, then draws the group.
void CSkinMesh::DrawGroup(const SkinMeshContainer& container, uint32_t group, uint32_t& lastAttribute) {
    const gpux::BoneCombination& combination = container.boneCombinations[group];
    for (uint32_t k = 0; k < combination.boneIds.size(); ++k) {
        const uint32_t bone = combination.boneIds[k];
        // A skipped slot keeps whatever matrix the device had there.
        if (bone == gpux::kNoBone || bone >= container.boneMatrices.size() || !container.boneMatrices[bone]) continue;
        (void)device->SetTransform(
            WorldMatrixSlot(k), gpux::MatrixMultiply(container.boneOffsets[bone], *container.boneMatrices[bone]));
    }
    (void)device->SetRenderState(gpu::kRsVertexBlend, uint32_t(std::max(0, HighestInfluence(combination))));
    // Neighbouring groups often share a material, so it is set only on a change. An id beyond the
    // material list leaves the previous material in place.
    if (combination.attribId != lastAttribute && combination.attribId < container.numMaterials) {
        (void)device->SetMaterial(container.materials[combination.attribId].material);
        CTextureItem* texture = container.textures[combination.attribId];
        (void)device->SetTexture(0, texture ? texture->texture : nullptr);
        lastAttribute = combination.attribId;
    }
    (void)container.meshData.mesh->DrawSubset(*device, group);
}
