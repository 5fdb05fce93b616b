#pragma once
// The commands of the company window (88), the finance window (92) and the
// finance window's amount pop-ups (138 shares, 139 loan amount), all in the
// dispatcher's front-dialog stage. The finance window's values (trade mode,
// stock, quantities, loan term and amount, property group) live in its
// contents' state record (ui/contents/StocksWindow.h); the selected property
// marker is the window layer's (ui/WindowLayerState.h).
//
// Trades, loans and property sales book through the payments and the
// company accounts, which refuse what they cannot do.
#include "sim/Notices.h"

#include <cstdint>

class CWindowLayer;

namespace notice {
inline constexpr NoticeId kPropertyPage{NoticeGroup::Properties, 10};
inline constexpr NoticeId kStockPage{NoticeGroup::Stocks, 10};
inline constexpr NoticeId kLoanPage{NoticeGroup::Loans, 10};
inline constexpr NoticeId kLoanAboveLimit{NoticeGroup::Loans, 4};
inline constexpr NoticeId kNoPaymentSlot{NoticeGroup::Loans, 5};
} // namespace notice

// The company window's history reaches this many years back.
inline constexpr int32_t kCompanyHistoryYears = 14;

// Sets the handlers into the dispatcher's stages (once).
void RegisterFinanceCommands();

// The handlers, each for its stage.
void FinanceDialogCommands(CWindowLayer* layer, int& id);
void FinanceDialogWheelCommands(CWindowLayer* layer, int& id);

// The loan of the finance window's amount and term: refused with a notice
// when the payments owed and the loan together exceed 60 % of the assets
// less what is owed, or when every payment record is in use; otherwise the
// loan is booked and its repayment recorded. True when it was granted.
bool BorrowLoan();
