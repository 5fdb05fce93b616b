#pragma once
// Shaping the land of one cell for a track piece: the cell's four corners
// become a level surface with one side a level higher, through the land's
// height editing, with a check that refuses changes the track cannot take.
#include "world/Land.h"

#include <array>

class CMapView;

// Why the check refused, in the land's edit result.
inline constexpr int kEditAccepted = 0;
inline constexpr int kEditUnderFlatTrack = 1;
inline constexpr int kEditBelowSea = 2;
inline constexpr int kEditRefusedForCell = 3;

// The view corner targets of a cell for a track piece: 4 × level (level held
// to 0..11) with the two corners of the slope's side (slope 0 to 3, turned by
// the view direction) 4 higher.
[[nodiscard]] std::array<int, 4> TrackShapeTargets(int level, int slope, int direction);
// Lists the corners of view cell (x, y) with their targets (view corners 0 to
// 3) as the land's selected edit points: they replace the selection, or,
// with flag bit 2 or 3, are added to it.
void SelectCellCornerPoints(CMapView& view, int x, int y, const std::array<int, 4>& targets, int flags);

// The check installed while a cell is shaped: refuses (0, with the reason in
// the land's edit result) a corner that would sink below the sea surface, a
// change to a cell the mode does not allow, and a cell under flat track.
class TrackShapeEditCheck final : public LandEditCheck {
public:
    explicit TrackShapeEditCheck(CLand& land) : land_(land) {}
    [[nodiscard]] int Allow(int cellNumber, const LandCell& cell, EditPoint point, int direction, int height,
        int extra1, int extra2) override;

private:
    CLand& land_;
};
