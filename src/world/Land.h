#pragma once
// The land: a height for every cell corner and, derived from the four corner
// heights of each cell, a 12-byte land cell that tells the rest of the game
// how the cell lies (under water, shore or dry; flat or sloped; its diagonal;
// its ground level; the coast texture drawn on it).
//
// Heights are quarter levels (4 units = one grid level), 0 to 48; a corner
// below 8 lies under water, 8 is the sea surface. Neighbouring corners along
// x or y differ by at most 8 (the slope rule). The 257 × 257 heights are
// row-major: corner (x, y) is byte y × 257 + x. The corners of cell (x, y)
// are numbered around it: 0 (x, y), 1 (x + 1, y), 2 (x + 1, y + 1),
// 3 (x, y + 1). The 256 × 256 land cells are row-major too: cell (x, y) is
// number y × 256 + x.
//
// Other subsystems read `heights` and `cells` directly (the ground level,
// byte 1, above all); they exist from Init on.
//
// The game's land is 256 cells a side. A land can be made smaller (tests and
// fuzzing, where the whole-map steps of loading would otherwise dominate):
// everything above holds with its side in place of 256, and its stored block
// has the same layout at its size.
#include "platform/gpu/Gpu.h"
#include "world/CloudLayer.h"
#include "world/Coastline.h"
#include "world/EditPoint.h"
#include "world/LandHistory.h"
#include "world/LandMinimap.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr int kLandCells = 256;                     // cells per side
inline constexpr int kLandCorners = 257;                   // corners per side
inline constexpr std::size_t kLandHeightCount = 257 * 257; // 66,049
inline constexpr std::size_t kLandCellCount = 256 * 256;   // 65,536
inline constexpr std::size_t kLandCellSize = 12;
inline constexpr int kLandMaxHeight = 48;
inline constexpr int kSeaSurface = 8;
// Neighbouring corners differ by at most this much.
inline constexpr int kSlopeLimit = 8;
// Saved-game section 9: the land cells, then the heights.
inline constexpr std::size_t kLandBlockSize = kLandCellCount * kLandCellSize + kLandHeightCount; // 852,481

// Water classes (land cell byte 0, bits 0 to 2).
inline constexpr uint8_t kLandUnderWater = 1; // every corner below 8
inline constexpr uint8_t kLandShore = 2;      // lowest corner below 8, highest at 8 or above
inline constexpr uint8_t kLandDry = 4;        // every corner at 8 or above

inline constexpr uint16_t kNoCoastTexture = 0xFFFF;

// Offsets of corners 0 to 3 of a cell in the height array from corner 0.
inline constexpr std::array<int, 4> kCornerOffsets = {0, 1, 258, 257};
// The three other cells that share corner k of a cell, relative to it, in
// the order the edits visit them.
inline constexpr std::array<std::array<std::array<int, 2>, 3>, 4> kCornerSharingCells = {{
    {{{-1, -1}, {0, -1}, {-1, 0}}},
    {{{0, -1}, {1, -1}, {1, 0}}},
    {{{1, 0}, {1, 1}, {0, 1}}},
    {{{0, 1}, {-1, 1}, {-1, 0}}},
}};

struct LandCell {
    // Byte 0: bits 0 to 2 the water class (1, 2 or 4), bits 3 to 6 the
    // variation (a fixed pseudo-random value of the position), bit 7 zero.
    uint8_t waterClass = 0;
    // Byte 1: lowest corner / 4, the grid level on which the surface lies.
    uint8_t groundLevel = 0;
    // Byte 2: 0 = split by the diagonal from corner 0 to corner 2 (triangles
    // 0-3-2 and 0-2-1); 1 = from corner 1 to corner 3 (0-3-1 and 1-3-2).
    uint8_t diagonal = 0;
    // Byte 3: 0 when all four corners lie at one whole level, else 1.
    uint8_t sloped = 0;
    // Byte 4: not 0 = the height editing may not move this cell's corners.
    // Never computed here; it comes with stored land and survives every
    // recomputation.
    uint8_t editLock = 0;
    // Bytes 5 and 6: numbers 0 to 3 of the lowest and the highest corner.
    uint8_t lowestCorner = 0;
    uint8_t highestCorner = 0;
    // Byte 7: 0 flat at a whole level below 48; 1 any other shape; 2 to 5
    // three corners at one whole level below 48 and corner (shape − 2) off it.
    uint8_t shape = 0;
    // Bytes 8-9: coast texture number from the coastline table, or 0xFFFF.
    uint16_t coastTexture = kNoCoastTexture;
    // Bytes 10 and 11: the matched coastline record's bytes 12 and 13; only
    // meaningful while coastTexture is not 0xFFFF.
    uint8_t coastValue1 = 0;
    uint8_t coastValue2 = 0;

    uint8_t WaterClass() const { return waterClass & 7; }
    uint8_t Variation() const { return (waterClass >> 3) & 15; }
};
static_assert(sizeof(LandCell) == kLandCellSize);

// The four corner heights of a view tile: the view cell (x, y) is turned into
// a world cell for the view direction, and its corners are listed starting
// from the one the direction puts first. A cell off the map gives zeros.
void GetTileCornerHeights(std::span<const uint8_t> heights, int x, int y, int direction, uint8_t out[4]);

// The tile shading table: for each of the two splits of a cell and each tile
// shape key (four corner heights 0 to 16 above the lowest, in base 17), two
// triangles, entry number split × 167,042 + 2 × key + triangle.
inline constexpr std::size_t kTileShapeKeys = 17 * 17 * 17 * 17; // 83,521
inline constexpr std::size_t kTileShadingEntries = 2 * 2 * kTileShapeKeys;
// The light the land's tiles are shaded for.
inline constexpr float kLandLightX = -60.0f, kLandLightY = -60.0f, kLandLightZ = -60.0f;
struct TileShadingEntry {
    // 1 when the triangle faces the viewer (drawn and picked).
    int32_t facing = 0;
    // Always 1: the level-cut layer draws every triangle.
    int32_t constant = 1;
    uint8_t shade = 0;
};

// The test an edit runs for each of the four cells around a corner about to
// move; 0 refuses the edit.
class LandEditCheck {
public:
    virtual ~LandEditCheck() = default;
    [[nodiscard]] virtual int Allow(
        int cellNumber, const LandCell& cell, EditPoint point, int direction, int height, int extra1, int extra2) = 0;
};

class CLand {
public:
    // The game's land, kLandCells cells a side.
    CLand();
    // A square land of 1 to kLandCells cells a side (a side outside that
    // range is brought into it).
    explicit CLand(int cellsPerSide);
    virtual ~CLand();
    CLand(const CLand&) = delete;
    CLand& operator=(const CLand&) = delete;

    // Called once after construction: computes the tile shading, reads the
    // coastline file, makes the heights and land cells (all flat at height
    // 0, under water), loads the base land texture and, with a device, makes
    // and colours the minimap. 1 on success; 0 when the coastline file could
    // not be read (the land is still complete, without coast textures).
    int Init();
    // Before deletion: releases the textures and the minimap's (the arrays
    // go with the object).
    void Destroy();

    // Recomputes land cell (x, y) from its four corners, all bytes but 1 and
    // 4 (and 10-11 without a coast match); returns the ground level, which
    // the caller stores in byte 1.
    int ComputeCell(int x, int y);
    // Every land cell from scratch, with its variation.
    void RebuildCells();
    // Enforces the slope rule over the corner rectangle (inclusive, corner
    // coordinates 0 to 256 on the game's land) by lowering corners that stand
    // more than 8 above a neighbour: each corner of the rectangle ends at the
    // highest height the rule allows against every neighbour, those outside
    // the rectangle included, which do not move.
    void RepairSlopes(int x0, int y0, int x1, int y1);
    // 1 when no corner of the rectangle stands more than 8 above a neighbour.
    bool CheckSlopes(int x0, int y0, int x1, int y1) const;

    // The rectangle of cells whose corners changed since the last reset.
    void ResetDirtyRect();
    void ExtendDirtyRect(int x, int y);
    // The cell and the three other cells on the map that share its corner k.
    void ExtendDirtyRectAtCorner(int corner, int x, int y);
    // Recomputes every cell of the dirty rectangle (the variation stays) and
    // tells the parts that keep land-derived data. An empty rectangle does
    // nothing.
    virtual void RefreshDirtyRect();

    // Ground level of cell (x, y) (byte 1); 0 off the map or before Init.
    int GetCellHeight(int x, int y) const;
    // Level of the top of the cell: (highest corner + 3) / 4.
    int GetCellHeightStep(int x, int y) const;
    // For the construction tools, with the cell turned by the view direction:
    // 2 no corner above level L; 0 the whole cell above L; 1 the slope
    // reaches into the level above L; 3 the slope stays within level L.
    int ClassifyCellAtLevel(int x, int y, int direction, int level) const;
    // View-turned reads of bytes 1 and 3, and whether the cell is under
    // water or shore. Off the map: 0.
    int GetGroundLevelRotated(int direction, int x, int y) const;
    int GetCellByte3Rotated(int direction, int x, int y) const;
    int IsCellFlaggedRotated(int direction, int x, int y) const;
    // Bits 3 to 6 of byte 0, unturned.
    int GetCellVariation(int x, int y) const;

    int CellsPerSide() const { return cellsPerSide_; }
    int CornersPerSide() const { return cellsPerSide_ + 1; }
    std::size_t CellCount() const { return std::size_t(cellsPerSide_) * std::size_t(cellsPerSide_); }
    std::size_t HeightCount() const { return std::size_t(CornersPerSide()) * std::size_t(CornersPerSide()); }

    // Saved-game section 9: the 65,536 land cells (12 bytes each) and then
    // the 66,049 heights.
    static std::size_t GetLandBlockSize() { return kLandBlockSize; }
    // The block of a land of this one's side (GetLandBlockSize for the
    // game's land).
    static std::size_t BlockSizeFor(int cellsPerSide);
    std::size_t BlockSize() const { return BlockSizeFor(cellsPerSide_); }
    // Writes the block; 0 when the destination is not the block's size or
    // the land has no arrays.
    [[nodiscard]] int SaveBlock(std::span<uint8_t> block) const;
    // Takes a stored block: repairs the slopes, rebuilds every cell (only the
    // edit locks and the stale coast values survive from the stored cells).
    // Refuses (0, nothing changed) a block of the wrong size or one with a
    // height above 48.
    int LoadBlock(std::span<const uint8_t> block);
    // The test LoadBlock applies before it changes anything: the block's size
    // (that of a land of the given side) and every height at most 48.
    static bool CheckBlock(std::span<const uint8_t> block, int cellsPerSide = kLandCells);
    // LoadBlock's second half, for a caller that has already run CheckBlock
    // on this block: reads it straight into the land's arrays without
    // checking it again, then repairs and rebuilds as LoadBlock does. 0 (and
    // nothing changed) only for a block of the wrong size.
    int TakeCheckedBlock(std::span<const uint8_t> block);
    // The same for a reader that keeps the block's bytes between reads: the
    // land keeps what the take made of them, and `after` names that take. A
    // later take of the very bytes taken at `handedAt`, with the coastline
    // table unchanged since, gets the kept arrays back without the slope
    // repair and the cell sweep (the result depends on nothing else: every
    // byte of both arrays comes from the block or the sweep). A stamp the
    // land did not give takes the block in full.
    int TakeCheckedBlock(std::span<const uint8_t> block, ChangeStamp handedAt, ChangeStamp& after);

    // Reads the coastline file once (see CCoastlineTable::Load).
    int LoadCoastline();
    // The coast texture of a number, loaded on first use; null when the
    // number has no slot or the file cannot be loaded (tried again next time).
    gpu::Texture* GetLandTexture(uint32_t number);
    // Releases every loaded coast texture; the table of slots stays.
    void ReleaseTextures();

    // --- Tile shading and the minimap.
    // Fills `tileShading` for a light vector (Init passes -60, -60, -60).
    void ComputeShading(float lightX, float lightY, float lightZ);
    // Recomputes the layers of the flags (kMinimapTerrain, kMinimapStructures,
    // kMinimapTrack) over the rectangle of cells, clipped to the map, and
    // writes its composed texels into the minimap texture when there is one.
    void UpdateMinimapRect(int x, int y, int width, int height, int layerFlags);
    // The same for one cell.
    void UpdateCell(int x, int y, int layerFlags);
    // The texel of a cell composed from the three layers.
    [[nodiscard]] uint32_t MinimapTexel(int x, int y) const;
    // Draws the minimap into the screen rectangle (turned with the game's
    // view direction), with markers for the moving objects when markers is
    // not 0; nothing without the minimap texture. The first form draws on
    // the engine's device.
    void DrawMinimap(int alpha, int x, int y, int width, int height, int markers);
    void DrawMinimap(gpu::Device& device, int alpha, int x, int y, int width, int height, int markers);
    void DrawMinimapWithMarkers(int alpha, int x, int y, int width, int height);
    // A click at (x, y) inside a drawn minimap of the size: the cell there,
    // and the map view centred on it when it lies on the map (1; else 0).
    int MinimapToCell(int x, int y, int size);

    // The tile shading table, filled by ComputeShading (empty before: every
    // read answers 0, no triangle drawn, shade 0).
    std::vector<TileShadingEntry> tileShading;
    [[nodiscard]] int TileFacing(std::size_t entry) const {
        return entry < tileShading.size() ? tileShading[entry].facing : 0;
    }
    [[nodiscard]] int TileConstant(std::size_t entry) const {
        return entry < tileShading.size() ? tileShading[entry].constant : 0;
    }
    [[nodiscard]] int TileShade(std::size_t entry) const {
        return entry < tileShading.size() ? tileShading[entry].shade : 0;
    }
    // --- Height editing (LandEdit.cpp). Every change keeps the slope rule
    // by pushing neighbouring corners along, refuses to move the corners of
    // locked cells or cells the installed check refuses, records the old
    // heights in the undo ring and refreshes the changed rectangle.
    //
    // The selected edit points with their targets, in the order they were
    // added; the edits process them in this order.
    std::vector<EditPointValue> selectedPoints;
    // Flags bit 2 (4): add or replace; else bit 3 (8): toggle (remove when
    // present, else add); neither: clear the selection and add.
    void AddEditPoint(const EditPointValue& point, int flags);
    // As AddEditPoint for every point; without bit 2 or 3 the selection is
    // cleared first and the points added.
    void AddEditPointsFromList(std::span<const EditPointValue> points, int flags);
    // With at most one point selected: moves it 2 half cells (0 +x, 1 −x,
    // 2 −y, 3 +y), held to the land.
    void MoveEditPoint(int direction);
    // Installed by the caller for one edit; null when none.
    LandEditCheck* editCheck = nullptr;
    // Why the last check refused (0 accepted); written by the check.
    int editResult = 0;
    // 1 when every selected point can reach its target, 0 when a lock or
    // the check refuses; a trial on the scratch heights that changes nothing.
    [[nodiscard]] int TestSelectionHeights(int extra1, int extra2);
    // Moves every selected point to its target: 1 done (an undo step pushed
    // when anything moved), 0 refused with nothing changed. The two extra
    // values reach the installed check.
    [[nodiscard]] virtual int EditSelectedHeights(int extra1, int extra2);
    // Raises (1) or lowers (0) every selected point by one unit; corners at
    // 48 (up) or 0 (down) stay. No checks.
    void StepSelectedHeights(int raise);
    // Sets every selected point to the value, or with −1 to 4 × the ground
    // level of its cell.
    void LevelSelectedHeights(int value);
    // The undo ring's steps on this land: 1 done, 0 nothing to do.
    int UndoEdit() { return history.Undo(*this); }
    int RedoEdit() { return history.Redo(*this); }
    // The test an edit runs before a corner moves: each of the four cells
    // around the point's corner that lies on the land, the point's own cell
    // first, must carry no edit lock and pass the installed check.
    [[nodiscard]] int CheckCornerCells(EditPoint point, int direction, int height, int extra1, int extra2);
    // Copies the real heights around the selection into the scratch heights.
    void CopyScratchWindow();
    CLandHistory history;
    std::vector<uint8_t> scratchHeights;

    // The cloud shadows; advanced once per frame of play.
    CCloudLayer clouds;
    void UpdateClouds() { clouds.Update(); }

    // Cleared by the frame loop when play starts or resumes; nothing in the
    // land reads it.
    int firstFlagField = 0;
    int flagWordB = 1;
    int flagWordC = 0;
    // Read by the map view's land editing, which does nothing while it is 0.
    int landEditGate = 0;
    // Kept by the map view's land tools.
    uint32_t editDisplayState = 0;

    // Lowest x, lowest y, highest x, highest y; empty when lowest > highest.
    int dirtyMinX = 0x7FFFFFFF;
    int dirtyMinY = 0x7FFFFFFF;
    int dirtyMaxX = -1;
    int dirtyMaxY = -1;

    CCoastlineTable coastline;
    std::vector<uint8_t> heights; // kLandHeightCount once Init has run
    std::vector<LandCell> cells;  // kLandCellCount once Init has run

    gpu::TexturePtr baseTexture;
    std::vector<uint32_t> basePalette;
    // One slot per coastline record, made on first use.
    std::vector<gpu::TexturePtr> coastTextures;

    // The minimap: 256 × 256 texels, one per cell, only its top level
    // written; made by Init when there is a device.
    gpu::TexturePtr minimapTexture;
    // Its colour layers (ARGB, cell (x, y) at y × 256 + x); the key colour
    // marks an empty entry.
    std::vector<uint32_t> minimapTerrain;
    std::vector<uint32_t> minimapStructures;
    std::vector<uint32_t> minimapTrack;
    // The pale station colours by station kind.
    std::array<uint32_t, 4> paleStationColours{};

    uint8_t Height(int x, int y) const { return heights[HeightIndex(x, y)]; }
    uint8_t& Height(int x, int y) { return heights[HeightIndex(x, y)]; }
    const LandCell& Cell(int x, int y) const { return cells[CellIndex(x, y)]; }
    LandCell& Cell(int x, int y) { return cells[CellIndex(x, y)]; }

private:
    std::size_t HeightIndex(int x, int y) const {
        return std::size_t(y) * std::size_t(CornersPerSide()) + std::size_t(x);
    }
    std::size_t CellIndex(int x, int y) const { return std::size_t(y) * std::size_t(cellsPerSide_) + std::size_t(x); }
    bool OnMap(int x, int y) const { return x >= 0 && x < cellsPerSide_ && y >= 0 && y < cellsPerSide_; }
    // Corners 0 to 3 of cell (x, y).
    std::array<uint8_t, 4> CornersOf(int x, int y) const;
    // The arrays have this land's sizes (Init or a taken block made them).
    bool ArraysFit() const { return cells.size() == CellCount() && heights.size() == HeightCount(); }

    // One pass of the height editing toward target from the point (see
    // LandEdit.cpp): -1 refused, 0 every moved corner reached the target,
    // 1 a corner moved short of it.
    int RunEditPass(std::vector<uint8_t>& field, EditPoint start, int goal, int extra1, int extra2, bool checked,
        bool skipSelected, LandHeightChanges* record);
    // One unit up or down from the point, pushing neighbours along.
    void StepPointHeight(LandHeightChanges& record, EditPoint start, int raise);
    bool IsSelected(EditPoint p) const;
    EditWorkSet editWork_;
    EditWorkSet testWork_;

    int cellsPerSide_ = kLandCells;
    // What the last take of a kept block made (see TakeCheckedBlock): the
    // arrays, the coastline table's stamp then, and the take's own counter,
    // which every take moves.
    std::vector<LandCell> takenCells_;
    std::vector<uint8_t> takenHeights_;
    ChangeStamp takenCoastline_;
    ChangeCounter takes_;
    // Reads a block of the right size into the arrays, repairs the slopes
    // and rebuilds every cell.
    void TakeBlock(std::span<const uint8_t> block);
    void AllocateArrays();
    // The minimap texture on the engine's device; none without a device.
    void CreateMinimapTexture();
    // The track-and-station layer's steps over a rectangle of cells.
    void PaintStationFootprints(int x0, int y0, int x1, int y1);
    void ShadeTrackLayer(int x, int y);
    void WriteMinimapTexels(int x0, int y0, int x1, int y1);
    void ComputeCellRange(int x0, int y0, int x1, int y1);
};

// The base land texture, an atlas of 8 × 4 ground tiles of 64 × 64 texels.
inline constexpr const char* kBaseLandTexture = "Graphics\\land\\ln_h01_p02.tga";
// printf pattern of the coast textures by number.
inline constexpr const char* kCoastTexturePattern = "Graphics\\land\\T%04d.tga";

// The format textures of the land are loaded with on the engine's device.
gpu::Format LandTextureFormat();

// ComputeCell on four corner heights alone (corners 0 to 3), against a
// coastline table: fills every byte but 1, 4 and (without a coast match) 10
// and 11 and returns the ground level. Byte 0 keeps its bits 3 to 7.
int ComputeLandCell(const std::array<uint8_t, 4>& corners, const CCoastlineTable& coastline, LandCell& cell);
