#pragma once
// The notices that the simulation raises for the notice windows.
//
// Shared by the clock's daily step and the company accounts (include this
// header; do not keep a queue of your own). The window layer is not built
// yet: until it is, RaiseNotice only appends the notice to the ten-slot queue
// that the notice windows will read, and the rules of the notice windows
// (disabled notices, notices that come once, the notices option) are theirs
// to add. The queue and the display values are stored with the clock in the
// saved game.
#include <array>
#include <cstdint>

struct NoticeSlot {
    int32_t used = 0;  // 1 while the slot holds a notice
    int32_t group = 0; // 0..7
    int32_t index = 0; // 0..39
    int32_t value = 0;
};
static_assert(sizeof(NoticeSlot) == 16);

struct NoticeQueueRecord {
    static constexpr int kSlots = 10;
    // The notice windows' display values, kept with the queue.
    std::array<int32_t, 4> display{};
    std::array<NoticeSlot, kSlots> slots{};
};

extern NoticeQueueRecord NoticeQueue;

// The groups of the notice table, by what their notices are about.
enum class NoticeGroup : int32_t {
    Accounts = 0,     // taxes, loan payments, train values
    Connections = 1,  // map-edge connections and airports
    General = 2,      // calendar, money goals, the view, shortcuts
    Construction = 3, // refused building
    Properties = 4,
    Stocks = 5, // dividends, purchases, the market's trend
    Loans = 6,
    Trains = 7,
};

// A notice of the notice table: its group and its index (0..39) in the group.
struct NoticeId {
    NoticeGroup group;
    int32_t index;
};

// The notices that the simulation raises.
namespace notice {
inline constexpr NoticeId kPaymentReminder{NoticeGroup::Accounts, 1};
inline constexpr NoticeId kPaymentsMade{NoticeGroup::Accounts, 2};
inline constexpr NoticeId kProfitTaxDue{NoticeGroup::Accounts, 3};
inline constexpr NoticeId kProfitTaxPaid{NoticeGroup::Accounts, 4};
inline constexpr NoticeId kAssetsTaxDue{NoticeGroup::Accounts, 5};
inline constexpr NoticeId kAssetsTaxPaid{NoticeGroup::Accounts, 6};
inline constexpr NoticeId kMoneyGoalReached{NoticeGroup::General, 7};
inline constexpr NoticeId kNewYear{NoticeGroup::General, 8};
inline constexpr NoticeId kMarkedDay{NoticeGroup::General, 9};
inline constexpr NoticeId kDividendsPaid{NoticeGroup::Stocks, 1};
inline constexpr NoticeId kMarketRising{NoticeGroup::Stocks, 3};
inline constexpr NoticeId kMarketRisingFast{NoticeGroup::Stocks, 4};
inline constexpr NoticeId kMarketFalling{NoticeGroup::Stocks, 6};
inline constexpr NoticeId kMarketFallingFast{NoticeGroup::Stocks, 7};
inline constexpr NoticeId kStockPurchaseRefused{NoticeGroup::Stocks, 8};
inline constexpr NoticeId kTrainsStopped{NoticeGroup::Trains, 10};
} // namespace notice

// How long the notice window shows a notice, in milliseconds; 0 keeps it up
// until the player closes it.
inline constexpr int32_t kNoticeShownMs = 7000;
inline constexpr int32_t kNoticeUntilClosed = 0;

// Raises a notice with its value: appends it to the first free queue slot.
// Nothing happens while the notice hold of the play state is set (a notice
// is on the screen and waits for the player) or when the queue is full.
void RaiseNotice(NoticeId notice, int value);
// Empties the queue and the display values (a new game, tests).
void ClearNotices();
