#pragma once
// What the rest of the window layer asks of the station family (the points
// window 81 and the station window 82): the cells the two windows show, the
// station name being edited in window 82 and the timetable option the
// saved game remembers. The family's state itself stays in its class.
//
// Main thread only.
#include "ui/WindowLayerState.h"

#include <string>
#include <string_view>

// The station name's text field (typed into through the name fields).
inline constexpr int kStationNameControl = 587;

struct StationRecord;

// The points piece the points window shows: x, y, level, the repeat count
// it was picked at, the piece's two cursor offsets, its turned direction.
using PointsSelectionRecord = ShownCellRecord<7>;
// The station the station window shows: x, y, level, category (5), the
// station's key, its turned direction.
using StationSelectionRecord = ShownCellRecord<6>;

// The cells windows 81 and 82 show, and setting them (the map's pick).
[[nodiscard]] PointsSelectionRecord ShownPointsCell();
void ShowPointsCell(const PointsSelectionRecord& cell);
[[nodiscard]] StationSelectionRecord ShownStationCell();
void ShowStationCell(const StationSelectionRecord& cell);

// The station window 82 shows, by its index in the station list (-1: none).
void SetShownStation(int index);

// The station name being edited in window 82, up to its end (the name field
// reads it), and setting it from typed text (cut to the field's length, the
// rest cleared).
[[nodiscard]] std::u16string StationNameBeingEdited();
void SetStationNameBeingEdited(std::u16string_view text);
// The edited name becomes the station's own name, whole (the editor loads a
// station).
void LoadStationNameEdit(const StationRecord& station);
// The edited name goes into the station window 82 shows, while it is open
// and shows one: every command frame and when the name's text entry ends.
void StoreStationNameEdit();

// The timetable option (kept per platform line or not) as the game is
// saved, and putting it back when a saved game starts.
void RememberTimetableOption();
void RestoreRememberedTimetableOption();

// The state the saved-window block keeps: a copy of it, and a copy the block
// has checked put back.
struct StationStoredState;
[[nodiscard]] StationStoredState SavedStationState();
void RestoreSavedStationState(const StationStoredState& state);
