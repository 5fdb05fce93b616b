// Fuzzes the comma-separated text table of the model viewer's list.
#include "FuzzScratchFile.h"
#include "text/TextTable.h"

#include <cstdint>

// Load takes a path, so the bytes pass through one scratch file kept between inputs; lookup
// results are discarded, so nothing here compares them with the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ScratchFile scratch;
    if (!scratch.Write(data, size)) return 0;
    const std::string& path = scratch.path();
    CTextTable table;
    if (!table.Load(path.c_str())) return 0;
    char cell[16];
    // Both indices run from -1 to 5, so negative ones are tried, as are ones past the end of a
    // small table.
    for (int row = -1; row < 6; ++row) {
        for (int column = -1; column < 6; ++column) {
            (void)table.GetCell(cell, sizeof cell, row, column);
            double d;
            int i;
            (void)table.GetDouble(row, column, d);
            (void)table.GetInt(row, column, i);
        }
    }
    int row, column;
    (void)table.FindCell(row, column, "train");
    return 0;
}
