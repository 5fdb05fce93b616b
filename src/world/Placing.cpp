// Placing and removing structures: the grid's two writers and its block
// writer, the structure placement tool and the composite structures
// (airport, port, factory) with the land checks of the ski slope and the
// marina.
#include "core/Random.h"
#include "core/SingletonTable.h"
#include "world/BuildTool.h"
#include "world/CellRules.h"
#include "world/ConstructionMap.h"
#include "world/FootprintLayer.h"
#include "world/GridNeighbours.h"
#include "world/Land.h"
#include "world/StructureTable.h"
#include "world/ToolView.h"
#include "world/TrackLaying.h"
#include "world/TypeClassification.h"
#include "core/Minutes.h"

#include <algorithm>

namespace {

// A high-rise's construction site takes one unit of material per three game
// hours.
constexpr int kSitePeriodMs = 3 * 60 * 60 * 1000;
// The light times a block writer gives a lit type: the first minute, its
// fade, the second minute and its fade, each plus a random spread.
constexpr int kBlockLightsOn = 1080;
// 1,080 plus 0 to 59 gives minutes 1,080 to 1,139 of the day, 18:00 to 18:59.
constexpr int kBlockLightsOnSpread = 60;
constexpr int kBlockLightsOff = 300;
// 300 plus 0 to 119 gives minutes 300 to 419, 5:00 to 6:59.
constexpr int kBlockLightsOffSpread = 120;
constexpr int kBlockFade = 60;
constexpr int kBlockFadeSpread = 30;
// The length argument the placement tool checks ordinary structures with.
constexpr int kPlacementLength = 5;
constexpr int kSlopePieceCells = track::kSlopePieceCells;


// The range test relies on the crossing subtypes being numbered without a gap between these two.
bool IsLevelCrossing(int category, int subtype) {
    return category == CategoryTrack && subtype >= kLevelCrossingRaised && subtype <= kLevelCrossingLowered;
}
bool IsRoadOrCrossing(int category, int subtype) {
    return category == CategoryRoad || IsLevelCrossing(category, subtype);
}
// ClearObject uses this to look for the owner one level lower.
bool IsSlopeMarker(const CellRecord& c) {
    return c.category == CategoryTrack && c.subtype >= kTrackSlopeTop && c.subtype <= kTrackSlopeBeforeLast;
}
// PutObject gives these parts an offset to their main part and writes one cell for them, where
// other types get a footprint of continuation cells.
bool IsSecondaryPart(int category, int subtype) {
    switch (category) {
    case CategoryPort: return subtype >= kPortMaterialArea;
    case CategoryAirport: return subtype >= kAirportForest1;
    case CategoryFactory: return subtype >= kFactoryMaterialArea;
    case CategoryMaterialYard: return true;
    default: return false;
    }
}
bool IsStationMainPart(int category, int subtype) {
    return category == CategoryStation && subtype <= kLastStationMainPart;
}
bool IsLargeAmusementPark(int category, int subtype) {
    return category == CategoryAttractions && subtype == kLargeAmusementPark;
}

// One index for a map column whatever the level, row by row: (3, 2) gives 2 × 256 + 3 = 515.
int Column(int x, int y) { return y * kMapSide + x; }

// The slope piece's four markers on the level above, by direction: the
// cell offsets from the anchor and the marker subtypes.
struct SlopeMarker {
    int dx, dy;
    std::uint8_t subtype;
};
// Directions 0 and 2 lie along y, 1 and 3 along x. Turning by two keeps the same four cells but
// reverses the markers: the top is at (0, -3) for direction 0 and at (0, 0) for direction 2.
constexpr SlopeMarker kSlopeMarkers[4][kSlopePieceCells] = {
    {{0, -3, kTrackSlopeTop}, {0, -2, kTrackSlopeOpening}, {0, -1, kTrackSlopeBeforeLast},
        {0, 0, kTrackSlopeLastOpening}},
    {{-3, 0, kTrackSlopeTop}, {-2, 0, kTrackSlopeOpening}, {-1, 0, kTrackSlopeBeforeLast},
        {0, 0, kTrackSlopeLastOpening}},
    {{0, 0, kTrackSlopeTop}, {0, -1, kTrackSlopeOpening}, {0, -2, kTrackSlopeBeforeLast},
        {0, -3, kTrackSlopeLastOpening}},
    {{0, 0, kTrackSlopeTop}, {-1, 0, kTrackSlopeOpening}, {-2, 0, kTrackSlopeBeforeLast},
        {-3, 0, kTrackSlopeLastOpening}},
};

// The sizes of the material blocks by the yard mark bits 1, 2 and 3.
int MaterialBlockSide(std::uint8_t marks) {
    // The first bit found in this order decides. With none of them set the side is 0, which
    // ClearObject takes as nothing more to clear.
    if (marks & 0x02) return 2;
    if (marks & 0x04) return 3;
    if (marks & 0x08) return 4;
    return 0;
}

// Combines the results of several placement checks: any refusal refuses,
// else any clearing clears.
int CombineChecks(int a, int b) { return std::max(a, b); }

// Clears one cell a structure is written over. Track goes piece by piece
// with all the cells of each piece and its points records, so that no part
// of a multi-cell piece stays behind; anything else goes whole.
void ClearCellForWrite(CWorldGrid& grid, int x, int y, int level) {
    // A track cell holds up to three pieces, its subtype and two extras, hence three rounds. The
    // loop stops as soon as the cell is no longer track or a removal fails.
    for (int piece = 0; piece < 3 && grid.CellAt(level, x, y)->category == CategoryTrack; ++piece)
        if (!RemoveTrackPiece(-1, grid, x, y, level)) break;
    // Takes objects other than track, and also a track cell that the loop could not empty.
    if (grid.CellAt(level, x, y)->category != CategoryEmpty) (void)grid.ClearObject(x, y, level, 1);
}

} // namespace

// --- writing ---

int CWorldGrid::PutObject(int category, int subtype, int direction, int x, int y, int level, int offsetX, int offsetY) {
    if (!OnMap(x, y) || !OnLevels(level)) return 0;
    GridNeighbours& neighbours = GetGridNeighbours();
    // While this is set, ClearObject does not put a road back where it removes a crossing; without
    // it the road would return to the cell being cleared for this write. Each return below has to
    // set it to 0 again.
    writeInProgress = 1;
    // Road is the one category whose site is tested here. The others overwrite what stands there,
    // so their callers must have run the placement checks beforehand.
    if (category == CategoryRoad && !CanBuildOverCell(*this, x, y)) {
        writeInProgress = 0;
        return 0;
    }
    CellRecord* anchor = CellAt(level, x, y);

    // A shared track piece joins the pieces already in a track cell.
    if (category == CategoryTrack && (TypeFlags(category, subtype) & kStructureFlagSharedTrack) &&
        anchor->category == CategoryTrack) {
        const std::uint8_t s = std::uint8_t(subtype);
        // The piece is in the cell already, which counts as success and adds no second copy.
        if (anchor->subtype == s || anchor->extraPiece1 == s || anchor->extraPiece2 == s) {
            writeInProgress = 0;
            return 1;
        }
        // Up to two more pieces fit beside the first, in extraPiece1 and then extraPiece2. If the
        // first piece is not of a shared type or both places are taken, control falls through and
        // the new piece replaces the cell's content.
        if (TypeFlags(CategoryTrack, anchor->subtype) & kStructureFlagSharedTrack) {
            if (anchor->extraPiece1 == CellRecord::kNoExtraPiece && anchor->extraPiece2 != anchor->subtype) {
                anchor->extraPiece1 = s;
                writeInProgress = 0;
                return 1;
            }
            if (anchor->extraPiece2 == CellRecord::kNoExtraPiece && anchor->subtype != anchor->extraPiece1) {
                anchor->extraPiece2 = s;
                writeInProgress = 0;
                return 1;
            }
        }
    }
    // A road across a straight track becomes a level crossing.
    if (category == CategoryRoad && anchor->category == CategoryTrack && IsRoadCrossableTrack(anchor->subtype)) {
        // From here on this is a track write: the footprint, the clearing rules and the type flags
        // below all follow the changed category and subtype.
        const std::uint8_t straight = anchor->subtype;
        category = CategoryTrack;
        subtype = kLevelCrossingRaised;
        // The crossing is turned to suit the track already there; the caller's direction is
        // dropped.
        direction = (straight == track::kStraightX || straight == track::kStraightXHalfTurn) ? 1 : 0;
    }

    const Footprint f = TypeFootprint(category, subtype, direction);
    const int ground = GroundLevelAt(x, y);

    // Clear what stands in the way.
    for (int i = 0; i < f.depth; ++i) {
        for (int j = 0; j < f.width; ++j) {
            // The anchor is the largest corner, and the footprint runs toward smaller x and y: a
            // width of 3 at x = 10 covers 10, 9 and 8.
            const int cx = x - j;
            const int cy = y - i;
            if (!OnMap(cx, cy)) continue;
            // Read before the clearing loop, which may empty the cell. The rules for track further
            // down apply only where the cell was free from the start.
            const bool wasEmpty = CellAt(level, cx, cy)->category == CategoryEmpty;
            for (int l = level - 1; l < level + f.height; ++l) {
                if (!OnLevels(l) || CellAt(l, cx, cy)->category == CategoryEmpty) continue;
                // The loop begins one level low for the sake of ski slopes alone, which reach up
                // into the level being written. Other objects there stay.
                if (l == level - 1 && GetCellCategory(l, cx, cy) != CategorySkiSlope) continue;
                ClearCellForWrite(*this, cx, cy, l);
            }
            if (category != CategoryTrack || !wasEmpty) continue;
            if (level >= ground) {
                // Track in the air may meet a tall object standing on the ground. On ground 1 a
                // height of 4 fills levels 1 to 4, so it is cleared for track at level 4 (1 + 4 >
                // 4) and stays under track at level 5.
                const int owner = GetCellCategory(ground, cx, cy);
                if (owner != CategoryEmpty && owner != CategoryTrack &&
                    ground + TypeFootprint(owner, GetCellSubtype(ground, cx, cy), 0).height > level)
                    (void)ClearObject(cx, cy, ground, 1);
                // A ski slope needs its own level and the two above it, as CheckSkiSlope tests, so
                // one that stands two levels down still reaches this track.
                if (level >= 2 && GetCellCategory(level - 2, cx, cy) == CategorySkiSlope)
                    (void)ClearObject(cx, cy, level - 2, 1);
            }
            const GroundObjectRecord in = FindGroundObjectAtLevel(*this, cx, cy, level, 0);
            if (in.kind == 4 && OnLevels(in.level)) (void)ClearObject(cx, cy, in.level, 1);
        }
    }

    // Filled in after the clearing pass, because that pass can erase this very cell.
    anchor->category = std::uint8_t(category);
    anchor->subtype = std::uint8_t(subtype);
    anchor->direction = std::uint8_t(direction);
    anchor->marks = 0;

    // The cells written: the continuation cells, then the anchor.
    if (IsSecondaryPart(category, subtype)) {
        // The offset from the main part may be negative, so it is stored as sign and magnitude in
        // one byte. The other cells of the composite come through calls of their own.
        anchor->offsetX = EncodeSignMagnitude(offsetX);
        anchor->offsetY = EncodeSignMagnitude(offsetY);
    } else {
        anchor->offsetX = 0;
        anchor->offsetY = 0;
        for (int i = 0; i < f.depth; ++i)
            for (int j = 0; j < f.width; ++j) {
                if ((i == 0 && j == 0) || !OnMap(x - j, y - i)) continue;
                CellRecord& c = *CellAt(level, x - j, y - i);
                c.category = CategoryContinuation;
                c.subtype = 1;
                c.marks = 0;
                // The offsets lead back to the anchor: the cell at x − 2 stores 2, and ClearObject
                // adds that to its own x. They are never negative, so they need no sign encoding.
                c.offsetX = std::uint8_t(j);
                c.offsetY = std::uint8_t(i);
                neighbours.ShipCellSet(level, x - j, y - i);
                neighbours.AmbientPlaced(x - j, y - i, level);
            }
    }
    // The slope piece's markers on the level above; they are not reported.
    if (category == CategoryTrack && subtype == kTrackSlopePiece && level + 1 < kLevels) {
        // ClearObject removes these four cells again by its own reckoning from the direction, so a
        // change to the table has to be matched there. Cells off the map are skipped.
        for (const SlopeMarker& m : kSlopeMarkers[direction & 3]) {
            if (!OnMap(x + m.dx, y + m.dy)) continue;
            CellRecord& c = *CellAt(level + 1, x + m.dx, y + m.dy);
            c.category = CategoryTrack;
            c.subtype = m.subtype;
            c.direction = std::uint8_t(direction);
            c.marks = 0;
            c.offsetX = 0;
            c.offsetY = 0;
        }
    }
    const std::uint8_t flags = TypeFlags(category, subtype);
    // Seeded for the anchor's column only, the same one that ClearObject resets.
    if (flags & kStructureFlagLit) {
        if (CStructureTable* types = SingletonTable.structureTable)
            types->SeedTimedRecord(Column(x, y), category, subtype);
    }
    neighbours.ShipCellSet(level, x, y);
    neighbours.AmbientPlaced(x, y, level);
    if (IsLargeAmusementPark(category, subtype)) neighbours.FireworksSiteAdded(x, y, level);
    // This has to follow the write, since the shapes are worked out from the grid. A road that
    // became a crossing above counts here as well.
    if (IsRoadOrCrossing(category, subtype)) {
        UpdateRoadShapes(*this, level, x, y);
        neighbours.DevelopmentTilePlaced(category, subtype, x, y, level);
    }
    if (flags & kStructureFlagHighRise) neighbours.SiteStarted(x, y, level, kSitePeriodMs);
    writeInProgress = 0;
    return 1;
}

// Takes size, height and type flags from the caller in place of looking them up, and tests no
// site. The new cells are not reported to the neighbours; only the removals are, through
// ClearObject.
void CWorldGrid::PutBlock(int category, int subtype, int width, int depth, int height, int direction, int x, int y,
    int level, int typeFlags) {
    if (!OnMap(x, y) || !OnLevels(level)) return;
    // Width and depth come in unturned, so directions 1 and 3 swap them.
    if (direction & 1) std::swap(width, depth);
    writeInProgress = 1;
    // Clearing is finished for the whole area before the first cell is written. An old object can
    // span several cells, and removing it later would erase cells of the new block.
    for (int i = 0; i < depth; ++i)
        for (int j = 0; j < width; ++j) {
            const int cx = x - j;
            const int cy = y - i;
            if (!OnMap(cx, cy)) continue;
            for (int l = level; l < level + height && l < kLevels; ++l)
                if (CellAt(l, cx, cy)->category != CategoryEmpty) (void)ClearObject(cx, cy, l, 1);
            const GroundObjectRecord in = FindGroundObjectAtLevel(*this, cx, cy, level, 0);
            if (in.kind == 4 && OnLevels(in.level)) (void)ClearObject(cx, cy, in.level, 1);
        }
    for (int i = 0; i < depth; ++i)
        for (int j = 0; j < width; ++j) {
            if (!OnMap(x - j, y - i)) continue;
            CellRecord& c = *CellAt(level, x - j, y - i);
            if (i == 0 && j == 0) {
                c.category = std::uint8_t(category);
                c.subtype = std::uint8_t(subtype);
                c.direction = std::uint8_t(direction);
                c.offsetX = c.offsetY = 0;
            } else {
                c.category = CategoryContinuation;
                c.subtype = 1;
                // Same encoding as in PutObject, so ClearObject can find this anchor from any cell
                // of the block.
                c.offsetX = std::uint8_t(j);
                c.offsetY = std::uint8_t(i);
            }
            c.marks = 0;
        }
    if (typeFlags & kStructureFlagLit) {
        CStructureTable* types = SingletonTable.structureTable;
        // The record belongs to the anchor's column; without a table or a record the lights are
        // skipped and the block still stands.
        if (TimedStructureRecord* r = types ? types->GetTimedRecord(Column(x, y)) : nullptr) {
            r->onMinute = std::int16_t((kBlockLightsOn + GameRandom() % kBlockLightsOnSpread) % kMinutesPerDay);
            // The fade is 60 to 89 minutes, which fits the byte it is stored in.
            r->fadeInMinutes = std::uint8_t(kBlockFade + GameRandom() % kBlockFadeSpread);
            r->offMinute = std::int16_t((kBlockLightsOff + GameRandom() % kBlockLightsOffSpread) % kMinutesPerDay);
            r->fadeOutMinutes = std::uint8_t(kBlockFade + GameRandom() % kBlockFadeSpread);
            r->lastMinute = 0;
            r->intensity = 255;
            r->state = 0;
        }
    }
    writeInProgress = 0;
}

// --- removing ---

int CWorldGrid::ClearObject(int x, int y, int level, int recordFlag) {
    // Any cell of an object will do: the owner is found first and the whole object goes. The
    // result is the category removed, or 0 if the cell is empty or the position invalid.
    if (!OnMap(x, y) || !OnLevels(level)) return 0;
    CellRecord* given = CellAt(level, x, y);
    if (given->category == CategoryEmpty) return 0;
    GridNeighbours& neighbours = GetGridNeighbours();
    neighbours.RoadVehiclesRemoved(level, x, y);

    // Find the owner: a slope marker leads to the slope piece below it, a
    // continuation cell to its anchor, a secondary part to its main part.
    int ax = x, ay = y, al = level;
    if (IsSlopeMarker(*given) && al > 0) --al;
    const CellRecord* owner = CellAt(al, ax, ay);
    // At most three hops, so offsets that point at each other cannot keep the search going for
    // ever. A hop that would leave the map ends it at the last cell reached.
    for (int step = 0; step < 3; ++step) {
        int nx = ax, ny = ay;
        if (owner->category == CategoryContinuation) {
            nx += owner->offsetX;
            ny += owner->offsetY;
        } else if (IsSecondaryPartCell(*owner)) {
            MoveToMainPart(*owner, nx, ny);
        } else {
            break;
        }
        if (!OnMap(nx, ny)) break;
        ax = nx;
        ay = ny;
        owner = CellAt(al, ax, ay);
    }
    // Copied now, because the owner's record is erased further down while these values are still
    // needed.
    const int category = owner->category;
    const int subtype = owner->subtype;
    const int direction = owner->direction;
    // The search ended on something that owns nothing, so there is no footprint or layout to go
    // by.
    if (category == CategoryEmpty || category == CategoryContinuation || IsSecondaryPartCell(*owner)) {
        // A cell whose owner is missing goes alone.
        const int own = given->category;
        neighbours.ShipCellCleared(level, x, y);
        EraseCellRecord(*given);
        return own;
    }

    if (category != CategoryStation) neighbours.DevelopmentTileRemoved(ax, ay, al);
    // Taken unturned, because a long station replaces the width first. The swap for odd directions
    // comes after that and so turns the corrected size.
    Footprint f = TypeFootprint(category, subtype, 0);
    if (IsStationMainPart(category, subtype) && neighbours.StationPlatformLength(ax, ay, al) == kLongStationLength)
        f.width = kLongStationLength;
    if (direction & 1) std::swap(f.width, f.depth);
    // Only an object that stands on the ground gives up the owned flag; removing something higher
    // leaves the land as it is.
    if (al == GroundLevelAt(ax, ay)) cellFlags.ClearOwned(ax, ay);
    neighbours.SiteCleared(al, ax, ay);

    // The neighbours' tests read the cell, so the erasing has to come last. Cells off the map are
    // passed over, which lets the areas below hang over its edge.
    const auto clearCell = [&](int cx, int cy, int cl) {
        if (!OnMap(cx, cy) || !OnLevels(cl)) return;
        CellRecord& c = *CellAt(cl, cx, cy);
        neighbours.ShipCellCleared(cl, cx, cy);
        if (c.category != CategoryEmpty) neighbours.AmbientRemoved(f.height, cx, cy, cl);
        if (IsLargeAmusementPark(c.category, c.subtype)) neighbours.FireworksSiteRemoved(cx, cy, cl);
        EraseCellRecord(c);
    };
    // Counts up from the smallest corner, unlike the footprint loop below, which counts down from
    // the anchor.
    const auto clearArea = [&](int firstX, int firstY, int width, int depth) {
        for (int i = 0; i < depth; ++i)
            for (int j = 0; j < width; ++j) clearCell(firstX + j, firstY + i, al);
    };
    // Saved before the footprint loop erases the anchor, since the material yard case needs it to
    // find the size of the block.
    const std::uint8_t yardMarks = owner->marks;
    for (int i = 0; i < f.depth; ++i)
        for (int j = 0; j < f.width; ++j) clearCell(ax - j, ay - i, al);

    // The footprint loop has removed the main part. The cases here add the cells that lie outside
    // it, from the same layout tables that the placing functions use.
    switch (category) {
    case CategoryPort: {
        const CellArea& a = PortMaterialAreaTable[std::size_t(direction & 3)];
        clearArea(ax + a.dx, ay + a.dy, a.width, a.depth);
        break;
    }
    case CategoryFactory:
        if (subtype <= kLastFactoryBuilding) {
            const CellArea& a = FactoryLayoutTable[std::size_t(subtype)][std::size_t(direction & 3)].yard;
            clearArea(ax + a.dx, ay + a.dy, a.width, a.depth);
        }
        break;
    case CategoryMaterialYard:
        // The block ends at the anchor: side 3 at (10, 10) clears (8, 8) to (10, 10).
        if (const int side = MaterialBlockSide(yardMarks)) clearArea(ax - side + 1, ay - side + 1, side, side);
        break;
    case CategoryTrack:
        // The markers lie one level up and outside the piece's own footprint, so they would stay
        // behind without this loop.
        if (subtype == kTrackSlopePiece)
            for (int k = 0; k < kSlopePieceCells; ++k)
                clearCell((direction & 1) ? ax - k : ax, (direction & 1) ? ay : ay - k, al + 1);
        break;
    case CategoryAirport:
        // PlaceAirport writes its main building with this subtype, whatever subtype it was asked
        // to check. Other airport owners lose just their own footprint.
        if (subtype != kAirportMainBuilding) break;
        for (const auto& area : AirportAreaTable) {
            const CellArea& a = area[std::size_t(direction & 3)];
            clearArea(ax + a.dx, ay + a.dy, a.width, a.depth);
        }
        break;
    default: break;
    }

    if (TypeFlags(category, subtype) & kStructureFlagLit) {
        if (CStructureTable* types = SingletonTable.structureTable) types->ResetTimedRecord(Column(ax, ay));
    }
    // Only a recordFlag of 1 reports the lost station; with any other value the cells go without
    // that notice.
    if (IsStationMainPart(category, subtype) && recordFlag == 1) neighbours.StationRemoved(ax, ay, al);

    // Runs after the cells are erased, so neighbouring roads are shaped without this one. A
    // crossing outside a running write becomes a straight road, and if that road is refused its
    // neighbours are reshaped as for a removed road.
    if (category == CategoryRoad) {
        UpdateRoadShapes(*this, al, ax, ay);
    } else if (IsLevelCrossing(category, subtype) && writeInProgress == 0) {
        // Removing a crossing takes its track and keeps its road.
        if (!PutObject(CategoryRoad, kRoadStraight, 0, ax, ay, al, 0, 0)) UpdateRoadShapes(*this, al, ax, ay);
    }
    // The owner's category, not that of the cell given: clearing a continuation cell of a port
    // returns the port's.
    return category;
}

// --- composites ---

namespace {

// An airport part faces the airport's axis when its type has two pictures.
constexpr int kTwoPictureVariants = 2;
// Types with two pictures use 0 or 1 by axis, so rotation 3 gives 1. Other types, and those
// without a record, stay at 0.
int AirportPartDirection(int subtype, int rotation) {
    const CStructureTable* types = SingletonTable.structureTable;
    if (!types || !types->GetRecord(CategoryAirport, subtype)) return 0;
    return types->GetVariantKind(CategoryAirport, subtype) == kTwoPictureVariants ? (rotation & 1) : 0;
}

} // namespace

// Checking and writing are separate calls. With checkFlag set, commit is ignored and the combined
// placement result comes back; without it the result is 1 once written and 0 when commit is off.
int PlaceAirport(int checkFlag, CWorldGrid& grid, int mainSubtype, int direction, int x, int y, int level, int commit) {
    const int r = direction & 3;
    // The given cell is the anchor of the whole layout. The main building sits
    // kAirportAnchorOffset cells lower on both axes, and the areas are measured from there.
    const int mx = x - kAirportAnchorOffset;
    const int my = y - kAirportAnchorOffset;
    if (checkFlag) {
        int result = CBuildTool::CheckPlacement(grid, CategoryAirport, mainSubtype, r, mx, my, level, kPlacementLength);
        for (int area = 0; area < kAirportAreas; ++area) {
            const CellArea& a = AirportAreaTable[std::size_t(area)][std::size_t(r)];
            for (int row = 0; row < a.depth; ++row)
                for (int col = 0; col < a.width; ++col) {
                    const int s = AirportAreaSubtype(area, r, row, col, a.width, a.depth);
                    const int d = AirportPartDirection(s, r);
                    // The larger result wins, so one refused cell refuses the airport. The loop
                    // still goes on, and CheckPlacement sees every part.
                    result = CombineChecks(result,
                        CBuildTool::CheckPlacement(
                            grid, CategoryAirport, s, d, mx + a.dx + col, my + a.dy + row, level, kPlacementLength));
                }
        }
        return result;
    }
    if (!commit) return 0;
    (void)grid.PutObject(CategoryAirport, kAirportMainBuilding, r, mx, my, level, 0, 0); // not a road: always written
    for (int area = 0; area < kAirportAreas; ++area) {
        const CellArea& a = AirportAreaTable[std::size_t(area)][std::size_t(r)];
        for (int row = 0; row < a.depth; ++row)
            for (int col = 0; col < a.width; ++col) {
                // The subtype and the direction must be derived exactly as in the check above, or
                // what is built would differ from what was checked.
                const int s = AirportAreaSubtype(area, r, row, col, a.width, a.depth);
                const int d = AirportPartDirection(s, r);
                const int cx = mx + a.dx + col;
                const int cy = my + a.dy + row;
                (void)grid.PutObject(CategoryAirport, s, d, cx, cy, level, cx - mx, cy - my); // not a road
            }
    }
    return 1;
}

namespace {

// The port's sea side: the building's row or column away from its material
// area; the cell beyond each of them lies toward the material area.
struct PortQuay {
    int firstDx, firstDy; // from the building's anchor
    int stepX, stepY;     // along the quay
    int inX, inY;         // from a quay cell to the land beyond it
};
// Direction 0 covers bx − 4 to bx at by, with the land at y − 1. Direction 3 starts at (bx − 1, by
// − 4) and runs along y, with the land at x + 1.
constexpr PortQuay kPortQuays[4] = {
    {-4, 0, 1, 0, 0, -1},
    {0, -4, 0, 1, -1, 0},
    {-4, -1, 1, 0, 0, 1},
    {-1, -4, 0, 1, 1, 0},
};
// Tied to the first offsets of -4 in the table: five steps end level with the anchor.
constexpr int kPortQuayCells = 5;

// Looks through all levels, so even a track high above the quay counts. Stations and schools do
// too.
bool ColumnHoldsTrackOrPark(const CWorldGrid& grid, int x, int y) {
    for (int l = 0; l < CWorldGrid::kLevels; ++l) {
        switch (grid.GetCellCategory(l, x, y)) {
        case CategoryStation:
        case CategoryTrack:
        case CategoryParks:
        case CategorySchool: return true;
        default: break;
        }
    }
    return false;
}

bool PortQuayPasses(const CWorldGrid& grid, int r, int bx, int by) {
    const PortQuay& q = kPortQuays[r];
    for (int k = 0; k < kPortQuayCells; ++k) {
        const int cx = bx + q.firstDx + k * q.stepX;
        const int cy = by + q.firstDy + k * q.stepY;
        // All five quay cells must be shore, and the cell behind each must be flat land at sea
        // level. A quay or land cell off the map fails the port.
        if (!OnMap(cx, cy) || !IsShoreCell(cx, cy)) return false;
        const int lx = cx + q.inX;
        const int ly = cy + q.inY;
        if (!OnMap(lx, ly) || IsSlopedCell(lx, ly) || GroundLevelAt(lx, ly) != kSeaLevel) return false;
        if (ColumnHoldsTrackOrPark(grid, cx, cy)) return false;
    }
    return true;
}

// A building at (bx, by) with a yard of material cells beside it, as ports
// and factories are made: the check combines the building's and every yard
// cell's; the write puts the building, then each yard cell with its offset
// from the building.
int CheckBuildingWithYard(CWorldGrid& grid, int category, int building, int yardSubtype, int r, int bx, int by,
    const CellArea& yard, int level) {
    int result = CBuildTool::CheckPlacement(grid, category, building, r, bx, by, level, kPlacementLength);
    for (int i = 0; i < yard.depth; ++i)
        for (int j = 0; j < yard.width; ++j)
            result = CombineChecks(result,
                CBuildTool::CheckPlacement(
                    grid, category, yardSubtype, r, bx + yard.dx + j, by + yard.dy + i, level, kPlacementLength));
    return result;
}
// Walks the same cells as CheckBuildingWithYard. Each yard cell gets its distance from the
// building, which may be negative and leads ClearObject back to it.
void PutBuildingWithYard(CWorldGrid& grid, int category, int building, int yardSubtype, int r, int bx, int by,
    const CellArea& yard, int level) {
    (void)grid.PutObject(category, building, r, bx, by, level, 0, 0); // not a road: always written
    for (int i = 0; i < yard.depth; ++i)
        for (int j = 0; j < yard.width; ++j) {
            const int cx = bx + yard.dx + j;
            const int cy = by + yard.dy + i;
            (void)grid.PutObject(category, yardSubtype, r, cx, cy, level, cx - bx, cy - by); // not a road
        }
}

} // namespace

int PlacePort(int checkFlag, CWorldGrid& grid, int direction, int x, int y, int level, int commit) {
    const int r = direction & 3;
    const CellArea& ref = PortReferenceTable[std::size_t(r)];
    // The given cell anchors the whole layout, and the reference entry leads from it to the
    // building.
    const int bx = x + ref.dx;
    const int by = y + ref.dy;
    const CellArea& area = PortMaterialAreaTable[std::size_t(r)];
    if (checkFlag) {
        // These tests come first and skip the cell checks when they fail, so the changed cells
        // have to be marked as refused here.
        if (level != kSeaLevel || !PortQuayPasses(grid, r, bx, by)) {
            GetGridNeighbours().SetChangedCellsRefused();
            return kPlacementRefused;
        }
        return CheckBuildingWithYard(grid, CategoryPort, kPortBuilding, kPortMaterialArea, r, bx, by, area, level);
    }
    if (!commit) return 0;
    PutBuildingWithYard(grid, CategoryPort, kPortBuilding, kPortMaterialArea, r, bx, by, area, level);
    return 1;
}

// The footprint layer belongs to the factories' hourly processing; the
// placement only hands it on.
int PlaceType36Structure(int factorySize, CFootprintLayer* /*footprintLayer*/, int checkFlag, CWorldGrid& grid,
    int direction, int x, int y, int level, int commit) {
    // The size indexes the layout table, so it is tested before any lookup. A bad size answers in
    // the terms of the call: refused for a check, 0 for a write.
    if (factorySize < 0 || factorySize > kLastFactoryBuilding) return checkFlag ? kPlacementRefused : 0;
    const int r = direction & 3;
    const FactoryLayout& layout = FactoryLayoutTable[std::size_t(factorySize)][std::size_t(r)];
    const int bx = x + layout.buildingDx;
    const int by = y + layout.buildingDy;
    const CellArea& yard = layout.yard;
    if (checkFlag) {
        return CheckBuildingWithYard(grid, CategoryFactory, factorySize, kFactoryMaterialArea, r, bx, by, yard, level);
    }
    if (!commit) return 0;
    PutBuildingWithYard(grid, CategoryFactory, factorySize, kFactoryMaterialArea, r, bx, by, yard, level);
    return 1;
}

int CheckSkiSlope(CWorldGrid& grid, int direction, int x, int y, int level) {
    GridNeighbours& lists = GetGridNeighbours();
    const int r = direction & 3;
    // A slope takes two cells, the anchor and the one before it, at x − 1 for odd directions and y
    // − 1 for even ones.
    const int ox = (r & 1) ? x - 1 : x;
    const int oy = (r & 1) ? y : y - 1;
    // The foot is the anchor for directions 0 and 1, the other cell for 2, 3.
    const bool anchorIsFoot = r < 2;
    const int footX = anchorIsFoot ? x : ox, footY = anchorIsFoot ? y : oy;
    const int topX = anchorIsFoot ? ox : x, topY = anchorIsFoot ? oy : y;
    const CLand* land = SingletonTable.land;
    // The order matters: the land, the size of its height table and both cells are tested before a
    // tile is read. Heights count four to a level, so a foot at level 2 is tested at 8 and the top
    // at 12.
    bool pass = land && land->heights.size() == kLandHeightCount && OnMap(x, y) && OnMap(ox, oy) &&
        SlopeTileFacing(*land, footX, footY, r, 4 * level) == 1 &&
        SlopeTileFacing(*land, topX, topY, r, 4 * (level + 1)) == 1;
    // Both cells must be free on three levels, from the foot's level to two above it.
    for (int l = level; pass && l <= level + 2; ++l)
        if (IsLevelInStructure2(grid, x, y, l, 1) || IsLevelInStructure2(grid, ox, oy, l, 1)) pass = false;
    if (!pass) {
        lists.SetChangedCellsRefused();
        return 0;
    }
    lists.AddChangedCell(x, y, level);
    lists.AddChangedCell(ox, oy, level);
    return 1;
}

int CheckMarina(CWorldGrid& grid, int subtype, int direction, int x, int y, int level) {
    GridNeighbours& lists = GetGridNeighbours();
    const int r = direction & 3;
    const Footprint f = TypeFootprint(CategoryMarina, subtype, r);
    // One edge of the footprint has to be land, and the direction picks it: with y = 20 and a
    // depth of 4, direction 0 asks for row 17 and direction 2 for row 20.
    const auto onLandSide = [&](int cx, int cy) {
        switch (r) {
        case 0: return cy == y - f.depth + 1;
        case 1: return cx == x - f.width + 1;
        case 2: return cy == y;
        default: return cx == x;
        }
    };
    bool pass = true;
    for (int i = 0; i < f.depth && pass; ++i)
        for (int j = 0; j < f.width && pass; ++j) {
            const int cx = x - j;
            const int cy = y - i;
            if (!OnMap(cx, cy)) {
                pass = false;
            } else if (onLandSide(cx, cy)) {
                // The land edge must be dry, flat, at sea level and free of blocking structures.
                // All other cells have to be shore.
                pass = !IsWetCell(cx, cy) && !IsSlopedCell(cx, cy) && GroundLevelAt(cx, cy) == kSeaLevel &&
                    !IsColumnBlockedForStructure(grid, CategoryMarina, subtype, cx, cy, level);
            } else {
                pass = IsShoreCell(cx, cy);
            }
        }
    if (!pass) {
        lists.SetChangedCellsRefused();
        return 0;
    }
    for (int i = 0; i < f.depth; ++i)
        for (int j = 0; j < f.width; ++j) lists.AddChangedCell(x - j, y - i, level);
    // The level is tested last, after the cells are listed. On a 0 here PlaceStructure marks them
    // as refused itself.
    return level == kSeaLevel ? 1 : 0;
}

// --- the placement tool ---

int CBuildTool::PlaceStructure(CWorldGrid& grid, int direction, int category, int subtype, int blockLevel, int commit) {
    // Preview and building share one path: level, anchor, check and drawing run in both cases, and
    // only a commit that is not refused goes on to write.
    BuildToolState& tool = grid.tool;
    const PlacementTurn turn = StartPlacementFrame(grid, direction);
    const int r = turn.rotation;
    const int x = tool.cursorX;
    const int y = tool.cursorY;

    // The level the structure stands at.
    int cutLevel = 0;
    const bool cut = GameToolView().LevelCut(cutLevel);
    int ground = GroundLevelAt(x, y);
    // A level cut takes the place of the ground and also turns off the raise to sea level further
    // down.
    if (cut) {
        ground = cutLevel;
    } else if (category == CategoryForest && SingletonTable.land) {
        ground = PlateauLevel(*SingletonTable.land, x, y);
    }
    // For directions 2 and 3 the anchor is the upper cell of the slope, while CheckSkiSlope
    // expects the level of the foot, one lower. The max keeps ground 0 from becoming -1.
    if (category == CategorySkiSlope && r >= 2) ground = std::max(0, ground - 1);
    int level = ground;
    if (category != CategorySkiSlope && !cut) level = std::max(level, kSeaLevel);
    const bool slopePiece = category == CategoryTrack && subtype == kTrackSlopePiece;
    const bool materialBlock = category == CategoryMaterialYard && subtype >= kFirstMaterialBlock;
    // Slope pieces stay on the level the tool is using and material blocks take the one passed in.
    // Neither changes workingLevel; levelInUse is set for all.
    if (slopePiece) {
        level = tool.levelInUse;
    } else if (materialBlock) {
        level = blockLevel;
    } else {
        tool.workingLevel = level;
    }
    tool.levelInUse = level;

    // The footprint: composites take their whole layout.
    const bool factory = category == CategoryFactory && subtype <= kLastFactoryBuilding;
    const bool port = category == CategoryPort && subtype == kPortBuilding;
    const bool airport = category == CategoryAirport && subtype == kAirportPlacedBuilding;
    Footprint f = TypeFootprint(category, subtype, r);
    if (factory) {
        // The subtype is a valid index here because factory is true only up to
        // kLastFactoryBuilding.
        const FactoryLayout& layout = FactoryLayoutTable[std::size_t(subtype)][std::size_t(r)];
        f.width = layout.width;
        f.depth = layout.depth;
    } else if (port) {
        f.width = PortReferenceTable[std::size_t(r)].width;
        f.depth = PortReferenceTable[std::size_t(r)].depth;
    } else if (airport) {
        f.width = (r & 1) ? kAirportDepth : kAirportWidth;
        f.depth = (r & 1) ? kAirportWidth : kAirportDepth;
    }
    // The cursor marks the corner nearest the viewer; the anchor is the
    // largest corner.
    int ax = x, ay = y;
    // Moves ax and ay from the cursor to the anchor. It needs the full layout size, so the
    // composites' sizes are set before it.
    CursorFootprintAnchor(grid, turn.viewDirection, f.width, f.depth, ax, ay);

    int result = kPlacementFree;
    if (factory) {
        result = PlaceType36Structure(subtype, SingletonTable.footprintLayer, 1, grid, r, ax, ay, level, 0);
    } else if (port) {
        result = PlacePort(1, grid, r, ax, ay, level, 0);
    } else if (airport) {
        result = PlaceAirport(1, grid, subtype, r, ax, ay, level, 0);
    } else if (materialBlock) {
        result = PlaceMaterialYard(level, 1, subtype, r, ax, ay, 0);
    } else if (category == CategorySkiSlope) {
        // These checks answer 1 or 0, which is turned into the tool's own scale. A pass becomes
        // clear first, never free.
        result = CheckSkiSlope(grid, r, ax, ay, level) == 1 ? kPlacementClearFirst : kPlacementRefused;
    } else if (category == CategoryMarina) {
        result = CheckMarina(grid, subtype, r, ax, ay, level) == 1 ? kPlacementClearFirst : kPlacementRefused;
    } else if (slopePiece) {
        result = CheckTrackPiece(grid, kTrackSlopePiece, r, ax, ay, level) ? kPlacementClearFirst : kPlacementRefused;
    } else {
        result = CheckPlacement(grid, category, subtype, r, ax, ay, level, kPlacementLength);
    }
    const bool refused = result == kPlacementRefused;
    // Some checks have marked the cells already; this call covers those that return a refusal
    // without doing so.
    if (refused) GetGridNeighbours().SetChangedCellsRefused();
    ToolState.previewRefused = refused ? 1 : 0;

    // Drawing comes before the commit test, so a refused placement is still shown, flagged as
    // such.
    DrawPreview(grid, f.width, f.depth, 0);
    if (ToolState.areaPreview) DrawAreaPreview(grid, 0);
    GameToolView().DrawPlacement(category, subtype, r, ax, ay, level, refused);

    if (!commit || refused) return 0;
    if (factory) return PlaceType36Structure(subtype, SingletonTable.footprintLayer, 0, grid, r, ax, ay, level, 1);
    if (port) return PlacePort(0, grid, r, ax, ay, level, 1);
    if (airport) return PlaceAirport(0, grid, subtype, r, ax, ay, level, 1);
    if (materialBlock) {
        (void)PlaceMaterialYard(level, 0, subtype, r, ax, ay, 0);
        return 1;
    }
    // Whole structures need no offset to a main part. The result can still be 0 here, as PutObject
    // tests roads once more.
    return grid.PutObject(category, subtype, r, ax, ay, level, 0, 0) ? 1 : 0;
}
