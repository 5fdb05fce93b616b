#pragma once
// What a window's BeforePaint lays out in the control table, taken so that
// a test can find it unchanged after Paint: each control's record without
// what its drawer records as it draws (the hit rectangle, the drawn flag),
// and other values put into the laid fields, which a painter that laid
// them out again would undo.
#include "ui/ControlTable.h"

#include <cstddef>
#include <vector>

namespace kvtest {

// Controls first..last with their drawers' records cleared.
inline std::vector<UiControlRecord> LaidControls(int first, int last) {
    std::vector<UiControlRecord> laid;
    for (int id = first; id <= last; ++id) {
        UiControlRecord r = UiControlTable[std::size_t(id)];
        r.left = r.top = r.right = r.bottom = 0;
        r.drawn = 0;
        laid.push_back(r);
    }
    return laid;
}

// Other values in every field a frame lays out of controls first..last:
// the place, the size, the page and the hit flag.
inline void PutOtherLayout(int first, int last) {
    for (int id = first; id <= last; ++id) {
        UiControlRecord& c = UiControlTable[std::size_t(id)];
        c.x += 3;
        c.y += 5;
        c.width += 7;
        c.height += 11;
        c.page = std::uint8_t(c.page + 2);
        c.flags ^= kControlHittable;
    }
}

} // namespace kvtest
