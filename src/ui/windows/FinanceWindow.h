#pragma once
// The finance family: the finance window (92) in its three pages (trading
// stocks, borrowing, the company's properties) and its two amount pop-ups
// (138 the share quantity list, 139 the loan amount list). The class owns
// the family's controls, their descriptors, the painters
// (FinanceWindowPaint.cpp), the commands, the open effect, the hit rules and
// the choices the commands make, which the window block saves.
//
// Each page has a detail column on the left (a name row, a chart and a row
// panel of values), action buttons below it and a 13-row list at the right.
// The painters only read: the books, the market, the payments and the
// properties are left as they are.
//
// Trades, loans and property sales book through the payments and the
// company accounts, which refuse what they cannot do.
//
// Main thread only.
#include "sim/Notices.h"
#include "ui/ListRows.h"
#include "ui/ControlLayout.h"
#include "ui/WindowTable.h"
#include "ui/windows/FinanceWindowQuestions.h"
#include "ui/windows/WindowClass.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The family's controls, at their ids in the control table (shortcut, item,
// guide and layout data refer to them by these numbers).
enum FinanceControl : int {
    FinanceBody = 1050,
    FinanceHelp = 1051,
    FinanceClose = 1052,
    FinanceStockTab = 1053,
    FinanceLoanTab = 1054,
    FinancePropertyTab = 1055,
    // The stock page.
    FinanceStockScrollTrack = 1056, // track, up, down, thumb
    FinanceStockThumb = 1059,
    FinanceBuyMode = 1060,
    FinanceSellMode = 1061,
    FinanceQuantityField = 1062,
    FinanceBuy = 1063,
    FinanceSell = 1064,
    FinanceFirstListRow = 1065, // 14 rows; the commands take the first 13
    FinanceLastListRow = 1077,
    FinanceListHeader = 1079,
    FinanceDescriptionsBox = 1080,
    FinanceDescriptionsTick = 1081,
    // The loan page.
    FinanceLoanScrollTrack = 1082,
    FinanceLoanThumb = 1085,
    FinanceShortTerm = 1086,
    FinanceLongTerm = 1087,
    FinanceLoanAmountField = 1088,
    FinanceBorrow = 1089,
    FinanceLoanSpare = 1090,
    // The property page.
    FinancePropertyScrollTrack = 1091,
    FinancePropertyThumb = 1094,
    FinanceFirstGroup = 1095, // one a property group
    FinanceSellProperty = 1105,
    FinanceLocate = 1106, // and its icon, 1107
    FinanceLocateIcon = 1107,
    FinanceMarkersBox = 1108,
    FinanceMarkersTick = 1109,
    // The pop-ups' rows.
    FinanceFirstQuantityRow = 1618,
    FinanceLastQuantityRow = 1627,
    FinanceFirstLoanRow = 1628,
    FinanceLastLoanRow = 1637,
};

namespace notice {
inline constexpr NoticeId kPropertyPage{NoticeGroup::Properties, 10};
inline constexpr NoticeId kStockPage{NoticeGroup::Stocks, 10};
inline constexpr NoticeId kLoanPage{NoticeGroup::Loans, 10};
inline constexpr NoticeId kLoanAboveLimit{NoticeGroup::Loans, 4};
inline constexpr NoticeId kNoPaymentSlot{NoticeGroup::Loans, 5};
} // namespace notice

// The window's pages.
enum FinancePage : int { FinanceStockPage = 0, FinanceLoanPage = 1, FinancePropertyPage = 2 };

// What the window's commands choose and enter; the painters read it.
struct FinanceWindowChoices {
    std::int32_t tradeMode = 0; // 0 buy, 1 sell
    std::int32_t selectedStock = 0;
    std::int64_t buyQuantity = 0;
    std::int64_t sellQuantity = 0;
    std::int32_t bondTerm = 0; // 0 or 1: one or two years
    std::int64_t bondAmount = 0;
    std::int32_t propertyTab = 0; // 0 list only; others offer the selected property
};

inline constexpr int kStockTradeBuy = 0;
inline constexpr int kStockTradeSell = 1;

// The family's state as the window block stores it.
struct FinanceStoredState {
    FinanceWindowChoices choices;
    std::int32_t propertyMarker = -1;
};

class CFinanceWindow final : public CWindowClass {
public:
    void BeforePaint(int id, int x, int y) override;
    int Paint(int id, int x, int y, int alpha, float scale) override;
    void OnCommand(CWindowLayer* layer, int id, int& command) override;
    void OnWheel(CWindowLayer* layer, int id, int& command) override;
    // The quantity and amount pop-ups close on any command but their
    // fields' (pop-up stage).
    void OnStageCommand(CommandStage stage, CWindowLayer* layer, int& command) override;
    void OnOpen(CWindowLayer* layer, int id) override;
    [[nodiscard]] bool KeepsBrightBehind(int id, int behind) const override;
    [[nodiscard]] WindowHitRules HitRules() const override;
    void ResetState() override;

    // The state the window block saves and loads: Store copies it out;
    // IsSound says whether a parsed copy indexes the market, the property
    // groups and the marker list; Restore takes a checked copy.
    [[nodiscard]] FinanceStoredState Store() const { return {choices, selectedPropertyMarker}; }
    [[nodiscard]] static bool IsSound(const FinanceStoredState& s);
    void Restore(const FinanceStoredState& s) {
        choices = s.choices;
        selectedPropertyMarker = s.propertyMarker;
    }

    FinanceWindowChoices choices;
    // The property marker the property page and the map selection chose
    // (-1 none).
    std::int32_t selectedPropertyMarker = -1;

private:
    // Before a paint: the shown page's controls placed and its list's scroll
    // kept to the list, or the quantity pop-up's height taken from its rows.
    void LayOut(int id) const;
    // The painters: the window's page, and the two pop-ups, which draw
    // their rows and a black outline; they leave the controls' drawn marks
    // of earlier frames alone and have no frame, veil or guide.
    void PaintWindow(int x, int y, int alpha) const;
    void PaintShareQuantityList(int x, int y, int alpha) const;
    void PaintLoanAmountList(int x, int y, int alpha) const;
};

// The layer's finance object.
CFinanceWindow& TheFinanceWindow();

// The guide page of the finance window's page (0 to 2) and trade mode.
int FinanceGuidePage(int page, int tradeMode);

// price x quantity when it fits in 64 bits (false otherwise: the window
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

// The share quantity list (138) has one row per million shares, cut at the
// shares held in sell mode; the loan amount list (139) the ten fixed loan
// amounts.
inline constexpr int kShareQuantityRows = 10;
inline constexpr std::int64_t kShareQuantityStep = 1'000'000;
// The loan amounts the pop-up offers, one per row 1628 to 1637.
inline constexpr std::array<std::int64_t, 10> kLoanAmounts = {100'000'000, 200'000'000, 500'000'000, 1'000'000'000,
    2'000'000'000, 5'000'000'000, 10'000'000'000, 20'000'000'000, 50'000'000'000, 100'000'000'000};

// The rows the share quantity list shows: all ten in buy mode; in sell mode
// the rows up to the shares held of the selected stock (none for a stock
// index outside the market or another trade mode).
int ShareQuantityRowCount();

// The family's control descriptors, in the control table's order: the
// window's, then the pop-ups' (laid out among the other pop-ups).
namespace finance_layout {
using enum ControlShape;
inline constexpr int kListRows = 14;
inline constexpr int kGroupButtons = 10;
inline constexpr int kButtonWidth = 154;
inline constexpr int kFieldWidth = 162;
inline constexpr int kScrollX = 730;
inline constexpr int kLocateImage = 65;
inline constexpr int kLocateCommand = 47;

constexpr std::array<ControlDescriptor, 45> BuildWindowControls() {
    constexpr int fw = WindowFinance;
    constexpr int W = kButtonWidth;
    std::array<ControlDescriptor, 45> d{};
    std::size_t n = 0;
    d[n++] = {.shape = Dialog, .id = FinanceBody, .owner = fw, .width = 755, .height = 316, .count = 3};
    // The stock page.
    d[n++] = {.shape = ScrollBar,
        .id = FinanceStockScrollTrack,
        .owner = fw,
        .x = kScrollX,
        .y = 36,
        .downY = 260,
        .page = 1};
    d[n++] = {.shape = Button, .id = FinanceBuyMode, .owner = fw, .x = 11, .y = 36, .width = W, .label = 3, .page = 1};
    d[n++] = {
        .shape = Button, .id = FinanceSellMode, .owner = fw, .x = 171, .y = 36, .width = W, .label = 4, .page = 1};
    d[n++] = {.shape = TextField, .id = FinanceQuantityField, .owner = fw, .width = kFieldWidth, .page = 1};
    d[n++] = {.shape = Button, .id = FinanceBuy, .owner = fw, .width = W, .label = 14, .page = 1};
    d[n++] = {.shape = Button, .id = FinanceSell, .owner = fw, .width = W, .label = 20, .page = 1};
    for (int k = 0; k < kListRows; ++k)
        d[n++] = {.shape = ListRow,
            .id = FinanceFirstListRow + k,
            .owner = fw,
            .x = 339,
            .y = 54 + 17 * k,
            .width = 385,
            .height = 17};
    d[n++] = {.shape = ListHeader, .id = FinanceListHeader, .owner = fw, .x = 339, .y = 36, .width = 385, .height = 19};
    d[n++] = {.shape = CheckBox, .id = FinanceDescriptionsBox, .owner = fw, .page = 1};
    d[n++] = {.shape = Tick, .id = FinanceDescriptionsTick, .owner = fw, .page = 1};
    // The loan page.
    d[n++] = {
        .shape = ScrollBar, .id = FinanceLoanScrollTrack, .owner = fw, .x = kScrollX, .y = 36, .downY = 277, .page = 2};
    // The term buttons sit where the stock page's trade-mode buttons do.
    d[n++] = {
        .shape = Button, .id = FinanceShortTerm, .owner = fw, .x = 11, .y = 36, .width = W, .label = 25, .page = 2};
    d[n++] = {
        .shape = Button, .id = FinanceLongTerm, .owner = fw, .x = 171, .y = 36, .width = W, .label = 26, .page = 2};
    d[n++] = {.shape = TextField, .id = FinanceLoanAmountField, .owner = fw, .width = kFieldWidth, .page = 2};
    d[n++] = {.shape = Button, .id = FinanceBorrow, .owner = fw, .width = W, .label = 33, .page = 2};
    d[n++] = {.shape = Button, .id = FinanceLoanSpare, .owner = fw, .width = W, .label = 37, .page = 2};
    // The property page: ten group buttons in two columns, then the sale
    // and locate buttons below them.
    d[n++] = {.shape = ScrollBar,
        .id = FinancePropertyScrollTrack,
        .owner = fw,
        .x = kScrollX,
        .y = 36,
        .downY = 260,
        .page = 3};
    for (int k = 0; k < kGroupButtons; ++k)
        d[n++] = {.shape = Button,
            .id = FinanceFirstGroup + k,
            .owner = fw,
            .x = k % 2 == 0 ? 11 : 171,
            .y = 36 + 20 * (k / 2),
            .width = W,
            .label = 40 + k,
            .page = 3};
    d[n++] = {
        .shape = Button, .id = FinanceSellProperty, .owner = fw, .x = 11, .y = 136, .width = W, .label = 64, .page = 3};
    d[n++] = {.shape = IconButton,
        .id = FinanceLocate,
        .owner = fw,
        .x = 171,
        .y = 136,
        .image = kLocateImage,
        .page = 3,
        .shortcut = kLocateCommand};
    d[n++] = {.shape = CheckBox, .id = FinanceMarkersBox, .owner = fw, .page = 3};
    d[n++] = {.shape = Tick, .id = FinanceMarkersTick, .owner = fw, .page = 3};
    if (n != d.size()) throw "the finance window's descriptor count is off";
    return d;
}
} // namespace finance_layout

// The scroll bars of the family's lists.
inline constexpr ListScrollBar kFinanceListBars[] = {
    {ListId::StockList, WindowFinance, FinanceStockThumb, kListThumbBase, 1},
    {ListId::LoanList, WindowFinance, FinanceLoanThumb, kListThumbBase, 1},
    {ListId::PropertyList, WindowFinance, FinancePropertyThumb, kListThumbBase, 1},
};

inline constexpr std::array<ControlDescriptor, 45> kFinanceWindowControls = finance_layout::BuildWindowControls();
inline constexpr std::array<ControlDescriptor, 2> kFinancePopUpControls = {{
    {.shape = ControlShape::PopUp,
        .id = FinanceFirstQuantityRow,
        .owner = WindowShareQuantityList,
        .width = 74,
        .height = 20,
        .count = 10},
    {.shape = ControlShape::PopUp,
        .id = FinanceFirstLoanRow,
        .owner = WindowLoanAmountList,
        .width = 106,
        .height = 20,
        .count = 10},
}};

// The loan of the finance window's amount and term: refused with a notice
// when the payments owed and the loan together exceed 60 % of the assets
// less what is owed, or when every payment record is in use; otherwise the
// loan is booked and its repayment recorded. True when it was granted.
bool BorrowLoan();
