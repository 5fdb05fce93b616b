/*
 * Holds indexed triangle meshes as raw vertex bytes, 16-bit indices and one attribute number per
 * face, and draws them by attribute. A vertex format is first turned into byte offsets, and Create
 * allocates from that layout; cloning and sorting both go through Create and then fill in the new
 * mesh. Sorting also builds a table of face runs, which drawing uses in place of a scan over the
 * faces. Adjacency, normals and bounding spheres are worked out from the stored positions.
 */
#include "platform/gpux/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

namespace gpux {

namespace {

// Marks an edge without a neighbour; Optimize also uses it for a vertex not yet renumbered and as
// the starting minimum of a range.
constexpr uint32_t kNoNeighbour = 0xFFFFFFFFu;
constexpr uint32_t kTexCoordSizeShift = 16; // two bits per set from here; 0 = two floats

// Copies the bytes because a vertex buffer of uint8_t may not be read through a float pointer.
float ReadFloat(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
}
void WriteFloat(uint8_t* p, float f) { std::memcpy(p, &f, sizeof f); }

Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 MeshCross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length3(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

} // namespace

// Adds up offsets in the fixed order position, weights, normal, diffuse, specular, texture sets.
// Position, normal, diffuse and one texture set give normal 12, diffuse 24, texCoord0 28 and
// stride 36. The early returns leave before valid is assigned, and Create refuses a layout that is
// not valid.
VertexLayout LayoutOfFvf(uint32_t fvf) {
    VertexLayout l;
    switch (fvf & gpu::kFvfPositionMask) {
    case gpu::kFvfXyz: l.blendWeights = 0; break;
    case kFvfXyzB1: l.blendWeights = 1; break;
    case kFvfXyzB2: l.blendWeights = 2; break;
    case kFvfXyzB3: l.blendWeights = 3; break;
    default: return l;
    }
    // Only the formats above, normals, colours and two-float texture sets.
    const uint32_t known =
        gpu::kFvfPositionMask | gpu::kFvfNormal | gpu::kFvfDiffuse | gpu::kFvfSpecular | gpu::kFvfTexCountMask;
    if ((fvf & ~known) != 0) return l;
    uint32_t at = 12 + 4 * l.blendWeights;
    if (fvf & gpu::kFvfNormal) l.normal = int32_t(at), at += 12;
    if (fvf & gpu::kFvfDiffuse) l.diffuse = int32_t(at), at += 4;
    if (fvf & gpu::kFvfSpecular) l.specular = int32_t(at), at += 4;
    l.texSets = (fvf & gpu::kFvfTexCountMask) >> 8;
    if (l.texSets > 8) return l;
    if (l.texSets) l.texCoord0 = int32_t(at);
    at += 8 * l.texSets;
    l.stride = at;
    // The stride summed here must agree with the size the device layer computes, since DrawSubset
    // passes this stride along with the same fvf.
    l.valid = l.stride == gpu::FvfSize(fvf);
    (void)kTexCoordSizeShift; // every set is two floats: the size bits are 0
    return l;
}

// Indices start at 0, which names an existing vertex because an empty mesh is refused. The vertex
// limit matters to Optimize, which narrows new vertex numbers to 16 bits. out is assigned last, so
// a refused call leaves it alone.
gpu::Result Mesh::Create(uint32_t numFaces, uint32_t numVertices, uint32_t options, uint32_t fvf, MeshPtr& out) {
    const VertexLayout layout = LayoutOfFvf(fvf);
    if (numFaces == 0 || numVertices == 0 || numVertices > kMaxMeshVertices || !layout.valid)
        return gpu::kErrInvalidCall;
    MeshPtr mesh(new Mesh());
    mesh->numVertices_ = numVertices;
    mesh->fvf_ = fvf;
    mesh->options_ = options;
    mesh->layout_ = layout;
    mesh->vertices_.assign(size_t(numVertices) * layout.stride, 0);
    mesh->indices_.assign(size_t(numFaces) * 3, 0);
    mesh->attributes_.assign(numFaces, 0);
    out = std::move(mesh);
    return gpu::kOk;
}

// Hands out the mesh's own storage, so writes take effect at once and unlocking copies nothing. A
// second lock before the unlock fails.
gpu::Result Mesh::LockVertexBuffer(uint8_t*& out) {
    if (vbLocked_) return gpu::kErrInvalidCall;
    vbLocked_ = true;
    out = vertices_.data();
    return gpu::kOk;
}

gpu::Result Mesh::UnlockVertexBuffer() {
    if (!vbLocked_) return gpu::kErrInvalidCall;
    vbLocked_ = false;
    return gpu::kOk;
}

// Position lies at offset 0 in the accepted formats; vertex must be below numVertices_.
Vec3 Mesh::Position(uint32_t vertex) const {
    const uint8_t* p = vertices_.data() + size_t(vertex) * layout_.stride;
    return {ReadFloat(p), ReadFloat(p + 4), ReadFloat(p + 8)};
}

void Mesh::SetPosition(uint32_t vertex, Vec3 v) {
    uint8_t* p = vertices_.data() + size_t(vertex) * layout_.stride;
    WriteFloat(p, v.x), WriteFloat(p + 4, v.y), WriteFloat(p + 8, v.z);
}

Vec3 Mesh::Normal(uint32_t vertex) const {
    if (layout_.normal < 0) return {};
    const uint8_t* p = vertices_.data() + size_t(vertex) * layout_.stride + layout_.normal;
    return {ReadFloat(p), ReadFloat(p + 4), ReadFloat(p + 8)};
}

// Copies the fields both formats have; those new to the clone keep the zeros from Create, so an
// added diffuse colour reads as 0.
gpu::Result Mesh::CloneMeshFVF(uint32_t options, uint32_t fvf, MeshPtr& out) const {
    MeshPtr clone;
    if (const gpu::Result r = Create(GetNumFaces(), numVertices_, options, fvf, clone); gpu::Failed(r)) return r;
    const VertexLayout& to = clone->layout_;
    const uint32_t weights = std::min(layout_.blendWeights, to.blendWeights);
    const uint32_t sets = std::min(layout_.texSets, to.texSets);
    for (uint32_t v = 0; v < numVertices_; ++v) {
        const uint8_t* s = vertices_.data() + size_t(v) * layout_.stride;
        uint8_t* d = clone->vertices_.data() + size_t(v) * to.stride;
        // Weights directly follow the position, so one copy takes both: going from three weights
        // to one copies 16 bytes.
        std::memcpy(d, s, 12 + 4 * weights);
        if (layout_.normal >= 0 && to.normal >= 0) std::memcpy(d + to.normal, s + layout_.normal, 12);
        if (layout_.diffuse >= 0 && to.diffuse >= 0) std::memcpy(d + to.diffuse, s + layout_.diffuse, 4);
        if (layout_.specular >= 0 && to.specular >= 0) std::memcpy(d + to.specular, s + layout_.specular, 4);
        if (sets) std::memcpy(d + to.texCoord0, s + layout_.texCoord0, 8 * size_t(sets));
    }
    clone->indices_ = indices_;
    clone->attributes_ = attributes_;
    // The ranges still hold because the clone keeps the order of faces and vertices.
    clone->table_ = table_;
    out = std::move(clone);
    return gpu::kOk;
}

// Sorts faces by attribute, renumbers vertices to suit, then records one range per attribute.
// Attributes {1, 0, 1} give the face order {1, 0, 2} and two runs: attribute 0 from face 0 with
// one face, attribute 1 from face 1 with two. The stable sort keeps faces of equal attribute in
// their old order.
gpu::Result Mesh::Optimize(uint32_t flags, MeshPtr& out) const {
    (void)flags;
    const uint32_t faces = GetNumFaces();
    std::vector<uint32_t> order(faces);
    for (uint32_t f = 0; f < faces; ++f) order[f] = f;
    std::stable_sort(
        order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return attributes_[a] < attributes_[b]; });
    // Vertices renumbered by first use of the sorted faces; vertices no face
    // uses keep their relative order after them.
    std::vector<uint32_t> newIndex(numVertices_, kNoNeighbour);
    // The inverse of newIndex: oldOf[new] is the old number, and its size is the next number to
    // give out.
    std::vector<uint32_t> oldOf;
    oldOf.reserve(numVertices_);
    for (uint32_t f : order)
        for (uint32_t c = 0; c < 3; ++c) {
            const uint32_t v = indices_[size_t(f) * 3 + c];
            if (newIndex[v] == kNoNeighbour) newIndex[v] = uint32_t(oldOf.size()), oldOf.push_back(v);
        }
    for (uint32_t v = 0; v < numVertices_; ++v)
        if (newIndex[v] == kNoNeighbour) newIndex[v] = uint32_t(oldOf.size()), oldOf.push_back(v);

    MeshPtr sorted;
    if (const gpu::Result r = Create(faces, numVertices_, options_, fvf_, sorted); gpu::Failed(r)) return r;
    const uint32_t stride = layout_.stride;
    for (uint32_t v = 0; v < numVertices_; ++v)
        std::memcpy(
            sorted->vertices_.data() + size_t(v) * stride, vertices_.data() + size_t(oldOf[v]) * stride, stride);
    std::vector<AttributeRange> table;
    for (uint32_t i = 0; i < faces; ++i) {
        const uint32_t f = order[i];
        sorted->attributes_[i] = attributes_[f];
        for (uint32_t c = 0; c < 3; ++c)
            sorted->indices_[size_t(i) * 3 + c] = uint16_t(newIndex[indices_[size_t(f) * 3 + c]]);
        // After the sort equal attributes are adjacent, so each gets a single run; DrawSubset
        // relies on this when it stops at the first match.
        if (table.empty() || table.back().attribId != attributes_[f])
            table.push_back(AttributeRange{attributes_[f], i, 0, 0, 0});
        ++table.back().faceCount;
    }
    for (AttributeRange& run : table) {
        // A run has at least one face, so lo is always replaced. The range is inclusive: indices
        // from 2 to 5 give vertexStart 2 and vertexCount 4.
        uint32_t lo = kNoNeighbour, hi = 0;
        for (uint32_t i = run.faceStart * 3; i < (run.faceStart + run.faceCount) * 3; ++i) {
            lo = std::min<uint32_t>(lo, sorted->indices_[i]);
            hi = std::max<uint32_t>(hi, sorted->indices_[i]);
        }
        run.vertexStart = lo;
        run.vertexCount = hi - lo + 1;
    }
    sorted->table_ = std::move(table);
    out = std::move(sorted);
    return gpu::kOk;
}

// Entry f × 3 + e is the face across the edge from corner e to the next corner. Neighbours wound
// the same way run along a shared edge in opposite directions, so the reversed edge is looked up.
// Faces (0, 1, 2) and (2, 1, 3) share 1→2 and 2→1, giving adjacency[1] = 1 and adjacency[3] = 0.
// Comparing positions rather than indices joins faces whose vertices were duplicated for different
// normals or texture coordinates.
std::vector<uint32_t> Mesh::GenerateAdjacency() const {
    // Edges are matched by the bits of their end positions, so a NaN
    // coordinate cannot upset the ordering.
    using Key = std::array<uint32_t, 6>;
    const auto keyOf = [&](uint32_t a, uint32_t b) {
        const Vec3 p = Position(a), q = Position(b);
        const float f[6] = {p.x, p.y, p.z, q.x, q.y, q.z};
        Key key;
        std::memcpy(key.data(), f, sizeof f);
        return key;
    };
    std::map<Key, uint32_t> edges; // directed edge → face
    const uint32_t faces = GetNumFaces();
    // emplace keeps an existing entry, so when several faces have the same directed edge the
    // lowest-numbered one is the neighbour.
    for (uint32_t f = 0; f < faces; ++f)
        for (uint32_t e = 0; e < 3; ++e) edges.emplace(keyOf(indices_[f * 3 + e], indices_[f * 3 + (e + 1) % 3]), f);
    std::vector<uint32_t> adjacency(size_t(faces) * 3, kNoNeighbour);
    for (uint32_t f = 0; f < faces; ++f)
        for (uint32_t e = 0; e < 3; ++e) {
            const auto it = edges.find(keyOf(indices_[f * 3 + (e + 1) % 3], indices_[f * 3 + e]));
            // A face with two corners at one position contains both directions of an edge; the
            // test keeps it from becoming its own neighbour.
            if (it != edges.end() && it->second != f) adjacency[f * 3 + e] = it->second;
        }
    return adjacency;
}

// An attribute that no face has draws nothing and still returns kOk.
gpu::Result Mesh::DrawSubset(gpu::Device& device, uint32_t attribId) const {
    if (const gpu::Result r = device.SetFVF(fvf_); gpu::Failed(r)) return r;
    const auto draw = [&](uint32_t faceStart, uint32_t faceCount, uint32_t minIndex, uint32_t count) {
        if (faceCount == 0) return gpu::kOk;
        // Indices count from the start of the vertex buffer, so the vertex pointer stays at vertex
        // 0 even when minIndex is larger.
        return device.DrawIndexedPrimitiveUP(gpu::PrimitiveType::TriangleList, minIndex, count, faceCount,
            indices_.data() + size_t(faceStart) * 3, vertices_.data(), layout_.stride);
    };
    if (!table_.empty()) {
        for (const AttributeRange& run : table_)
            if (run.attribId == attribId) return draw(run.faceStart, run.faceCount, run.vertexStart, run.vertexCount);
        return gpu::kOk;
    }
    // Without a table: each run of consecutive faces of the attribute.
    const uint32_t faces = GetNumFaces();
    // With attributes {0, 2, 2, 0, 2}, subset 2 takes two draws: faces 1 to 2, then face 4. The
    // vertex range of a run is not known here, so the whole buffer is given.
    for (uint32_t f = 0; f < faces;) {
        if (attributes_[f] != attribId) {
            ++f;
            continue;
        }
        uint32_t end = f;
        while (end < faces && attributes_[end] == attribId) ++end;
        if (const gpu::Result r = draw(f, end - f, 0, numVertices_); gpu::Failed(r)) return r;
        f = end;
    }
    return gpu::kOk;
}

// Sums the unit normals of the faces around each vertex, so a large face counts no more than a
// small one. Vertices are told apart by index: two at the same position get separate normals.
gpu::Result ComputeNormals(Mesh& mesh) {
    const VertexLayout& l = mesh.Layout();
    if (l.normal < 0) return gpu::kErrInvalidCall;
    std::vector<Vec3> sums(mesh.GetNumVertices());
    const std::span<const uint16_t> idx = mesh.Indices();
    for (uint32_t f = 0; f < mesh.GetNumFaces(); ++f) {
        const uint32_t a = idx[f * 3], b = idx[f * 3 + 1], c = idx[f * 3 + 2];
        // Clockwise faces are the front in a left-handed frame: (b − a) × (c − a).
        const Vec3 n = MeshCross(Sub(mesh.Position(b), mesh.Position(a)), Sub(mesh.Position(c), mesh.Position(a)));
        const float len = Length3(n);
        // Written as a negation so that a NaN length is skipped along with the zero length of a
        // degenerate face.
        if (!(len > 0)) continue;
        for (uint32_t v : {a, b, c}) sums[v] = {sums[v].x + n.x / len, sums[v].y + n.y / len, sums[v].z + n.z / len};
    }
    std::span<uint8_t> bytes = mesh.Vertices();
    for (uint32_t v = 0; v < mesh.GetNumVertices(); ++v) {
        const float len = Length3(sums[v]);
        // A vertex without a usable face, or whose face normals cancel out, gets a zero normal.
        const Vec3 n = len > 0 ? Vec3{sums[v].x / len, sums[v].y / len, sums[v].z / len} : Vec3{};
        uint8_t* p = bytes.data() + size_t(v) * l.stride + l.normal;
        WriteFloat(p, n.x), WriteFloat(p + 4, n.y), WriteFloat(p + 8, n.z);
    }
    return gpu::kOk;
}

// Centres on the average of the points, so the sphere holds them but need not be the smallest: x
// values 0, 0 and 3 give centre 1 and radius 2, where 1.5 would do.
gpu::Result ComputeBoundingSphere(std::span<const Vec3> points, Vec3& centre, float& radius) {
    if (points.empty()) return gpu::kErrInvalidCall;
    // Summing in double keeps rounding error low over many points.
    double sx = 0, sy = 0, sz = 0;
    for (const Vec3& p : points) sx += p.x, sy += p.y, sz += p.z;
    const double n = double(points.size());
    const Vec3 c{float(sx / n), float(sy / n), float(sz / n)};
    float r = 0;
    for (const Vec3& p : points) r = std::max(r, Length3(Sub(p, c)));
    centre = c;
    radius = r;
    return gpu::kOk;
}

// Takes in all vertices, including those no face uses.
gpu::Result ComputeBoundingSphere(const Mesh& mesh, Vec3& centre, float& radius) {
    std::vector<Vec3> points(mesh.GetNumVertices());
    for (uint32_t v = 0; v < mesh.GetNumVertices(); ++v) points[v] = mesh.Position(v);
    return ComputeBoundingSphere(points, centre, radius);
}

} // namespace gpux
