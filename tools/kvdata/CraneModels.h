#pragma once
// The construction crane of the install tree: a plain lattice-less tower and
// a jib, as static text models. Both stand on the jib's pivot at the origin:
// the tower reaches down from it, the jib out along +z (with a short
// counter-jib behind), so that turning the jib about the origin swings it
// over the tower as a crane does.
#include "XModelText.h"

#include <string>

namespace kvdata {

inline XMesh ShiftedBox(float hx, float hy, float hz, float cx, float cy, float cz) {
    XMesh box = BoxMesh(hx, hy, hz);
    for (XVertex& v : box.vertices) v.x += cx, v.y += cy, v.z += cz;
    return box;
}

inline XMaterial CraneMaterial(float r, float g, float b) {
    XMaterial m;
    m.diffuse = {r, g, b, 1.0f};
    return m;
}

// The tower: a square shaft 2 units tall under the pivot, with a wider foot.
inline std::string CraneBodyModel() {
    XMesh shaft = ShiftedBox(0.12f, 1.0f, 0.12f, 0.0f, -1.0f, 0.0f);
    shaft.name = "CraneTower";
    shaft.materials = {CraneMaterial(0.95f, 0.75f, 0.10f)};
    return StaticModelText(shaft);
}

// The jib: a slim beam 2 units long from the pivot along +z and a counter-jib
// of half a unit behind it.
inline std::string CraneArmModel() {
    XMesh jib = ShiftedBox(0.06f, 0.06f, 1.25f, 0.0f, 0.0f, 0.75f);
    jib.name = "CraneJib";
    jib.materials = {CraneMaterial(0.95f, 0.75f, 0.10f)};
    return StaticModelText(jib);
}

} // namespace kvdata
