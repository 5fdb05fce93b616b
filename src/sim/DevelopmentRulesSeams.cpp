// The answers of a rule host with no station-area development behind it:
// rules run alone (as in their own tests) keep no timers, see no values, grow
// no roads and redraw no minimap; the player's structures stay guarded.
#include "sim/DevelopmentRules.h"

int DevelopmentRuleHost::TimerTarget(int, int, int, int) { return 0; }
void DevelopmentRuleHost::InitTileTimer(int, int, int, int) {}
int DevelopmentRuleHost::TileValue(int, int) { return 0; }
int DevelopmentRuleHost::TileCloseness(int, int) { return 0; }
bool DevelopmentRuleHost::IsOwnedStructureCell(int x, int y, int level) { return IsCompanyStructureCell(x, y, level); }
void DevelopmentRuleHost::GrowRoadAt(int, int, int) {}
void DevelopmentRuleHost::RedrawMinimapRect(int, int, int, int) {}
void DevelopmentRuleHost::RedrawMinimapCell(int, int) {}

DevelopmentRuleHost& DefaultDevelopmentRuleHost() {
    static DevelopmentRuleHost host;
    return host;
}
