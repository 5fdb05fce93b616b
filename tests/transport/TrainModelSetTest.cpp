// The train model set: when the train slots share their render targets, the
// settings it reads and writes back, the switch to shared targets when many
// trains are loaded on a small card, that shared targets are never released
// by a record, which part and turn a car is rendered with, and that a car's
// target is rendered again only when what it shows changes.
#include "TrainModelSetTestSupport.h"

#include "GoldenImage.h"
#include "gfx/PaletteState.h"
#include "support/ThreadedSuites.h"
#include "transport/CarRender.h"

#include <algorithm>
#include <cmath>

KV_THREADED_SUITE(TrainModelSetTest);

namespace kvtest {
namespace {

using TrainModelSetTest = TrainModelWorld;

TEST_F(TrainModelSetTest, SharedTargetsFollowDisplayMemoryOptionAndSetting) {
    struct Case {
        const char* memory;
        int lowMemoryOption, sharing, shared;
    };
    const Case cases[] = {
        {"64 MB", 0, 0, 1},
        {"64 MB", 1, 0, 1},
        {"200 MB", 0, 0, 1},
        {"200 MB", 0, 1, 1},
        {"200 MB", 1, 0, 0},
        {"200 MB", 1, 1, 1},
        {"512 MB", 0, 0, 0},
        {"512 MB", 0, 1, 1},
        {"512 MB", 1, 0, 0},
        {"no number", 1, 0, 1},
    };
    for (const Case& c : cases) {
        state_.systemInfo.displayMemory = c.memory;
        Option(OptionId::LowVideoMemory).value = c.lowMemoryOption;
        WriteSettings(c.sharing, 40);
        EXPECT_EQ(LoadSet().SharedMode, c.shared)
            << c.memory << " option " << c.lowMemoryOption << " sharing " << c.sharing;
    }
}

TEST_F(TrainModelSetTest, TheSettingsAreClampedAndWrittenBack) {
    struct Case {
        int sharing, train, sharingAfter, trainAfter;
    };
    const Case cases[] = {{0, 90, 0, 74}, {5, -5, 1, 0}, {1, 40, 1, 40}};
    for (const Case& c : cases) {
        WriteSettings(c.sharing, c.train);
        EXPECT_EQ(LoadSet().TrainSetting, c.trainAfter);
        const CSettingsFile settings(folder_.path());
        EXPECT_EQ(settings.Read(kSettingsRenderTexTrain), c.trainAfter) << c.train;
        EXPECT_EQ(settings.Read(kSettingsRenderTexSharing), c.sharingAfter) << c.sharing;
    }
}

TEST_F(TrainModelSetTest, ManyTrainsOnASmallCardSwitchToSharedTargetsAndBack) {
    state_.systemInfo.displayMemory = "200 MB";
    Option(OptionId::LowVideoMemory).value = 1;
    WriteSettings(0, 0);
    CTrainModelSet& set = LoadSet();
    ASSERT_EQ(set.SharedMode, 0);
    for (int type = 0; type < CTrainModelSet::kSwitchMargin - 1; ++type) ASSERT_EQ(set.SetupType(type, kPlain, 3), 1);
    EXPECT_EQ(set.SharedMode, 0);
    EXPECT_NE(set.GetCarTarget(0, 0), set.SharedTargets[0].texture);
    ASSERT_EQ(set.SetupType(13, kPlain, 3), 1);
    EXPECT_EQ(set.LoadedCount, 14);
    EXPECT_EQ(set.SharedMode, 1);
    for (int type = 0; type < 14; ++type) {
        EXPECT_EQ(set.GetCarTarget(type, 6), set.SharedTargets[6].texture) << type;
        EXPECT_EQ(set.Types[std::size_t(type)].OwnsTargets, 0) << type;
    }
    // Below 15 loaded records the choice is made again as at loading; a
    // record made below the switching count then has targets of its own.
    ASSERT_EQ(set.ReleaseType(13), 1);
    EXPECT_EQ(set.SharedMode, 0);
    ASSERT_EQ(set.ReleaseType(12), 1);
    ASSERT_EQ(set.SetupType(20, kPlain, 3), 1);
    EXPECT_NE(set.GetCarTarget(20, 0), set.SharedTargets[0].texture);
    for (int type = 0; type < CTrainModelSet::kTypes; ++type) ASSERT_EQ(set.ReleaseType(type), 1);
    EXPECT_EQ(set.LoadedCount, 0);
    for (const CRenderTarget& target : set.SharedTargets) EXPECT_TRUE(target.HasTexture());
    EXPECT_TRUE(meshes_.Items().empty());
}

TEST_F(TrainModelSetTest, ARecordThatTookSharedTargetsNeverReleasesThem) {
    WriteSettings(1, 40);
    CTrainModelSet& set = LoadSet();
    ASSERT_EQ(set.SharedMode, 1);
    ASSERT_EQ(set.SetupType(0, kPlain, 2), 1);
    ASSERT_EQ(set.SetupType(60, kPlain, 7), 1);
    // The setting goes off and another release decides again: the train
    // slots would now have targets of their own.
    WriteSettings(0, 40);
    ASSERT_EQ(set.SetupType(1, kPlain, 2), 1);
    ASSERT_EQ(set.ReleaseType(1), 1);
    EXPECT_EQ(set.SharedMode, 0);
    ASSERT_EQ(set.ReleaseType(0), 1);
    ASSERT_EQ(set.ReleaseType(60), 1);
    for (const CRenderTarget& target : set.SharedTargets) EXPECT_TRUE(target.HasTexture());
    ASSERT_EQ(set.SetupType(2, kPlain, 2), 1);
    EXPECT_NE(set.GetCarTarget(2, 0), nullptr);
    EXPECT_NE(set.GetCarTarget(2, 0), set.SharedTargets[0].texture);
}

TEST_F(TrainModelSetTest, SetupRefusesUnknownVehiclesAndMissingModelsAndIgnoresHighTypes) {
    CTrainModelSet& set = LoadSet();
    EXPECT_EQ(set.SetupType(3, 4'321, 2), 0);
    EXPECT_EQ(set.Types[3].Loaded, 0);
    EXPECT_EQ(set.SetupType(74, kPlain, 2), 1);
    EXPECT_EQ(set.ReleaseType(74), 0);
    EXPECT_EQ(set.ReleaseType(-1), 0);
    EXPECT_EQ(set.LoadedCount, 0);

    std::filesystem::remove(folder_.Path("train/share/high.x"));
    EXPECT_EQ(set.SetupType(4, kPlain, 2), 0);
    EXPECT_EQ(set.Types[4].Loaded, 0);
    EXPECT_EQ(set.LoadedCount, 0);
    // The part found before the missing one went back to the cache.
    EXPECT_TRUE(meshes_.Items().empty());
    EXPECT_EQ(set.GetCarTarget(4, 0), nullptr);
    const float angles[2] = {0, 0};
    EXPECT_EQ(set.RenderCar(4, 0, angles, 1), nullptr);
}

TEST_F(TrainModelSetTest, TheContainerTrainShowsRowE) {
    CTrainModelSet& set = LoadSet();
    ASSERT_EQ(set.SetupType(0, kContainers, 4), 1);
    ASSERT_EQ(set.SetupType(1, kPlain, 4), 1);
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(set.Types[0].CarVariant[std::size_t(c)], kContainerTrainRow) << c;
        EXPECT_LT(set.Types[1].CarVariant[std::size_t(c)], 4) << c;
    }
    set.RandomizeCarVariants(0);
    EXPECT_EQ(set.Types[0].CarVariant[3], kContainerTrainRow);
}

// Where a rendered car shows in its target: the centre of its drawn pixels.
struct Centre {
    double x = 0, y = 0;
    int count = 0;
};
Centre DrawnCentre(const std::vector<uint32_t>& pixels) {
    Centre c;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        if (pixels[i] >> 24) {
            c.x += double(i % CTrainModelSet::kTargetSize);
            c.y += double(i / CTrainModelSet::kTargetSize);
            ++c.count;
        }
    if (c.count) {
        c.x /= c.count;
        c.y /= c.count;
    }
    return c;
}

TEST_F(TrainModelSetTest, TurnedCarsAndReversedTrainsTakeTheTurnedPart) {
    CTrainModelSet& set = LoadSet();
    ASSERT_EQ(set.SetupType(0, kPlain, 2), 1);
    TrainModelRecord& record = set.Types[0];
    // Formation block 1 (two cars) turns its second car round.
    VehicleRecord turnedVehicle = *record.Vehicle;
    turnedVehicle.Formations[1].CarTurned[1] = 1;
    record.Vehicle = &turnedVehicle;
    const float angles[2] = {0, 0};
    auto render = [&](int car, int turned) {
        record.Turned = uint8_t(turned);
        const gpu::TexturePtr texture = set.RenderCar(0, car, angles, 1);
        EXPECT_NE(texture, nullptr);
        return DrawnCentre(TargetPixels(texture));
    };
    const Centre plain = render(0, 0);
    ASSERT_GT(plain.count, 0);
    const bool plainRight = plain.x > 64.0; // part 0 lies off the middle
    EXPECT_GT(std::abs(plain.x - 64.0), 4.0);

    struct Case {
        int car, turned;
        bool mirrored, high;
    };
    const Case cases[] = {
        {1, 0, true, true},  // the formation turns the car: part 1, half a turn
        {0, 1, false, true}, // the train runs reversed: part 1
        {1, 1, true, false}, // both: back to part 0, half a turn
    };
    for (const Case& c : cases) {
        const Centre got = render(c.car, c.turned);
        ASSERT_GT(got.count, 0);
        EXPECT_EQ(got.x > 64.0, plainRight != c.mirrored) << c.car << " " << c.turned;
        EXPECT_EQ(got.y < plain.y - 4.0, c.high) << c.car << " " << c.turned;
    }
}

TEST_F(TrainModelSetTest, RenderingRefusesOutOfRangeCarsAndParts) {
    CTrainModelSet& set = LoadSet();
    const float angles[2] = {0, 0};
    EXPECT_EQ(set.RenderCar(0, 0, angles, 1), nullptr);
    ASSERT_EQ(set.SetupType(0, kPlain, 2), 1);
    EXPECT_EQ(set.RenderCar(0, 7, angles, 1), nullptr);
    EXPECT_EQ(set.RenderCar(74, 0, angles, 1), nullptr);
    // A part index beyond the table draws nothing.
    VehicleRecord broken = *set.Types[0].Vehicle;
    broken.Formations[1].CarPart[0] = 200;
    set.Types[0].Vehicle = &broken;
    const gpu::TexturePtr texture = set.RenderCar(0, 0, angles, 1);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(DrawnCentre(TargetPixels(texture)).count, 0);
}

TEST_F(TrainModelSetTest, OneCarLitAndUnlitMatchesItsGolden) {
    CTrainModelSet& set = LoadSet();
    ASSERT_EQ(set.SetupType(0, kLit, 1), 1);
    const float angles[2] = {0, 30};
    for (int lit = 0; lit < 2; ++lit) {
        const gpu::TexturePtr texture = set.RenderCar(0, 0, angles, lit);
        ASSERT_NE(texture, nullptr);
        ExpectMatchesGolden(lit ? "train_car_lit.bmp" : "train_car_unlit.bmp", TargetPixels(texture),
            CTrainModelSet::kTargetSize, CTrainModelSet::kTargetSize);
    }
}

// A car is drawn along its rails: at the yaw for a screen direction its
// body's length lies along that direction, its lamps at the front end. The
// directions are those the map shows straights along x and y and the two
// diagonals at, both ways; a quarter turn of the view shows each of them
// along another of the four.
TEST_F(TrainModelSetTest, ACarLiesAlongTheScreenDirectionOfItsRailsFrontFirst) {
    CTrainModelSet& set = LoadSet();
    ASSERT_EQ(set.SetupType(0, kLit, 1), 1);
    constexpr double kRadian = 57.29577951308232;
    // Screen steps of one cell (the map's projection, y down).
    const struct {
        const char* what;
        double dx, dy;
    } rails[] = {
        {"along x", 38, 19},
        {"along y", -25, 25},
        {"diagonal x+y", 13, 44},
        {"diagonal x-y", 63, -6},
    };
    for (const auto& r : rails) {
        for (int way = 0; way < 2; ++way) {
            const double dx = way ? -r.dx : r.dx, dy = way ? -r.dy : r.dy;
            const double screen = std::atan2(dy, dx) * kRadian;
            SCOPED_TRACE(std::string(r.what) + (way ? ", backward" : ", forward"));
            const float angles[2] = {0, float(CarModelYaw(screen))};
            const std::vector<uint32_t> pixels = TargetPixels(set.RenderCar(0, 0, angles, 1));
            // The body's principal axis and the lamps' place from its centre.
            double n = 0, mx = 0, my = 0, lx = 0, ly = 0, lamps = 0;
            for (std::size_t i = 0; i < pixels.size(); ++i) {
                if (!(pixels[i] >> 24)) continue;
                const double x = double(i % CTrainModelSet::kTargetSize), y = double(i / CTrainModelSet::kTargetSize);
                if ((pixels[i] & 0xFFFFFFu) == 0xFFFFFFu) {
                    lx += x;
                    ly += y;
                    ++lamps;
                }
                mx += x;
                my += y;
                ++n;
            }
            ASSERT_GT(n, 0);
            ASSERT_GT(lamps, 0);
            mx /= n;
            my /= n;
            double sxx = 0, syy = 0, sxy = 0;
            for (std::size_t i = 0; i < pixels.size(); ++i) {
                if (!(pixels[i] >> 24)) continue;
                const double x = double(i % CTrainModelSet::kTargetSize) - mx;
                const double y = double(i / CTrainModelSet::kTargetSize) - my;
                sxx += x * x;
                syy += y * y;
                sxy += x * y;
            }
            const double axis = 0.5 * std::atan2(2 * sxy, sxx - syy) * kRadian;
            double off = std::fmod(std::abs(axis - screen), 180.0);
            off = std::min(off, 180.0 - off);
            EXPECT_LT(off, 4.0) << "the body lies at " << axis << " degrees, the rails at " << screen;
            // The lamps stand ahead of the centre along the direction.
            const double ahead = (lx / lamps - mx) * dx + (ly / lamps - my) * dy;
            EXPECT_GT(ahead, 0.0);
        }
    }
}

// A car's target is rendered again when anything it is rendered from
// changes, and only then: a rendering of the same models, angles, light and
// shade would clear the target and finish every recorded draw that samples
// it. Whether the set rendered shows in the device's state stamp (a
// rendering binds the car's target).
TEST_F(TrainModelSetTest, ACarTargetIsRenderedAgainOnlyWhenWhatItShowsChanges) {
    CPaletteState palette;
    SingletonTable.paletteState = &palette;
    CTrainModelSet& set = LoadSet();
    ASSERT_EQ(set.SharedMode, 0);
    ASSERT_EQ(set.SetupType(0, kLit, 1), 1);
    const gpu::Device& device = engine_.device();
    const float first[2] = {0, 30};
    const uint32_t firstShade = palette.lightColour.shade;
    auto render = [&](const float angles[2], int lit, uint32_t shade, bool& rendered) {
        palette.lightColour.shade = shade;
        const uint64_t before = device.StateStamp();
        const gpu::TexturePtr texture = set.RenderCar(0, 0, angles, lit);
        rendered = device.StateStamp() != before;
        EXPECT_NE(texture, nullptr);
        return texture ? TargetPixels(texture) : std::vector<uint32_t>{};
    };
    bool rendered = false;
    const std::vector<uint32_t> shown = render(first, 1, firstShade, rendered);
    EXPECT_TRUE(rendered);
    EXPECT_EQ(render(first, 1, firstShade, rendered), shown);
    EXPECT_FALSE(rendered);

    struct Change {
        const char* what;
        float angles[2];
        int lit;
        uint32_t shade;
    };
    const Change changes[] = {
        {"yaw", {0, 60}, 1, firstShade},
        {"pitch", {10, 30}, 1, firstShade},
        {"light", {0, 30}, 0, firstShade},
        {"shade", {0, 30}, 1, 0xFF404040u},
    };
    for (const Change& c : changes) {
        // The change is rendered, and so is the way back to the first
        // picture, which comes out as it first did; once back, it is held.
        EXPECT_NE(render(c.angles, c.lit, c.shade, rendered), shown) << c.what;
        EXPECT_TRUE(rendered) << c.what;
        EXPECT_EQ(render(first, 1, firstShade, rendered), shown) << c.what;
        EXPECT_TRUE(rendered) << c.what;
        EXPECT_EQ(render(first, 1, firstShade, rendered), shown) << c.what;
        EXPECT_FALSE(rendered) << c.what;
    }

    // A record set up again renders into targets that hold nothing yet.
    ASSERT_EQ(set.ReleaseType(0), 1);
    ASSERT_EQ(set.SetupType(0, kLit, 1), 1);
    EXPECT_EQ(render(first, 1, firstShade, rendered), shown);
    EXPECT_TRUE(rendered);
    SingletonTable.paletteState = nullptr;
}

// Shared targets serve the cars of every record in turn: each rendering
// into one is kept apart by what it was rendered from, and a record's
// release forgets what they hold.
TEST_F(TrainModelSetTest, SharedTargetsAreRenderedForEachCarThatTakesThem) {
    WriteSettings(1, 0);
    CTrainModelSet& set = LoadSet();
    ASSERT_EQ(set.SharedMode, 1);
    ASSERT_EQ(set.SetupType(0, kPlain, 2), 1);
    ASSERT_EQ(set.SetupType(1, kLit, 1), 1);
    const gpu::Device& device = engine_.device();
    const float angles[2] = {0, 30};
    auto rendered = [&](int type) {
        const uint64_t before = device.StateStamp();
        EXPECT_NE(set.RenderCar(type, 0, angles, 1), nullptr);
        return device.StateStamp() != before;
    };
    EXPECT_TRUE(rendered(0));
    EXPECT_FALSE(rendered(0));
    EXPECT_TRUE(rendered(1)); // the same shared target, another car
    EXPECT_TRUE(rendered(0));
    ASSERT_EQ(set.ReleaseType(1), 1);
    EXPECT_TRUE(rendered(0));
}

} // namespace
} // namespace kvtest
