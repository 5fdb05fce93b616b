#include "app/EngineLifecycle.h"

#include "app/GameApp.h"
#include "core/GameInfo.h"
#include "core/GamePaths.h"
#include "app/GameState.h"
#include "core/LifecycleTrace.h"
#include "app/MainFrame.h"
#include "save/SaveLoad.h"
#include "core/SingletonTable.h"
#include "text/StringResources.h"
#include "app/SystemInfo.h"
#include "app/VersionInfo.h"
#include "app/UnreadWorldObject.h"
#include "gfx/D3DDevice.h"
#include "gfx/FontSet.h"
#include "gfx/InputDevices.h"
#include "gfx/LoadingScreen.h"
#include "gfx/MeshCache.h"
#include "gfx/MovieCapture.h"
#include "gfx/PaletteSet.h"
#include "gfx/PaletteState.h"
#include "gfx/RenderStateBlock.h"
#include "gfx/ScreenPrinter.h"
#include "gfx/StillCapture.h"
#include "gfx/TextureCache.h"
#include "gfx/ViewConstants.h"
#include "mapview/MapView.h"
#include "platform/gpux/XFile.h"
#include "world/TileRenderer.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ViewHost.h"
#include "sim/AmbientObjectManager.h"
#include "sim/Fireworks.h"
#include "sim/PlayState.h"
#include "sim/StationDevelopment.h"
#include "sound/GameSound.h"
#include "transport/PointsSchedule.h"
#include "transport/RoadTraffic.h"
#include "transport/ShipManager.h"
#include "transport/StationList.h"
#include "transport/StationTimetable.h"
#include "transport/TrainFleet.h"
#include "transport/TrainModelSet.h"
#include "transport/VehicleCatalog.h"
#include "ui/BackBufferCopy.h"
#include "core/OptionTable.h"
#include "ui/TextEntrySet.h"
#include "ui/WindowLayer.h"
#include "world/ConstructionMap.h"
#include "world/CraneModel.h"
#include "world/FootprintLayer.h"
#include "world/Land.h"
#include "world/MapEdgeLinks.h"
#include "world/StructureTable.h"
#include "world/TrackShapeIndex.h"
#include "world/WorldGrid.h"

#include "platform/os/Log.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace {

// The loading thread. The handle is kept so that shutdown can wait for a
// thread that is still laying out the view after clearing the flag.
std::mutex g_threadMutex;
std::thread g_loadingThread;
std::atomic<int> g_lastCreateWorldResult{1};
std::atomic<bool> g_failureReported{false};
// The start's failure: set once, by the first reason given.
std::mutex g_startFailureMutex;
std::string g_startFailure;
// What stopped the last world build other than a lost device (a string
// literal; null when nothing did).
std::atomic<const char*> g_worldFailure{nullptr};
// Set when the program closes while the world is built: the loading thread
// stops at its next step.
std::atomic<bool> g_stopLoading{false};
// Given to each loading thread at its start (under g_threadMutex).
LoadingStepHook g_stepHook;
// The window families' set a device reset took from the layer it took
// down, until the next world's layer is made with it (the thread that makes
// it starts after the reset).
WindowFamiliesHandle g_carriedWindowFamilies;
// The hook of the loading thread that runs on this thread, if any.
thread_local const LoadingStepHook* t_stepHook = nullptr;

void ReachedStep(LoadingStep step) {
    if (t_stepHook && *t_stepHook) (*t_stepHook)(step);
}

bool DeviceUsable() {
    CD3DDevice* d3d = SingletonTable.d3dDevice;
    gpu::Device* device = d3d ? d3d->GetDevice() : nullptr;
    return device && device->TestCooperativeLevel() == gpu::kOk;
}

// Whether the world build goes on: the device is still usable and no one
// asked the build to stop.
bool BuildGoesOn() { return !g_stopLoading.load() && DeviceUsable(); }

shell::Window* MainWindow() {
    CGameApp* app = GetGameApp();
    return app && app->mainFrame ? app->mainFrame->GetWindow() : nullptr;
}

// Notes why the engine could not be made and gives CreateEngine's 0.
int EngineFailed(const char* reason) {
    NoteStartFailure(reason);
    return 0;
}

template<typename T>
void DeleteSlot(T*& slot) {
    delete slot;
    slot = nullptr;
}

void LoadingThreadProc(LoadingStepHook hook) {
    t_stepHook = &hook;
    CGameState* gs = SingletonTable.gameState;
    const int created = CreateWorld(gs);
    g_lastCreateWorldResult.store(created, std::memory_order_relaxed);
    ReachedStep(LoadingStep::WorldMade);
    if (gs) {
        if (created && gs->resetUnderWay == 1 && gs->gameSavedForReset == 1 && !g_stopLoading.load()) {
            if (LoadWorkFile())
                StartGameSession();
            else
                gs->gameSavedForReset = 0;
        } else {
            gs->gameSavedForReset = 0;
        }
    }
    ReachedStep(LoadingStep::GameRestored);
    // Everything the main thread reads once it sees the flag cleared is
    // written first: the view layout, the reset flags and, when no game was
    // carried across, the opening hold and the running mark. The flag's
    // release store is this thread's last action on shared state; a write
    // after it would race the frames that already run the restored game.
    LayoutMainView();
    if (gs) {
        gs->resetUnderWay = 0;
        if (gs->gameSavedForReset == 0) {
            PlayState.openingHold = 0;
            GameInfo.gameRunning = 0;
        }
    }
    SetLoadingFlag(0);
    ReachedStep(LoadingStep::FlagCleared);
    t_stepHook = nullptr;
}

} // namespace

int CreateEngine(CGameState* gs, shell::Window* deviceWindow, int width, int height) {
    if (!gs) return 0;
    shell::Window* mainWindow = MainWindow();
    if (!deviceWindow) deviceWindow = mainWindow;
    ViewConstants.aspect = 4.0f / 3.0f;

    std::string optionPath;
    // The reader says itself why a file was not taken (a first start has
    // none yet: one info line); the default options then hold.
    if (ResolveSettingsFileToRead("data\\option.dat", optionPath)) (void)LoadOptionFile(optionPath);

    SingletonTable.d3dDevice = new CD3DDevice();
    if (!SingletonTable.d3dDevice->Create(deviceWindow, nullptr, width, height, 1))
        return EngineFailed("the graphics device could not be made");

    SingletonTable.inputDevices = new CInputDevices();
    if (!SingletonTable.inputDevices->Create(nullptr, mainWindow))
        return EngineFailed("the input devices could not be opened");
    SingletonTable.inputDevices->ClearState();

    SingletonTable.systemInfo = new CSystemInfo();
    if (SingletonTable.systemInfo->CreateDxDiagReader()) {
        gs->systemInfo.Clear();
        // The reader was just made, so the copy cannot be refused.
        (void)SingletonTable.systemInfo->CopyDxDiagStrings(gs->systemInfo);
    }
    SingletonTable.d3dDevice->ChooseTextureFormats();

    SingletonTable.renderStateBlock = new CRenderStateBlock();

    SingletonTable.fontSet = new CFontSet();
    // Always 1: a font that cannot be made draws nothing.
    (void)SingletonTable.fontSet->Create();

    SingletonTable.gameSound = new CGameSound();
    if (!SingletonTable.gameSound->Start(deviceWindow))
        KV_LOG_WARN("sound", "the sound engine could not be started: the game runs silent");

    // The entry windows are children of the view-hosting dialog's window.
    SingletonTable.textEntrySet = new CTextEntrySet(shell::ViewHostOf(deviceWindow), nullptr, kEntryBlack, kEntryWhite);
    if (!SingletonTable.textEntrySet->GetWindow(0)) return EngineFailed("the text-entry windows could not be made");

    SingletonTable.textureCache = new CTextureCache();
    SingletonTable.meshCache = new CMeshCache();
    // The texture cache it takes was just made.
    (void)SingletonTable.meshCache->Init();

    gs->loadingScreen = new CLoadingScreen(SingletonTable.d3dDevice);
    if (!gs->loadingScreen->Load())
        KV_LOG_WARN("start", "the loading screen's images could not be loaded: it draws without them");

    CGameApp* app = GetGameApp();
    CVersionInfo* version = app ? app->versionInfo : nullptr;
    gs->versionText = FormatVersionText(version);
    gs->productName = version ? GetVersionProductName(version) : std::string("Kelvoria");
    return 1;
}

int CreateWorld(CGameState* gs) {
    if (!gs) return 0;
    g_worldFailure.store(nullptr);
    gs->viewRotation = 0;
    gs->zoom = 1.0f;
    gs->windowLayerInGame = 1;
    SingletonTableRecord& t = SingletonTable;
    shell::Window* mainWindow = MainWindow();

    // Each object is made and initialised before it enters its slot, so a
    // slot never holds a half-made object. It is stored before the device is
    // asked whether it is still usable: a lost device ends the build early,
    // with what was made kept in the table for DestroyEngine.
#define KV_WORLD_STEP(slot, make, ...)                                                                                 \
    do {                                                                                                               \
        auto* object = make;                                                                                           \
        __VA_ARGS__;                                                                                                   \
        t.slot = object;                                                                                               \
        ReachedStep(LoadingStep::WorldObjectMade);                                                                     \
        if (!BuildGoesOn()) return 0;                                                                                  \
    } while (0)

    KV_WORLD_STEP(paletteSet, new CPaletteSet(t.d3dDevice));
    {
        auto* catalog = new CVehicleCatalog();
        const bool loaded = catalog->Load();
        t.vehicleCatalog = catalog;
        ReachedStep(LoadingStep::WorldObjectMade);
        if (!loaded) {
            g_worldFailure.store("the vehicle catalogue could not be read");
            return 0;
        }
        if (!BuildGoesOn()) return 0;
    }
    // The window families go on from the layer a device reset took down.
    KV_WORLD_STEP(windowLayer, new CWindowLayer(std::move(g_carriedWindowFamilies)), (void)InitWindowLayer(object));
    // Always 1: a texture that cannot be loaded leaves its slot empty.
    KV_WORLD_STEP(structureTable, new CStructureTable(), (void)object->Load());
    // The model files come later in the build (the trains, the ships, the
    // ambient objects): the child that imports them starts now, and readies
    // itself on a core the rest of the build leaves idle.
    gpux::StartImportProbeChild();
    KV_WORLD_STEP(worldGrid, new CWorldGrid());
    KV_WORLD_STEP(
        tileRenderer, new CTileRenderer(), if (!object->Init()) {
            KV_LOG_WARN("start", "the tile renderer's lists could not be made: it lists nothing");
        });
    KV_WORLD_STEP(trackShapeIndex, new CTrackShapeIndex(), object->Build());
    KV_WORLD_STEP(pointsSchedule, new CPointsSchedule(), object->Init());
    KV_WORLD_STEP(stationList, new CStationList(), object->Init());
    KV_WORLD_STEP(stationTimetable, new CStationTimetable(), object->InitAll());
    KV_WORLD_STEP(footprintLayer, new CFootprintLayer(), object->Reset());
    KV_WORLD_STEP(unreadWorldObject, new CUnreadWorldObject());
    KV_WORLD_STEP(trainFleet, new CTrainFleet(), object->InitRenderData());
    KV_WORLD_STEP(stationDevelopment, new CStationDevelopment());
    KV_WORLD_STEP(land, new CLand(), object->Init());
    KV_WORLD_STEP(paletteState, new CPaletteState(), object->Init());
    KV_WORLD_STEP(mapView, new CMapView(), object->Init(t.land));
    KV_WORLD_STEP(roadTraffic, new CRoadTraffic());
    KV_WORLD_STEP(shipManager, new CShipManager());
    KV_WORLD_STEP(ambientObjects, new CAmbientObjectManager());
    KV_WORLD_STEP(trainModelSet, new CTrainModelSet(), object->Load());
    KV_WORLD_STEP(craneModel, new CCraneModel());
    KV_WORLD_STEP(fireworks, new CFireworks());
    // An uncreated copy stays in place and does nothing.
    KV_WORLD_STEP(backBufferCopy, new CBackBufferCopy(), (void)object->Create(0.125f));
    KV_WORLD_STEP(constructionMap, new CConstructionMap(), object->Reset(); object->Init());
    KV_WORLD_STEP(mapEdgeLinks, new CMapEdgeLinks(), object->Create());
    // A printer not ready now is made again by the print command.
    KV_WORLD_STEP(screenPrinter, new CScreenPrinter(), (void)object->Init(mainWindow));
    KV_WORLD_STEP(
        stillCapture, new CStillCapture(), object->Init(); if (!object->PrepareFileChooser(mainWindow)) {
            KV_LOG_WARN("start", "the picture file chooser could not be made");
        });
    KV_WORLD_STEP(
        movieCapture, new CMovieCapture(), object->Init(); if (!object->PrepareFileChooser(mainWindow)) {
            KV_LOG_WARN("start", "the movie file chooser could not be made");
        });
    // Init fails only without a main window, which is checked here.
    KV_WORLD_STEP(
        saveLoad, new SaveLoadHolder(), object->saveLoad = new CSaveLoad();
        if (mainWindow) { (void)object->saveLoad->Init(mainWindow); });
#undef KV_WORLD_STEP

    t.mapView->modeField[0] = 0;
    return 1;
}

void DestroyEngine(CGameState* gs) {
    SingletonTableRecord& t = SingletonTable;
    if (t.trainFleet)
        for (int slot = 0; slot < CTrainFleet::kTrainSlots; ++slot)
            if (t.trainFleet->typeByte[size_t(slot)] != CTrainFleet::kFreeSlot) t.trainFleet->ClearTrain(slot);
    if (t.tileRenderer) t.tileRenderer->ClearTileObjectLists();
    if (t.worldGrid) t.worldGrid->EraseAll();

    // World objects, in their fixed order (not the reverse of creation).
    if (t.constructionMap) {
        t.constructionMap->Clear();
        t.constructionMap->FreeRecords();
    }
    DeleteSlot(t.constructionMap);
    if (t.mapEdgeLinks) t.mapEdgeLinks->Release();
    DeleteSlot(t.mapEdgeLinks);
    if (t.roadTraffic) t.roadTraffic->Release();
    DeleteSlot(t.roadTraffic);
    DeleteSlot(t.shipManager);
    DeleteSlot(t.ambientObjects);
    DeleteSlot(t.paletteState);
    DeleteSlot(t.trainModelSet);
    DeleteSlot(t.craneModel);
    DeleteSlot(t.fireworks);
    DeleteSlot(t.mapView);
    if (t.land) t.land->Destroy();
    DeleteSlot(t.land);
    DeleteSlot(t.stationDevelopment);
    DeleteSlot(t.footprintLayer);
    DeleteSlot(t.stationTimetable);
    if (t.stationList) t.stationList->Release();
    DeleteSlot(t.stationList);
    DeleteSlot(t.pointsSchedule);
    DeleteSlot(t.trackShapeIndex);
    DeleteSlot(t.unreadWorldObject);
    if (t.trainFleet) {
        t.trainFleet->ReleaseRenderData();
        t.trainFleet->Release();
    }
    DeleteSlot(t.trainFleet);
    DeleteSlot(t.tileRenderer);
    DeleteSlot(t.worldGrid);
    if (t.structureTable) t.structureTable->Release();
    DeleteSlot(t.structureTable);
    if (t.screenPrinter) t.screenPrinter->Release();
    DeleteSlot(t.screenPrinter);
    if (t.stillCapture) t.stillCapture->Close();
    DeleteSlot(t.stillCapture);
    if (t.movieCapture) t.movieCapture->Close();
    DeleteSlot(t.movieCapture);
    if (t.saveLoad) {
        if (t.saveLoad->saveLoad) t.saveLoad->saveLoad->SaveSettings();
        DeleteSlot(t.saveLoad->saveLoad);
    }
    DeleteSlot(t.saveLoad);
    if (t.windowLayer) t.windowLayer->ReleaseAllUiTextures();
    DeleteSlot(t.windowLayer);
    if (t.paletteSet) t.paletteSet->Free();
    DeleteSlot(t.paletteSet);
    if (t.backBufferCopy) t.backBufferCopy->Release();
    DeleteSlot(t.backBufferCopy);
    DeleteSlot(t.vehicleCatalog);

    // Engine objects; the device goes last.
    if (t.meshCache) t.meshCache->Destroy();
    DeleteSlot(t.meshCache);
    if (t.textureCache) t.textureCache->Destroy();
    DeleteSlot(t.textureCache);
    DeleteSlot(t.textEntrySet);
    DeleteSlot(t.systemInfo);
    DeleteSlot(t.gameSound);
    DeleteSlot(t.fontSet);
    DeleteSlot(t.renderStateBlock);
    if (gs && gs->loadingScreen) {
        gs->loadingScreen->ReleaseImages();
        DeleteSlot(gs->loadingScreen);
    }
    if (t.inputDevices) t.inputDevices->Release();
    DeleteSlot(t.inputDevices);
    if (t.d3dDevice) t.d3dDevice->Release();
    DeleteSlot(t.d3dDevice);
}

int StartLoadingThread() {
    std::lock_guard lock(g_threadMutex);
    if (GetLoadingFlag()) return 0;
    // A thread from an earlier load has cleared the flag and is about to end.
    if (g_loadingThread.joinable()) g_loadingThread.join();
    SetLoadingFlag(1);
    g_failureReported.store(false);
    g_stopLoading.store(false);
    g_loadingThread = std::thread(LoadingThreadProc, g_stepHook);
    return 1;
}

void SetLoadingStepHook(LoadingStepHook hook) {
    std::lock_guard lock(g_threadMutex);
    g_stepHook = std::move(hook);
}

void RequestLoadingStop() { g_stopLoading.store(true); }

bool LoadingStopRequested() { return g_stopLoading.load(); }

int LastCreateWorldResult() { return g_lastCreateWorldResult.load(std::memory_order_relaxed); }

void JoinLoadingThread() {
    std::lock_guard lock(g_threadMutex);
    if (g_loadingThread.joinable()) g_loadingThread.join();
}

void ReportWorldCreationFailure() {
    // Reported once per load, then the program closes in order.
    if (g_failureReported.exchange(true)) return;
    const char* why = g_worldFailure.load();
    NoteStartFailure(std::string("the world could not be built: ") +
        (why ? why : "the graphics device stopped working while it was built"));
    const std::string title = GetAppTitle();
    shell::ShowMessageBox(FormatResourceText(LoadResourceString(152), {title}),
        FormatResourceText(LoadResourceString(150), {title}), shell::kMessageBoxOk | shell::kMessageBoxIconStop);
    CGameApp* app = GetGameApp();
    if (app && app->mainFrame && app->mainFrame->GetWindow())
        app->mainFrame->GetWindow()->Destroy();
    else
        shell::PostQuitMessage(kExitStartFailed);
}

void NoteStartFailure(std::string_view reason) {
    const std::string text = reason.empty() ? std::string("no reason was given") : std::string(reason);
    {
        std::lock_guard lock(g_startFailureMutex);
        if (!g_startFailure.empty()) return;
        g_startFailure = text;
    }
    KV_LOG_ERROR("start", "the start failed: %s", text.c_str());
}

bool StartFailed() {
    std::lock_guard lock(g_startFailureMutex);
    return !g_startFailure.empty();
}

std::string StartFailureReason() {
    std::lock_guard lock(g_startFailureMutex);
    return g_startFailure;
}

void ClearStartFailure() {
    std::lock_guard lock(g_startFailureMutex);
    g_startFailure.clear();
}

void TearDownForReset(CGameState* gs) {
    if (!gs) return;
    gs->resetUnderWay = 1;
    gs->gameSavedForReset = 0;
    if (gs->state == kStateGame) {
        PrepareGameForSave();
        if (SaveWorkFile()) gs->gameSavedForReset = 1;
    }
    JoinLoadingThread();
    // The windows stay as they are across the reset, and so does their
    // families' state: the next world's layer is handed this layer's set.
    if (SingletonTable.windowLayer) g_carriedWindowFamilies = SingletonTable.windowLayer->HandOverFamilies();
    DestroyEngine(gs);
}

int RebuildEngineAfterReset(CGameState* gs) {
    CGameApp* app = GetGameApp();
    if (!app || !gs) return 0;
    app->StoreScreenSize();
    if (!app->CreateMainDialog() ||
        !CreateEngine(
            gs, app->mainDialog ? app->mainDialog->GetWindow() : nullptr, app->screenWidth, app->screenHeight)) {
        // The rebuild failed: the caller ends the run with its own code.
        (void)app->ExitInstance();
        return 0;
    }
    gs->previousState = gs->state;
    gs->state = kStateStartReloading;
    return 1;
}
