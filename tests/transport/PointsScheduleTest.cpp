// The points schedule: records of a shared cell told apart by their order,
// a full schedule, the minute bits of one train, the two passes of the
// removal at a cell, the section's refusals, and the arrow of a record in
// each view direction.
#include <gtest/gtest.h>

#include "gfx/GfxTestSupport.h"

#include "core/SingletonTable.h"
#include "world/TileRenderer.h"
#include "sim/Calendar.h"
#include "transport/PointsSchedule.h"
#include "world/TypeClassification.h"
#include "support/ThreadedSuites.h"

#include <cmath>
#include <cstring>
#include <vector>

KV_THREADED_SUITE(PointsTest);

namespace {

// Points piece 64: path 0 runs from (0, 16) to (31, 16) of its cell, path 1
// from (0, 16) to (31, 0).
constexpr int kPiece = 64;
constexpr int kOtherPiece = 69;

class RecordingFleet final : public PointsScheduleFleet {
public:
    void ClearPointsTrainBits(int recordIndex) override { cleared.push_back(recordIndex); }
    std::vector<int> cleared;
};

class PointsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(IsPointsTrackType(kPiece));
        ASSERT_TRUE(IsPointsTrackType(kOtherPiece));
        ASSERT_EQ(points_.ConstructArray(), 1);
        points_.Init();
        SetPointsScheduleFleet(&fleet_);
    }
    void TearDown() override { SetPointsScheduleFleet(nullptr); }

    CPointsSchedule points_;
    RecordingFleet fleet_;
};

TEST_F(PointsTest, RecordsOfASharedCellCountInIndexOrder) {
    ASSERT_EQ(points_.AddRecord(1, 1, 0, kPiece), 1); // index 0, another cell
    ASSERT_EQ(points_.AddRecord(10, 20, 3, kPiece), 1);
    EXPECT_EQ(points_.FindRecord(0, 10, 20, 3), 1);
    EXPECT_EQ(points_.FindRecord(1, 10, 20, 3), -1);
    EXPECT_EQ(points_.GetRecord(1, 10, 20, 3), nullptr);
    ASSERT_EQ(points_.AddRecord(10, 20, 3, kOtherPiece), 1);
    EXPECT_EQ(points_.FindRecord(1, 10, 20, 3), 2);
    EXPECT_EQ(points_.GetRecord(1, 10, 20, 3), points_.Record(2));
    EXPECT_EQ(points_.GetRecord(1, 10, 20, 3)->PieceCode, kOtherPiece);
    // Another level is another cell.
    EXPECT_EQ(points_.FindRecord(0, 10, 20, 4), -1);
    EXPECT_EQ(points_.CountFree(), kPointsRecords - 3);
}

TEST_F(PointsTest, AFullScheduleTakesNoMore) {
    for (int i = 0; i < kPointsRecords; ++i) ASSERT_EQ(points_.AddRecord(i % 256, i / 256, 0, kPiece), 1) << i;
    EXPECT_EQ(points_.CountFree(), 0);
    EXPECT_EQ(points_.AddRecord(5, 5, 5, kPiece), 0);
    EXPECT_EQ(points_.FindRecord(0, 5, 5, 5), -1);
}

TEST_F(PointsTest, MinuteBitsOfOneTrain) {
    ASSERT_EQ(points_.AddRecord(3, 4, 2, kPiece), 1);
    PointsScheduleRecord& r = *points_.Record(0);
    CPointsSchedule::SetMinuteBits(5, 7, 30, r, 60);
    for (int t = 0; t < kPointsTrains; ++t)
        for (int m = 0; m < kMinutesPerDay; ++m)
            ASSERT_EQ(CPointsSchedule::TestMinuteBit(t, m / 60, m % 60, r), t == 5 && m >= 450 && m <= 509 ? 1 : 0)
                << "train " << t << " minute " << m;
    EXPECT_EQ(CPointsSchedule::TestMinuteBit(5, 8, 29, r), 1);
    EXPECT_EQ(CPointsSchedule::TestMinuteBit(5, 8, 30, r), 0);

    // A range past the end of the day stops at 23:59: train 6's bitmap,
    // which follows train 5's, is untouched.
    CPointsSchedule::SetMinuteBits(5, 23, 0, r, 500);
    EXPECT_EQ(CPointsSchedule::TestMinuteBit(5, 23, 59, r), 1);
    for (std::uint8_t b : r.TrainBitmaps[6]) ASSERT_EQ(b, 0);
    CPointsSchedule::ClearMinuteBits(5, 0, -30, r, 3'000);
    for (std::uint8_t b : r.TrainBitmaps[5]) ASSERT_EQ(b, 0);
    EXPECT_EQ(r.CellX, 3);
    EXPECT_EQ(r.CellLevel, 2);
}

TEST_F(PointsTest, RemoveAtCellMakesTwoPasses) {
    struct Case {
        const char* name;
        int firstPiece, secondPiece, removed;
        std::vector<int> inUseAfter; // record indices 1 and 2 share the cell
        std::vector<int> masksCleared;
    };
    const Case cases[] = {
        // Pass 0 frees the first; the second now counts as first, and pass
        // 1 finds no second record.
        {"FirstPieceRemoved", kPiece, kOtherPiece, kPiece, {0, 2}, {1}},
        // Pass 0 keeps the first; pass 1 frees the second.
        {"SecondPieceRemoved", kPiece, kOtherPiece, kOtherPiece, {0, 1}, {1, 2}},
        // Neither matches: both kept, both records' train bits cleared.
        {"NoPieceMatches", kPiece, kPiece, kOtherPiece, {0, 1, 2}, {1, 2}},
        // Both match: the first goes in pass 0, the second stays.
        {"BothMatch", kPiece, kPiece, kPiece, {0, 2}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        points_.Init();
        fleet_.cleared.clear();
        ASSERT_EQ(points_.AddRecord(9, 9, 1, kPiece), 1); // index 0: another cell
        ASSERT_EQ(points_.AddRecord(10, 20, 3, c.firstPiece), 1);
        ASSERT_EQ(points_.AddRecord(10, 20, 3, c.secondPiece), 1);
        for (int i = 1; i <= 2; ++i) CPointsSchedule::SetMinuteBits(7, 6, 0, *points_.Record(i), 10);
        points_.RemoveAtCell(10, 20, 3, c.removed);
        std::vector<int> inUse;
        for (int i = 0; i < 4; ++i)
            if (points_.Record(i)->Flags & kPointsInUse) inUse.push_back(i);
        EXPECT_EQ(inUse, c.inUseAfter);
        EXPECT_EQ(fleet_.cleared, c.masksCleared);
        for (int i = 1; i <= 2; ++i) {
            const PointsScheduleRecord& r = *points_.Record(i);
            // A kept record keeps its minutes; a freed one is empty but for
            // its piece code.
            const bool kept = (r.Flags & kPointsInUse) != 0;
            EXPECT_EQ(CPointsSchedule::TestMinuteBit(7, 6, 5, r), kept ? 1 : 0) << i;
            if (!kept) {
                EXPECT_EQ(r.CellX, 0);
                EXPECT_EQ(r.CellY, 0);
                EXPECT_EQ(r.CellLevel, 0);
                EXPECT_EQ(r.PieceCode, i == 1 ? c.firstPiece : c.secondPiece);
            }
        }
    }
}

// --- section 14 ---

std::vector<std::uint8_t> Section(const CPointsSchedule& points) {
    std::vector<std::uint8_t> bytes(CPointsSchedule::GetSectionSize());
    EXPECT_EQ(points.WriteSection(bytes), 1);
    return bytes;
}

void PutI32(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v) { std::memcpy(b.data() + at, &v, 4); }
void PutU16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) { std::memcpy(b.data() + at, &v, 2); }

TEST_F(PointsTest, SectionRoundTripsByteForByte) {
    ASSERT_EQ(points_.AddRecord(255, 0, 15, kPiece), 1);
    ASSERT_EQ(points_.AddRecord(0, 255, 0, kOtherPiece), 1);
    CPointsSchedule::SetMinuteBits(59, 23, 59, *points_.Record(1), 1);
    points_.Record(7)->PieceCode = 1234; // a free record's leftover code travels too
    const std::vector<std::uint8_t> bytes = Section(points_);
    ASSERT_EQ(bytes.size(), 5'408'000u);

    CPointsSchedule other;
    ASSERT_EQ(other.ConstructArray(), 1);
    other.Init();
    ASSERT_EQ(other.ReadSection(bytes), 1);
    EXPECT_EQ(Section(other), bytes);
    EXPECT_EQ(other.FindRecord(0, 0, 255, 0), 1);
}

TEST_F(PointsTest, SectionRefusals) {
    struct Case {
        const char* name;
        std::size_t offset; // into record 3
        int value;
        bool word; // a 16-bit field
    };
    const Case cases[] = {
        {"XBelowTheMap", 4, -1, false},
        {"XPastTheMap", 4, 256, false},
        {"YPastTheMap", 8, 256, false},
        {"LevelBelow", 12, -1, false},
        {"LevelAbove", 12, 16, false},
        {"NotAPointsPiece", 2, 32, true},
        {"PieceCodeOutOfRange", 2, 0xFFFF, true},
    };
    ASSERT_EQ(points_.AddRecord(10, 20, 3, kPiece), 1);
    const std::vector<std::uint8_t> good = Section(points_);
    EXPECT_EQ(CPointsSchedule::CheckSection(good), 1);
    const std::size_t record3 = 3 * sizeof(PointsScheduleRecord);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bad = good;
        PutU16(bad, record3, kPointsInUse);
        PutU16(bad, record3 + 2, kPiece);
        PutI32(bad, record3 + 4, 1);
        PutI32(bad, record3 + 8, 1);
        PutI32(bad, record3 + 12, 1);
        EXPECT_EQ(CPointsSchedule::CheckSection(bad), 1) << "the record before the damage";
        if (c.word)
            PutU16(bad, record3 + c.offset, std::uint16_t(c.value));
        else
            PutI32(bad, record3 + c.offset, c.value);
        EXPECT_EQ(CPointsSchedule::CheckSection(bad), 0);
        EXPECT_EQ(points_.ReadSection(bad), 0);
        EXPECT_EQ(Section(points_), good) << "a refused section changes nothing";
        // The same damage in a free record is carried, not refused.
        PutU16(bad, record3, 0);
        EXPECT_EQ(CPointsSchedule::CheckSection(bad), 1);
    }
    for (std::size_t size : {std::size_t{0}, good.size() - 1, good.size() + 1}) {
        std::vector<std::uint8_t> other(size, 0);
        EXPECT_EQ(CPointsSchedule::CheckSection(other), 0) << size;
    }
}

// --- the arrow ---

// The offset of a point within its cell for each view direction of the tile
// renderer; remainders keep the sign of a negative position.
TEST(CellOffsetProjection, ByViewDirection) {
    struct Case {
        int direction, y, x;
        double sx, sy;
    };
    const Case cases[] = {
        {0, 16, 0, 12.4264, 14.0831},
        {0, 0, 31, 62.0, 18.9876},
        {0, -5, 40, 39.1960, 1.3726},
        {1, 16, 0, 19.9168, 36.4677},
        {1, 0, 31, 26.8528, 1.4142},
        {1, -5, 40, 1.9411, 17.5389},
        {2, 16, 0, 51.5736, 31.1713},
        {2, 0, 31, 2.0, 26.2668},
        {2, -5, 40, 24.8041, 43.8818},
        {3, 16, 0, 44.0833, 8.7867},
        {3, 0, 31, 37.1472, 43.8402},
        {3, -5, 40, 62.0589, 27.7154},
    };
    CTileRenderer renderer;
    SingletonTable.tileRenderer = &renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "direction " << c.direction << " (" << c.x << ", " << c.y << ")");
        renderer.viewDirection = c.direction;
        double sx = 0, sy = 0;
        ProjectCellOffset(c.y, c.x, sx, sy);
        EXPECT_NEAR(sx, c.sx, 1e-4);
        EXPECT_NEAR(sy, c.sy, 1e-4);
        float fx = 0, fy = 0;
        ProjectCellOffset(c.y, c.x, fx, fy);
        EXPECT_NEAR(fx, c.sx, 1e-3);
        EXPECT_NEAR(fy, c.sy, 1e-3);
    }
    SingletonTable.tileRenderer = nullptr;
}

TEST(CellOffsetProjection, ScreenAngles) {
    struct Case {
        double bx, by;
        int angle;
    };
    for (const Case& c : {Case{1, 0, 180}, Case{0, 1, 270}, Case{-1, 0, 0}, Case{0, -1, 90}, Case{-1, -1, 45},
             Case{-10, 0.001, 0}, Case{2, 1, 207}})
        EXPECT_EQ(CarScreenAngle(0, 0, c.bx, c.by), c.angle) << c.bx << "," << c.by;
}

struct ArrowCase {
    int direction;
    float zoom;
    int path; // the minute's bit for the train
    float x[3], y[3];
};

// Cell (10, 20) on level 3, renderer origin (100, 50): the corners from the
// projection of each view direction and the path's screen angle.
const ArrowCase kArrowCases[] = {
    {0, 1.0f, 0, {6172.5840f, 6196.6921f, 6178.0319f}, {560.8982f, 566.4479f, 550.2061f}},
    {1, 1.0f, 0, {937.7573f, 950.4852f, 929.2721f}, {6387.7280f, 6366.5147f, 6379.2427f}},
    {2, 1.0f, 0, {9755.4157f, 9731.2144f, 9750.1553f}, {10399.8677f, 10394.7396f, 10410.6532f}},
    {3, 1.0f, 0, {14991.4641f, 14978.3679f, 14999.8000f}, {4572.3480f, 4593.3359f, 4580.9801f}},
    {0, 1.0f, 1, {6173.4385f, 6197.9342f, 6174.6929f}, {565.7128f, 562.2544f, 553.7786f}},
    {2, 0.5f, 0, {4834.4157f, 4810.2144f, 4829.1553f}, {5174.8677f, 5169.7396f, 5185.6532f}},
};

// The arrow's tip (the middle corner) lies 12 pixels from its place along
// the path, in every quadrant; the screen angle is whole degrees, so the
// direction may be off by under one degree.
TEST(PointsArrow, TheTipPointsAlongThePath) {
    struct Case {
        double dx, dy; // the path on the screen, y down
    };
    const Case paths[] = {{2, 0}, {-2, 0}, {0, 2}, {0, -2}, {2, 1}, {-2, 1}, {2, -1}, {-2, -1}, {1, 2}, {-1, -2},
        {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    for (const Case& c : paths) {
        SCOPED_TRACE(::testing::Message() << "path (" << c.dx << ", " << c.dy << ")");
        const PointsArrowShape shape = ArrowAlongPath(10, 20, 10 + c.dx, 20 + c.dy, 300.0f, 200.0f);
        const double tipX = shape.x[1] - 300.0, tipY = shape.y[1] - 200.0;
        EXPECT_NEAR(std::hypot(tipX, tipY), 12.0, 1e-3);
        const double cross = tipX * c.dy - tipY * c.dx, dot = tipX * c.dx + tipY * c.dy;
        EXPECT_GT(dot, 0.0);
        EXPECT_LT(std::fabs(std::atan2(cross, dot)) * 180.0 / 3.14159265358979, 1.0);
        // The base corners lie 12 pixels behind the place, 6 to each side.
        const double baseX = (shape.x[0] + shape.x[2]) / 2 - 300.0, baseY = (shape.y[0] + shape.y[2]) / 2 - 200.0;
        EXPECT_NEAR(baseX, -tipX, 1e-3);
        EXPECT_NEAR(baseY, -tipY, 1e-3);
        EXPECT_NEAR(std::hypot(shape.x[0] - shape.x[2], shape.y[0] - shape.y[2]), 12.0, 1e-3);
    }
}

// The train's selection marker is the same triangle turned by the leading
// car's screen angle (front point to rear point): its tip points the way
// the car's front faces, and half a turn more (a reversed train) points it
// the other way. It used to be mirrored about a diagonal (tip at 90 - a).
TEST(PointsArrow, TheSelectionMarkerPointsTheWayTheCarFaces) {
    struct Case {
        double dx, dy; // from the car's rear point to its front point, y down
    };
    const Case cars[] = {{2, 0}, {-2, 0}, {0, 2}, {0, -2}, {2, 1}, {-2, 1}, {2, -1}, {-2, -1}, {1, 2}, {-1, -2}, {1, 1},
        {-1, 1}, {1, -1}, {-1, -1}};
    for (const Case& c : cars) {
        for (const int extra : {0, 180}) {
            SCOPED_TRACE(::testing::Message() << "car (" << c.dx << ", " << c.dy << ") turned " << extra);
            const int angle = CarScreenAngle(10 + c.dx, 20 + c.dy, 10, 20) + extra;
            const PointsArrowShape shape = TurnArrowShape(angle, 300.0f, 200.0f);
            const double sign = extra == 0 ? 1.0 : -1.0;
            const double tipX = shape.x[1] - 300.0, tipY = shape.y[1] - 200.0;
            EXPECT_NEAR(std::hypot(tipX, tipY), 12.0, 1e-3);
            const double cross = tipX * c.dy - tipY * c.dx, dot = sign * (tipX * c.dx + tipY * c.dy);
            EXPECT_GT(dot, 0.0);
            EXPECT_LT(std::fabs(std::atan2(cross, dot)) * 180.0 / 3.14159265358979, 1.0);
        }
    }
}

TEST_F(PointsTest, ArrowShapePerViewDirection) {
    ASSERT_EQ(points_.AddRecord(10, 20, 3, kPiece), 1);
    PointsScheduleRecord& r = *points_.Record(0);
    CPointsSchedule::SetMinuteBits(4, 12, 0, r, 60); // train 4 takes path 1 from 12:00 to 12:59
    CTileRenderer renderer;                          // fills the projection tables the arrow reads
    ASSERT_EQ(renderer.Init(), 1);
    for (const ArrowCase& c : kArrowCases) {
        SCOPED_TRACE(::testing::Message() << "direction " << c.direction << " zoom " << c.zoom << " path " << c.path);
        PointsArrowView view;
        view.viewDirection = c.direction;
        view.zoom = c.zoom;
        view.originX = 100;
        view.originY = 50;
        PointsArrowShape shape;
        ASSERT_TRUE(GetPointsArrowShape(r, 4, c.path ? 12 : 11, 30, view, shape));
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(shape.x[i], c.x[i], 0.01f) << i;
            EXPECT_NEAR(shape.y[i], c.y[i], 0.01f) << i;
        }
    }
}

TEST_F(PointsTest, ArrowIsDrawnInBlackThenInItsColour) {
    gfxtest::EngineDevice device;
    ASSERT_EQ(device.created(), 1);
    CTileRenderer renderer;
    ASSERT_EQ(renderer.Init(), 1);
    renderer.viewDirection = 1;
    renderer.viewOriginX = 100;
    renderer.viewOriginY = 50;
    SingletonTable.tileRenderer = &renderer;
    const GameCalendarRecord calendar = GameCalendar;
    GameCalendar.hour = 9;
    GameCalendar.minute = 0;

    ASSERT_EQ(points_.AddRecord(10, 20, 3, kPiece), 1);
    gfxtest::DrawLog log;
    DrawPointsArrow(*points_.Record(0), 4, 0xffffff20);
    SingletonTable.tileRenderer = nullptr;
    GameCalendar = calendar;

    ASSERT_EQ(log.calls.size(), 2u);
    const ArrowCase& expected = kArrowCases[1];
    for (std::size_t n = 0; n < 2; ++n) {
        const ScreenDrawCall& call = log.calls[n];
        EXPECT_EQ(call.primitive, gpu::PrimitiveType::TriangleStrip);
        EXPECT_EQ(call.primitiveCount, 1u);
        EXPECT_EQ(call.fvf, kColourVertexFvf);
        EXPECT_EQ(call.texture, nullptr);
        ASSERT_EQ(call.vertices.size(), 3u);
        const float shift = n == 0 ? 0.0f : -2.0f;
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(call.vertices[i].colour, n == 0 ? 0xff000000u : 0xffffff20u);
            EXPECT_NEAR(call.vertices[i].x, expected.x[i] + shift, 0.01f);
            EXPECT_NEAR(call.vertices[i].y, expected.y[i] + shift, 0.01f);
            EXPECT_EQ(call.vertices[i].z, 0.0f);
            EXPECT_EQ(call.vertices[i].rhw, 1.0f);
        }
    }
}

} // namespace
