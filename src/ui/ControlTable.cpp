#include "ui/ControlTable.h"

#include <algorithm>

#include "core/MoneyMath.h"
#include "text/LanguageText.h"
#include "ui/ControlHits.h"
#include "ui/WindowTable.h"

namespace {

// A frame control of a dialog is hit inside its drawn frame.
constexpr int kInsetLeft = 5;
constexpr int kInsetTop = 3;
constexpr int kInsetRight = 5;
constexpr int kInsetBottom = 7;
constexpr int kInsetFirstWindow = WindowGameMenu;
constexpr int kInsetLastWindow = WindowNotice;

bool IsControlId(int id) { return id >= 0 && id < kControlCount; }

} // namespace

const char16_t* GetControlLabelText(int id) {
    if (!IsControlId(id)) return u"";
    const UiControlRecord& c = UiControlTable[std::size_t(id)];
    if (c.label < 0) return u"";
    return GetWindowText(c.owner, c.label);
}

ControlDrawRect RecordControlScreenRect(int id, int originX, int originY, int dx, int dy, const ControlClip& clip) {
    ControlDrawRect r;
    if (!IsControlId(id)) return r;
    bool clippedAway = false;
    const UiControlRecord& c = UiControlTable[std::size_t(id)];
    r.slide = c.owner == WindowMainBar ? 0 : WindowTable[WindowMainBar].slideX;
    // Wide sums narrowed once: far-off positions cannot overflow.
    const std::int64_t left = std::int64_t(r.slide) + originX + dx;
    const std::int64_t top = std::int64_t(originY) + dy;
    r.left = money::ClampToInt32(left);
    r.top = money::ClampToInt32(top);
    r.right = money::ClampToInt32(left + c.width - 1);
    r.bottom = money::ClampToInt32(top + c.height - 1);
    if ((c.flags & (kControlHittable | kControlRecorded)) != 0) {
        if (clip.width != 0) {
            r.left = std::max(r.left, clip.x);
            r.right = std::min(r.right, clip.x + clip.width - 1);
            r.top = std::max(r.top, clip.y);
            r.bottom = std::min(r.bottom, clip.y + clip.height - 1);
            if (r.top > r.bottom || r.left > r.right) {
                r.left = r.top = r.right = r.bottom = 0;
                clippedAway = true;
            }
        }
        std::int64_t storedLeft = r.left, storedTop = r.top, storedRight = r.right, storedBottom = r.bottom;
        // A control clipped away keeps the empty rectangle: insetting or
        // widening it would make it hittable near the client's corner.
        if (!clippedAway) {
            if (c.owner >= kInsetFirstWindow && c.owner <= kInsetLastWindow && c.kind == kControlFrame) {
                storedLeft += kInsetLeft;
                storedTop += kInsetTop;
                storedRight -= kInsetRight;
                storedBottom -= kInsetBottom;
            }
            if (c.style == StyleKeyRow) storedRight += kKeyRowValueWidth;
            if (c.style == StyleCheckBox) storedRight = storedLeft + kCheckBoxHitWidth;
        }
        RecordControlHitRect(id, money::ClampToInt32(storedLeft), money::ClampToInt32(storedTop),
            money::ClampToInt32(storedRight), money::ClampToInt32(storedBottom));
    }
    // A control clipped away is not drawn: its empty rectangle would match
    // the client's top-left pixel in the hit test.
    RecordControlDrawn(id, clippedAway ? 0 : 1);
    r.drawn = !clippedAway;
    return r;
}
