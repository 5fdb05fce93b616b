// What the development rules ask of the station-area development and of the
// road growth, answered here while neither is connected to the rules: each
// stand-in gives the answer of "nothing there", except the ownership test,
// which guards the player's structures and reads the world grid itself.
#include "sim/DevelopmentRules.h"
#include "sim/DevelopmentRulesInternal.h"

// Stands for CStationDevelopment::TimerTarget (category, subtype, x, y).
int DevelopmentRuleHost::TimerTarget(int, int, int, int) { return 0; }

// Stands for CStationDevelopment::InitTileTimer (category, subtype, x, y).
void DevelopmentRuleHost::InitTileTimer(int, int, int, int) {}

// Stand for CStationDevelopment::TileValue (x, y) and TileCloseness, both
// relative to the current centre.
int DevelopmentRuleHost::TileValue(int, int) { return 0; }
int DevelopmentRuleHost::TileCloseness(int, int) { return 0; }

// Stands for IsOwnedStructureCell (x, y, level): the cell (a continuation
// cell for its anchor) holds a building-class structure whose anchor column
// is the company's.
bool DevelopmentRuleHost::IsOwnedStructureCell(int x, int y, int level) {
    const CWorldGrid* grid = devrules::Grid();
    if (!grid || !devrules::OnMap(x, y) || !devrules::OnLevels(level)) return false;
    const CellRecord* cell = grid->CellAt(level, x, y);
    if (cell->category == CategoryContinuation) {
        x += cell->offsetX;
        y += cell->offsetY;
        if (!devrules::OnMap(x, y)) return false;
        cell = grid->CellAt(level, x, y);
    }
    return cell->category != CategoryEmpty && CategoryShapeClass(cell->category) == kShapeClassBuilding &&
        grid->cellFlags.IsOwned(x, y);
}

// Stands for GrowRoadAt (level, x, y) of the road growth.
void DevelopmentRuleHost::GrowRoadAt(int, int, int) {}

// Stand for CLand::UpdateMinimapRect (x, y, width, height, layer flags) and
// CLand::UpdateCell (x, y, layer flags).
void DevelopmentRuleHost::RedrawMinimapRect(int, int, int, int) {}
void DevelopmentRuleHost::RedrawMinimapCell(int, int) {}

DevelopmentRuleHost& DefaultDevelopmentRuleHost() {
    static DevelopmentRuleHost host;
    return host;
}
