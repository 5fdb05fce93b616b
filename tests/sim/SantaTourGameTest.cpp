// Santa's tour in a running game, seen in the view a loaded game opens with:
// the shipped new game with four stations under that view, on 24 December
// at 18:50, saved and opened again, runs through 19:00 by the game's own
// frames; the hourly step sends Santa from the map's edge round the
// stations, and his square comes wholly into the view the game opened on
// and shows in the frame. The view opens on the same place in every game
// (its position is not saved), so the route found here is the one the
// program shows when it opens the file.
//
// With KV_KEEP_SANTA_DEMO=<file> the saved game is also copied there, to be
// opened by the program (kelvoria --headless --open <file> --frames N
// --screenshot shot.bmp).
#include "app/GameFixture.h"

#include "app/GameFiles.h"
#include "gfx/D3DDevice.h"
#include "gfx/RenderTarget.h"
#include "mapview/BusyMapScene.h"
#include "mapview/MapView.h"
#include "sim/AmbientKinds.h"
#include "sim/AmbientObjectManager.h"
#include "sim/GameClock.h"
#include "transport/StationList.h"
#include "world/Land.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

KV_THREADED_SUITE(SantaTourGame);

namespace {

using SantaTourGame = kvtest::ShippedNewGameFixture;

// Ten game minutes a frame: 20 of the objects' steps.
constexpr int kFrameStep = 600'000;
// Santa's tour over four stations lasts less than twelve hours.
constexpr int kMostFrames = 72;
// The stations stand this many cells either side of the tour's middle.
constexpr int kStationReachX = 3, kStationReachY = 2;

// Where the point at a level over a cell lands on the screen.
ViewPoint OnScreen(const CAmbientObject& santa, int x, int y, int level) {
    const CMapView& view = *SingletonTable.mapView;
    const PathPoint point = santa.CellPoint({int16_t(x), int16_t(y), int16_t(level)});
    const ViewPoint& p = point.view[std::size_t(santa.ViewDirection())];
    ViewPoint spot;
    view.ViewToScreen(p.x, p.y, spot.x, spot.y);
    return spot;
}

// The cell over which Santa, at his flying level, is seen in the middle of
// the view: the stations go about it.
AmbientCellPos TourMiddle(const CAmbientObject& santa) {
    const MapViewport& viewport = SingletonTable.mapView->mainView.viewport;
    const float middleX = float(viewport.x) + float(viewport.width) / 2;
    const float middleY = float(viewport.y) + float(viewport.height) / 2;
    const int level = AmbientAltitudeTable[kAmbientSanta];
    AmbientCellPos best;
    float bestDistance = std::numeric_limits<float>::max();
    for (int y = 0; y < kAmbientSide; ++y)
        for (int x = 0; x < kAmbientSide; ++x) {
            const ViewPoint spot = OnScreen(santa, x, y, level);
            const float distance = std::hypot(spot.x - middleX, spot.y - middleY);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = {int16_t(x), int16_t(y), int16_t(level)};
            }
        }
    return best;
}

// Santa's square on the screen.
struct Square {
    float left, top, right, bottom;
};
Square SquareOf(const CAmbientObject& santa) {
    const ViewPoint& p = santa.screenPoints[std::size_t(santa.ViewDirection())];
    ViewPoint spot;
    SingletonTable.mapView->ViewToScreen(p.x, p.y, spot.x, spot.y);
    const float half = float(santa.RenderTarget()->GetWidth()) * SingletonTable.mapView->zoom / 2;
    return {spot.x - half, spot.y - half, spot.x + half, spot.y + half};
}
bool InsideView(const Square& s) {
    const MapViewport& v = SingletonTable.mapView->mainView.viewport;
    return s.left >= float(v.x) && s.top >= float(v.y) && s.right <= float(v.x + v.width) &&
        s.bottom <= float(v.y + v.height);
}

CAmbientObject* ActiveSanta() {
    for (CAmbientObject* object : SingletonTable.ambientObjects->ActiveObjects())
        if (object->kind == kAmbientSanta) return object;
    return nullptr;
}

// The colours of the back buffer (the frame presented last) inside a square.
std::vector<uint32_t> PixelsIn(const Square& square) {
    const gpu::SurfacePtr& frame = SingletonTable.d3dDevice->GetBackBuffer();
    const std::size_t pitch = frame->Pitch() / 4;
    std::vector<uint32_t> pixels;
    for (int y = std::max(0, int(square.top)); y < std::min(frame->Height(), int(square.bottom)); ++y)
        for (int x = std::max(0, int(square.left)); x < std::min(frame->Width(), int(square.right)); ++x)
            pixels.push_back(frame->Words()[std::size_t(y) * pitch + std::size_t(x)] & 0xFFFFFFu);
    return pixels;
}

TEST_F(SantaTourGame, ASavedChristmasEveShowsSantaInTheOpeningView) {
    std::string message;
    ASSERT_EQ(OpenGameFile(newGame_, message), 1) << message;
    // Santa's model from the install data, in this game's install folder, and
    // Santa made again now that it is there.
    const std::filesystem::path install = kvtest::BusyMapScene::InstallFolder();
    std::filesystem::create_directories(tmp_.File("Model/santa"));
    for (const char* file : {"Model/santa/santa.x", "Data/skinmesh.bin"})
        std::filesystem::copy_file(install / file, tmp_.File(file), std::filesystem::copy_options::overwrite_existing);
    CAmbientObjectManager& manager = *SingletonTable.ambientObjects;
    manager.ReplaceObject(kAmbientSanta, CreateAmbientObject(kAmbientSanta, manager));
    const CAmbientObject& idleSanta = *manager.GetIdleObject(kAmbientSanta);
    ASSERT_TRUE(idleSanta.HasRenderView());

    // Four stations about the tour's middle.
    const AmbientCellPos middle = TourMiddle(idleSanta);
    const int ground = SingletonTable.land->GetCellHeight(middle.x, middle.y);
    CStationList& stations = *SingletonTable.stationList;
    for (const int dy : {-kStationReachY, kStationReachY})
        for (const int dx : {-kStationReachX, kStationReachX})
            ASSERT_EQ(stations.AddStation(0, 0, 1, kShortPlatform, 0, middle.x + dx, middle.y + dy, ground), 1);

    GameCalendar.month = 12;
    GameCalendar.day = 24;
    GameCalendar.hour = 18;
    GameCalendar.minute = 50;
    SetGameTimeFromCalendar();
    const std::string saved = tmp_.File("User/Data/santa_demo.kvd");
    ASSERT_EQ(SaveGameFile(saved, message), 1) << message;
    if (const char* keep = std::getenv("KV_KEEP_SANTA_DEMO"))
        std::filesystem::copy_file(saved, keep, std::filesystem::copy_options::overwrite_existing);

    // Another game in between, then the saved one: the evening before the
    // tour, the view where a loaded game opens.
    ASSERT_EQ(OpenGameFile(newGame_, message), 1) << message;
    ASSERT_EQ(OpenGameFile(saved, message), 1) << message;
    ASSERT_EQ(GameCalendar.day, 24);
    ASSERT_EQ(GameCalendar.hour, 18);
    ASSERT_EQ(ActiveSanta(), nullptr);

    bool started = false, inView = false;
    for (int frame = 0; frame < kMostFrames && !inView; ++frame) {
        PlayState.fixedStep = kFrameStep;
        RunFrame(app_->gameState);
        ASSERT_EQ(app_->gameState->state, kStateGame);
        const CAmbientObject* santa = ActiveSanta();
        if (!santa) {
            ASSERT_FALSE(started) << "the tour ended at " << GameCalendar.hour << ":" << GameCalendar.minute
                                  << " without Santa wholly in the view";
            continue;
        }
        if (!started) {
            EXPECT_EQ(GameCalendar.hour, 19);
            EXPECT_EQ(GameCalendar.day, 24);
        }
        started = true;
        inView = InsideView(SquareOf(*santa));
    }
    ASSERT_TRUE(started);
    ASSERT_TRUE(inView);
    EXPECT_FALSE(manager.Stars().empty());

    // The same frame again with Santa drawn clear: his square showed him.
    auto& santa = dynamic_cast<CSanta&>(*ActiveSanta());
    const Square square = SquareOf(santa);
    PlayState.pauseFlag = 1;
    RunFrame(app_->gameState);
    const std::vector<uint32_t> with = PixelsIn(square);
    const float alpha = santa.alpha;
    santa.alpha = 0.0f;
    RunFrame(app_->gameState);
    const std::vector<uint32_t> without = PixelsIn(square);
    santa.alpha = alpha;
    PlayState.pauseFlag = 0;
    ASSERT_EQ(with.size(), without.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < with.size(); ++i) differing += with[i] != without[i] ? 1 : 0;
    EXPECT_GT(differing, 100u);
}

} // namespace
