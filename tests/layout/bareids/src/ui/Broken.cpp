// Each rule of scripts/bare-ids broken once, and what it must let pass.
#include "ui/Broken.h"

constexpr int kControlGrip = 1434;
constexpr int kControlCount = 9;

bool Broken(CWindowLayer* layer, int id, int c, int command) {
    switch (id) {
    case WindowFinance: return true;
    default: break;
    }
    switch (command) {
    case 970: return true;
    case kControlGrip: return false;
    }
    if (id == 1234) return true;
    if (Between(c, 358, 414)) return true;
    OpenWindow(layer, 102, 1);
    UiControlTable[552].y = 0;
    // if (id == 4321) in a comment, "case WindowCompany:" in a string
    const char* text = "id == 4321";
    if (id == 0 || c != 1) return false;
    for (int r = 0; r < 12; ++r) (void)r;
    switch (text[0]) {
    case 65: return false;
    }
    return id == kControlCount;
}

// Still being moved: on the allow list.
bool Left(int c) { return c == 1424; }
