#pragma once
// The process-wide table of the long-lived engine and world objects, through
// which every subsystem reaches the others. A slot is null while its object
// does not exist; only DestroyEngine deletes the objects and clears the slots.
#include <array>
#include <atomic>

class CGameState;
class CD3DDevice;
class CRenderStateBlock;
class CInputDevices;
class CFontSet;
class CGameSound;
class CWindowLayer;
class CWorldGrid;
class CStructureTable;
class CTileRenderer;
class CTrainFleet;
class CUnreadWorldObject;
class CTrackShapeIndex;
class CTextEntrySet;
class CBackBufferCopy;
class CScreenPrinter;
class CStillCapture;
class CMovieCapture;
struct SaveLoadHolder;
class CPaletteSet;
class CRoadTraffic;
class CShipManager;
class CAmbientObjectManager;
class CMeshCache;
class CTextureCache;
class CPaletteState;
class CSystemInfo;
class CTrainModelSet;
class CVehicleCatalog;
class CCraneModel;
class CFireworks;
class CPointsSchedule;
class CStationList;
class CStationTimetable;
class CFootprintLayer;
class CConstructionMap;
class CMapEdgeLinks;
class CLand;
class CMapView;
class CStationDevelopment;

struct SingletonTableRecord {
    CGameState* gameState = nullptr;                   // 0
    CD3DDevice* d3dDevice = nullptr;                   // 1
    CRenderStateBlock* renderStateBlock = nullptr;     // 2
    CInputDevices* inputDevices = nullptr;             // 3
    void* unused4 = nullptr;                           // 4: always null
    CFontSet* fontSet = nullptr;                       // 5
    CGameSound* gameSound = nullptr;                   // 6
    CWindowLayer* windowLayer = nullptr;               // 7
    CWorldGrid* worldGrid = nullptr;                   // 8
    CStructureTable* structureTable = nullptr;         // 9
    CTileRenderer* tileRenderer = nullptr;             // 10
    CTrainFleet* trainFleet = nullptr;                 // 11
    CUnreadWorldObject* unreadWorldObject = nullptr;   // 12: an object nothing reads
    CTrackShapeIndex* trackShapeIndex = nullptr;       // 13
    CTextEntrySet* textEntrySet = nullptr;             // 14
    CBackBufferCopy* backBufferCopy = nullptr;         // 15
    CScreenPrinter* screenPrinter = nullptr;           // 16
    CStillCapture* stillCapture = nullptr;             // 17
    CMovieCapture* movieCapture = nullptr;             // 18
    SaveLoadHolder* saveLoad = nullptr;                // 19
    CPaletteSet* paletteSet = nullptr;                 // 20
    CRoadTraffic* roadTraffic = nullptr;               // 21
    CShipManager* shipManager = nullptr;               // 22
    CAmbientObjectManager* ambientObjects = nullptr;   // 23
    CMeshCache* meshCache = nullptr;                   // 24
    CTextureCache* textureCache = nullptr;             // 25
    CPaletteState* paletteState = nullptr;             // 26
    CSystemInfo* systemInfo = nullptr;                 // 27
    CTrainModelSet* trainModelSet = nullptr;           // 28
    CVehicleCatalog* vehicleCatalog = nullptr;         // 29
    CCraneModel* craneModel = nullptr;                 // 30
    CFireworks* fireworks = nullptr;                   // 31
    CPointsSchedule* pointsSchedule = nullptr;         // 32: array of 500 records
    CStationList* stationList = nullptr;               // 33
    CStationTimetable* stationTimetable = nullptr;     // 34: array of 100 records
    CFootprintLayer* footprintLayer = nullptr;         // 35
    CConstructionMap* constructionMap = nullptr;       // 36
    CMapEdgeLinks* mapEdgeLinks = nullptr;             // 37
    CLand* land = nullptr;                             // 38
    CMapView* mapView = nullptr;                       // 39
    CStationDevelopment* stationDevelopment = nullptr; // 40

    // 1 while the loading thread builds the world. The thread clears it with
    // a release store as its last action on the world; the main thread reads
    // it with acquire loads before it touches any world object.
    std::atomic<int> loadingFlag{0};
    // Language index 0-8, set when the language text is loaded.
    int currentLanguage = 0;
};

inline constexpr int kSingletonSlotCount = 41;

extern SingletonTableRecord SingletonTable;

// The slots as untyped pointers, in slot order (for checks and tests).
std::array<const void*, kSingletonSlotCount> SingletonSlots();

inline int GetLoadingFlag() { return SingletonTable.loadingFlag.load(std::memory_order_acquire); }
inline void SetLoadingFlag(int value) { SingletonTable.loadingFlag.store(value, std::memory_order_release); }
