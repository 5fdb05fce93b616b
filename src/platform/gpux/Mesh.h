#pragma once
// Meshes in the library's shape: a vertex buffer in a flexible vertex format,
// 16-bit triangle-list indices, one attribute (subset id) per face and an
// attribute table that gives each subset's faces as one run after an
// attribute sort. Drawing a subset hands its triangles to the device from
// memory with the mesh's vertex format.
#include "platform/gpu/Gpu.h"
#include "platform/gpux/Math2D.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace gpux {

// Mesh creation options (the numeric values are the library's).
enum MeshOption : uint32_t {
    kMeshVbManaged = 0x020,
    kMeshIbManaged = 0x200,
    kMeshManaged = kMeshVbManaged | kMeshIbManaged,
    kMeshVbSoftwareProcessing = 0x8000,
    kMeshIbSoftwareProcessing = 0x10000,
    kMeshSoftwareProcessing = kMeshVbSoftwareProcessing | kMeshIbSoftwareProcessing,
};
// Optimisation flags.
enum MeshOptimizeFlag : uint32_t {
    kMeshOptAttrSort = 0x01000000,
    kMeshOptVertexCache = 0x04000000,
};

// Position + normal + one texture coordinate set: the format static meshes
// are drawn in.
inline constexpr uint32_t kFvfPositionNormalTex1 = gpu::kFvfXyz | gpu::kFvfNormal | gpu::kFvfTex1;
// The position formats with blend weights: xyz and 1 to 3 weights.
inline constexpr uint32_t kFvfXyzB1 = 0x006;
inline constexpr uint32_t kFvfXyzB2 = 0x008;
inline constexpr uint32_t kFvfXyzB3 = 0x00A;
// The largest vertex count the 16-bit indices address.
inline constexpr uint32_t kMaxMeshVertices = 65536;

// Where the parts of a vertex sit in a format (offsets in bytes; −1 absent).
struct VertexLayout {
    uint32_t stride = 0;
    uint32_t blendWeights = 0; // floats after the position
    int32_t normal = -1, diffuse = -1, specular = -1, texCoord0 = -1;
    uint32_t texSets = 0;
    bool valid = false; // a format this layer lays out (xyz positions, 2D texture coordinates)
};
VertexLayout LayoutOfFvf(uint32_t fvf);

// One run of faces and the vertices they use, per subset.
struct AttributeRange {
    uint32_t attribId = 0, faceStart = 0, faceCount = 0, vertexStart = 0, vertexCount = 0;
    bool operator==(const AttributeRange&) const = default;
};

// A material as a model file gives it: the device material and the name of
// its texture file (empty: none).
struct ExtendedMaterial {
    gpu::Material material;
    std::string textureFilename;
};
// Effect instances of a model file; kept empty (no model names an effect).
struct EffectInstance {
    std::string effectFilename;
};

class Mesh;
using MeshPtr = std::shared_ptr<Mesh>;

class Mesh {
public:
    // A mesh of zeroed vertices, indices and attributes. kErrInvalidCall for
    // no faces or vertices, more vertices than 16-bit indices reach or a
    // format this layer cannot lay out.
    [[nodiscard]] static gpu::Result Create(
        uint32_t numFaces, uint32_t numVertices, uint32_t options, uint32_t fvf, MeshPtr& out);

    uint32_t GetNumFaces() const { return uint32_t(attributes_.size()); }
    uint32_t GetNumVertices() const { return numVertices_; }
    uint32_t GetFVF() const { return fvf_; }
    uint32_t GetOptions() const { return options_; }
    uint32_t GetNumBytesPerVertex() const { return layout_.stride; }
    const VertexLayout& Layout() const { return layout_; }

    // The vertex buffer's size in bytes, and access to it. A lock fails while
    // the buffer is already locked.
    uint32_t VertexBufferSize() const { return uint32_t(vertices_.size()); }
    [[nodiscard]] gpu::Result LockVertexBuffer(uint8_t*& out);
    [[nodiscard]] gpu::Result UnlockVertexBuffer();
    bool VertexBufferLocked() const { return vbLocked_; }
    std::span<uint8_t> Vertices() { return vertices_; }
    std::span<const uint8_t> Vertices() const { return vertices_; }
    std::span<uint16_t> Indices() { return indices_; }
    std::span<const uint16_t> Indices() const { return indices_; }
    std::span<uint32_t> Attributes() { return attributes_; }
    std::span<const uint32_t> Attributes() const { return attributes_; }
    Vec3 Position(uint32_t vertex) const;
    void SetPosition(uint32_t vertex, Vec3 p);
    Vec3 Normal(uint32_t vertex) const; // zero when the format has none

    const std::vector<AttributeRange>& GetAttributeTable() const { return table_; }
    void SetAttributeTable(std::vector<AttributeRange> table) { table_ = std::move(table); }

    // A copy in another vertex format: the parts both formats have are
    // copied, new parts are zero.
    [[nodiscard]] gpu::Result CloneMeshFVF(uint32_t options, uint32_t fvf, MeshPtr& out) const;
    // A copy with its faces sorted by attribute (stable) and an attribute
    // table of one run per attribute; the vertices are renumbered in the
    // order the sorted faces first use them, so each run's vertices are one
    // range too where the subsets share none. Other flags are accepted and
    // do nothing more.
    [[nodiscard]] gpu::Result Optimize(uint32_t flags, MeshPtr& out) const;
    // Each face's neighbours across its three edges (0xFFFFFFFF: none), edges
    // matched by equal positions.
    std::vector<uint32_t> GenerateAdjacency() const;

    // Draws the faces of one attribute: the attribute table's run when there
    // is a table, else every face of that attribute. Nothing to draw is
    // success.
    [[nodiscard]] gpu::Result DrawSubset(gpu::Device& device, uint32_t attribId) const;

private:
    Mesh() = default;
    uint32_t numVertices_ = 0;
    uint32_t fvf_ = 0;
    uint32_t options_ = 0;
    VertexLayout layout_;
    std::vector<uint8_t> vertices_;
    std::vector<uint16_t> indices_;
    std::vector<uint32_t> attributes_;
    std::vector<AttributeRange> table_;
    bool vbLocked_ = false;
};

// Normals of every vertex: the normalised sum of the normals of the faces
// that use it (zero-area faces add nothing). kErrInvalidCall when the format
// has no normal.
[[nodiscard]] gpu::Result ComputeNormals(Mesh& mesh);
// The sphere around points: centre the mean of the points, radius the
// largest distance from it. kErrInvalidCall for no points.
[[nodiscard]] gpu::Result ComputeBoundingSphere(std::span<const Vec3> points, Vec3& centre, float& radius);
[[nodiscard]] gpu::Result ComputeBoundingSphere(const Mesh& mesh, Vec3& centre, float& radius);

} // namespace gpux
