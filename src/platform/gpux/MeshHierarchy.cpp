/*
 * Converts a skinned mesh into one drawable with per-vertex blend weights, and searches, frees and
 * measures frame trees. The conversion turns per-bone vertex lists into per-vertex influences,
 * then into a bone set per face, then into groups of faces whose joint set fits the blend limit.
 * Vertices are copied per group and the group's index becomes the subset id of its faces. The tree
 * functions loop over siblings and recurse into first children, so stack depth follows the depth
 * of the tree.
 */
#include "platform/gpux/MeshHierarchy.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace gpux {

namespace {

// The non-indexed blending formats reach four bones: three weights and the
// remainder.
constexpr uint32_t kMaxBlendInfluences = 4;
// Indexed by influences − 1, since the last weight is not stored: three influences pick kFvfXyzB2.
constexpr uint32_t kBlendPositionFormats[kMaxBlendInfluences] = {gpu::kFvfXyz, kFvfXyzB1, kFvfXyzB2, kFvfXyzB3};

struct Influence {
    uint32_t bone;
    float weight;
};

} // namespace

// Counts list entries whatever their weight and skips vertices out of range, where the conversion
// drops zero weights and refuses such vertices.
uint32_t SkinInfo::GetMaxVertexInfluences(uint32_t numVertices) const {
    std::vector<uint32_t> counts(numVertices, 0);
    for (const Bone& bone : bones_)
        for (uint32_t v : bone.vertices)
            if (v < numVertices) ++counts[v];
    return counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
}

// The three outputs are assigned only at the end, so a failed call leaves them as they were.
gpu::Result SkinInfo::ConvertToBlendedMesh(const Mesh& source, uint32_t options, uint32_t& maxFaceInfluences,
    std::vector<BoneCombination>& combinations, MeshPtr& out) const {
    const uint32_t numVertices = source.GetNumVertices();
    std::vector<std::vector<Influence>> influences(numVertices);
    for (uint32_t b = 0; b < bones_.size(); ++b) {
        const Bone& bone = bones_[b];
        if (bone.weights.size() != bone.vertices.size()) return gpu::kErrInvalidCall;
        for (size_t i = 0; i < bone.vertices.size(); ++i) {
            if (bone.vertices[i] >= numVertices) return gpu::kErrInvalidCall;
            // A zero weight is dropped so that its bone takes up none of a face's few slots.
            if (bone.weights[i] != 0) influences[bone.vertices[i]].push_back(Influence{b, bone.weights[i]});
        }
    }
    const uint32_t faces = source.GetNumFaces();
    const std::span<const uint16_t> idx = source.Indices();
    const std::span<const uint32_t> attributes = source.Attributes();
    std::vector<std::vector<uint32_t>> faceBones(faces);
    // Starts at 1 so that a mesh without weights still selects a format at index most − 1.
    uint32_t most = 1;
    for (uint32_t f = 0; f < faces; ++f) {
        std::vector<uint32_t>& set = faceBones[f];
        for (uint32_t c = 0; c < 3; ++c)
            for (const Influence& in : influences[idx[f * 3 + c]]) set.push_back(in.bone);
        // Sorted and free of duplicates: the size is then the count of distinct bones, and
        // set_union below needs sorted input.
        std::sort(set.begin(), set.end());
        set.erase(std::unique(set.begin(), set.end()), set.end());
        most = std::max<uint32_t>(most, uint32_t(set.size()));
    }
    if (most > kMaxBlendInfluences) return gpu::kErrInvalidCall;

    // Faces in attribute order, gathered into groups whose bones fit.
    std::vector<uint32_t> order(faces);
    for (uint32_t f = 0; f < faces; ++f) order[f] = f;
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return attributes[a] < attributes[b]; });
    // Greedy grouping. With most = 2, faces using {0,1}, {1} and {1,2} give two groups: the first
    // two share {0,1}, but the third would make {0,1,2}, so it opens a group with {1,2}. A new
    // group always fits, as no face exceeds most.
    std::vector<BoneCombination> groups;
    // Indexed by position in the sorted order, not by source face.
    std::vector<uint32_t> groupOfFace(faces);
    std::vector<uint32_t> current;
    for (uint32_t i = 0; i < faces; ++i) {
        const uint32_t f = order[i];
        std::vector<uint32_t> joined;
        std::set_union(
            current.begin(), current.end(), faceBones[f].begin(), faceBones[f].end(), std::back_inserter(joined));
        if (groups.empty() || groups.back().attribId != attributes[f] || joined.size() > most) {
            groups.push_back(BoneCombination{attributes[f], i, 0, 0, 0, {}});
            current = faceBones[f];
        } else {
            current = std::move(joined);
        }
        groups.back().boneIds = current;
        ++groups.back().faceCount;
        groupOfFace[i] = uint32_t(groups.size() - 1);
    }

    // One output vertex per (group, source vertex).
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> made;
    std::vector<std::pair<uint32_t, uint32_t>> origin; // (group, source vertex)
    std::vector<uint16_t> indices(size_t(faces) * 3);
    for (uint32_t i = 0; i < faces; ++i)
        for (uint32_t c = 0; c < 3; ++c) {
            const std::pair<uint32_t, uint32_t> key{groupOfFace[i], idx[order[i] * 3 + c]};
            auto [it, fresh] = made.emplace(key, uint32_t(origin.size()));
            if (fresh) origin.push_back(key);
            // Tested before the narrowing cast: 65535 is the last number that fits.
            if (it->second >= kMaxMeshVertices) return gpu::kErrInvalidCall;
            indices[size_t(i) * 3 + c] = uint16_t(it->second);
        }

    // Only the position bits change, so the parts after the weights keep their order and size.
    const uint32_t fvf = (source.GetFVF() & ~gpu::kFvfPositionMask) | kBlendPositionFormats[most - 1];
    MeshPtr blended;
    if (const gpu::Result r = Mesh::Create(faces, uint32_t(origin.size()), options, fvf, blended); gpu::Failed(r))
        return r;
    const VertexLayout& from = source.Layout();
    const VertexLayout& to = blended->Layout();
    const uint8_t* src = source.Vertices().data();
    uint8_t* dst = blended->Vertices().data();
    for (uint32_t v = 0; v < origin.size(); ++v) {
        const auto [group, sv] = origin[v];
        const uint8_t* s = src + size_t(sv) * from.stride;
        uint8_t* d = dst + size_t(v) * to.stride;
        std::memcpy(d, s, 12);
        // Writes most − 1 weights; the device gives the remainder to the last bone. For bones
        // {2,5,7} and a vertex weighted 0.25 on 5 and 0.75 on 7, it stores 0 and 0.25.
        for (uint32_t k = 0; k + 1 < most; ++k) {
            float w = 0;
            // boneIds is not padded yet, so a short group needs the size test; kNoBone matches no
            // influence and leaves the weight 0.
            const uint32_t bone = k < groups[group].boneIds.size() ? groups[group].boneIds[k] : kNoBone;
            for (const Influence& in : influences[sv])
                if (in.bone == bone) w = in.weight;
            std::memcpy(d + 12 + 4 * k, &w, 4);
        }
        // For position, normal and one texture set, 32 − 12 = 20 bytes, moved behind the new
        // weights. Weights already in the source are not carried over.
        const uint32_t tail = from.stride - 12 - 4 * from.blendWeights;
        std::memcpy(d + 12 + 4 * to.blendWeights, s + 12 + 4 * from.blendWeights, tail);
    }
    std::copy(indices.begin(), indices.end(), blended->Indices().begin());
    std::vector<AttributeRange> table;
    for (uint32_t g = 0; g < groups.size(); ++g) {
        BoneCombination& group = groups[g];
        for (uint32_t i = group.faceStart; i < group.faceStart + group.faceCount; ++i) blended->Attributes()[i] = g;
        // Groups share no output vertices and are numbered one after another, so lo to hi covers
        // exactly this group's vertices.
        uint32_t lo = UINT32_MAX, hi = 0;
        for (uint32_t i = group.faceStart * 3; i < (group.faceStart + group.faceCount) * 3; ++i)
            lo = std::min<uint32_t>(lo, indices[i]), hi = std::max<uint32_t>(hi, indices[i]);
        group.vertexStart = lo;
        group.vertexCount = hi - lo + 1;
        // Padded only now, because the weight loop relies on the unpadded size.
        group.boneIds.resize(most, kNoBone);
        table.push_back(AttributeRange{g, group.faceStart, group.faceCount, lo, hi - lo + 1});
    }
    blended->SetAttributeTable(std::move(table));
    maxFaceInfluences = most;
    combinations = std::move(groups);
    out = std::move(blended);
    return gpu::kOk;
}

Frame* FrameFind(Frame* root, std::string_view name) {
    for (Frame* f = root; f; f = f->sibling) {
        if (f->name == name) return f;
        if (Frame* found = FrameFind(f->firstChild, name)) return found;
    }
    return nullptr;
}

// Containers and children go before their frame, and each link is read before its owner is
// destroyed.
gpu::Result FrameDestroy(Frame* root, AllocateHierarchy& allocate) {
    while (root) {
        Frame* sibling = root->sibling;
        for (MeshContainer* c = root->meshContainer; c;) {
            MeshContainer* next = c->next;
            (void)allocate.DestroyMeshContainer(c); // destroying cannot be refused
            c = next;
        }
        (void)FrameDestroy(root->firstChild, allocate);
        (void)allocate.DestroyFrame(root);
        root = sibling;
    }
    return gpu::kOk;
}

namespace {

void GatherPoints(const Frame* frame, const gpu::Matrix& parent, std::vector<Vec3>& points) {
    for (; frame; frame = frame->sibling) {
        // The frame's own transformation applies first, then its parents'. Siblings each start
        // from the same parent matrix.
        const gpu::Matrix combined = MatrixMultiply(frame->transformation, parent);
        for (const MeshContainer* c = frame->meshContainer; c; c = c->next) {
            const Mesh* mesh = c->meshData.mesh.get();
            if (!mesh) continue;
            for (uint32_t v = 0; v < mesh->GetNumVertices(); ++v)
                points.push_back(TransformCoord(mesh->Position(v), combined));
        }
        GatherPoints(frame->firstChild, combined, points);
    }
}

} // namespace

// Siblings of root are measured too; an empty point list makes the final call fail.
gpu::Result FrameCalculateBoundingSphere(const Frame* root, Vec3& centre, float& radius) {
    std::vector<Vec3> points;
    GatherPoints(root, gpu::Matrix::Identity(), points);
    return ComputeBoundingSphere(points, centre, radius);
}

} // namespace gpux
