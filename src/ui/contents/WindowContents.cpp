#include "ui/ControlHits.h"
#include "ui/contents/WindowContents.h"

#include "core/OptionTable.h"
#include "text/LanguageText.h"
#include "ui/ControlTable.h"
#include "ui/WindowClassTable.h"
#include "ui/WindowTable.h"
#include "ui/contents/ControlDraw.h"
#include "ui/contents/ValueFormats.h"

#include <algorithm>
#include <cstdint>

int DrawWindowContents(int id, int x, int y, int alpha, float scale) {
    CurrentLanguage = OptionLevel(OptionId::Language);
    DigitGroupSize = OptionLevel(OptionId::DigitGrouping);
    if (!IsWindowId(id)) return 1;
    CWindowClass& family = WindowObject(id);
    family.BeforePaint(id, x, y);
    int painted = 1;
    {
        // The hit records the painter's drawers make wait on the sheet and
        // go to the control table when it returns.
        const ControlHitSheet hits;
        painted = family.Paint(id, x, y, alpha, scale);
    }
    FollowGuideTrainWindow(id);
    return family.AfterPaint(id) ? painted : 0;
}
