/*
 * Converts ids to and from their braced text form and does the reference counting for counted
 * objects. QueryInterface answers the base id itself, leaves other ids to the derived class's
 * QueryOwnInterface and adds a reference to what it found; the Release that takes the count to
 * zero deletes the object.
 */
#include "platform/media/ComObject.h"

#include <cstdio>

namespace media {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads `digits` hex digits at `pos`; false on anything else.
bool ReadHex(std::string_view text, size_t pos, int digits, uint64_t& out) {
    // The caller has checked the text's length, so pos + digits stays inside it. "1F" gives 1,
    // then 1 * 16 + 15 = 31.
    out = 0;
    for (int i = 0; i < digits; ++i) {
        const int v = HexValue(text[pos + size_t(i)]);
        if (v < 0) return false;
        out = out << 4 | uint64_t(v);
    }
    return true;
}

} // namespace

std::string GuidToString(const Guid& g) {
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.data1, g.data2, g.data3,
        g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return text;
}

bool GuidFromString(std::string_view text, Guid& out) {
    constexpr size_t kLength = 38;
    if (text.size() != kLength || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' ||
        text[19] != '-' || text[24] != '-')
        return false;
    Guid g;
    uint64_t v = 0;
    if (!ReadHex(text, 1, 8, v)) return false;
    g.data1 = uint32_t(v);
    if (!ReadHex(text, 10, 4, v)) return false;
    g.data2 = uint16_t(v);
    if (!ReadHex(text, 15, 4, v)) return false;
    g.data3 = uint16_t(v);
    // The hyphen at 24 is why the step from 22 to 25 is 3 and not 2.
    const size_t bytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(text, bytePos[i], 2, v)) return false;
        g.data4[i] = uint8_t(v);
    }
    out = g;
    return true;
}

Result CountedObject::QueryInterface(const Guid& iid, void** out) {
    if (!out) return kErrPointer;
    void* found = iid == kIidUnknown ? static_cast<Unknown*>(this) : QueryOwnInterface(iid);
    *out = found;
    if (!found) return kErrNoInterface;
    AddRef();
    return kOk;
}

uint32_t CountedObject::AddRef() { return refs_.fetch_add(1) + 1; }

uint32_t CountedObject::Release() {
    // fetch_sub gives the count before the subtraction, so just one caller sees zero. The result
    // is kept in a local because refs_ is gone after the delete.
    const uint32_t left = refs_.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
}

} // namespace media
