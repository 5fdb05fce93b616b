#pragma once
// The shell's own message box: a modal panel over the view host's still
// picture, drawn with the dialog font (which has the glyphs of every
// language the game speaks), so the whole text shows in any language, and
// its buttons carry the captions of the player's language
// (MessageBoxButtonCaption). The text breaks at its line breaks and wraps to
// the panel's widest line. A click on a button or Enter (the first button)
// answers; Esc answers Cancel where there is one, and OK on a lone OK.
#include "platform/shell/DialogPanel.h"
#include "platform/shell/MessageBox.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace shell {

// The widest a line of the text may be, in pixels.
inline constexpr int32_t kMessageBoxTextWidth = 520;

class MessageBoxView final : public ModalOverlay {
public:
    explicit MessageBoxView(const MessageBoxRequest& request);
    ~MessageBoxView() override;
    MessageBoxView(const MessageBoxView&) = delete;
    MessageBoxView& operator=(const MessageBoxView&) = delete;

    // ModalOverlay. The box opens over the view or over a dialog of the
    // shell standing there (a question the dialog asks), whose edit
    // controls give up the keyboard until the box closes; Open is refused
    // over a box.
    [[nodiscard]] bool Open(ViewHost& host, int32_t clientWidth, int32_t clientHeight) override;
    void Close() override;
    void Relayout(int32_t clientWidth, int32_t clientHeight) override;
    bool IsRunning() const override { return running_ && !abandoned_; }
    // Closed without a button: Cancel where there is one, else the last
    // button (No, or OK).
    void Cancel() override;
    // Any thread: the box ends without an answer.
    void Abandon() { abandoned_ = true; }

    // The button chosen, or 0 (abandoned, or not answered yet).
    int Result() const { return abandoned_ ? 0 : result_; }

    // Where things are, in client pixels.
    Rect Panel() const { return panel_; }
    int ButtonCount() const { return count_; }
    int ButtonId(int index) const { return ids_[index]; }
    const std::u16string& ButtonCaption(int index) const { return captions_[std::size_t(index)]; }
    Rect ButtonRect(int index) const;
    // The text as it is shown, a line a row.
    const std::vector<std::u16string>& Lines() const { return lines_; }

    // HostOverlay.
    void Draw(uint32_t* pixels, int32_t pitchPixels, int32_t width, int32_t height) override;
    void OnButtonDown(int button, Point at, int clicks) override;
    void OnWheel(int /*notches*/) override {}
    bool OnKey(int virtualKey, bool repeat) override;
    HostOverlay* Under() const override { return under_; }

private:
    void Layout();
    void Paint();
    void End(int answer);

    std::u16string caption_;
    std::u16string text_;
    int ids_[3] = {};
    int count_ = 0;
    std::vector<std::u16string> captions_;
    std::vector<std::u16string> lines_;
    ViewHost* host_ = nullptr;
    HostOverlay* under_ = nullptr;      // the dialog the box stands over
    EditControl* underFocus_ = nullptr; // its edit control that had the keyboard
    int32_t clientWidth_ = 0, clientHeight_ = 0;
    int32_t buttonWidth_ = 0;
    Rect panel_;
    bool running_ = false;
    std::atomic<bool> abandoned_{false};
    int result_ = 0;
    bool dirty_ = true;
    DialogCanvas canvas_;
};

// Splits a text at its line breaks ("\n", "\r\n") and wraps each line to
// maxWidth as `width` measures it: after the last blank that fits, or, in a
// run without blanks (Japanese, Chinese), after the last character that
// fits. A line keeps its leading blanks.
std::vector<std::u16string> WrapMessageText(
    std::u16string_view text, int32_t maxWidth, const std::function<int32_t(std::u16string_view)>& width);

// True when a box can go over the current view host: the host holds a
// still picture, and at most a dialog of the shell that asks the question.
bool MessageBoxFitsOverView();
// Runs the box over the current view host until it is answered, closed or
// abandoned; false when it could not be shown there (the caller shows it
// another way).
[[nodiscard]] bool RunMessageBoxOverView(MessageBoxView& box);

} // namespace shell
