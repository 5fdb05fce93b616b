#pragma once
// The scrambled model container: a model file (.x data) wrapped so that its
// bytes are not plain in the install tree. The file is the magic ".TKX",
// the restored length and the model length (unsigned 32-bit little-endian)
// and a block stream; each block's data bytes are permuted and
// exclusive-ored by a recipe of the table in gfx/ModelRecipes.h.
//
// The container is outside input: a header whose lengths do not fit the
// file, an invalid selector or escape, or a block reaching past the stream
// is refused before anything is written back.
#include "platform/gpu/Gpu.h"
#include "platform/gpux/Animation.h"
#include "platform/gpux/MeshHierarchy.h"
#include "platform/gpux/XFile.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace model_container {

inline constexpr uint32_t kHeaderSize = 12;
inline constexpr uint8_t kMagic[4] = {'.', 'T', 'K', 'X'};
inline constexpr uint8_t kEscapeSelectorFollows = 1;
inline constexpr uint8_t kEscapeRawTail = 0;

// True when the bytes begin with the container's magic.
bool HasMagic(std::span<const uint8_t> file);

} // namespace model_container

// Restores a block stream in place. `workSize` is the stream's length (the
// file's length − 12), `payload` the stream, `restoredLength` the header's
// restored length. 1 on success (the first restoredLength bytes of the
// payload hold the restored data), 0 on an invalid stream (the payload is
// untouched). A restored length above the stream's length is refused.
[[nodiscard]] int UnscrambleAsset(uint32_t workSize, uint8_t* payload, uint32_t restoredLength);

// Restores a whole container file in place and gives the model data within
// it. False (the file untouched) when the header does not fit (shorter than
// 12 bytes, a model length above the restored length, a restored length
// above the block stream) or the stream is invalid.
[[nodiscard]] bool RestoreModelContainer(std::vector<uint8_t>& file, std::span<const uint8_t>& model);

// Writes a container holding the model: plain blocks while at least 17
// bytes remain, blocks after an escape and 1 for the rest down to fewer
// than 4 bytes, then an escape, 0 and the last bytes as they are. The
// selectors and escapes come from a generator seeded with `seed`, so one
// seed gives one file.
std::vector<uint8_t> ScrambleAsset(std::span<const uint8_t> model, uint32_t seed);

// --- model file readers ---------------------------------------------------

// The extensions a model's base name is tried with, in order: the container
// first, then the plain model file.
inline constexpr const char* kModelFileExtensions[] = {"tkx", "x"};
// Reads a model file (a game path, or an absolute one) whole: a file that
// begins with the container's magic is restored first, whatever its name;
// any other file is model data as it stands. Then the mesh loader reads the
// model data. kErrInvalidCall for a file that cannot be read or a container
// that does not restore, kErrOutOfMemory for a file above the model cap,
// else the loader's result.
[[nodiscard]] gpu::Result LoadMeshFile(std::string_view path, uint32_t options, gpu::Device& device,
    std::vector<uint32_t>* adjacency, std::vector<gpux::ExtendedMaterial>* materials,
    std::vector<gpux::EffectInstance>* effects, uint32_t* numMaterials, gpux::MeshPtr& out);
// The same for a frame hierarchy.
[[nodiscard]] gpu::Result LoadMeshHierarchyFile(std::string_view path, uint32_t options, gpu::Device& device,
    gpux::AllocateHierarchy& allocate, void* userData, gpux::Frame*& root,
    std::unique_ptr<gpux::AnimationController>* animation);

// The model data of a model file's bytes: restored in place when it is a
// container. False for a container that does not restore.
[[nodiscard]] bool ModelDataOfFile(std::vector<uint8_t>& file, std::span<const uint8_t>& model);
