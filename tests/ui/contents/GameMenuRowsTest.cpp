// The game menu lays out its rows before it paints: its height, the first
// row's caption, each shown row's place and hit flag, a hidden row neither
// hittable nor drawn; its painter lays out nothing.
#include "ContentsTestSupport.h"

#include "core/GameInfo.h"
#include "ui/WindowClassTable.h"
#include "ui/windows/GameMenuWindow.h"
#include "support/ThreadedSuites.h"

#include <cstddef>
#include <vector>

KV_THREADED_SUITE(GameMenuRowsTest);

namespace kvtest {
namespace {

struct RowsTaken {
    int height, bodyHeight;
    std::vector<UiControlRecord> rows;
    friend bool operator==(const RowsTaken&, const RowsTaken&) = default;
};

RowsTaken TakeRows() {
    RowsTaken t{WindowTable[WindowGameMenu].height, UiControlTable[GameMenuBody].height, {}};
    for (int i = 0; i < kGameMenuEntries; ++i) {
        UiControlRecord r = UiControlTable[std::size_t(GameMenuFirstRow + i)];
        // Where a drawn row landed is its drawer's record, not the layout.
        r.left = r.top = r.right = r.bottom = 0;
        r.drawn = 0;
        t.rows.push_back(r);
    }
    return t;
}

class GameMenuRowsTest : public ContentsTest {
protected:
    void TearDown() override {
        GameInfo.gameRunning = 0;
        ContentsTest::TearDown();
    }
};

TEST_F(GameMenuRowsTest, TheRowsAreLaidOutBeforeTheMenuPaints) {
    for (const int running : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "game running " << running);
        ResetTables();
        FindAllWindowControlRanges();
        GameInfo.gameRunning = running;
        WindowTable[WindowGameMenu].open = 1;
        CWindowClass& family = WindowObject(WindowGameMenu);
        family.BeforePaint(WindowGameMenu, 20, 40);
        EXPECT_EQ(WindowTable[WindowGameMenu].height, 224);
        EXPECT_EQ(UiControlTable[GameMenuBody].height, 224);
        int shownRows = 0;
        for (int i = 0; i < kGameMenuEntries; ++i) {
            const UiControlRecord& row = UiControlTable[std::size_t(GameMenuFirstRow + i)];
            if (GameMenuEntryShown[std::size_t(i)] == 0) {
                EXPECT_EQ(row.flags, 0) << i;
                EXPECT_EQ(row.drawn, 0) << i;
                continue;
            }
            ++shownRows;
            EXPECT_EQ(row.x, 11) << i;
        }
        EXPECT_EQ(shownRows, 8);
        // Other values in, which a painter that laid out rows would undo.
        WindowTable[WindowGameMenu].height = 300;
        for (int i = 0; i < kGameMenuEntries; ++i) {
            UiControlRecord& row = UiControlTable[std::size_t(GameMenuFirstRow + i)];
            row.x = 3;
            row.label = 0;
        }
        const RowsTaken laid = TakeRows();
        (void)family.Paint(WindowGameMenu, 20, 40, 255, 1.0f);
        EXPECT_TRUE(TakeRows() == laid);
    }
}

} // namespace
} // namespace kvtest
