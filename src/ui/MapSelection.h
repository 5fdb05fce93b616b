#pragma once
// The input on the map without a construction tool: the blinking marker over
// the train chosen in the train list, the arrows of the selected train's
// route through the points, the clickable number tags over the trains, and
// the inspection click that opens the window of what stands on a cell
// (81 for a points piece, 82 for a station, 80 for anything else). A
// repeated click on the same cell walks up through the objects stacked on
// it; a click on the object a window already shows closes that window.
//
// Both steps run inside HandleViewInput (ui/MapInput.h), main thread, no
// locks. The cells come from the map input's world (ui/MapInputWorld.h);
// what else they need goes through MapSelectionWorld, so tests record it.
#include "ui/WindowLayerState.h"

#include <cstdint>

class CWindowLayer;
class MapInputWorld;

// The route markers: every points piece, and the piece window 81 shows.
inline constexpr std::uint32_t kRouteMarkerAllColour = 0xff66cccc;
inline constexpr std::uint32_t kRouteMarkerShownColour = 0xffffff20;

// The tag over a train, relative to its leading car's screen point (sx, sy):
// the box from (sx + 24, sy - 28) to (sx + 52, sy - 14), its number at
// (sx + 32, sy - 26), three lines from the car to the box.
inline constexpr int kTrainTagLeft = 24;
inline constexpr int kTrainTagTop = -28;
inline constexpr int kTrainTagWidth = 29;
inline constexpr int kTrainTagHeight = 15;
inline constexpr int kTrainTagNumberX = 32;
inline constexpr int kTrainTagNumberY = -26;
inline constexpr int kTrainTagAlpha = 230;
inline constexpr std::uint32_t kTrainTagSelectedFill = 0xffff88;
inline constexpr std::uint32_t kTrainTagSelectedText = 0x101820;
inline constexpr std::uint32_t kTrainTagFill = 0x444444;
inline constexpr std::uint32_t kTrainTagText = 0xe8f0ff;

// The values of the inspection pick after x, y and level (InspectPick()).
enum InspectPickValue : int {
    kPickCategory = 0,
    kPickSubtype = 1,
    kPickDirection = 2,
    kPickRepeat = 3,
    kPickPreviousX = 4,
    kPickPreviousY = 5,
    kPickPreviousLevel = 6,
    kPickPreviousRepeat = 7,
};
// The values of the points selection after x, y and level.
enum PointsSelectionValue : int {
    kPointsPickRepeat = 0,
    kPointsPickFamily = 1, // the piece's track-type info
    kPointsPickIndex = 2,
    kPointsPickDirection = 3,
};
// The values of the station selection after x, y and level.
enum StationSelectionValue : int {
    kStationPickCategory = 0, // always the station category
    kStationPickKey = 1,
    kStationPickDirection = 2,
};

// What the selection asks of the game beyond the map input's world. The
// game's own answers reach the singleton table's objects; tests put in a
// fake with SetMapSelectionWorld and put the default back (null).
class MapSelectionWorld {
public:
    virtual ~MapSelectionWorld() = default;

    // --- the points schedule
    // The index of the n-th record in use at the cell, -1 when none.
    virtual int FindPointsRecord(int n, int x, int y, int level);
    // 1 when record `index` (0 to 499) is in use.
    virtual int PointsRecordInUse(int index);
    // The arrow of a record for a train slot.
    virtual void DrawRouteMarker(int index, int train, std::uint32_t colour);
    // 1 when the train has minute-by-minute settings at the record's points.
    virtual int TestPointsTrainBit(int train, int index);
    // The way (0 first path, 1 second) the train takes at the record's points
    // at the clock's present minute.
    virtual int RouteChoice(int train, int index);

    // --- trains
    virtual void DrawSelectionMarker(int slot);
    // The leading car's screen point; false when it has none.
    virtual bool LeadCarScreenPoint(int slot, float& sx, float& sy);

    // --- the cursor box and the property list
    virtual void SetCursorCell(int x, int y, int level);
    virtual int IsCellOwnedInView(int level, int x, int y);
    // The first property marker at the cell, -1 when none.
    virtual int FindPropertyMarkerAt(int category, int x, int y);
    virtual void ScrollPropertyListToMarker();

    // --- the station and points editor, loaded when a window opens on a pick
    virtual void LoadPointsRouteChoices(int x, int y, int level, int repeat);
    virtual void LoadPointsMinutes(int x, int y, int level, int repeat, int train);
    virtual void LoadStationSummary(int x, int y, int level);
    virtual void LoadTimetableEntry(int x, int y, int level, int train, int line);
    // The whole-day way of every train selected in the train list at the
    // points piece window 81 shows.
    virtual void SetPointsRouteForSelected(int setting);
};

// Null puts the game's own back.
void SetMapSelectionWorld(MapSelectionWorld* world);
MapSelectionWorld& GetMapSelectionWorld();

// While the main bar is open, every frame before the mode is chosen: the
// selection marker, the route highlight and the train tags. Controls 4 to 63
// are hittable only in the frame in which their tag is drawn.
void DrawMapSelection(MapInputWorld& world);

// Mode 15, every frame while the pointer is over the map: the pick cell
// follows the cursor; a left click, or a right-button release away from the
// points window's piece, inspects the cell; a right-button release on that
// piece flips the selected trains' way there.
void InspectMapCell(CWindowLayer* layer, MapInputWorld& world);

// 1 when the inspection pick's cells are on the map or -1 (x and y 0 to 255,
// the level 0 to 16: a walk that passed the top level keeps 16), as a saved
// window block must hold them.
[[nodiscard]] int IsInspectPickInRange(const InspectPickRecord& pick);
