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

// trunc(amplitude × sin(2π (hours mod period) / period + phase°)): one wave
// of the business cycle and of the weather. A period of 0 is the caller's
// to avoid.
int32_t TruncatedSineWave(int64_t hours, int32_t period, int32_t phase, long double amplitude);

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

// What the cycle reads of the map tallies and the window layer. Every
// default answers 0: no goal reached, nothing on the map, no notice shown.
// (Game time and the real time come from the clock.) Tests put in a fake
// world with SetBusinessCycleWorld.
class BusinessCycleWorld {
public:
    virtual ~BusinessCycleWorld() = default;

    virtual int32_t LinkGoalState(int link); // state word of a map-edge goal (2 = done)
    virtual int32_t AirportCount() { return 0; }
    virtual int32_t CompanyBuildingCount(int subtype); // owned category-41 buildings of a subtype
    virtual int32_t ParksAndSchoolsCount() { return 0; }
    // The notice window: true when it is open, with the group and index it shows.
    [[nodiscard]] virtual bool ShownNotice(int& group, int& index);
};

// The game's own world of the cycle: the counts of the map tallies
// (sim/MapTallies.h), the map-edge lines' project records and the notice
// window.
class BusinessCycleLinks : public BusinessCycleWorld {
public:
    int32_t LinkGoalState(int link) override;
    int32_t AirportCount() override;
    int32_t CompanyBuildingCount(int subtype) override;
    int32_t ParksAndSchoolsCount() override;
    // The notice window (ui/WindowLayerLinks.cpp).
    [[nodiscard]] bool ShownNotice(int& group, int& index) override;
};

// Puts in the world the cycle reads; null puts the game's own back.
void SetBusinessCycleWorld(BusinessCycleWorld* world);
BusinessCycleWorld& GetBusinessCycleWorld();
