// The structure and object layer: timed lighting, warning lights, the level
// cut, footprint offsets, stacked structures, level crossings and the front
// parts of track, through the draw log of a small world.
#include "mapview/MapViewObjectsTestSupport.h"

#include "gfx/ScreenPolygon.h"
#include "world/ConstructionMap.h"
#include "world/TrackLaying.h"
#include "support/ThreadedSuites.h"

#include <cmath>

// Tests the structure and object layer in two ways. The timing and footprint rules are plain
// functions and are checked against tables of inputs and results. The drawing is checked on a
// small world from ObjectLayerWorld: a test puts records into grid cells, calls DrawTileStructure
// or one of the two tile passes, and examines the return value, tileResult and the log of draws.
// BuildingSite adds a construction map to that world. The log keeps growing until it is cleared,
// so tests that draw repeatedly and count empty it between draws.
KV_THREADED_SUITE(BuildingSite);
KV_THREADED_SUITE(ObjectLayer);

namespace {

using kvtest::ObjectLayerWorld;

// --- timed lighting ---

struct LightStep {
    // One call of AdvanceTimedStructure: the minute of the day given to it, then the state and
    // intensity expected afterwards.
    int minute;
    int state;
    int alpha;
};

// On at minute 1110 (18:30) and off at 300 (05:00), so the lit time crosses midnight. A last
// minute of −1 matches no real minute, so the first advance is never taken for a repeat.
TimedStructureRecord NightRecord(int fadeOut) {
    TimedStructureRecord r;
    r.onMinute = 1110;
    r.fadeInMinutes = 20;
    r.offMinute = 300;
    r.fadeOutMinutes = uint8_t(fadeOut);
    r.lastMinute = -1;
    return r;
}

TEST(TimedLighting, ANightAcrossMidnightFadesInHoldsAndFadesOut) {
    const LightStep steps[] = {
        {1100, 0, 255}, // before the on minute: unchanged state
        {1120, 1, 127}, // 10 of 20 fade-in minutes
        {1140, 2, 255}, // fully on at 19:00
        {0, 2, 255},    // midnight counts as 1,440
        {290, 4, 127},  // 04:50: 10 of 20 fade-out minutes left
        {300, 4, 0},    // the off minute
        {301, 0, 0},    // past it: off
        {800, 0, 255},  // a day minute: nothing to do
    };
    // One record runs through the whole table, so the steps depend on their order. State 1 is
    // fading in, 2 fully on, 4 fading out and 0 off. Ten of twenty minutes give 255 · 10 / 20 =
    // 127.5, cut to 127.
    TimedStructureRecord r = NightRecord(20);
    for (const LightStep& s : steps) {
        AdvanceTimedStructure(r, s.minute);
        EXPECT_EQ(r.state, s.state) << "minute " << s.minute;
        EXPECT_EQ(r.intensity, s.alpha) << "minute " << s.minute;
        EXPECT_EQ(r.lastMinute, s.minute);
    }
}

TEST(TimedLighting, AFadeOutOfZeroEndsAtTheOffMinuteWithoutDividingByZero) {
    TimedStructureRecord r = NightRecord(0);
    // The record starts fully on. With no fade time the light holds 255 up to minute 299 and drops
    // to 0 at 300, where a plain share of the fade time would be 0 / 0.
    r.state = 2;
    const LightStep steps[] = {{299, 2, 255}, {300, 4, 0}, {301, 0, 0}};
    for (const LightStep& s : steps) {
        AdvanceTimedStructure(r, s.minute);
        EXPECT_EQ(r.state, s.state) << "minute " << s.minute;
        EXPECT_EQ(r.intensity, s.alpha) << "minute " << s.minute;
    }
}

TEST(TimedLighting, TheSameMinuteTwiceChangesNothing) {
    TimedStructureRecord r = NightRecord(20);
    AdvanceTimedStructure(r, 1120);
    // 42 is a mark that the fade would not produce at this minute. If the second call worked the
    // value out again, it would be 127.
    r.intensity = 42;
    AdvanceTimedStructure(r, 1120);
    EXPECT_EQ(r.intensity, 42);
    EXPECT_EQ(r.state, 1);
}

TEST(WarningLights, BrightnessFollowsTheMinuteOnlyAtNight) {
    struct Case {
        int hour, minute, brightness;
    };
    // Within a night hour the light gains 17 a minute up to 255 at minute 15, holds to minute 49,
    // then falls by 25 a minute: 226 at minute 50 and 1 at 59. By day, from 05:00 to 18:59, the
    // result is −1, which is distinct from the 0 of a dark moment at night.
    const Case cases[] = {
        {19, 0, 0},
        {19, 10, 170},
        {19, 14, 238},
        {19, 15, 255},
        {19, 49, 255},
        {19, 50, 226},
        {19, 59, 1},
        {23, 30, 255},
        {0, 0, 0},
        {4, 59, 1},
        {5, 0, -1},
        {12, 30, -1},
        {18, 59, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WarningLightBrightness(c.hour, c.minute), c.brightness) << c.hour << ":" << c.minute;
}

// --- footprint offsets ---

TEST(FootprintOffsets, AContinuationCellTurnsWithTheView) {
    struct Case {
        int direction, dx, dy, u, v;
    };
    // A 3 × 2 footprint (w1 = 3, w2 = 2).
    const Case cases[] = {
        {0, 1, 0, 1, 0},
        {1, 1, 0, 0, 1},
        {2, 1, 0, 1, 1},
        {3, 1, 0, 1, 1},
        {0, 2, 1, 2, 1},
        {1, 2, 1, 1, 0},
        {2, 2, 1, 0, 0},
        {3, 2, 1, 0, 2},
        {0, 0, 0, 0, 0},
        {1, 0, 0, 0, 2},
        {2, 0, 0, 2, 1},
        {3, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        // Both outputs start at −1, which no case expects, so an output left unwritten fails the
        // test.
        int u = -1, v = -1;
        FootprintViewOffsets(c.direction, c.dx, c.dy, 3, 2, u, v);
        EXPECT_EQ(u, c.u) << "direction " << c.direction << " (" << c.dx << ", " << c.dy << ")";
        EXPECT_EQ(v, c.v) << "direction " << c.direction << " (" << c.dx << ", " << c.dy << ")";
    }
}

// --- the layer on a world ---

class ObjectLayer : public ObjectLayerWorld {
protected:
    static constexpr int kX = 40, kY = 40;

    // Draws whose first vertex takes the type's texture origin for the
    // variant: the pictures of that type.
    int DrawsOfType(int category, int subtype, int variant = 0, int side = 0) const {
        // The texture alone is not enough, since types may share one; the origin in it must match
        // too. The side picks another texture, as with 3 for raised and −1 for sunken track, but
        // does not change the origin. The check for vertices comes before the first one is read.
        const gpu::TexturePtr texture = Texture(category, subtype, variant, side);
        const float u = types_->GetTextureU(category, subtype, variant);
        const float v = types_->GetTextureV(category, subtype, variant);
        int n = 0;
        for (const ScreenDrawCall& c : log_.calls)
            n += c.texture == texture && !c.vertices.empty() && std::fabs(c.vertices[0].u - u) < 1e-4f &&
                std::fabs(c.vertices[0].v - v) < 1e-4f;
        return n;
    }
};

TEST_F(ObjectLayer, AnEmptyCellDrawsNothingAndSaysSo) {
    // The result starts as drawn, so the test sees that an empty cell overwrites it and doesn't
    // keep the answer of an earlier tile.
    renderer_->tileResult = kTileDrawn;
    EXPECT_EQ(DrawTileStructure(*renderer_, kX, kY, kGround, kGround, 16), 0);
    EXPECT_EQ(renderer_->tileResult, kTileNothing);
    EXPECT_TRUE(log_.calls.empty());
}

TEST_F(ObjectLayer, TheLevelCutHidesByCategoryHeightAndLevel) {
    struct Case {
        const char* what;
        int category, subtype, level, ground, displayed, follow;
        bool hidden;
    };
    // A displayed level of 16 stands for no cut. Structures below ground are the exception: they
    // stay hidden even then unless the displayed level is their own, while pillars are shown.
    // Following a train lifts the cut for track, as the two follow rows show.
    const Case cases[] = {
        {"level display off hides nothing", CategoryHouses, 0, 2, 2, 16, 0, false},
        {"a house at the displayed level", CategoryHouses, 0, 2, 2, 2, 0, false},
        {"a house on ground above the cut", CategoryHouses, 0, 4, 4, 3, 0, true},
        {"a station below ground, not at the level", CategoryStation, 0, 1, 2, 16, 0, true},
        {"a station below ground at the level", CategoryStation, 0, 1, 2, 1, 0, false},
        {"track below ground", CategoryTrack, track::kStraightX, 1, 2, 16, 0, true},
        {"a pillar below ground", CategoryTrack, track::kPillar, 1, 2, 16, 0, false},
        // The ramp is two levels high.
        {"a ramp foot over the cut", CategoryTrack, 1, 2, 2, 1, 0, true},
        {"a ramp foot at the cut", CategoryTrack, 1, 2, 2, 2, 0, false},
        {"a ramp foot while following", CategoryTrack, 1, 2, 2, 1, 1, false},
        {"track while following", CategoryTrack, track::kStraightX, 5, 2, 3, 1, false},
        {"a port by its own height", CategoryPort, 0, 2, 2, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A type missing from the table would draw nothing and could pass for a hidden one, so its
        // presence is checked first.
        ASSERT_NE(types_->GetRecord(c.category, c.subtype), nullptr);
        Put(c.category, c.subtype, kX, kY, c.level);
        renderer_->trainFollow = c.follow;
        renderer_->tileResult = kTileNothing;
        const int drawn = DrawTileStructure(*renderer_, kX, kY, c.level, c.ground, c.displayed);
        // The return value is 0 for a hidden structure and for an empty cell alike; tileResult is
        // what tells the two apart.
        EXPECT_EQ(drawn, c.hidden ? 0 : 1);
        EXPECT_EQ(renderer_->tileResult, c.hidden ? kTileHiddenByCut : kTileDrawn);
        *grid_->CellAt(c.level, kX, kY) = CellRecord{};
    }
}

TEST_F(ObjectLayer, StackedMaterialsDrawOneSegmentPerFourUnits) {
    struct Case {
        int subtype, segments;
    };
    // The number of segments is the subtype divided by four and rounded up: 4 gives 1, 5 gives 2
    // and 12 gives 3.
    const Case cases[] = {{4, 1}, {5, 2}, {12, 3}};
    for (const Case& c : cases) {
        ASSERT_NE(types_->GetRecord(CategoryMaterialYard, c.subtype), nullptr);
        Put(CategoryMaterialYard, c.subtype, kX, kY, kGround);
        log_.calls.clear();
        EXPECT_EQ(DrawTileStructure(*renderer_, kX, kY, kGround, kGround, 16), 1);
        // The base, then the segments, each 10 pixels over the one below.
        ASSERT_EQ(log_.calls.size(), std::size_t(1 + c.segments)) << "subtype " << c.subtype;
        EXPECT_EQ(DrawsOfType(CategoryMaterialYard, 0), 1);
        for (int k = 1; k <= c.segments; ++k)
            EXPECT_FLOAT_EQ(
                log_.calls[std::size_t(k)].vertices[0].y, log_.calls[1].vertices[0].y - 10.0f * float(k - 1));
        // Subtype 4 is the picture of a full segment. Those below the top are full, and the top
        // one is full only when the subtype divides by four: 5 gives 1 + 0 full segments, 12 gives
        // 2 + 1.
        EXPECT_EQ(DrawsOfType(CategoryMaterialYard, 4), c.segments - 1 + (c.subtype % 4 == 0 ? 1 : 0));
    }
}

TEST_F(ObjectLayer, ACrossingWithACarDrawsClosedClearsItsMarkAndOpensNextFrame) {
    CellRecord& crossing = PutCell(CategoryTrack, kLevelCrossingRaised, kX, kY, kGround);
    // On a crossing offsetX is a mark that a train is near, not a footprint offset. Drawing uses
    // it up, so it must be set again for each frame in which the crossing should stay closed.
    crossing.offsetX = 1; // a train approaches
    EXPECT_EQ(DrawTileStructure(*renderer_, kX, kY, kGround, kGround, 16), 1);
    EXPECT_EQ(DrawsOfType(CategoryTrack, kLevelCrossingRaised + 2), 1) << "the closed crossing";
    EXPECT_EQ(DrawsOfType(CategoryTrack, kLevelCrossingRaised + 5), 1) << "its closed front";
    EXPECT_EQ(crossing.offsetX, 0);

    log_.calls.clear();
    EXPECT_EQ(DrawTileStructure(*renderer_, kX, kY, kGround, kGround, 16), 1);
    EXPECT_EQ(DrawsOfType(CategoryTrack, kLevelCrossingRaised), 1) << "open again";
    EXPECT_EQ(DrawsOfType(CategoryTrack, kLevelCrossingRaised + 3), 1) << "its open front";
    // The closed picture must be gone as well, since an open crossing drawn over a closed one
    // would satisfy the counts above.
    EXPECT_EQ(DrawsOfType(CategoryTrack, kLevelCrossingRaised + 2), 0);
}

TEST_F(ObjectLayer, SlopeHolesHaveAFrontPartExceptTheLast) {
    struct Case {
        int subtype;
        int fronts;
    };
    // The front part is taken from another category, subtype 6 of the high-speed track. Subtype
    // 217 is the one of the four that draws without it.
    const Case cases[] = {{215, 1}, {216, 1}, {217, 0}, {218, 1}};
    for (const Case& c : cases) {
        Put(CategoryTrack, c.subtype, kX, kY, kGround);
        log_.calls.clear();
        EXPECT_EQ(DrawTileStructure(*renderer_, kX, kY, kGround, kGround, 16), 1);
        EXPECT_EQ(DrawsOfType(CategoryHighSpeedTrack, 6), c.fronts) << "subtype " << c.subtype;
        // Above the ground they are not drawn at all.
        log_.calls.clear();
        Put(CategoryTrack, c.subtype, kX, kY, kGround + 1);
        (void)DrawTileStructure(*renderer_, kX, kY, kGround + 1, kGround, 16);
        EXPECT_TRUE(log_.calls.empty()) << "subtype " << c.subtype;
        *grid_->CellAt(kGround + 1, kX, kY) = CellRecord{};
    }
}

TEST_F(ObjectLayer, AContinuationCellDrawsItsAnchorsTypeAtItsOwnColumn) {
    // A building two cells wide: the continuation at (x − 1, y) leads to (x, y).
    int category = 0, subtype = 0;
    // Takes the first type of width 2 in the loaded table instead of naming one. The outer loop
    // ends once category is set. High-rise buildings are left out because they draw a stack of
    // floors, which would break the count of one draw per cell.
    for (int c = CategoryHouses; c <= CategoryShrines && !category; ++c)
        for (int s = 0; s < 20; ++s) {
            const StructureTypeRecord* t = types_->GetRecord(c, s);
            if (t && t->footprintWidth == 2 && c != CategoryHighRiseBuildings && c != CategorySkyscrapers &&
                c != CategoryPort) {
                category = c;
                subtype = s;
                break;
            }
        }
    ASSERT_NE(category, 0) << "a type two cells wide";
    Put(category, subtype, kX, kY, kGround);
    // The offsets 1 and 0 lead one cell along x to the anchor, from which the type is read.
    PutContinuation(kX - 1, kY, kGround, 1, 0);
    ASSERT_EQ(DrawTileStructure(*renderer_, kX, kY, kGround, kGround, 16), 1);
    ASSERT_EQ(DrawTileStructure(*renderer_, kX - 1, kY, kGround, kGround, 16), 1);
    ASSERT_EQ(log_.calls.size(), 2u);
    // Both are strips of the one picture, taken from different columns.
    EXPECT_EQ(log_.calls[0].texture, log_.calls[1].texture);
    // Equal columns would mean that the continuation repeated the anchor's strip instead of
    // showing its own part of the building.
    EXPECT_NE(log_.calls[0].vertices[0].u, log_.calls[1].vertices[0].u);
}

TEST_F(ObjectLayer, ALitStructureAdvancesItsRecordAndAddsItsLitFormAdditively) {
    // A lit one-cell type drawn as a generic sprite.
    int category = 0, subtype = 0;
    // Searches the type table for a lit type with a footprint of one cell, so that a single cell
    // gives exactly one normal draw and one lit draw.
    for (int t = 0; t < kStructureTypeCount && !category; ++t) {
        const StructureTypeRecord& r = StructureTypeTable[t];
        if ((r.flags & kStructureFlagLit) && r.footprintWidth == 1 && r.footprintDepth == 1 &&
            r.category >= CategoryHouses && r.category <= CategoryShrines && r.category != CategoryHighRiseBuildings &&
            r.category != CategorySkyscrapers && r.category != CategoryPort && r.category != CategoryMarina) {
            category = r.category;
            subtype = r.subtype;
        }
    }
    ASSERT_NE(category, 0) << "a lit one-cell type";
    // Timed records are kept per column of the map and not per level, so the index has no level in
    // it.
    const int column = kY * CWorldGrid::kSide + kX;
    Put(category, subtype, kX, kY, kGround);
    TimedStructureRecord& timed = *types_->GetTimedRecord(column);
    timed = TimedStructureRecord{};
    timed.onMinute = 1110;
    timed.offMinute = 300;
    timed.fadeInMinutes = 20;
    timed.fadeOutMinutes = 20;
    timed.lastMinute = -1;
    // 18:40 is minute 1120, ten minutes into a fade-in of twenty. The intensity is therefore 127,
    // which appears as 7F in each colour channel of the lit draw, with the alpha left at FF.
    GameCalendar.hour = 18;
    GameCalendar.minute = 40;
    Option(OptionId::Lights).value = 1;
    ASSERT_EQ(DrawTileStructure(*renderer_, kX, kY, kGround, kGround, 16), 1);
    EXPECT_EQ(timed.state, 1);
    EXPECT_EQ(timed.intensity, 127);
    ASSERT_EQ(log_.calls.size(), 2u);
    // The lit form comes second and uses its own texture. With both blend factors at one, its
    // light is added to the normal picture below.
    EXPECT_EQ(log_.calls[1].texture, Texture(category, subtype, 0, 0, 1));
    EXPECT_EQ(log_.calls[1].srcBlend, uint32_t(gpu::kBlendOne));
    EXPECT_EQ(log_.calls[1].destBlend, uint32_t(gpu::kBlendOne));
    EXPECT_EQ(log_.calls[1].vertices[0].colour, 0xFF7F7F7Fu);

    // Lights off: the record still advances, no lit form.
    log_.calls.clear();
    Option(OptionId::Lights).value = 0;
    GameCalendar.hour = 19;
    GameCalendar.minute = 0;
    ASSERT_EQ(DrawTileStructure(*renderer_, kX, kY, kGround, kGround, 16), 1);
    // 19:00 is past the end of the fade-in, so the state reaches 2 although nothing lit is drawn.
    // Switching the lights on again therefore continues at the right point of the night.
    EXPECT_EQ(timed.state, 2);
    EXPECT_EQ(log_.calls.size(), 1u);
}

TEST_F(ObjectLayer, TheMainPassDrawsEveryLevelOfTheTileAndReportsTheLast) {
    Put(CategoryTrack, track::kStraightX, kX, kY, kGround);
    // Three levels up at 33 pixels a level makes the 99 pixels checked below.
    Put(CategoryTrack, track::kStraightX, kX, kY, kGround + 3);
    EXPECT_EQ(DrawTileObjectsB(*renderer_, kX, kY), kTileDrawn);
    // The lower piece is drawn first, the higher one (in the raised
    // picture) 99 pixels above it.
    EXPECT_EQ(DrawsOfType(CategoryTrack, track::kStraightX), 1);
    EXPECT_EQ(DrawsOfType(CategoryTrack, track::kStraightX, 0, 3), 1);
    ASSERT_EQ(log_.calls.size(), 2u);
    EXPECT_FLOAT_EQ(log_.calls[1].vertices[0].y, log_.calls[0].vertices[0].y - 99.0f);

    log_.calls.clear();
    // The neighbouring cell is empty. Its result must be its own and not the drawn left over from
    // the previous tile.
    EXPECT_EQ(DrawTileObjectsB(*renderer_, kX + 1, kY), kTileNothing);
    EXPECT_TRUE(log_.calls.empty());
}

TEST_F(ObjectLayer, TheStructurePassTakesOnlyLevelsZeroAndOne) {
    // A pillar is used because plain track below the ground is hidden, as the level cut test
    // shows, and would leave this pass nothing to draw.
    Put(CategoryTrack, track::kPillar, kX, kY, 1);
    Put(CategoryTrack, track::kStraightX, kX, kY, kGround);
    EXPECT_EQ(DrawTileObjectsA(*renderer_, kX, kY), kTileDrawn);
    // The pillar below the ground takes the sunken picture.
    EXPECT_EQ(DrawsOfType(CategoryTrack, track::kPillar, 0, -1), 1);
    EXPECT_EQ(DrawsOfType(CategoryTrack, track::kStraightX), 0);
}

TEST_F(ObjectLayer, ACellsCarsFollowItsPictureClippedToIt) {
    Put(CategoryTrack, track::kStraightX, kX, kY, kGround);
    // The cell on the screen.
    renderer_->viewOriginX = ProjectTileScreenX(*renderer_, 0, kX, kY) - 100;
    renderer_->viewOriginY = ProjectTileScreenY(*renderer_, 0, kX, kY) - 120;
    // The car sits at the projected middle of the cell and shares the track's texture; what sets
    // its draw apart here is the viewport.
    ScreenPolygon car;
    BuildSpriteQuad64(car, 0, 0);
    car.SetCentre(float(ProjectTileScreenX(*renderer_, 0, kX, kY)), float(ProjectTileScreenY(*renderer_, 0, kX, kY)));
    car.texture = Texture(CategoryTrack, track::kStraightX);
    InsertTileObject(*renderer_, kGround, kX, kY, &car);
    // The viewport of each draw.
    std::vector<gpu::Viewport> viewports;
    // The viewport has to be read while each draw happens, because it is set back to full size
    // before DrawTileStructure returns.
    SetScreenDrawRecorder([&](const ScreenDrawCall&) {
        gpu::Viewport v;
        (void)engine_.device().GetViewport(v);
        viewports.push_back(v);
    });
    gpu::Viewport full;
    ASSERT_EQ(engine_.device().GetViewport(full), gpu::kOk);
    const int drawn = DrawTileStructure(*renderer_, kX, kY, kGround, kGround, 16);
    // The recorder refers to the local vector and the tile's list holds the car's address. Both
    // are undone before the checks below, so a failed ASSERT there leaves neither behind.
    SetScreenDrawRecorder(nullptr);
    RemoveTileObject(*renderer_, kGround, kX, kY, &car);
    EXPECT_EQ(drawn, 1);
    ASSERT_EQ(viewports.size(), 2u) << "the track, then the car";
    EXPECT_EQ(viewports[0], full);
    EXPECT_LT(viewports[1].width, full.width);
    EXPECT_LT(viewports[1].height, full.height);
    // A clip of width zero would also pass the two checks above, so the car's viewport must not be
    // empty.
    EXPECT_GT(viewports[1].width, 0u);
    gpu::Viewport after;
    ASSERT_EQ(engine_.device().GetViewport(after), gpu::kOk);
    EXPECT_EQ(after, full);
}

TEST_F(ObjectLayer, ACarOnACrossingClosesItWithoutATrainMark) {
    // No train mark is set, so the car in the cell's list must be what closes the crossing, front
    // part included.
    Put(CategoryTrack, kLevelCrossingRaised, kX, kY, kGround);
    ScreenPolygon car;
    InsertTileObject(*renderer_, kGround, kX, kY, &car);
    (void)DrawTileStructure(*renderer_, kX, kY, kGround, kGround, 16);
    RemoveTileObject(*renderer_, kGround, kX, kY, &car);
    EXPECT_EQ(DrawsOfType(CategoryTrack, kLevelCrossingRaised + 2), 1);
    EXPECT_EQ(DrawsOfType(CategoryTrack, kLevelCrossingRaised + 5), 1);
}

class BuildingSite : public ObjectLayer {
protected:
    // The base comes first because Put needs its grid and the slots it fills. TearDown goes the
    // other way and clears the construction map slot before the world is taken down.
    void SetUp() override {
        ObjectLayer::SetUp();
        SingletonTable.constructionMap = &sites_;
        Put(CategoryHighRiseBuildings, 0, kX, kY, kGround); // five floors
    }
    void TearDown() override {
        SingletonTable.constructionMap = nullptr;
        ObjectLayer::TearDown();
    }
    // The stage is stored per column, in the same row-by-row order as the timed records.
    void SetStage(int stage) { sites_.stageGrid[std::size_t(kY) * CWorldGrid::kSide + kX] = uint8_t(stage); }
    // Square quads of a size drawn with the blend factors.
    int Squares(float size, uint32_t srcBlend) const {
        // Vertices 0 and 3 are opposite corners, so a square has the same difference in x and in
        // y. The tests use size 64 for cranes and size 8, drawn additively, for warning lights.
        int n = 0;
        for (const ScreenDrawCall& c : log_.calls)
            n += c.vertices.size() == 4 && std::fabs(c.vertices[3].x - c.vertices[0].x - size) < 1e-3f &&
                std::fabs(c.vertices[3].y - c.vertices[0].y - size) < 1e-3f && c.srcBlend == srcBlend;
        return n;
    }

    CConstructionMap sites_;
};

TEST_F(BuildingSite, FloorsCranesAndWarningLightsByStageAndTime) {
    struct Case {
        const char* what;
        int stage, hour;
        std::vector<int> floors; // subtypes, bottom up
        int cranes, lights;
    };
    // The type has five floors, so stage 5 already shows five but is still a site with cranes, and
    // stage 6 is finished. Finishing changes the bottom floor from 12 to 13 and the top from 14 to
    // 16. Hours 20 and 4 both count as night.
    const Case cases[] = {
        {"three floors up", 3, 12, {12, 14, 14}, 2, 0},
        {"one floor below the top", 5, 12, {12, 15, 15, 15, 14}, 2, 0},
        {"finished, by day", 6, 12, {13, 15, 15, 15, 16}, 0, 0},
        {"finished, at night", 6, 20, {13, 15, 15, 15, 16}, 0, 7},
        {"finished, before dawn", 6, 4, {13, 15, 15, 15, 16}, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetStage(c.stage);
        GameCalendar.hour = c.hour;
        // At minute 30 the warning lights are at full brightness, away from the dark start and end
        // of the hour.
        GameCalendar.minute = 30;
        Option(OptionId::Lights).value = 1;
        log_.calls.clear();
        EXPECT_EQ(DrawTileObjectsB(*renderer_, kX, kY), kTileDrawn);
        // The floors: the textured normal draws, each 33 pixels over the last.
        std::vector<const ScreenDrawCall*> floors;
        // Cranes use the same blend factor as floors but carry no texture, so the texture is what
        // separates the two.
        for (const ScreenDrawCall& call : log_.calls)
            if (call.texture && call.srcBlend == gpu::kBlendSrcAlpha) floors.push_back(&call);
        // The loop below indexes both lists together, so their sizes must agree before it runs.
        ASSERT_EQ(floors.size(), c.floors.size());
        for (std::size_t f = 0; f < floors.size(); ++f) {
            EXPECT_EQ(floors[f]->texture, Texture(CategoryHighRiseBuildings, c.floors[f])) << "floor " << f;
            EXPECT_FLOAT_EQ(floors[f]->vertices[0].y, floors[0]->vertices[0].y - 33.0f * float(f)) << "floor " << f;
        }
        EXPECT_EQ(Squares(64.0f, gpu::kBlendSrcAlpha), c.cranes);
        EXPECT_EQ(Squares(8.0f, gpu::kBlendOne), c.lights);
    }
}

// The building is finished and the hour lies in the night, so the switched-off option is what has
// to keep the lights away. The building itself is still reported as drawn.
TEST_F(BuildingSite, WarningLightsNeedTheLightOption) {
    SetStage(6);
    GameCalendar.hour = 22;
    Option(OptionId::Lights).value = 0;
    EXPECT_EQ(DrawTileObjectsB(*renderer_, kX, kY), kTileDrawn);
    EXPECT_EQ(Squares(8.0f, gpu::kBlendOne), 0);
}

} // namespace
