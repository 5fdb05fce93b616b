#pragma once
// Coastline files for the tests and benchmarks, built record by record in the
// layout the coastline table reads (16 bytes a record, little-endian).
#include "world/Coastline.h"

#include <cstdint>
#include <vector>

namespace kvtest {

// One record as a test states it.
struct CoastlineRow {
    uint32_t key;
    uint8_t value1;
    uint8_t value2;
    uint16_t texture;
};

// The bytes of a coastline file holding the rows in order. Bytes 4 to 11 of
// each record are never read; a test that wants to prove so fills them with
// something other than zero.
inline std::vector<uint8_t> CoastlineFileBytes(const std::vector<CoastlineRow>& rows, uint8_t filler = 0) {
    std::vector<uint8_t> out;
    out.reserve(rows.size() * kCoastlineRecordSize);
    for (const CoastlineRow& r : rows) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(r.key >> (8 * i)));
        out.insert(out.end(), 8, filler);
        out.push_back(r.value1);
        out.push_back(r.value2);
        out.push_back(uint8_t(r.texture));
        out.push_back(uint8_t(r.texture >> 8));
    }
    return out;
}

} // namespace kvtest
