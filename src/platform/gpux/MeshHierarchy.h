#pragma once
// Frame hierarchies of models in the library's shape: frames (name,
// transformation, mesh containers, sibling, first child) built and destroyed
// through the four callbacks of an allocate-hierarchy object, so that the
// owner can make frames and containers of its own larger types; and the
// skin information of a skinned mesh with its conversion to a mesh of
// blend weights split into bone groups.
#include "platform/gpu/Gpu.h"
#include "platform/gpux/Math2D.h"
#include "platform/gpux/Mesh.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gpux {

// The bone id of an unused influence slot.
inline constexpr uint32_t kNoBone = 0xFFFFFFFFu;

struct MeshContainer;

struct Frame {
    virtual ~Frame() = default;
    std::string name;
    gpu::Matrix transformation;
    MeshContainer* meshContainer = nullptr;
    Frame* sibling = nullptr;
    Frame* firstChild = nullptr;
};

// The bones of a skinned mesh: per bone its name (a frame's), offset matrix
// and the vertices it moves with their weights.
class SkinInfo;
using SkinInfoPtr = std::shared_ptr<SkinInfo>;

// One group of faces drawn with one set of bones: boneIds has one entry per
// influence (kNoBone where unused).
struct BoneCombination {
    uint32_t attribId = 0, faceStart = 0, faceCount = 0, vertexStart = 0, vertexCount = 0;
    std::vector<uint32_t> boneIds;
};

class SkinInfo {
public:
    struct Bone {
        std::string name;
        gpu::Matrix offset;
        std::vector<uint32_t> vertices;
        std::vector<float> weights;
    };
    explicit SkinInfo(std::vector<Bone> bones) : bones_(std::move(bones)) {}

    uint32_t GetNumBones() const { return uint32_t(bones_.size()); }
    const std::string& GetBoneName(uint32_t bone) const { return bones_[bone].name; }
    const gpu::Matrix& GetBoneOffsetMatrix(uint32_t bone) const { return bones_[bone].offset; }
    const Bone& GetBone(uint32_t bone) const { return bones_[bone]; }
    // The most bones with a weight on one vertex.
    uint32_t GetMaxVertexInfluences(uint32_t numVertices) const;

    // The mesh as one for non-indexed vertex blending: positions with
    // (influences − 1) blend weights, the rest of the source's format after
    // them; faces grouped, in attribute order, into runs that use at most
    // `maxFaceInfluences` bones (the most bones of any one face); a vertex
    // used by two groups is copied into each. kErrInvalidCall when a bone
    // names a vertex outside the mesh or the result would have more vertices
    // than 16-bit indices reach.
    [[nodiscard]] gpu::Result ConvertToBlendedMesh(const Mesh& source, uint32_t options, uint32_t& maxFaceInfluences,
        std::vector<BoneCombination>& combinations, MeshPtr& out) const;

private:
    std::vector<Bone> bones_;
};

// What a model file gives for one mesh.
struct MeshData {
    MeshPtr mesh;
};

struct MeshContainer {
    virtual ~MeshContainer() = default;
    std::string name;
    MeshData meshData;
    std::vector<ExtendedMaterial> materials;
    std::vector<EffectInstance> effects;
    uint32_t numMaterials = 0;
    std::vector<uint32_t> adjacency;
    SkinInfoPtr skinInfo;
    MeshContainer* next = nullptr;
};

// The owner's side of building a hierarchy, called by the loader in this
// order for each frame: create frame, then create mesh container for each of
// its meshes. A failing result stops the load, which then destroys what was
// made through the destroy callbacks.
class AllocateHierarchy {
public:
    virtual ~AllocateHierarchy() = default;
    [[nodiscard]] virtual gpu::Result CreateFrame(std::string_view name, Frame*& out) = 0;
    [[nodiscard]] virtual gpu::Result CreateMeshContainer(std::string_view name, const MeshData& meshData,
        const ExtendedMaterial* materials, const EffectInstance* effects, uint32_t numMaterials,
        const uint32_t* adjacency, const SkinInfoPtr& skinInfo, MeshContainer*& out) = 0;
    virtual gpu::Result DestroyFrame(Frame* frame) = 0;
    virtual gpu::Result DestroyMeshContainer(MeshContainer* container) = 0;
};

// The frame of that name under root (root itself, its children, then its
// siblings' subtrees), or null.
Frame* FrameFind(Frame* root, std::string_view name);
// Destroys a hierarchy (containers, children, siblings) through the
// callbacks. A null root is success.
gpu::Result FrameDestroy(Frame* root, AllocateHierarchy& allocate);
// The sphere around every mesh of the hierarchy, each mesh's vertices placed
// by its frame's transformation times its parents'. kErrInvalidCall when the
// hierarchy has no vertex.
[[nodiscard]] gpu::Result FrameCalculateBoundingSphere(const Frame* root, Vec3& centre, float& radius);

} // namespace gpux
