// Fuzzes the language text file reader: the input is taken both as the
// file on disk (one zlib stream) and as an already inflated image.
#include "FuzzScratchFile.h"
#include "text/LanguageText.h"
#include "text/ZFile.h"

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ScratchFile scratch;
    if (scratch.Write(data, size)) {
        std::string error;
        (void)ReadLanguageTextFile(scratch.path(), &error);
    }
    auto tables = std::make_unique<TextTableData>();
    auto messages = std::make_unique<SaveLoadMessageTable>();
    (void)ParseLanguageTextImage(std::span<const std::uint8_t>(data, size), *tables, *messages, nullptr);

    CZFile file;
    file.Attach(std::vector<std::uint8_t>(data, data + size));
    (void)ReadTextTables(&file);
    // Whatever was read, every text must end inside its table.
    for (const char16_t* text : GetStringTableB())
        for (const char16_t* p = text; *p; ++p) {}
    for (const auto& notice : GetEventNoticeTable())
        for (const char16_t* p = notice.text; *p; ++p) {}
    for (int i = 0; i < kSaveLoadMessageCount; ++i)
        for (const char16_t* p = GetSaveLoadMessage(i); *p; ++p) {}
    return 0;
}
