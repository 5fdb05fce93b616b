/*
 * Routes keys, typed text and compositions to the focused edit control of a view host, and lays
 * the snapshot, the overlay and the controls over a frame. Focus drives the text input: giving it
 * to a control opens the input method, and clearing it closes it, through the installed backend or
 * the headless one. Delivering a message runs control code that may move the focus or hide the
 * target, so the delivery methods check both again before they go on. The posted headless input
 * takes the same paths, on whichever host is newest when its task runs.
 */
#include "platform/shell/ViewHost.h"

#include "platform/os/TextCodec.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace shell {
namespace {

// The headless text input: it remembers what it was told.
class HeadlessTextInput final : public TextInputBackend {
public:
    void Start() override { active = true; }
    void Stop() override { active = false; }
    void SetRect(const Rect& r) override { rect = r; }
    void SetClipboard(const std::string& utf8) override { clipboard = utf8; }
    std::string GetClipboard() override { return clipboard; }

    bool active = false;
    Rect rect;
    std::string clipboard;
};

HeadlessTextInput& Headless() {
    static HeadlessTextInput input;
    return input;
}

// A bare pointer that is not owned here: an installed backend must outlive its use, or be replaced
// with null, which selects the headless one.
TextInputBackend* g_textInput = nullptr;

// Live view hosts, newest last; only the main thread makes and deletes them.
std::vector<ViewHost*>& Hosts() {
    static std::vector<ViewHost*> hosts;
    return hosts;
}

// The character a key makes by itself (the others make theirs through the
// text input).
char16_t CharOfKey(int virtualKey) {
    switch (virtualKey) {
    case kVkBack: return kCharBackspace;
    case kVkTab: return kCharTab;
    case kVkReturn: return kCharReturn;
    case kVkEscape: return kCharEscape;
    default: return 0;
    }
}

} // namespace

void SetTextInputBackend(TextInputBackend* backend) { g_textInput = backend; }
TextInputBackend& CurrentTextInput() { return g_textInput ? *g_textInput : Headless(); }
// Reads the headless input even while another backend is installed; it then still shows what it
// was last told.
bool HeadlessTextInputActive() { return Headless().active; }
Rect HeadlessTextInputRect() { return Headless().rect; }

uint32_t Snapshot::Pixel(int32_t x, int32_t y) const {
    // Rows are stored bottom first, so in a picture 4 high y 0 is stored row 3. The bytes of a
    // pixel are blue, green, red. The caller keeps x and y in range.
    const uint8_t* p = bits.data() + size_t(height - 1 - y) * size_t(stride) + size_t(x) * 3;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

ViewHost::ViewHost(Window* window) : window_(window) { Hosts().push_back(this); }

ViewHost::~ViewHost() {
    // Off the list first, so that code run by the teardown below no longer finds this host as the
    // current one.
    std::erase(Hosts(), this);
    // Done while the focused child is still attached, so its composition is dropped and the text
    // input stopped. The loop after it walks a copy, because destroying a control may change
    // children_.
    SetImeOpen(false);
    // Children outlive their host only as inert controls.
    for (EditControl* child : std::vector<EditControl*>(children_)) child->DestroyControl();
}

ViewHost* CurrentViewHost() {
    const auto& hosts = Hosts();
    return hosts.empty() ? nullptr : hosts.back();
}

ViewHost* ViewHostOf(const Window* window) {
    const auto& hosts = Hosts();
    // Searched from the back, so the newest of several hosts on one window wins.
    const auto found =
        std::find_if(hosts.rbegin(), hosts.rend(), [&](const ViewHost* h) { return h->GetWindow() == window; });
    return found == hosts.rend() ? nullptr : *found;
}

// Keeps a bare pointer, so a control must be detached before it is freed. A limit of 2 refuses the
// third control, 0 refuses every one and a negative limit none; a control already attached is
// refused too.
bool ViewHost::Attach(EditControl* control) {
    if (!control) return false;
    if (childLimit_ >= 0 && int(children_.size()) >= childLimit_) return false;
    if (std::find(children_.begin(), children_.end(), control) != children_.end()) return false;
    children_.push_back(control);
    return true;
}

void ViewHost::Detach(EditControl* control) {
    // The focus goes first, so the control's composition is cleared and no focus pointer to it
    // stays behind.
    if (focus_ == control) SetFocus(nullptr);
    std::erase(children_, control);
}

void ViewHost::SetFocus(EditControl* control) {
    // Focusing the same control again changes nothing, so an input method its owner has closed
    // stays closed.
    if (focus_ == control) return;
    // Must come before focus_ changes, since SetImeOpen below clears only the composition of the
    // new focus. Moving between two children with the input method open does not restart the text
    // input.
    if (focus_) focus_->SetComposition({});
    focus_ = control;
    // A child with the focus takes typed text; the input method is open
    // for it until its owner closes it.
    SetImeOpen(control != nullptr);
}

void ViewHost::ChildHidden(EditControl* control) {
    if (focus_ == control) SetFocus(nullptr);
}

bool ViewHost::DeliverKey(int virtualKey, bool repeat, uint32_t modifiers) {
    EditControl* target = focus_;
    if (!target || !target->IsVisible()) return false;
    // While a composition runs the input method has the keys.
    const bool composing = !target->Composition().empty();
    EditMessage key;
    key.kind = EditMessageKind::KeyDown;
    // The control sees the process key instead of the real one, so an Enter meant for the
    // composition does not act as Enter in the control.
    key.key = composing ? int(kVkProcessKey) : virtualKey;
    key.repeat = repeat;
    key.modifiers = modifiers;
    const bool consumed = target->Deliver(key);
    // A character follows only a key-down that was not consumed and not part of a composition: an
    // unconsumed Backspace is followed by kCharBackspace.
    if (composing || consumed) return true;
    const char16_t ch = CharOfKey(virtualKey);
    // Keys such as the arrows make no character here. The result is still true, because the
    // control was given the key-down.
    if (ch == 0 || focus_ != target || !target->IsVisible()) return true;
    EditMessage character;
    character.kind = EditMessageKind::Char;
    character.ch = ch;
    character.modifiers = modifiers;
    target->Deliver(character);
    return true;
}

bool ViewHost::DeliverText(std::u16string_view text) {
    EditControl* target = focus_;
    if (!target || !target->IsVisible()) return false;
    // Goes by UTF-16 unit, so a character outside the basic plane arrives as two messages. If the
    // target loses the focus or hides midway, the rest is dropped rather than sent to another
    // control.
    for (const char16_t ch : text) {
        if (focus_ != target || !target->IsVisible()) break;
        EditMessage character;
        character.kind = EditMessageKind::Char;
        character.ch = ch;
        target->Deliver(character);
    }
    return true;
}

bool ViewHost::DeliverComposition(std::u16string_view text) {
    EditControl* target = focus_;
    if (!target || !target->IsVisible() || !imeOpen_) return false;
    // Only the first non-empty text after none places the window; later updates leave the
    // rectangle where it was.
    const bool starting = target->Composition().empty() && !text.empty();
    if (starting) {
        // The input method places its composition window at the caret.
        EditMessage notify;
        notify.kind = EditMessageKind::CompositionWindow;
        target->Deliver(notify);
        // The notification may have changed the focus; the text is then dropped, yet reported as
        // taken.
        if (focus_ != target || !target->IsVisible()) return true;
        Rect caret;
        target->CaretRect(caret.left, caret.top, caret.right, caret.bottom);
        CurrentTextInput().SetRect(caret);
    }
    target->SetComposition(text);
    target->ScrollCaret();
    return true;
}

bool ViewHost::CommitComposition() {
    EditControl* target = focus_;
    if (!target || !target->IsVisible() || target->Composition().empty()) return false;
    // A copy, since the next line clears the composition. Clearing it before delivery means the
    // characters arrive with no composition running.
    const std::u16string text = target->Composition();
    target->SetComposition({});
    return DeliverText(text);
}

void ViewHost::DeliverButtonUp(int button) {
    if (onButtonUp) onButtonUp(button);
}

bool ViewHost::DeliverButtonDown(int button, Point at, int clicks) {
    // Only the top overlay gets the press; one it stands over is not told.
    if (!overlay_) return false;
    overlay_->OnButtonDown(button, at, clicks);
    return true;
}

bool ViewHost::DeliverWheel(int notches) {
    if (!overlay_) return false;
    overlay_->OnWheel(notches);
    return true;
}

void ViewHost::DeliverSetFocus() {
    if (onSetFocus) onSetFocus();
}

void ViewHost::SetImeOpen(bool open) {
    // The backend hears only of changes, so repeated calls do not stack up starts or stops.
    if (imeOpen_ == open) return;
    imeOpen_ = open;
    if (open) {
        CurrentTextInput().Start();
        return;
    }
    // Closing drops an uncommitted composition.
    if (focus_) focus_->SetComposition({});
    CurrentTextInput().Stop();
}

bool ViewHost::TakeSnapshot(const SurfaceDC& source) {
    ReleaseSnapshot();
    const int32_t w = source.HorzRes(), h = source.VertRes();
    if (w <= 0 || h <= 0 || w > kMaxSnapshotSide || h > kMaxSnapshotSide || source.pitchPixels < w) return false;
    Snapshot made;
    made.width = w;
    made.height = h;
    // Must equal DibStride for 24 bits, because the copy below lays out rows by that: a width of 5
    // is 15 bytes, padded to 16.
    made.stride = (w * 3 + 3) & ~3;
    try {
        made.bits.assign(size_t(made.stride) * size_t(h), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Filled in a local picture, so a failed copy leaves no half-made snapshot held.
    if (!CopySurfaceToDib(source, SurfaceRect{0, 0, w, h}, w, h, DibFormat::RGB24, made.bits)) return false;
    snapshot_ = std::move(made);
    // Redrawn at once: the window shows the still picture from now on.
    if (window_) window_->Invalidate();
    return true;
}

void ViewHost::ReleaseSnapshot() { snapshot_ = Snapshot{}; }

bool ViewHost::HasOverlay() const {
    if (HasSnapshot() || overlay_) return true;
    return std::any_of(children_.begin(), children_.end(), [](const EditControl* c) { return c->IsVisible(); });
}

bool ViewHost::PaintSnapshot(uint32_t* pixels, int32_t pitchPixels, int32_t width, int32_t height) const {
    if (!HasSnapshot() || !pixels) return false;
    // Clips to the smaller of frame and picture on each side: an 800 wide snapshot on a 640 wide
    // frame shows its left 640 columns.
    const int32_t w = std::min(width, snapshot_.width), h = std::min(height, snapshot_.height);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* from = snapshot_.bits.data() + size_t(snapshot_.height - 1 - y) * size_t(snapshot_.stride);
        uint32_t* to = pixels + size_t(y) * size_t(pitchPixels);
        for (int32_t x = 0; x < w; ++x)
            to[x] = uint32_t(from[x * 3 + 2]) << 16 | uint32_t(from[x * 3 + 1]) << 8 | from[x * 3];
    }
    return true;
}

void ViewHost::Compose(uint32_t* pixels, int32_t pitchPixels, int32_t width, int32_t height) {
    if (!pixels || width <= 0 || height <= 0) return;
    (void)PaintSnapshot(pixels, pitchPixels, width, height);
    // With an overlay under the top one the order is under, controls, top; without one the overlay
    // comes before the controls. Under() is followed one level only.
    HostOverlay* under = overlay_ ? overlay_->Under() : nullptr;
    if (HostOverlay* first = under ? under : overlay_) first->Draw(pixels, pitchPixels, width, height);
    for (EditControl* child : children_) child->Draw(pixels, pitchPixels, width, height);
    if (under) overlay_->Draw(pixels, pitchPixels, width, height);
}

void PostHeadlessText(std::string_view utf8) {
    // Converted now, so the caller's text need not outlive the call. The host is looked up when
    // the task runs, and without one the text is dropped.
    PostTask([text = os::Utf8ToUtf16(utf8)] {
        if (ViewHost* host = CurrentViewHost()) (void)host->DeliverText(text);
    });
}

void PostHeadlessComposition(std::string_view utf8) {
    PostTask([text = os::Utf8ToUtf16(utf8)] {
        if (ViewHost* host = CurrentViewHost()) (void)host->DeliverComposition(text);
    });
}

void PostHeadlessCommit() {
    // Tasks run in the order posted, so a commit posted after a composition finds it in place.
    PostTask([] {
        if (ViewHost* host = CurrentViewHost()) (void)host->CommitComposition();
    });
}

} // namespace shell
