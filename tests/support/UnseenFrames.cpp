// The marked tests whose frames nobody looks at.
#include "support/UnseenFrames.h"

#include "support/TestMarks.h"

namespace kvtest {
namespace {

// Keeps the marks in one function-local object, built on first use, so that the constants of other
// files can add to it during static initialisation in whatever order those files come.
MarkedNames& Marks() {
    static MarkedNames marks;
    return marks;
}

} // namespace

bool MarkUnseenFrames(const char* suite, const char* test) {
    Marks().Add(std::string(suite) + "." + test);
    return true;
}

bool FramesUnseen(std::string_view suite, std::string_view test) {
    // "Test/Param" is looked up as "Test".
    if (const auto slash = test.find('/'); slash != std::string_view::npos) test = test.substr(0, slash);
    const std::string prefix = std::string(SuiteOfInstantiation(suite)) + ".";
    return Marks().Has(prefix + "*") || Marks().Has(prefix + std::string(test));
}

std::vector<std::string> UnseenFramesMarks() { return Marks().All(); }

} // namespace kvtest
