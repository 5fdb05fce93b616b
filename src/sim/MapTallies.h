#pragma once
// The map tallies: a slow sweep that summarises the map for the economy, the
// trains and the panels. Each step visits one block of 16 x 16 columns; when
// all 256 blocks are visited, the sweep publishes map-wide counts, 64-bit
// asset values and per-block sums of the cost table's size values, demand
// categories and class weights into MapTallyResults. The passenger model
// (sim/PassengerPool.h) draws on the published block sums.
//
// The published results change only at the end of a sweep, so they lag the
// map by up to 256 steps; RecountAll runs a whole sweep at once.
#include <array>
#include <cstdint>

inline constexpr int kTallyBlockSide = 16;                                         // columns per block side
inline constexpr int kTallyBlocksPerSide = 16;                                     // blocks per map side
inline constexpr int kTallyBlockCount = kTallyBlocksPerSide * kTallyBlocksPerSide; // 256
inline constexpr int kDemandCategoryCount = 21;
inline constexpr int kTallyClassCount = 7;
inline constexpr int kClassShareCount = 6; // classes 0..5 take part in the shares
inline constexpr int kClassShareScale = 10'000;
inline constexpr int kMapEdgeLineCount = 2;

// Block (bx, by) holds columns x = 16 bx .. 16 bx + 15, y = 16 by .. 16 by + 15.
inline constexpr int TallyBlockIndex(int bx, int by) { return bx * kTallyBlocksPerSide + by; }
inline constexpr int TallyBlockCentre(int b) { return kTallyBlockSide * b + kTallyBlockSide / 2; }

using BlockValues = std::array<int32_t, kTallyBlockCount>;

// What a full sweep publishes.
struct MapTallyResultsRecord {
    BlockValues blockValues{};                                   // sum of the size values per block
    std::array<BlockValues, kDemandCategoryCount> blockDemand{}; // the same per demand category
    std::array<BlockValues, kTallyClassCount> blockClasses{};    // class weights per block
    std::array<int32_t, 1 + kTallyClassCount> totals{};          // block values, then classes 0..6
    std::array<int32_t, kClassShareCount> classShares{};         // parts of 10,000 of the largest
    int32_t dominantClass = 0;                                   // 1..6, 0 when undeveloped
    int64_t class6Total = 0;
    int32_t sizeClass = 0; // 0..5 from the class 6 total
    int32_t roads = 0;
    int32_t ports = 0;
    int32_t airports = 0;
    int32_t trackCells = 0;
    int32_t levelCrossings = 0;
    int32_t tunnels = 0;
    int32_t bridges = 0;
    int32_t stations = 0;
    int32_t platforms = 0;
    std::array<int32_t, 3> companyBuildings{}; // subtypes 1, 2, 3 (small, medium, large)
    int32_t parksAndSchools = 0;
    int32_t trainsInService = 0;
    int32_t pointsRecordsInUse = 0;
    int32_t stationsInUse = 0;
    std::array<int32_t, kMapEdgeLineCount> linesCompleted{};
    int64_t trackStationValue = 0;
    int64_t portValue = 0;
    int64_t airportValue = 0;
};
extern MapTallyResultsRecord MapTallyResults;

// The sweep's working state: the cursor, the blocks per step and the running
// sums of the sweep under way.
struct AssetTalliesRecord {
    int32_t cursorX = 0; // bx
    int32_t cursorY = 0; // by
    int32_t blocksPerCall = 1;
    BlockValues blockValues{};
    std::array<BlockValues, kDemandCategoryCount> blockDemand{};
    std::array<BlockValues, kTallyClassCount> blockClasses{};
    int64_t class6Total = 0;
    int32_t roads = 0, ports = 0, airports = 0, trackCells = 0, levelCrossings = 0, tunnels = 0, bridges = 0;
    int32_t stations = 0, platforms = 0, parksAndSchools = 0;
    std::array<int32_t, 3> companyBuildings{};
    int64_t trackStationValue = 0, portValue = 0, airportValue = 0;
};
extern AssetTalliesRecord AssetTallies;


// One sweep step over as many blocks as AssetTallies.blocksPerCall says.
// Reads the world grid, the land, the stations, the points schedule and the
// train fleet of the singleton table; does nothing without a world grid.
void TallyMapAssets();
// A complete sweep at once: cursor (0, 0), 256 blocks, one step, then one
// block per step again.
void RecountAll();
// Back to start-up: results, working sums and cursor zero.
void ResetMapTallies();

// The count the money goals climb with (banners 6 to 11): the track cells.
int64_t CountTallyValue();

// What the tallies read of owners that are not all built. The game's own
// answers from what exists (the weather's shown code among it) and 0 for the
// rest: the appraised land value of a column (0). Tests put in a fake with SetMapTallyWorld.
class MapTallyWorld {
public:
    virtual ~MapTallyWorld() = default;
    // The weather's shown precipitation code: 0 fine, 1 cloudy, 2 rain, 3 snow.
    virtual int WeatherCode();
    // The business cycle's economy index.
    virtual int EconomyIndex();
    // A map-edge line project: whether it is completed, and its value (from
    // the lines' project records).
    virtual bool LineCompleted(int line);
    virtual int64_t LineValue(int line);
    // The appraised value of the property of a column (sim/PropertyLinks.cpp).
    virtual int64_t AppraisePropertyCell(int x, int y);
    // The points schedule, the stations and the fleet of the singleton table
    // (transport/TrainFleet.cpp): the points records in use (0 before
    // the schedule has its records), the stations in use and the trains in
    // service (0 without the list or the fleet).
    virtual int32_t PointsRecordsInUse();
    virtual int32_t StationsInUse();
    virtual int32_t TrainsInService();
    // The kind of the station anchored exactly at a cell and whether its
    // platform is the long one; false when there is none.
    virtual bool StationAt(int x, int y, int level, int32_t& kind, bool& longPlatform);
};
void SetMapTallyWorld(MapTallyWorld* world);
MapTallyWorld& GetMapTallyWorld();
