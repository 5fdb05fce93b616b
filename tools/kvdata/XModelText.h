#pragma once
// Text model files (.x) for the install tree, the tests and the benchmarks:
// a static mesh in one frame, or a skinned mesh under a root frame with one
// frame per bone and one animation set of translation keys. Positions,
// normals and texture coordinates are written as given (left-handed, v
// downwards); faces are triangles in the given corner order.
#include <array>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace kvdata {

struct XVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    float u = 0, v = 0;
};

struct XMaterial {
    std::array<float, 4> diffuse{1, 1, 1, 1};
    float power = 0;
    std::array<float, 3> specular{0, 0, 0};
    std::array<float, 3> emissive{0, 0, 0};
    std::string texture; // empty: none
};

struct XMesh {
    std::string name = "Mesh";
    std::vector<XVertex> vertices;
    std::vector<std::array<uint32_t, 3>> faces;
    std::vector<uint32_t> faceMaterials; // one per face
    std::vector<XMaterial> materials;
};

// One bone: its frame's name and offset (translation only), the vertices it
// moves with their weights, and its translation keys (tick, x, y, z).
struct XBone {
    std::string name;
    std::array<float, 3> offset{0, 0, 0};
    std::vector<uint32_t> vertices;
    std::vector<float> weights;
    std::vector<std::array<float, 4>> keys;
};

namespace xtext {

inline std::string Float(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", double(f));
    return buf;
}

inline std::string Matrix(const std::array<float, 3>& t) {
    return "1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,"
           "0.000000,0.000000,1.000000,0.000000," +
        Float(t[0]) + "," + Float(t[1]) + "," + Float(t[2]) + ",1.000000;;";
}

// A list of n items "a, b, c;" with separator ",\n" and a final ";".
template<typename F>
std::string List(size_t n, F item) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += "  " + item(i) + (i + 1 < n ? ",\n" : ";\n");
    return s;
}

inline std::string MeshBody(const XMesh& m, const std::vector<XBone>& bones) {
    std::string s = " Mesh " + m.name + " {\n  " + std::to_string(m.vertices.size()) + ";\n";
    s += List(m.vertices.size(), [&](size_t i) {
        const XVertex& v = m.vertices[i];
        return Float(v.x) + ";" + Float(v.y) + ";" + Float(v.z) + ";";
    });
    s += "  " + std::to_string(m.faces.size()) + ";\n";
    const auto faceList = [&](size_t i) {
        return "3;" + std::to_string(m.faces[i][0]) + "," + std::to_string(m.faces[i][1]) + "," +
            std::to_string(m.faces[i][2]) + ";";
    };
    s += List(m.faces.size(), faceList);
    s += "  MeshNormals {\n  " + std::to_string(m.vertices.size()) + ";\n";
    s += List(m.vertices.size(), [&](size_t i) {
        const XVertex& v = m.vertices[i];
        return Float(v.nx) + ";" + Float(v.ny) + ";" + Float(v.nz) + ";";
    });
    s += "  " + std::to_string(m.faces.size()) + ";\n" + List(m.faces.size(), faceList) + "  }\n";
    s += "  MeshTextureCoords {\n  " + std::to_string(m.vertices.size()) + ";\n";
    s += List(m.vertices.size(), [&](size_t i) { return Float(m.vertices[i].u) + ";" + Float(m.vertices[i].v) + ";"; });
    s += "  }\n";
    if (!m.materials.empty()) {
        s += "  MeshMaterialList {\n  " + std::to_string(m.materials.size()) + ";\n  " +
            std::to_string(m.faceMaterials.size()) + ";\n";
        s += List(m.faceMaterials.size(), [&](size_t i) { return std::to_string(m.faceMaterials[i]); });
        for (const XMaterial& mat : m.materials) {
            s += "  Material {\n   " + Float(mat.diffuse[0]) + ";" + Float(mat.diffuse[1]) + ";" +
                Float(mat.diffuse[2]) + ";" + Float(mat.diffuse[3]) + ";;\n   " + Float(mat.power) + ";\n   " +
                Float(mat.specular[0]) + ";" + Float(mat.specular[1]) + ";" + Float(mat.specular[2]) + ";;\n   " +
                Float(mat.emissive[0]) + ";" + Float(mat.emissive[1]) + ";" + Float(mat.emissive[2]) + ";;\n";
            if (!mat.texture.empty()) s += "   TextureFilename { \"" + mat.texture + "\"; }\n";
            s += "  }\n";
        }
        s += "  }\n";
    }
    if (!bones.empty()) {
        s += "  XSkinMeshHeader {\n  4;\n  4;\n  " + std::to_string(bones.size()) + ";\n  }\n";
        for (const XBone& b : bones) {
            s += "  SkinWeights {\n  \"" + b.name + "\";\n  " + std::to_string(b.vertices.size()) + ";\n";
            s += List(b.vertices.size(), [&](size_t i) { return std::to_string(b.vertices[i]); });
            s += List(b.weights.size(), [&](size_t i) { return Float(b.weights[i]); });
            s += "  " + Matrix({-b.offset[0], -b.offset[1], -b.offset[2]}) + "\n  }\n";
        }
    }
    return s + " }\n";
}

} // namespace xtext

// A static model: the mesh in one frame of identity transformation.
inline std::string StaticModelText(const XMesh& mesh) {
    return "xof 0303txt 0032\nFrame Body {\n FrameTransformMatrix {\n  " + xtext::Matrix({0, 0, 0}) + "\n }\n" +
        xtext::MeshBody(mesh, {}) + "}\n";
}

// A skinned model: frame "Root" holding one frame per bone (translated by
// the bone's offset) and the skinned mesh; the animation set `setName` with
// each bone's translation keys at 4800 ticks a second.
inline std::string SkinnedModelText(const XMesh& mesh, const std::vector<XBone>& bones, const std::string& setName) {
    std::string s = "xof 0303txt 0032\nFrame Root {\n FrameTransformMatrix {\n  " + xtext::Matrix({0, 0, 0}) + "\n }\n";
    for (const XBone& b : bones)
        s += " Frame " + b.name + " {\n  FrameTransformMatrix {\n  " + xtext::Matrix(b.offset) + "\n  }\n }\n";
    s += xtext::MeshBody(mesh, bones) + "}\nAnimTicksPerSecond {\n 4800;\n}\nAnimationSet " + setName + " {\n";
    for (const XBone& b : bones) {
        if (b.keys.empty()) continue;
        s += " Animation {\n  {" + b.name + "}\n  AnimationKey {\n  2;\n  " + std::to_string(b.keys.size()) + ";\n";
        s += xtext::List(b.keys.size(), [&](size_t i) {
            const auto& k = b.keys[i];
            return std::to_string(uint32_t(k[0])) + ";3;" + xtext::Float(k[1]) + "," + xtext::Float(k[2]) + "," +
                xtext::Float(k[3]) + ";;";
        });
        s += "  }\n }\n";
    }
    return s + "}\n";
}

// A box of the given half sizes centred on the origin: 24 vertices (four a
// side with the side's normal), 12 faces clockwise seen from outside, each
// side's texture coordinates the whole texture; every face of material 0.
inline XMesh BoxMesh(float hx, float hy, float hz) {
    XMesh m;
    m.name = "Box";
    struct Side {
        std::array<float, 3> n, u, v;
    };
    const Side sides[] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    const float h[3] = {hx, hy, hz};
    for (const Side& s : sides) {
        const uint32_t base = uint32_t(m.vertices.size());
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const auto& c : corners) {
            XVertex v;
            float p[3];
            for (int i = 0; i < 3; ++i) p[i] = (s.n[i] + c[0] * s.u[i] + c[1] * s.v[i]) * h[i];
            v.x = p[0], v.y = p[1], v.z = p[2];
            v.nx = s.n[0], v.ny = s.n[1], v.nz = s.n[2];
            v.u = (c[0] + 1) / 2, v.v = (1 - c[1]) / 2;
            m.vertices.push_back(v);
        }
        m.faces.push_back({base, base + 1, base + 2});
        m.faces.push_back({base, base + 2, base + 3});
    }
    m.faceMaterials.assign(m.faces.size(), 0);
    return m;
}

// A flat grid of `columns` × `rows` cells (two triangles a cell) in the
// x–z plane, normals up, every face of material 0.
inline XMesh GridMesh(uint32_t columns, uint32_t rows) {
    XMesh m;
    m.name = "Grid";
    for (uint32_t r = 0; r <= rows; ++r)
        for (uint32_t c = 0; c <= columns; ++c) {
            XVertex v;
            v.x = float(c), v.z = float(r), v.ny = 1;
            v.u = float(c) / float(columns), v.v = float(r) / float(rows);
            m.vertices.push_back(v);
        }
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c) {
            const uint32_t a = r * (columns + 1) + c, b = a + columns + 1;
            m.faces.push_back({a, b, b + 1});
            m.faces.push_back({a, b + 1, a + 1});
        }
    m.faceMaterials.assign(m.faces.size(), 0);
    return m;
}

// A plain box of a colour, moved so that its base stands at a height and
// its centre lies at a place along the model's length (z); lit boxes glow by
// themselves.
inline XMesh ColouredBox(std::array<float, 3> half, float base, float along, std::array<float, 4> colour, bool lit) {
    XMesh box = BoxMesh(half[0], half[1], half[2]);
    for (XVertex& v : box.vertices) {
        v.y += base + half[1];
        v.z += along;
    }
    XMaterial material;
    material.diffuse = colour;
    if (lit) material.emissive = {colour[0], colour[1], colour[2]};
    box.materials = {material};
    return box;
}

// Appends a mesh's vertices, faces and materials to another's.
inline void Append(XMesh& to, const XMesh& from) {
    const uint32_t base = uint32_t(to.vertices.size());
    const uint32_t firstMaterial = uint32_t(to.materials.size());
    to.vertices.insert(to.vertices.end(), from.vertices.begin(), from.vertices.end());
    for (const auto& f : from.faces) to.faces.push_back({f[0] + base, f[1] + base, f[2] + base});
    for (uint32_t m : from.faceMaterials) to.faceMaterials.push_back(m + firstMaterial);
    to.materials.insert(to.materials.end(), from.materials.begin(), from.materials.end());
}

// One mesh of all the parts, each keeping its materials.
inline XMesh Joined(std::initializer_list<XMesh> parts) {
    XMesh mesh;
    for (const XMesh& part : parts) Append(mesh, part);
    return mesh;
}

} // namespace kvdata
