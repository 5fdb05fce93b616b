/*
 * Draws the scrolling column of new-game cards and chooses the texts on them. DrawFileList clamps
 * the scroll position held in the control table, turns it into a first entry and a card offset,
 * and draws the cards inside a viewport limited to the list area. Each card line comes from the
 * language texts when the game's name matches a scenario row, and otherwise from the file's UTF-8
 * string, converted into a shared buffer.
 */
#include "ui/contents/FileList.h"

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
#include "ui/windows/GameMenuWindow.h"
#include "ui/windows/TitleWindow.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kFirstFrameControl = FileListBody;
constexpr int kLastFrameControl = FileListTitle;
constexpr int kTitleControl = FileListTitle;
constexpr int kScrollTrack = FileListScrollTrack;
constexpr int kFirstScrollPart = FileListScrollTrack + 1;
constexpr int kListArea = FileListArea;
constexpr int kFirstCard = FileListFirstCard;
constexpr int kStartButton = FileListStart;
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
    // The text index is first + perRow * row + offset: the second line of row 2 is 10 + 3 * 2 + 1
    // = 17. An empty text counts as lacking, and the search ends at the first row whose name
    // matches.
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

const char16_t* ShippedScenarioText(std::string_view gameName, int line) {
    if (line < 0 || line >= kCardLines) return nullptr;
    return ScenarioRowText(gameName, kFirstScenarioCardText, kCardLines, line);
}

const char16_t* ShippedScenarioCompany(std::string_view gameName) {
    return ScenarioRowText(gameName, kFirstScenarioCompanyText, 1, 0);
}

FileListView FileListViewAt(int pixelScroll) {
    // With 128-pixel rows a scroll of 300 gives entry 2 and a top of -44: two whole cards are
    // passed and 44 pixels of the third are hidden. Negative scrolls count as 0, which keeps the
    // entry index from going below 0.
    const int s = std::max(pixelScroll, 0);
    return FileListView{s / kFileListRowHeight, -(s % kFileListRowHeight)};
}

int ClampFileListScroll(int pixelScroll) {
    // A list 640 pixels high scrolls to 256 at most; one no higher than the visible 384 stays at
    // 0.
    return std::clamp(pixelScroll, 0, std::max(TheGameMenuWindow().fileListScrollHeight - kFileListVisibleHeight, 0));
}

void DrawFileList(int x, int y, int alpha) {
    UiControlTable[kTitleControl].label = 0;
    UiControlTable[kStartButton].label = 1;
    // This has to come before the draws below, or it would wipe the marks of controls just drawn.
    ClearWindowControlsDrawn(WindowFileList);
    DrawWindowFrame(WindowFileList, alpha);
    for (int id = kFirstFrameControl; id <= kLastFrameControl; ++id) DrawControl(id, alpha);

    UiControlRecord& scroll = UiControlTable[kFileListScrollControl];
    // The clamped value is written back before the scroll parts are drawn, so the thumb, the grid
    // and the cards all work from the same position even after the list has become shorter.
    scroll.scrollPos = ClampFileListScroll(scroll.scrollPos);
    const int s = scroll.scrollPos;
    // The minimum of 1 keeps the scale below from dividing by zero.
    const int trackHeight = std::max(UiControlTable[kScrollTrack].height, 1);
    DrawControlScaled(kScrollTrack, alpha, 1.0f, kScrollTrackHeight / float(trackHeight));
    for (int id = kFirstScrollPart; id <= kFileListScrollControl; ++id) DrawControl(id, alpha);

    const UiControlRecord& area = UiControlTable[kListArea];
    DrawGrid16(s, alpha, kFileListVisibleHeight, x + kThumbnailRight, y + kListY, kGridWidth);
    DrawControl(kListArea, alpha);

    const int listWidth = area.width;
    {
        // This object lives just for the block, so the outer frame and the start button are drawn
        // after its destructor has run.
        const SavedViewport kept;
        const int areaX = x + area.x + MainBarSlide(), areaY = y + area.y;
        if (SetViewportClipped(areaX, areaY, area.width, area.height)) {
            const FileListView view = FileListViewAt(s);
            // Three 128-pixel cards fill the 384 visible pixels; the fourth covers the strip that
            // opens at the bottom when the scroll is not a multiple of the row height.
            for (int k = 0; k < kFileListCards; ++k) {
                const int t = y + kListY + view.firstCardTop + kFileListRowHeight * k;
                const int e = view.firstEntry + k;
                const FileListEntry& entry = GetNewGameEntry(e);
                // The index can run past the last file, and a negative id marks such a card as
                // empty. It gets a plain fill and the thumbnail outline below, but no control,
                // text or outer frame.
                if (entry.id < 0) {
                    DrawFillRectScreen(kEmptyCard, alpha, x + kListX, t, x + kThumbnailRight, t + kFileListRowHeight);
                } else {
                    SetClipRect(areaX, areaY, area.width, area.height);
                    // The control is shifted by the same part-row offset as the rest of the card.
                    // Its pressed state compares the entry index, not the card number, so the mark
                    // stays with its file while the list scrolls.
                    DrawControlPressed(kFirstCard + k, alpha, 0, -(s % kFileListRowHeight),
                        e == TheTitleWindow().chosenNewGameEntry ? 1 : 0);
                    ClearClipRect();
                    DrawNewGameThumbnail(e, x + kListX, t, alpha);
                    // The strip is a faint tint: an alpha of 255 becomes 25.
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
    DrawControl(kStartButton, alpha);
    // The guide is drawn last so that its markers lie over the cards.
    DrawGuideOverlay(WindowFileList);
}
