#pragma once
// The main bar family: the main bar (window 1), the strip of menu buttons
// that open the dialogs 83 to 94, the cash field with the option toggles,
// the date, clock and speed panel, and the keys that step the levels. The
// class owns the bar's control ids and descriptors, the painter's entry, the
// open effect (the bar's sound) and its hit rules. The bar is never the front dialog: its buttons and keys
// answer whatever window is in front, at the dispatcher's global and wheel
// stages, and the two level pop-ups its right presses open close on any
// other command that goes on past the front dialog. The train tags over the
// bar are the train windows' (ui/windows/TrainWindows.h); the level pop-ups'
// own rows are their family's (ui/windows/LevelPopups.h).
//
// Main thread only.
#include "sim/GameSpeed.h"
#include "ui/ControlLayout.h"
#include "ui/WindowTable.h"
#include "ui/windows/WindowClass.h"

#include <array>
#include <cstddef>

// The bar's controls, at their ids in the control table (shortcut, item,
// guide and layout data refer to them by these numbers).
enum MainBarControl : int {
    MainBarStrip = 2, // the strip under the bar
    MainBarSurface = kControlMapSurface,
    MainBarFirstUndrawnHit = 64, // 64 to 163: hit areas that nothing draws, so never hit
    MainBarLastUndrawnHit = 163,
    MainBarGuide = 164,
    MainBarGameMenuButton = 165, // 165 to 176: the strip's buttons, window = id - 82
    MainBarCompanyButton = 170,
    MainBarTrainListButton = 171,
    MainBarFirstDialogButton = 172, // 172 to 176 toggle the dialogs 90 to 94
    MainBarLastDialogButton = 176,
    MainBarCashField = 177,
    MainBarPauseClock = 178,
    MainBarSpeedSlider = kControlSpeedSlider,
    MainBarMorning = 180, // and the afternoon, 181: the clock's halves of the day
    MainBarAfternoon = 181,
    MainBarFirstRowButton = 182, // 182 to 188: option rows, see the family's file
    MainBarLastToggle = 187,     // 182 to 187: the option toggles
    MainBarFirstKey = 188,       // 188 to 193: keys with no picture
    MainBarHeightDisplayButton = 184,
    MainBarCutAwayButton = 185,
    MainBarViewDirectionButton = 189,
    MainBarHeightUp = 190,
    MainBarHeightDown = 191,
    MainBarCutAwayUp = 192,
    MainBarCutAwayDown = 193,
    MainBarToolLevel = 194,
};

class CMainBarWindow final : public CWindowClass {
public:
    void BeforePaint(int id, int x, int y) override;
    bool AfterPaint(int id) override;
    int Paint(int id, int x, int y, int alpha, float scale) override;
    void OnOpen(CWindowLayer* layer, int id) override;
    void OnStageCommand(CommandStage stage, CWindowLayer* layer, int& command) override;
    [[nodiscard]] WindowHitRules HitRules() const override;
};

// The layer's main bar object.
CMainBarWindow& TheMainBarWindow();

// The bar's pause command: the capture's clock hold goes first, then the
// pause flag toggles unless the open windows hold the pause. Ignored while
// a banner or the title window is open.
void PauseCommand();

// The family's control descriptors, in the control table's order.
namespace main_bar_layout {
using enum ControlShape;
inline constexpr int kTrainTags = WindowLastTrain - WindowFirstTrain + 1; // one a train slot
inline constexpr int kStripButtons = MainBarLastDialogButton - MainBarGameMenuButton + 1;
inline constexpr int kToggles = MainBarLastToggle - MainBarFirstRowButton + 1;
inline constexpr int kKeys = MainBarToolLevel - MainBarFirstKey; // up to the tool level key
inline constexpr int kDayHalves = MainBarAfternoon - MainBarMorning + 1;
inline constexpr int kMorningImage = 26; // and the afternoon's after it
inline constexpr int kPauseCommand = 13;
inline constexpr int kToolLevelCommand = 50;
inline constexpr std::size_t kDescriptorCount = 9 + kStripButtons + kDayHalves + kToggles + kKeys;

constexpr std::array<ControlDescriptor, kDescriptorCount> BuildControls() {
    constexpr int w = WindowMainBar;
    // The strip's buttons: picture, face under the pointer and when pressed,
    // command (0: none).
    constexpr int images[kStripButtons] = {2, 10, 11, 12, 12, 3, 4, 5, 6, 7, 8, 9};
    constexpr int faces[kStripButtons] = {13, 21, 22, 23, 23, 14, 15, 16, 17, 18, 19, 20};
    constexpr int commands[kStripButtons] = {1, 51, 52, 0, 53, 2, 3, 4, 5, 6, 7, 8};
    constexpr int toggleCommands[kToggles] = {9, 11, 16, 19, 22, 23};
    constexpr int keyCommands[kKeys] = {24, 25, 17, 18, 20, 21};
    std::array<ControlDescriptor, kDescriptorCount> d{};
    std::size_t n = 0;
    d[n++] = {.shape = Image, .id = MainBarStrip, .owner = w, .y = 48, .width = 256, .height = 8};
    d[n++] = {.shape = Body, .id = MainBarSurface, .owner = w};
    d[n++] = {.shape = HitGroup, .id = kControlFirstTrainTag, .owner = w, .count = kTrainTags};
    d[n++] = {.shape = HitGroup,
        .id = MainBarFirstUndrawnHit,
        .owner = w,
        .count = MainBarLastUndrawnHit - MainBarFirstUndrawnHit + 1,
        .onRelease = true};
    d[n++] = {.shape = FramePicture,
        .id = MainBarGuide,
        .owner = w,
        .width = 150,
        .height = 48,
        .image = 1,
        .shortcut = kCommandHelp};
    for (int k = 0; k < kStripButtons; ++k)
        d[n++] = {.shape = FramePicture,
            .id = MainBarGameMenuButton + k,
            .owner = w,
            .width = 246,
            .height = 48,
            .image = images[k],
            .hoverImage = faces[k],
            .pressImage = faces[k],
            .shortcut = commands[k],
            .keyFlags = kKeyGlobal};
    d[n++] = {.shape = GlobalKey, .id = MainBarCashField, .owner = w, .width = 256, .height = 48, .frame = true};
    d[n++] = {.shape = FramePicture,
        .id = MainBarPauseClock,
        .owner = w,
        .width = 177,
        .height = 48,
        .image = 24,
        .shortcut = kPauseCommand,
        .keyFlags = kKeyGlobal};
    d[n++] = {.shape = FramePicture,
        .id = MainBarSpeedSlider,
        .owner = w,
        .x = kStartSpeedSetting,
        .width = 20,
        .height = 12,
        .image = 25};
    for (int k = 0; k < kDayHalves; ++k)
        d[n++] = {.shape = Image,
            .id = MainBarMorning + k,
            .owner = w,
            .width = 32,
            .height = 32,
            .image = kMorningImage + k,
            .frame = true};
    for (int k = 0; k < kToggles; ++k)
        d[n++] = {.shape = FramePicture,
            .id = MainBarFirstRowButton + k,
            .owner = w,
            .width = 37,
            .height = 32,
            .image = 34 + k,
            .hoverImage = 40 + k,
            .pressImage = 28 + k,
            .shortcut = toggleCommands[k],
            .keyFlags = kKeyGlobal};
    for (int k = 0; k < kKeys; ++k)
        d[n++] = {.shape = GlobalKey, .id = MainBarFirstKey + k, .owner = w, .shortcut = keyCommands[k], .frame = true};
    d[n++] = {.shape = GlobalKey, .id = MainBarToolLevel, .owner = w, .shortcut = kToolLevelCommand};
    if (n != d.size()) throw "the main bar's descriptor count is off";
    return d;
}
} // namespace main_bar_layout

inline constexpr std::array<ControlDescriptor, main_bar_layout::kDescriptorCount> kMainBarControls =
    main_bar_layout::BuildControls();
