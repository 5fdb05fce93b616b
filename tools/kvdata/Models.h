#pragma once
// The model files of the install tree: the effect file of the skinned
// meshes and two sample models in the scrambled container (a textured box
// and a skinned, animated strip), so that the model readers meet real
// install files until the owners' models come.
#include "tools/kvdata/KvData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvdata {

// The effect file's text: the parameters the skinned meshes set.
std::string SkinMeshEffectText();
// The sample models as text .x files.
std::string SampleBoxModel();
std::string SampleSkinnedModel();

// Writes "Data/skinmesh.bin", "Model/sample/..." (box.tkx with box.tga,
// bend.tkx) and the construction crane "Model/crane/crane.tkx" and
// "Model/crane/arm.tkx".
bool WriteModels(const Context& ctx);

} // namespace kvdata
