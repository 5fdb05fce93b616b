#pragma once
// The ambient objects' common part: an object is idle on its kind list of
// the manager (AmbientObjectManager.h) until a calendar rule starts it with
// a route; it then follows a path of points in fixed steps, renders its
// model into a small render target of its own and is drawn in the map view
// as a square textured with that target. It ends itself when its path is
// done. The seven kinds (the jet, the UFO, Santa, the airship, the
// helicopter, the gulls, the whale) are subclasses; CreateAmbientObject
// makes one of a kind.
//
// World units: 32 per cell. The centre of cell (x, y) at level l is
// X = 32x + 16, Y = 32l, Z = −(32y + 16); a position's cell is
// (X ÷ 32, −Z ÷ 32, Y ÷ 32). Each object keeps its map-pixel point for each of
// the four view directions, so that it is drawn in any view without
// projecting again; headings are per view as well.
//
// Saved record (inside section 20, little-endian), 232 + 56 × path points
// bytes: record size, kind, state, id, counter, home cell (3 × i16, 2 bytes
// 0), exploring, a 60-byte area of the kind's own fields (zero where a kind
// has none), position, cell (3 × i16, 2 bytes 0), four screen points, four
// screen offsets, four headings, four target headings, look-ahead, t, number
// of path points, path index, the path points.
//
// The kind area is written and read by SaveKindFields/LoadKindFields. What a
// loaded kind area must hold for the object to run is told by
// AmbientKindFieldsValid, which the section check runs without any object:
// it refuses a jet's airport direction above 3 and a whale's region outside
// 0..15, then asks AmbientKindFieldsExtraCheck, which the kinds' file defines
// for whatever else its kinds rely on.
#include "platform/gpu/Gpu.h"
#include "sim/MoverRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class CAmbientObjectManager;
class CRenderTarget;
class CRenderView;
struct AmbientAirportRecord;

// The kinds, in the order of the manager's kind lists.
enum AmbientKind : int32_t {
    kAmbientJet = 0,
    kAmbientUfo = 1,
    kAmbientSanta = 2,
    kAmbientAirship = 3,
    kAmbientHelicopter = 4,
    kAmbientGull = 5,
    kAmbientWhale = 6,
};
inline constexpr int kAmbientKindCount = 7;

// The states every kind shares; 4 to 7 belong to the jet and the whale.
enum AmbientState : int32_t {
    kAmbientIdle = 0,
    kAmbientMoving = 1,
    kAmbientWaiting = 2,
    kAmbientTurning = 3,
};

// World units per cell.
inline constexpr float kAmbientUnitsPerCell = kMoverUnitsPerCell;
// The map's side in cells and the levels of the ambient grid.
inline constexpr int kAmbientSide = 256;
inline constexpr int kAmbientLevels = 16;

// A cell of the ambient grid.
struct AmbientCellPos {
    int16_t x = 0, y = 0, level = 0;
    friend bool operator==(const AmbientCellPos&, const AmbientCellPos&) = default;
    // As saved: x, y, level, 2 bytes 0.
    static constexpr std::size_t kSavedSize = 8;
    template<typename Io, typename Self>
    static void Fields(Io& io, Self& c) {
        io.i16(c.x);
        io.i16(c.y);
        io.i16(c.level);
        io.pad(2);
    }
};
[[nodiscard]] constexpr bool OnAmbientGrid(int x, int y, int level) {
    return x >= 0 && x < kAmbientSide && y >= 0 && y < kAmbientSide && level >= 0 && level < kAmbientLevels;
}

// A point of a route that the manager builds: a cell at a level.
using AmbientRoutePoint = AmbientCellPos;

// A point of an object's path (56 bytes in saved games: position, the four
// map-pixel points, the cell, 2 bytes 0, the curve flag).
struct PathPoint {
    std::array<float, 3> position{};
    std::array<ViewPoint, kViewCount> view{};
    AmbientCellPos cell;
    int32_t curve = 0; // 1: this point starts a quadratic curve over the next two

    static constexpr std::size_t kSavedSize = 56;
    template<typename Io, typename Self>
    static void Fields(Io& io, Self& p) {
        io.floats(p.position);
        io.views(p.view);
        AmbientCellPos::Fields(io, p.cell);
        io.i32(p.curve);
    }
};
inline constexpr std::size_t kPathPointSize = PathPoint::kSavedSize;

// An object's place in the list of a grid cell; only the whale links itself.
struct AmbientLinkNode {
    int16_t x = 0, y = 0, level = 0;
    int32_t index = 0; // in the object's block of cells, row by row from the upper left
    AmbientLinkNode* prev = nullptr;
    AmbientLinkNode* next = nullptr;
    class CAmbientObject* owner = nullptr;
};
inline constexpr int kAmbientMostLinks = 25;

// The saved object record's sizes and its kind area.
inline constexpr std::size_t kAmbientRecordBaseSize = 232;
inline constexpr std::size_t kAmbientKindFieldsOffset = 32;
inline constexpr std::size_t kAmbientKindFieldsSize = 60;
using AmbientKindFields = std::span<uint8_t, kAmbientKindFieldsSize>;
using AmbientConstKindFields = std::span<const uint8_t, kAmbientKindFieldsSize>;
// Offsets inside the kind area of the fields the section check reads.
inline constexpr std::size_t kJetAirportDirectionField = 44 - kAmbientKindFieldsOffset;
inline constexpr std::size_t kWhaleRegionField = 56 - kAmbientKindFieldsOffset;
// The id of the airport a jet serves.
inline constexpr std::size_t kJetAirportIdField = 40 - kAmbientKindFieldsOffset;
// The whale's regions: 16 squares of 64 × 64 cells.
inline constexpr int kWhaleRegionCount = 16;

// Whether a kind area read from a file can be run by an object of the kind
// (see the file comment).
[[nodiscard]] bool AmbientKindFieldsValid(int kind, AmbientConstKindFields area);
// The kinds' own further conditions; defined with the kinds.
[[nodiscard]] bool AmbientKindFieldsExtraCheck(int kind, AmbientConstKindFields area);

// A saved object record (MoverRecord.h): what the objects' Load takes over
// and what the section check tests. The path index must lie within the path;
// Read gives 0 when the size word is not 232 + 56 × the point count or the
// record does not fit. IsRunnable: whether an object can run the record: a
// kind 0..6 in a state other than idle, cells and positions on the grid, t
// within 0..1, finite numbers, a path index within the path and a valid kind
// area.
struct AmbientRecordRules;
using AmbientObjectRecord = MoverRecord<AmbientCellPos, kAmbientKindFieldsSize, PathPoint, AmbientRecordRules>;
static_assert(AmbientObjectRecord::kBaseSize == kAmbientRecordBaseSize);
struct AmbientRecordRules {
    [[nodiscard]] static bool IsRunnable(const AmbientObjectRecord& r);
};

class CAmbientObject {
public:
    explicit CAmbientObject(CAmbientObjectManager& manager);
    CAmbientObject(const CAmbientObject&) = delete;
    CAmbientObject& operator=(const CAmbientObject&) = delete;

    // The operations in the order the kinds replace them.

    // Releases the render view and the path; each kind's destructor releases
    // its model (Release).
    virtual ~CAmbientObject();
    // Runs count sub-steps of the current state; 0 when the object ended.
    // A count of 0 moves nothing and renders the model again (Redraw).
    [[nodiscard]] virtual int Step(int count);
    // Draws the object's square at its screen point of the view direction,
    // w × zoom pixels (w the render target's width).
    virtual void Draw(int viewDirection, float zoom);
    // Draws the object from one of its linked cells (the tile pass): only
    // the two cells of the block's last row the view draws last draw it; c
    // is the zoom, a and b the cell's screen point.
    virtual void DrawInCell(const AmbientLinkNode& node, float a, float b, float c);
    [[nodiscard]] virtual int StartAtAirport(int32_t serial, const AmbientAirportRecord& record);
    // Builds the path from the route in a mode of BuildPath and places the
    // object on its first point; 0 without a path or when that cell is not
    // free.
    [[nodiscard]] virtual int Start(int32_t serial, const std::vector<AmbientRoutePoint>& route, int mode);
    [[nodiscard]] virtual int StartWhale(int32_t serial);
    // Not idle: stops the sound, unlinks the object from the grid, takes it
    // off the manager's active list and resets it.
    virtual void End();
    [[nodiscard]] virtual int ShowsOnMinimap() const;
    virtual void SetViewDirection(int viewDirection);
    // 1 when the window pixel lies within a square of 128 × zoom pixels
    // around the object's point in the window.
    [[nodiscard]] virtual int HitTest(float x, float y) const;
    [[nodiscard]] virtual uint64_t GetSaveSize() const;
    // Writes the object record at the front of the destination (which holds
    // at least GetSaveSize bytes); its length.
    virtual std::size_t Save(std::span<uint8_t> destination) const;
    // Takes over a record that passed AmbientObjectRecord::IsRunnable; its
    // length. The kind comes from the record.
    virtual std::size_t Load(const AmbientObjectRecord& record);
    // The base reset; each kind then sets its kind constants and clears its
    // own fields.
    virtual void Reset();
    // Releases the render view and the path, then the model.
    virtual void Release();
    // A sub-step of a state beyond waiting, which only some kinds have; the
    // base skips it.
    [[nodiscard]] virtual int KindState(int n, bool last);
    [[nodiscard]] virtual int FlightStep(int n, bool last);
    [[nodiscard]] virtual int MoveByDistance(int n, bool last);
    [[nodiscard]] virtual int MoveByTime(int n, bool last);
    // MoveByDistance that keeps a look-ahead point 60 steps along a straight
    // segment and stops (waiting) when its cell is not free.
    [[nodiscard]] int MoveWithBlocking(int n, bool last) { return MoveAlong(n, last, true); }
    virtual int Wait(int n, bool last);
    virtual int FaceNextPoint();
    virtual int Turn(int n, bool last);
    [[nodiscard]] virtual int HasNextPoint(int index);
    // Renders the model turned to a heading into the render target.
    virtual void DrawModel(float heading) = 0;
    // The colour of the square's corners: the day-light colour.
    [[nodiscard]] virtual uint32_t GetVertexColour() const;
    [[nodiscard]] virtual int LoadModel() = 0;
    virtual void ReleaseModel() = 0;
    // DrawModel with the heading of the current view direction.
    virtual void Redraw();

    // The rest of the class.

    // The grid flags of the cell at a world position, with the occupied bit
    // (4) added when another object (another id) is linked into it; 0 off
    // the grid.
    [[nodiscard]] int CellStatusAt(const std::array<float, 3>& position) const;
    // Positional sound of a kind at the object's cell.
    void StartSound(int kind);
    // Moves a live sound to the object's cell: 1; 0 without one.
    int UpdateSoundPosition();
    void StopSound();
    [[nodiscard]] bool IsSoundPlaying() const;
    // The point (as integers) inside the map view's rectangle (its bottom
    // 594 pixels up), widened on each side by the size class's margin.
    [[nodiscard]] bool IsOnScreen(const ViewPoint& point) const;
    [[nodiscard]] bool IsOnScreen() const;
    // Turns a route into path points: mode 0 as they are, 1 corners rounded
    // by curves taking the factor's share of each neighbouring segment, 2 a
    // chain of quadratic curves over point triples. A start point replaces
    // the route's first. Fewer than 2 points give an empty path.
    void BuildPath(const std::vector<AmbientRoutePoint>& route, int mode, const PathPoint* start, float factor);
    // A cell's path point: its centre and map-pixel points at its level.
    [[nodiscard]] PathPoint CellPoint(AmbientCellPos cell) const;
    // The object's current place as a path point.
    [[nodiscard]] PathPoint CurrentPoint() const;
    // Puts the object on a point: position, cell, screen points, offsets.
    void PlaceAt(const PathPoint& point);
    // A render target and view of a size; 0 (nothing held) on failure.
    [[nodiscard]] int CreateRenderView(int width, int height);
    void ReleaseRenderView();
    [[nodiscard]] bool HasRenderView() const { return renderView != nullptr; }
    const CRenderTarget* RenderTarget() const { return renderTarget.get(); }
    // Links the object into the block of cells around its cell (3 × 3 for
    // size class 0, 5 × 5 for 1) at its level, and out again.
    void LinkBlock();
    void Unlink();
    // The links in use.
    [[nodiscard]] std::span<const AmbientLinkNode> Links() const { return {links.data(), std::size_t(linkCount)}; }
    // The kind area as the saved record holds it.
    [[nodiscard]] std::array<uint8_t, kAmbientKindFieldsSize> KindFields() const;
    // The current view direction of the map view (0 without one).
    [[nodiscard]] int ViewDirection() const;

    CAmbientObjectManager& manager;
    std::array<AmbientLinkNode, kAmbientMostLinks> links{};
    int32_t kind = -1;
    int32_t overlay = 1;   // 1: drawn by the manager's overlay pass; 0: from the cell lists
    int32_t sizeClass = 0; // the on-screen margin 64, 128 or 256 and the linked block
    int32_t state = kAmbientIdle;
    int32_t id = 0;
    std::vector<PathPoint> path;
    int32_t pathIndex = 0;
    std::array<float, 3> lookAhead{};
    float t = 0.0f;
    float speed = 0.0f;
    std::array<float, 3> position{};
    std::array<ViewPoint, kViewCount> screenPoints{};
    std::array<ViewPoint, kViewCount> screenOffsets{};
    std::array<float, kViewCount> headings{};
    std::array<float, kViewCount> targetHeadings{};
    AmbientCellPos cell;
    gpu::Matrix worldMatrix{};
    int32_t counter = 0;
    int32_t linkCount = 0;
    AmbientCellPos home;
    int32_t exploring = 0;
    int32_t sound = 0; // the null sound id while none plays
    gpu::Light light{};
    int32_t picked = 0;
    float spriteWidth = 0.0f, spriteHeight = 0.0f;
    // Turn rate of Turn per call.
    float turnRate = 0.0001f;
    // Radians the headings turn per step instead of facing the way (0: they
    // face the way; the UFO spins).
    float spinPerStep = 0.0f;

protected:
    // The kind's fields in the saved record's kind area (zero by default).
    virtual void SaveKindFields(AmbientKindFields area) const;
    virtual void LoadKindFields(AmbientConstKindFields area);
    // The camera of the render view: pitch −52 degrees, yaw 0, at a height
    // and distance, and with lit set the object's light copied into it.
    void SetCamera(float height, float distance, bool lit);
    // Clears the fields of the base reset.
    void ResetBase();
    // The render view and target; null while the model is not loaded.
    CRenderView* View3D() const { return renderView.get(); }
    CRenderTarget* Target() const { return renderTarget.get(); }
    // The screen offsets from the screen points and the cell.
    void UpdateScreenOffsets();
    // MoveByDistance, with blocking the look-ahead kept and tested.
    [[nodiscard]] int MoveAlong(int n, bool last, bool blocking);

private:
    std::unique_ptr<CRenderTarget> renderTarget;
    std::unique_ptr<CRenderView> renderView;
};

// Makes the object of a kind 0..6 for a manager (null for another kind).
[[nodiscard]] std::unique_ptr<CAmbientObject> CreateAmbientObject(int kind, CAmbientObjectManager& manager);
