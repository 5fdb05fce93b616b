// The engine and world objects: their creation and deletion order, the
// frame loop's states, the loading thread and the device-reset rebuild.
#include "app/GameFixture.h"
#include "core/ScenarioTable.h"

#include "app/GameApp.h"
#include "app/GameState.h"
#include "app/MainFrame.h"
#include "save/SaveLoad.h"
#include "gfx/D3DDevice.h"
#include "sim/GameSpeed.h"
#include "world/Land.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/WindowLayer.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/ZoomSteps.h"
#include "support/ThreadedSuites.h"

#include <algorithm>
#include <set>

KV_THREADED_SUITE(EngineLifecycleTest);
KV_THREADED_SUITE(DeviceResetTest);

namespace {

using kvtest::GameFixture;

// In these lists "+" marks a creation and "-" a deletion. They are compared with the filtered
// trace for full equality, so a change of order, a missing object or one made twice fails. A new
// object has to be added here by hand, because names not listed are filtered out.
const std::vector<std::string> kEngineCreation = {
    "+CD3DDevice",
    "+CInputDevices",
    "+CSystemInfo",
    "+CRenderStateBlock",
    "+CFontSet",
    "+CGameSound",
    "+CTextEntrySet",
    "+CTextureCache",
    "+CMeshCache",
    "+CLoadingScreen",
};
// The first two entries matter beyond this comparison: the lost-device test expects creation to
// stop between CPaletteSet and CVehicleCatalog.
const std::vector<std::string> kWorldCreation = {
    "+CPaletteSet",
    "+CVehicleCatalog",
    "+CWindowLayer",
    "+CStructureTable",
    "+CWorldGrid",
    "+CTileRenderer",
    "+CTrackShapeIndex",
    "+CPointsSchedule",
    "+CStationList",
    "+CStationTimetable",
    "+CFootprintLayer",
    "+CUnreadWorldObject",
    "+CTrainFleet",
    "+CStationDevelopment",
    "+CLand",
    "+CPaletteState",
    "+CMapView",
    "+CRoadTraffic",
    "+CShipManager",
    "+CAmbientObjectManager",
    "+CTrainModelSet",
    "+CCraneModel",
    "+CFireworks",
    "+CBackBufferCopy",
    "+CConstructionMap",
    "+CMapEdgeLinks",
    "+CScreenPrinter",
    "+CStillCapture",
    "+CMovieCapture",
    "+CSaveLoad",
};
// All world objects go before the engine objects, in an order that is not
// the reverse of their creation; the device goes last.
const std::vector<std::string> kDestruction = {
    "-CConstructionMap",
    "-CMapEdgeLinks",
    "-CRoadTraffic",
    "-CShipManager",
    "-CAmbientObjectManager",
    "-CPaletteState",
    "-CTrainModelSet",
    "-CCraneModel",
    "-CFireworks",
    "-CMapView",
    "-CLand",
    "-CStationDevelopment",
    "-CFootprintLayer",
    "-CStationTimetable",
    "-CStationList",
    "-CPointsSchedule",
    "-CTrackShapeIndex",
    "-CUnreadWorldObject",
    "-CTrainFleet",
    "-CTileRenderer",
    "-CWorldGrid",
    "-CStructureTable",
    "-CScreenPrinter",
    "-CStillCapture",
    "-CMovieCapture",
    "-CSaveLoad",
    "-CWindowLayer",
    "-CPaletteSet",
    "-CBackBufferCopy",
    "-CVehicleCatalog",
    "-CMeshCache",
    "-CTextureCache",
    "-CTextEntrySet",
    "-CSystemInfo",
    "-CGameSound",
    "-CFontSet",
    "-CRenderStateBlock",
    "-CLoadingScreen",
    "-CInputDevices",
    "-CD3DDevice",
};

// The trace restricted to the objects the lists above name.
std::vector<std::string> Only(const std::vector<std::string>& trace, const std::vector<std::string>& names) {
    // The set only answers whether a name is wanted. Order and repeats come from walking the trace
    // itself, so the result can be compared directly with the lists.
    const std::set<std::string> wanted(names.begin(), names.end());
    std::vector<std::string> out;
    std::copy_if(
        trace.begin(), trace.end(), std::back_inserter(out), [&](const std::string& e) { return wanted.count(e); });
    return out;
}

bool AllSlotsEmptyButGameState() {
    const auto slots = SingletonSlots();
    // The first slot is skipped because it holds the game state, which the fixture owns and
    // DestroyEngine leaves in place. This relies on the game state staying first in the slot
    // table.
    return std::all_of(slots.begin() + 1, slots.end(), [](const void* p) { return p == nullptr; });
}

// Fetched anew on each call because a reset replaces the device object; a pointer kept across one
// would dangle. It is null while no engine exists.
gpu::Device* Device() { return SingletonTable.d3dDevice ? SingletonTable.d3dDevice->GetDevice() : nullptr; }

class EngineLifecycleTest : public GameFixture {
protected:
    void TearDown() override {
        if (gs_) {
            // The loading thread builds world objects, so it must have ended before they are
            // destroyed. The game state goes after the engine, since DestroyEngine still works on
            // it.
            JoinLoadingThread();
            // This also runs after tests that have already destroyed the engine or did not create
            // one, so DestroyEngine has to cope with empty slots.
            DestroyEngine(gs_.get());
            gs_.reset();
        }
        GameFixture::TearDown();
    }
    std::unique_ptr<CGameState> gs_ = std::make_unique<CGameState>();
};

TEST_F(EngineLifecycleTest, ObjectsAreMadeAndDeletedInTheirFixedOrders) {
    ASSERT_EQ(CreateEngine(gs_.get(), nullptr, 64, 40), 1);
    EXPECT_EQ(Only(Trace(), kEngineCreation), kEngineCreation);
    ASSERT_NE(gs_->loadingScreen, nullptr);
    EXPECT_EQ(gs_->versionText, "Version 1.00 Build 001");

    // The trace is cleared between the phases so that each comparison sees only the entries of its
    // own step.
    ClearTrace();
    ASSERT_EQ(CreateWorld(gs_.get()), 1);
    EXPECT_EQ(Only(Trace(), kWorldCreation), kWorldCreation);
    EXPECT_EQ(gs_->zoom, 1.0f);
    EXPECT_EQ(gs_->windowLayerInGame, 1);

    ClearTrace();
    DestroyEngine(gs_.get());
    EXPECT_EQ(Only(Trace(), kDestruction), kDestruction);
    EXPECT_TRUE(AllSlotsEmptyButGameState());
    EXPECT_EQ(gs_->loadingScreen, nullptr);
    // The slot still points to the fixture's object: tearing down the engine neither deletes nor
    // forgets the game state.
    EXPECT_EQ(SingletonTable.gameState, gs_.get());
}

TEST_F(EngineLifecycleTest, LostDeviceDuringWorldCreationEndsItEarlyAndTeardownCopes) {
    ASSERT_EQ(CreateEngine(gs_.get(), nullptr, 64, 40), 1);
    Device()->SetCondition(gpu::DeviceCondition::Lost);
    EXPECT_EQ(CreateWorld(gs_.get()), 0);
    // The palette set is made first and stays, while the catalogue next in the order is missing.
    // Creation therefore stopped part way without undoing its work, and the teardown below has to
    // deal with the half-built world.
    EXPECT_NE(SingletonTable.paletteSet, nullptr);
    EXPECT_EQ(SingletonTable.vehicleCatalog, nullptr);
    DestroyEngine(gs_.get());
    EXPECT_TRUE(AllSlotsEmptyButGameState());
}

TEST_F(EngineLifecycleTest, FrameLoopLoadsBehindTheLoadingScreenAndReachesTheTitle) {
    ASSERT_EQ(CreateEngine(gs_.get(), nullptr, 64, 40), 1);
    // Only changes of state are recorded, so repeated frames in one state add nothing and the
    // final list is the path taken.
    std::vector<int> states{gs_->state};
    // The limit of ten frames turns a loop that does not reach the title into a failed comparison
    // instead of a hang.
    for (int i = 0; i < 10 && gs_->state != kStateTitle; ++i) {
        RunFrame(gs_.get());
        if (states.back() != gs_->state) states.push_back(gs_->state);
        // The loading screen's frames while the thread builds the world
        // change no state; the next frame after it ends shows the title.
        ASSERT_TRUE(kvtest::TheLoadingEnd().WaitUntilFlagCleared());
    }
    EXPECT_EQ(states, (std::vector<int>{kStateStartLoading, kStateLoading, kStateTitle}));
    EXPECT_EQ(GetLoadingFlag(), 0);
    ASSERT_NE(SingletonTable.mapView, nullptr);
    EXPECT_GT(Device()->PresentCount(), 0u);
}

TEST_F(EngineLifecycleTest, LostDeviceSkipsWholeFrames) {
    ASSERT_EQ(CreateEngine(gs_.get(), nullptr, 64, 40), 1);
    Device()->SetCondition(gpu::DeviceCondition::Lost);
    // The count is taken after the device is lost, so the five frames below are measured on their
    // own.
    const uint64_t presents = Device()->PresentCount();
    for (int i = 0; i < 5; ++i) RunFrame(gs_.get());
    EXPECT_EQ(Device()->PresentCount(), presents);
    EXPECT_EQ(gs_->state, kStateStartLoading);
}

TEST_F(EngineLifecycleTest, LoadingThreadStartsOnlyOnce) {
    // Raising the flag is enough to look like a running loader; no thread is started here. It must
    // be lowered again before TearDown, which joins the loading thread.
    SetLoadingFlag(1);
    EXPECT_EQ(StartLoadingThread(), 0);
    SetLoadingFlag(0);
}

TEST_F(EngineLifecycleTest, GameThatEndsRunsOneMoreGameStepThenTitle) {
    ASSERT_EQ(CreateEngine(gs_.get(), nullptr, 64, 40), 1);
    ASSERT_TRUE(RunUntilState(gs_.get(), kStateTitle));
    // The flag drives the change both ways: one frame with it set goes from the title into the
    // game, and one frame with it cleared goes back to the title.
    GameInfo.gameRunning = 1;
    RunFrame(gs_.get());
    EXPECT_EQ(gs_->state, kStateGame);
    GameInfo.gameRunning = 0;
    RunFrame(gs_.get());
    EXPECT_EQ(gs_->state, kStateTitle);
    EXPECT_EQ(gs_->previousState, kStateGame);
}

// The rebuild after a reset needs the application object (its dialog and
// screen size), so these run a headless application.
class DeviceResetTest : public kvtest::TitleFixture {};

TEST_F(DeviceResetTest, ResetInTheTitleRebuildsEverythingAndReturnsToTheTitle) {
    Device()->SetCondition(gpu::DeviceCondition::NeedsReset);
    ClearTrace();
    // This single frame tears everything down and makes the engine objects again. The world is not
    // back yet; it follows in the frames run below, which is why the state is still
    // kStateStartReloading.
    RunFrame(app_->gameState);
    EXPECT_EQ(app_->gameState->state, kStateStartReloading);
    EXPECT_EQ(app_->gameState->resetUnderWay, 1);
    const std::vector<std::string> trace = Trace();
    EXPECT_EQ(Only(trace, kDestruction), kDestruction);
    EXPECT_EQ(Only(trace, kEngineCreation), kEngineCreation);
    EXPECT_NE(SingletonTable.d3dDevice, nullptr);
    // No game was running, so there was nothing to carry across and no work file is written.
    EXPECT_FALSE(std::filesystem::exists(WorkFile()));

    ASSERT_TRUE(RunUntilState(app_->gameState, kStateTitle));
    EXPECT_EQ(app_->gameState->resetUnderWay, 0);
    // The device asked here is the new one, and it must no longer report that it needs a reset.
    EXPECT_EQ(Device()->TestCooperativeLevel(), gpu::kOk);
}

TEST_F(DeviceResetTest, ResetInAGameCarriesTheGameAcrossInTheWorkFile) {
    constexpr int kNotAScenario = kScenarioCount + 3;
    GameInfo.gameRunning = 1;
    GameInfo.gameName = "Test Line";
    GameInfo.cityName = "Test City";
    GameInfo.companyName = "Test Company";
    // A number past the built-in scenarios: the session start looks no row
    // up for it, so it comes back only through the work file.
    GameInfo.scenarioNumber = kNotAScenario;
    // The title state needs one frame to notice the running game. The reset must strike in the
    // game state, or no game would be saved.
    RunFrame(app_->gameState);
    ASSERT_EQ(app_->gameState->state, kStateGame);

    Device()->SetCondition(gpu::DeviceCondition::NeedsReset);
    ClearTrace();
    RunFrame(app_->gameState);
    EXPECT_EQ(app_->gameState->state, kStateStartReloading);
    EXPECT_EQ(app_->gameState->gameSavedForReset, 1);
    EXPECT_TRUE(std::filesystem::exists(WorkFile()));
    // What the work file holds is cleared here, so only its reading can
    // bring it back.
    GameInfo.gameName.clear();
    GameInfo.cityName.clear();
    GameInfo.companyName.clear();
    GameInfo.scenarioNumber = 0;

    ASSERT_TRUE(RunUntilState(app_->gameState, kStateGame));
    // The work file is gone once the game is back, so it serves a single reset and is not left for
    // a later start.
    EXPECT_FALSE(std::filesystem::exists(WorkFile()));
    EXPECT_EQ(GameInfo.gameRunning, 1);
    EXPECT_EQ(GameInfo.gameName, "Test Line");
    EXPECT_EQ(GameInfo.cityName, "Test City");
    EXPECT_EQ(GameInfo.companyName, "Test Company");
    EXPECT_EQ(GameInfo.scenarioNumber, kNotAScenario);
    // The trace was cleared before the reset, so this entry comes from the session started again
    // after it.
    const std::vector<std::string> trace = Trace();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "StartGameSession"), trace.end());
}

TEST_F(DeviceResetTest, ResetInAGameClosesTheModalDialogAndKeepsTheRestOfTheWindows) {
    GameInfo.gameRunning = 1;
    GameInfo.scenarioNumber = kScenarioCount;
    RunFrame(app_->gameState);
    ASSERT_EQ(app_->gameState->state, kStateGame);
    CWindowLayer* layer = SingletonTable.windowLayer;
    ASSERT_NE(layer, nullptr);
    // The bar is closed so that the reset is also shown to keep a closed window closed, not only
    // an open one open.
    CloseWindow(layer, WindowMainBar);
    OpenWindow(layer, WindowCompany, 1);
    SetWindowPosition(WindowCompany, 123, 45);
    OpenWindow(layer, WindowMessageBox, 1);
    // The message box must really be modal for this test to mean anything, because that is the
    // kind of window the reset is expected to close.
    ASSERT_EQ(WindowTable[WindowMessageBox].flags, kWindowModal);
    ASSERT_EQ(IsWindowOpen(WindowMessageBox), 1);
    SetGameSpeedSetting(30);
    SavedViewCentre = SavedViewCentreRecord{};

    Device()->SetCondition(gpu::DeviceCondition::NeedsReset);
    RunFrame(app_->gameState);
    ASSERT_EQ(app_->gameState->gameSavedForReset, 1);
    ASSERT_TRUE(RunUntilState(app_->gameState, kStateGame));

    EXPECT_EQ(IsWindowOpen(WindowMessageBox), 0);
    EXPECT_EQ(IsWindowOpen(WindowCompany), 1);
    int x = 0, y = 0;
    GetWindowPosition(WindowCompany, x, y);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 45);
    EXPECT_EQ(IsWindowOpen(WindowMainBar), 0);
    // With the message box gone, the company window is the front dialog and no modal window is
    // left in front.
    EXPECT_EQ(FrontDialog, WindowCompany);
    EXPECT_EQ(ModalFront, 0);
    EXPECT_EQ(UiControlTable[kControlSpeedSlider].x, 30);
    // The setting of 30 comes back both as the slider's position and as the working speed factor,
    // 30 * 180 = 5400.
    EXPECT_EQ(PlayState.speedFactor, 30 * 180);
    EXPECT_EQ(ZoomStep(), kZoomStepDefault);
}

TEST_F(DeviceResetTest, ResetRequestWaitsWhileTheLoadingThreadRuns) {
    // The flag stands in for a loader at work. A reset at that moment would delete objects that
    // the thread is still building.
    SetLoadingFlag(1);
    Device()->SetCondition(gpu::DeviceCondition::NeedsReset);
    CD3DDevice* device = SingletonTable.d3dDevice;
    RunFrame(app_->gameState);
    // The same pointer means that the device was not rebuilt; the frame leaves the request pending
    // and the state at the title.
    EXPECT_EQ(SingletonTable.d3dDevice, device);
    EXPECT_EQ(app_->gameState->state, kStateTitle);
    // Lowered by hand because no real thread will do it, and the fixture's teardown must not find
    // a loader apparently still running.
    SetLoadingFlag(0);
}

} // namespace
