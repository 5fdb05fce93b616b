// The advisers' windows: the message box's forced size and style, the
// expression copied from the notice table into the record, and no face
// where none is loaded.
#include "ContentsTestSupport.h"

#include "sim/Notices.h"
#include "support/ThreadedSuites.h"
#include "ui/contents/WindowContents.h"
#include "ui/windows/MessageWindows.h"

KV_THREADED_SUITE(NoticeWindowsTest);

namespace kvtest {
namespace {

using NoticeWindowsTest = ContentsTest;

// An entry of the notice table with a text and a picture other than 0.
bool FindNoticeWithPicture(int& group, int& index) {
    for (group = 0; group < kNoticeGroupCount; ++group)
        for (index = 0; index < kNoticeEntriesPerGroup; ++index) {
            const EventNoticeEntry* e = GetEventNotice(group, index);
            if (e && e->text && e->picture != 0) return true;
        }
    return false;
}

TEST_F(NoticeWindowsTest, MessageBoxHasItsOwnSizeStyleAndTheEntrysExpression) {
    WindowRecord& w = WindowTable[WindowMessageBox];
    w.width = 100;
    w.height = 40;
    w.frameStyle = 2;
    int group = 0, index = 0;
    ASSERT_TRUE(FindNoticeWithPicture(group, index));
    MessageBoxNoticeRecord& notice = TheMessageWindows().messageBoxNotice;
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

TEST_F(NoticeWindowsTest, AFaceIsDrawnOnlyWhenItsPictureIsLoaded) {
    const auto faceDraws = [&] {
        int n = 0;
        for (const ScreenDrawCall& call : log_.calls)
            if (call.texture && call.texture == FacePictureTexture(1 + 4 * 2)) ++n;
        return n;
    };
    MessageSlot& shown = TheMessageWindows().shownMessage;
    shown = MessageSlot{0, 2, 1, u"text"};
    (void)DrawWindowContents(WindowMessage, 20, 20, 255, 1.0f);
    EXPECT_EQ(faceDraws(), 0); // nothing loaded: no face, the rest as ever
    EXPECT_FALSE(log_.calls.empty());

    ASSERT_TRUE(gfxtest::WriteSolidTga(folder_.Path(GamePath(FacePicturePath(1 + 4 * 2))), 64, 64, 0xFF808080u));
    LoadFacePicture(1 + 4 * 2);
    ASSERT_TRUE(FacePictureTexture(1 + 4 * 2));
    log_.calls.clear();
    (void)DrawWindowContents(WindowMessage, 20, 20, 255, 1.0f);
    EXPECT_EQ(faceDraws(), 1);
    shown = MessageSlot{};
}

} // namespace
} // namespace kvtest
