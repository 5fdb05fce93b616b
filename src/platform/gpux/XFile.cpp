// A model file is imported by a child process (ChildProbe), which hands
// back the importer's scene in our own flat form (ModelScene); this process
// reads that form with its own checks and never runs the importer itself.
//
// The importer gives a right-handed scene: it mirrors z, reverses every
// face's winding, turns v upside down, splits each mesh by material and
// gives every face corner a vertex of its own. The builders here undo all
// of that so the result is what the file says.
#include "platform/gpux/XFile.h"

#include "platform/gpux/ChildProbe.h"
#include "platform/gpux/ModelScene.h"
#include "platform/gpux/XFileCounts.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gpux {

namespace {

constexpr const char* kFormatHint = "x";
constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

// ------------------------------------------------------------ the child

bool SceneIsWhole(const aiScene* scene) {
    return scene && scene->mRootNode && !(scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE);
}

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

model::Vector3 VectorOf(const aiVector3D& v) { return {v.x, v.y, v.z}; }

model::Matrix4 MatrixOf(const aiMatrix4x4& a) {
    return {{{a.a1, a.a2, a.a3, a.a4}, {a.b1, a.b2, a.b3, a.b4}, {a.c1, a.c2, a.c3, a.c4}, {a.d1, a.d2, a.d3, a.d4}}};
}

model::Mesh MeshOf(const aiMesh& m) {
    model::Mesh out;
    out.material = m.mMaterialIndex;
    for (uint32_t v = 0; v < m.mNumVertices; ++v) out.vertices.push_back(VectorOf(m.mVertices[v]));
    if (m.HasNormals())
        for (uint32_t v = 0; v < m.mNumVertices; ++v) out.normals.push_back(VectorOf(m.mNormals[v]));
    if (m.HasTextureCoords(0))
        for (uint32_t v = 0; v < m.mNumVertices; ++v)
            out.uvs.push_back({m.mTextureCoords[0][v].x, m.mTextureCoords[0][v].y});
    for (uint32_t f = 0; f < m.mNumFaces; ++f) {
        const aiFace& face = m.mFaces[f];
        out.corners.insert(out.corners.end(), face.mIndices, face.mIndices + face.mNumIndices);
        out.faceEnds.push_back(uint32_t(out.corners.size()));
    }
    for (uint32_t b = 0; b < m.mNumBones; ++b) {
        const aiBone& bone = *m.mBones[b];
        model::Bone& to = out.bones.emplace_back();
        to.name = bone.mName.C_Str();
        to.offset = MatrixOf(bone.mOffsetMatrix);
        for (uint32_t w = 0; w < bone.mNumWeights; ++w)
            to.weights.push_back({bone.mWeights[w].mVertexId, bone.mWeights[w].mWeight});
    }
    return out;
}

model::Animation AnimationOf(const aiAnimation& anim) {
    model::Animation out;
    out.name = anim.mName.C_Str();
    out.ticksPerSecond = anim.mTicksPerSecond;
    for (uint32_t c = 0; c < anim.mNumChannels; ++c) {
        const aiNodeAnim& ch = *anim.mChannels[c];
        model::Channel& to = out.channels.emplace_back();
        to.node = ch.mNodeName.C_Str();
        for (uint32_t k = 0; k < ch.mNumScalingKeys; ++k)
            to.scaling.push_back({ch.mScalingKeys[k].mTime, VectorOf(ch.mScalingKeys[k].mValue)});
        for (uint32_t k = 0; k < ch.mNumPositionKeys; ++k)
            to.position.push_back({ch.mPositionKeys[k].mTime, VectorOf(ch.mPositionKeys[k].mValue)});
        for (uint32_t k = 0; k < ch.mNumRotationKeys; ++k) {
            const aiQuaternion& q = ch.mRotationKeys[k].mValue;
            to.rotation.push_back({ch.mRotationKeys[k].mTime, {q.w, q.x, q.y, q.z}});
        }
    }
    return out;
}

// The importer's scene in plain values; its nodes listed breadth first, so
// that every child comes after its parent.
model::Scene SceneOf(const aiScene& scene) {
    model::Scene out;
    for (uint32_t i = 0; i < scene.mNumMaterials; ++i)
        out.materials.push_back({!IsMadeUpMaterial(*scene.mMaterials[i]), MaterialFromScene(*scene.mMaterials[i])});
    for (uint32_t i = 0; i < scene.mNumMeshes; ++i) out.meshes.push_back(MeshOf(*scene.mMeshes[i]));
    std::vector<const aiNode*> order = {scene.mRootNode};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const aiNode& node = *order[i];
        model::Node to;
        to.name = node.mName.C_Str();
        to.transformation = MatrixOf(node.mTransformation);
        to.meshes.assign(node.mMeshes, node.mMeshes + node.mNumMeshes);
        for (uint32_t c = 0; c < node.mNumChildren; ++c) {
            to.children.push_back(uint32_t(order.size()));
            order.push_back(node.mChildren[c]);
        }
        out.nodes.push_back(std::move(to));
    }
    for (uint32_t a = 0; a < scene.mNumAnimations; ++a) out.animations.push_back(AnimationOf(*scene.mAnimations[a]));
    return out;
}

// The largest scene a child hands back: the importer gives every face
// corner a vertex of its own, so a scene can be many times its file.
constexpr uint64_t kMostSceneBytes = 256ull << 20;
constexpr char kImportVariable[] = "KV_IMPORT_PROBE";

// The child's answer: the file's scene, or nothing when the importer
// refused the file. The importer dies on some damaged files (a material
// list that names a material and holds none makes it follow a null
// pointer), and may damage the child's memory on others: all of that stays
// in the child.
std::vector<uint8_t> ImportInChild(std::span<const uint8_t> data) {
    if (data.empty()) return {};
    // One importer for the child's life (a kept child serves many files):
    // making one sets up every format the library reads.
    static Assimp::Importer importer;
    const aiScene* scene = importer.ReadFileFromMemory(data.data(), data.size(), 0, kFormatHint);
    std::vector<uint8_t> answer;
    if (SceneIsWhole(scene)) answer = model::WriteModelScene(SceneOf(*scene));
    importer.FreeScene();
    return answer;
}

// Runs before main: the import child's whole work, when this process is one.
[[maybe_unused]] const int kImportChildRan =
    ServeChildRequests(kImportVariable, kMaxModelFileBytes, kMostSceneBytes, &ImportInChild);

// ------------------------------------------------------------ this process

// The scene of each file's bytes, kept for the rest of the run: the same
// bytes import the same way, and the game and its tests load the same
// models again and again (each shell, train car and object of a kind loads
// its own), while an import costs far more than building from its scene.
// The key is the bytes themselves, so no file can pass for another; past
// kMostKeptBytes of keys and answers a file is imported again each time.
//
// One child imports file after file while they import whole. A file it
// refused may have left it in any state, so the next file is imported by a
// fresh child; one that died or ran past its limit is replaced in any case.
// Kept for refusals too (KeepImportProbeChild), only a failed child is
// replaced.
class ImportedScenes {
public:
    std::shared_ptr<const model::Scene> Of(std::span<const uint8_t> data) {
        const std::string key(reinterpret_cast<const char*>(data.data()), data.size());
        {
            const std::lock_guard lock(mutex_);
            if (const auto it = scenes_.find(key); it != scenes_.end()) return it->second;
        }
        // Only bytes whose declared counts fit are ever kept, so bytes found
        // above need no second walk of their counts.
        if (!XFileCountsFit(data)) return nullptr;
        const std::optional<std::vector<uint8_t>> answer = Import(data);
        std::shared_ptr<model::Scene> scene;
        if (answer && !answer->empty()) {
            scene = std::make_shared<model::Scene>();
            if (!model::ReadModelScene(*answer, *scene)) scene.reset();
        }
        const std::size_t cost = key.size() + (answer ? answer->size() : 0);
        const std::lock_guard lock(mutex_);
        if (keptBytes_ + cost <= kMostKeptBytes && scenes_.emplace(key, scene).second) keptBytes_ += cost;
        return scene;
    }

    void Keep(ChildSetup setup) {
        const std::lock_guard lock(childMutex_);
        keepAfterRefusal_ = true;
        setup_ = std::move(setup);
        child_.reset(); // the next file's child is started so
    }

    uint64_t ChildrenStarted() const { return childrenStarted_.load(); }

    void StartAhead() {
        const std::lock_guard lock(childMutex_);
        (void)Child().StartAhead(CountStart());
    }

private:
    // Called with childMutex_ held.
    ChildProbe& Child() {
        if (!child_) child_ = std::make_unique<ChildProbe>(kImportVariable, kImportProbeLimits, setup_);
        return *child_;
    }
    std::function<void(int)> CountStart() {
        return [this](int) { ++childrenStarted_; };
    }

    // One file at a time through the one child.
    std::optional<std::vector<uint8_t>> Import(std::span<const uint8_t> data) {
        const std::lock_guard lock(childMutex_);
        std::optional<std::vector<uint8_t>> answer = Child().AskForBytes(data, kMostSceneBytes, CountStart());
        if ((!answer || answer->empty()) && !keepAfterRefusal_) child_->End();
        return answer;
    }

    static constexpr std::size_t kMostKeptBytes = std::size_t{16} << 20;
    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<const model::Scene>> scenes_;
    std::size_t keptBytes_ = 0;
    std::mutex childMutex_;
    std::unique_ptr<ChildProbe> child_;
    ChildSetup setup_;
    bool keepAfterRefusal_ = false;
    std::atomic<uint64_t> childrenStarted_{0};
};

ImportedScenes& Scenes() {
    static ImportedScenes scenes;
    return scenes;
}

// The scene of a model file's bytes; null for a file refused. A file that
// declares more than its bytes hold is refused before any child imports it.
std::shared_ptr<const model::Scene> SceneOfFile(std::span<const uint8_t> data) {
    if (data.empty() || data.size() > kMaxModelFileBytes) return nullptr;
    return Scenes().Of(data);
}

// ------------------------------------------------------------ building

// The importer's matrices act on column vectors with the translation in the
// last column, mirrored in z: mirror back and transpose.
gpu::Matrix MatrixFromScene(const model::Matrix4& a) {
    gpu::Matrix m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m.m[j][i] = a.rows[i][j] * ((i == 2) != (j == 2) ? -1.0f : 1.0f);
    return m;
}

Vec3 PointFromScene(const model::Vector3& v) { return {v.x, v.y, -v.z}; }

struct MeshPart {
    const model::Mesh* mesh;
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
gpu::Result BuildMesh(const model::Scene& scene, std::span<const MeshPart> parts, uint32_t options, BuiltMesh& out) {
    bool normals = true, uvs = true;
    for (const MeshPart& part : parts) {
        normals = normals && !part.mesh->normals.empty();
        uvs = uvs && !part.mesh->uvs.empty();
    }
    std::vector<int32_t> slotOfMaterial(scene.materials.size(), -1);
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
        const model::Mesh& m = *part.mesh;
        const uint32_t vertexCount = uint32_t(m.vertices.size());
        uint32_t attribute = 0;
        if (m.material < scene.materials.size() && scene.materials[m.material].named) {
            int32_t& slot = slotOfMaterial[m.material];
            if (slot < 0) {
                slot = int32_t(materials.size());
                materials.push_back(scene.materials[m.material].value);
            }
            attribute = uint32_t(slot);
        }
        // Each corner's bone weights, by the mesh's bone index into the names.
        std::vector<std::vector<std::pair<uint32_t, float>>> weights(vertexCount);
        for (const model::Bone& bone : m.bones) {
            auto at = std::find(boneNames.begin(), boneNames.end(), bone.name);
            if (at == boneNames.end()) {
                boneNames.push_back(bone.name);
                boneOffsets.push_back(MatrixFromScene(bone.offset));
                at = boneNames.end() - 1;
            }
            const uint32_t id = uint32_t(at - boneNames.begin());
            for (const model::BoneWeight& w : bone.weights)
                if (w.vertex < vertexCount) weights[w.vertex].push_back({id, w.weight});
        }
        const bool place = !IsIdentity(part.place);
        std::vector<uint32_t> welded(vertexCount, kNoIndex);
        const auto vertexOf = [&](uint32_t v) {
            if (welded[v] != kNoIndex) return welded[v];
            Vec3 p = PointFromScene(m.vertices[v]);
            Vec3 n = normals ? PointFromScene(m.normals[v]) : Vec3{};
            if (place) {
                p = TransformCoord(p, part.place);
                gpu::Matrix turn = part.place;
                turn.m[3][0] = turn.m[3][1] = turn.m[3][2] = 0;
                n = TransformCoord(n, turn);
            }
            std::vector<float> key = {p.x, p.y, p.z, n.x, n.y, n.z};
            if (uvs) key.insert(key.end(), {m.uvs[v][0], 1.0f - m.uvs[v][1]});
            std::sort(weights[v].begin(), weights[v].end());
            for (const auto& [bone, weight] : weights[v]) key.insert(key.end(), {float(bone), weight});
            std::vector<uint32_t> bits(key.size());
            std::memcpy(bits.data(), key.data(), key.size() * sizeof(float));
            const auto [it, fresh] = weld.emplace(std::move(bits), uint32_t(vertexKeys.size()));
            if (fresh) vertexKeys.push_back(std::move(key));
            welded[v] = it->second;
            return it->second;
        };
        uint32_t faceStart = 0;
        for (const uint32_t faceEnd : m.faceEnds) {
            const std::span<const uint32_t> face(m.corners.data() + faceStart, faceEnd - faceStart);
            faceStart = faceEnd;
            if (face.size() < 3) continue;
            // The file's order is the importer's reversed.
            std::vector<uint32_t> corners(face.rbegin(), face.rend());
            for (uint32_t c : corners)
                if (c >= vertexCount) return gpu::kErrInvalidData;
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

void GatherParts(
    const model::Scene& scene, const model::Node& node, const gpu::Matrix& parent, std::vector<MeshPart>& parts) {
    const gpu::Matrix combined = MatrixMultiply(MatrixFromScene(node.transformation), parent);
    for (uint32_t mesh : node.meshes)
        if (mesh < scene.meshes.size()) parts.push_back(MeshPart{&scene.meshes[mesh], combined});
    for (uint32_t c : node.children) GatherParts(scene, scene.nodes[c], combined, parts);
}

// The importer's stand-in root for a file of several top-level frames.
bool IsStandInRoot(const model::Node& node) { return node.meshes.empty() && !node.name.empty() && node.name[0] == '$'; }

class HierarchyBuilder {
public:
    HierarchyBuilder(const model::Scene& scene, uint32_t options, AllocateHierarchy& allocate)
        : scene_(scene), options_(options), allocate_(allocate) {}

    // Builds the node and its children; `slot` is where the new frame is
    // linked, so a failure leaves everything made so far reachable from the
    // root for its destruction.
    gpu::Result Build(const model::Node& node, Frame*& slot) {
        Frame* frame = nullptr;
        if (const gpu::Result r = allocate_.CreateFrame(node.name, frame); gpu::Failed(r)) return r;
        if (!frame) return gpu::kErrInvalidCall;
        slot = frame;
        frame->transformation = MatrixFromScene(node.transformation);
        if (!node.meshes.empty()) {
            std::vector<MeshPart> parts;
            for (uint32_t mesh : node.meshes)
                if (mesh < scene_.meshes.size())
                    parts.push_back(MeshPart{&scene_.meshes[mesh], gpu::Matrix::Identity()});
            BuiltMesh built;
            if (const gpu::Result r = BuildMesh(scene_, parts, options_, built); gpu::Failed(r)) return r;
            const std::vector<uint32_t> adjacency = built.mesh->GenerateAdjacency();
            MeshContainer* container = nullptr;
            const gpu::Result r = allocate_.CreateMeshContainer(node.name, MeshData{built.mesh},
                built.materials.empty() ? nullptr : built.materials.data(), nullptr, uint32_t(built.materials.size()),
                adjacency.data(), built.skin, container);
            if (gpu::Failed(r)) return r;
            frame->meshContainer = container;
        }
        Frame** next = &frame->firstChild;
        for (uint32_t c : node.children) {
            if (const gpu::Result r = Build(scene_.nodes[c], *next); gpu::Failed(r)) return r;
            next = &(*next)->sibling;
        }
        return gpu::kOk;
    }

private:
    const model::Scene& scene_;
    uint32_t options_;
    AllocateHierarchy& allocate_;
};

void RegisterFrames(Frame* frame, AnimationController& controller) {
    for (; frame; frame = frame->sibling) {
        controller.RegisterOutput(frame->name, &frame->transformation);
        RegisterFrames(frame->firstChild, controller);
    }
}

std::unique_ptr<AnimationController> BuildAnimation(const model::Scene& scene) {
    auto controller = std::make_unique<AnimationController>();
    for (const model::Animation& anim : scene.animations) {
        const double ticks = anim.ticksPerSecond > 0 ? anim.ticksPerSecond : kDefaultAnimTicksPerSecond;
        AnimationSet set;
        set.name = anim.name;
        for (const model::Channel& ch : anim.channels) {
            AnimationTrack track;
            track.frameName = ch.node;
            for (const model::VectorKey& key : ch.scaling)
                track.scale.push_back({key.time / ticks, Vec3{key.value.x, key.value.y, key.value.z}});
            for (const model::VectorKey& key : ch.position)
                track.translation.push_back({key.time / ticks, PointFromScene(key.value)});
            // The file's quaternion (w, x, y, z) reaches us as (−w, −x, −y, z).
            for (const model::QuatKey& key : ch.rotation)
                track.rotation.push_back(
                    {key.time / ticks, Quaternion{-key.value.x, -key.value.y, key.value.z, -key.value.w}});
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

gpu::Result MeshFromScene(const model::Scene& scene, uint32_t options, std::vector<uint32_t>* adjacency,
    std::vector<ExtendedMaterial>* materials, std::vector<EffectInstance>* effects, uint32_t* numMaterials,
    MeshPtr& out) {
    std::vector<MeshPart> parts;
    GatherParts(scene, scene.nodes.front(), gpu::Matrix::Identity(), parts);
    BuiltMesh built;
    if (const gpu::Result r = BuildMesh(scene, parts, options, built); gpu::Failed(r)) return r;
    if (adjacency) *adjacency = built.mesh->GenerateAdjacency();
    if (numMaterials) *numMaterials = uint32_t(built.materials.size());
    if (materials) *materials = std::move(built.materials);
    if (effects) effects->clear();
    out = std::move(built.mesh);
    return gpu::kOk;
}

gpu::Result HierarchyFromScene(const model::Scene& scene, uint32_t options, AllocateHierarchy& allocate, Frame*& root,
    std::unique_ptr<AnimationController>* animation) {
    HierarchyBuilder builder(scene, options, allocate);
    Frame* built = nullptr;
    gpu::Result result = gpu::kOk;
    const model::Node& top = scene.nodes.front();
    if (IsStandInRoot(top)) {
        Frame** next = &built;
        for (std::size_t c = 0; c < top.children.size() && gpu::Succeeded(result); ++c) {
            result = builder.Build(scene.nodes[top.children[c]], *next);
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
        if (!scene.animations.empty()) {
            *animation = BuildAnimation(scene);
            RegisterFrames(built, **animation);
        }
    }
    root = built;
    return gpu::kOk;
}

// The scene of a child's answer; null when it is not one.
std::unique_ptr<model::Scene> SceneOfAnswer(std::span<const uint8_t> answer) {
    auto scene = std::make_unique<model::Scene>();
    if (!model::ReadModelScene(answer, *scene)) return nullptr;
    return scene;
}

} // namespace

gpu::Result LoadMeshFromXInMemory(std::span<const uint8_t> data, uint32_t options, gpu::Device& device,
    std::vector<uint32_t>* adjacency, std::vector<ExtendedMaterial>* materials, std::vector<EffectInstance>* effects,
    uint32_t* numMaterials, MeshPtr& out) {
    (void)device;
    const std::shared_ptr<const model::Scene> scene = SceneOfFile(data);
    if (!scene) return gpu::kErrInvalidData;
    return MeshFromScene(*scene, options, adjacency, materials, effects, numMaterials, out);
}

gpu::Result LoadMeshHierarchyFromXInMemory(std::span<const uint8_t> data, uint32_t options, gpu::Device& device,
    AllocateHierarchy& allocate, void* userData, Frame*& root, std::unique_ptr<AnimationController>* animation) {
    (void)device;
    (void)userData;
    const std::shared_ptr<const model::Scene> scene = SceneOfFile(data);
    if (!scene) return gpu::kErrInvalidData;
    return HierarchyFromScene(*scene, options, allocate, root, animation);
}

gpu::Result LoadMeshFromImportedScene(std::span<const uint8_t> answer, uint32_t options,
    std::vector<uint32_t>* adjacency, std::vector<ExtendedMaterial>* materials, uint32_t* numMaterials, MeshPtr& out) {
    const std::unique_ptr<model::Scene> scene = SceneOfAnswer(answer);
    if (!scene) return gpu::kErrInvalidData;
    return MeshFromScene(*scene, options, adjacency, materials, nullptr, numMaterials, out);
}

gpu::Result LoadMeshHierarchyFromImportedScene(std::span<const uint8_t> answer, uint32_t options,
    AllocateHierarchy& allocate, Frame*& root, std::unique_ptr<AnimationController>* animation) {
    const std::unique_ptr<model::Scene> scene = SceneOfAnswer(answer);
    if (!scene) return gpu::kErrInvalidData;
    return HierarchyFromScene(*scene, options, allocate, root, animation);
}

std::optional<std::vector<uint8_t>> ImportSceneInChild(
    std::span<const uint8_t> data, const ChildLimits& limits, const std::function<void(int pid)>& started) {
    ChildProbe child(kImportVariable, limits);
    return child.AskForBytes(data, kMostSceneBytes, started);
}

void KeepImportProbeChild(ChildSetup setup) { Scenes().Keep(std::move(setup)); }

void StartImportProbeChild() { Scenes().StartAhead(); }

uint64_t ImportProbeChildrenStarted() { return Scenes().ChildrenStarted(); }

} // namespace gpux
