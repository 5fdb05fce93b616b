#pragma once
// What a window's BeforePaint lays out in the control table, taken so that
// a test can find it unchanged after Paint: each control's record without
// what its drawer records as it draws (the hit rectangle, the drawn flag),
// and other values put into the laid fields, which a painter that laid
// them out again would undo; and a page's places checked that way.
#include "ui/ControlTable.h"
#include "ui/WindowClassTable.h"
#include "ui/WindowTable.h"
#include "ui/windows/WindowClass.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <span>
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

// A control a window's page places before the window paints: its place on
// `page`, or kKeptPlace where that page leaves it where it was.
inline constexpr int kKeptPlace = -1;
struct PagePlaceCase {
    int page = 0;
    int control = 0;
    int x = kKeptPlace, y = kKeptPlace;
};

// For each case: the window shown on the case's page, the control put
// elsewhere and the window laid out as the layer does; the control's place
// after BeforePaint, then other values in every laid field of the window's
// controls, which Paint must leave.
inline void ExpectPlacedBeforePaint(int window, std::span<const PagePlaceCase> cases, int x, int y) {
    constexpr int kElsewhere = 999;
    WindowRecord& w = WindowTable[std::size_t(window)];
    CWindowClass& family = WindowObject(window);
    for (const PagePlaceCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "page " << c.page << ", control " << c.control);
        w.page = c.page;
        UiControlRecord& control = UiControlTable[std::size_t(c.control)];
        control.x = control.y = kElsewhere;
        family.BeforePaint(window, x, y);
        EXPECT_EQ(control.x, c.x == kKeptPlace ? kElsewhere : c.x);
        EXPECT_EQ(control.y, c.y == kKeptPlace ? kElsewhere : c.y);
        PutOtherLayout(w.firstControl, w.lastControl);
        const std::vector<UiControlRecord> laid = LaidControls(w.firstControl, w.lastControl);
        (void)family.Paint(window, x, y, 255, 1.0f);
        EXPECT_TRUE(LaidControls(w.firstControl, w.lastControl) == laid);
    }
}

} // namespace kvtest
