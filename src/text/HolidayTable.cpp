/*
 * Decodes a language's holiday table, four bytes to an entry, and holds the pointer through which
 * the loaded table is published.
 */
#include "text/HolidayTable.h"

const HolidayTableData* HolidayTable = nullptr;

int ParseHolidayTable(std::span<const uint8_t> bytes, HolidayTableData& out) {
    if (bytes.size() != kHolidayTableBytes) return 0;
    for (int i = 0; i < kHolidayEntryCount; ++i) {
        const uint8_t* p = bytes.data() + i * 4;
        out[i] = HolidayEntry{p[0], int8_t(p[1]), int8_t(p[2]), int8_t(p[3])};
    }
    return 1;
}
