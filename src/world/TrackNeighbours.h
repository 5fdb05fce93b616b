#pragma once
// What the track, station and train tools ask of the owners of trains,
// points and stations, and of the player's notices and the construction
// pricing. The
// game's own (GameTrackNeighbours, transport/WorldLinks.cpp) reaches them in
// the singleton table: without a points schedule no record is free and
// none is kept, without a fleet no train is found or placed, without a
// station list no platform is found.
// The answers of TrackNeighbours::CheckStation.
inline constexpr int kStationRefused = -1;
inline constexpr int kNewStation = 0;
inline constexpr int kRebuiltStation = 1;

class TrackNeighbours {
public:
    virtual ~TrackNeighbours() = default;

    // The points schedule: its free records; a points part written or
    // removed at a cell.
    [[nodiscard]] virtual int FreePointsRecords() = 0;
    virtual void PointsPartAdded(int x, int y, int level, int part) = 0;
    virtual void PointsPartRemoved(int x, int y, int level, int part) = 0;
    // The train fleet: the slot + 1 of the first train with a car end in
    // the cell, 0 for none; puts the slot's train onto the track at the
    // cell: 0 placed, else the fleet's error code.
    [[nodiscard]] virtual int TrainAtCell(int x, int y, int level) = 0;
    virtual int PutTrainOnTrack(int slot, int x, int y, int level) = 0;
    // The station list: the row position of a station cell and its anchor's
    // direction, -1 for a cell that is not a station's (GetPlatformPositionAt);
    // the platform length of the station anchored at the cell, -1 without a
    // record.
    [[nodiscard]] virtual int PlatformPositionAt(int x, int y, int level, int& direction) = 0;
    [[nodiscard]] virtual int StationPlatformLength(int x, int y, int level) = 0;
    // The line count and platform length of the station in use anchored at
    // the cell; false without one.
    virtual bool StationInUse(int x, int y, int level, int& lines, int& platformLength) = 0;
    // Whether a station of the kind, lines and platform length may be built
    // with its anchor at the cell: kNewStation, kRebuiltStation (the
    // footprint re-covers a station that may be rebuilt) or
    // kStationRefused (also without a station list).
    [[nodiscard]] virtual int CheckStation(int kind, int lines, int length, int direction, int x, int y, int level) = 0;
    // Builds the station checked last (mode kNewStation or kRebuiltStation);
    // false when the list could not.
    virtual bool AddStation(int mode, int kind, int lines, int length, int direction, int x, int y, int level) = 0;
    // The construction pricing: a track piece a run would build.
    virtual void PriceTrackPiece(int subtype, int x, int y, int level) = 0;
    // The player is told that a tunnel portal no longer fits.
    virtual void TunnelPortalRefused() = 0;
};

TrackNeighbours& GameTrackNeighbours();
