// The counts a model file declares, held against the bytes that follow
// them: every whole model passes (the fixtures and every model of the
// install), a count past what the bytes can hold refuses the file in text
// and in binary, and what the walk does not follow gives no verdict.
#include "platform/gpux/XFileCounts.h"

#include "platform/gpux/XFixtures.h"
#include "support/Bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using kvtest::BytesOf;

constexpr char kText[] = "xof 0303txt 0032\n";

// A text mesh of `declared` vertices followed by `held` of them (each
// number a digit after its separator, the fewest bytes a vertex takes), and
// the end of the file.
std::string TextMesh(const std::string& declared, int held) {
    std::string out = std::string(kText) + "Mesh M {\n" + declared;
    for (int i = 0; i < held; ++i) out += ";0;0;0";
    return out;
}

struct Case {
    const char* what;
    std::string file;
    bool fits;
};

TEST(XFileCountsTest, WholeModelsPassAndCountsPastTheBytesAreRefused) {
    const std::string quad = xfixture::TwoMaterialQuad();
    const auto replaced = [&quad](const std::string& from, const std::string& to) {
        std::string out = quad;
        out.replace(out.find(from), from.size(), to);
        return out;
    };
    const std::string skinned = xfixture::SkinnedModel("C", true);
    const auto skinnedWith = [&skinned](const std::string& from, const std::string& to) {
        std::string out = skinned;
        const std::size_t at = out.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) out.replace(at, from.size(), to);
        return out;
    };
    const Case cases[] = {
        {"two-material quad", quad, true},
        {"plain square", xfixture::PlainSquare(), true},
        {"skinned and animated", skinned, true},
        {"vertices that just fit", TextMesh("3", 3), true},
        {"one vertex more than the bytes hold", TextMesh("4", 3), false},
        {"a count past 64 bits", TextMesh("533333333333373333333333", 5), false},
        {"a count past 32 bits", TextMesh("44444444445", 5), false},
        {"a negative count", TextMesh("-5", 3), false},
        {"a mesh of a dotted name", std::string(kText) + "Mesh Box.001 {\n99999;\n0;0;0;;\n}\n", false},
        {"a minus zero count", TextMesh("-0", 0), true},
        {"a face of a billion corners", replaced("  3;0,1,2;,", "  999999999;0,1,2;,"), false},
        {"faces past the bytes", replaced("  2;\n  3;0,1,2;,", "  99999;\n  3;0,1,2;,"), false},
        {"normals past the bytes", replaced("   1;\n   0.000000;0.000000;-1.000000;;", "   88888;\n   0;0;-1;;"),
            false},
        {"texture coordinates past the bytes", replaced("   4;\n   0.000000;0.000000;,", "   77777;\n   0;0;,"), false},
        {"material indices past the bytes", replaced("   2;\n   2;\n   0,", "   2;\n   66666;\n   0,"), false},
        {"skin weights past the bytes", skinnedWith("\"A\";\n", "\"A\";\n 55555;\n"), false},
        {"a key's values past the bytes", skinnedWith("   0;4;1.000000,", "   0;999999;1.000000,"), false},
        {"animation keys past the bytes", skinnedWith("AnimationKey {\n", "AnimationKey {\n 0;\n 44444;\n"), false},
        // A count the file does not hold to is the importer's to refuse:
        // the walk loses its way and gives no verdict.
        {"fewer vertices than declared, within the bytes", TextMesh("3", 1) + std::string(40, ' '), true},
        {"a count in an object of no counted template", std::string(kText) + "Frame F { 99999999; }\n", true},
        {"a template declaration",
            std::string(kText) +
                "template Mesh { <3D82AB44-62DA-11cf-AB39-0020AF71E433> "
                "DWORD nVertices; }\n",
            true},
        {"counts in a comment", std::string(kText) + "// Mesh M { 99999999;\n# Mesh N { 99999999;\n", true},
        {"a compressed file", "xof 0303tzip0032" + std::string(8, '\xff'), true},
        {"no header", "Mesh M { 99999999; }", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(gpux::XFileCountsFit(BytesOf(c.file)), c.fits);
    }
}

// A binary file: the header, then tokens.
class BinaryFile {
public:
    BinaryFile() : bytes_(BytesOf("xof 0303bin 0032")) {}
    BinaryFile& Word(uint16_t v) {
        bytes_.push_back(uint8_t(v)), bytes_.push_back(uint8_t(v >> 8));
        return *this;
    }
    BinaryFile& Dword(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    BinaryFile& Name(const std::string& name) {
        Word(1).Dword(uint32_t(name.size()));
        bytes_.insert(bytes_.end(), name.begin(), name.end());
        return *this;
    }
    BinaryFile& Integers(const std::vector<uint32_t>& values, uint32_t declared) {
        Word(6).Dword(declared);
        for (uint32_t v : values) Dword(v);
        return *this;
    }
    BinaryFile& Floats(uint32_t count) {
        Word(7).Dword(count);
        for (uint32_t i = 0; i < count; ++i) Dword(0);
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

constexpr uint16_t kOpenBrace = 10, kCloseBrace = 11;

// Mesh M { vertices; their coordinates; one triangle }.
std::vector<uint8_t> BinaryMesh(uint32_t declared, uint32_t held, uint32_t listDeclared) {
    return BinaryFile()
        .Name("Mesh")
        .Name("M")
        .Word(kOpenBrace)
        .Integers({declared}, 1)
        .Floats(3 * held)
        .Integers({1, 3, 0, 1, 2}, listDeclared)
        .Word(kCloseBrace)
        .Bytes();
}

TEST(XFileCountsTest, BinaryCountsAndListsPastTheBytesAreRefused) {
    EXPECT_TRUE(gpux::XFileCountsFit(BinaryMesh(3, 3, 5)));
    EXPECT_FALSE(gpux::XFileCountsFit(BinaryMesh(400, 3, 5))) << "vertices past the bytes";
    EXPECT_FALSE(gpux::XFileCountsFit(BinaryMesh(3, 3, 1000))) << "a list past the end of the file";
    EXPECT_FALSE(gpux::XFileCountsFit(BinaryFile().Name("Mesh").Word(kOpenBrace).Word(1).Dword(1000).Bytes()))
        << "a name past the end of the file";
}

TEST(XFileCountsTest, EveryModelOfTheInstallFits) {
    std::error_code error;
    const std::filesystem::path models =
        std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "game" / "Model";
    int seen = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(models, error)) {
        if (entry.path().extension() != ".x") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_TRUE(gpux::XFileCountsFit(bytes)) << entry.path();
        ++seen;
    }
    EXPECT_GT(seen, 0) << models << " holds the install's models (kvdata writes them)";
}

} // namespace
