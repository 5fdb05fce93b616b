/*
 * Draws two lists of money amounts with one shared row painter, which takes the amount of a row
 * from a function passed in. The quantity list first works out how many rows the finance window's
 * choices allow and stores the window height, then draws; the loan list has a fixed number of
 * rows. The painter reads the width and height back from the window table, so they must be right
 * before it runs.
 */
#include "ui/contents/MoneyPopUps.h"

#include "sim/Payments.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/StocksWindow.h"
#include "ui/contents/ValueFormats.h"

#include <cstddef>

namespace money_pop_ups {

constexpr std::uint32_t kListText = 0x101820;
constexpr std::uint32_t kOutline = 0x000000;
constexpr int kRowStep = 20;
constexpr int kLabelDrop = 6;
constexpr int kListPadding = 3;
constexpr int kRightInset = 5;

static void DrawRows(int window, int firstControl, int count, int x, int y, int alpha, std::int64_t (*amount)(int)) {
    const WindowRecord& w = WindowTable[std::size_t(window)];
    for (int k = 0; k < count; ++k) {
        DrawControl(firstControl + k, alpha);
        DrawMoneyText(
            x + w.width - kRightInset, y + kLabelDrop + kRowStep * k, amount(k), DigitGroupSize, alpha, kListText);
    }
    // The corners are inclusive, hence the −1; the outline follows the table's size and not the
    // row count.
    DrawFrameRect(kOutline, alpha, x, y, x + w.width - 1, y + w.height - 1);
}

static std::int64_t QuantityOfRow(int k) { return kShareQuantityStep * (k + 1); }
static std::int64_t LoanOfRow(int k) { return kLoanAmounts[std::size_t(k)]; }

// In sell mode a row counts only when its whole quantity is held: 3,500,000 shares give 3 rows,
// and fewer than 1,000,000 give none.
static int ShareQuantityRowCountImpl() {
    const FinanceWindowChoices& s = TheFinanceWindow().choices;
    if (s.tradeMode == kStockTradeBuy) return kShareQuantityRows;
    if (s.tradeMode != kStockTradeSell || s.selectedStock < 0 || s.selectedStock >= kStockCount) return 0;
    const std::int64_t held = StockTable[std::size_t(s.selectedStock)].sharesHeld;
    int count = 0;
    while (count < kShareQuantityRows && QuantityOfRow(count) <= held) ++count;
    return count;
}

static void DrawShareQuantityListImpl(int x, int y, int alpha) {
    const int count = ShareQuantityRowCountImpl();
    // The height must be stored before the rows are drawn, as the outline uses it: 3 rows give 63,
    // no rows leave 3.
    WindowTable[std::size_t(WindowShareQuantityList)].height = kRowStep * count + kListPadding;
    DrawRows(WindowShareQuantityList, FinanceFirstQuantityRow, count, x, y, alpha, QuantityOfRow);
}

static void DrawLoanAmountListImpl(int x, int y, int alpha) {
    DrawRows(WindowLoanAmountList, FinanceFirstLoanRow, int(kLoanAmounts.size()), x, y, alpha, LoanOfRow);
}

} // namespace money_pop_ups

int ShareQuantityRowCount() { return money_pop_ups::ShareQuantityRowCountImpl(); }
void DrawShareQuantityList(int x, int y, int alpha) { money_pop_ups::DrawShareQuantityListImpl(x, y, alpha); }
void DrawLoanAmountList(int x, int y, int alpha) { money_pop_ups::DrawLoanAmountListImpl(x, y, alpha); }
