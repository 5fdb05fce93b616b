// The train tool: puts the train chosen in the train window onto the track
// at the cursor.
#include "world/BuildTool.h"
#include "world/TrackNeighbours.h"

int CBuildTool::PlaceTrain(CWorldGrid& grid, int commit) {
    UpdateToolCursor(grid);
    ToolState.cursorBoxVisible = 1;
    DrawPreview(grid, 1, 1, 0);
    if (!commit) return 0;
    const BuildToolState& tool = grid.tool;
    return GameTrackNeighbours().PutTrainOnTrack(tool.selectedTrain, tool.cursorX, tool.cursorY, tool.levelInUse);
}
