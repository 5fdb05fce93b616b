#pragma once
// The ambient event objects.
//
// Placeholder until its subsystem is built: it has only what the program's
// start-up, frame loop and teardown call of it so far, and reports its
// creation and deletion to the lifecycle trace.
#include <array>
#include <cstdint>
#include <vector>

class CAmbientObjectManager {
public:
    CAmbientObjectManager();
    virtual ~CAmbientObjectManager();
    CAmbientObjectManager(const CAmbientObjectManager&) = delete;
    CAmbientObjectManager& operator=(const CAmbientObjectManager&) = delete;

    // Turns every object to the new view direction.
    void SetViewDirection(int direction);
    void Update(int64_t advance);
    // A grid cell was written; a structure's cell is about to be cleared
    // (count: its height in levels).
    void OnStructurePlaced(int x, int y, int level);
    void OnStructureRemoved(int count, int x, int y, int level);
    // Draws every active object over the drawn view.
    void Draw();
    // The object byte of a cell of the ambient cell grid (0: nothing there)
    // and the drawing of the cell's objects at a screen point; no objects
    // exist yet.
    [[nodiscard]] int ObjectByteAt(int /*level*/, int /*x*/, int /*y*/) const { return 0; }
    void DrawCell(int /*level*/, int /*x*/, int /*y*/, float /*screenX*/, float /*screenY*/, float /*zoom*/) {}
    // The land under a rectangle of cells changed.
    void UpdateGridRect(int x, int y, int width, int height);
    // The cells of the active objects that show on the minimap; none while
    // no object is kept.
    std::vector<std::array<int, 2>> MinimapCells() const;
};
