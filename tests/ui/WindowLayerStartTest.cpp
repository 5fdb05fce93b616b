// The window layer's start at a world build: every window's state and
// animation fields come back from the defaults, its layout fields stay, and
// every control range is found again.
#include <gtest/gtest.h>

#include "ui/ControlLayout.h"
#include "ui/WindowLayer.h"
#include "ui/WindowTable.h"

namespace {

class WindowLayerDefaultsStartTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ResetWindowTablesToInitial();
        UiControlTable = InitialControlTable();
    }
};

TEST_F(WindowLayerDefaultsStartTest, TheStartResetsTheStateSubsetAndFindsTheRanges) {
    WindowRecord& notice = WindowTable[WindowNotice];
    notice.open = 1;
    notice.closing = 1;
    notice.slideY = 600;
    notice.x = 44;
    WindowTable[WindowMessage].flags = 0x01; // a start difference of the live table
    WindowTable[WindowFinance].firstControl = 0;
    WindowTable[WindowFinance].lastControl = 0;

    CWindowLayer layer;
    EXPECT_EQ(InitWindowLayer(&layer), 1);

    EXPECT_EQ(notice.open, 0);
    EXPECT_EQ(notice.closing, 0);
    EXPECT_EQ(notice.slideY, 0);
    EXPECT_EQ(notice.autoCloseMs, 7000);
    EXPECT_EQ(notice.x, 44); // layout fields wait for the session start
    EXPECT_EQ(WindowTable[WindowMessage].flags, 0u);
    EXPECT_EQ(WindowTable[WindowScreen].alpha, 0);      // fades in
    EXPECT_EQ(WindowTable[WindowMainBar].slideX, 1920); // slides in
    EXPECT_EQ(WindowTable[87].frameStyle, 1);           // not a field of the reset
    EXPECT_EQ(WindowTable[WindowFinance].firstControl, 1050);
    EXPECT_EQ(WindowTable[WindowFinance].lastControl, 1109);
    EXPECT_EQ(WindowTable[WindowTitle].lastControl, 1748);
}

} // namespace
