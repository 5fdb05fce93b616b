#pragma once
// The ambient objects' models: the jet, the UFO, the airship, the helicopter
// with its rotor (static meshes), Santa's sleigh, a flight of gulls and the
// whale (skinned meshes with one looping animation each), and the soft star
// that Santa leaves behind him.
//
// Every model faces −z (the objects turn their models by heading + π) and
// stands with its middle on the origin, small enough for its object's camera
// distance and scale to keep it inside the view's depth range.
#include "tools/kvdata/KvData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvdata {

// The model text of one of the files below, by its path; empty for another.
std::string AmbientModelText(const std::string& relative);

// The star texture's side in pixels and its pixels (A8R8G8B8, row by row).
inline constexpr uint32_t kStarSide = 32;
std::vector<uint32_t> StarTexels();

// Writes "Model/jet/jet.x", "Model/ufo/ufo.x", "Model/airship/airship.x",
// "Model/heri/heri.x", "Model/heri/heri_b.x", "Model/santa/santa.x",
// "Model/kamome/kamome.x", "Model/whale/whale.x" and "Model/santa/star.tga".
bool WriteAmbientModels(const Context& ctx);

} // namespace kvdata
