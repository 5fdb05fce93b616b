// The view host and its edit controls: editing keys, the length limit, the
// input method's composition, the snapshot, and keys and text from the
// pump.
#include "ShellTestSupport.h"
#include "platform/shell/DialogPanel.h"
#include "platform/shell/ViewHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// An edit control that writes down the messages it gets.
class RecordingEdit : public shell::EditControl {
public:
    bool OnMessage(const shell::EditMessage& m) override {
        seen.push_back(m);
        return consume && consume(m);
    }
    std::vector<shell::EditMessage> seen;
    std::function<bool(const shell::EditMessage&)> consume;
};

class ViewHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        shell::ResetHeadlessShell();
        ASSERT_TRUE(edit.CreateIn(host));
        edit.SetRect(4, 4, 104, 28);
        edit.Show();
        edit.Focus();
    }
    void TearDown() override { shell::ResetHeadlessShell(); }
    void Key(int vk, uint32_t modifiers = 0) { (void)host.DeliverKey(vk, false, modifiers); }
    std::pair<int32_t, int32_t> Sel() const {
        int32_t a = 0, b = 0;
        edit.GetSel(a, b);
        return {a, b};
    }

    shell::ViewHost host{nullptr};
    RecordingEdit edit;
};

TEST_F(ViewHostTest, DefaultEditingKeys) {
    (void)host.DeliverText(u"Kelvoria");
    EXPECT_EQ(edit.Caret(), 8);
    Key(shell::kVkLeft);
    Key(shell::kVkLeft, shell::kModShift);
    EXPECT_EQ(Sel(), (std::pair<int32_t, int32_t>{6, 7}));
    Key(shell::kVkBack);
    EXPECT_EQ(edit.GetText(), u"Kelvora");
    Key(shell::kVkHome);
    Key(shell::kVkDelete);
    EXPECT_EQ(edit.GetText(), u"elvora");
    Key(shell::kVkEnd, shell::kModShift);
    EXPECT_EQ(Sel(), (std::pair<int32_t, int32_t>{0, 6}));
    // Copy, then paste over a collapsed caret at the end.
    Key('C', shell::kModLControl);
    Key(shell::kVkEnd);
    Key('V', shell::kModRControl);
    EXPECT_EQ(edit.GetText(), u"elvoraelvora");
    // Tab and Esc make no text in an edit control.
    Key(shell::kVkTab);
    Key(shell::kVkEscape);
    EXPECT_EQ(edit.GetText(), u"elvoraelvora");
}

TEST_F(ViewHostTest, KeysArriveAsKeyDownThenTheirCharacterUnlessConsumed) {
    Key(shell::kVkBack);
    ASSERT_EQ(edit.seen.size(), 2u);
    EXPECT_EQ(edit.seen[0].kind, shell::EditMessageKind::KeyDown);
    EXPECT_EQ(edit.seen[1].kind, shell::EditMessageKind::Char);
    EXPECT_EQ(edit.seen[1].ch, shell::kCharBackspace);
    edit.seen.clear();
    edit.consume = [](const shell::EditMessage& m) { return m.kind == shell::EditMessageKind::KeyDown; };
    Key(shell::kVkReturn);
    EXPECT_EQ(edit.seen.size(), 1u);
}

TEST_F(ViewHostTest, TheLengthLimitCutsTypedAndPastedText) {
    edit.SetLimit(5);
    (void)host.DeliverText(u"abcdefg");
    EXPECT_EQ(edit.GetText(), u"abcde");
    edit.SetSel(1, 3);
    edit.ReplaceSelection(u"XYZW");
    EXPECT_EQ(edit.GetText(), u"aXYde");
    EXPECT_EQ(edit.Caret(), 3);
    // Setting the text is not limited.
    edit.SetText(u"longer than five");
    EXPECT_EQ(edit.GetText(), u"longer than five");
}

TEST_F(ViewHostTest, ACompositionNotifiesOnceAtItsStartAndCommitsAsTypedText) {
    EXPECT_TRUE(shell::HeadlessTextInputActive()); // the focused child opened it
    (void)host.DeliverText(u"ab");
    edit.seen.clear();
    ASSERT_TRUE(host.DeliverComposition(u"\u304b"));
    ASSERT_TRUE(host.DeliverComposition(u"\u304b\u3093"));
    int notifications = 0;
    for (const auto& m : edit.seen) notifications += m.kind == shell::EditMessageKind::CompositionWindow;
    EXPECT_EQ(notifications, 1);
    int32_t l = 0, t = 0, r = 0, b = 0;
    edit.CaretRect(l, t, r, b);
    EXPECT_EQ(shell::HeadlessTextInputRect().top, t);
    // Key-downs during a composition are the input method's.
    edit.seen.clear();
    Key(shell::kVkLeft);
    ASSERT_EQ(edit.seen.size(), 1u);
    EXPECT_EQ(edit.seen[0].key, shell::kVkProcessKey);
    EXPECT_EQ(edit.Caret(), 2);
    ASSERT_TRUE(host.CommitComposition());
    EXPECT_EQ(edit.GetText(), u"ab\u304b\u3093");
    EXPECT_TRUE(edit.Composition().empty());
    // Closing the input method drops a composition.
    ASSERT_TRUE(host.DeliverComposition(u"\u3055"));
    host.SetImeOpen(false);
    EXPECT_FALSE(shell::HeadlessTextInputActive());
    EXPECT_TRUE(edit.Composition().empty());
    EXPECT_FALSE(host.CommitComposition());
    EXPECT_EQ(edit.GetText(), u"ab\u304b\u3093");
}

TEST_F(ViewHostTest, HidingTheFocusedChildGivesTheFocusAndTheTextInputUp) {
    edit.Hide();
    EXPECT_EQ(host.Focused(), nullptr);
    EXPECT_FALSE(shell::HeadlessTextInputActive());
    EXPECT_FALSE(host.DeliverText(u"x"));
    EXPECT_FALSE(host.DeliverKey(shell::kVkTab, false, 0));
}

TEST_F(ViewHostTest, ButtonReleasesAndTheFocusAreReported) {
    std::vector<int> releases;
    int focus = 0;
    host.onButtonUp = [&](int b) { releases.push_back(b); };
    host.onSetFocus = [&] { ++focus; };
    host.DeliverButtonUp(0);
    host.DeliverButtonUp(2);
    host.DeliverSetFocus();
    EXPECT_EQ(releases, (std::vector<int>{0, 2}));
    EXPECT_EQ(focus, 1);
}

TEST(ViewHostSnapshot, TakeReplaceFailAndPaint) {
    shell::ViewHost host(nullptr);
    // A 3 × 2 source: rows of 9 bytes padded to 12, bottom row first.
    const std::vector<uint32_t> source{0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112};
    ASSERT_TRUE(host.TakeSnapshot(shell::SurfaceDC{source.data(), 3, 3, 2}));
    const shell::Snapshot& s = host.GetSnapshot();
    EXPECT_EQ(s.stride, 12);
    ASSERT_EQ(s.bits.size(), 24u);
    EXPECT_EQ(s.bits[0], 0x0C); // bottom-left pixel's blue
    EXPECT_EQ(s.bits[12], 0x03);
    EXPECT_EQ(s.Pixel(2, 1), 0x101112u);

    // A window smaller than the snapshot shows its top-left part; a larger
    // one keeps the rest as it was.
    std::vector<uint32_t> small(2, 0xFFFFFF);
    host.Compose(small.data(), 2, 2, 1);
    EXPECT_EQ(small, (std::vector<uint32_t>{0x010203, 0x040506}));
    std::vector<uint32_t> large(4 * 3, 0xAAAAAA);
    host.Compose(large.data(), 4, 4, 3);
    EXPECT_EQ(large[3], 0xAAAAAAu);
    EXPECT_EQ(large[4 + 2], 0x101112u);
    EXPECT_EQ(large[8], 0xAAAAAAu);

    // A second take replaces the first.
    const std::vector<uint32_t> one{0x123456};
    ASSERT_TRUE(host.TakeSnapshot(shell::SurfaceDC{one.data(), 1, 1, 1}));
    EXPECT_EQ(host.GetSnapshot().width, 1);
    EXPECT_EQ(host.GetSnapshot().bits.size(), 4u);

    // A failing take leaves none, and the frame is painted as it is.
    EXPECT_FALSE(host.TakeSnapshot(shell::SurfaceDC{nullptr, 0, 640, 400}));
    EXPECT_FALSE(host.HasSnapshot());
    EXPECT_FALSE(host.HasOverlay());
    std::vector<uint32_t> frame(2, 0x777777);
    host.Compose(frame.data(), 2, 2, 1);
    EXPECT_EQ(frame, (std::vector<uint32_t>(2, 0x777777)));
}

TEST(ViewHostPump, KeysAndTextOfThePumpReachTheFocusedEntryInstead) {
    shell::ResetHeadlessShell();
    kvtest::RecordingHandler handler;
    auto window = shell::CreateMainWindow("t", shell::kStyleFramed, shell::Rect{0, 0, 320, 240});
    ASSERT_TRUE(window);
    window->SetHandler(&handler);
    shell::ViewHost host(window.get());
    RecordingEdit edit;
    ASSERT_TRUE(edit.CreateIn(host));
    shell::PostHeadlessKey(0x0F, false); // Tab, no entry shown: the window's
    while (shell::PeekMessage()) ASSERT_TRUE(shell::PumpMessage());
    edit.Show();
    edit.Focus();
    shell::PostHeadlessText("\u30c6\u30b9\u30c8");
    shell::PostHeadlessKey(0x0F, false, shell::kModShift); // Tab, to the entry
    shell::PostHeadlessComposition("\u99c5");
    shell::PostHeadlessCommit();
    while (shell::PeekMessage()) ASSERT_TRUE(shell::PumpMessage());
    handler.events.erase(std::remove_if(handler.events.begin(), handler.events.end(),
                             [](const std::string& e) { return e.rfind("key", 0) != 0; }),
        handler.events.end());
    EXPECT_EQ(handler.events, (std::vector<std::string>{"key 15"}));
    EXPECT_EQ(edit.GetText(), u"\u30c6\u30b9\u30c8\u99c5");
    bool shiftTab = false;
    for (const auto& m : edit.seen)
        shiftTab |=
            m.kind == shell::EditMessageKind::KeyDown && m.key == shell::kVkTab && m.modifiers == shell::kModShift;
    EXPECT_TRUE(shiftTab);
    window->SetHandler(nullptr);
    edit.DestroyControl();
    shell::ResetHeadlessShell();
}

// A modal dialog that writes down the keys and presses it is given, and
// ends by itself after its first frame.
class OneFrameDialog final : public shell::ModalOverlay {
public:
    bool Open(shell::ViewHost& host, int32_t, int32_t) override {
        host_ = &host;
        host.SetOverlay(this);
        running_ = true;
        return true;
    }
    void Close() override {
        if (host_ && host_->Overlay() == this) host_->SetOverlay(nullptr);
        host_ = nullptr;
    }
    void Relayout(int32_t, int32_t) override { running_ = false; }
    bool IsRunning() const override { return running_; }
    void Cancel() override { running_ = false; }
    void Draw(uint32_t*, int32_t, int32_t, int32_t) override {}
    void OnButtonDown(int, shell::Point, int) override { seen.push_back("press"); }
    void OnWheel(int) override {}
    bool OnKey(int key, bool) override {
        seen.push_back("key " + std::to_string(key));
        return true;
    }
    std::vector<std::string> seen;

private:
    shell::ViewHost* host_ = nullptr;
    bool running_ = false;
};

// Keys pressed after the frame read its input but before a modal dialog
// appeared are the game's: they reach the window, not the dialog.
TEST(ViewHostPump, KeysPressedBeforeADialogAppearsReachTheGameNotTheDialog) {
    shell::ResetHeadlessShell();
    kvtest::RecordingHandler handler;
    auto window = shell::CreateMainWindow("t", shell::kStyleFramed, shell::Rect{0, 0, 320, 240});
    ASSERT_TRUE(window);
    window->SetHandler(&handler);
    shell::ViewHost host(window.get());
    const std::vector<uint32_t> picture(320 * 240, 0xFF102030u);
    ASSERT_TRUE(host.TakeSnapshot(shell::SurfaceDC{picture.data(), 320, 320, 240}));
    while (shell::PeekMessage()) ASSERT_TRUE(shell::PumpMessage());
    handler.events.clear();
    shell::PostHeadlessKey(0x1C, false); // Enter, which would answer a box
    shell::PostHeadlessKey(0x1E, false); // A
    OneFrameDialog dialog;
    ASSERT_TRUE(shell::RunOverlayModal(window.get(), dialog, "test"));
    handler.events.erase(std::remove_if(handler.events.begin(), handler.events.end(),
                             [](const std::string& e) { return e.rfind("key", 0) != 0; }),
        handler.events.end());
    EXPECT_EQ(handler.events, (std::vector<std::string>{"key 28", "key 30"}));
    EXPECT_TRUE(dialog.seen.empty()) << dialog.seen.front();
    EXPECT_EQ(host.Overlay(), nullptr);
    host.ReleaseSnapshot();
    window->SetHandler(nullptr);
    shell::ResetHeadlessShell();
}

} // namespace
