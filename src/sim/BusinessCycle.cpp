// The business cycle: three sine waves over game hours plus the map's
// bonuses, smoothed hourly into the economy index.
#include "sim/BusinessCycle.h"

#include "core/Random.h"
#include "sim/GameClock.h"
#include "sim/Notices.h"
#include "sim/Payments.h"
#include "core/OptionTable.h"

#include <cmath>

// Derives a raw index from the game time through EconomyIndexAt, which reads the stored periods
// and asks the current world object for the map's bonuses. StepBusinessCycle blends that raw value
// into the stored index, may raise a market notice about the change, and then redraws periods by
// chance. The shared record carries phase, periods and index from one step to the next. A zero
// period makes EconomyIndexAt run InitBusinessCycle first.
BusinessCycleRecord BusinessCycle;

namespace {

// The game's own links: the map tallies' counts and the map-edge goals
// (sim/TallyLinks.cpp), the notice window (ui/WindowLayerLinks.cpp).
BusinessCycleLinks g_gameWorld;
// Not owned: a world put in by SetBusinessCycleWorld must outlive its use here.
BusinessCycleWorld* g_world = &g_gameWorld;

int32_t DrawPeriodA() { return GameRandom() % 100 + 150; }
int32_t DrawPeriodB() { return GameRandom() % 700 + 1'400; }
int32_t DrawPeriodC() { return GameRandom() % 4'000 + 8'000; }

} // namespace

// The constants are the single-precision values of 2*pi and pi/180; the
// angle and the sine are worked in extended precision, which decides where
// the truncated wave values change.
int32_t TruncatedSineWave(int64_t hours, int32_t period, int32_t phase, long double amplitude) {
    constexpr long double kTwoPi = 6.2831855f;
    constexpr long double kDegree = 0.017453292f;
    // The remainder keeps the angle within one turn however large the hour count grows. At hour
    // 175 with period 150 and phase 0, 25/150 of a turn is 60 degrees, so amplitude 50 gives 43.3,
    // cut to 43.
    const long double angle = static_cast<long double>(hours % period) * kTwoPi / period + phase * kDegree;
    return static_cast<int32_t>(std::trunc(amplitude * std::sin(angle)));
}

int32_t BusinessCycleWorld::LinkGoalState(int) { return 0; }
int32_t BusinessCycleWorld::CompanyBuildingCount(int) { return 0; }
bool BusinessCycleWorld::ShownNotice(int&, int&) { return false; }

void SetBusinessCycleWorld(BusinessCycleWorld* world) { g_world = world ? world : &g_gameWorld; }

BusinessCycleWorld& GetBusinessCycleWorld() { return *g_world; }

void InitBusinessCycle() {
    SeedRandom(static_cast<uint32_t>(PlayState.totalRealMs));
    BusinessCycle.phase = GameRandom() % 360;
    BusinessCycle.periodA = DrawPeriodA();
    BusinessCycle.periodB = DrawPeriodB();
    BusinessCycle.periodC = DrawPeriodC();
    const int32_t p = BusinessCycle.phase;
    // The periods must be drawn before this call, since EconomyIndexAt would come back here on a
    // zero one. The first index is stored unsmoothed.
    BusinessCycle.economyIndex = EconomyIndexAt(PlayState.gameTime, p, p, p);
}

int32_t EconomyIndexAt(int64_t time, int32_t phaseA, int32_t phaseB, int32_t phaseC) {
    if (BusinessCycle.periodA == 0 || BusinessCycle.periodB == 0 || BusinessCycle.periodC == 0) InitBusinessCycle();
    const int64_t h = time / kMsPerHour;
    const int32_t a = TruncatedSineWave(h, BusinessCycle.periodA, phaseA, 50.0L);
    const int32_t b = TruncatedSineWave(h, BusinessCycle.periodB, phaseB, 150.0L);
    const int32_t c = TruncatedSineWave(h, BusinessCycle.periodC, phaseC, 100.0L);
    // The amplitudes add up to 300, so the waves alone stay within -100 to 100, with the middle
    // wave weighing half.
    int32_t index = (a + b + c) / 3;

    BusinessCycleWorld& w = *g_world;
    for (int link = 0; link < 2; ++link)
        if (w.LinkGoalState(link) == 2) index += 5;
    if (w.AirportCount() >= 1) index += 5;
    if (w.CompanyBuildingCount(1) >= 1) index += 1;
    if (w.CompanyBuildingCount(2) >= 1) index += 2;
    if (w.CompanyBuildingCount(3) >= 1) index += 4;
    const int32_t parks = w.ParksAndSchoolsCount();
    // The steps add up: 12 parks and schools give 2, and 21 give 3.
    if (parks > 5) index += 1;
    if (parks > 10) index += 1;
    if (parks > 20) index += 1;
    return index > 100 ? 100 : index;
}

int32_t EconomyIndexAtPhase(int64_t time, int32_t phase) { return EconomyIndexAt(time, phase, phase, phase); }

int32_t GetEconomyIndex() { return BusinessCycle.economyIndex; }

void RedrawCyclePeriods(int mask) {
    if (mask & 1) BusinessCycle.periodA = DrawPeriodA();
    if (mask & 2) BusinessCycle.periodB = DrawPeriodB();
    if (mask & 4) BusinessCycle.periodC = DrawPeriodC();
}

namespace {

// A trend notice is not raised again while the notice window already shows
// it, or shows the stronger notice of the same direction.
bool NoticeAlreadyShown(int code) {
    int group = -1, index = -1;
    if (!g_world->ShownNotice(group, index)) return false;
    if (group == int(NoticeGroup::Stocks) && index == code) return true;
    if (code == notice::kMarketFalling.index && index == notice::kMarketFallingFast.index) return true;
    if (code == notice::kMarketRising.index && index == notice::kMarketRisingFast.index) return true;
    return false;
}

} // namespace

void StepBusinessCycle(int64_t time) {
    const int64_t old = BusinessCycle.economyIndex;
    const int32_t p = BusinessCycle.phase;
    const int64_t raw = EconomyIndexAt(time, p, p, p);
    // A third of the gap is closed each step: old 10 and raw 40 give 20. Division truncates toward
    // zero, so from 10 a raw 12 still gives 10.
    const int64_t now = (raw + 2 * old) / 3;
    BusinessCycle.economyIndex = static_cast<int32_t>(now);

    if (OptionValue(OptionId::StockDescriptions) != 0 && GetSharesHeldTotal() > 0) {
        int code = 0;
        // From an old index of 10, raw 25 gives 15 and the plain notice, while raw 37 gives 19 and
        // the fast one.
        if (now > old + 8)
            code = notice::kMarketRisingFast.index;
        else if (now > old + 4)
            code = notice::kMarketRising.index;
        if (now < old - 8)
            code = notice::kMarketFallingFast.index;
        else if (now < old - 4)
            code = notice::kMarketFalling.index;
        if (code != 0 && !NoticeAlreadyShown(code)) RaiseNotice({NoticeGroup::Stocks, code}, kNoticeShownMs);
    }

    // Redrawn after the index is stored, so a new period first counts in the next step. It also
    // shifts the wave's position: hour 1,000 is 100 hours into a period of 150 but at the start of
    // one of 200.
    if (GameRandom() % 240 == 0) BusinessCycle.periodA = DrawPeriodA();
    if (GameRandom() % 720 == 0) BusinessCycle.periodB = DrawPeriodB();
    if (GameRandom() % 2'400 == 0) BusinessCycle.periodC = DrawPeriodC();
}
