// The cloud layer: a cloud's life and fade, its travel, the banks, the
// random clouds, and the list in saved-game section 21.
#include "core/Random.h"
#include "core/SingletonTable.h"
#include "platform/os/ByteIO.h"
#include "save/SaveSectionTable.h"
#include "sim/GameClock.h"
#include "world/CloudLayer.h"
#include "world/Land.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Times are in milliseconds of game time.
constexpr int64_t kHour = 3'600'000;
// Kept away from zero because zero has a meaning of its own: a cloud with start time 0 has not
// started, and a lastPlacement of 0 has not been taken yet.
constexpr int64_t kStart = 10 * kHour;

// A cloud that stays where it is until its life ends.
void AddStillCloud(CCloudLayer& layer, int64_t lifetimeHours, int64_t fadeHours) {
    // Speed 0 means the path from (0, 0) to (100, 0) is never completed, so only the lifetime can
    // remove this cloud. With kCloudNoEnd it stays for good.
    layer.AddCloud(0, 10, 10, 0, 0, 100, 0, lifetimeHours, fadeHours, 1.0f, 0.0f, 0.0f, 0.0f, 255);
}

// With 48 hours of life and an 8 hour fade, the opacity starts to fall after hour 40. The expected
// values equal 256 x remaining hours / 8: 7 left give 224, 4 give 128 and 1 gives 32. With 8 or
// more left it stays at 255.
TEST(CloudLayerTest, ALongLifeKeepsFullOpacityThenFadesAndGoes) {
    CCloudLayer layer;
    AddStillCloud(layer, 48, 8);
    // The first Advance starts the cloud: it sets the start time to now and turns the stored
    // lifetime into an end time. An advance of 0 does this without moving or ageing it.
    layer.Advance(kStart, 0, 0);
    ASSERT_EQ(layer.Clouds()[0].startTime, kStart);
    ASSERT_EQ(layer.Clouds()[0].endTime, kStart + 48 * kHour);
    struct Step {
        int hour;
        int opacity; // -1: removed
    };
    const Step steps[] = {{1, 255}, {40, 255}, {41, 224}, {44, 128}, {47, 32}, {48, -1}};
    // The counter carries on from step to step, so the table must be in rising order and time
    // passes in single hours.
    int hour = 0;
    for (const Step& s : steps) {
        for (; hour < s.hour; ++hour) layer.Advance(kStart + (hour + 1) * kHour, kHour, 0);
        if (s.opacity < 0) {
            EXPECT_EQ(layer.Count(), 0u) << s.hour;
        } else {
            ASSERT_EQ(layer.Count(), 1u) << s.hour;
            EXPECT_EQ(layer.Clouds()[0].opacity, s.opacity) << s.hour;
        }
    }
}

// Travel counts whole game seconds, and the rest waits in accumulated. 10,500 ms are ten steps of
// 0.1 pixel, giving 1.0 with 500 ms left, while 999 ms do not move the cloud at all. A halfSpeed
// of 1 doubles the travel per game second, to 2.0 in the same time.
TEST(CloudLayerTest, TravelPerGameSecondAndTheHalfSpeedOption) {
    struct Case {
        int halfSpeed;
        int64_t advance;
        float travelled;
        int64_t accumulated;
    };
    const Case cases[] = {
        {0, 1'000, 0.1f, 0},
        {1, 1'000, 0.2f, 0},
        {0, 999, 0.0f, 999},
        {0, 10'500, 1.0f, 500},
        {1, 10'500, 2.0f, 500},
    };
    for (const Case& c : cases) {
        CCloudLayer layer;
        // Speed 18 at scale 1: 18 / 180 pixels a game second.
        layer.AddCloud(1, 10, 10, 0, 0, 100, 0, kCloudNoEnd, 0, 1.0f, 18.0f, 0.0f, 0.0f, 255);
        layer.Advance(kStart, 0, c.halfSpeed);
        layer.Advance(kStart + c.advance, c.advance, c.halfSpeed);
        ASSERT_EQ(layer.Count(), 1u);
        EXPECT_NEAR(layer.Clouds()[0].travelled, c.travelled, 1e-5) << c.halfSpeed << " " << c.advance;
        EXPECT_EQ(layer.Clouds()[0].accumulated, c.accumulated);
    }
}

TEST(CloudLayerTest, ACloudGoesWhenItHasTravelledItsPath) {
    CCloudLayer layer;
    // From (0, 0) to (1, 0): √(19² + 38²) = 42.48 pixels, one a second.
    layer.AddCloud(0, 10, 10, 0, 0, 1, 0, kCloudNoEnd, 0, 1.0f, 180.0f, 0.0f, 0.0f, 255);
    EXPECT_NEAR(layer.Clouds()[0].pathLength, 42.485f, 1e-3);
    layer.Advance(kStart, 0, 0);
    // 42 pixels still fall short of the 42.485 of the path; the 43rd passes it and the cloud is
    // removed.
    layer.Advance(kStart + 42'000, 42'000, 0);
    EXPECT_EQ(layer.Count(), 1u);
    layer.Advance(kStart + 43'000, 1'000, 0);
    EXPECT_EQ(layer.Count(), 0u);
}

// Start, end and speed are divided by the scale, and the path length is then measured between the
// divided, truncated cells: x from 50 to -3 and y from 25 to 4. A cell of x counts 19 and 38
// pixels on the two axes, a cell of y 25 on each.
TEST(CloudLayerTest, AddCloudDividesThePathByTheScale) {
    CCloudLayer layer;
    layer.AddCloud(2, 30, 40, 100, 50, -7, 9, 5, 1, 2.0f, 10.0f, 0.5f, 0.6f, 200);
    layer.AddCloud(1, 1, 1, 10, 10, 10, 10, 5, 1, 0.5f, 4.0f, 0.0f, 0.0f, 255); // scale below 1
    const CloudRecord& c = layer.Clouds()[0];
    EXPECT_EQ(c.startX, 50);
    EXPECT_EQ(c.startY, 25);
    // -7 / 2 is -3.5; rounding down would give -4 and a longer path.
    EXPECT_EQ(c.endX, -3); // truncated toward zero
    EXPECT_EQ(c.endY, 4);
    EXPECT_FLOAT_EQ(c.speed, 5.0f);
    EXPECT_EQ(c.startTime, 0);
    // Until the first Advance the end time holds the bare lifetime, with the start time at 0.
    EXPECT_EQ(c.endTime, 5 * kHour);
    EXPECT_EQ(c.fadeDuration, kHour);
    // The current opacity begins at 255 even though this cloud's maximum is 200.
    EXPECT_EQ(c.opacity, 255);
    EXPECT_EQ(c.maxOpacity, 200);
    // dx = −53, dy = −21: u = −525 − 1007, v = −2014 + 525.
    EXPECT_NEAR(c.pathLength, std::sqrt(1532.0 * 1532.0 + 1489.0 * 1489.0), 1e-2);
    // A scale of 0.5 is raised to 1, so the start cell stays at 10 instead of becoming 20.
    EXPECT_FLOAT_EQ(layer.Clouds()[1].scale, 1.0f);
    EXPECT_EQ(layer.Clouds()[1].startX, 10);
}

// Asking for all four banks at once empties the list first, so the five old clouds are gone and
// exactly four remain. Update clears the request, otherwise the banks would be placed again on the
// next frame.
TEST(CloudLayerTest, RequestingAllFourBanksReplacesAFullList) {
    CCloudLayer layer;
    for (int i = 0; i < 5; ++i) AddStillCloud(layer, kCloudNoEnd, 0);
    CloudUpdateInputs in;
    in.now = kStart;
    in.viewX = 8'200; // the bank origin (1, −4)
    in.viewY = 5'880;
    in.bankRequest = kAllCloudBanks;
    layer.Update(in);
    EXPECT_EQ(in.bankRequest, 0u);
    EXPECT_EQ(layer.lastPlacement, kStart);
    struct Bank {
        int kind, size, startX, startY, endX, endY;
        float speed, startAngle, endAngle;
    };
    // Cells over the scale 1.4, truncated.
    const Bank banks[] = {
        {1, 50, 75, 75, 75, -2, 10.0f, 0.1f, -0.3f},
        {2, 55, 90, 68, 90, -2, 10.0f / 1.4f, -0.1f, 0.2f},
        {1, 60, 79, 90, 79, -2, 27.0f / 1.4f, -0.1f, -0.4f},
        {0, 55, 70, 182, 70, -2, 80.0f / 1.4f, -1.7f, -1.9f},
    };
    ASSERT_EQ(layer.Count(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const CloudRecord& c = layer.Clouds()[i];
        const Bank& b = banks[i];
        EXPECT_EQ(c.kind, b.kind) << i;
        EXPECT_EQ(c.width, b.size) << i;
        EXPECT_EQ(c.depth, b.size) << i;
        EXPECT_EQ(c.startX, b.startX) << i;
        EXPECT_EQ(c.startY, b.startY) << i;
        EXPECT_EQ(c.endX, b.endX) << i;
        EXPECT_EQ(c.endY, b.endY) << i;
        EXPECT_NEAR(c.speed, b.speed, 1e-4) << i;
        EXPECT_FLOAT_EQ(c.startAngle, b.startAngle) << i;
        EXPECT_FLOAT_EQ(c.endAngle, b.endAngle) << i;
        EXPECT_FLOAT_EQ(c.scale, 1.4f) << i;
        // Still the bare lifetime, so a bank placed by Update has not been started by that same
        // call.
        EXPECT_EQ(c.endTime, 48 * kHour) << i;
        EXPECT_EQ(c.fadeDuration, 8 * kHour) << i;
        EXPECT_EQ(c.maxOpacity, 255) << i;
    }
}

// Each bit asks for one bank: 2 is the second and 8 the fourth, whose kinds in the table above are
// 2 and 0. Without the full request the old clouds stay and the banks go behind them. The list
// grows to six, so the limit of four for random clouds does not hold for banks.
TEST(CloudLayerTest, SingleBanksAreAddedToTheList) {
    CCloudLayer layer;
    for (int i = 0; i < 4; ++i) AddStillCloud(layer, kCloudNoEnd, 0);
    CloudUpdateInputs in;
    in.now = kStart;
    in.bankRequest = 2 | 8;
    layer.Update(in);
    ASSERT_EQ(layer.Count(), 6u);
    EXPECT_EQ(layer.Clouds()[4].kind, 2);
    EXPECT_EQ(layer.Clouds()[5].kind, 0);
}

// Four conditions must all hold: no opening sequence, a cloudiness above 0, more than 23 hours
// since the last placement, and fewer than four clouds. Exactly 23 hours is not enough.
TEST(CloudLayerTest, RandomCloudsComeOnlyWhenTheSkyAllows) {
    struct Case {
        const char* what;
        int openingFlag, cloudiness;
        int64_t sinceLast;
        int cloudsBefore, cloudsAfter;
    };
    const Case cases[] = {
        {"cloudy, 23 h and 1 ms", 0, 1, 23 * kHour + 1, 0, 1},
        {"rain", 0, 2, 30 * kHour, 2, 3},
        {"exactly 23 h", 0, 1, 23 * kHour, 0, 0},
        {"fine weather", 0, 0, 100 * kHour, 0, 0},
        {"opening sequence", 1, 1, 100 * kHour, 0, 0},
        {"three clouds", 0, 1, 100 * kHour, 3, 4},
        {"four clouds", 0, 1, 100 * kHour, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCloudLayer layer;
        for (int i = 0; i < c.cloudsBefore; ++i) AddStillCloud(layer, kCloudNoEnd, 0);
        layer.lastPlacement = kStart;
        CloudUpdateInputs in;
        in.now = kStart + c.sinceLast;
        in.openingFlag = c.openingFlag;
        in.cloudiness = c.cloudiness;
        layer.Update(in);
        EXPECT_EQ(layer.Count(), std::size_t(c.cloudsAfter));
        // The placement time moves only when a cloud was really added, so a refused attempt does
        // not restart the wait.
        EXPECT_EQ(layer.lastPlacement, c.cloudsAfter > c.cloudsBefore ? in.now : kStart);
    }
}

// Updates are 24 hours apart, more than the 23 a random cloud needs, so the count of four is the
// only thing that keeps new ones out. The clouds neither move nor expire, so no place becomes free
// during the thirty days.
TEST(CloudLayerTest, FourCloudsKeepTheSkyFullHoweverLongItIsCloudy) {
    CCloudLayer layer;
    for (int i = 0; i < 4; ++i) AddStillCloud(layer, kCloudNoEnd, 0);
    CloudUpdateInputs in;
    in.cloudiness = 1;
    for (int day = 1; day <= 30; ++day) {
        in.now = kStart + day * 24 * kHour;
        in.advance = 24 * kHour;
        layer.Update(in);
    }
    EXPECT_EQ(layer.Count(), 4u);
}

// The first update with a non-zero game time only notes that time and places nothing. The wait for
// the first random cloud is therefore counted from there and not from time 0.
TEST(CloudLayerTest, TheFirstPlacementTimeIsTakenAtTheFirstUpdateInPlay) {
    CCloudLayer layer;
    CloudUpdateInputs in;
    in.cloudiness = 1;
    layer.Update(in); // game time 0: nothing taken
    EXPECT_EQ(layer.lastPlacement, 0);
    in.now = kStart;
    layer.Update(in);
    EXPECT_EQ(layer.lastPlacement, kStart);
    EXPECT_EQ(layer.Count(), 0u);
}

// Repeats the random draws and the arithmetic for one cloud. The order is kind, base size, extra
// width, extra depth, start column, scale, speed, start angle and end angle; swapping two draws in
// the code would change the clouds that a given seed produces.
TEST(CloudLayerTest, ARandomCloudDrawsInItsOrder) {
    // The offset takes a random number the first time it is asked for. Calling it before seeding
    // keeps that draw out of the sequence compared below.
    const float offset = CloudAngleOffset(); // drawn once per run, before the seed
    EXPECT_GE(offset, 0.0f);
    EXPECT_LT(offset, 0.158f);
    constexpr uint32_t kSeed = 2024;
    SeedRandom(kSeed);
    // Nine values go into the cloud. The tenth must be the next one drawn afterwards, which shows
    // that the code took neither more nor fewer.
    int r[10];
    for (int& v : r) v = GameRandom();
    SeedRandom(kSeed);

    CCloudLayer layer;
    layer.lastPlacement = kStart;
    CloudUpdateInputs in;
    in.now = kStart + 24 * kHour;
    in.cloudiness = 1;
    in.windAngle = 0.5f;
    layer.Update(in);
    ASSERT_EQ(layer.Count(), 1u);
    const CloudRecord& c = layer.Clouds()[0];

    const int base = r[1] % 30 + 40;
    const int startX = r[4] % 70 + 90;
    const float theta = 0.5f + offset;
    // The truncation works on a negative number, so it drops the fraction toward zero. With theta
    // 0.5, -200 x cos is -175.5 and becomes -175, so the end lies 175 cells beyond the start; in
    // y, -95.9 becomes -95 and the end is 320.
    const int endX = startX - int(std::trunc(-200.0 * std::cos(theta)));
    const int endY = 225 - int(std::trunc(-200.0 * std::sin(theta)));
    // A remainder of 5 gives (5 + 20) x 0.1 = 2.5.
    const float scale = float((r[5] % 30 + 20) * 0.1);
    const float startAngle = float(((r[7] % 628) * 0.01 - 3.14) * 0.125);
    EXPECT_EQ(c.kind, r[0] % 3);
    EXPECT_EQ(c.width, base + r[2] % 5);
    EXPECT_EQ(c.depth, base + r[3] % 5);
    EXPECT_FLOAT_EQ(c.scale, scale);
    // Divided as float, like the scale itself, because a tiny difference before the truncation
    // could give the neighbouring cell.
    EXPECT_EQ(c.startX, int(float(startX) / scale));
    EXPECT_EQ(c.startY, int(225.0f / scale));
    EXPECT_EQ(c.endX, int(float(endX) / scale));
    EXPECT_EQ(c.endY, int(float(endY) / scale));
    EXPECT_FLOAT_EQ(c.speed, float((r[6] % 600) * 0.01 + 6.0) / scale);
    EXPECT_FLOAT_EQ(c.startAngle, startAngle);
    EXPECT_FLOAT_EQ(c.endAngle, float(startAngle + (r[8] % 10) * 0.01));
    EXPECT_EQ(c.endTime, 48 * kHour);
    EXPECT_EQ(c.fadeDuration, 2 * kHour);
    EXPECT_EQ(c.maxOpacity, 238);
    EXPECT_EQ(layer.lastPlacement, in.now);
    // Nothing else was drawn.
    EXPECT_EQ(GameRandom(), r[9]);
}

// One call both starts the cloud and moves it: 3,000 ms at speed 180 and scale 1 are three steps
// of one pixel. That is well short of the path of about 42 pixels, so the cloud is still there to
// check.
TEST(CloudLayerTest, TheLandsFrameStepReadsTheClock) {
    CLand land(4);
    land.clouds.AddCloud(0, 10, 10, 0, 0, 1, 0, 48, 8, 1.0f, 180.0f, 0.0f, 0.0f, 255);
    // The clock is global, so it is saved here and put back before the first assertion that could
    // leave the test early.
    const PlayStateRecord saved = PlayState;
    PlayState.gameTime = kStart;
    PlayState.frameAdvance = 3'000;
    land.UpdateClouds();
    PlayState = saved;
    ASSERT_EQ(land.clouds.Count(), 1u);
    EXPECT_EQ(land.clouds.Clouds()[0].startTime, kStart);
    EXPECT_FLOAT_EQ(land.clouds.Clouds()[0].travelled, 3.0f);
    // Destroy has to empty the cloud list along with the land.
    land.Destroy();
    EXPECT_EQ(land.clouds.Count(), 0u);
}

// ---------------------------------------------------------------- section 21

class CloudSectionTest : public ::testing::Test {
protected:
    // Written and Take point the global land at a test's local object. The old pointer is kept
    // here and restored in TearDown, which googletest runs even after a failed assertion.
    void SetUp() override { saved_ = SingletonTable.land; }
    void TearDown() override { SingletonTable.land = saved_; }

    const SaveSectionRow& Row() const { return SaveSectionRows()[21]; }
    // Works through the section's table row as a save does: the size is asked for first, and the
    // write then gets a buffer of exactly that length.
    std::vector<uint8_t> Written(CLand& land) const {
        SingletonTable.land = &land;
        uint64_t size = 0;
        EXPECT_EQ(Row().size(Row(), size), 1);
        std::vector<uint8_t> bytes(size);
        EXPECT_EQ(Row().write(Row(), bytes), 1);
        return bytes;
    }
    // 1 taken and read, 0 refused by the check.
    int Take(CLand& land, std::span<const uint8_t> bytes) const {
        SingletonTable.land = &land;
        StagedSections staged(1);
        staged.At(21).bytes = bytes;
        // The check runs before the read, so refused bytes never reach the land's list.
        if (CheckStagedSection(Row(), staged) != 1) return 0;
        EXPECT_EQ(Row().read(Row(), staged.At(21)), 1);
        return 1;
    }
    // Gives two unlike clouds, one with a lifetime and one with kCloudNoEnd, already under way.
    // The 7,300 ms are seven whole steps with 300 ms left in accumulated, which the layout test
    // looks for.
    static void AddTwo(CLand& land) {
        land.clouds.AddCloud(1, 50, 50, 106, 106, 106, -4, 48, 8, 1.4f, 14.0f, 0.1f, -0.3f, 255);
        land.clouds.AddCloud(2, 44, 41, 100, 225, 300, 225, kCloudNoEnd, 2, 3.2f, 9.5f, -0.2f, -0.15f, 238);
        land.clouds.Advance(kStart, 7'300, 0);
    }

    CLand* saved_ = nullptr;
};

TEST_F(CloudSectionTest, TheListRoundTrips) {
    CLand land(4), other(4);
    AddTwo(land);
    const std::vector<uint8_t> bytes = Written(land);
    // The section is a 4 byte count followed by 96 bytes for each cloud.
    ASSERT_EQ(bytes.size(), 4u + 2 * 96);
    ASSERT_EQ(Take(other, bytes), 1);
    ASSERT_EQ(other.clouds.Count(), 2u);
    // The records are compared byte by byte, so floats have to come back with the same bits and
    // not merely close.
    EXPECT_EQ(std::memcmp(other.clouds.Clouds().data(), land.clouds.Clouds().data(), 2 * sizeof(CloudRecord)), 0);
    EXPECT_EQ(Written(other), bytes);
    // The record's layout in the file.
    os::ByteReader in(bytes);
    EXPECT_EQ(in.u32(), 2u);
    EXPECT_EQ(in.i32(), 1); // kind
    // Offsets count from the start of the section: 4 for the count, then the place inside the
    // first record. The start time is at 56, followed by end time and accumulated, eight bytes
    // each.
    ASSERT_TRUE(in.seek(4 + 56));
    EXPECT_EQ(in.i64(), kStart); // start time
    EXPECT_EQ(in.i64(), kStart + 48 * kHour);
    EXPECT_EQ(in.i64(), 300); // accumulated
    ASSERT_TRUE(in.seek(4 + 88));
    EXPECT_EQ(in.u8(), 255);
}

// A section with no bytes at all is accepted like one whose count is 0, and both must clear what
// the land held before.
TEST_F(CloudSectionTest, ACountOfZeroOrNoSectionEmptiesTheList) {
    CLand land(4), empty(4);
    const std::vector<uint8_t> zero = Written(empty);
    EXPECT_EQ(zero, std::vector<uint8_t>(4, 0));
    for (const std::vector<uint8_t>& bytes : {zero, std::vector<uint8_t>{}}) {
        // The previous pass emptied the list, so it is filled again to give this pass something to
        // remove.
        AddTwo(land);
        ASSERT_EQ(Take(land, bytes), 1);
        EXPECT_EQ(land.clouds.Count(), 0u);
    }
}

// Each case changes one value or the length of a good section. The length must be exactly 4 + 96 x
// count, the kind 0 to 2, the scale at least 1, the fade not negative and the floats finite. Cases
// that only change the length write kind 1 over kind 1, which alters nothing.
TEST_F(CloudSectionTest, BadSectionsAreRefusedBeforeTheListChanges) {
    CLand source(4);
    source.clouds.AddCloud(1, 50, 50, 106, 106, 106, -4, 48, 8, 1.4f, 14.0f, 0.1f, -0.3f, 255);
    const std::vector<uint8_t> good = Written(source);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    enum Field { Count, Kind, Float, Int64 };
    struct Case {
        const char* what;
        Field field;
        // Counted from the start of the first record; the count field ignores it and is written at
        // the very start of the section.
        std::size_t offset;
        double value;
        int sizeChange;
        bool taken;
    };
    const Case cases[] = {
        {"as written", Kind, 0, 1, 0, true},
        {"one byte more", Kind, 0, 1, 1, false},
        {"one byte less", Kind, 0, 1, -1, false},
        {"count 2, one record", Count, 0, 2, 0, false},
        {"count 0, one record", Count, 0, 0, 0, false},
        {"count 2, two records", Count, 0, 2, 96, true},
        {"kind 2", Kind, 0, 2, 0, true},
        {"kind 3", Kind, 0, 3, 0, false},
        {"kind -1", Kind, 0, -1, 0, false},
        {"scale 1", Float, 32, 1.0, 0, true},
        {"scale below 1", Float, 32, 0.99, 0, false},
        {"scale NaN", Float, 32, nan, 0, false},
        {"travelled NaN", Float, 36, nan, 0, false},
        {"path length infinite", Float, 40, inf, 0, false},
        {"speed NaN", Float, 44, nan, 0, false},
        {"start angle infinite", Float, 48, -inf, 0, false},
        {"end angle NaN", Float, 52, nan, 0, false},
        {"fade 0", Int64, 80, 0, 0, true},
        {"fade -1", Int64, 80, -1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        if (c.sizeChange > 0) {
            // A second record, the same as the first.
            for (int i = 0; i < c.sizeChange; ++i) bytes.push_back(bytes[4 + std::size_t(i) % 96]);
        } else if (c.sizeChange < 0) {
            // The value written afterwards is near the front, so the missing last byte does not
            // affect it.
            bytes.pop_back();
        }
        os::ByteWriter out(std::span<uint8_t>(bytes).subspan(c.field == Count ? 0 : 4 + c.offset));
        switch (c.field) {
        case Count: out.u32(uint32_t(c.value)); break;
        case Kind: out.i32(int32_t(c.value)); break;
        case Float: out.f32(float(c.value)); break;
        case Int64: out.i64(int64_t(c.value)); break;
        }
        CLand land(4);
        // Two known clouds are in place so that a refusal which had already cleared or partly
        // replaced the list would show.
        AddTwo(land);
        const std::vector<uint8_t> before = Written(land);
        EXPECT_EQ(Take(land, bytes), c.taken ? 1 : 0);
        if (!c.taken) {
            EXPECT_EQ(Written(land), before);
            // Load is also called directly, without the check in front of it, and has to refuse
            // the same bytes and leave the list alone by itself.
            EXPECT_EQ(land.clouds.Load(bytes), 0);
            EXPECT_EQ(Written(land), before);
        }
    }
}

// Starting adds the current time to the stored lifetime, and stepping adds the advance to
// accumulated; with both at the largest value, plain addition would overflow. The end time must
// stay at the maximum and accumulated must come down to less than one second.
TEST_F(CloudSectionTest, LoadedTimesAtTheEndsOfTheRangeStepWithoutWrapping) {
    CLand land(4);
    // Speed 0 matters here: the enormous number of whole seconds taken from accumulated then moves
    // the cloud nowhere, and it survives for the checks.
    land.clouds.AddCloud(0, 10, 10, 0, 0, 100, 0, 48, 8, 1.0f, 0.0f, 0.0f, 0.0f, 255);
    std::vector<uint8_t> bytes = Written(land);
    os::ByteWriter out(std::span<uint8_t>(bytes).subspan(4 + 64));
    out.i64(std::numeric_limits<int64_t>::max()); // end time, not started
    out.i64(std::numeric_limits<int64_t>::max()); // accumulated
    out.i64(std::numeric_limits<int64_t>::max()); // fade
    ASSERT_EQ(Take(land, bytes), 1);
    land.clouds.Advance(kStart, kHour, 0);
    ASSERT_EQ(land.clouds.Count(), 1u);
    EXPECT_EQ(land.clouds.Clouds()[0].endTime, std::numeric_limits<int64_t>::max());
    EXPECT_LT(land.clouds.Clouds()[0].accumulated, 1'000);
    EXPECT_EQ(land.clouds.Clouds()[0].opacity, 255); // the whole fade still ahead
}

} // namespace
