// The importer gives a right-handed scene: it mirrors z, reverses every
// face's winding, turns v upside down, splits each mesh by material and
// gives every face corner a vertex of its own. This file undoes all of that
// so the result is what the file says.
#include "platform/gpux/XFile.h"

#include "platform/gpux/ChildProbe.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define KV_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_LEAK_CHECKER 1
#endif
#endif
#if defined(KV_LEAK_CHECKER)
#include <sanitizer/lsan_interface.h>
#endif

namespace gpux {

namespace {

constexpr const char* kFormatHint = "x";
constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

// The importer's matrices act on column vectors with the translation in the
// last column, mirrored in z: mirror back and transpose.
gpu::Matrix MatrixFromScene(const aiMatrix4x4& a) {
    const float in[4][4] = {
        {a.a1, a.a2, a.a3, a.a4}, {a.b1, a.b2, a.b3, a.b4}, {a.c1, a.c2, a.c3, a.c4}, {a.d1, a.d2, a.d3, a.d4}};
    gpu::Matrix m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m.m[j][i] = in[i][j] * ((i == 2) != (j == 2) ? -1.0f : 1.0f);
    return m;
}

Vec3 PointFromScene(const aiVector3D& v) { return {v.x, v.y, -v.z}; }

// A material the importer made up for meshes that name none has no name.
bool IsMadeUpMaterial(const aiMaterial& material) {
    aiString name;
    return material.Get(AI_MATKEY_NAME, name) != AI_SUCCESS;
}

ExtendedMaterial MaterialFromScene(const aiMaterial& m) {
    ExtendedMaterial out;
    aiColor4D c(0, 0, 0, 0);
    if (m.Get(AI_MATKEY_COLOR_DIFFUSE, c) == AI_SUCCESS) out.material.diffuse = {c.r, c.g, c.b, c.a};
    c = aiColor4D(0, 0, 0, 0);
    if (m.Get(AI_MATKEY_COLOR_SPECULAR, c) == AI_SUCCESS) out.material.specular = {c.r, c.g, c.b, c.a};
    c = aiColor4D(0, 0, 0, 0);
    if (m.Get(AI_MATKEY_COLOR_EMISSIVE, c) == AI_SUCCESS) out.material.emissive = {c.r, c.g, c.b, c.a};
    float power = 0;
    if (m.Get(AI_MATKEY_SHININESS, power) == AI_SUCCESS) out.material.power = power;
    aiString texture;
    if (m.GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS) out.textureFilename = texture.C_Str();
    return out;
}

struct MeshPart {
    const aiMesh* mesh;
    gpu::Matrix place; // identity for hierarchy meshes
};

struct BuiltMesh {
    MeshPtr mesh;
    std::vector<ExtendedMaterial> materials;
    SkinInfoPtr skin;
};

bool IsIdentity(const gpu::Matrix& m) { return m == gpu::Matrix::Identity(); }

// One mesh of the parts: vertices welded, faces back in the file's winding
// and split into fans, attributes the parts' materials in order of first use.
gpu::Result BuildMesh(const aiScene& scene, std::span<const MeshPart> parts, uint32_t options, BuiltMesh& out) {
    bool normals = true, uvs = true;
    for (const MeshPart& part : parts) {
        normals = normals && part.mesh->HasNormals();
        uvs = uvs && part.mesh->HasTextureCoords(0);
    }
    std::vector<int32_t> slotOfMaterial(scene.mNumMaterials, -1);
    std::vector<ExtendedMaterial> materials;
    std::vector<std::string> boneNames;
    std::vector<gpu::Matrix> boneOffsets;
    // Vertices are welded by their bits: a file's NaN is a value like any
    // other and cannot upset the ordering.
    std::map<std::vector<uint32_t>, uint32_t> weld;
    std::vector<std::vector<float>> vertexKeys;
    std::vector<uint32_t> faces; // three corners each
    std::vector<uint32_t> attributes;

    for (const MeshPart& part : parts) {
        const aiMesh& m = *part.mesh;
        uint32_t attribute = 0;
        if (m.mMaterialIndex < scene.mNumMaterials && !IsMadeUpMaterial(*scene.mMaterials[m.mMaterialIndex])) {
            int32_t& slot = slotOfMaterial[m.mMaterialIndex];
            if (slot < 0) {
                slot = int32_t(materials.size());
                materials.push_back(MaterialFromScene(*scene.mMaterials[m.mMaterialIndex]));
            }
            attribute = uint32_t(slot);
        }
        // Each corner's bone weights, by the mesh's bone index into the names.
        std::vector<std::vector<std::pair<uint32_t, float>>> weights(m.mNumVertices);
        for (uint32_t b = 0; b < m.mNumBones; ++b) {
            const aiBone& bone = *m.mBones[b];
            const std::string name = bone.mName.C_Str();
            auto at = std::find(boneNames.begin(), boneNames.end(), name);
            if (at == boneNames.end()) {
                boneNames.push_back(name);
                boneOffsets.push_back(MatrixFromScene(bone.mOffsetMatrix));
                at = boneNames.end() - 1;
            }
            const uint32_t id = uint32_t(at - boneNames.begin());
            for (uint32_t w = 0; w < bone.mNumWeights; ++w)
                if (bone.mWeights[w].mVertexId < m.mNumVertices)
                    weights[bone.mWeights[w].mVertexId].push_back({id, bone.mWeights[w].mWeight});
        }
        const bool place = !IsIdentity(part.place);
        std::vector<uint32_t> welded(m.mNumVertices, kNoIndex);
        const auto vertexOf = [&](uint32_t v) {
            if (welded[v] != kNoIndex) return welded[v];
            Vec3 p = PointFromScene(m.mVertices[v]);
            Vec3 n = normals ? PointFromScene(m.mNormals[v]) : Vec3{};
            if (place) {
                p = TransformCoord(p, part.place);
                gpu::Matrix turn = part.place;
                turn.m[3][0] = turn.m[3][1] = turn.m[3][2] = 0;
                n = TransformCoord(n, turn);
            }
            std::vector<float> key = {p.x, p.y, p.z, n.x, n.y, n.z};
            if (uvs) key.insert(key.end(), {m.mTextureCoords[0][v].x, 1.0f - m.mTextureCoords[0][v].y});
            std::sort(weights[v].begin(), weights[v].end());
            for (const auto& [bone, weight] : weights[v]) key.insert(key.end(), {float(bone), weight});
            std::vector<uint32_t> bits(key.size());
            std::memcpy(bits.data(), key.data(), key.size() * sizeof(float));
            const auto [it, fresh] = weld.emplace(std::move(bits), uint32_t(vertexKeys.size()));
            if (fresh) vertexKeys.push_back(std::move(key));
            welded[v] = it->second;
            return it->second;
        };
        for (uint32_t f = 0; f < m.mNumFaces; ++f) {
            const aiFace& face = m.mFaces[f];
            if (face.mNumIndices < 3) continue;
            // The file's order is the importer's reversed.
            std::vector<uint32_t> corners(face.mIndices, face.mIndices + face.mNumIndices);
            std::reverse(corners.begin(), corners.end());
            for (uint32_t c : corners)
                if (c >= m.mNumVertices) return gpu::kErrInvalidData;
            for (size_t i = 1; i + 1 < corners.size(); ++i) {
                faces.insert(faces.end(), {vertexOf(corners[0]), vertexOf(corners[i]), vertexOf(corners[i + 1])});
                attributes.push_back(attribute);
            }
        }
    }
    if (attributes.empty() || vertexKeys.empty() || vertexKeys.size() > kMaxMeshVertices) return gpu::kErrInvalidData;

    const uint32_t fvf =
        uint32_t(gpu::kFvfXyz) | (normals ? uint32_t(gpu::kFvfNormal) : 0u) | (uvs ? uint32_t(gpu::kFvfTex1) : 0u);
    MeshPtr mesh;
    if (gpu::Failed(Mesh::Create(uint32_t(attributes.size()), uint32_t(vertexKeys.size()), options, fvf, mesh)))
        return gpu::kErrInvalidData;
    const VertexLayout& l = mesh->Layout();
    std::vector<SkinInfo::Bone> bones(boneNames.size());
    for (size_t b = 0; b < bones.size(); ++b) bones[b].name = boneNames[b], bones[b].offset = boneOffsets[b];
    for (uint32_t v = 0; v < vertexKeys.size(); ++v) {
        const std::vector<float>& key = vertexKeys[v];
        uint8_t* d = mesh->Vertices().data() + size_t(v) * l.stride;
        std::memcpy(d, key.data(), 12);
        if (normals) std::memcpy(d + l.normal, key.data() + 3, 12);
        size_t at = 6;
        if (uvs) std::memcpy(d + l.texCoord0, key.data() + 6, 8), at = 8;
        for (; at + 1 < key.size(); at += 2) {
            SkinInfo::Bone& bone = bones[size_t(key[at])];
            bone.vertices.push_back(v);
            bone.weights.push_back(key[at + 1]);
        }
    }
    for (size_t i = 0; i < faces.size(); ++i) mesh->Indices()[i] = uint16_t(faces[i]);
    std::copy(attributes.begin(), attributes.end(), mesh->Attributes().begin());
    out.mesh = std::move(mesh);
    out.materials = std::move(materials);
    out.skin = bones.empty() ? nullptr : std::make_shared<SkinInfo>(std::move(bones));
    return gpu::kOk;
}

// The importer loses a few small blocks when a text file ends inside a
// structure (its parser stops without freeing what it began). Under the leak
// checker those blocks are not counted against us; everything the importer
// hands over is still freed with the importer.
class ImporterLeaksIgnored {
public:
#if defined(KV_LEAK_CHECKER)
    ImporterLeaksIgnored() { __lsan_disable(); }
    ~ImporterLeaksIgnored() { __lsan_enable(); }
#else
    ImporterLeaksIgnored() = default;
#endif
    ImporterLeaksIgnored(const ImporterLeaksIgnored&) = delete;
    ImporterLeaksIgnored& operator=(const ImporterLeaksIgnored&) = delete;
};

bool SceneIsWhole(const aiScene* scene) {
    return scene && scene->mRootNode && !(scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE);
}

// The importer dies on some damaged files (a material list that names a
// material and holds none makes it follow a null pointer), and a model file
// is outside input. So each file is first imported by a child process (see
// ChildProbe): only a file the child imports whole, within its CPU time, is
// imported here.
constexpr uint8_t kProbeImported = 1;
constexpr char kProbeVariable[] = "KV_IMPORT_PROBE";

uint8_t ImportInProbe(std::span<const uint8_t> data) {
    if (data.empty()) return 0;
    // One importer for the child's life (a kept child serves many files):
    // making one sets up every format the library reads.
    static Assimp::Importer importer;
    const bool whole = SceneIsWhole(importer.ReadFileFromMemory(data.data(), data.size(), 0, kFormatHint));
    importer.FreeScene();
    return whole ? kProbeImported : 0;
}

// Runs before main: the probe child's whole work, when this process is one.
[[maybe_unused]] const int kImportProbeRan = ServeChildRequests(kProbeVariable, kMaxModelFileBytes, &ImportInProbe);

// The child's verdict on each file's bytes, kept for the rest of the run: the
// same bytes import the same way, and the game and its tests load the same
// models again and again (each shell, train car and object of a kind loads
// its own), while starting a child costs far more than the import. The key
// is the bytes themselves, so no file can pass for another; past
// kMostVerdictBytes of keys a file is probed again each time.
//
// One child probes file after file while they import whole. A file it
// imported whole is imported by this process next, so whatever state that
// import leaves in the child it leaves here as well: the kept child risks
// nothing a child of its own would spare. A file it refused may have left
// it in any state, so the next file is probed by a fresh child; one that
// died or ran past its limit is replaced in any case. Kept for refusals too
// (KeepImportProbeChild), only a failed child is replaced.
class ImportVerdicts {
public:
    bool Survives(std::span<const uint8_t> data) {
        const std::string key(reinterpret_cast<const char*>(data.data()), data.size());
        {
            const std::lock_guard lock(mutex_);
            if (const auto it = verdicts_.find(key); it != verdicts_.end()) return it->second;
        }
        const bool survives = Probe(data);
        const std::lock_guard lock(mutex_);
        if (keptBytes_ + key.size() <= kMostVerdictBytes && verdicts_.emplace(key, survives).second)
            keptBytes_ += key.size();
        return survives;
    }

    void Keep(ChildSetup setup) {
        const std::lock_guard lock(childMutex_);
        keepAfterRefusal_ = true;
        setup_ = std::move(setup);
        child_.reset(); // the next file's child is started so
    }

    uint64_t ChildrenStarted() const { return childrenStarted_.load(); }

private:
    // One file at a time through the one child.
    bool Probe(std::span<const uint8_t> data) {
        const std::lock_guard lock(childMutex_);
        if (!child_) child_ = std::make_unique<ChildProbe>(kProbeVariable, kImportProbeLimits, setup_);
        const bool whole = child_->Ask(data, [this](int) { ++childrenStarted_; }) == kProbeImported;
        if (!whole && !keepAfterRefusal_) child_->End();
        return whole;
    }

    static constexpr std::size_t kMostVerdictBytes = std::size_t{16} << 20;
    std::mutex mutex_;
    std::unordered_map<std::string, bool> verdicts_;
    std::size_t keptBytes_ = 0;
    std::mutex childMutex_;
    std::unique_ptr<ChildProbe> child_;
    ChildSetup setup_;
    bool keepAfterRefusal_ = false;
    std::atomic<uint64_t> childrenStarted_{0};
};

ImportVerdicts& Verdicts() {
    static ImportVerdicts verdicts;
    return verdicts;
}

// The scene of a file the probe let through, held by `importer` (made here:
// making one sets up every format the library reads, which a refused file
// is spared).
const aiScene* Import(std::unique_ptr<Assimp::Importer>& importer, std::span<const uint8_t> data) {
    if (data.empty() || data.size() > kMaxModelFileBytes) return nullptr;
    if (!Verdicts().Survives(data)) return nullptr;
    [[maybe_unused]] const ImporterLeaksIgnored ignored;
    importer = std::make_unique<Assimp::Importer>();
    const aiScene* scene = importer->ReadFileFromMemory(data.data(), data.size(), 0, kFormatHint);
    return SceneIsWhole(scene) ? scene : nullptr;
}

void GatherParts(const aiScene& scene, const aiNode& node, const gpu::Matrix& parent, std::vector<MeshPart>& parts) {
    const gpu::Matrix combined = MatrixMultiply(MatrixFromScene(node.mTransformation), parent);
    for (uint32_t i = 0; i < node.mNumMeshes; ++i)
        if (node.mMeshes[i] < scene.mNumMeshes) parts.push_back(MeshPart{scene.mMeshes[node.mMeshes[i]], combined});
    for (uint32_t c = 0; c < node.mNumChildren; ++c) GatherParts(scene, *node.mChildren[c], combined, parts);
}

// The importer's stand-in root for a file of several top-level frames.
bool IsStandInRoot(const aiNode& node) {
    return node.mNumMeshes == 0 && node.mName.length > 0 && node.mName.data[0] == '$';
}

class HierarchyBuilder {
public:
    HierarchyBuilder(const aiScene& scene, uint32_t options, AllocateHierarchy& allocate)
        : scene_(scene), options_(options), allocate_(allocate) {}

    // Builds the node and its children; `slot` is where the new frame is
    // linked, so a failure leaves everything made so far reachable from the
    // root for its destruction.
    gpu::Result Build(const aiNode& node, Frame*& slot) {
        Frame* frame = nullptr;
        if (const gpu::Result r = allocate_.CreateFrame(node.mName.C_Str(), frame); gpu::Failed(r)) return r;
        if (!frame) return gpu::kErrInvalidCall;
        slot = frame;
        frame->transformation = MatrixFromScene(node.mTransformation);
        if (node.mNumMeshes) {
            std::vector<MeshPart> parts;
            for (uint32_t i = 0; i < node.mNumMeshes; ++i)
                if (node.mMeshes[i] < scene_.mNumMeshes)
                    parts.push_back(MeshPart{scene_.mMeshes[node.mMeshes[i]], gpu::Matrix::Identity()});
            BuiltMesh built;
            if (const gpu::Result r = BuildMesh(scene_, parts, options_, built); gpu::Failed(r)) return r;
            const std::vector<uint32_t> adjacency = built.mesh->GenerateAdjacency();
            MeshContainer* container = nullptr;
            const gpu::Result r = allocate_.CreateMeshContainer(node.mName.C_Str(), MeshData{built.mesh},
                built.materials.empty() ? nullptr : built.materials.data(), nullptr, uint32_t(built.materials.size()),
                adjacency.data(), built.skin, container);
            if (gpu::Failed(r)) return r;
            frame->meshContainer = container;
        }
        Frame** next = &frame->firstChild;
        for (uint32_t c = 0; c < node.mNumChildren; ++c) {
            if (const gpu::Result r = Build(*node.mChildren[c], *next); gpu::Failed(r)) return r;
            next = &(*next)->sibling;
        }
        return gpu::kOk;
    }

private:
    const aiScene& scene_;
    uint32_t options_;
    AllocateHierarchy& allocate_;
};

void RegisterFrames(Frame* frame, AnimationController& controller) {
    for (; frame; frame = frame->sibling) {
        controller.RegisterOutput(frame->name, &frame->transformation);
        RegisterFrames(frame->firstChild, controller);
    }
}

std::unique_ptr<AnimationController> BuildAnimation(const aiScene& scene) {
    auto controller = std::make_unique<AnimationController>();
    for (uint32_t a = 0; a < scene.mNumAnimations; ++a) {
        const aiAnimation& anim = *scene.mAnimations[a];
        const double ticks = anim.mTicksPerSecond > 0 ? anim.mTicksPerSecond : kDefaultAnimTicksPerSecond;
        AnimationSet set;
        set.name = anim.mName.C_Str();
        for (uint32_t c = 0; c < anim.mNumChannels; ++c) {
            const aiNodeAnim& ch = *anim.mChannels[c];
            AnimationTrack track;
            track.frameName = ch.mNodeName.C_Str();
            for (uint32_t k = 0; k < ch.mNumScalingKeys; ++k) {
                const aiVectorKey& key = ch.mScalingKeys[k];
                track.scale.push_back({key.mTime / ticks, Vec3{key.mValue.x, key.mValue.y, key.mValue.z}});
            }
            for (uint32_t k = 0; k < ch.mNumPositionKeys; ++k) {
                const aiVectorKey& key = ch.mPositionKeys[k];
                track.translation.push_back({key.mTime / ticks, PointFromScene(key.mValue)});
            }
            // The file's quaternion (w, x, y, z) reaches us as (−w, −x, −y, z).
            for (uint32_t k = 0; k < ch.mNumRotationKeys; ++k) {
                const aiQuatKey& key = ch.mRotationKeys[k];
                track.rotation.push_back(
                    {key.mTime / ticks, Quaternion{-key.mValue.x, -key.mValue.y, key.mValue.z, -key.mValue.w}});
            }
            // Keys in time order; a key without a finite time is dropped.
            const auto tidy = [](auto& keys) {
                std::erase_if(keys, [](const auto& k) { return !std::isfinite(k.time); });
                std::stable_sort(
                    keys.begin(), keys.end(), [](const auto& x, const auto& y) { return x.time < y.time; });
            };
            tidy(track.scale);
            tidy(track.translation);
            tidy(track.rotation);
            for (const auto* keys : {&track.scale, &track.translation})
                if (!keys->empty()) set.period = std::max(set.period, keys->back().time);
            if (!track.rotation.empty()) set.period = std::max(set.period, track.rotation.back().time);
            set.tracks.push_back(std::move(track));
        }
        controller->AddAnimationSet(std::move(set));
    }
    return controller;
}

} // namespace

gpu::Result LoadMeshFromXInMemory(std::span<const uint8_t> data, uint32_t options, gpu::Device& device,
    std::vector<uint32_t>* adjacency, std::vector<ExtendedMaterial>* materials, std::vector<EffectInstance>* effects,
    uint32_t* numMaterials, MeshPtr& out) {
    (void)device;
    std::unique_ptr<Assimp::Importer> importer;
    const aiScene* scene = Import(importer, data);
    if (!scene) return gpu::kErrInvalidData;
    std::vector<MeshPart> parts;
    GatherParts(*scene, *scene->mRootNode, gpu::Matrix::Identity(), parts);
    BuiltMesh built;
    if (const gpu::Result r = BuildMesh(*scene, parts, options, built); gpu::Failed(r)) return r;
    if (adjacency) *adjacency = built.mesh->GenerateAdjacency();
    if (numMaterials) *numMaterials = uint32_t(built.materials.size());
    if (materials) *materials = std::move(built.materials);
    if (effects) effects->clear();
    out = std::move(built.mesh);
    return gpu::kOk;
}

gpu::Result LoadMeshHierarchyFromXInMemory(std::span<const uint8_t> data, uint32_t options, gpu::Device& device,
    AllocateHierarchy& allocate, void* userData, Frame*& root, std::unique_ptr<AnimationController>* animation) {
    (void)device;
    (void)userData;
    std::unique_ptr<Assimp::Importer> importer;
    const aiScene* scene = Import(importer, data);
    if (!scene) return gpu::kErrInvalidData;
    HierarchyBuilder builder(*scene, options, allocate);
    Frame* built = nullptr;
    gpu::Result result = gpu::kOk;
    const aiNode& top = *scene->mRootNode;
    if (IsStandInRoot(top)) {
        Frame** next = &built;
        for (uint32_t c = 0; c < top.mNumChildren && gpu::Succeeded(result); ++c) {
            result = builder.Build(*top.mChildren[c], *next);
            if (*next) next = &(*next)->sibling;
        }
    } else {
        result = builder.Build(top, built);
    }
    if (gpu::Succeeded(result) && !built) result = gpu::kErrInvalidData;
    if (gpu::Failed(result)) {
        (void)FrameDestroy(built, allocate); // the load's error is the one to report
        return result;
    }
    if (animation) {
        animation->reset();
        if (scene->mNumAnimations) {
            *animation = BuildAnimation(*scene);
            RegisterFrames(built, **animation);
        }
    }
    root = built;
    return gpu::kOk;
}

bool ImportSurvivesInChild(
    std::span<const uint8_t> data, const ChildLimits& limits, const std::function<void(int pid)>& started) {
    ChildProbe probe(kProbeVariable, limits);
    return probe.Ask(data, started) == kProbeImported;
}

void KeepImportProbeChild(ChildSetup setup) { Verdicts().Keep(std::move(setup)); }

uint64_t ImportProbeChildrenStarted() { return Verdicts().ChildrenStarted(); }

} // namespace gpux
