#pragma once
// The finance window's two amount pop-ups: the share quantity list (138,
// one row per million shares, cut at the shares held in sell mode) and the
// loan amount list (139, the ten fixed loan amounts). Both size and draw
// their rows and a black outline; they leave the controls' drawn marks of
// earlier frames alone and have no frame, veil or guide overlay.
//
// Main thread only, inside the frame's scene.
#include <array>
#include <cstdint>

inline constexpr int kShareQuantityRows = 10;
inline constexpr std::int64_t kShareQuantityStep = 1'000'000;
// The loan amounts the pop-up offers, one per row 1628 to 1637.
inline constexpr std::array<std::int64_t, 10> kLoanAmounts = {100'000'000, 200'000'000, 500'000'000, 1'000'000'000,
    2'000'000'000, 5'000'000'000, 10'000'000'000, 20'000'000'000, 50'000'000'000, 100'000'000'000};

// The rows the share quantity list shows: all ten in buy mode; in sell mode
// the rows up to the shares held of the selected stock (none for a stock
// index outside the market or another trade mode).
int ShareQuantityRowCount();

void DrawShareQuantityList(int x, int y, int alpha);
void DrawLoanAmountList(int x, int y, int alpha);
