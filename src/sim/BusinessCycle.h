#pragma once
// The business cycle: the economy index (at most 100) that the land prices,
// the property business, the stock prices and the interest rate read. It is
// the sum of three sine waves over game hours with random periods, plus fixed
// bonuses for what the map holds, smoothed once per game hour.
#include <cstdint>

struct BusinessCycleRecord {
    int32_t phase = 0;        // 0..359 degrees, all three waves
    int32_t periodA = 0;      // 150..249 game hours (short wave)
    int32_t periodB = 0;      // 1,400..2,099 (middle wave)
    int32_t periodC = 0;      // 8,000..11,999 (long wave)
    int32_t economyIndex = 0; // the smoothed index the game reads
};
// Stored with the clock's block of a saved game, in this field order. A
// period of 0 starts a new cycle at the first use.
extern BusinessCycleRecord BusinessCycle;

// The raw index at a game time for the given phase offsets (degrees).
int32_t EconomyIndexAt(int64_t time, int32_t phaseA, int32_t phaseB, int32_t phaseC);
// The same with one phase for all three waves.
int32_t EconomyIndexAtPhase(int64_t time, int32_t phase);
// The hourly step: smoothing, trend notices, chance redraws of the periods.
void StepBusinessCycle(int64_t time);
// Seeds the generator from the clock's real time, draws a phase and three
// periods and sets the index.
void InitBusinessCycle();
int32_t GetEconomyIndex();
// Draws again the periods selected by bits 0 (A), 1 (B) and 2 (C).
void RedrawCyclePeriods(int mask);

// What the cycle reads of the map tallies and the window layer; an empty
// entry reads as 0. (Game time and the real time come from the clock.)
struct BusinessCycleWorldLinks {
    int32_t (*linkGoalState)(int link) = nullptr; // state word of a map-edge goal (2 = done)
    int32_t (*airportCount)() = nullptr;
    int32_t (*companyBuildingCount)(int subtype) = nullptr; // owned category-41 buildings
    int32_t (*parksAndSchoolsCount)() = nullptr;
    // The notice window: 1 when open, with the group and index it shows.
    int (*shownNotice)(int* group, int* index) = nullptr;
};
extern BusinessCycleWorldLinks BusinessCycleLinks;
