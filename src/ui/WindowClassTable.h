#pragma once
// The layer's window objects: the families' objects, held together in one
// set that the window layer holds (ui/WindowLayer.h), each made by its line
// of the class table (ui/WindowClassTable.cpp; each family's line is defined
// in the family's own source and the table names it), and in the set a
// fixed array of 149 pointers indexed by window id, each to the object of
// the window's family. The reserved windows, which no family serves, go
// through the default object, which draws nothing and answers nothing. The
// table also lays the control table from the families' descriptor lists and
// gathers their lists' scroll bars.
//
// The layer serves with the last set made of those alive: the window
// layer's own, or the one it was handed. A set handed from one layer to the
// next (across a device reset) stays in service between them; reaching a
// family with no set alive ends the program.
//
// Main thread only.
#include "ui/ControlLayout.h"
#include "ui/ListRows.h"
#include "ui/windows/WindowClass.h"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <typeinfo>
#include <vector>

// A family's line of the class table: how its object is made, the windows
// it serves, its control descriptor lists and the scroll bars of its lists.
// Each family defines its own in its source, constant-initialised
// (`extern constinit const WindowFamilyLine kCompanyWindowLine = {...};`),
// and the table names it in its place.
struct WindowFamilyLine {
    std::unique_ptr<CWindowClass> (*make)();
    std::array<int, 6> ids{}; // 0 ends the list (the screen, window 0, is given as a run)
    ControlRange run{0, -1};  // and a run of windows, first to last (none when last < first)
    std::array<std::span<const ControlDescriptor>, 4> controls{}; // laid in this order
    std::span<const ListScrollBar> listBars{};
};

// A line's maker: the family's object, new for a set.
template<class Family>
std::unique_ptr<CWindowClass> MakeFamily() {
    return std::make_unique<Family>();
}

struct WindowFamilies;
struct WindowFamiliesDeleter {
    void operator()(WindowFamilies* families) const;
};
// One set of the families' objects, in their initial state.
using WindowFamiliesHandle = std::unique_ptr<WindowFamilies, WindowFamiliesDeleter>;
[[nodiscard]] WindowFamiliesHandle MakeWindowFamilies();
// The set in service; null while no set is alive.
[[nodiscard]] WindowFamilies* ServedWindowFamilies();

// The object of window id; the default object for an id outside 0 to 148.
[[nodiscard]] CWindowClass& WindowObject(int id);
// The hit rules of the family that owns control id (through the control's
// owner window).
[[nodiscard]] WindowHitRules ControlHitRules(int control);
// Every family's ResetState in the set in service, each once.
void ResetWindowClassStates();
// The table's family lines read from outside: how many there are, the
// object of line family (0 to the count − 1), and the owner windows of the
// controls that line's descriptor lists lay, in their order.
[[nodiscard]] int WindowFamilyCount();
[[nodiscard]] CWindowClass& WindowFamilyObject(int family);
[[nodiscard]] std::vector<int> WindowFamilyControlOwners(int family);
// The table's lines in their order, read from outside (the tests lay
// tables from them).
[[nodiscard]] std::span<const WindowFamilyLine* const> WindowFamilyLines();
// The first window id claimed by two of lines, or an id outside 0 to 148
// that one claims; none when each window is claimed by one line at most.
// Making the layer's set ends the program on one.
[[nodiscard]] std::optional<int> WindowClaimedTwice(std::span<const WindowFamilyLine* const> lines);
// The line whose object is of class family; the program ends when no line
// makes one.
[[nodiscard]] int WindowFamilyLineOf(const std::type_info& family);

// The object of the family class Family in the set in service. The
// family's own accessor (`TheCompanyWindow()`, defined in the family's
// files) and the tests' fixture call it; other files ask a family through
// its questions header (the layout test LayoutFamilyAccessors checks both).
template<class Family>
Family& ServedFamily() {
    static const int line = WindowFamilyLineOf(typeid(Family));
    return static_cast<Family&>(WindowFamilyObject(line));
}
