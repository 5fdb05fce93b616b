// Fuzz target for the coastline file: every whole record counts, a record
// whose texture number has a slot can be found by its key (the last such
// record with that key wins), nothing found ever names a slot past the
// table, and the land's cells only ever take such textures.
#include "world/Coastline.h"
#include "world/Land.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CCoastlineTable table;
    table.LoadFromBytes(std::span<const std::uint8_t>(data, size));
    const uint32_t count = table.RecordCount();
    if (count != size / kCoastlineRecordSize || !table.IsLoaded()) std::abort();
    for (uint32_t i = 0; i < count; ++i) {
        const CoastlineRecord& record = table.Record(i);
        const CoastlineRecord* found = table.Find(record.key);
        if (found && (found->key != record.key || found->texture >= count)) std::abort();
        if (record.texture < count) {
            if (!found) std::abort();
            // No later valid record with this key: this one is the match.
            bool later = false;
            for (uint32_t j = i + 1; j < count && !later; ++j)
                later = table.Record(j).key == record.key && table.Record(j).texture < count;
            if (!later && found != &record) std::abort();
        }
    }
    // Cells of a few shapes against the table.
    for (uint8_t a = 0; a < 20; a += 3)
        for (uint8_t b = 0; b < 20; b += 5) {
            LandCell cell;
            ComputeLandCell({a, b, uint8_t(a / 2), uint8_t(b + 1)}, table, cell);
            if (cell.coastTexture != kNoCoastTexture && cell.coastTexture >= count) std::abort();
        }
    return 0;
}
