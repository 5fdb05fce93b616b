// Track laying: the runs the tool lays toward the pointer, the proposals at a
// track end, the conversions of the cells a run passes, building a run, the
// piece writer, and the removal of track.
#include <gtest/gtest.h>

#include "GridRulesSupport.h"
#include "sim/Notices.h"
#include "transport/PointsSchedule.h"
#include "transport/StationList.h"
#include "world/ToolView.h"
#include "world/TrackLaying.h"

#include <vector>

namespace {

using kvtest::GridRulesMap;

constexpr int kTrackGround = 2;

class TrackLayingTest : public GridRulesMap {
protected:
    void SetUp() override {
        GridRulesMap::SetUp();
        ASSERT_EQ(schedule_.ConstructArray(), 1);
        schedule_.Init();
        stations_.Init();
        SingletonTable.pointsSchedule = &schedule_;
        SingletonTable.stationList = &stations_;
        ClearNotices();
        CBuildTool::Begin(*grid_);
    }
    void TearDown() override {
        SingletonTable.pointsSchedule = nullptr;
        SingletonTable.stationList = nullptr;
        ClearNotices();
        schedule_.DestroyArray();
        GridRulesMap::TearDown();
    }

    // One frame of the track tool pointed at the view's cursor cell, with or
    // without a click.
    int Lay(int click) { return CBuildTool::LayTrack(*grid_, TrackToolInputAt(GameToolView(), click)); }
    // Clicks at a cell to start a run, then drags to another; the result of
    // the drag frame.
    int Drag(int fromX, int fromY, int toX, int toY) {
        PointAt(fromX, fromY);
        (void)Lay(1);
        PointAt(toX, toY);
        return Lay(0);
    }
    std::vector<int> RunSubtypes() const {
        std::vector<int> out;
        for (int i = 0; i < grid_->tool.runPieceCount; ++i)
            out.push_back(grid_->tool.runPieces[std::size_t(i)].subtype);
        return out;
    }
    const TrackRunPiece& Piece(int i) const { return grid_->tool.runPieces[std::size_t(i)]; }
    void Track(int subtype, int x, int y, int level = kTrackGround) {
        BuildTrackPiece(*grid_, subtype, 0, x, y, level);
    }
    // Cells first..last of row y under water or at the shore, their
    // neighbours dry.
    void Water(int first, int last, int y) {
        for (int cy = y; cy <= y + 1; ++cy)
            for (int cx = first + 1; cx <= last; ++cx) land_->Height(cx, cy) = 0;
        land_->RebuildCells();
    }

    CPointsSchedule schedule_;
    CStationList stations_;
};

TEST_F(TrackLayingTest, TheLayingTablesHoldTheirPieces) {
    const auto table = LayingPieceTable();
    ASSERT_EQ(table.size(), 57u);
    EXPECT_EQ(table.back().subtype, -1);
    const LayingPieceRecord* points = FindLayingPiece(81);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(LayingEntryIndex(*points, 24), 2);
    EXPECT_EQ(points->exits[2], 24);
    EXPECT_EQ(points->next[1].dx, -1);
    EXPECT_EQ(points->next[1].dy, 2);
    EXPECT_EQ(FindLayingPiece(52), nullptr);
    const struct {
        int subtype, heading;
    } headings[] = {{33, 56}, {34, 24}, {10, 24}, {101, 40}, {154, 40}, {153, 8}, {32, -1}, {59, -1}};
    for (const auto& h : headings) EXPECT_EQ(SharedCellHeading(h.subtype), h.heading) << h.subtype;
}

TEST_F(TrackLayingTest, RunsFollowThePointer) {
    struct Expected {
        int index, subtype, x, y;
    };
    struct Case {
        const char* name;
        bool acrossLine; // a diagonal line along +x +y from (60, 60) to (69, 68)
        int startSubtype, startX, startY;
        int cursorX, cursorY;
        int count;
        std::vector<Expected> pieces; // none: straights east from (51, 50)
    };
    // From the east end of two straights along x at (49, 50) and (50, 50)
    // the run starts at (51, 50) heading +x. The diagonal runs cross the
    // line over the cells (63, 62) and (63, 63), where the crossing 59 is
    // anchored, and go on with their own halves beyond it.
    const Case cases[] = {
        {"ten cells east", false, 32, 50, 50, 60, 50, 10, {}},
        {"capped at thirty", false, 32, 50, 50, 120, 50, 30, {}},
        {"the start alone", false, 32, 50, 50, 51, 50, 1, {}},
        {"a diagonal across a diagonal line", true, 33, 68, 58, 58, 68, 21,
            {{8, 45, 64, 62}, {9, 59, 63, 63}, {10, 45, 63, 63}, {11, 33, 62, 64}}},
        {"the other way across it", true, 45, 58, 68, 68, 58, 21,
            {{8, 33, 62, 64}, {9, 45, 63, 63}, {10, 59, 63, 63}, {11, 45, 64, 62}}},
        {"a half anchored in the far cell", true, 35, 68, 57, 57, 68, 23,
            {{9, 35, 63, 62}, {10, 59, 63, 63}, {11, 35, 62, 63}}},
        {"a crossing at the pointer is left one cell further", true, 33, 68, 58, 63, 62, 11,
            {{8, 45, 64, 62}, {9, 59, 63, 63}, {10, 45, 63, 63}}},
        {"the other way to the pointer", true, 45, 58, 68, 63, 63, 12,
            {{9, 45, 63, 63}, {10, 59, 63, 63}, {11, 45, 64, 62}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid_->EraseAll();
        CBuildTool::Begin(*grid_);
        if (c.acrossLine) {
            for (int k = 60; k <= 68; ++k) {
                Track(40, k, k);
                Track(48, k, k);
            }
        }
        if (c.pieces.empty()) Track(32, 49, 50);
        Track(c.startSubtype, c.startX, c.startY);
        EXPECT_EQ(Drag(c.startX, c.startY, c.cursorX, c.cursorY), 5);
        EXPECT_EQ(grid_->tool.runPieceCount, c.count);
        if (grid_->tool.runPieceCount != c.count) continue;
        for (const Expected& e : c.pieces) {
            EXPECT_EQ(Piece(e.index).subtype, e.subtype) << e.index;
            EXPECT_EQ(Piece(e.index).x, e.x) << e.index;
            EXPECT_EQ(Piece(e.index).y, e.y) << e.index;
        }
        for (int i = 0; c.pieces.empty() && i < c.count; ++i) {
            EXPECT_EQ(Piece(i).subtype, 32) << i;
            EXPECT_EQ(Piece(i).x, 51 + i) << i;
            EXPECT_EQ(Piece(i).y, 50) << i;
            EXPECT_EQ(Piece(i).heading, 1) << i;
        }
    }
}

TEST_F(TrackLayingTest, ARunTurnsOnlyInsideTheRectangleToThePointer) {
    // Straight ahead: no curve.
    EXPECT_EQ(Drag(100, 100, 110, 100), 5);
    for (int s : RunSubtypes()) EXPECT_EQ(s, 32);
    // Across: curves toward the pointer, whose cells all lie between the
    // start and the pointer.
    CBuildTool::Begin(*grid_);
    (void)Drag(100, 100, 110, 96);
    const std::vector<int> run = RunSubtypes();
    int curves = 0;
    for (int i = 0; i < grid_->tool.runPieceCount; ++i) {
        const int s = Piece(i).subtype;
        if (s < 8 || s > 31) continue;
        ++curves;
        const TrackPieceParts* parts = FindTrackPieceParts(s);
        ASSERT_NE(parts, nullptr);
        for (int k = 0; k < parts->count; ++k) {
            const int x = Piece(i).x + parts->offsets[std::size_t(k)].dx;
            const int y = Piece(i).y + parts->offsets[std::size_t(k)].dy;
            EXPECT_TRUE(x >= 100 && x <= 110 && y >= 96 && y <= 100) << s << " at " << x << ", " << y;
        }
    }
    EXPECT_GE(curves, 1);
    EXPECT_EQ(run.front(), 32);
}

// A run dragged to a pointer off its axis turns toward it with one 45°
// curve, then with a second onto the other axis, and runs straight on to the
// pointer: no half-cell diagonal is left at its end, and what is built is
// the run that was shown.
TEST_F(TrackLayingTest, ARunToAPointerOffItsAxisTurnsOntoTheOtherAxisAndReachesIt) {
    struct Case {
        const char* name;
        int toX, toY;
    };
    const Case cases[] = {
        {"east, three cells south", 110, 103},
        {"east, four cells north", 110, 96},
        {"west, three cells north", 90, 97},
        {"south, three cells east", 103, 110},
        {"north, two cells west", 98, 90},
        {"north, three cells east", 103, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid_->EraseAll();
        CBuildTool::Begin(*grid_);
        ASSERT_EQ(Drag(100, 100, c.toX, c.toY), 5);
        const int n = grid_->tool.runPieceCount;
        ASSERT_GE(n, 3);
        int curves = 0;
        for (int i = 0; i < n; ++i) {
            const int s = Piece(i).subtype;
            EXPECT_LT(SharedCellHeading(s), 0) << i << ": a half-cell piece " << s;
            if (s >= 8 && s <= 31) ++curves;
        }
        EXPECT_EQ(curves, 2);
        // The run ends on the pointer's cell heading along the other axis,
        // away from where it started.
        const TrackRunPiece& last = Piece(n - 1);
        bool atPointer = last.x == c.toX && last.y == c.toY;
        if (const TrackPieceParts* parts = FindTrackPieceParts(last.subtype))
            for (int k = 0; k < parts->count; ++k)
                atPointer = atPointer ||
                    (last.x + parts->offsets[std::size_t(k)].dx == c.toX &&
                        last.y + parts->offsets[std::size_t(k)].dy == c.toY);
        EXPECT_TRUE(atPointer) << last.subtype << " at " << last.x << ", " << last.y;
        const bool alongX = std::abs(c.toX - 100) > std::abs(c.toY - 100);
        const int away = alongX ? (c.toY > 100 ? 0 : 2) : (c.toX > 100 ? 1 : 3);
        EXPECT_EQ(last.heading, away);
        // The second click builds each piece of it.
        std::vector<TrackRunPiece> shown(grid_->tool.runPieces.begin(), grid_->tool.runPieces.begin() + n);
        PointAt(c.toX, c.toY);
        EXPECT_EQ(Lay(1), 5);
        for (const TrackRunPiece& p : shown) {
            const CellRecord& cell = *grid_->CellAt(p.level, p.x, p.y);
            EXPECT_EQ(cell.category, CategoryTrack) << p.subtype << " at " << p.x << ", " << p.y;
            EXPECT_TRUE(cell.subtype == p.subtype || cell.extraPiece1 == p.subtype || cell.extraPiece2 == p.subtype)
                << p.subtype << " at " << p.x << ", " << p.y << " holds " << int(cell.subtype);
        }
    }
}

TEST_F(TrackLayingTest, ADiagonalRunAlternatesItsHalvesAndStepsDiagonally) {
    // From a half piece heading -x +y: the halves alternate, and every second
    // piece lies one cell further along the diagonal.
    Track(33, 60, 60);
    (void)Drag(60, 60, 55, 66);
    ASSERT_GE(grid_->tool.runPieceCount, 4);
    for (int i = 0; i < 4; ++i) {
        const int s = Piece(i).subtype;
        EXPECT_GE(SharedCellHeading(s), 0) << i << ": " << s;
        if (i > 0) {
            EXPECT_NE(s, Piece(i - 1).subtype) << i;
        }
        if (i >= 2) {
            EXPECT_EQ(Piece(i).x, Piece(i - 2).x - 1) << i;
            EXPECT_EQ(Piece(i).y, Piece(i - 2).y + 1) << i;
        }
    }
}

TEST_F(TrackLayingTest, ContinuationsAtATrackEnd) {
    std::array<TrackCandidate, kTrackCandidates> list{};
    // A lone straight: the free lower side.
    Track(32, 50, 50);
    ASSERT_EQ(CBuildTool::FindTrackContinuations(list, 50, 50, kTrackGround), 1);
    EXPECT_EQ(list[0].x, 49);
    EXPECT_EQ(list[0].heading, 48);
    EXPECT_EQ(list[0].subtype, -1);
    // Track on both sides: the fifteen pieces that may replace it.
    Track(32, 49, 50);
    Track(32, 51, 50);
    ASSERT_EQ(CBuildTool::FindTrackContinuations(list, 50, 50, kTrackGround), 15);
    EXPECT_EQ(list[0].subtype, 64);
    EXPECT_EQ(list[0].dx, 1);
    EXPECT_EQ(list[0].dy, -1);
    EXPECT_EQ(list[0].heading, 24);
    EXPECT_EQ(list[0].startHeading, 16);
    EXPECT_EQ(list[4].subtype, 187);
    EXPECT_EQ(list[4].x, 52);
    EXPECT_EQ(list[4].y, 49);
    EXPECT_EQ(list[15].subtype, -1);
    // A curve: the cell beyond its straight end.
    Track(8, 80, 80);
    ASSERT_EQ(CBuildTool::FindTrackContinuations(list, 80, 80, kTrackGround), 1);
    EXPECT_EQ(list[0].x, 79);
    EXPECT_EQ(list[0].y, 80);
    EXPECT_EQ(list[0].heading, 48);
    // A half piece names itself; a diagonal crossing both its headings.
    Track(33, 90, 90);
    ASSERT_EQ(CBuildTool::FindTrackContinuations(list, 90, 90, kTrackGround), -1);
    EXPECT_EQ(list[0].subtype, 33);
    EXPECT_EQ(list[0].heading, 56);
    Track(59, 95, 95);
    ASSERT_EQ(CBuildTool::FindTrackContinuations(list, 95, 95, kTrackGround), -2);
    EXPECT_EQ(list[0].subtype, 59);
    EXPECT_EQ(list[1].subtype, 59);
    EXPECT_NE(list[0].heading, list[1].heading);
    // Other cells offer nothing.
    EXPECT_EQ(CBuildTool::FindTrackContinuations(list, 120, 120, kTrackGround), 0);
}

TEST_F(TrackLayingTest, AStationOffersTheCellBeyondItsNearerEnd) {
    // A one-line station of length 5 along x anchored at (60, 60): x 56..60.
    ASSERT_EQ(stations_.AddStation(0, kStationAtGround, 1, 5, 0, 60, 60, kTrackGround), 1);
    std::array<TrackCandidate, kTrackCandidates> list{};
    ASSERT_EQ(CBuildTool::FindTrackContinuations(list, 59, 60, kTrackGround), 1);
    EXPECT_EQ(list[0].x, 61);
    EXPECT_EQ(list[0].heading, 16);
    ASSERT_EQ(CBuildTool::FindTrackContinuations(list, 57, 60, kTrackGround), 1);
    EXPECT_EQ(list[0].x, 55);
    EXPECT_EQ(list[0].heading, 48);
    // Without its record the station offers nothing but the refusal.
    stations_.Init();
    EXPECT_EQ(CBuildTool::FindTrackContinuations(list, 59, 60, kTrackGround), -1);
}

TEST_F(TrackLayingTest, ACrossingOfTwoStraightsIsBuilt) {
    Track(37, 55, 50);
    ASSERT_EQ(Drag(49, 50, 58, 50), 5);
    EXPECT_EQ(Piece(6).subtype, 58);
    ASSERT_EQ(Lay(1), 5);
    EXPECT_EQ(At(55, 50, kTrackGround).subtype, 58);
    EXPECT_EQ(At(56, 50, kTrackGround).subtype, 32);
    EXPECT_EQ(grid_->tool.runPhase, 0);
}

TEST_F(TrackLayingTest, StraightsCutARoadOnlyAcrossIt) {
    struct Case {
        int run;           // 32 along x, 37 along y
        int roadDirection; // 0 runs along y, 1 along x
        int result;        // of the drag
        int crossingDirection;
    };
    const Case cases[] = {{32, 0, 5, 1}, {37, 1, 5, 0}, {32, 1, 1, -1}, {37, 0, 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.run << " over road " << c.roadDirection);
        grid_->EraseAll();
        CBuildTool::Begin(*grid_);
        Road(70, 70, kRoadStraight, c.roadDirection);
        const int result = c.run == 32 ? Drag(66, 70, 73, 70) : Drag(70, 66, 70, 73);
        EXPECT_EQ(result, c.result);
        if (c.result != 5) continue;
        ASSERT_EQ(Lay(1), 5);
        EXPECT_EQ(At(70, 70, kTrackGround).category, CategoryTrack);
        EXPECT_EQ(At(70, 70, kTrackGround).subtype, 52);
        EXPECT_EQ(At(70, 70, kTrackGround).direction, c.crossingDirection);
    }
}

TEST_F(TrackLayingTest, FiveStraightsOverWaterFromHighUpBecomeABridge) {
    for (int wet : {5, 4}) {
        SCOPED_TRACE(wet);
        SetCorners(0, 0, 255, 255, kFlatHeight);
        Water(60 - wet + 1, 60, 80);
        CBuildTool::Begin(*grid_);
        (void)CBuildTool::SetLevel(*grid_, 4);
        (void)Drag(50, 80, 60, 80);
        ASSERT_EQ(grid_->tool.runPieceCount, 11);
        std::vector<int> tail;
        for (int i = 11 - wet; i < 11; ++i) tail.push_back(Piece(i).subtype);
        if (wet == 5) {
            EXPECT_EQ(tail, (std::vector<int>{4, 6, 6, 6, 4}));
            EXPECT_EQ(Piece(6).heading, 3); // (16 / 16 + 2) mod 4
            EXPECT_EQ(Piece(10).heading, 1);
            ASSERT_EQ(Lay(1), 5);
            EXPECT_EQ(At(56, 80, 4).subtype, 4);
            EXPECT_EQ(At(56, 80, 4).direction, 3);
            EXPECT_EQ(At(58, 80, 4).subtype, 6);
            EXPECT_EQ(At(58, 80, 4).direction, 1);
        } else {
            EXPECT_EQ(tail, (std::vector<int>(4, 32)));
        }
        grid_->EraseAll();
    }
}

TEST_F(TrackLayingTest, ElevatedStraightsStandOnPillars) {
    (void)CBuildTool::SetLevel(*grid_, 5);
    ASSERT_EQ(Drag(50, 90, 61, 90), 5);
    std::vector<int> pillars;
    for (int i = 0; i < grid_->tool.runPieceCount; ++i)
        if (Piece(i).pillar) pillars.push_back(i);
    EXPECT_EQ(pillars, (std::vector<int>{0, 5, 10}));
    ASSERT_EQ(Lay(1), 5);
    EXPECT_EQ(At(55, 90, 2).subtype, 120);
    EXPECT_EQ(At(55, 90, 3).subtype, 63);
    EXPECT_EQ(At(55, 90, 4).subtype, 63);
    EXPECT_EQ(At(55, 90, 5).subtype, 32);
    EXPECT_EQ(At(56, 90, 2).category, CategoryEmpty);
}

TEST_F(TrackLayingTest, PointsWaitForFreeScheduleRecords) {
    Track(32, 49, 50);
    Track(32, 50, 50);
    Track(32, 51, 50);
    while (schedule_.CountFree() > 0) ASSERT_NE(schedule_.AddRecord(1, 1, 2, 64), 0);
    PointAt(50, 50);
    (void)Lay(1);
    ASSERT_EQ(grid_->tool.runPieces[0].subtype, 64);
    PointAt(53, 47);
    EXPECT_EQ(Lay(0), 1);
    EXPECT_EQ(Piece(0).state, kRunPieceBlocked);
}

TEST_F(TrackLayingTest, APortalThatNoLongerFitsStopsTheBuildThere) {
    // The land rises by one level toward +x over the cell (55, 60).
    for (int y = 59; y <= 62; ++y)
        for (int x = 56; x <= 70; ++x) land_->Height(x, y) = kFlatHeight + 4;
    land_->RebuildCells();
    ASSERT_EQ(Drag(50, 60, 55, 60), 5);
    ASSERT_EQ(grid_->tool.runPieceCount, 6);
    EXPECT_EQ(Piece(5).subtype, 121);
    EXPECT_EQ(Piece(5).heading, 1);
    // The hill is levelled before the click.
    SetCorners(40, 50, 80, 70, kFlatHeight);
    ASSERT_EQ(Lay(1), 5);
    EXPECT_EQ(At(54, 60, kTrackGround).subtype, 32);
    EXPECT_EQ(At(55, 60, kTrackGround).category, CategoryEmpty);
    EXPECT_EQ(NoticeQueue.slots[0].used, 1);
    EXPECT_EQ(NoticeQueue.slots[0].group, 3);
    EXPECT_EQ(NoticeQueue.slots[0].index, 15);
    EXPECT_EQ(NoticeQueue.slots[0].value, 7000);
}

TEST_F(TrackLayingTest, ATunnelIsNeverTheFirstPiece) {
    for (int y = 59; y <= 62; ++y)
        for (int x = 51; x <= 70; ++x) land_->Height(x, y) = kFlatHeight + 4;
    land_->RebuildCells();
    EXPECT_EQ(Drag(50, 60, 52, 60), 1);
    EXPECT_EQ(Piece(0).state, kRunPieceBlocked);
}

TEST_F(TrackLayingTest, ASlopePieceOffersNoContinuationAndARunBesideItsEndsJoinsIt) {
    // A slope piece anchored at (60, 60) on the ground (level 2) climbs to
    // level 3; its cells lie back from the anchor along its axis (x for the
    // odd directions, y for the even ones). For directions 0 and 1 its top
    // is the far end, for 2 and 3 the anchor's end.
    constexpr int kTop = kTrackGround + 1;
    struct Case {
        const char* name;
        int direction;
        int startX, startY, startLevel; // open land beside one of its ends
        int endX, endY;
    };
    const Case cases[] = {
        {"beside the top along x", 1, 56, 60, kTop, 52, 60},
        {"beside the foot along x", 1, 61, 60, kTrackGround, 65, 60},
        {"beside the top at the anchor's end", 3, 61, 60, kTop, 65, 60},
        {"beside the foot at the far end", 3, 56, 60, kTrackGround, 52, 60},
        {"beside the top along y", 0, 60, 56, kTop, 60, 52},
        {"beside the top along y at the anchor's end", 2, 60, 61, kTop, 60, 65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid_->EraseAll();
        CBuildTool::Begin(*grid_);
        PointAt(60, 60);
        ASSERT_EQ(CBuildTool::PlaceStructure(*grid_, c.direction, CategoryTrack, kTrackSlopePiece, 0, 1), 1);
        ASSERT_EQ(At(60, 60, kTrackGround).subtype, kTrackSlopePiece);

        // Neither the piece's cells nor its markers on the level above
        // offer a place to go on from.
        const bool alongX = (c.direction & 1) != 0;
        int markers = 0;
        for (int k = 0; k < track::kSlopePieceCells; ++k) {
            const int x = alongX ? 60 - k : 60, y = alongX ? 60 : 60 - k;
            const int above = At(x, y, kTop).subtype;
            if (At(x, y, kTop).category == CategoryTrack && above >= kTrackSlopeTop && above <= kTrackSlopeBeforeLast)
                ++markers;
            for (const int level : {kTrackGround, kTop}) {
                std::array<TrackCandidate, kTrackCandidates> list{};
                EXPECT_EQ(CBuildTool::FindTrackContinuations(list, x, y, level), 0) << k << " " << level;
            }
        }
        EXPECT_GT(markers, 0);

        // A click on the piece starts the run where it was clicked, on the
        // working level, with nothing proposed.
        PointAt(alongX ? 58 : 60, alongX ? 60 : 58);
        (void)Lay(1);
        EXPECT_EQ(grid_->tool.runStartX, alongX ? 58 : 60);
        EXPECT_EQ(grid_->tool.runStartY, alongX ? 60 : 58);
        EXPECT_EQ(grid_->tool.runStartLevel, kTrackGround);
        EXPECT_EQ(grid_->tool.selectedCandidate, -1);
        CBuildTool::Begin(*grid_);

        // A run started on open land beside an end, at that end's level,
        // is laid and built there, up to the piece.
        (void)CBuildTool::SetLevel(*grid_, c.startLevel);
        ASSERT_EQ(Drag(c.startX, c.startY, c.endX, c.endY), 5);
        ASSERT_EQ(grid_->tool.runPieceCount, 5);
        EXPECT_EQ(Piece(0).x, c.startX);
        EXPECT_EQ(Piece(0).y, c.startY);
        EXPECT_EQ(Piece(0).level, c.startLevel);
        ASSERT_EQ(Lay(1), 5);
        const int sx = (c.endX > c.startX) - (c.endX < c.startX), sy = (c.endY > c.startY) - (c.endY < c.startY);
        for (int k = 0; k <= 4; ++k)
            EXPECT_EQ(At(c.startX + k * sx, c.startY + k * sy, c.startLevel).subtype, alongX ? 32 : 37) << k;
        // The track beside the top stands above the ground on a pillar.
        if (c.startLevel > kTrackGround) {
            EXPECT_EQ(At(c.startX, c.startY, kTrackGround).subtype, track::kPillarFoot);
        }
        EXPECT_EQ(At(60, 60, kTrackGround).subtype, kTrackSlopePiece);
    }
}

TEST_F(TrackLayingTest, ARunEntersAHillAsATunnelAndLeavesIt) {
    // A run along x at the ground (level 2) from (50, 60) toward (68, 60).
    // The hill's corners are set per column over the rows 59 to 62.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> columns; // corner column, height
        int fromX;
        int result;
        std::vector<int> tunnels;    // run piece indices that become tunnels
        std::vector<int> directions; // of those tunnels
        int blocked;                 // the first blocked piece, -1 none
    };
    const Case cases[] = {
        {"in, through and out",
            {{56, 12}, {57, 12}, {58, 12}, {59, 12}, {60, 12}, {61, 12}, {62, 12}, {63, 12}, {64, 12}}, 50, 5,
            {5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 3}, -1},
        {"under a higher top", {{56, 12}, {57, 16}, {58, 20}, {59, 16}, {60, 12}}, 50, 5, {5, 6, 7, 8, 9, 10},
            {1, 1, 1, 1, 1, 3}, -1},
        // The hillside under the start is refused; the hill behind it would
        // still be tunnelled.
        {"never the first piece", {{51, 12}, {52, 12}}, 50, 1, {1, 2}, {1, 3}, 0},
        {"a hillside two levels steep", {{56, 16}, {57, 16}, {58, 16}}, 50, 1, {6, 7}, {1, 1}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid_->EraseAll();
        SetCorners(0, 0, 255, 255, kFlatHeight);
        for (const auto& [x, h] : c.columns)
            for (int y = 59; y <= 62; ++y) land_->Height(x, y) = std::uint8_t(h);
        land_->RebuildCells();
        CBuildTool::Begin(*grid_);
        EXPECT_EQ(Drag(c.fromX, 60, 68, 60), c.result);
        ASSERT_EQ(grid_->tool.runPieceCount, 68 - c.fromX + 1);
        std::vector<int> tunnels, directions;
        int blocked = -1;
        for (int i = 0; i < grid_->tool.runPieceCount; ++i) {
            if (Piece(i).subtype == track::kTunnel) {
                tunnels.push_back(i);
                directions.push_back(Piece(i).heading);
            }
            if (blocked < 0 && Piece(i).state == kRunPieceBlocked) blocked = i;
        }
        EXPECT_EQ(tunnels, c.tunnels);
        EXPECT_EQ(directions, c.directions);
        EXPECT_EQ(blocked, c.blocked);
        if (c.result != 5) continue;
        ASSERT_EQ(Lay(1), 5);
        EXPECT_EQ(NoticeQueue.slots[0].used, 0);
        for (std::size_t k = 0; k < c.tunnels.size(); ++k) {
            const CellRecord& cell = At(c.fromX + c.tunnels[k], 60, kTrackGround);
            EXPECT_EQ(cell.subtype, track::kTunnel) << k;
            EXPECT_EQ(cell.direction, c.directions[k]) << k;
        }
        EXPECT_EQ(At(68, 60, kTrackGround).subtype, 32);
    }
}

TEST_F(TrackLayingTest, CommittedPiecesKeepTheDirectionsTheirPicturesNeed) {
    struct Case {
        int subtype, direction, stored;
    };
    const Case cases[] = {{32, 3, 0}, {52, 1, 1}, {52, 3, 1}, {4, 3, 3}, {6, 2, 2}, {121, 2, 2}};
    int x = 20;
    for (const Case& c : cases) {
        BuildTrackPiece(*grid_, c.subtype, c.direction, x, 20, kTrackGround);
        EXPECT_EQ(At(x, 20, kTrackGround).direction, c.stored) << c.subtype;
        x += 2;
    }
}

TEST_F(TrackLayingTest, ADiagonalCrossingReplacesTheHalvesAndTakesByteOne) {
    Track(33, 40, 40);
    Track(40, 40, 40);
    ASSERT_EQ(At(40, 40, kTrackGround).extraPiece1, 40);
    BuildTrackPiece(*grid_, 59, 0, 40, 40, kTrackGround);
    EXPECT_EQ(At(40, 40, kTrackGround).subtype, 59);
    EXPECT_EQ(At(40, 39, kTrackGround).subtype, 60);
    EXPECT_EQ(At(40, 40, kTrackGround).extraPiece1, CellRecord::kNoExtraPiece);
    EXPECT_EQ(At(40, 39, kTrackGround).extraPiece1, CellRecord::kNoExtraPiece);
}

TEST_F(TrackLayingTest, ADiagonalCrossingKeepsTheHalvesThatLeaveIt) {
    // Two diagonal lines meet over (40, 39) and (40, 40): each crossing cell
    // also holds the half by which one of the lines goes on.
    Track(33, 40, 40);
    Track(40, 40, 40);
    Track(48, 40, 40); // 48 here, 49 at (41, 40)
    Track(45, 41, 39); // 45 there, 46 at (40, 39)
    BuildTrackPiece(*grid_, 59, 0, 40, 40, kTrackGround);
    EXPECT_EQ(At(40, 40, kTrackGround).subtype, 59);
    EXPECT_EQ(At(40, 40, kTrackGround).extraPiece1, 48);
    EXPECT_EQ(At(41, 40, kTrackGround).subtype, 49);
    EXPECT_EQ(At(40, 39, kTrackGround).subtype, 60);
    EXPECT_EQ(At(40, 39, kTrackGround).extraPiece1, 46);
    EXPECT_EQ(At(41, 39, kTrackGround).subtype, 45);
}

TEST_F(TrackLayingTest, RemovingOneOfSharedPiecesMovesTheOthersDown) {
    CellRecord& c = *grid_->CellAt(kTrackGround, 30, 30);
    c.category = CategoryTrack;
    c.subtype = 33;
    c.extraPiece1 = 40;
    c.extraPiece2 = 43;
    RemoveTrackPieceFromCell(*grid_, 30, 30, kTrackGround, 33);
    EXPECT_EQ(c.subtype, 40);
    EXPECT_EQ(c.extraPiece1, 43);
    EXPECT_EQ(c.extraPiece2, 0xFF);
    RemoveTrackPieceFromCell(*grid_, 30, 30, kTrackGround, 43);
    EXPECT_EQ(c.subtype, 40);
    EXPECT_EQ(c.extraPiece1, 0xFF);
    RemoveTrackPieceFromCell(*grid_, 30, 30, kTrackGround, 40);
    EXPECT_EQ(c.category, CategoryEmpty);
    EXPECT_EQ(c.extraPiece1, 0xFF);
    EXPECT_EQ(c.extraPiece2, 0xFF);
}

TEST_F(TrackLayingTest, APointsPieceGoesWithAllItsCellsAndRecords) {
    const int before = schedule_.CountFree();
    Track(64, 30, 30);
    const int records = before - schedule_.CountFree();
    EXPECT_GT(records, 0);
    EXPECT_EQ(RemoveTrackPiece(-1, *grid_, 31, 29, kTrackGround), 1);
    EXPECT_EQ(schedule_.CountFree(), before);
    EXPECT_EQ(At(30, 30, kTrackGround).category, CategoryEmpty);
    EXPECT_EQ(At(31, 30, kTrackGround).category, CategoryEmpty);
    EXPECT_EQ(At(31, 29, kTrackGround).category, CategoryEmpty);
    EXPECT_EQ(RemoveTrackPiece(-1, *grid_, 31, 29, kTrackGround), 0);
}

TEST_F(TrackLayingTest, RemovalAtTheCursorWaitsForTrainsAndTakesThePillars) {
    (void)CBuildTool::SetLevel(*grid_, 5);
    ASSERT_EQ(Drag(50, 90, 52, 90), 5);
    ASSERT_EQ(Lay(1), 5);
    ASSERT_EQ(At(50, 90, 2).subtype, 120);
    PointAt(50, 90);
    grid_->CellAt(5, 50, 90)->marks = 3;
    EXPECT_EQ(IsTrackOccupied(*grid_, 50, 90, 5, 0), 1);
    EXPECT_EQ(GetTrainOnTrackCell(*grid_, 50, 90, 5), 2);
    EXPECT_EQ(CBuildTool::RemoveAtCursor(*grid_, 1), 0);
    EXPECT_EQ(At(50, 90, 5).subtype, 32);
    grid_->CellAt(5, 50, 90)->marks = 0;
    EXPECT_EQ(GetTrainOnTrackCell(*grid_, 50, 90, 5), -1);
    EXPECT_EQ(CBuildTool::RemoveAtCursor(*grid_, 1), 1);
    for (int l = 2; l <= 5; ++l) EXPECT_EQ(At(50, 90, l).category, CategoryEmpty) << l;
    EXPECT_EQ(At(51, 90, 5).subtype, 32);
}

TEST_F(TrackLayingTest, AFourthSharedPieceLeavesNoPartOfTheOnesItReplaces) {
    Track(33, 40, 40); // 33 here, 34 at (40, 39)
    Track(40, 40, 40); // 40 here, 41 at (40, 39)
    Track(43, 40, 40); // 43 here, 44 at (40, 41)
    ASSERT_EQ(At(40, 40, kTrackGround).extraPiece2, 43);
    Track(50, 40, 40); // 50 here, 51 at (40, 41)
    EXPECT_EQ(At(40, 40, kTrackGround).subtype, 50);
    for (const auto& [x, y] : {std::pair{40, 39}, std::pair{40, 41}}) {
        int pieces[3] = {
            At(x, y, kTrackGround).subtype, At(x, y, kTrackGround).extraPiece1, At(x, y, kTrackGround).extraPiece2};
        for (int p : pieces) EXPECT_TRUE(p != 34 && p != 41 && p != 44) << x << ", " << y << ": " << p;
    }
}

} // namespace
