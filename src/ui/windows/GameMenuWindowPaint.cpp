#include "ui/ControlHits.h"
#include "ui/windows/GameMenuWindow.h"

#include "core/GameInfo.h"
#include "core/GameStateView.h"
#include "core/OptionTable.h"
#include "core/ScenarioTable.h"
#include "platform/os/TextCodec.h"
#include "ui/NewGameList.h"
#include "text/LanguageText.h"
#include "ui/ControlTable.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/GuideOverlay.h"
#include "ui/contents/Panels.h"
#include "ui/contents/TextDraw.h"
#include "ui/contents/UiTextures.h"
#include "ui/contents/ValueFormats.h"
#include "ui/windows/GameMenuWindowQuestions.h"
#include "ui/windows/TitleWindowQuestions.h"

#include <algorithm>
#include <string>

// The file's own names sit in a named namespace: the unity builds compile
// it together with its neighbours.
namespace kv_file_list_paint {
namespace {

constexpr int kFirstScrollPart = FileListScrollTrack + 1;
constexpr float kScrollTrackHeight = 351.0f;
constexpr int kListX = 11;
constexpr int kListY = 36;
constexpr int kThumbnailRight = 139;
constexpr int kGridWidth = 320;
constexpr int kTextX = 143;
constexpr int kCommentLimit = 52;

constexpr std::uint32_t kCardFrame = 0x4B799E;
constexpr std::uint32_t kEmptyCard = 0xADC0CE;
constexpr std::uint32_t kTitleStrip = 0x3A5D76;
constexpr std::uint32_t kTitleText = 0x606068;
constexpr std::uint32_t kLineText = 0x808090;

// One buffer per line, reused every frame.
std::u16string& LineBuffer(int line) {
    static std::u16string lines[3];
    return lines[line];
}

const char16_t* AsText(int line, const std::string& utf8) {
    std::u16string& buffer = LineBuffer(line);
    buffer = os::Utf8ToUtf16(utf8);
    return buffer.c_str();
}

// The shipped scenarios' card texts in the language texts of the file
// list: the title line, the second line and the comment of each scenario
// row, three texts a row from this column on.
constexpr int kFirstScenarioCardText = 10;
constexpr int kCardLines = 3;
// The scenarios' company names, one a row, after the cards' texts.
constexpr int kFirstScenarioCompanyText = kFirstScenarioCardText + kCardLines * kScenarioCount;

// The language's text of the shipped scenario named `gameName` in the given
// column after `first`; null for another game or a text the language lacks.
const char16_t* ScenarioRowText(std::string_view gameName, int first, int perRow, int offset) {
    for (int row = 0; row < kScenarioCount; ++row) {
        if (ScenarioTable[std::size_t(row)].name != gameName) continue;
        const char16_t* own = GetWindowText(WindowFileList, first + perRow * row + offset);
        return own && *own ? own : nullptr;
    }
    return nullptr;
}

// A card's line: the chosen language's text for a shipped scenario, the
// file's own for a text the language lacks and for every other file.
const char16_t* CardText(int line, const FileListEntry& entry, const std::string& fileText) {
    if (const char16_t* own = ShippedScenarioText(*entry.gameName, line)) return own;
    return AsText(line, fileText);
}

} // namespace
} // namespace kv_file_list_paint

const char16_t* ShippedScenarioText(std::string_view gameName, int line) {
    if (line < 0 || line >= kv_file_list_paint::kCardLines) return nullptr;
    return kv_file_list_paint::ScenarioRowText(
        gameName, kv_file_list_paint::kFirstScenarioCardText, kv_file_list_paint::kCardLines, line);
}

const char16_t* ShippedScenarioCompany(std::string_view gameName) {
    return kv_file_list_paint::ScenarioRowText(gameName, kv_file_list_paint::kFirstScenarioCompanyText, 1, 0);
}

FileListView FileListViewAt(int pixelScroll) {
    const int s = std::max(pixelScroll, 0);
    return FileListView{s / kFileListRowHeight, -(s % kFileListRowHeight)};
}

int ClampFileListScroll(int pixelScroll) {
    return std::clamp(pixelScroll, 0, std::max(TheGameMenuWindow().fileListScrollHeight - kFileListVisibleHeight, 0));
}

void CGameMenuWindow::PaintFileList(int x, int y, int alpha) const {
    using namespace kv_file_list_paint;
    UiControlTable[FileListTitle].label = 0;
    UiControlTable[FileListStart].label = 1;
    ClearWindowControlsDrawn(WindowFileList);
    DrawWindowFrame(WindowFileList, alpha);
    for (int id = FileListBody; id <= FileListTitle; ++id) DrawControl(id, alpha);

    UiControlRecord& scroll = UiControlTable[FileListThumb];
    scroll.scrollPos = ClampFileListScroll(scroll.scrollPos);
    const int s = scroll.scrollPos;
    const int trackHeight = std::max(UiControlTable[FileListScrollTrack].height, 1);
    DrawControlScaled(FileListScrollTrack, alpha, 1.0f, kScrollTrackHeight / float(trackHeight));
    for (int id = kFirstScrollPart; id <= FileListThumb; ++id) DrawControl(id, alpha);

    const UiControlRecord& area = UiControlTable[FileListArea];
    DrawGrid16(s, alpha, kFileListVisibleHeight, x + kThumbnailRight, y + kListY, kGridWidth);
    DrawControl(FileListArea, alpha);

    const int listWidth = area.width;
    {
        const SavedViewport kept;
        const int areaX = x + area.x + MainBarSlide(), areaY = y + area.y;
        if (SetViewportClipped(areaX, areaY, area.width, area.height)) {
            const FileListView view = FileListViewAt(s);
            for (int k = 0; k < kFileListCards; ++k) {
                const int t = y + kListY + view.firstCardTop + kFileListRowHeight * k;
                const int e = view.firstEntry + k;
                const FileListEntry& entry = GetNewGameEntry(e);
                if (entry.id < 0) {
                    DrawFillRectScreen(kEmptyCard, alpha, x + kListX, t, x + kThumbnailRight, t + kFileListRowHeight);
                } else {
                    SetClipRect(areaX, areaY, area.width, area.height);
                    DrawControlPressed(
                        FileListFirstCard + k, alpha, 0, -(s % kFileListRowHeight), e == ChosenNewGameEntry() ? 1 : 0);
                    ClearClipRect();
                    DrawNewGameThumbnail(e, x + kListX, t, alpha);
                    DrawFillRectScreen(
                        kTitleStrip, alpha / 10, x + kThumbnailRight + 1, t + 1, x + listWidth + 10, t + 15);
                    DrawTextAt(FontKindPlain, CardText(0, entry, *entry.gameName), x + kTextX, t + 3, AlignLeft, alpha,
                        kTitleText);
                    DrawTextAt(FontKindPlain, CardText(1, entry, *entry.cityName), x + kTextX, t + 19, AlignLeft, alpha,
                        kLineText);
                    DrawTextBox(x + kTextX, CardText(2, entry, *entry.comment), 0, FontKindPlain, alpha, kLineText,
                        t + 35, kCommentLimit);
                    DrawFrameRect(kCardFrame, alpha, x + kListX, t, x + kListX + listWidth, t + kFileListRowHeight);
                }
                DrawFrameRect(kCardFrame, alpha, x + kListX, t, x + kThumbnailRight, t + kFileListRowHeight);
            }
        }
    }
    DrawFrameRect(kCardFrame, alpha, x + kListX, y + kListY, x + kListX + listWidth, y + kListY + area.height);
    DrawControl(FileListStart, alpha);
    DrawGuideOverlay(WindowFileList);
}

// The game menu.
const std::array<int32_t, kGameMenuEntries> GameMenuEntryShown = {0, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1};

// The file's own names sit in a named namespace: the unity builds compile
// it together with its neighbours.
namespace kv_game_menu_paint {
namespace {

constexpr std::array<int, 3> kMenuFrameControls = {GameMenuHelp, GameMenuClose, GameMenuTitle};
constexpr int kOpenEntryCaption = 14;
constexpr int kNewGameCaption = 1;
constexpr int kEndGameCaption = 2;
constexpr int kSpecialState = 6;
constexpr int kEntryHeight = 20;
constexpr int kMenuExtraHeight = 64;
constexpr int kEntryX = 11;
constexpr int kFirstEntryY = 36;
constexpr int kGap = 10;
constexpr int kGuidePageOfMenu = 1;
constexpr std::uint8_t kMenuHittable = kControlImageAlways | kControlHittable;

bool Among(int control, std::initializer_list<int> ids) {
    for (int id : ids)
        if (id == control) return true;
    return false;
}

} // namespace
} // namespace kv_game_menu_paint

bool GameMenuEntryEnabled(int control, bool running, int gameState, bool option87) {
    using namespace kv_game_menu_paint;
    constexpr int first = GameMenuFirstRow, second = GameMenuFirstRow + 1,
                  hiddenRow = GameMenuStill - 1; // shown by no build
    if (!running) return !(control >= GameMenuLeaveGame && control <= GameMenuPrint);
    const bool special = gameState == kSpecialState;
    if (option87) return !(special && Among(control, {second, GameMenuNewGame, GameMenuOpen, GameMenuSave, hiddenRow}));
    if (special) return !Among(control, {first, second, GameMenuNewGame, GameMenuOpen, GameMenuSave, hiddenRow});
    return control != first;
}

namespace kv_game_menu_paint {
namespace {

// The frame state the menu's entries follow (0 without a game).
int FrameState() {
    const GameStateView* gs = CurrentGameState();
    return gs ? gs->FrameState() : 0;
}

// The menu laid out before it paints: its captions, the height its shown
// rows give, and each row's hit flag (shown and enabled) and place; a
// hidden row is not drawn.
void LayOutMenu() {
    UiControlTable[GameMenuNewGame].label = kOpenEntryCaption;
    WindowRecord& w = WindowTable[WindowGameMenu];
    w.page = 0;
    int shown = 0;
    for (int32_t s : GameMenuEntryShown) shown += s != 0 ? 1 : 0;
    w.height = shown * kEntryHeight + kMenuExtraHeight;
    UiControlTable[GameMenuBody].height = w.height;

    const bool running = GameInfo.gameRunning != 0;
    const int state = FrameState();
    const bool option87 = OptionValue(OptionId::GameMenuEntries) != 0;
    UiControlTable[GameMenuFirstRow].label =
        std::int8_t(running && state == kSpecialState ? kEndGameCaption : kNewGameCaption);
    int entryY = kFirstEntryY;
    for (int i = 0; i < kGameMenuEntries; ++i) {
        const int id = GameMenuFirstRow + i;
        UiControlRecord& c = UiControlTable[std::size_t(id)];
        c.flags = GameMenuEntryEnabled(id, running, state, option87) ? kMenuHittable : 0;
        if (GameMenuEntryShown[std::size_t(i)] == 0) {
            c.flags = 0;
            RecordControlDrawn(id, 0);
            continue;
        }
        if (id == GameMenuStill) entryY += kGap;
        c.x = kEntryX;
        c.y = entryY;
        entryY += kEntryHeight;
    }
}

} // namespace
} // namespace kv_game_menu_paint

void CGameMenuWindow::PaintMenu(int alpha) const {
    using namespace kv_game_menu_paint;
    const int a = DimWindowAlphaBehindFront(alpha, WindowGameMenu);
    DrawWindowFrame(WindowGameMenu, a);
    DrawControl(GameMenuBody, a);
    for (int id : kMenuFrameControls) DrawControl(id, a);

    const bool running = GameInfo.gameRunning != 0;
    const int state = FrameState();
    const bool option87 = OptionValue(OptionId::GameMenuEntries) != 0;
    for (int i = 0; i < kGameMenuEntries; ++i) {
        if (GameMenuEntryShown[std::size_t(i)] == 0) continue;
        const int id = GameMenuFirstRow + i;
        const bool enabled = GameMenuEntryEnabled(id, running, state, option87);
        DrawControlPressed(id, enabled ? a : a / 3, 0, 0, selection == i + 1 ? 1 : 0);
    }
    DrawVeilBehindFront(WindowGameMenu, alpha);
    DrawGuideOverlay(WindowGameMenu);
}

// The menu names its guide page and lays out its rows; the file list names
// no page: it shows the one last named.
void CGameMenuWindow::BeforePaint(int id, int, int) {
    if (id != WindowGameMenu) return;
    GuidePage = kv_game_menu_paint::kGuidePageOfMenu;
    kv_game_menu_paint::LayOutMenu();
}
