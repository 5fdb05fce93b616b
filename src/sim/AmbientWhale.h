#pragma once
// The whale: it swims at sea level and finds its own way. The map is cut
// into 16 regions of 64 × 64 cells (x ÷ 64 + (y ÷ 64) × 4); the whale enters
// from a free sea cell on the map's border in a border region out of sight,
// then explores the neighbouring regions it has not visited (a path found
// over the free sea cells to a sea cell of each), wanders in open water when
// none is left, and heads home or leaves. In February, May, August and
// November it keeps exploring at the end of each path; in the other months
// it leaves the map's view and ends.
//
// It links itself into the 3 × 3 block of cells around its cell after each
// update, so the tile pass draws it between the structures at sea level,
// its square raised a little above the cell.
#include "sim/AmbientKinds.h"

#include <array>
#include <cstdint>
#include <vector>

// The whale's states beyond the common ones.
enum WhaleState : int32_t {
    kWhaleExploring = 4,
    kWhaleWandering = 5,
    kWhaleLeaving = 6,
};

inline constexpr int kWhaleRegionSide = 64;
inline constexpr int kWhaleRegionsAcross = 4;
// The regions on the map's border, where a whale may enter.
inline constexpr std::array<int, 12> WhaleBorderRegions = {0, 1, 2, 3, 4, 8, 7, 11, 12, 13, 14, 15};
// The region of a cell.
[[nodiscard]] constexpr int WhaleRegionOf(int x, int y) {
    return x / kWhaleRegionSide + (y / kWhaleRegionSide) * kWhaleRegionsAcross;
}
// Whether the whale explores in a month (1..12): February, May, August and
// November.
[[nodiscard]] constexpr bool IsWhaleMonth(int month) { return month == 2 || month == 5 || month == 8 || month == 11; }

class CWhale final : public CAmbientSkinnedObject {
public:
    explicit CWhale(CAmbientObjectManager& manager);

    [[nodiscard]] int Step(int count) override;
    // The square drawn raised above the cell.
    void Draw(int viewDirection, float zoom) override;
    [[nodiscard]] int StartWhale(int32_t serial) override;
    void Reset() override;
    [[nodiscard]] int FlightStep(int n, bool last) override;
    int Wait(int n, bool last) override;
    [[nodiscard]] int HasNextPoint(int index) override;

    virtual int ExploreStep(int n, bool last);
    virtual int LeaveStep(int n, bool last);
    virtual int WanderStep(int n, bool last);

    // A random free level-0 cell of a region (with edgeOnly, on the map's
    // border); false when the region has none.
    [[nodiscard]] bool FindSeaCell(int region, bool edgeOnly, AmbientCellPos& out) const;

    int32_t region = 0;
    std::array<uint8_t, kWhaleRegionCount> visited{};

protected:
    [[nodiscard]] int KindState(int n, bool last) override;
    void SaveKindFields(AmbientKindFields area) const override;
    void LoadKindFields(AmbientConstKindFields area) override;

private:
    // A smoothed path over the sea from the whale to a cell, flown after a
    // turn towards it: state 3. False when there is no way within reach.
    bool HeadFor(AmbientCellPos goal);
    // A route through random cells of a free square around the whale:
    // state 5. False when no square is free.
    bool StartWandering();
    void DrawWhenOnScreen(bool last);
};
