#pragma once
// The state of the construction tools that the world grid carries: the
// working level, the track run being dragged and its pieces, the tool
// cursor and the rotation chosen for the structure being placed.
#include <array>
#include <cstdint>

// One piece of a track run.
struct TrackRunPiece {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t level = 0;
    std::int16_t subtype = 0;
    std::int16_t height = 0;  // levels above the ground
    std::int16_t state = 0;   // kRunPieceBuildable or kRunPieceBlocked
    std::uint8_t heading = 0; // heading / 16
    std::uint8_t enabled = 0;
    std::uint8_t pillar = 0;
    std::uint8_t bridge = 0;
};
static_assert(sizeof(TrackRunPiece) == 16);

inline constexpr std::int16_t kRunPieceBuildable = 5;
inline constexpr std::int16_t kRunPieceBlocked = 1;

// A continuation the track tool proposes at a track end.
struct TrackCandidate {
    int x = -1, y = -1, level = -1; // the first new cell
    int dx = 0, dy = 0;             // from it to the cell after the proposed piece
    int heading = -1;               // of travel after the piece
    int startHeading = -1;
    int subtype = -1; // the proposed piece; -1 only a direction
};
inline constexpr int kTrackCandidates = 64;

struct BuildToolState {
    static constexpr int kRunPieces = 30;
    static constexpr int kScratchValues = 8;
    // The working level that follows the ground under the cursor.
    static constexpr int kFollowGround = 16;

    int runPhase = 0; // 0 idle, 1 a track run is being dragged
    int runPieceCount = 0;
    int workingLevel = kFollowGround; // 0..15, or kFollowGround
    int runStartX = 0, runStartY = 0, runStartLevel = 0;
    int runResult = 0;     // the last result of the track tool: 5 or 1
    int pillarCounter = 0; // elevated straights since the last pillar
    std::array<TrackRunPiece, kRunPieces> runPieces{};
    int cursorX = 0, cursorY = 0; // map coordinates
    int levelInUse = 0;           // the level the tool works at this frame
    int groundLevel = 0;          // of the cursor column
    int chosenPiece = -1;
    std::array<int, kScratchValues> scratch{};
    int startHeading = 0;
    int axisFlag = 0;
    int candidateFlag = 0;
    int runDx = 0, runDy = 0;
    int selectedCandidate = -1;
    // The track tool's proposals at the run's start, and whether the next
    // click builds the run (cleared while the player steps through them).
    std::array<TrackCandidate, kTrackCandidates> candidates{};
    int commitArmed = 0;
    int runHeading = 0; // the heading the run set out with
    int selectedTrain = 0;
    int structureDirection = 0; // relative to the view
};
