/*
 * Places the program's main window, resizes it and answers its events, and hosts the view the
 * device draws into. Create asks LoadPlacement or DefaultPlacement for a rectangle, and from then
 * on the window calls the On... handlers, until OnClose stores the placement and destroys it. The
 * size limits start from GetMaxViewSize, so stored placements, dragging and full screen follow the
 * same cap. The handlers find the game's other objects through SingletonTable, whose slots may
 * still be empty. A new client size goes through ResizeMapView, which keeps the map's centre in
 * place.
 */
#include "app/MainFrame.h"

#include "app/GameApp.h"
#include "app/GameState.h"
#include "core/GameStateView.h"
#include "save/SaveLoad.h"
#include "core/SettingsFile.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/InputDevices.h"
#include "gfx/MovieCapture.h"
#include "mapview/MapView.h"
#include "platform/media/ErrorText.h"
#include "platform/os/TextCodec.h"
#include "platform/shell/CloseSignal.h"
#include "sim/PlayState.h"
#include "sound/GameSound.h"
#include "core/OptionTable.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr int kMaxViewWidth = 1920;
constexpr int kMaxViewHeight = 1200;
constexpr int kMinWindowWidth = 48;
constexpr int kMinWindowHeight = 30;
constexpr int kEscKey = 0x01;

constexpr uint32_t kFramedStyle = shell::kStyleFramed | shell::kStyleMaximizeBox;
constexpr uint32_t kPopupStyle = shell::kStylePopup | shell::kStyleVisible;

// An empty folder must take the default constructor, which selects the program's own settings
// file. LoadPlacement and SavePlacement both open their file here, so they agree on which one it
// is.
CSettingsFile OpenSettings(const std::string& folder) {
    return folder.empty() ? CSettingsFile() : CSettingsFile(folder);
}

// Widens or narrows [lo, hi) symmetrically to the given size; an odd
// difference moves the high edge by the last pixel.
template<typename Edge>
void ResizeSymmetric(Edge& lo, Edge& hi, int size) {
    // The high edge is derived from the moved low edge, so the result has exactly the wanted size.
    // [100, 140) brought to 49 gives diff 9, lo 96 and hi 145. Narrowing works with a negative
    // diff, where the division rounds towards zero: [0, 101) brought to 100 keeps lo at 0 and ends
    // at 100.
    const Edge diff = size - (hi - lo);
    lo -= diff / 2;
    hi = lo + size;
}

// The stored rectangle worked on in 64 bits: the settings file is the
// user's to edit, and its sums and sides may lie beyond int.
struct WideRect {
    int64_t left, top, right, bottom;
    int64_t Width() const { return right - left; }
    int64_t Height() const { return bottom - top; }
};

bool FitsInt(int64_t v) { return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max(); }

} // namespace

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() {
    // The window holds a plain pointer to this object and is itself destroyed only after this body
    // has run. Detaching first keeps events raised by its destruction from reaching a frame that
    // is already being torn down.
    if (window_) window_->SetHandler(nullptr);
}

// The result is a client size, without borders. A 2560 x 1440 desktop gives 1920 x 1200, and a
// 1366 x 768 desktop is returned as it is.
void CMainFrame::GetMaxViewSize(int& width, int& height) const {
    width = std::min<int>(shell::GetDesktopWidth(), kMaxViewWidth);
    height = std::min<int>(shell::GetDesktopHeight(), kMaxViewHeight);
    CGameApp* app = GetGameApp();
    // The view-hosting dialog's size caps it further once it exists.
    if (app && app->mainDialog) {
        // A side of zero means the dialog has no size yet; taking it as a cap would shrink the
        // limit to nothing.
        if (app->mainDialog->width > 0) width = std::min(width, app->mainDialog->width);
        if (app->mainDialog->height > 0) height = std::min(height, app->mainDialog->height);
    }
}

void CMainFrame::GetMaxWindowSize(uint32_t style, int& width, int& height) const {
    GetMaxViewSize(width, height);
    // The adjustment counts a menu bar although the frame has none.
    const shell::Rect borders = shell::FrameBorders(style, true);
    width += borders.left + borders.right;
    height += borders.top + borders.bottom;
}

shell::Rect CMainFrame::DefaultPlacement() {
    // 16:10 at most 1280 wide, centred.
    const int desktopWidth = shell::GetDesktopWidth();
    const int desktopHeight = shell::GetDesktopHeight();
    // On a 1920 x 1080 desktop this gives 1280 x 800 at (320, 140). On 1280 x 720 the height of
    // 800 is cut to 720, and the shape is then no longer 16:10.
    const int width = std::min(desktopWidth, 1280);
    const int height = std::min(width * 10 / 16, desktopHeight);
    const int left = (desktopWidth - width) / 2;
    const int top = (desktopHeight - height) / 2;
    return {left, top, left + width, top + height};
}

// Turns the stored position and size into a usable rectangle in a fixed order: put the sides in
// order, reject what is empty or too large, limit the size, then move it onto the desktop. The
// moves keep the size, so they have to come after the limiting.
shell::Rect CMainFrame::LoadPlacement(uint32_t style, bool hasMenu) const {
    (void)hasMenu;
    CSettingsFile settings = OpenSettings(settingsFolder);
    const int64_t posX = settings.Read(kSettingsPosX);
    const int64_t posY = settings.Read(kSettingsPosY);
    const int64_t sizeX = settings.Read(kSettingsSizeX);
    const int64_t sizeY = settings.Read(kSettingsSizeY);
    WideRect rect{posX, posY, posX + sizeX, posY + sizeY};
    // A negative stored size puts the sides in reverse. Position 500 with size -200 gives 500 to
    // 300, which becomes 300 to 500, so the widths below are not negative.
    if (rect.left > rect.right) std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);

    const int desktopWidth = shell::GetDesktopWidth();
    const int desktopHeight = shell::GetDesktopHeight();
    // An empty rectangle, or one reaching beyond int, is no stored placement.
    if (rect.Width() == 0 || rect.Height() == 0 || !FitsInt(rect.left) || !FitsInt(rect.top) || !FitsInt(rect.right) ||
        !FitsInt(rect.bottom)) {
        return DefaultPlacement();
    }

    int maxWidth = 0, maxHeight = 0;
    GetMaxWindowSize(style, maxWidth, maxHeight);
    if (rect.Width() < kMinWindowWidth)
        ResizeSymmetric(rect.left, rect.right, kMinWindowWidth);
    else if (rect.Width() > maxWidth)
        ResizeSymmetric(rect.left, rect.right, maxWidth);
    if (rect.Height() < kMinWindowHeight)
        ResizeSymmetric(rect.top, rect.bottom, kMinWindowHeight);
    else if (rect.Height() > maxHeight)
        ResizeSymmetric(rect.top, rect.bottom, maxHeight);

    // Make it reachable. The sides are at most the largest window now, so
    // the rectangle ends within reach of the desktop (and of int).
    const shell::Rect work = shell::GetWorkArea();
    // At least 8 pixels must remain on the desktop horizontally. With a 1920 wide desktop, a
    // window 800 wide at left 1915 is moved to 1120 to 1920; one that ends left of pixel 8 is
    // moved to start at 0.
    if (rect.left > desktopWidth - 8) {
        const int64_t w = rect.Width();
        rect.right = desktopWidth;
        rect.left = rect.right - w;
    }
    if (rect.right < 8) {
        const int64_t w = rect.Width();
        rect.left = 0;
        rect.right = w;
    }
    // The vertical rule is stricter at the top: any negative top is pulled to 0, because the title
    // bar by which the window is dragged lies there.
    if (rect.top < 0) {
        const int64_t h = rect.Height();
        rect.top = 0;
        rect.bottom = h;
    }
    // The test uses the work area's height, but the move aligns with the whole desktop. With a
    // work height of 1040 on a 1080 desktop, a window 600 high at top 1050 ends up at 480 to 1080.
    if (rect.top > work.Height() - 8) {
        const int64_t h = rect.Height();
        rect.bottom = desktopHeight;
        rect.top = rect.bottom - h;
    }
    return {int32_t(rect.left), int32_t(rect.top), int32_t(rect.right), int32_t(rect.bottom)};
}

void CMainFrame::SavePlacement() const {
    if (!window_ || !keepsPlacement) return;
    // The restored rectangle is stored, not the current one, so closing a maximised window does
    // not record the maximised size as its normal place. Position and size are written in the form
    // LoadPlacement reads back.
    const shell::Rect rect = window_->GetRestoredRect();
    CSettingsFile settings = OpenSettings(settingsFolder);
    settings.Write(kSettingsPosX, rect.left);
    settings.Write(kSettingsPosY, rect.top);
    settings.Write(kSettingsSizeX, rect.Width());
    settings.Write(kSettingsSizeY, rect.Height());
}

void CMainFrame::LimitSizingRect(int edge, shell::Rect& rect) const {
    int maxWidth = 0, maxHeight = 0;
    GetMaxWindowSize(CurrentStyle(), maxWidth, maxHeight);
    const bool leftEdge = edge == shell::kEdgeLeft || edge == shell::kEdgeTopLeft || edge == shell::kEdgeBottomLeft;
    const bool rightEdge = edge == shell::kEdgeRight || edge == shell::kEdgeTopRight || edge == shell::kEdgeBottomRight;
    const bool topEdge = edge == shell::kEdgeTop || edge == shell::kEdgeTopLeft || edge == shell::kEdgeTopRight;
    const bool bottomEdge =
        edge == shell::kEdgeBottom || edge == shell::kEdgeBottomLeft || edge == shell::kEdgeBottomRight;
    // The edge opposite the dragged one stays fixed. With a limit of 1936, dragging the left edge
    // of a window to 0 to 2000 gives 64 to 2000. When only the top or bottom is dragged, neither
    // side edge is the moving one, so the excess width is taken from both sides.
    if (rect.Width() > maxWidth) {
        if (leftEdge)
            rect.left = rect.right - maxWidth;
        else if (rightEdge)
            rect.right = rect.left + maxWidth;
        else
            ResizeSymmetric(rect.left, rect.right, maxWidth);
    }
    if (rect.Height() > maxHeight) {
        if (topEdge)
            rect.top = rect.bottom - maxHeight;
        else if (bottomEdge)
            rect.bottom = rect.top + maxHeight;
        else
            ResizeSymmetric(rect.top, rect.bottom, maxHeight);
    }
}

// Before the window exists the framed style stands in, the one Create starts from.
uint32_t CMainFrame::CurrentStyle() const { return window_ ? window_->GetStyle() : kFramedStyle; }

int CMainFrame::Create(const std::string& title) {
    uint32_t style = kFramedStyle;
    int maxWidth = 0, maxHeight = 0;
    GetMaxViewSize(maxWidth, maxHeight);
    // Maximising would exceed the largest view on such a desktop, so the box is left out.
    // SetFullScreen refuses under the same condition.
    if (shell::GetDesktopWidth() > maxWidth || shell::GetDesktopHeight() > maxHeight)
        style &= ~uint32_t(shell::kStyleMaximizeBox);
    const shell::Rect rect = keepsPlacement ? LoadPlacement(style, false) : DefaultPlacement();
    window_ = shell::CreateMainWindow(title, style, rect);
    if (!window_) return 0;
    // The handler is attached only after creation has succeeded, so events raised while the window
    // is being made do not reach this object.
    window_->SetHandler(this);
    return 1;
}

void CMainFrame::OnActivateApp(bool isActive) {
    active = isActive ? 1 : 0;
    if (CD3DDevice* device = SingletonTable.d3dDevice) {
        if (isActive)
            device->ResetIfNeeded();
        else
            device->ReleaseSurfacesIfLost();
    }
    if (CInputDevices* input = SingletonTable.inputDevices) input->SetAcquire(active);
}

void CMainFrame::OnSetFocus() {
    if (CGameSound* sound = SingletonTable.gameSound) sound->SetFocus(1);
}

void CMainFrame::OnKillFocus(bool toOwnWindow) {
    // Focus that moves to another of the program's own windows has not left the game, so the sound
    // keeps its focus.
    if (toOwnWindow) return;
    if (CGameSound* sound = SingletonTable.gameSound) sound->SetFocus(0);
}

void CMainFrame::OnPaint() {
    CGameState* state = SingletonTable.gameState;
    if (!window_ || !window_->HasFocus() || !state || !SingletonTable.d3dDevice || state->resetUnderWay) return;
    // A frame drawn from a paint is a stopped frame for the clock.
    savedCaptureHold = PlayState.captureHold;
    savedFixedStep = PlayState.fixedStep;
    PlayState.captureHold = 1;
    PlayState.fixedStep = 0;
    // The mark is set only around the frame, so code running inside RunFrame can tell a paint from
    // the ordinary loop.
    inPaint = 1;
    RunFrame(state);
    inPaint = 0;
    // The earlier values are put back instead of being cleared, because a capture or a fixed-step
    // run may have set them before the paint came.
    PlayState.captureHold = savedCaptureHold;
    PlayState.fixedStep = savedFixedStep;
}

void CMainFrame::OnClose() {
    CGameState* state = SingletonTable.gameState;
    const int signals = shell::CloseSignalCount();
    if (state) {
        // The comparison covers the four states from kStateStartLoading to kStateReloading, so a
        // reload in the middle of a session ignores the close box too.
        if (state->state < kStateTitle) {
            // Loading: the close box is ignored; a close signal is kept for
            // when the world stands.
            if (signals > 0) closeWhenLoaded = 1;
            return;
        }
        SaveLoadHolder* holder = SingletonTable.saveLoad;
        if (holder && holder->saveLoad) {
            const bool gameInProgress = IsGameInProgress();
            int mayQuit = 0;
            // Enough repeated signals skip the question. Otherwise a running game is offered a
            // save, and without one the player is only asked to confirm. Zero from any of the
            // three keeps the program open.
            if (signals >= shell::kCloseSignalsWithoutQuestion)
                mayQuit = holder->saveLoad->QuitWithoutQuestion(gameInProgress);
            else
                mayQuit = gameInProgress ? holder->saveLoad->OfferSaveOnQuit() : holder->saveLoad->ConfirmQuit();
            if (!mayQuit) {
                // The player chose to stay: a later signal is a first one
                // again and is asked about.
                shell::ResetCloseSignalCount();
                return;
            }
        }
    }
    // The placement is read from the live window, so it has to be saved before Destroy.
    SavePlacement();
    if (window_) window_->Destroy();
}

void CMainFrame::OnDestroy() {
    CGameApp* app = GetGameApp();
    if (app && app->singleInstance) app->singleInstance->Release();
}

void CMainFrame::ResizeMapView(int width, int height) {
    // The world's slots are read only once the loading thread has finished.
    if (GetLoadingFlag()) return;
    CGameState* state = SingletonTable.gameState;
    CMapView* view = SingletonTable.mapView;
    if (!state || !view || !SingletonTable.land) return;
    if (state->state != kStateTitle && state->state != kStateGame) return;
    MapViewRecord& record = view->mainView;
    record.viewport.width = width;
    record.viewport.height = height;
    const float zoom = state->zoom;
    // The centre is scaled to screen pixels and half the viewport is taken off. Centre 1000 at
    // zoom 0.5 in a view 800 wide gives 500 - 400 = 100.
    int x = int(float(record.centreX) * zoom - float(width) / 2.0f);
    int y = int(float(record.centreY) * zoom - float(height) / 2.0f);
    // The upper bound is applied first and zero last, so zero wins when the map is smaller than
    // the view. A map 600 wide in a view 800 wide has an upper bound of -199, and the scroll
    // becomes 0.
    x = std::max(0, std::min(x, record.mapWidth - width + 1));
    y = std::max(0, std::min(y, record.mapHeight - height + 1));
    record.scrollX = std::max(0, x);
    record.scrollY = std::max(0, y);
    // Both calls come after the viewport and the scroll have been written, so they work from the
    // new values.
    view->UpdateCentreCell();
    view->RefreshView();
}

void CMainFrame::OnSize(int32_t clientWidth, int32_t clientHeight, bool minimized) {
    // The window's picture is presented again at its new size.
    if (CGameState* state = SingletonTable.gameState) state->idleTitle.Forget();
    // A minimised window has no useful client size, so the map view keeps its last one.
    if (minimized) return;
    ResizeMapView(clientWidth, clientHeight);
}

void CMainFrame::OnSizing(int edge, shell::Rect& windowRect) {
    // The rectangle is limited before the client size is taken from it, so the map view follows
    // the drag without growing past the maximum.
    LimitSizingRect(edge, windowRect);
    const shell::Rect borders = shell::FrameBorders(CurrentStyle(), false);
    ResizeMapView(
        windowRect.Width() - borders.left - borders.right, windowRect.Height() - borders.top - borders.bottom);
}

bool CMainFrame::OnSystemCommand(shell::SystemCommand command) {
    // Minimise, maximise and restore all change the window's size, and they are singled out only
    // while a movie is being recorded.
    if (!IsRecordingMovie()) return false;
    return command == shell::SystemCommand::Minimize || command == shell::SystemCommand::Maximize ||
        command == shell::SystemCommand::Restore;
}

void CMainFrame::OnKeyDown(int gameKeyCode, bool repeat) {
    // Key repeats are ignored, so holding Esc down asks only once.
    if (gameKeyCode == kEscKey && !repeat && IsRecordingMovie()) SingletonTable.movieCapture->ConfirmStop();
}

void CMainFrame::OnDisplayChange(int32_t width, int32_t height, int32_t bitsPerPixel) {
    (void)width;
    (void)height;
    (void)bitsPerPixel;
    if (SingletonTable.d3dDevice) StoreScreenSizeOnDisplayChange();
}

void CMainFrame::SetFullScreen(bool on) {
    if (!window_ || (fullScreen != 0) == on) return;
    int maxWidth = 0, maxHeight = 0;
    GetMaxViewSize(maxWidth, maxHeight);
    if (shell::GetDesktopWidth() > maxWidth || shell::GetDesktopHeight() > maxHeight) {
        // Full screen is refused on a desktop larger than the view can be.
        Option(OptionId::FullScreen).value = 0;
        return;
    }
    if (on) {
        // Placement and maximised state must be read before the style and size change; afterwards
        // the window would report its full-screen form.
        savedPlacement_ = window_->GetRestoredRect();
        savedMaximized_ = window_->IsMaximized();
        window_->SetStyle(kPopupStyle);
        window_->Show(shell::ShowCommand::Normal);
        window_->SetFullScreen(true);
        window_->SetTopmost(true);
    } else {
        window_->SetFullScreen(false);
        // SetFramed does nothing in full screen, so framed still tells which style the window had
        // before.
        window_->SetStyle(framed ? kFramedStyle : kPopupStyle);
        window_->Show(shell::ShowCommand::Normal);
        // The normal rectangle is set before maximising, so a later restore returns the window to
        // its old place.
        window_->SetWindowRect(savedPlacement_);
        if (savedMaximized_) window_->Show(shell::ShowCommand::Maximize);
        // Full screen forces the window on top without touching the topmost field, so the field
        // decides here whether it stays there.
        if (!topmost) window_->SetTopmost(false);
    }
    fullScreen = on ? 1 : 0;
}

void CMainFrame::SetFramed(bool makeFramed) {
    if (!window_ || fullScreen || (framed != 0) == makeFramed) return;
    if (window_->IsMaximized()) {
        if (makeFramed) return;
        // Removing the frame of a maximised window makes it full screen.
        Option(OptionId::FullScreen).value = 1;
        // The framed option is set back to 1 to match framed, which also stays 1: leaving full
        // screen brings the frame back.
        Option(OptionId::FramedWindow).value = 1;
        SetFullScreen(true);
        return;
    }
    // The client area stays where it is on the screen.
    const shell::Rect oldBorders = shell::FrameBorders(window_->GetStyle(), false);
    const shell::Rect outer = window_->GetWindowRect();
    const shell::Rect client{outer.left + oldBorders.left, outer.top + oldBorders.top, outer.right - oldBorders.right,
        outer.bottom - oldBorders.bottom};
    const uint32_t style = makeFramed ? kFramedStyle : kPopupStyle;
    const shell::Rect borders = shell::FrameBorders(style, false);
    window_->SetStyle(style);
    window_->Show(shell::ShowCommand::Normal);
    // The new borders are laid around the old client area. With old borders of 8 left and 31 top,
    // a window at (100, 100) has its client at (108, 131); if the new style has no borders, that
    // point becomes the window's corner.
    window_->SetWindowRect({client.left - borders.left, client.top - borders.top, client.right + borders.right,
        client.bottom + borders.bottom});
    framed = makeFramed ? 1 : 0;
}

void CMainFrame::SetTopmost(bool on) {
    // A request made in full screen is dropped, not kept for later.
    if (!window_ || fullScreen || (topmost != 0) == on) return;
    window_->SetTopmost(on);
    topmost = on ? 1 : 0;
}

CDXForm::CDXForm(shell::Window* parent) : host_(parent) {
    // The callbacks hold this object's address. That works because the form cannot be copied and
    // host_, as its member, does not outlive it.
    host_.onSetFocus = [this] { OnSetFocus(); };
    host_.onButtonUp = [this](int button) {
        if (button == 0)
            OnLButtonUp();
        else if (button == 1)
            OnRButtonUp();
        else
            OnMButtonUp();
    };
}

CDXForm::~CDXForm() { host_.ReleaseSnapshot(); }

int CDXForm::TakeSnapshot(const shell::SurfaceDC* source) {
    host_.ReleaseSnapshot();
    if (!source) return 0;
    return host_.TakeSnapshot(*source) ? 1 : 0;
}

void CDXForm::OnSetFocus() {
    // The keyboard goes to the main window: no entry keeps it.
    CGameApp* app = GetGameApp();
    // Without a main window there is nowhere to pass the focus, so it is left alone.
    if (app && app->mainFrame && app->mainFrame->GetWindow()) host_.SetFocus(nullptr);
}

void CDXForm::StopRecordingOnClick() {
    if (IsRecordingMovie()) SingletonTable.movieCapture->ConfirmStop();
}

int GetDirectShowErrorText(int32_t result, MediaErrorTextRecord* record) {
    if (!record) return 0;
    // The text is emptied first, so a result without a text leaves no earlier message in the
    // record.
    record->text[0] = 0;
    const char* text = media::ErrorText(media::Result(result));
    if (!text) return 0;
    const std::u16string wide = os::Utf8ToUtf16(text);
    // One place is kept for the terminating zero: a text of 600 units is cut to 511, and the zero
    // goes to index 511.
    const std::size_t n = std::min(wide.size(), kMediaErrorTextLength - 1);
    std::copy_n(wide.begin(), n, record->text.begin());
    record->text[n] = 0;
    return 1;
}
