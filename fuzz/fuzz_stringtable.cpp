// Fuzzes the string tables of the language modules and the option file.
#include "FuzzScratchFile.h"
#include "platform/os/StringTable.h"
#include "core/OptionTable.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Every refused option file is logged; a line an input would only slow
    // the run.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto table = os::StringTable::Parse(text, &error)) {
        for (std::uint32_t id : {0u, 1u, 128u, 65535u}) (void)table->Find(id);
    }
    static ScratchFile scratch;
    if (!scratch.Write(data, size)) return 0;
    (void)os::StringTable::Load(scratch.path(), &error);
    if (LoadOptionFile(scratch.path())) ResetOptionTable();
    return 0;
}
