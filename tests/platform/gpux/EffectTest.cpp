// Effects made from their source text: text that holds together is kept
// whole; text that is not text, leaves a comment, a string or a bracket open,
// or stops inside a statement (a file cut short) is refused and says why.
#include "platform/gpux/Effect.h"

#include "platform/gpu/GpuTestSupport.h"
#include "support/Bytes.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

KV_THREADED_SUITE(EffectSourceTest);

namespace {

using kvtest::BytesOf;

// The install's effect file.
constexpr const char* kInstallEffect = "// Skinned mesh effect parameters\n"
                                       "float4 lhtDir;\n"
                                       "float4x4 mViewProj;\n"
                                       "float4x3 mWorldMatrixArray[26];\n"
                                       "float4 MaterialDiffuse;\n"
                                       "float4 MaterialAmbient;\n"
                                       "int CurNumBones;\n";

// The framework builds a new fixture object for each TEST_F, so a device is not carried from one
// test to another.
class EffectSourceTest : public gputest::DeviceTest {
protected:
    // Made while the fixture is constructed, before SetUp runs. An ASSERT cannot end the test from
    // here, so the test body checks for null itself.
    gpu::DevicePtr device = MakeDevice();
};

TEST_F(EffectSourceTest, TextThatHoldsTogetherIsAcceptedAndDamageIsNamed) {
    ASSERT_NE(device, nullptr);
    const std::string install = kInstallEffect;
    std::string random(install.size(), '\0');
    // A fixed formula, so a failure repeats. The first byte is 0 * 151 + 7 = 7, a control
    // character, hence the refusal at byte 0.
    for (std::size_t i = 0; i < random.size(); ++i) random[i] = char((i * 151 + 7) & 0xFF);
    // Half of the install's 166 bytes ends at "float4x3 mWorl", before any bracket opens, so the
    // unfinished statement is what gets reported.
    const struct {
        const char* what;
        // A string with its own length, not a C string: the NUL case passes length 10 so that the
        // zero at byte 9 is kept.
        std::string source;
        // Offsets count from 0. An open comment or string is reported where it starts, a wrong
        // bracket where the closing one stands: in "float4 a[2]];" the second ] is byte 11.
        const char* problem; // empty: accepted
    } cases[] = {
        {"the install's file", install, ""},
        {"blocks, strings and comments of every kind",
            "/* a block\n comment */ texture t < string name = \"a;b\\\"\"; >;\r\n"
            "technique T { pass P { VertexShader = compile vs_2_0 VS(1, (2)); } }",
            ""},
        {"empty", "", "no statement"},
        {"comments alone", "// nothing\n/* nothing */\n", "no statement"},
        {"cut to half", install.substr(0, install.size() / 2), "the text stops inside a statement"},
        {"cut inside a comment", "float4 a;\n/* cut", "a comment that is not closed at byte 10"},
        {"cut inside a string", "string s = \"cut;\n", "a string that is not closed at byte 11"},
        {"cut inside a block", "technique T { pass P { };", "a bracket that is not closed"},
        {"a bracket closed twice", "float4 a[2]];", "a closing bracket without its opening one at byte 11"},
        {"brackets crossed", "float4 a = f(b[1)];", "a closing bracket without its opening one at byte 16"},
        {"a NUL byte", std::string("float4 a;\0", 10), "a byte that is not text at byte 9"},
        {"random bytes", random, "a byte that is not text at byte 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = BytesOf(c.source);
        EXPECT_EQ(gpux::EffectSourceProblem(bytes), c.problem);

        // Declared inside the loop so that each case starts from null; an effect left from an
        // accepted case would break the check on the next refusal.
        std::unique_ptr<gpux::Effect> effect;
        const gpu::Result made = gpux::CreateEffect(*device, bytes, effect);
        if (std::string(c.problem).empty()) {
            ASSERT_EQ(made, gpu::kOk);
            // Must stop the test on failure, because the next line dereferences the effect.
            ASSERT_NE(effect, nullptr);
            EXPECT_EQ(effect->Source(), bytes);
        } else {
            EXPECT_EQ(made, gpu::kErrInvalidData);
            EXPECT_EQ(effect, nullptr) << "a refused source changes nothing";
        }
    }
}

} // namespace
