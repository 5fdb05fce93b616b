#pragma once
// The lookup structure over the track shape table: for each key the first
// record that carries it, and for each piece code the paths a train can take
// through it. Built once per world creation, after the structure types.
#include <array>
#include <cstdint>

class CTrackShapeIndex {
public:
    CTrackShapeIndex();
    virtual ~CTrackShapeIndex();
    CTrackShapeIndex(const CTrackShapeIndex&) = delete;
    CTrackShapeIndex& operator=(const CTrackShapeIndex&) = delete;

    // Completes the table (height offsets cleared outside the slopes, the
    // derived paths joined from their sources) and fills the index. The same
    // result every time it runs. Returns 1.
    int Build();

    // The record index of the path for piece `code` entered with heading h,
    // with second heading g (crossings) and leg flag f (points); -1 for a
    // code without a record.
    int GetPath(int code, int h, int g, int f) const;

    // Record index of the first record with key k (0..254), or -1.
    std::array<std::int32_t, 256> FirstRecord{};
    // For each piece code 0..254 up to four record indices of its paths.
    std::array<std::array<std::int32_t, 4>, 255> Entries{};
};
