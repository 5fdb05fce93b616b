#pragma once
// A model file's scene as the importer gives it, in plain values: what the
// import child hands back to the game, in a flat form of our own
// (WriteModelScene in the child, ReadModelScene here). The child ran the
// importer on outside input, so its answer is outside input too: the reader
// bounds every count by the bytes that remain and every name by its length,
// checks that the vertex lists of a mesh agree, that the frames form one
// tree no deeper than the builders walk, and that nothing follows the
// scene. Indices the builders look up (a mesh's material, a frame's meshes,
// a face's corners, a weight's vertex) are checked where they are used, as
// they were against the importer's own scene.
#include "platform/gpux/Mesh.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gpux::model {

struct Vector3 {
    float x = 0, y = 0, z = 0;
};
// The importer's matrix, row by row.
struct Matrix4 {
    float rows[4][4] = {};
};
struct Quat {
    float w = 1, x = 0, y = 0, z = 0;
};

struct Material {
    bool named = false; // one the importer made up for meshes that name none has no name
    ExtendedMaterial value;
};

struct BoneWeight {
    uint32_t vertex = 0;
    float weight = 0;
};
struct Bone {
    std::string name;
    Matrix4 offset;
    std::vector<BoneWeight> weights;
};

struct Mesh {
    uint32_t material = 0;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;          // none, or one per vertex
    std::vector<std::array<float, 2>> uvs; // the first set's u and v: none, or one per vertex
    std::vector<uint32_t> corners;         // every face's corners, face after face
    std::vector<uint32_t> faceEnds;        // where each face's corners end
    std::vector<Bone> bones;
};

struct Node {
    std::string name;
    Matrix4 transformation;
    std::vector<uint32_t> meshes;
    std::vector<uint32_t> children; // each after this node in the scene's list
};

struct VectorKey {
    double time = 0;
    Vector3 value;
};
struct QuatKey {
    double time = 0;
    Quat value;
};
struct Channel {
    std::string node;
    std::vector<VectorKey> scaling, position;
    std::vector<QuatKey> rotation;
};
struct Animation {
    std::string name;
    double ticksPerSecond = 0;
    std::vector<Channel> channels;
};

struct Scene {
    std::vector<Material> materials;
    std::vector<Mesh> meshes;
    std::vector<Node> nodes; // the root first
    std::vector<Animation> animations;
};

// The first word of every scene ("KVMS").
inline constexpr uint32_t kSceneMark = 0x534D564Bu;

// Frames nested deeper than this are refused: the builders walk the tree
// recursively.
inline constexpr uint32_t kMostFrameDepth = 256;

[[nodiscard]] std::vector<uint8_t> WriteModelScene(const Scene& scene);
// False (and `out` left in any state) for bytes that are not one whole scene.
[[nodiscard]] bool ReadModelScene(std::span<const uint8_t> bytes, Scene& out);

} // namespace gpux::model
