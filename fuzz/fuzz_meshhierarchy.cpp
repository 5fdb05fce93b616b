// Fuzz target for the skinned model reader, on both sides of the import
// child: an input that begins as a scene the child hands back ("KVMS") is
// read as one, without the import; any other is a model file's bytes (a
// container is restored first), imported by the child and read from what it
// hands back. Either way it is read into a frame hierarchy through the
// skinned mesh's callbacks (normals made, skins split into bone groups for a
// device of two blend matrices), then animated a few steps and destroyed. A
// refused file leaves no frame behind.
#include "FuzzImportProbe.h"

#include "gfx/ModelContainer.h"
#include "gfx/SkinMesh.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpux/XFile.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

gpu::Device& TheDevice() {
    static gpu::DevicePtr device = [] {
        gpu::PresentParameters pp;
        pp.backBufferWidth = 16;
        pp.backBufferHeight = 16;
        gpu::DevicePtr d;
        if (gpu::Adapter::Get().CreateDevice(
                gpu::DeviceType::Hal, nullptr, gpu::kCreateSoftwareVertexProcessing, pp, d) != gpu::kOk)
            std::abort();
        return d;
    }();
    return *device;
}

void CheckFrames(const gpux::Frame* frame) {
    for (; frame; frame = frame->sibling) {
        for (const gpux::MeshContainer* c = frame->meshContainer; c; c = c->next) {
            const auto* s = static_cast<const SkinMeshContainer*>(c);
            if (!s->meshData.mesh || s->numMaterials == 0 || s->materials.size() != s->numMaterials) std::abort();
            for (const gpux::BoneCombination& g : s->boneCombinations)
                for (std::uint32_t id : g.boneIds)
                    if (id != gpux::kNoBone && id >= s->skinInfo->GetNumBones()) std::abort();
        }
        CheckFrames(frame->firstChild);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool kept = (KeepFuzzImportProbe(), true);
    (void)kept;
    std::vector<std::uint8_t> file(data, data + size);
    const bool scene = IsImportedScene(file);
    std::span<const std::uint8_t> model;
    if (!scene && !ModelDataOfFile(file, model)) return 0;
    CSkinMesh owner(&TheDevice());
    owner.caps.maxVertexBlendMatrices = 2;
    owner.vertexScale = size % 2 ? 3.0f : 1.0f;
    SkinMeshAllocator allocate(owner);
    gpux::Frame* root = nullptr;
    std::unique_ptr<gpux::AnimationController> animation;
    const gpu::Result r = scene
        ? gpux::LoadMeshHierarchyFromImportedScene(file, gpux::kMeshManaged, allocate, root, &animation)
        : gpux::LoadMeshHierarchyFromXInMemory(
              model, gpux::kMeshManaged, TheDevice(), allocate, nullptr, root, &animation);
    if (gpu::Failed(r)) {
        if (root || animation) std::abort();
        return 0;
    }
    if (!root) std::abort();
    CheckFrames(root);
    gpux::Vec3 centre;
    float radius = 0;
    (void)gpux::FrameCalculateBoundingSphere(root, centre, radius); // any answer will do; it must not fail badly
    if (animation)
        for (int i = 0; i < 3; ++i) (void)animation->AdvanceTime(0.3); // steps of a valid length
    (void)gpux::FrameDestroy(root, allocate);
    return 0;
}
