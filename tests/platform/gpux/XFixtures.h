#pragma once
// Small model files for the model tests: a static two-material quad, a mesh
// without normals or texture coordinates, and a skinned model of three bones
// with one two-key animation set.
#include <string>

namespace xfixture {

inline constexpr const char* kIdentityMatrix = "  FrameTransformMatrix {\n"
                                               "   1.000000,0.000000,0.000000,0.000000,\n"
                                               "   0.000000,1.000000,0.000000,0.000000,\n"
                                               "   0.000000,0.000000,1.000000,0.000000,\n"
                                               "   0.000000,0.000000,0.000000,1.000000;;\n"
                                               "  }\n";

// A quad of four vertices in two triangles, each of its own material: Red
// names the texture "red.tga" (specular 0.1 0.2 0.3, power 5), Blue none.
// Normals and texture coordinates are in the file.
inline std::string TwoMaterialQuad(const std::string& texture = "red.tga") {
    return "xof 0303txt 0032\n"
           "Frame Root {\n" +
        std::string(kIdentityMatrix) +
        " Mesh Quad {\n"
        "  4;\n"
        "  0.000000;0.000000;1.000000;,\n"
        "  1.000000;0.000000;2.000000;,\n"
        "  1.000000;1.000000;3.000000;,\n"
        "  0.000000;1.000000;4.000000;;\n"
        "  2;\n"
        "  3;0,1,2;,\n"
        "  3;0,2,3;;\n"
        "  MeshNormals {\n"
        "   1;\n"
        "   0.000000;0.000000;-1.000000;;\n"
        "   2;\n"
        "   3;0,0,0;,\n"
        "   3;0,0,0;;\n"
        "  }\n"
        "  MeshTextureCoords {\n"
        "   4;\n"
        "   0.000000;0.000000;,\n"
        "   1.000000;0.000000;,\n"
        "   1.000000;0.250000;,\n"
        "   0.000000;0.750000;;\n"
        "  }\n"
        "  MeshMaterialList {\n"
        "   2;\n"
        "   2;\n"
        "   0,\n"
        "   1;;\n"
        "   Material Red {\n"
        "    1.000000;0.000000;0.000000;1.000000;;\n"
        "    5.000000;\n"
        "    0.100000;0.200000;0.300000;;\n"
        "    0.000000;0.000000;0.000000;;\n"
        "    TextureFilename { \"" +
        texture +
        "\"; }\n"
        "   }\n"
        "   Material Blue {\n"
        "    0.000000;0.000000;1.000000;1.000000;;\n"
        "    0.000000;\n"
        "    0.000000;0.000000;0.000000;;\n"
        "    0.000000;0.000000;0.000000;;\n"
        "   }\n"
        "  }\n"
        " }\n"
        "}\n";
}

// One square polygon (split into a fan) without normals, texture
// coordinates or materials, its corners at (±1, ±1, 0) and (0, 0, 0) far
// from the centre: positions 0..3 at the square's corners.
inline std::string PlainSquare() {
    return "xof 0303txt 0032\n"
           "Frame Plain {\n" +
        std::string(kIdentityMatrix) +
        " Mesh Square {\n"
        "  4;\n"
        "  -1.000000;-1.000000;0.000000;,\n"
        "  -1.000000;1.000000;0.000000;,\n"
        "  1.000000;1.000000;0.000000;,\n"
        "  1.000000;-1.000000;0.000000;;\n"
        "  1;\n"
        "  4;0,1,2,3;;\n"
        " }\n"
        "}\n";
}

// Frames Root (translated by (1, 2, 3)) > A, B, C; a skinned mesh of three
// triangles in Root, each of its own material: face 0 moved by A alone,
// face 1 by A, B and C, face 2 by B and C. `boneC` names the third bone (a
// name without a frame makes the skin unresolvable). `normals` adds normals
// (0, 0, 1) to the file (computed ones would be (0, 0, −1)). The animation set "Walk" moves A from scale 1,
// no rotation and no translation at tick 0 to scale (3, 1, 1), a quarter
// turn about z and translation (2, 4, 6) at tick 4800 (one second).
inline std::string SkinnedModel(const std::string& boneC = "C", bool normals = false) {
    std::string s = "xof 0303txt 0032\n"
                    "Frame Root {\n"
                    "  FrameTransformMatrix {\n"
                    "   1.000000,0.000000,0.000000,0.000000,\n"
                    "   0.000000,1.000000,0.000000,0.000000,\n"
                    "   0.000000,0.000000,1.000000,0.000000,\n"
                    "   1.000000,2.000000,3.000000,1.000000;;\n"
                    "  }\n";
    for (const char* name : {"A", "B", "C"}) s += std::string(" Frame ") + name + " {\n" + kIdentityMatrix + " }\n";
    s += " Mesh Body {\n"
         "  9;\n"
         "  0.000000;0.000000;0.000000;,\n"
         "  1.000000;0.000000;0.000000;,\n"
         "  0.000000;1.000000;0.000000;,\n"
         "  2.000000;0.000000;0.000000;,\n"
         "  3.000000;0.000000;0.000000;,\n"
         "  2.000000;1.000000;0.000000;,\n"
         "  4.000000;0.000000;0.000000;,\n"
         "  5.000000;0.000000;0.000000;,\n"
         "  4.000000;1.000000;0.000000;;\n"
         "  3;\n"
         "  3;0,2,1;,\n"
         "  3;3,5,4;,\n"
         "  3;6,8,7;;\n";
    if (normals)
        s += "  MeshNormals {\n"
             "   1;\n"
             "   0.000000;0.000000;1.000000;;\n"
             "   3;\n"
             "   3;0,0,0;,\n"
             "   3;0,0,0;,\n"
             "   3;0,0,0;;\n"
             "  }\n";
    s += "  MeshMaterialList {\n"
         "   3;\n"
         "   3;\n"
         "   0,\n"
         "   1,\n"
         "   2;;\n";
    for (const char* name : {"M0", "M1", "M2"})
        s += std::string("   Material ") + name +
            " {\n"
            "    0.500000;0.500000;0.500000;1.000000;;\n"
            "    0.000000;\n"
            "    0.000000;0.000000;0.000000;;\n"
            "    0.000000;0.000000;0.000000;;\n"
            "   }\n";
    s += "  }\n"
         "  XSkinMeshHeader {\n"
         "   3;\n"
         "   3;\n"
         "   3;\n"
         "  }\n";
    const auto weights = [&](const std::string& bone, const std::string& indices, const std::string& values, int n) {
        s += "  SkinWeights {\n   \"" + bone + "\";\n   " + std::to_string(n) + ";\n   " + indices + ";\n   " + values +
            ";\n"
            "   1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,"
            "0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000;;\n"
            "  }\n";
    };
    weights("A", "0,1,2,3", "1.000000,1.000000,1.000000,1.000000", 4);
    weights("B", "4,6,8", "1.000000,1.000000,0.500000", 3);
    weights(boneC, "5,7,8", "1.000000,1.000000,0.500000", 3);
    s += " }\n"
         "}\n"
         "AnimTicksPerSecond {\n 4800;\n}\n"
         "AnimationSet Walk {\n"
         " Animation {\n"
         "  {A}\n"
         "  AnimationKey {\n   0;\n   2;\n"
         "   0;4;1.000000,0.000000,0.000000,0.000000;;,\n"
         "   4800;4;0.707107,0.000000,0.000000,0.707107;;;\n  }\n"
         "  AnimationKey {\n   1;\n   2;\n"
         "   0;3;1.000000,1.000000,1.000000;;,\n"
         "   4800;3;3.000000,1.000000,1.000000;;;\n  }\n"
         "  AnimationKey {\n   2;\n   2;\n"
         "   0;3;0.000000,0.000000,0.000000;;,\n"
         "   4800;3;2.000000,4.000000,6.000000;;;\n  }\n"
         " }\n"
         "}\n";
    return s;
}

} // namespace xfixture
