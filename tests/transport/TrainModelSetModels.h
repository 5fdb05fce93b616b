#pragma once
// Small car-part models for the train picture tests and benchmarks: boxes
// of one colour, placed anywhere around the model's origin.
#include "../../tools/kvdata/XModelText.h"

#include <string>

namespace kvtest {

// A box of half sizes (hx, hy, hz) centred on (x, y, z), of one material
// colour (r, g, b in 0..1).
inline std::string BoxModel(float x, float y, float z, float hx, float hy, float hz, float r, float g, float b) {
    kvdata::XMesh box = kvdata::BoxMesh(hx, hy, hz);
    for (kvdata::XVertex& v : box.vertices) {
        v.x += x;
        v.y += y;
        v.z += z;
    }
    kvdata::XMaterial material;
    material.diffuse = {r, g, b, 1};
    material.emissive = {r, g, b};
    box.materials = {material};
    return kvdata::StaticModelText(box);
}

} // namespace kvtest
