/*
 * Sizes and draws the language menu anew on each call. The draw first asks which languages are
 * offered, derives the height of the window and its background from their number, then draws the
 * frame, the fixed controls and the offered entries one below the other. The control table carries
 * the outcome: an offered entry gets its hittable flag back, another one gets flags 0. The public
 * functions only forward to the namespace.
 */
#include "ui/contents/LanguageMenu.h"

#include "text/LanguageText.h"
#include "ui/ControlTable.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/Panels.h"
#include "ui/windows/SystemMenuWindow.h"

namespace kv_language_menu {

constexpr int kBackground = LanguageBody;
constexpr int kHelp = LanguageHelp;
constexpr int kClose = LanguageClose;
constexpr int kTitle = LanguageTitle;
constexpr int kFirstEntry = LanguageFirstRow;
constexpr int kEntryCount = LanguageLastRow - LanguageFirstRow + 1;
constexpr int kHelpX = 166;
constexpr int kCloseX = 188;
constexpr int kEntryX = 11;
constexpr int kEntryY = 36;
constexpr std::uint8_t kEntryFlags = kControlImageAlways | kControlHittable;

static UiControlRecord& Control(int id) { return UiControlTable[std::size_t(id)]; }

// The range test comes first because it guards the index into LanguageOffered; a number outside
// the array counts as not offered.
static bool Offered(int language) {
    if (language < 0 || language >= int(LanguageOffered.size())) return false;
    return LanguageOffered[std::size_t(language)] != 0 && IsLanguageInstalled(language);
}

static void Draw(int /*x*/, int /*y*/, int alpha) {
    constexpr int w = WindowLanguage;
    bool offered[kEntryCount]{};
    int count = 0;
    // The offers are gathered before anything is drawn because the frame needs the final height:
    // nine offered languages give 56 + 20 × 9 = 236.
    for (int language = 0; language < kEntryCount; ++language) {
        offered[language] = Offered(language);
        if (offered[language]) ++count;
    }
    const int height = kLanguageMenuBaseHeight + kLanguageMenuRowStep * count;
    WindowTable[w].width = kLanguageMenuWidth;
    WindowTable[w].height = height;
    Control(kBackground).width = kLanguageMenuWidth;
    Control(kBackground).height = height;
    Control(kHelp).x = kHelpX;
    Control(kClose).x = kCloseX;

    ClearWindowControlsDrawn(w);
    const int a = DimWindowAlphaBehindFront(alpha, w);
    DrawWindowFrame(w, alpha);
    for (int id : {kBackground, kHelp, kClose, kTitle}) DrawControl(id, a);
    // Rows count only the offered entries, so a language left out leaves no gap: without language
    // 2, language 3 moves up to row 2 at y 36 + 20 × 2 = 76.
    int row = 0;
    for (int language = 0; language < kEntryCount; ++language) {
        UiControlRecord& entry = Control(kFirstEntry + language);
        if (!offered[language]) {
            entry.flags = 0;
            continue;
        }
        entry.flags = kEntryFlags;
        DrawControlPressed(kFirstEntry + language, a, kEntryX, kEntryY + kLanguageMenuRowStep * row,
            language == CurrentLanguage ? 1 : 0);
        ++row;
    }
    DrawVeilBehindFront(w, alpha);
}

} // namespace kv_language_menu

bool IsLanguageOffered(int language) { return kv_language_menu::Offered(language); }
void DrawLanguageMenu(int x, int y, int alpha) { kv_language_menu::Draw(x, y, alpha); }
