// The train tool: puts the train chosen in the train window onto the track
// at the cursor.
#include "core/SingletonTable.h"
#include "transport/TrainFleet.h"
#include "world/BuildTool.h"

namespace {

// The train fleet's placement result when it cannot put the train down.
constexpr int kTrainNotPlaced = 1;

// The fleet puts the train on the track: 0 placed, else its error code;
// without a fleet nothing is placed.
int PutTrainOnTrack(int slot, int x, int y, int level) {
    CTrainFleet* fleet = SingletonTable.trainFleet;
    return fleet ? fleet->PutOnTrack(slot, x, y, level) : kTrainNotPlaced;
}

} // namespace

int CBuildTool::PlaceTrain(CWorldGrid& grid, int commit) {
    UpdateToolCursor(grid);
    ToolState.cursorBoxVisible = 1;
    DrawPreview(grid, 1, 1, 0);
    if (!commit) return 0;
    const BuildToolState& tool = grid.tool;
    return PutTrainOnTrack(tool.selectedTrain, tool.cursorX, tool.cursorY, tool.levelInUse);
}
