#pragma once
// The counts a model file (.x) declares, held against what its bytes can
// hold, before any importer sizes an array by them. A mesh that declares
// N vertices is followed by N vectors of three numbers; in text each
// number takes at least a digit and its separator, in binary four bytes.
// A count its remaining bytes cannot hold is the mark of a damaged file,
// and an importer that believes it allocates (and clears) gigabytes before
// it finds the file short.
//
// The walk knows the standard templates whose members are sized by a count
// (meshes and their normals, texture coordinates, vertex colours, material
// lists, face wraps, skin weights, animation keys, vertex data): for each
// object of those it reads the counts and the numbers they size. Anything
// it does not follow (a token where a number should be, an unknown object,
// a compressed file) ends the checks of that object or file without a
// verdict: only a count plainly past the end refuses a file.
#include <cstdint>
#include <span>

namespace gpux {

// False when a count the file declares needs more bytes than follow it.
[[nodiscard]] bool XFileCountsFit(std::span<const uint8_t> data);

} // namespace gpux
