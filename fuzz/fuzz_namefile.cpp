// Fuzz target for the vehicle name files: the input is written to a file
// and read as one language's name file (companies, user companies, train
// types). Whatever the file says, the tables stop at their most entries and
// every name fits the profile layer's buffer.
#include "FuzzScratchFile.h"
#include "platform/os/ProfileFile.h"
#include "transport/VehicleCatalog.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The most names a table holds; an index past it is never a name.
constexpr int32_t kMostNames = 10'000;

void CheckName(std::u16string_view name) {
    if (name.size() >= os::kProfileBufferChars) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ScratchFile scratch;
    static CVehicleCatalog* catalog = [] {
        auto* c = new CVehicleCatalog();
        const std::size_t slash = scratch.path().rfind('/');
        c->SetNameFileFolder(scratch.path().substr(0, slash + 1));
        return c;
    }();
    static const std::string name = scratch.path().substr(scratch.path().rfind('/') + 1);
    if (!scratch.Write(data, size)) return 0;
    const int language = int(size % kCatalogueLanguageCount);
    (void)catalog->LoadNameFile(language, name);
    for (const int32_t i : {0, 1, kMostNames - 1}) {
        CheckName(catalog->GetCompanyName(language, i));
        CheckName(catalog->GetTypeName(language, i));
    }
    if (!catalog->GetTypeName(language, kMostNames).empty()) std::abort();
    if (catalog->GetCompanyName(language, kMostNames) != catalog->GetCompanyName(language, kMostNames + 1))
        std::abort();
    return 0;
}
