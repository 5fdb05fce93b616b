#pragma once
// The numbered notices and the message queue.
//
// The simulation and the window layer tell the player about events through
// notices: a notice is named by its group and index in the event notice
// table (text/LanguageText.h) and carries a value, the time in milliseconds
// for which the notice window (142) stays up, 0 keeping it up until the
// player closes it. RaiseNotice filters a notice (the table's enabled flag
// and kind, the notices option, the notice hold) and leaves it in the
// queue; the window layer's frame shows the waiting notice and takes it out.
// Every raise first drops the oldest waiting notice, so at most one waits:
// a newer notice replaces a waiting one.
//
// The message queue carries the descriptions the message window (141)
// shows. Queues and marks are process-wide; the queue and the display
// values are stored with the clock in the saved game. Main thread only.
#include <array>
#include <cstdint>

#include "text/TextTables.h"

struct NoticeSlot {
    int32_t used = 0;  // 1 while the slot holds a notice
    int32_t group = 0; // 0..7
    int32_t index = 0; // 0..39
    int32_t value = 0;
};
static_assert(sizeof(NoticeSlot) == 16);

// The notice window's display values: the notice it shows.
enum NoticeDisplayField : int {
    kShownNoticeGroup = 0,
    kShownNoticeIndex = 1,
    kShownNoticePicture = 2,
};

struct NoticeQueueRecord {
    static constexpr int kSlots = 10;
    // The notice window's display values (NoticeDisplayField), kept with
    // the queue.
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
inline constexpr int kNoticeGroupCount = 8;

// A notice of the notice table: its group and its index (0..39) in the group.
struct NoticeId {
    NoticeGroup group;
    int32_t index;
};

// The notices that the simulation and the window layer raise.
namespace notice {
inline constexpr NoticeId kPaymentReminder{NoticeGroup::Accounts, 1};
inline constexpr NoticeId kPaymentsMade{NoticeGroup::Accounts, 2};
inline constexpr NoticeId kProfitTaxDue{NoticeGroup::Accounts, 3};
inline constexpr NoticeId kProfitTaxPaid{NoticeGroup::Accounts, 4};
inline constexpr NoticeId kAssetsTaxDue{NoticeGroup::Accounts, 5};
inline constexpr NoticeId kAssetsTaxPaid{NoticeGroup::Accounts, 6};
inline constexpr NoticeId kFollowingTrain{NoticeGroup::General, 5};
inline constexpr NoticeId kCalendarMarkRefused{NoticeGroup::General, 6};
inline constexpr NoticeId kMoneyGoalReached{NoticeGroup::General, 7};
inline constexpr NoticeId kNewYear{NoticeGroup::General, 8};
inline constexpr NoticeId kMarkedDay{NoticeGroup::General, 9};
inline constexpr NoticeId kShortcutTaken{NoticeGroup::General, 10};
inline constexpr NoticeId kDividendsPaid{NoticeGroup::Stocks, 1};
inline constexpr NoticeId kMarketRising{NoticeGroup::Stocks, 3};
inline constexpr NoticeId kMarketRisingFast{NoticeGroup::Stocks, 4};
inline constexpr NoticeId kMarketFalling{NoticeGroup::Stocks, 6};
inline constexpr NoticeId kMarketFallingFast{NoticeGroup::Stocks, 7};
inline constexpr NoticeId kStockPurchaseRefused{NoticeGroup::Stocks, 8};
inline constexpr NoticeId kTrainsStopped{NoticeGroup::Trains, 10};
} // namespace notice

// The notice of a tunnel portal that no longer fits when the run is built.
inline constexpr NoticeId kTunnelPortalRefusedNotice{NoticeGroup::Construction, 15};

// How long the notice window shows a notice, in milliseconds; 0 keeps it up
// until the player closes it.
inline constexpr int32_t kNoticeShownMs = 7000;
inline constexpr int32_t kNoticeUntilClosed = 0;

// The notice table's kinds.
inline constexpr uint8_t kNoticePlain = 0;
inline constexpr uint8_t kNoticeOncePerRun = 1;
inline constexpr uint8_t kNoticeAfterCooldown = 2;
inline constexpr uint8_t kNoticeAlwaysShown = 3; // shown even while notices are off
// How long a kind-2 notice is refused after it was accepted.
inline constexpr int32_t kNoticeCooldownMs = 10'000;

// One mark per table entry (40 × group + index): 1 once a kind-1 notice was
// accepted; the remaining cooldown of a kind-2 notice. Never cleared in a run.
extern std::array<int32_t, kNoticeGroupCount * kNoticeEntriesPerGroup> NoticeMarks;

// Raises a notice with its value. Nothing happens for a disabled entry, for
// one that is not always shown while option 59 is off, while the notice
// hold of the play state is set, for a kind-1 notice accepted before and a
// kind-2 notice in its cooldown; otherwise the oldest waiting notice is
// dropped and this one queued.
void RaiseNotice(NoticeId notice, int value);
// RaiseNotice with the usual showing time, kNoticeShownMs.
void RaiseTimedNotice(NoticeId notice);
// Every slot's used flag, group and index become 0 (the value stays).
void ClearNoticeQueue();
// The notices of slots 1..9 move down one slot; slot 9 is cleared.
void DropOldestNotice();
// The cooldowns of kind-2 notices run down by the frame time, not below 0.
void DecayNoticeCooldowns();
void ClearNoticeMarks();
// Empties the queue and the display values (a new game, tests).
void ClearNotices();
// The window that shows notices of a kind: 142 for kind 2, else −1.
int NoticeWindowOf(int kind);

// ---------------------------------------------------------------- messages

struct MessageSlot {
    int32_t used = 0;
    int32_t kind = 0;
    int32_t number = 0;
    const char16_t* text = nullptr;
};
struct MessageQueueRecord {
    static constexpr int kSlots = 10;
    std::array<MessageSlot, kSlots> slots{};
};
extern MessageQueueRecord MessageQueue;

// Queues a message; a full queue drops its oldest first. Returns the slot.
int PushMessage(int kind, int number, const char16_t* text);
void DropOldestMessage();
void ClearMessageQueue();
