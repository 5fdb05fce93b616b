#include "ui/windows/SystemMenuWindow.h"

#include "core/GameInfo.h"
#include "core/GameStateView.h"
#include "sim/CompanyAccounts.h"
#include "text/LanguageText.h"
#include "ui/ControlTable.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/GuideOverlay.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/Panels.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/ValueFormats.h"

#include <algorithm>

bool SystemMenuExtraItemShown() { return MoneyGoals.cashMilestone == kTopCashMilestone; }

// The file's own names sit in a named namespace: the unity builds compile
// it together with its neighbours.
namespace kv_system_menu_paint {
namespace {

// The language row (1224) is the menu's first row: it is the only way to the
// language menu, so the rows below it, the logo and the product line sit one
// row lower than in a menu without it, and the menu is one row taller.
constexpr int kItemX = 11, kFirstItemY = 36, kItemStep = 20;
constexpr int kMenuWidth = 223, kMenuHeight = 278 + kItemStep;
constexpr int kHelpX = 166, kCloseX = 188;
constexpr int kGuidePageOfMenu = 1;
constexpr int kLogoX = 11, kLogoY = 170 + kItemStep;
constexpr int kProductX = 114, kProductY = 237 + kItemStep;
constexpr std::uint32_t kTextColour = 0x101820;
constexpr std::uint8_t kHittable = kControlImageAlways | kControlHittable;

UiControlRecord& Control(int id) { return UiControlTable[std::size_t(id)]; }

bool NeedsGame(int id) { return id == SystemMenuShortcuts || id == SystemMenuPlaylist || id == SystemMenuAbout; }

// The menu's layout: its size, the frame's buttons, and the rows stacked
// from the top (the About row only at the top milestone), hittable where
// they work (without a game, only the rows that need none).
void LayOutMenu() {
    WindowRecord& w = WindowTable[WindowSystemMenu];
    w.width = kMenuWidth;
    w.height = kMenuHeight;
    Control(SystemMenuBody).width = kMenuWidth;
    Control(SystemMenuBody).height = kMenuHeight;
    Control(SystemMenuHelp).x = kHelpX;
    Control(SystemMenuClose).x = kCloseX;
    const bool running = GameInfo.gameRunning != 0;
    int itemY = kFirstItemY;
    for (int id = SystemMenuLanguage; id <= SystemMenuAbout; ++id) {
        UiControlRecord& c = Control(id);
        if (id == SystemMenuAbout && !SystemMenuExtraItemShown()) {
            c.flags = 0;
            continue;
        }
        c.x = kItemX;
        c.y = itemY;
        itemY += kItemStep;
        c.flags = running || !NeedsGame(id) ? kHittable : 0;
    }
}

void DrawMenu(int x, int y, int alpha, int selection) {
    const int a = DimWindowAlphaBehindFront(alpha, WindowSystemMenu);
    ClearWindowControlsDrawn(WindowSystemMenu);
    DrawWindowFrame(WindowSystemMenu, a);
    for (int id = SystemMenuBody; id <= SystemMenuTitle; ++id) DrawControl(id, a);

    for (int id = SystemMenuLanguage; id <= SystemMenuAbout; ++id) {
        if (id == SystemMenuAbout && !SystemMenuExtraItemShown()) continue;
        const bool enabled = (Control(id).flags & kControlHittable) != 0;
        // The chosen row is kept as id - 1224, 0 meaning none: the language
        // row itself is never drawn pressed.
        const bool chosen = selection != 0 && id - SystemMenuLanguage == selection;
        DrawControlPressed(id, enabled ? a : a / 3, 0, 0, chosen ? 1 : 0);
    }
    const UiControlRecord& logo = Control(SystemMenuLogo);
    DrawControlOffset(SystemMenuLogo, kLogoX - logo.x, kLogoY - logo.y, a);

    std::u16string text;
    if (const GameStateView* gs = CurrentGameState()) {
        for (char ch : gs->ProductName()) text.push_back(char16_t(static_cast<unsigned char>(ch)));
        text.push_back(u' ');
        for (char ch : gs->VersionText()) text.push_back(char16_t(static_cast<unsigned char>(ch)));
    }
    DrawTextAt(FontKindAuto, text, x + kProductX, y + kProductY, AlignCentre, a, kTextColour);
    DrawVeilBehindFront(WindowSystemMenu, alpha);
}

} // namespace
} // namespace kv_system_menu_paint

// The language menu.
namespace kv_language_menu {
namespace {

using kv_system_menu_paint::Control;
using kv_system_menu_paint::kCloseX;
using kv_system_menu_paint::kHelpX;

constexpr int kEntryCount = LanguageLastRow - LanguageFirstRow + 1;
constexpr int kEntryX = 11;
constexpr int kEntryY = 36;
constexpr std::uint8_t kEntryFlags = kControlImageAlways | kControlHittable;

bool Offered(int language) {
    if (language < 0 || language >= int(LanguageOffered.size())) return false;
    return LanguageOffered[std::size_t(language)] != 0 && IsLanguageInstalled(language);
}

// The language menu's layout: a hittable row for each language offered
// (the others are not), and the menu as tall as those rows ask.
void LayOut() {
    int count = 0;
    for (int language = 0; language < kEntryCount; ++language) {
        const bool offered = Offered(language);
        Control(LanguageFirstRow + language).flags = offered ? kEntryFlags : 0;
        if (offered) ++count;
    }
    const int height = kLanguageMenuBaseHeight + kLanguageMenuRowStep * count;
    WindowTable[WindowLanguage].width = kLanguageMenuWidth;
    WindowTable[WindowLanguage].height = height;
    Control(LanguageBody).width = kLanguageMenuWidth;
    Control(LanguageBody).height = height;
    Control(LanguageHelp).x = kHelpX;
    Control(LanguageClose).x = kCloseX;
}

// The rows are those the layout made hittable, stacked from the top.
void Draw(int /*x*/, int /*y*/, int alpha) {
    constexpr int w = WindowLanguage;
    ClearWindowControlsDrawn(w);
    const int a = DimWindowAlphaBehindFront(alpha, w);
    DrawWindowFrame(w, alpha);
    for (int id : {LanguageBody, LanguageHelp, LanguageClose, LanguageTitle}) DrawControl(id, a);
    int row = 0;
    for (int language = 0; language < kEntryCount; ++language) {
        if (Control(LanguageFirstRow + language).flags == 0) continue;
        DrawControlPressed(LanguageFirstRow + language, a, kEntryX, kEntryY + kLanguageMenuRowStep * row,
            language == CurrentLanguage ? 1 : 0);
        ++row;
    }
    DrawVeilBehindFront(w, alpha);
}

} // namespace
} // namespace kv_language_menu

bool IsLanguageOffered(int language) { return kv_language_menu::Offered(language); }

// The menu and the language menu are laid out before they paint. The
// language menu names no guide page: it shows the one last named (the
// menu's).
void CSystemMenuWindow::BeforePaint(int id, int, int) {
    if (id == WindowSystemMenu) {
        GuidePage = kv_system_menu_paint::kGuidePageOfMenu;
        kv_system_menu_paint::LayOutMenu();
    } else {
        kv_language_menu::LayOut();
    }
}

int CSystemMenuWindow::Paint(int id, int x, int y, int alpha, float) {
    if (id == WindowSystemMenu)
        kv_system_menu_paint::DrawMenu(x, y, alpha, selection);
    else
        kv_language_menu::Draw(x, y, alpha);
    DrawGuideOverlay(id);
    return 1;
}
