#pragma once
// An animated model: a frame hierarchy with skinned meshes and an animation
// controller, drawn with fixed-function vertex blending. The bone groups the
// device can blend go in the hardware pass; groups that need more matrices
// than the device's maximum are drawn in a second pass with software vertex
// processing. Only the non-indexed blending method (0) is built.
#include "platform/gpu/Gpu.h"
#include "platform/gpux/Animation.h"
#include "platform/gpux/Effect.h"
#include "platform/gpux/MeshHierarchy.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CTextureItem;
class CSkinMesh;

// The effect file loaded with every skinned mesh.
inline constexpr const char* kSkinMeshEffectPath = "Data\\skinmesh.bin";
inline constexpr uint64_t kMaxEffectFileBytes = 1u << 20;
// The skinning method the program uses: non-indexed vertex blending.
inline constexpr int kSkinningNonIndexed = 0;

struct SkinFrame : gpux::Frame {
    gpu::Matrix combined;
};

struct SkinMeshContainer : gpux::MeshContainer {
    std::vector<CTextureItem*> textures; // one per material, null where none
    gpux::MeshPtr sourceMesh;
    std::vector<gpux::AttributeRange> attributeTable;
    uint32_t numAttributeGroups = 0;
    uint32_t maxInfluences = 0;
    std::vector<gpux::BoneCombination> boneCombinations;
    std::vector<const gpu::Matrix*> boneMatrices; // each bone's frame's combined matrix
    std::vector<gpu::Matrix> boneOffsets;
    uint32_t numPaletteEntries = 0;
    bool useSoftwareVP = false;
    uint32_t firstSoftwareGroup = 0;
};

// The builder of a skinned mesh's frames and containers.
class SkinMeshAllocator : public gpux::AllocateHierarchy {
public:
    explicit SkinMeshAllocator(CSkinMesh& owner) : owner_(owner) {}
    [[nodiscard]] gpu::Result CreateFrame(std::string_view name, gpux::Frame*& out) override;
    [[nodiscard]] gpu::Result CreateMeshContainer(std::string_view name, const gpux::MeshData& meshData,
        const gpux::ExtendedMaterial* materials, const gpux::EffectInstance* effects, uint32_t numMaterials,
        const uint32_t* adjacency, const gpux::SkinInfoPtr& skinInfo, gpux::MeshContainer*& out) override;
    gpu::Result DestroyFrame(gpux::Frame* frame) override;
    gpu::Result DestroyMeshContainer(gpux::MeshContainer* container) override;

private:
    CSkinMesh& owner_;
};

class CSkinMesh {
public:
    explicit CSkinMesh(gpu::Device* device);
    ~CSkinMesh();
    CSkinMesh(const CSkinMesh&) = delete;
    CSkinMesh& operator=(const CSkinMesh&) = delete;

    // The base name with ".tkx", else with ".x": the first file that exists
    // is loaded (a damaged ".tkx" does not fall back). kErrInvalidCall when
    // neither exists.
    [[nodiscard]] gpu::Result LoadByName(std::string_view baseName, float vertexScale);
    // Loads the hierarchy, ties every bone to its frame (E_FAIL-shaped
    // kErrBoneWithoutFrame when one has none), computes the bounding sphere
    // and loads the effect file. Negative on failure, and the object is
    // left empty.
    [[nodiscard]] gpu::Result Load(std::string_view path, float vertexScale);
    // Animates by the time step (seconds) and draws the whole hierarchy
    // placed by the world matrix. Returns 0.
    int Render(const gpu::Matrix& view, double timeStep, const gpu::Matrix& world, const gpu::Matrix& viewProjection,
        const std::array<float, 4>& lightDirection);
    // Frees the hierarchy, the controller, the effect and the scratch.
    void Release();
    std::string GetFolder() const { return folder; }
    // Changes the skinning method and regenerates every skinned container.
    // Only the non-indexed method exists: other values are kErrInvalidCall.
    [[nodiscard]] gpu::Result SetSkinningMethod(int method);

    // The animation's running time (seconds; 0 without animation), a
    // restart at time 0, and an advance without drawing.
    double GetAnimationTime() const;
    void RestartAnimation();
    [[nodiscard]] gpu::Result AdvanceAnimation(double seconds);

    // Whether a bone group of the container is drawn in the hardware pass:
    // its highest used influence + 1 is within the device's blend matrices.
    bool DrawnInHardware(const SkinMeshContainer& container, uint32_t group) const;
    // Recomputes the combined matrices of the hierarchy under the world
    // matrix (the first step of drawing).
    void UpdateFrameMatrices(const gpu::Matrix& world);

    gpu::Device* device = nullptr;
    SkinFrame* rootFrame = nullptr;
    std::unique_ptr<gpux::AnimationController> animation;
    gpu::Caps caps;
    int skinningMethod = kSkinningNonIndexed;
    std::vector<gpu::Matrix> boneScratch;
    std::unique_ptr<gpux::Effect> effect;
    gpu::Matrix viewMatrix;
    gpux::Vec3 sphereCentre;
    float sphereRadius = 0;
    std::string folder;
    float vertexScale = 1.0f;

private:
    friend class SkinMeshAllocator;
    [[nodiscard]] gpu::Result LoadParts(std::string_view path, float scale);
    [[nodiscard]] gpu::Result GenerateSkinnedMesh(SkinMeshContainer& container);
    [[nodiscard]] gpu::Result SetUpBoneMatrices(gpux::Frame* frame);
    void DrawFrame(const SkinFrame* frame);
    void DrawContainer(const SkinMeshContainer& container, const SkinFrame& frame);
    void DrawGroup(const SkinMeshContainer& container, uint32_t group, uint32_t& lastAttribute);
};

// A bone of the skin names no frame of the hierarchy.
inline constexpr gpu::Result kErrBoneWithoutFrame = gpu::Result{-2147467259}; // 0x80004005
