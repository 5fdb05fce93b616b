#pragma once
// The input on the map: once a frame HandleViewInput turns the pointer and
// the left button over the map into construction, removal and train
// placement. The tool is not stored: each frame it is derived from the
// dialog in front (palettes 90 and 91, the train list 89, the vehicle
// catalogue 95), the palette's page and its action. A mode change takes one
// frame in which nothing is built, and waits while the left button is held.
//
// Main thread, inside the window layer's frame. No locks.
#include "sim/Notices.h"

#include <array>
#include <cstdint>

class CWindowLayer;

// The modes; 2, 13 and 14 are never chosen.
enum MapInputModeId : int32_t {
    kMapModeNone = 0,
    kMapModePlaceTrain = 1,
    kMapModeLayTrack = 3,
    kMapModeRemoveTrack = 4,
    kMapModePlaceTrackStructure = 5,
    kMapModeRemoveTrackStructure = 6,
    kMapModePlaceStation = 7,
    kMapModeRemoveStation = 8,
    kMapModePlaceFacility = 9,
    kMapModeRemoveFacility = 10,
    kMapModePlaceBuilding = 11,
    kMapModeDemolish = 12,
    kMapModeInspect = 15,
};

// This frame's mode and the previous frame's.
extern int32_t MapInputMode;
extern int32_t PreviousMapInputMode;

// The tool's fields, read by the painters of the palettes and previews.
struct ToolSelectionRecord {
    // The structure to place (the palette painters write them while they
    // draw the palette; modes 5 and 7 copy the palette entry here).
    int32_t category = 0;
    int32_t subtype = 0;
    int32_t direction = 0;
    // The chosen item's per-subtype size and variant values (the palettes
    // write them with the item).
    int32_t size = 0;
    int32_t variant = 0;
    // The cell under the pointer as the tool sees it.
    int32_t x = 0;
    int32_t y = 0;
    int32_t level = 0;
    // What the painter shows under the cursor; cleared every frame.
    int32_t previewCategory = 0;
    int32_t previewSubtype = 0;
    int32_t previewDirection = 0;
    std::array<int32_t, 3> previewExtras{};
    // Set by a palette that asks the map view for an area selection.
    int32_t selectionRequest = 0;
    friend bool operator==(const ToolSelectionRecord&, const ToolSelectionRecord&) = default;
};
extern ToolSelectionRecord ToolSelection;
// The level of the tool cell as picked this frame.
extern int32_t CursorGroundLevel;

// The palettes' state, written by the palette commands and painters, read
// here. An entry names a structure type.
struct PaletteEntry {
    int32_t category = 0;
    int32_t subtype = 0;
};
inline constexpr int kTrackPaletteGroups = 1;
inline constexpr int kTrackPaletteEntries = 77;
inline constexpr int kStationPaletteLists = 2; // 0 stations, 1 station facilities
inline constexpr int kStationPaletteEntries = 37;
inline constexpr int kStationTypes = 4; // the station kinds 0..3
// Entry 0 of a track group is plain track (the track tool); the others are
// track structures.
inline constexpr int32_t kTrackPaletteTrackEntry = 0;
struct TrackPaletteGroupRecord {
    int32_t group = 0; // the group shown
    std::array<int32_t, kTrackPaletteGroups> selectedEntry{};
};
extern TrackPaletteGroupRecord TrackPaletteGroup;
struct StationPaletteListRecord {
    int32_t list = 0; // 0 stations, 1 facilities
    std::array<int32_t, kStationPaletteLists> selectedEntry{};
};
extern StationPaletteListRecord StationPaletteList;
// The structure type on an entry of a track group or a station list: the
// lists are the palettes' item lookup, which their painters lay out
// (ui/contents/PaletteItems.h); {0, 0} for an entry without an item.
[[nodiscard]] PaletteEntry TrackPaletteLists(int group, int entry);
[[nodiscard]] PaletteEntry StationPaletteLists(int list, int entry);
// The two station-type tables by station kind: platform lines (1..5) and
// platform length (5 or 7).
extern std::array<int32_t, kStationTypes> StationTypeLineCounts;
extern std::array<int32_t, kStationTypes> StationTypeLengths;

// The terms of a station's build cost (GetBuildCost's level difference,
// variant and size) as the station tool books it for the station kind: its
// height above the ground under the cursor, its kind and its line count.
// The palette quotes the same.
struct StationCostTerms {
    int32_t levelDifference = 0;
    int32_t variant = 0;
    int32_t size = 1;
};
[[nodiscard]] StationCostTerms StationBuildCostTerms(int kind);

// The notices of the map input (group, index), each raised for 7,000 ms.
namespace mapnotice {
inline constexpr NoticeId kAirportInTheWay{NoticeGroup::Connections, 20};
inline constexpr NoticeId kAirportLevel{NoticeGroup::Connections, 21};
inline constexpr NoticeId kAirportCount{NoticeGroup::Connections, 22};
inline constexpr NoticeId kMaterialShort{NoticeGroup::Construction, 1};
inline constexpr NoticeId kBuildingBelowGround{NoticeGroup::Construction, 2};
inline constexpr NoticeId kBuildingAboveGround{NoticeGroup::Construction, 5};
// Bits 1, 2, 4, 8, 16 of the station check raise indexes 9..13.
inline constexpr int32_t kStationCheckFirstIndex = 9;
inline constexpr int kStationCheckBits = 5;
inline constexpr NoticeId kNoFreeStation{NoticeGroup::Construction, 18};
inline constexpr NoticeId kStationNeedsLand{NoticeGroup::Construction, 36};
inline constexpr NoticeId kStationAboveGround{NoticeGroup::Construction, 37};
inline constexpr NoticeId kStationBelowGround{NoticeGroup::Construction, 38};
inline constexpr NoticeId kTrainNotPlaced{NoticeGroup::Trains, 1};
inline constexpr NoticeId kTrainNotPlacedB{NoticeGroup::Trains, 3};
inline constexpr NoticeId kStationNotRemovable{NoticeGroup::Trains, 12};
inline constexpr NoticeId kTrackNotRemovable{NoticeGroup::Trains, 13};
} // namespace mapnotice

// Sounds of the map input, one-shot at this volume.
inline constexpr float kToolSoundVolume = 0.8f;

// This frame's left release is a click on the map: no drag of the map or a
// window runs or ends with it, and no window just closed holds the map's
// clicks back. The tools build and the inspection picks only on such a click.
[[nodiscard]] bool IsMapLeftClick();

// Once per frame from the window layer's frame, in the game state.
void HandleViewInput(CWindowLayer* layer);

// The map input's own state and the palette state back to their start
// values (tests, a new layer).
void ResetMapInputState();
