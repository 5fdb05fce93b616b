#pragma once
// The parts of the multi-cell track pieces: such a piece is written as one
// single-cell part per cell, each a track subtype of its own at an offset
// from the piece's anchor (part 0).
#include <array>
#include <span>

struct TrackPieceOffset {
    int dx = 0;
    int dy = 0;
};

struct TrackPieceParts {
    static constexpr int kMaxParts = 6;

    int mainSubtype = 0;
    int count = 0;
    std::array<TrackPieceOffset, kMaxParts> offsets{};
};

// Every multi-cell piece, by its main subtype.
std::span<const TrackPieceParts> TrackPiecePartsTable();
// The parts of the piece whose main subtype is given; null for a
// single-cell piece (or any other code).
[[nodiscard]] const TrackPieceParts* FindTrackPieceParts(int mainSubtype);
// The subtype of part `part` of a piece: main + part, or main - part for the
// curves 13, 19, 25 and 31.
[[nodiscard]] int TrackPiecePartSubtype(int mainSubtype, int part);
