#pragma once
// The window families a test or a benchmark looks into: the set the layer
// serves with, which is the set of the window layer the test (or the game
// it runs) made, while that layer lives. Code run with no layer alive
// shares one set that the program makes as it starts and holds to its end,
// as a window layer would hold it.
#include "ui/WindowClassTable.h"

namespace kvtest {

inline const WindowFamiliesHandle kProgramFamilies = MakeWindowFamilies();

// The object of the family class F in the set in service (the test
// includes the family's header).
template<class F>
F& Family() {
    return ServedFamily<F>();
}

} // namespace kvtest
