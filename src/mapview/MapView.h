#pragma once
// The isometric map view: everything it keeps between frames and the
// operations that move it.
//
// Coordinates: *view cells* are cells turned by the view direction
// (ViewTransformTable turns them into the world cells of the grid and the
// land). *Map pixels* are a flat plane in which view cell (x, y) at level 0
// has its reference point at 38x − 25y + 6,400 and 19x + 25y + 25, for every
// direction; zoomed map pixels are map pixels × zoom. *Screen pixels* are
// zoomed map pixels minus the active record's scroll plus its viewport origin.
//
// Two view records exist: the full-screen main view and the view inside the
// map window. One of them is active (the main one except while the map
// window draws), and with it its cell range and its tile work buffer.
//
// Ground tiles draw through DrawTile (GroundTile.h); Draw runs the frame's
// passes (MapViewFrame.cpp) over the cells in painter's order
// (MapViewTilePass.cpp).
#include "core/MapViewPlace.h"
#include "gfx/ScreenBatch.h"
#include "mapview/GroundTile.h"
#include "mapview/TileDrawContext.h"
#include "world/ViewMath.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

class CLand;
class CTileRenderer;

// A viewport in screen pixels, with the depth range the device takes.
struct MapViewport {
    int x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

struct MapViewRecord {
    // The view's centre in map pixels at zoom 1.
    int centreX = 0, centreY = 0;
    // The left and top edge of the view in zoomed map pixels.
    int scrollX = 0, scrollY = 0;
    MapViewport viewport;
    // The visible rectangle in map pixels at zoom 1, its bottom extended so
    // that tall terrain and structures below the screen rise into view.
    int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    // The whole map in zoomed pixels.
    int mapWidth = 0, mapHeight = 0;
    // The scroll this record had when the map window's record last took over.
    int savedScrollX = 0, savedScrollY = 0;
};

// The view cells a record shows.
struct MapCellRange {
    static constexpr int kNoCut = kLastCell;

    int centreCellX = 128, centreCellY = 128;
    // The cut-away column and row (kNoCut without a cut).
    int cutX = kNoCut, cutY = kNoCut;
    // The visible view-cell rectangle, each bound in 0 to 255.
    int minX = 0, minY = 0, maxX = kLastCell, maxY = kLastCell;
    // The strips the structure pass draws: 1 or 2 sub-ranges.
    int rangeCount = 1;
    std::array<int, 2> subMinX{}, subMinY{}, subMaxX{}, subMaxY{};
};

// Per world cell (index wy × 256 + wx): which corners lie at or above the
// displayed level, the level after it and the sea level (bit k = view corner
// k: 0 top, 1 right, 2 bottom, 3 left), and the cell's shape code.
struct TileWorkBuffer {
    std::vector<uint8_t> levelMasks;
    std::vector<uint8_t> nextLevelMasks;
    std::vector<uint8_t> seaMasks;
    std::vector<int32_t> shapeCodes;

    TileWorkBuffer();
};

// A height-mask table: 1 for a corner height (quarter levels) at or above a
// level. Every byte value has an entry, so any stored height is a valid index.
using HeightMaskTable = std::array<uint8_t, 256>;
// One colour per quarter level 0 to 48.
inline constexpr int kQuarterLevelColours = kLandMaxHeight + 1;
using LevelColourTable = std::array<uint32_t, kQuarterLevelColours>;

struct MapViewCloud;

// Whether anyone will look at the frame a draw makes.
enum class MapFrameSight { Seen, Unseen };

class CMapView : public MapViewPlace {
public:
    static constexpr int kHighestLevel = 12;
    static constexpr int kSeaLevel = 2;
    static constexpr int kInitialLevel = 3;
    // Switches saved by SaveViewSettings.
    static constexpr int kSavedSwitchCount = 7;

    CMapView();
    virtual ~CMapView();
    CMapView(const CMapView&) = delete;
    CMapView& operator=(const CMapView&) = delete;

    // Sets the defaults on the land (which may be absent: then nothing is
    // read of it): corner sets and masks for the sea level and level 3, the
    // colour tables, the pass flags, the main tile buffer and the overlay
    // colours. The view has no zoom until SetZoom. Always 1.
    int Init(CLand* land);

    // Zooms the active record about its screen centre. The same zoom again
    // does nothing.
    void SetZoom(float zoom);
    // Turns the view to a direction (any integer, taken modulo 4), keeping
    // the view cell 66 pixels below the screen centre where it was.
    void SetDirection(int direction);
    // The displayed level, clamped to 0 to 12; with rebuild the pass flags,
    // the tile buffer and the draw ranges follow.
    void SetLevel(int level, int rebuild);
    // Recomputes ranges, clip and the tile buffer after a change of scroll,
    // zoom, direction or cut.
    void RefreshView();
    // The view cell under the screen centre, kept on the map (the scroll
    // follows when it had to be moved).
    void UpdateCentreCell();
    // Centres the active record on view cell (x, y) at a level; level −1
    // takes the ground level of the land there.
    void CentreOnCell(int level, int x, int y);
    // Scrolls to a position (clamped to the map) and follows its centre cell.
    void ScrollTo(int scrollX, int scrollY);

    // Zoomed map pixels → view cell (may lie off the map).
    void MapPixelToCell(float x, float y, int& cellX, int& cellY) const;

    // Map pixels at zoom 1 → screen pixels of the active record.
    void ViewToScreen(float x, float y, float& screenX, float& screenY) const override;
    // Draws the marker over world cell (x, y) at a level (−1: the ground
    // level of the land there) at once, over whatever the frame holds: the
    // selection marker's triangle, its tip on the cell's reference point on
    // the screen of the active record. A cell off the map draws nothing.
    void DrawCellMarker(int x, int y, int cellLevel) const;
    // The view-cell rectangle a zoomed map-pixel rectangle shows, clamped.
    void GetVisibleCells(int top, int bottom, int left, int right, int& minX, int& minY, int& maxX, int& maxY) const;
    // The view cells at the viewport's corners (top-left, top-right,
    // bottom-left, bottom-right), not clamped.
    void GetScreenCornerCells(std::array<int, 4>& xs, std::array<int, 4>& ys) const override;
    // What the floors below read (core/MapViewPlace.h).
    [[nodiscard]] int ViewDirection() const override { return direction; }
    [[nodiscard]] float ViewZoom() const override { return zoom; }
    [[nodiscard]] bool HasActiveRecord() const override { return activeView != nullptr; }
    [[nodiscard]] MapViewClip ActiveClip() const override {
        return {activeView->clipLeft, activeView->clipTop, activeView->clipRight, activeView->clipBottom};
    }
    void MainCentreCell(int& x, int& y) const override {
        x = mainRange.centreCellX;
        y = mainRange.centreCellY;
    }
    void CellMapPixel(int x, int y, int cellLevel, int viewDirection, int& px, int& py) const override;
    [[nodiscard]] bool IsCellInView(int x, int y) const override;
    [[nodiscard]] bool TileBoxInView(int h, int v) const override;
    // The active record's centre cell in view cells (the minimap's pixel of
    // the view's centre, unturned).
    void GetViewPair(int& x, int& y) const {
        x = activeRange->centreCellX;
        y = activeRange->centreCellY;
    }

    // The map window's zoom, clamped to 0.25 to 2.0.
    void SetScale(float scale);
    // The map window follows a point (map pixels at zoom 1) or a train slot.
    void FollowPoint(int x, int y);
    void FollowTarget(int slot);

    // The map window's record takes over (its viewport the given rectangle)
    // and gives the main record back.
    void UseWindowRecord(int x, int y, int width, int height);
    void UseMainRecord();
    // Saves the display switches, the level and the zoom the map window
    // changes, and puts them back. A save while a save is held, and a restore
    // with nothing saved, change nothing.
    void SaveViewSettings();
    void RestoreViewSettings();

    // The water, tile and structure pass flags from the display switches.
    void UpdateDrawFlags();
    // The structure pass's strips of the active range.
    void BuildDrawRanges();
    // Rebuilds the active tile buffer over the active range.
    void BuildTileBuffer();
    // The level-display mask of four view-corner heights; at level 0 a corner
    // of height 0 counts as below it.
    [[nodiscard]] int LevelDisplayMask(const uint8_t corners[4]) const;

    // Recomputes the overlay colours when forced or when the palette's tint
    // changed since the last call.
    void UpdatePalette(int forced);
    // The same with a given tint (ARGB; alpha is the strength).
    void UpdatePaletteWithTint(uint32_t tint, int forced);

    // The view cell under a screen point on the level-0 plane becomes the
    // pointer cell.
    void SetCursorFromScreen(int x, int y);
    // The exact pick: the nearest tile, among those that can rise under the
    // screen point, whose drawn shape holds it becomes the cursor cell (and
    // the selection corner being dragged). The same point twice picks once;
    // a point over no tile changes nothing.
    void SetHoverCell(int x, int y);
    // Reads the pointer from the input devices and picks under it.
    void TrackCursor();
    // The view cell the cursor was last over; (−1, −1) before the first pick.
    void GetLastCursorCell(int& x, int& y) const {
        x = lastCursorCellX;
        y = lastCursorCellY;
    }
    // 1 when the drawn shape of view cell (x, y), box at (boxX, boxY), holds
    // the screen point.
    [[nodiscard]] int HitTestTile(int x, int y, int boxX, int boxY, int screenX, int screenY);
    // Fills the tile context's land cell, variation, corner heights and
    // raises, split and shading-table entry for view cell (x, y); false (and
    // nothing read) off the map or without a land.
    bool LoadTile(int x, int y);

    // The rectangle selection: enable → corner 0 follows the cursor; step →
    // corner 1 follows; step → complete (1); GetSelection takes it.
    void EnableSelection(int on);
    [[nodiscard]] int StepSelection();
    void CancelSelectionStep();
    // The completed rectangle in world cells, each axis ordered; 0 (and all
    // outputs 0) while none is complete.
    [[nodiscard]] int GetSelection(int& minX, int& minY, int& maxX, int& maxY);
    // 1 when view cell (x, y) lies in the rectangle of the two corners.
    [[nodiscard]] int IsInSelection(int x, int y) const;
    // Centres the active record on world cell (x, y); level −1 takes its
    // ground level.
    void CentreOnWorldCell(int x, int y, int level);

    // Shapes the land of world cell (x, y) for a track piece: level ground
    // (4 × level) with the slope's two corners one level higher (slope 0 to
    // 3 in world directions). 1 done; 0 refused or invalid, the land as it
    // was. The second also rebuilds the tile buffer.
    [[nodiscard]] int ShapeCellForTrack(int x, int y, int level, int slope);
    [[nodiscard]] int ShapeCellForTrackByHeights(int x, int y, int level, int slope);

    // Draws the ground tile of the context with its box origin (map pixels
    // at zoom 1): whole, one partial shape or a transition, by the masks.
    void DrawTile(int boxX, int boxY);
    // --- The frame and its passes (MapViewFrame.cpp, MapViewTilePass.cpp).
    // Draws the active record into its viewport: structure pass, water and
    // tile pass, map edges, ambient objects, then (main view only) weather
    // and clouds. A frame nobody will look at (MapFrameSight::Unseen) is
    // walked the same way, so that everything drawing moves moves alike (the
    // blink, lit windows, crossings' marks and lights, ambient objects,
    // weather), but what only makes the picture is left out: the ground
    // tiles, the structures' and the road vehicles' sprites and the cars are
    // not built, and the cars that changed are rendered into their targets
    // by the next frame that is looked at. The device leaves out any other
    // draw into the screen, and the palettes' last blend step is not written.
    void Draw(MapFrameSight sight = MapFrameSight::Seen);
    // True while Draw walks a frame nobody looks at.
    bool unseenFrame = false;
    // An opaque black quad over the active viewport.
    void FillViewportBlack();
    // The land's clouds over the main view.
    void DrawClouds();
    // Draws the map window into the screen rectangle with its own zoom and
    // follow mode, then gives the main record back.
    void Update(int x, int y, int width, int height);

    // The main tile pass: per visible tile its ground, what stands on it,
    // the markers of hidden structures and the level-cut layer per column.
    void DrawTilePass();
    // Renders before the tile pass the car pictures it would render in the
    // middle of its drawing (the cars listed at the cells it visits).
    void PrepareTilePassCars();
    void DrawTileContent(int landIndex, int x, int y, int boxX, int boxY);
    // The ground tile of view cell (x, y); landIndex is its world cell.
    void DrawGroundTile(int x, int y, int landIndex);
    // The translucent terrain above the displayed level in column x.
    void DrawLevelCutColumn(int x, int lastY, int boxX, int boxY);
    // The sea surface over every cell under water or on the shore.
    void DrawWaterPass();
    // One water diamond (strip order top, right, left, bottom; already on
    // the screen) with the cell's coast texture and selection outline.
    void DrawWaterTile(std::array<TileVertex, 4>& diamond, const LandCell& cell);
    // The ground below the sea (or the displayed level) and the low objects
    // of the cut strips.
    void DrawStructurePass();
    void DrawGroundTileUnderObject(int x, int y, int landIndex);
    // The walls along the cut (or far) column and row.
    void DrawMapEdgeA();
    void DrawMapEdgeB();
    // Track lying flat at the land cell's ground level, and track sunk one
    // level into the ground with its back walls.
    void DrawFlatTrackTile(int landIndex, int boxX, int boxY);
    void DrawSunkenTrackTile(int subtype, int level, int direction, int boxX, int boxY);
    // What the level display hides: a flat marker with the structure's
    // footprint edges, or the plain ground of a hidden ground structure.
    void DrawHiddenStationMarker(int x, int y, int landIndex, int boxX, int boxY);
    void DrawHiddenStructureMarker(int x, int y, int landIndex, int boxX, int boxY);
    void DrawHiddenGroundTile(int x, int y, int landIndex);
    // The parts the passes share: the main tile pass's cut levels and corner
    // sets; a hidden marker (flat diamond at a level, its two upper edges,
    // the inner lines of an edge mask); one map-edge wall along the tile
    // edge between view corners a and b.
    void SetTilePassCuts();
    void DrawHiddenMarker(int level, int mask, const std::array<uint32_t, 3>& colours, int boxX, int boxY);
    void DrawMapEdgeWall(int x, int y, int a, int b, int shadeIndex);

    [[nodiscard]] bool MainRecordActive() const { return activeView == &mainView; }

    // Two mode fields cleared when the world is made and when loading ends.
    int modeField[2] = {0, 0};

    CLand* land = nullptr;

    // Colours by quarter level, and the copies tinted by the palette.
    LevelColourTable levelColours{};
    LevelColourTable cutFaceColours{};
    LevelColourTable tintedLevelColours{};
    LevelColourTable tintedCutFaceColours{};

    // The palette tint seen last (none before the first UpdatePalette) and
    // the overlay colours made from it.
    std::optional<uint32_t> lastTint;
    uint32_t markerColour = 0;
    uint32_t faintMarkerColour = 0;
    uint32_t selectionColour = 0;
    uint32_t gridColour = 0;

    // The tile diamond at the displayed level, the level after it (at most
    // 12) and the sea level.
    TileCornerSet levelCorners{};
    TileCornerSet nextLevelCorners{};
    TileCornerSet seaCorners{};

    HeightMaskTable seaMaskTable{};
    HeightMaskTable levelMaskTable{};
    HeightMaskTable nextLevelMaskTable{};
    TileWorkBuffer mainBuffer;
    TileWorkBuffer windowBuffer;
    TileWorkBuffer* activeBuffer = &mainBuffer;

    // SaveViewSettings' stack.
    int savedSwitchCount = 0;
    std::array<int, kSavedSwitchCount> savedSwitches{};
    float savedZoom = 0.0f;
    float savedInvZoom = 0.0f;

    // What the map window follows.
    // Set by the title window on the first frame of its opening, cleared on
    // the next, and set again when the opening ends.
    int32_t openingRequest = 0;
    int followCellX = 128, followCellY = 128;
    int followPointX = 0, followPointY = 0;
    int followMode = 0; // 0 none, 1 point, 2 train
    int followSubState = 0;
    int followTrainSlot = 0;
    float windowScale = -1.0f; // unset
    float windowInvScale = -1.0f;
    int followLevelWithTrain = 0;
    int savedStructurePass = 0;
    uint32_t savedMagFilter = 0;
    uint32_t savedMinFilter = 0;

    MapViewRecord mainView;
    MapViewRecord windowView;
    MapCellRange mainRange;
    MapCellRange windowRange;
    MapViewRecord* activeView = &mainView;
    MapCellRange* activeRange = &mainRange;

    // The pointer. The cursor cell stays −1 until the first pick (the
    // construction tools read that as no cursor).
    int hoverScreenX = -1, hoverScreenY = -1;
    int cursorCellX = -1, cursorCellY = -1;
    // The cell the cursor was last over (kept whenever a pick finds a cell).
    int lastCursorCellX = -1, lastCursorCellY = -1;
    int pointerCellX = -1, pointerCellY = -1;
    int pointerX = 0, pointerY = 0;

    int direction = 0;
    float zoom = 0.0f;
    float invZoom = 0.0f;

    // Display switches, most of them copies of options.
    int cloudsOn = 1;
    int selectionTint = 0;
    int gridLines = 0;
    int cutFaceColoursOn = 1;
    int cursorHighlight = 0;
    int levelCutOn = 0;
    int waterShown = 1;
    int waterTranslucent = 0;
    int cutYOn = 0;
    int cutXOn = 0;
    int levelDisplay = 0;
    int levelCutRunning = 0;
    int detailLayer = 0;
    int landTexturesOn = 0;
    int level = kInitialLevel;
    int seaLevel = kSeaLevel;
    int cutWallsOn = 1;

    int blinkAlpha = 0;
    int blinkStep = 1;

    // The shared ground-tile record.
    TileDrawContext tile;
    // Vertex shading by quarter level, and the light (base and shade factor
    // per channel: red, green, blue).
    QuarterLevelTable groundBrightness{};
    QuarterLevelTable groundAlpha{};
    QuarterLevelTable waterBrightness{};
    QuarterLevelTable waterBlue{};
    QuarterLevelTable cliffBrightness{};
    std::array<int, 3> lightBase = {127, 127, 127};
    std::array<int, 3> lightShade = {127, 127, 127};

    // The rectangle selection: corners and rectangle in world cells.
    int selectionEnabled = 0;
    int selectionStep = 0;
    std::array<int, 2> selectionCornerX{}, selectionCornerY{};
    int selectionX0 = 0, selectionX1 = 0, selectionY0 = 0, selectionY1 = 0;

    int waterPass = 0;
    int tilePass = 0;
    int structurePass = 0;
    int objectsOnlyPass = 0;
    int objectsOnlyRunning = 0;
    int waterDrawing = 0;
    int translucentGround = 0;

    // The tile and water draws of a pass are held by the batch while the
    // pass runs (tileDrawsHeld) and merged where their states agree; the
    // pass sends them at its end. Outside a pass they go out at once.
    CScreenBatch tileDraws;
    bool tileDrawsHeld = false;
    // The clouds of the frame as the drawing reads them; kept between
    // frames so that drawing them allocates nothing once warm.
    std::vector<MapViewCloud> frameClouds;
    void SubmitTileDraw(gpu::PrimitiveType primitive, uint32_t primitiveCount, const void* vertices,
        uint32_t vertexCount, uint32_t stride, const uint16_t* indices, uint32_t indexCount);

private:
    void ApplyLevel(int level);
    // Both centres of the active record from its scroll.
    void RecomputeCentres();
    // The pointer read again, the hover cleared and the cell under it picked.
    void RepickPointer();
    // The cursor cell in world cells.
    void CursorWorldCell(int& x, int& y) const;
};

// The steps of CMapView::Draw, in their order, as an observer sees them.
enum class MapFramePass {
    Background,
    Structures,
    Water,
    Tiles,
    MapEdges,
    AmbientObjects,
    Weather,
    Clouds,
    Count,
};
// Told when a step of Draw begins (true) and ends (false); for tests and
// measurements. Null removes it.
using MapFramePassObserver = std::function<void(MapFramePass pass, bool begin)>;
void SetMapFramePassObserver(MapFramePassObserver observer);

// The structure and object layer as the passes call it for one view cell:
// the main pass (every level) and the structure pass (levels 0 and 1). Each
// writes the renderer's tile result (0 nothing stands there, 1 drawn, 2
// hidden by the level display) and returns it. Empty members call the
// program's own layer; tests put stand-ins here.
struct MapTileObjectLayer {
    std::function<int(CMapView&, CTileRenderer&, int x, int y)> drawMain;
    std::function<int(CMapView&, CTileRenderer&, int x, int y)> drawLow;
};
void SetMapTileObjectLayer(MapTileObjectLayer layer);

// The map window's smoothed follow position (map pixels at zoom 1).
struct FollowPosition {
    int x = 0, y = 0;
};
extern FollowPosition WindowFollowPosition;

// One cloud of the land's cloud layer as the map view draws it.
struct MapViewCloud {
    int kind = 0;              // 0 to 2: the texture; anything else none
    int width = 0, height = 0; // cells
    int startX = 0, startY = 0, endX = 0, endY = 0;
    float positionScale = 1.0f; // positions × scale are world cells
    float elapsed = 0.0f, duration = 0.0f;
    float startAngle = 0.0f, endAngle = 0.0f; // radians
    uint8_t fade1 = 0, fade2 = 0;
};
// The cloud quads of a list over the active record, textures by kind.
void DrawCloudQuads(CMapView& view, std::span<const MapViewCloud> clouds, std::span<const gpu::TexturePtr, 3> textures);
// The corners of a cloud's quad on the screen in strip order, and its alpha.
struct CloudQuad {
    std::array<float, 4> x{}, y{};
    int alpha = 0;
};
[[nodiscard]] CloudQuad ComputeCloudQuad(const CMapView& view, const MapViewCloud& cloud);

// View cell (x, y) at a level → map pixels at zoom 1 (its reference point).
// Level −1 takes the ground level of the view's land at the world cell the
// direction shows.
void CellToMapPixel(int x, int y, int level, const CMapView& view, int direction, int& px, int& py);
// 1 when the tile box of view cell (x, y) meets the active record's clip.
[[nodiscard]] int IsTileInViewport(int x, int y, const CMapView& view);
// Tints a colour toward a tint (ARGB, alpha the strength), at full strength
// or at half; the colour's alpha stays.
[[nodiscard]] uint32_t TintColour(uint32_t colour, uint32_t tint, bool half);

// --- The structure and object layer (MapViewObjects.cpp) and the structure
// pictures and placement previews (StructurePictures.cpp) ---
class CTileRenderer;
struct TimedStructureRecord;

// What the layer leaves in CTileRenderer::tileResult.
inline constexpr int kTileNothing = 0;
inline constexpr int kTileDrawn = 1;
inline constexpr int kTileHiddenByCut = 2;

// The main pass of one view tile: every level that holds something, ships at
// the sea level, then the structures with their cars. Answers the tile result.
int DrawTileObjectsB(CTileRenderer& renderer, int viewX, int viewY);
// The structure pass of one view tile: levels 0 and 1 only, ambient objects
// included.
int DrawTileObjectsA(CTileRenderer& renderer, int viewX, int viewY);
// One world cell at level L over ground level G with the displayed level E:
// 1 drawn, 0 not (the tile result tells why).
int DrawTileStructure(CTileRenderer& renderer, int x, int y, int level, int ground, int displayed);
// The ships of a world cell, unless the cut hides the cell: 1 when asked.
int DrawShipsInCell(CTileRenderer& renderer, int x, int y, int level, int ground, int displayed);
// The ambient objects of a world cell, under the same test.
int DrawAmbientObjectsInCell(CTileRenderer& renderer, int x, int y, int level, int ground, int displayed);

// A column's night light for the minute of the day (0 to 1,439): advances
// state, alpha and last minute once per minute.
void AdvanceTimedStructure(TimedStructureRecord& record, int minuteOfDay);
// The brightness of the warning lights at a time of day; −1 outside 19:00
// to 04:59.
[[nodiscard]] int WarningLightBrightness(int hour, int minute);
// The offsets (u, v) of a cell inside a footprint w1 × w2 as the view
// direction shows it, from its continuation offsets (dx, dy).
void FootprintViewOffsets(int viewDirection, int dx, int dy, int w1, int w2, int& u, int& v);
// A small additive quad of the warning-light texture at the time's brightness.
void DrawWarningLight(float x, float y, float scale);
// A crane of the construction sites: its arm rendering, then its sprite.
void DrawCraneSprite(int crane, float x, float y, float scale);

// Build-tool states of a placement preview.
inline constexpr int kPlacementStatePlain = 0;
inline constexpr int kPlacementStateRefused = 1;
inline constexpr int kPlacementStateOpaque = 6;
// The placement colour of a build-tool state.
[[nodiscard]] uint32_t PlacementColour(int state);
// The picture of a structure type at a screen position (window panels).
void DrawStructurePicture(int category, int subtype, int rotation, int screenX, int screenY, float scale);
// A track piece's sprites (each part of a multi-cell piece in its place) at
// a screen position (window panels).
void DrawTrackPieceSprite(int subtype, int viewDirection, int screenX, int screenY, float scale);
// The tinted preview of a structure about to be placed.
void DrawPlacementPreview(int state, int category, int subtype, int rotation, int screenX, int screenY, float scale);
// One textured quad of a type from (x, y) to (x + width × scale,
// y + height × scale) in the colour.
void EmitTileQuad(int category, int subtype, int rotation, int levelOffset, float x, float y, float width, float height,
    float scale, uint32_t colour);

// The footprint offset tables of the factories: (first size, second size,
// first offset, second offset) by size class 0 to 2 and rotation; 0 and
// nothing written for another class.
[[nodiscard]] int GetFootprintOffsetsA(int sizeClass, int rotation, int& first, int& second, int& dx, int& dy);
[[nodiscard]] int GetFootprintOffsetsB(int sizeClass, int rotation, int& first, int& second, int& dx, int& dy);
[[nodiscard]] int GetFootprintOffsetsC(int sizeClass, int rotation, int& first, int& second, int& dx, int& dy);

// The values a station routine works with; (x, y) is the anchor (the cell
// with the largest x and y), level the station's level.
struct StationDrawValues {
    int kind = 0;
    int lines = 1;
    int length = 5;
    int rotation = 0;
    int x = 0, y = 0;
    int level = 0;
};
// How an access column is drawn.
enum class StationAccessWay {
    Write,      // put into the world grid
    MapPreview, // drawn at the renderer's zoom, shifted by the preview offset
    Panel,      // drawn in a window panel around a projected anchor
};
// The screen part of a panel request.
struct StationPanelPlace {
    int screenX = 0, screenY = 0;
    int anchorX = 0, anchorY = 0; // the anchor's projection
    float scale = 1.0f;
};
// The end columns (index 0 to 3) and the middle column of a raised station:
// 1 when the column was drawn or written, 0 when it was left out.
int DrawStationAccess(CTileRenderer& renderer, StationAccessWay way, const StationDrawValues& station, int column,
    const StationPanelPlace& place);
int DrawStationAccessMiddle(
    CTileRenderer& renderer, StationAccessWay way, const StationDrawValues& station, const StationPanelPlace& place);
// Every column the station asks for, in the order of its rotation.
void DrawStationAccessColumns(
    CTileRenderer& renderer, StationAccessWay way, const StationDrawValues& station, const StationPanelPlace& place);
// The station the station tool is about to place, as view direction 0 shows
// it, shifted to where the view puts the anchor.
void DrawStationPreview(
    CTileRenderer& renderer, int kind, int lines, int length, int height, int rotation, int x, int y, int level);
// The picture of a station in a window panel.
void DrawStationPicture(CTileRenderer& renderer, int kind, int lines, int length, int rotation, int screenX,
    int screenY, float scale, int height);
// The shift DrawStationPreview set last (direction-0 projection minus the
// view's).
struct StationPreviewOffset {
    int x = 0, y = 0;
};
extern StationPreviewOffset StationPreviewShift;
