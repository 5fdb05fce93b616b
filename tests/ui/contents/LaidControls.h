#pragma once
// What a window's BeforePaint lays out in the control table, taken so that
// a test can find it unchanged after Paint: each control's record without
// what its drawer records as it draws (the hit rectangle, the drawn flag),
// and other values put into the laid fields, which a painter that laid
// them out again would undo.
#include "ui/ControlTable.h"
#include "ui/WindowClassTable.h"
#include "ui/WindowTable.h"
#include "ui/windows/WindowClass.h"

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace kvtest {

// Controls first..last, skipping `drawerPlaced` (controls a shared drawer
// places as it draws), with their drawers' records cleared.
inline std::vector<UiControlRecord> LaidControls(int first, int last, std::initializer_list<int> drawerPlaced = {}) {
    std::vector<UiControlRecord> laid;
    for (int id = first; id <= last; ++id) {
        UiControlRecord r{};
        bool skipped = false;
        for (int d : drawerPlaced) skipped = skipped || d == id;
        if (!skipped) {
            r = UiControlTable[std::size_t(id)];
            r.left = r.top = r.right = r.bottom = 0;
            r.drawn = 0;
        }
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

// After window's BeforePaint at (x, y): puts other values into the layout
// of controls first..last and into the window's size and frame style, and
// tells whether the family's Paint leaves all of them so (a painter that
// laid them out again would not).
inline bool PaintLeavesOtherLayout(int window, int x, int y, int first, int last) {
    PutOtherLayout(first, last);
    WindowRecord& w = WindowTable[std::size_t(window)];
    w.width += 13;
    w.height += 17;
    w.frameStyle += 1;
    const std::vector<UiControlRecord> laid = LaidControls(first, last);
    const WindowRecord record = w;
    (void)WindowObject(window).Paint(window, x, y, 255, 1.0f);
    return LaidControls(first, last) == laid && WindowTable[std::size_t(window)] == record;
}

} // namespace kvtest
