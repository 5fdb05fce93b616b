// The train tool: puts the train chosen in the train window onto the track
// at the cursor.
#include "core/SingletonTable.h"
#include "world/BuildTool.h"

namespace {

// The train fleet's placement result when it cannot put the train down.
constexpr int kTrainNotPlaced = 1;

// Seam to the train fleet, which does not place trains yet: its answer to
// putting a train slot on the track at a cell is the refusal.
int PutTrainOnTrack(int /*slot*/, int /*x*/, int /*y*/, int /*level*/) { return kTrainNotPlaced; }

} // namespace

int CBuildTool::PlaceTrain(CWorldGrid& grid, int commit) {
    UpdateToolCursor(grid);
    ToolState.cursorBoxVisible = 1;
    DrawPreview(grid, 1, 1, 0);
    if (!commit) return 0;
    const BuildToolState& tool = grid.tool;
    return PutTrainOnTrack(tool.selectedTrain, tool.cursorX, tool.cursorY, tool.levelInUse);
}
