#pragma once
// The system menu family: the system menu (94) opened from the main bar's
// last button (language, manual, shortcut keys, play list, the maker's
// pages, the top milestone's item), and the language menu (122) opened from
// its first row. They are one family because the language menu is the
// system menu's: its row opens and places it, and the menu's highlighted
// row stays on the language row while the language menu is open. The class
// owns both windows' controls, their descriptors, the painters
// (SystemMenuWindowPaint.cpp), the hit rules and the menu's highlighted row.
//
// The commands of both are the family's answer at the dispatcher's stage
// before the front dialog's (after the game menu's), not OnCommand: a row
// that closes the menu lets the same click go on to the dialog under it, as
// the later answers of that stage see it.
//
// Main thread only.
#include "ui/ControlLayout.h"
#include "ui/WindowTable.h"
#include "ui/windows/WindowClass.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The family's controls, at their ids in the control table.
enum SystemMenuControl : int {
    SystemMenuBody = 1220,
    SystemMenuHelp = 1221,
    SystemMenuClose = 1222,
    SystemMenuTitle = 1223,
    SystemMenuLanguage = 1224, // the highlighted row is id - 1224
    SystemMenuManual = 1225,
    SystemMenuShortcuts = 1226,
    SystemMenuPlaylist = 1227,
    SystemMenuHomePage = 1228,
    SystemMenuUserPage = 1229,
    SystemMenuAbout = 1230,
    SystemMenuLogo = 1231,
    // The language menu.
    LanguageBody = 1232,
    LanguageHelp = 1233,
    LanguageClose = 1234,
    LanguageTitle = 1235,
    LanguageFirstRow = 1236, // the language is id - 1236
    LanguageLastRow = 1245,
};

class CSystemMenuWindow final : public CWindowClass {
public:
    // Sizes the menu or the language menu, places the menu's rows and sets
    // both menus' rows' hit flags.
    void BeforePaint(int id, int x, int y) override;
    int Paint(int id, int x, int y, int alpha, float scale) override;
    // The menu's or the language menu's command while it is the front
    // dialog.
    void OnStageCommand(CommandStage stage, CWindowLayer* layer, int& command) override;
    [[nodiscard]] WindowHitRules HitRules() const override;
    void ResetState() override { selection = 0; }

    // The menu's highlighted row (row id - 1224; 0 none). Closing the
    // shortcut editor or the play list clears it.
    std::int32_t selection = 0;
};

// The layer's system menu object.
CSystemMenuWindow& TheSystemMenuWindow();

// The cash milestone at which the system menu's extra item shows (the
// About row).
inline constexpr std::int64_t kTopCashMilestone = 1'000'000'000'000;
bool SystemMenuExtraItemShown();

// The language menu: one button per language the player can choose, the
// current one pressed. A language is offered when this build offers it and
// its language text file is installed (else choosing it would fall back to
// the Japanese texts without a word).
inline constexpr int kLanguageMenuWidth = 223;
inline constexpr int kLanguageMenuBaseHeight = 56;
inline constexpr int kLanguageMenuRowStep = 20;
// The languages this build offers: all nine.
inline constexpr std::array<std::uint8_t, 9> LanguageOffered = {1, 1, 1, 1, 1, 1, 1, 1, 1};
// Whether the language shows in the menu.
bool IsLanguageOffered(int language);

namespace system_menu_layout {
inline constexpr int kRowWidth = 201;
inline constexpr int kMenuRows = SystemMenuAbout - SystemMenuLanguage + 1;
inline constexpr int kLanguageRows = LanguageLastRow - LanguageFirstRow + 1;

constexpr std::array<ControlDescriptor, 2 + kMenuRows> BuildMenuControls() {
    std::array<ControlDescriptor, 2 + kMenuRows> d{};
    std::size_t n = 0;
    d[n++] = {
        .shape = ControlShape::Dialog, .id = SystemMenuBody, .owner = WindowSystemMenu, .width = 223, .height = 258};
    // The rows are placed before each paint.
    for (int k = 0; k < kMenuRows; ++k)
        d[n++] = {.shape = ControlShape::Button,
            .id = SystemMenuLanguage + k,
            .owner = WindowSystemMenu,
            .width = kRowWidth,
            .label = 1 + k};
    d[n++] = {.shape = ControlShape::Image,
        .id = SystemMenuLogo,
        .owner = WindowSystemMenu,
        .width = 146,
        .height = 43,
        .image = 179};
    if (n != d.size()) throw "the system menu's descriptor count is off";
    return d;
}

// The language menu: its layout before each paint makes it 223 wide and as
// tall as its rows ask.
constexpr std::array<ControlDescriptor, 1 + kLanguageRows> BuildLanguageControls() {
    std::array<ControlDescriptor, 1 + kLanguageRows> d{};
    d[0] = {.shape = ControlShape::Dialog, .id = LanguageBody, .owner = WindowLanguage, .width = 223, .height = 258};
    for (int k = 0; k < kLanguageRows; ++k)
        d[std::size_t(1 + k)] = {.shape = ControlShape::Button,
            .id = LanguageFirstRow + k,
            .owner = WindowLanguage,
            .width = kRowWidth,
            .label = 1 + k};
    return d;
}
} // namespace system_menu_layout

inline constexpr auto kSystemMenuControls = system_menu_layout::BuildMenuControls();
inline constexpr auto kLanguageMenuControls = system_menu_layout::BuildLanguageControls();
