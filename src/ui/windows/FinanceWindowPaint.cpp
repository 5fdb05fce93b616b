/*
 * Paints the finance window's stock, loan or property page and its two amount pop-ups, and works
 * out the figures of a share trade. The layout step comes before painting: it places the shown
 * page's controls, settles the list's scroll and sizes the share quantity pop-up, and the drawing
 * then reads those results from the shared control and window tables. PaintWindow draws the frame
 * and tabs, then hands the player's choices to one page function, which reads the simulation's
 * tables without changing them. Each page has a panel of details on the left and a scrolled list
 * on the right.
 */
#include "ui/ControlHits.h"
#include "ui/windows/FinanceWindow.h"

#include "core/OptionTable.h"
#include "sim/Calendar.h"
#include "sim/Payments.h"
#include "sim/PropertyGrid.h"
#include "sim/PropertyMarkers.h"
#include "text/LanguageText.h"
#include "ui/ControlTable.h"
#include "ui/ListRows.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/contents/BarCharts.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/Panels.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/ValueFormats.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>

// The file's own names sit in a named namespace: the unity builds compile
// it together with its neighbours.
namespace kv_finance_paint {
namespace {

// Offsets from the window's top: thirteen rows of 17 pixels from 58 end at 279, where the buttons
// below begin.
constexpr int kListRows = 13;
constexpr int kRowPitch = 17;
constexpr int kFirstRowY = 58;
constexpr int kHeaderY = 40;
// Measured from the header control's top, so the frame takes in the header as well as the rows.
constexpr int kListFrameHeight = 239;
constexpr int kPricePoints = 30;
// A fixed top for the rate chart, so its scale stays the same whatever the history holds; the
// price chart takes its range from the data.
constexpr int kRateChartMax = 900;
// Property cells keep their money in units of 10,000: an income of 3 is drawn as 30,000.
constexpr std::int64_t kPropertyUnit = 10'000;
// These are rows of OptionIndexTable, not option ids; OptionRowOn turns them into ids.
constexpr int kOptionRowTradeHelp = 77;
constexpr int kOptionRowPropertyHelp = 82;

constexpr std::uint32_t kPanelValue = 0xE8F0FF;
constexpr std::uint32_t kListText = 0x101820;
constexpr std::uint32_t kColumnRule = 0xADC0CE;
constexpr std::uint32_t kListFrame = 0x4B799E;
constexpr int kCornersTop = kCornerUpperLeft | kCornerUpperRight;
constexpr int kCornersBottom = kCornerLowerLeft | kCornerLowerRight;
constexpr int kCornersAll = kCornersTop | kCornersBottom;
// The x of the panels' values, 12 pixels inside the panels' right edge at 11 + 314 = 325.
constexpr int kValueX = 313;
constexpr char16_t kNoValue[] = u"-";

// The trade, loan and sale rows' controls below the pages' panels, and the
// property page's locate button and its icon at the list's foot.
constexpr PagePlace kPagePlaces[] = {
    {FinanceStockPage, FinanceBuy, 11, 279},
    {FinanceStockPage, FinanceSell, 11, 279},
    {FinanceStockPage, FinanceQuantityField, 163, 220},
    {FinanceStockPage, FinanceDescriptionsBox, 339, 279},
    {FinanceLoanPage, FinanceLoanAmountField, 163, 220},
    {FinanceLoanPage, FinanceBorrow, 11, 279},
    {FinancePropertyPage, FinanceSellProperty, 11, 279},
    {FinancePropertyPage, FinanceMarkersBox, 339, 279},
    {FinancePropertyPage, FinanceLocate, 692, 279},
    {FinancePropertyPage, FinanceLocateIcon, 701, 279},
};

// The page drawn: the stock or loan page, any other value the property page.
int ShownPage() {
    // Layout and painting both ask here, so an unexpected page value still places and draws the
    // same page.
    const int page = WindowTable[WindowFinance].page;
    return page == FinanceStockPage || page == FinanceLoanPage ? page : FinancePropertyPage;
}

// The shown page's controls placed, and its list's scroll kept inside the
// list with the thumb placed for it.
void LayOutPage(int page) {
    PlaceControlsOfPage(kPagePlaces, page);
    // The page functions read their thumb's scrollPos as the first list row, so the thumb updated
    // here must be the one that page reads.
    switch (page) {
    case FinanceStockPage: UpdateScrollThumbStockListC(); break;
    case FinanceLoanPage: UpdateScrollThumbStockListB(); break;
    default: UpdateScrollThumbStockListA(); break;
    }
}

// Four guide pages for three window pages: the stock page has one for each trade mode.
enum GuidePageOfWindow : int { GuideBuy = 1, GuideSell = 2, GuideBonds = 3, GuideProperties = 4 };

// Looks up the row's option id, then that option's value. An id outside the option range counts as
// off, and so does a value other than 1. The row itself is not checked and must lie inside
// OptionIndexTable.
bool OptionRowOn(int row) {
    const int option = OptionIndexTable[std::size_t(row)].option;
    return option >= 0 && option < kOptionCount && OptionValue(OptionId(option)) == 1;
}

// Stretches the track to trackHeight by scaling its own height: a track 103 high asked for 206
// gets a factor of 2. A track without height keeps the factor 1, which avoids a division by zero.
void DrawScrollControls(int track, float trackHeight, int alpha) {
    const UiControlRecord& t = UiControlTable[std::size_t(track)];
    DrawControlScaled(track, alpha, 1.0f, t.height > 0 ? trackHeight / float(t.height) : 1.0f);
    // Relies on the three controls that belong to the track having the ids right after it; they
    // are drawn at their own size, over the track.
    for (int id = track + 1; id <= track + 3; ++id) DrawControl(id, alpha);
}

// The dash tells "no figure" apart from a figure of zero; value is ignored when shown is false.
void DrawMoneyOrDash(int x, int y, bool shown, std::int64_t value, int alpha, std::uint32_t colour) {
    if (shown)
        DrawMoneyText(x, y, value, DigitGroupSize, alpha, colour);
    else
        DrawTextAt(FontKindAuto, kNoValue, x, y, AlignRight, alpha, colour);
}

// A category takes 64 text entries and a subtype two of them, so category 2, subtype 5 is entry
// 138. Null means the entry lies outside the table, and the callers then draw no name.
const char16_t* StructureName(int category, int subtype) {
    const int entry = 64 * category + 2 * subtype;
    if (entry < 0 || std::size_t(entry) >= GetStringTableA().size()) return nullptr;
    return GetMsgText(entry);
}

// The stock's company name from the language texts; its number (two digits)
// when the language gives none.
void DrawStockName(int stock, int x, int y, int alignment, int alpha, std::uint32_t colour) {
    const char16_t* name = GetStockName(stock);
    if (*name != 0) {
        DrawTextAt(FontKindAuto, name, x, y, alignment, alpha, colour);
        return;
    }
    char text[16];
    // Numbers start at 1 for the player: stock 0 reads "01".
    std::snprintf(text, sizeof text, "%02d", stock + 1);
    char16_t wide[16]{};
    // The digits are plain ASCII, so each char widens directly. The loop leaves out the end mark,
    // which the zeroed array already supplies.
    for (int i = 0; text[i] != 0; ++i) wide[i] = char16_t(text[i]);
    DrawTextAt(FontKindAuto, wide, x, y, alignment, alpha, colour);
}

// The list box's place and the three header rules and frame after the rows.
struct ListBox {
    int x = 0, y = 0, w = 0;
};
// The header control's table entry is relative to the window; adding wx and wy gives screen
// coordinates. The pages derive their columns from its width.
ListBox ListOf(int wx, int wy) {
    const UiControlRecord& c = UiControlTable[FinanceListHeader];
    return {wx + c.x, wy + c.y, c.width};
}

// Call it after the rows, so that the rules and the frame lie over them. The rules are offsets
// from the list's left edge and only as tall as the header.
void DrawListFrame(const ListBox& l, std::initializer_list<int> rules, int alpha) {
    DrawControl(FinanceListHeader, alpha);
    for (int r : rules) DrawLineScreen(kColumnRule, alpha, l.x + r, l.y + 1, l.x + r, l.y + 18);
    DrawFrameRect(kListFrame, alpha, l.x, l.y, l.x + l.w - 1, l.y + kListFrameHeight);
}

// Row controls have consecutive ids. The pages call this before testing whether a record stands
// behind the row, so empty rows get their background too.
void DrawListRow(int i, bool pressed, int hover, int alpha) {
    DrawControlHighlighted(FinanceFirstListRow + i, alpha, pressed ? 1 : 0, hover);
}

void DrawStocksPage(int x, int y, int a, const FinanceWindowChoices& s) {
    const int mode = s.tradeMode;
    DrawControlPressed(FinanceBuyMode, a, 0, 0, mode == 0 ? 1 : 0);
    DrawControlPressed(FinanceSellMode, a, 0, 0, mode == 1 ? 1 : 0);
    DrawScrollControls(FinanceStockScrollTrack, 206.0f, a);

    // The choice indexes StockTable, so it is clamped first; a choice of -1 shows stock 0. The
    // list highlights the clamped stock, which keeps panel and list in agreement.
    const int selected = std::clamp(s.selectedStock, 0, kStockCount - 1);
    const StockRecord& stock = StockTable[std::size_t(selected)];
    DrawRowPanelSimple(WindowFinance, 11, 58, 314, 1, 5, a, kCornersTop);
    DrawStockName(selected, x + 314, y + 62, AlignRight, a, kPanelValue);
    // Taken over the same kPricePoints entries the chart draws, so the scale fits the line.
    ChartRange range;
    UpdateChartRange(range, stock.priceHistory.data(), kPricePoints);
    DrawChartPanelB(stock.priceHistory.data(), WindowFinance, 11, 76, 314, 127, kPricePoints, -1, 0, 0, -1, a, 0,
        range.minimum, range.maximum);

    // Buying and selling keep separate quantities, so switching the mode does not overwrite the
    // other one.
    const bool sell = mode == kStockTradeSell;
    const bool noShares = stock.sharesHeld == 0;
    const std::int64_t quantity = sell ? s.sellQuantity : s.buyQuantity;
    const StockTradeFigures trade = ComputeStockTrade(stock, mode, quantity);
    DrawRowPanelSimple(WindowFinance, 11, 202, 314, 4, sell ? 16 : 10, a, kCornersBottom);
    // Both buttons have the same place, 11, 279, so just one may be drawn. Selling is dimmed when
    // no shares of the stock are held.
    if (sell)
        DrawControl(FinanceSell, noShares ? a / 2 : a);
    else
        DrawControl(FinanceBuy, a);
    DrawControl(FinanceQuantityField, a);
    // The panel's four rows start at 202 and are 18 pixels apart, with the text 4 lower: 206, 224,
    // 242 and 260.
    DrawMoneyText(x + kValueX, y + 206, stock.sharesHeld, DigitGroupSize, a, kPanelValue);
    DrawMoneyText(x + kValueX, y + 224, quantity, DigitGroupSize, a, kListText);
    DrawMoneyOrDash(x + kValueX, y + 242, trade.shown, trade.amount, a, kPanelValue);
    DrawMoneyOrDash(x + kValueX, y + 260, trade.shown, trade.commission, a, kPanelValue);

    DrawControl(FinanceDescriptionsBox, sell ? a / 2 : a);
    DrawTextAt(FontKindAuto, GetWindowText(WindowFinance, 23), x + 368, y + 282, AlignLeft, a, kListText);
    if (OptionRowOn(kOptionRowTradeHelp)) DrawControlOver(FinanceDescriptionsTick, FinanceDescriptionsBox, a);

    const ListBox l = ListOf(x, y);
    // Columns are set in twentieths of the list's width: at a width of 400, u is 20 and the rules
    // stand at 140, 220 and 300. The last column is measured from the right edge instead, so the
    // remainder of the division does not shift it.
    const int u = l.w / 20;
    // The language decides how prices are written: a divisor of 1 gives whole amounts, another one
    // decimals, so a price of 1250 with divisor 100 is drawn from 12.5. The clamp keeps the index
    // inside 0 to 8.
    const int divisor = MoneyUnitDivisor[std::size_t(std::clamp(CurrentLanguage, 0, 8))];
    const int scroll = UiControlTable[FinanceStockThumb].scrollPos;
    for (int i = 0; i < kListRows; ++i) {
        const int k = scroll + i;
        DrawListRow(i, k == selected, 1, a);
        if (k < 0 || k >= kStockCount) continue;
        const StockRecord& r = StockTable[std::size_t(k)];
        // In sell mode the stocks without shares are dimmed, as they cannot be sold.
        const int ra = sell && r.sharesHeld == 0 ? a / 2 : a;
        const int ry = y + kFirstRowY + kRowPitch * i + 4;
        DrawStockName(k, l.x + 8, ry, AlignLeft, ra, kListText);
        if (divisor == 1) {
            DrawMoneyText(l.x + 11 * u - 8, ry, r.price, DigitGroupSize, ra, kListText);
            DrawMoneyText(l.x + 15 * u - 8, ry, r.change, DigitGroupSize, ra, kListText);
        } else {
            DrawDecimalText(l.x + 11 * u - 8, ry, float(r.price) / float(divisor), ra, kListText);
            DrawDecimalText(l.x + 15 * u - 8, ry, float(r.change) / float(divisor), ra, kListText);
        }
        DrawMoneyText(l.x + l.w - 9, ry, r.sharesHeld, DigitGroupSize, ra, kListText);
    }
    DrawListFrame(l, {7 * u, 11 * u, 15 * u}, a);
    DrawTextAt(FontKindAuto, GetWindowText(WindowFinance, 5), l.x + 8, y + kHeaderY, AlignLeft, a, kListText);
    DrawTextAt(FontKindAuto, GetWindowText(WindowFinance, 6), l.x + 11 * u - 8, y + kHeaderY, AlignRight, a, kListText);
    DrawTextAt(FontKindAuto, GetWindowText(WindowFinance, 7), l.x + 15 * u - 8, y + kHeaderY, AlignRight, a, kListText);
    DrawTextAt(FontKindAuto, GetWindowText(WindowFinance, 8), l.x + l.w - 9, y + kHeaderY, AlignRight, a, kListText);
}

void DrawBondsPage(int x, int y, int a, const FinanceWindowChoices& s) {
    DrawControlPressed(FinanceShortTerm, a, 0, 0, s.bondTerm == 0 ? 1 : 0);
    DrawControlPressed(FinanceLongTerm, a, 0, 0, s.bondTerm == 1 ? 1 : 0);
    DrawScrollControls(FinanceLoanScrollTrack, 223.0f, a);

    DrawRowPanelSimple(WindowFinance, 11, 58, 314, 1, 27, a, kCornersTop);
    // The rate is a part of 10,000: a rate of 450 is 4.5 percent.
    DrawPercentText(x + kValueX, y + 62, EconomyState.rate, 10'000, a, kPanelValue);
    DrawChartPanelB(InterestRateHistory.data(), WindowFinance, 11, 76, 314, 127, kInterestHistoryUsed, -1, 0, 0, -1, a,
        0, 0, kRateChartMax);
    DrawRowPanelSimple(WindowFinance, 11, 202, 314, 4, 29, a, kCornersBottom);
    // The debt is the sum of two totals. On overflow the builtin leaves a wrapped sum, which is
    // replaced by the largest value so that a huge debt does not appear negative.
    std::int64_t owed = 0;
    if (__builtin_add_overflow(GetPaymentRecordsTotal(), GetPaymentRecordsTotalB(), &owed))
        owed = std::numeric_limits<std::int64_t>::max();
    DrawMoneyText(x + kValueX, y + 206, owed, DigitGroupSize, a, kPanelValue);
    // The amount stands in its entry field: the field goes first.
    DrawControl(FinanceLoanAmountField, a);
    DrawMoneyText(x + kValueX, y + 224, s.bondAmount, DigitGroupSize, a, kListText);
    // The term counts from 0 while the rate and the due date need years: term 0 falls due one year
    // from today, term 1 two years.
    const int term = std::clamp(s.bondTerm, 0, 1);
    DrawMoneyText(x + kValueX, y + 242, ApplyEconomyRate(s.bondAmount, term + 1), DigitGroupSize, a, kPanelValue);
    DrawDateText(GameCalendar.year + term + 1, GameCalendar.month, GameCalendar.day, x + kValueX, y + 260, AlignRight,
        a, kPanelValue);
    DrawControl(FinanceBorrow, a);

    const ListBox l = ListOf(x, y);
    const int u = l.w / 20;
    const int scroll = UiControlTable[FinanceLoanThumb].scrollPos;
    for (int i = 0; i < kListRows; ++i) {
        DrawListRow(i, false, 0, a);
        const int k = scroll + i;
        if (k < 0 || k >= kPaymentRecordCount) continue;
        const PaymentRecord& p = PaymentTable[std::size_t(k)];
        // A row stands for a slot of the table, not for the nth loan, so an unused slot leaves a
        // blank row between others.
        if (p.used == 0) continue;
        const int ry = y + kFirstRowY + kRowPitch * i + 4;
        DrawMoneyText(l.x + 7 * u - 8, ry, p.principal, DigitGroupSize, a, kListText);
        DrawMoneyText(l.x + 13 * u - 8, ry, p.interest, DigitGroupSize, a, kListText);
        DrawDateText(p.dueYear, p.dueMonth, p.dueDay, l.x + l.w - 9, ry, AlignRight, a, kListText);
    }
    DrawListFrame(l, {7 * u, 13 * u, l.w}, a);
    DrawTextAt(FontKindAuto, GetWindowText(WindowFinance, 34), l.x + 7 * u - 8, y + kHeaderY, AlignRight, a, kListText);
    DrawTextAt(
        FontKindAuto, GetWindowText(WindowFinance, 35), l.x + 13 * u - 8, y + kHeaderY, AlignRight, a, kListText);
    DrawTextAt(FontKindAuto, GetWindowText(WindowFinance, 36), l.x + l.w - 9, y + kHeaderY, AlignRight, a, kListText);
}

// The marker is an index into PropertyMarkerList and may be -1 for none. It is not clamped as the
// stock is: without a marker in use, the panel shows dashes.
void DrawPropertiesPage(int x, int y, int a, const FinanceWindowChoices& s, int marker) {
    for (int k = 0; k < 10; ++k) DrawControlPressed(FinanceFirstGroup + k, a, 0, 0, s.propertyTab == k ? 1 : 0);
    // When all shown properties fit in the list there is nothing to scroll, and the bar fades to
    // 70 percent: alpha 255 becomes 178.
    const int scrollAlpha = PropertyMarkerList.shownCount <= kListRows ? a * 7 / 10 : a;
    DrawScrollControls(FinancePropertyScrollTrack, 206.0f, scrollAlpha);

    DrawRowPanelSimple(WindowFinance, 11, 148, 314, 7, 56, a, kCornersAll);
    // The range tests must come first, since they guard the array access; the slot may also have
    // been freed since it was selected.
    const bool used =
        marker >= 0 && marker < kPropertyMarkerCapacity && PropertyMarkerList.entries[std::size_t(marker)].used != 0;
    if (used) {
        const PropertyMarker& m = PropertyMarkerList.entries[std::size_t(marker)];
        const PropertyCell& cell = PropertyCellAt(m.x, m.y);
        if (const char16_t* name = StructureName(cell.category, cell.subtype))
            DrawTextAt(FontKindAuto, name, x + kValueX, y + 152, AlignRight, a, kPanelValue);
        // Widened to 64 bits before subtracting and multiplying, so large cell figures do not
        // overflow. Income 12 and costs 5 give 70,000.
        const std::int64_t profit = (std::int64_t(cell.income) - cell.costs) * kPropertyUnit;
        DrawMoneyText(x + kValueX, y + 170, profit, DigitGroupSize, a, kPanelValue);
        DrawMoneyText(x + kValueX, y + 188, std::int64_t(cell.net) * kPropertyUnit, DigitGroupSize, a, kPanelValue);
        DrawMoneyText(
            x + kValueX, y + 206, std::int64_t(cell.purchaseValue) * kPropertyUnit, DigitGroupSize, a, kPanelValue);
        // This value and the price below are drawn as they come, without the unit the cell's own
        // figures need.
        DrawMoneyText(x + kValueX, y + 224, GetMarkedPropertyValue(marker), DigitGroupSize, a, kPanelValue);
        const std::int64_t price = GetMarkedPropertyEightPercent(marker);
        // On tab 0 nothing can be sold, so the price and its ten percent are dashes; canSell below
        // uses the same condition.
        DrawMoneyOrDash(x + kValueX, y + 242, s.propertyTab != 0, price, a, kPanelValue);
        DrawMoneyOrDash(x + kValueX, y + 260, s.propertyTab != 0, TenPercentOf(price), a, kPanelValue);
    } else {
        // The same seven lines as the figures above, 152 to 260, so the dashes stand where the
        // values would.
        for (int row = 0; row < 7; ++row)
            DrawTextAt(FontKindAuto, kNoValue, x + kValueX, y + 152 + 18 * row, AlignRight, a, kPanelValue);
    }
    const bool canSell = used && s.propertyTab != 0;
    DrawControl(FinanceSellProperty, canSell ? a : a / 3);
    // The dimmed button stays visible, but its drawn record is set to 0; this has to follow
    // DrawControl to have the last word.
    if (!canSell) RecordControlDrawn(FinanceSellProperty, 0);
    DrawControl(FinanceMarkersBox, a);
    if (OptionRowOn(kOptionRowPropertyHelp)) DrawControlOver(FinanceMarkersTick, FinanceMarkersBox, a);
    DrawTextAt(FontKindAuto, GetWindowText(WindowFinance, 66), x + 368, y + 282, AlignLeft, a, kListText);
    DrawControl(FinanceLocate, a);
    // The icon lies on the locate button and so is drawn after it.
    DrawControl(FinanceLocateIcon, a);

    const ListBox l = ListOf(x, y);
    // Fortieths here, not twentieths, because the sector column ends at 19 of 40: at a width of
    // 400 the rules stand at 140, 190 and 340.
    const int u = l.w / 40;
    const int scroll = UiControlTable[FinancePropertyThumb].scrollPos;
    for (int i = 0; i < kListRows; ++i) {
        const int k = scroll + i;
        DrawListRow(i, k == marker, 1, a);
        if (k < 0 || k >= kPropertyMarkerCapacity) continue;
        const PropertyMarker& m = PropertyMarkerList.entries[std::size_t(k)];
        if (m.used == 0) continue;
        const PropertyCell& cell = PropertyCellAt(m.x, m.y);
        const int ry = y + kFirstRowY + kRowPitch * i + 4;
        if (const char16_t* name = StructureName(cell.category, cell.subtype))
            DrawTextAt(FontKindAuto, name, l.x + 8, ry, AlignLeft, a, kListText);
        char16_t sector[3];
        MapSectorText(m.x, m.y, sector);
        DrawTextAt(FontKindAuto, sector, l.x + 14 * u + 8, ry, AlignLeft, a, kListText);
        DrawMoneyText(l.x + 34 * u - 8, ry, std::int64_t(cell.income) * kPropertyUnit, DigitGroupSize, a, kListText);
        // Profit as a share of income: income 20 and costs 15 give 25 percent. Both sides are in
        // the same unit, so it cancels out.
        DrawPercentText(l.x + l.w - 9, ry, std::int64_t(cell.income) - cell.costs, cell.income, a, kListText);
    }
    DrawListFrame(l, {14 * u, 19 * u, 34 * u}, a);
    DrawTextAt(FontKindAuto, GetWindowText(WindowFinance, 52), l.x + 8, y + kHeaderY, AlignLeft, a, kListText);
    DrawTextAt(FontKindAuto, GetWindowText(WindowFinance, 53), l.x + 14 * u + 8, y + kHeaderY, AlignLeft, a, kListText);
    DrawTextAt(
        FontKindAuto, GetWindowText(WindowFinance, 54), l.x + 34 * u - 8, y + kHeaderY, AlignRight, a, kListText);
    DrawTextAt(FontKindAuto, GetWindowText(WindowFinance, 55), l.x + l.w - 9, y + kHeaderY, AlignRight, a, kListText);
}

} // namespace
} // namespace kv_finance_paint

// Returns false when the product does not fit 64 bits; amount then holds the wrapped product and
// must not be used. A price of 250 and a quantity of 1,000 give 250,000.
bool StockTradeAmount(std::int32_t price, std::int64_t quantity, std::int64_t& amount) {
    amount = 0;
    return !__builtin_mul_overflow(std::int64_t(price), quantity, &amount);
}

// Sets shown only once all steps have succeeded. An unknown mode, a sale without shares or an
// overflowing amount returns early, and the page draws dashes, so callers must test shown before
// using the figures.
StockTradeFigures ComputeStockTrade(const StockRecord& stock, int mode, std::int64_t quantity) {
    StockTradeFigures f;
    const bool sell = mode == kStockTradeSell;
    if (mode != kStockTradeBuy && !sell) return f;
    if (sell && stock.sharesHeld == 0) return f;
    if (!StockTradeAmount(stock.price, quantity, f.amount)) return f;
    f.commission = sell ? TenPercentOf(f.amount) : TenPercentOfB(f.amount);
    f.shown = true;
    return f;
}

// Splits a map of 256 by 256 cells into 8 by 8 sectors of 32 cells, A to H across and 1 to 8 down:
// cell 100, 40 is "D2". Positions outside take the nearest edge sector.
void MapSectorText(int x, int y, char16_t (&out)[3]) {
    out[0] = char16_t(u'A' + std::clamp(x, 0, 255) / 32);
    out[1] = char16_t(u'1' + std::clamp(y, 0, 255) / 32);
    out[2] = 0;
}

// The guide's page: the trade mode's on the stock page, then one a page.
int FinanceGuidePage(int page, int tradeMode) {
    using namespace kv_finance_paint;
    switch (page) {
    // A mode other than selling gets the buying guide.
    case FinanceStockPage: return tradeMode == kStockTradeSell ? GuideSell : GuideBuy;
    case FinanceLoanPage: return GuideBonds;
    default: return GuideProperties;
    }
}

void CFinanceWindow::PaintWindow(int x, int y, int alpha) const {
    using namespace kv_finance_paint;
    // Cleared before the first draw, so controls of a page shown earlier do not stay recorded as
    // drawn.
    ClearWindowControlsDrawn(WindowFinance);
    // The contents use the dimmed alpha, while the veil at the end takes the caller's original
    // one.
    const int a = DimWindowAlphaBehindFront(alpha, WindowFinance);
    DrawWindowFrame(WindowFinance, a);
    // Depends on the ids from FinanceBody to FinancePropertyTab being consecutive and common to
    // the three pages.
    for (int id = FinanceBody; id <= FinancePropertyTab; ++id) DrawControl(id, a);
    switch (ShownPage()) {
    case FinanceStockPage: DrawStocksPage(x, y, a, choices); break;
    case FinanceLoanPage: DrawBondsPage(x, y, a, choices); break;
    default: DrawPropertiesPage(x, y, a, choices, selectedPropertyMarker); break;
    }
    // Last, so that it covers the page's contents too.
    DrawVeilBehindFront(WindowFinance, alpha);
}

// The two amount pop-ups: a row a control and a black outline.
namespace kv_finance_paint {
namespace {

constexpr std::uint32_t kOutline = 0x000000;
constexpr int kPopUpRowStep = 20;
constexpr int kLabelDrop = 6;
constexpr int kListPadding = 3;
constexpr int kRightInset = 5;

// Expects consecutive row control ids and asks amount for each row's figure. The outline follows
// the window's current height, so LayOut must have set it for the same number of rows.
void DrawRows(int window, int firstControl, int count, int x, int y, int alpha, std::int64_t (*amount)(int)) {
    const WindowRecord& w = WindowTable[std::size_t(window)];
    for (int k = 0; k < count; ++k) {
        DrawControl(firstControl + k, alpha);
        DrawMoneyText(
            x + w.width - kRightInset, y + kLabelDrop + kPopUpRowStep * k, amount(k), DigitGroupSize, alpha, kListText);
    }
    DrawFrameRect(kOutline, alpha, x, y, x + w.width - 1, y + w.height - 1);
}

// Row 0 is one step, not zero shares; row 4 is five steps.
std::int64_t QuantityOfRow(int k) { return kShareQuantityStep * (k + 1); }
std::int64_t LoanOfRow(int k) { return kLoanAmounts[std::size_t(k)]; }

// Buying offers the full set of rows, selling just those the held shares cover. An invalid mode or
// stock gives 0; the stock is rejected here rather than clamped, as the stock page does.
int ShareQuantityRowCountOf(const FinanceWindowChoices& s) {
    if (s.tradeMode == kStockTradeBuy) return kShareQuantityRows;
    if (s.tradeMode != kStockTradeSell || s.selectedStock < 0 || s.selectedStock >= kStockCount) return 0;
    const std::int64_t held = StockTable[std::size_t(s.selectedStock)].sharesHeld;
    // Quantities rise from row to row, so counting can stop at the first one above the holding:
    // shares worth three and a half steps give 3 rows, fewer than one step none.
    int count = 0;
    while (count < kShareQuantityRows && QuantityOfRow(count) <= held) ++count;
    return count;
}

// Counts again from the same choices LayOut uses, so the rows fit the height set there.
void DrawShareQuantityListOf(const FinanceWindowChoices& s, int x, int y, int alpha) {
    const int count = ShareQuantityRowCountOf(s);
    DrawRows(WindowShareQuantityList, FinanceFirstQuantityRow, count, x, y, alpha, QuantityOfRow);
}

void DrawLoanAmountListImpl(int x, int y, int alpha) {
    DrawRows(WindowLoanAmountList, FinanceFirstLoanRow, int(kLoanAmounts.size()), x, y, alpha, LoanOfRow);
}

} // namespace
} // namespace kv_finance_paint

void CFinanceWindow::LayOut(int id) const {
    using namespace kv_finance_paint;
    // The height follows the row count: 5 rows give 5 * 20 + 3 = 103. The loan list has a fixed
    // number of rows and keeps its height; other ids lay out the main window's page.
    if (id == WindowShareQuantityList)
        WindowTable[std::size_t(WindowShareQuantityList)].height =
            kPopUpRowStep * ShareQuantityRowCountOf(choices) + kListPadding;
    else if (id != WindowLoanAmountList)
        LayOutPage(ShownPage());
}

// Reads the shared window's current choices, so the result changes with the trade mode, the
// selected stock and the shares held.
int ShareQuantityRowCount() { return kv_finance_paint::ShareQuantityRowCountOf(TheFinanceWindow().choices); }

void CFinanceWindow::PaintShareQuantityList(int x, int y, int alpha) const {
    kv_finance_paint::DrawShareQuantityListOf(choices, x, y, alpha);
}

// Unlike the quantity list, this one depends on none of the player's choices: its rows are the
// whole of kLoanAmounts.
void CFinanceWindow::PaintLoanAmountList(int x, int y, int alpha) const {
    kv_finance_paint::DrawLoanAmountListImpl(x, y, alpha);
}
