// Fuzzes the language text file reader: the input is taken both as the
// file on disk (one zlib stream) and as an already inflated image, which
// is installed as the running tables when it is taken.
#include "FuzzScratchFile.h"
#include "text/LanguageText.h"
#include "text/ZFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Whatever was installed, every text ends inside its table.
void CheckInstalledTexts() {
    for (const char16_t* text : GetStringTableB())
        for (const char16_t* p = text; *p; ++p) {}
    for (const auto& notice : GetEventNoticeTable())
        for (const char16_t* p = notice.text; *p; ++p) {}
    for (int i = 0; i < kSaveLoadMessageCount; ++i)
        for (const char16_t* p = GetSaveLoadMessage(i); *p; ++p) {}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ScratchFile scratch;
    bool installed = false;
    if (scratch.Write(data, size)) {
        std::string error;
        installed = ReadLanguageTextFile(scratch.path(), &error) == 1;
    }
    // The image goes through the same parse as the inflated file's. Each
    // read that is taken installs its tables; a refused one leaves them as
    // they were checked before.
    CZFile file;
    file.Attach(std::vector<std::uint8_t>(data, data + size));
    installed = ReadTextTables(&file) == 1 || installed;
    static bool checked = false;
    if (installed || !checked) CheckInstalledTexts();
    checked = true;
    return 0;
}
