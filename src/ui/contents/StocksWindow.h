#pragma once
// The finance window (92) in its three pages: trading stocks, issuing and
// listing bonds, and the company's properties with one offered for sale.
// Each page has a detail column on the left (a name row, a chart and a row
// panel of values), action buttons below it and a 13-row list at the right.
// The painter only reads: the books, the market, the payments and the
// properties are left as they are.
//
// Main thread only, inside the frame's scene.
// The choices it shows are the finance family's (ui/windows/FinanceWindow.h).
#include "ui/windows/FinanceWindow.h"

#include <cstdint>

// price × quantity when it fits in 64 bits (false otherwise: the window
// shows "-").
[[nodiscard]] bool StockTradeAmount(std::int32_t price, std::int64_t quantity, std::int64_t& amount);
// The cost or proceeds and the commission the trade panel shows for a
// stock; shown is false (the rows show "-") in sell mode without shares, in
// a mode other than buy and sell, and when the amount does not fit.
struct StockRecord;
struct StockTradeFigures {
    bool shown = false;
    std::int64_t amount = 0;
    std::int64_t commission = 0;
};
StockTradeFigures ComputeStockTrade(const StockRecord& stock, int mode, std::int64_t quantity);
// The map sector of a cell: "A1" for (0, 0), a letter per 32 columns of x
// and a digit per 32 rows of y.
void MapSectorText(int x, int y, char16_t (&out)[3]);

void DrawStocksWindow(int x, int y, int alpha);
