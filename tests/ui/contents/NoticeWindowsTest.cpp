// The advisers' windows: the message box's forced size and style, the
// expression copied from the notice table into the record (both before the
// paint, which leaves them), no face where none is loaded, and a face that
// never covers the text.
#include "ContentsTestSupport.h"
#include "LaidControls.h"

#include "sim/Notices.h"
#include "support/ThreadedSuites.h"
#include "ui/contents/WindowContents.h"
#include "ui/windows/MessageWindows.h"
#include "ui/FamiliesFixture.h"
#include "ui/windows/WindowClass.h"

// Draws the message box, message and notice windows, or runs BeforePaint and Paint apart, and
// checks the window and control records and the logged draw calls. Tests that need a table entry
// look one up with FindNoticeWithPicture and so do not depend on where it stands. A face picture's
// number is expression + 4 * group; the face tests write a file for that number into the test
// folder, load it and count the draw calls that use its texture. Records held by the window family
// are emptied at the end of each test.
KV_THREADED_SUITE(NoticeWindowsTest);

namespace kvtest {
namespace {

using NoticeWindowsTest = ContentsTest;

// An entry of the notice table with a text and a picture other than 0.
bool FindNoticeWithPicture(int& group, int& index) {
    // The loops count in the caller's variables, so returning from inside them leaves the pair
    // found. When nothing matches, both end one past their last valid value, so callers must
    // assert the result before using them.
    for (group = 0; group < kNoticeGroupCount; ++group)
        for (index = 0; index < kNoticeEntriesPerGroup; ++index) {
            const EventNoticeEntry* e = GetEventNotice(group, index);
            if (e && e->text && e->picture != 0) return true;
        }
    return false;
}

TEST_F(NoticeWindowsTest, MessageBoxHasItsOwnSizeStyleAndTheEntrysExpression) {
    WindowRecord& w = WindowTable[WindowMessageBox];
    // Start values for the forced size and style to replace.
    w.width = 100;
    w.height = 40;
    w.frameStyle = 2;
    int group = 0, index = 0;
    ASSERT_TRUE(FindNoticeWithPicture(group, index));
    MessageBoxNoticeRecord& notice = kvtest::Family<CMessageWindows>().messageBoxNotice;
    // The expression starts at 0 and the entry's picture is known not to be 0, so the equality
    // below can only come from a copy out of the table.
    notice = MessageBoxNoticeRecord{group, 0, index};
    (void)DrawWindowContents(WindowMessageBox, 20, 20, 255, 1.0f);
    EXPECT_EQ(w.width, kMessageBoxWidth);
    EXPECT_EQ(w.height, kMessageBoxHeight);
    EXPECT_EQ(w.frameStyle, kMessageBoxFrameStyle);
    EXPECT_EQ(UiControlTable[MessageBoxBody].width, kMessageBoxWidth);
    EXPECT_EQ(UiControlTable[MessageBoxClose].x, 417);
    EXPECT_EQ(notice.expression, GetEventNotice(group, index)->picture);
    notice = MessageBoxNoticeRecord{};
}

TEST_F(NoticeWindowsTest, TheMessageBoxIsLaidOutBeforeThePaintAndThePainterLeavesIt) {
    int group = 0, index = 0;
    ASSERT_TRUE(FindNoticeWithPicture(group, index));
    const int picture = GetEventNotice(group, index)->picture;
    // The expression set before BeforePaint. The second case uses the first index past the group,
    // where there is no entry to copy from, and expects this value back.
    constexpr int kKept = 3;
    struct Case {
        const char* name;
        int group, index;
        int expression; // after BeforePaint
    };
    const Case cases[] = {
        {"a notice of the table: its picture", group, index, picture},
        {"an index past the group: the face kept", group, kNoticeEntriesPerGroup, kKept},
    };
    MessageBoxNoticeRecord& notice = kvtest::Family<CMessageWindows>().messageBoxNotice;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case ended with shifted sizes and places in the tables, so each case starts
        // from reset ones and finds the control ranges again.
        ResetTables();
        FindAllWindowControlRanges();
        WindowTable[WindowMessageBox].open = 1;
        notice = MessageBoxNoticeRecord{c.group, kKept, c.index};
        WindowObject(WindowMessageBox).BeforePaint(WindowMessageBox, 20, 20);
        const WindowRecord& w = WindowTable[WindowMessageBox];
        EXPECT_EQ(w.width, kMessageBoxWidth);
        EXPECT_EQ(w.height, kMessageBoxHeight);
        EXPECT_EQ(w.frameStyle, kMessageBoxFrameStyle);
        EXPECT_EQ(UiControlTable[MessageBoxBody].height, kMessageBoxHeight);
        EXPECT_EQ(UiControlTable[MessageBoxClose].x, 417);
        EXPECT_EQ(notice.expression, c.expression);
        // Picks an expression other than the one just checked, 2 in place of 1 and 1 in place of
        // anything else (the kept 3 becomes 1), so that a painter copying the table's picture
        // again would show.
        notice.expression = c.expression == 1 ? 2 : 1;
        const int put = notice.expression;
        // This call itself changes the window's size, its style and the controls' layout, so the
        // checks of the laid values have to come before it.
        EXPECT_TRUE(PaintLeavesOtherLayout(WindowMessageBox, 20, 20, MessageBoxBody, MessageBoxLastAnswer));
        EXPECT_EQ(notice.expression, put);
    }
    notice = MessageBoxNoticeRecord{};
}

TEST_F(NoticeWindowsTest, AFaceIsDrawnOnlyWhenItsPictureIsLoaded) {
    const auto faceDraws = [&] {
        int n = 0;
        // A call without a texture is left out first; otherwise it would equal the empty texture
        // of a face that is not loaded and be counted.
        for (const ScreenDrawCall& call : log_.calls)
            if (call.texture && call.texture == FacePictureTexture(1 + 4 * 2)) ++n;
        return n;
    };
    MessageSlot& shown = kvtest::Family<CMessageWindows>().shownMessage;
    // Group 2 with expression 1, which makes picture 1 + 4 * 2 = 9, the number used throughout
    // this test.
    shown = MessageSlot{0, 2, 1, u"text"};
    (void)DrawWindowContents(WindowMessage, 20, 20, 255, 1.0f);
    EXPECT_EQ(faceDraws(), 0); // nothing loaded: no face, the rest as ever
    EXPECT_FALSE(log_.calls.empty());

    ASSERT_TRUE(gfxtest::WriteSolidTga(folder_.Path(GamePath(FacePicturePath(1 + 4 * 2))), 64, 64, 0xFF808080u));
    LoadFacePicture(1 + 4 * 2);
    ASSERT_TRUE(FacePictureTexture(1 + 4 * 2));
    // Drops the first drawing's calls, so that the count covers only the drawing with the face
    // loaded.
    log_.calls.clear();
    (void)DrawWindowContents(WindowMessage, 20, 20, 255, 1.0f);
    EXPECT_EQ(faceDraws(), 1);
    shown = MessageSlot{};
}

// The text starts 120 pixels in; a face as wide as the shipped ones (128)
// is scaled down to the room left of it, a narrow one keeps its size.
TEST_F(NoticeWindowsTest, TheFaceNeverReachesTheText) {
    constexpr int kX = 20, kY = 30, kTextLeft = kX + 120;
    int group = 0, index = 0;
    ASSERT_TRUE(FindNoticeWithPicture(group, index));
    const int expression = GetEventNotice(group, index)->picture;
    const int picture = expression + 4 * group;
    // The face starts 11 pixels in, at 31, and has to end 4 before the text at 140, at 136, which
    // leaves 105 pixels. So 128 is scaled down to 105, 105 just fits at its own size, and 64 ends
    // at 95.
    struct Case {
        int side;    // the face picture's width and height
        float right; // where the face ends
    } cases[] = {{128, float(kTextLeft - 4)}, {105, float(kX + 11 + 105)}, {64, float(kX + 11 + 64)}};
    for (const Case& c : cases) {
        ASSERT_TRUE(
            gfxtest::WriteSolidTga(folder_.Path(GamePath(FacePicturePath(picture))), c.side, c.side, 0xFF808080u));
        // Each case writes another size under the same picture number, so the earlier picture is
        // released before the load.
        ReleaseAllPictures();
        LoadFacePicture(picture);
        ASSERT_TRUE(FacePictureTexture(picture));
        // The notice records, the queue's display and the shown message all name the same picture,
        // so one texture identifies the face in all three windows. The message box's expression
        // may start at 0, as it is filled from the table when the window is drawn.
        kvtest::Family<CMessageWindows>().messageBoxNotice = MessageBoxNoticeRecord{group, 0, index};
        NoticeQueue.display[kShownNoticeGroup] = group;
        NoticeQueue.display[kShownNoticeIndex] = index;
        NoticeQueue.display[kShownNoticePicture] = expression;
        kvtest::Family<CMessageWindows>().shownMessage = MessageSlot{0, group, expression, u"text"};
        for (int window : {WindowMessageBox, WindowMessage, WindowNotice}) {
            log_.calls.clear();
            (void)DrawWindowContents(window, kX, kY, 255, 1.0f);
            int faces = 0;
            for (const ScreenDrawCall& call : log_.calls) {
                if (!call.texture || call.texture != FacePictureTexture(picture)) continue;
                ++faces;
                // Vertices 0 and 3 are taken as opposite corners of the face, so their differences
                // give its width and height.
                const float width = call.vertices[3].x - call.vertices[0].x;
                const float height = call.vertices[3].y - call.vertices[0].y;
                EXPECT_FLOAT_EQ(call.vertices[3].x, c.right) << "window " << window << ", face " << c.side;
                EXPECT_FLOAT_EQ(width, height) << "window " << window << ", face " << c.side; // not distorted
                EXPECT_LE(call.vertices[3].x, float(kTextLeft)) << "window " << window;
            }
            // Without this count the checks inside the loop would pass when no face was drawn at
            // all.
            EXPECT_EQ(faces, 1) << "window " << window << ", face " << c.side;
        }
    }
    kvtest::Family<CMessageWindows>().messageBoxNotice = MessageBoxNoticeRecord{};
    kvtest::Family<CMessageWindows>().shownMessage = MessageSlot{};
    NoticeQueue.display = {};
}

} // namespace
} // namespace kvtest
