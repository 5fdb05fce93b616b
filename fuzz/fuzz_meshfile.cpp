// Fuzz target for the static model reader, on both sides of the import
// child: an input that begins as a scene the child hands back ("KVMS") is
// read as one, without the import; any other is a model file's bytes (a
// container is restored first), imported by the child and read from what it
// hands back. Either way it is read into one mesh, then brought to the
// drawing format and sorted by attribute as the mesh cache does. An
// accepted mesh must be whole: every index names a vertex, every attribute a
// material (or 0 without materials), the table covers every face once.
#include "FuzzImportProbe.h"

#include "gfx/ModelContainer.h"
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

void CheckMesh(const gpux::Mesh& mesh, uint32_t materials) {
    for (uint16_t i : mesh.Indices())
        if (i >= mesh.GetNumVertices()) std::abort();
    for (uint32_t a : mesh.Attributes())
        if (a >= (materials ? materials : 1)) std::abort();
    if (mesh.VertexBufferSize() != mesh.GetNumVertices() * mesh.GetNumBytesPerVertex()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool kept = (KeepFuzzImportProbe(), true);
    (void)kept;
    std::vector<std::uint8_t> file(data, data + size);
    gpux::MeshPtr mesh;
    std::vector<gpux::ExtendedMaterial> materials;
    std::vector<std::uint32_t> adjacency;
    std::uint32_t count = 0;
    gpu::Result r = gpu::kOk;
    if (IsImportedScene(file)) {
        r = gpux::LoadMeshFromImportedScene(file, gpux::kMeshVbManaged, &adjacency, &materials, &count, mesh);
    } else {
        std::span<const std::uint8_t> model;
        if (!ModelDataOfFile(file, model)) return 0;
        r = gpux::LoadMeshFromXInMemory(
            model, gpux::kMeshVbManaged, TheDevice(), &adjacency, &materials, nullptr, &count, mesh);
    }
    if (gpu::Failed(r)) {
        if (mesh) std::abort();
        return 0;
    }
    if (!mesh || mesh->GetNumFaces() == 0 || count != materials.size() || adjacency.size() != mesh->GetNumFaces() * 3)
        std::abort();
    CheckMesh(*mesh, count);
    gpux::MeshPtr drawn;
    if (gpu::Failed(mesh->CloneMeshFVF(mesh->GetOptions(), gpux::kFvfPositionNormalTex1, drawn))) std::abort();
    gpux::MeshPtr sorted;
    if (gpu::Failed(drawn->Optimize(gpux::kMeshOptAttrSort, sorted))) std::abort();
    CheckMesh(*sorted, count);
    std::uint32_t covered = 0;
    for (const gpux::AttributeRange& run : sorted->GetAttributeTable()) {
        if (run.faceStart != covered) std::abort();
        covered += run.faceCount;
    }
    if (covered != sorted->GetNumFaces()) std::abort();
    return 0;
}
