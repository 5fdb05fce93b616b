#pragma once
// Model files (.x, text or binary) read from memory into meshes and frame
// hierarchies, as the library's loaders give them: coordinates, winding and
// texture coordinates as the file has them (left-handed, clockwise fronts,
// v downwards); polygons split into fans; a mesh's faces carry the index of
// their material as attribute, one subset per material the mesh names (none
// when it names none). Vertices are those the faces use, in the order the
// faces first use them, each one once.
//
// The bytes are outside input: a file whose declared counts its bytes
// cannot hold (XFileCountsFit), a file the importer refuses, a mesh without
// faces or with more vertices than 16-bit indices reach, a skinned face
// moved by more than four bones: kErrInvalidData, and nothing is made.
//
// The importer itself dies on some damaged files and damages its own
// memory on others, so it never runs in this process: a child process
// (ChildProbe) imports each file and hands back its scene (ModelScene), which
// is read here with checks of our own and built into meshes and frames. The
// scene of each file's bytes is kept for the rest of the run.
#include "platform/gpu/Gpu.h"
#include "platform/gpux/Animation.h"
#include "platform/gpux/ChildProbe.h"
#include "platform/gpux/Mesh.h"
#include "platform/gpux/MeshHierarchy.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace gpux {

// The largest model file read whole.
inline constexpr uint64_t kMaxModelFileBytes = 64ull << 20;
// Key times of a file without its own tick rate are in these ticks a second.
inline constexpr double kDefaultAnimTicksPerSecond = 4800.0;
// The import probe's bounds. The CPU time of one import: the largest
// model of the install imports in a few milliseconds, and a file that keeps
// the importer busy longer is refused within about this time. The wall-clock
// time, wider, so that a loaded machine (which slows the child's start and
// its share of the processor) does not cost a model. The child's memory:
// the importer sizes its arrays by what the file declares, and one that
// believes a damaged file fails its allocation here instead of clearing
// gigabytes.
inline constexpr ChildLimits kImportProbeLimits{std::chrono::seconds(2), std::chrono::seconds(10), uint64_t{256} << 20};

// What a child of its own, bounded by `limits`, hands back for the bytes:
// the file's scene, or no bytes when the importer refused the file; nothing
// when the child died or ran past a limit. `started` is told the child's
// process id.
[[nodiscard]] std::optional<std::vector<uint8_t>> ImportSceneInChild(
    std::span<const uint8_t> data, const ChildLimits& limits, const std::function<void(int pid)>& started = nullptr);

// From now on one child imports every file, and a new one is started only
// after a child that failed: a file then costs an import rather than a
// start of the program. For the fuzz targets, which import thousands of
// files a second, most of them refused; their child is started with `setup`.
// The game keeps its child only while the files it imports are whole:
// after a refusal the next file gets a child of its own.
void KeepImportProbeChild(ChildSetup setup = {});

// Starts the import child now, when none runs: a child's start is a start
// of the program, which then runs beside the caller's work instead of
// delaying the first model file. Nothing more when one runs; a child that
// cannot be started is tried again by the first file.
void StartImportProbeChild();

// The import children started so far by this process (not those of
// ImportSceneInChild).
[[nodiscard]] uint64_t ImportProbeChildrenStarted();

// One mesh of every mesh in the file, each placed by its frames'
// transformations; the materials of all of them in order of first use.
// Outputs other than the mesh may be null.
[[nodiscard]] gpu::Result LoadMeshFromXInMemory(std::span<const uint8_t> data, uint32_t options, gpu::Device& device,
    std::vector<uint32_t>* adjacency, std::vector<ExtendedMaterial>* materials, std::vector<EffectInstance>* effects,
    uint32_t* numMaterials, MeshPtr& out);

// The file's frames through the allocate-hierarchy callbacks, one mesh
// container per frame that holds meshes, with skin information where the
// meshes have bones; an animation controller when the file has animation
// sets (the first one active, every frame's transformation registered).
// On failure whatever was made is destroyed through the callbacks and root
// stays null. `userData` is accepted for the shape of the call and unused.
[[nodiscard]] gpu::Result LoadMeshHierarchyFromXInMemory(std::span<const uint8_t> data, uint32_t options,
    gpu::Device& device, AllocateHierarchy& allocate, void* userData, Frame*& root,
    std::unique_ptr<AnimationController>* animation);

// The two loads from a scene as a child hands it back (ImportSceneInChild),
// without the import: bytes that are not a whole scene are kErrInvalidData.
[[nodiscard]] gpu::Result LoadMeshFromImportedScene(std::span<const uint8_t> scene, uint32_t options,
    std::vector<uint32_t>* adjacency, std::vector<ExtendedMaterial>* materials, uint32_t* numMaterials, MeshPtr& out);
[[nodiscard]] gpu::Result LoadMeshHierarchyFromImportedScene(std::span<const uint8_t> scene, uint32_t options,
    AllocateHierarchy& allocate, Frame*& root, std::unique_ptr<AnimationController>* animation);

} // namespace gpux
