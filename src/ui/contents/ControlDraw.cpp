/*
 * Draws controls from their records in UiControlTable and, while doing so, records the screen
 * rectangles that later tell which control the cursor hits. The plain calls add the window's
 * animated origin to the control's place and end in DrawLookAt, which clips, paints the style's
 * fills, then the picture, then frames and captions. The pressed and highlighted variants send a
 * changed copy of the record the same way, so the table keeps its state. The scaled, zoomed and
 * rotated calls draw just the picture and leave out the style's decoration. HoverColour and
 * PressedColour are shared and are set anew for the length of one DrawLookAt call.
 */
#include "ui/contents/ControlDraw.h"

#include "gfx/TextRenderer.h"
#include "gfx/UiPictures.h"
#include "ui/ControlHits.h"
#include "ui/ControlTable.h"
#include "ui/WindowLayer.h"
#include "ui/WindowTable.h"
#include "ui/contents/Draw2D.h"
#include "ui/contents/TextDraw.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// clang-format off
const std::array<std::array<std::uint32_t, kFrameStyleColourCount>, kFrameStyleCount> FrameStyleColours = {{
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0x004177, 0x3776AB, 0x236195, 0x3776AB, 0x4F7CA1, 0xBDCEDC, 0x4F7390, 0x5089B9, 0x004177, 0x316B9D, 0xA3B5C4},
    {0x005C58, 0x41958F, 0x237E79, 0x41958F, 0x4F8E8C, 0xBDD5D4, 0x4C7E7C, 0x49A09E, 0x005C58, 0x1C8280, 0xA4BDBC},
    {0x305C2B, 0x689763, 0x4D7E47, 0x689763, 0x708E6D, 0xC9D5C8, 0x6A8268, 0x709A6A, 0x305C2B, 0x4C7F46, 0xB1BDB0},
    {0x515E29, 0x869658, 0x707F42, 0x869658, 0x87906B, 0xD2D5C8, 0x7D8467, 0x8F9F68, 0x515E29, 0x738445, 0xBABDB0},
    {0x524D2D, 0x89825C, 0x706944, 0x89825C, 0x88846E, 0xD2D1C9, 0x7C7968, 0x94906D, 0x524D2D, 0x78744B, 0xBBB9B0},
    {0x523A26, 0x876D5B, 0x715947, 0x876D5B, 0x887769, 0xD2CCC7, 0x7C6F64, 0x947D6B, 0x523A26, 0x785D47, 0xBBB3AF},
    {0x572A4D, 0x8B6483, 0x744C6B, 0x8B6483, 0x8B6C84, 0xD4C8D1, 0x7F6779, 0x976D8E, 0x572A4D, 0x7C4A71, 0xBCB0B9},
    {0x432F67, 0x746494, 0x614F82, 0x746494, 0x7D6F96, 0xCEC9D8, 0x766B8A, 0x7F6EA0, 0x432F67, 0x614B88, 0xB6B1C0},
    {0x3E5970, 0x71879A, 0x5C758B, 0x71879A, 0x7A8C9C, 0xCDD4DA, 0x768591, 0x748FA4, 0x3E5970, 0x56748F, 0xB5BDC3},
    {0x677A89, 0x909EAB, 0x7F909F, 0x909EAB, 0x96A3AE, 0xD8DDE0, 0x939DA5, 0x8B9DAB, 0x677A89, 0x758C9B, 0xC1C7CA},
    {0xB9861E, 0xDAAD55, 0xCE9C3A, 0xDAAD55, 0xCFAB64, 0xEDE0C5, 0xBDA068, 0xE0AF4D, 0xB9861E, 0xD09931, 0xD7C9AD},
}};
// clang-format on

namespace {

constexpr std::uint32_t kDefaultHover = kSessionHoverColour;
constexpr std::uint32_t kDefaultPressed = kSessionPressedColour;
constexpr std::uint32_t kBlueHover = 0xE9F3FF;
constexpr std::uint32_t kBluePressed = 0xB2D4FF;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kFieldFrame = 0x4B799E;
constexpr std::uint32_t kFieldFill = 0xCAE3F4;
constexpr std::uint32_t kDarkText = 0x101820;
constexpr std::uint32_t kLightText = 0xE8F0FF;
constexpr int kHighlightAlpha = 128;
constexpr int kFilledButtonHighlightAlpha = 144;
constexpr int kTabCaptionIndent = 18;
constexpr int kCaptionIndent = kCaptionLeftInset;
constexpr int kStateHover = 1;
constexpr int kStatePressed = 2;
// These four are column numbers in a row of FrameStyleColours, to be passed to FrameStyleColour;
// they are not colours themselves.
constexpr int kTabSelectedColour = 2;
constexpr int kTabHoverColour = 1;
constexpr int kTabDividerColour = 3;
constexpr int kFieldFrameColour = 10;

// The train windows and the listed ones take the blue highlight, but HighlightScope grants it only
// while the timetable template window is open.
bool BlueHighlightOwner(int owner) {
    constexpr int kBlueOwners[] = {WindowStationInfo, WindowReserved70, WindowReserved72, WindowPointsTool,
        WindowStationTool, WindowTimetableTemplate, WindowReserved117, WindowReserved118};
    return (owner >= WindowFirstTrain && owner <= WindowLastTrain) ||
        std::find(std::begin(kBlueOwners), std::end(kBlueOwners), owner) != std::end(kBlueOwners);
}

// Picture numbers 0 and 1 mean no picture unless the control's flag asks for it anyway. In the
// hover and press fields 1 stands for a colour fill, see HighlightFill.
bool DrawsPicture(const UiControlRecord& c, int picture) { return (c.flags & kControlImageAlways) != 0 || picture > 1; }

// Puts the highlight colours back when the call ends.
class HighlightScope {
public:
    // The initialisers save both colours before the body overwrites them; the destructor then
    // restores them on every way out of the drawing, early returns included.
    explicit HighlightScope(int owner) : hover_(HoverColour), pressed_(PressedColour) {
        const bool blue = BlueHighlightOwner(owner) && IsWindowOpen(WindowTimetableTemplate) != 0;
        HoverColour = blue ? kBlueHover : kDefaultHover;
        PressedColour = blue ? kBluePressed : kDefaultPressed;
    }
    ~HighlightScope() {
        HoverColour = hover_;
        PressedColour = pressed_;
    }
    // A copy would put the colours back a second time, at its own end.
    HighlightScope(const HighlightScope&) = delete;
    HighlightScope& operator=(const HighlightScope&) = delete;

private:
    std::uint32_t hover_, pressed_;
};

// The hover or pressed fill of a control whose highlight is the style's.
void HighlightFill(const UiControlRecord& c, int alpha, int x0, int y0, int x1, int y1, bool hoverOnly = false) {
    // A value of 1 asks for the colour fill, while 2 and above name a picture that DrawLookAt
    // swaps in, and 0 does neither. Hover and press are looked up separately, so a control may
    // have just one of them.
    if (c.state == kStateHover && c.hoverImage == 1)
        DrawFillRect(HoverColour, float(x0), float(y0), float(x1), float(y1), alpha);
    else if (!hoverOnly && c.state == kStatePressed && c.pressImage == 1)
        DrawFillRect(PressedColour, float(x0), float(y0), float(x1), float(y1), alpha);
}

void Caption(int id, int x, int y, int flags, int alpha, std::uint32_t colour) {
    const UiControlRecord& c = UiControlTable[size_t(id)];
    // A negative label means the control has no caption.
    if (c.label < 0) return;
    DrawTextAtPixel(FontKindAuto, GetControlLabelText(id), x, y, flags, alpha, colour);
}

void FillBox(std::uint32_t colour, int alpha, int x0, int y0, int x1, int y1) {
    DrawFillRect(colour, float(x0), float(y0), float(x1), float(y1), alpha);
}

// The slide is the window's current animation offset, so controls travel with their window. For an
// id that is no window the origin is 0, 0, and the control's own position then counts from the
// screen's corner.
void AnimatedOrigin(int window, int& x, int& y) {
    if (!IsWindowId(window)) {
        x = y = 0;
        return;
    }
    const WindowRecord& w = WindowTable[size_t(window)];
    x = w.x + w.slideX;
    y = w.y + w.slideY;
}

bool IsControl(int id) { return id >= 0 && id < kControlCount; }

// Records a rectangle computed in floats, each edge truncated towards zero
// and the edges then moved in by the inset.
void RecordTruncated(
    int id, float left, float top, float right, float bottom, int insetX = 0, int insetTop = 0, int insetBottom = 0) {
    RecordControlHitRect(id, std::int32_t(std::trunc(left)) + insetX, std::int32_t(std::trunc(top)) + insetTop,
        std::int32_t(std::trunc(right)) - insetX, std::int32_t(std::trunc(bottom)) - insetBottom);
}

// Applied to pictures that are scaled or mirrored, after PlaceQuad has set the corners. It changes
// the picture's shared quad, so the quad has to be placed again before its next use.
void ShiftHalfPixel(TexturedQuad& quad) {
    for (ScreenVertex& v : quad) {
        v.x -= kHalfPixel;
        v.y -= kHalfPixel;
    }
}

} // namespace

std::uint32_t HoverColour = kDefaultHover;
std::uint32_t PressedColour = kDefaultPressed;

// An unknown window, colour or frame style gives 0, which is black, instead of reading outside the
// tables. Row 0 of the table is black throughout as well.
std::uint32_t FrameStyleColour(int window, int colour) {
    if (!IsWindowId(window) || colour < 0 || colour >= kFrameStyleColourCount) return 0;
    const int style = WindowTable[size_t(window)].frameStyle;
    if (style < 0 || style >= kFrameStyleCount) return 0;
    return FrameStyleColours[size_t(style)][size_t(colour)];
}

// Draws control id with the look c (the table's record, or a copy with
// another state or highlight) at the place DrawControlAt takes.
static void DrawLookAt(int id, const UiControlRecord& c, int baseX, int baseY, int offsetX, int offsetY, int alpha) {
    // This must live until the end of the function, since the fills before and after the picture
    // both read the shared colours.
    const HighlightScope highlights(c.owner);
    LoadUiPicture(c.image);
    // The hit rectangle is recorded under id even when c is a changed copy. The corners that come
    // back are already cut to PanelClipRect, so what can be hit matches what is shown.
    const ControlDrawRect r = RecordControlScreenRect(id, baseX, baseY, offsetX, offsetY, PanelClipRect);
    // A control clipped away is recorded as not drawn and shows nothing:
    // its clipped corners would stretch its picture from the screen's
    // corner.
    if (!r.drawn) return;
    // The place before clipping is kept because the picture's far corner is measured from it.
    const int unclippedLeft = r.slide + baseX + offsetX;
    const int unclippedTop = baseY + offsetY;
    const int pictureWidth = UiPictureTable[c.image].width;
    const int pictureHeight = UiPictureTable[c.image].height;
    // X(v): the slide taken out and the main bar's put in, which adds it for
    // the main bar's own controls.
    const int shift = MainBarSlide() - r.slide;
    const int left = r.left + shift, right = r.right + shift, top = r.top, bottom = r.bottom;
    const int middle = top + (bottom - top) / 2;
    const int owner = c.owner;

    // This switch paints what lies under the picture; the second one, after the picture, paints
    // over it. Tabs and titles are finished here, as they take no picture.
    switch (c.style) {
    case StyleCheckBox:
    case StyleButton:
        FillBox(kWhite, alpha, left + 1, top + 1, right - 1, bottom - 1);
        HighlightFill(c, kHighlightAlpha, left + 1, top + 1, right - 1, bottom - 1);
        break;
    case StyleHighlight: HighlightFill(c, kHighlightAlpha, left + 1, top + 1, right - 1, bottom - 1); break;
    case StyleTab:
        // A tab's label does double duty: it selects the caption and is also the page number the
        // tab stands for.
        if (IsWindowId(owner) && WindowTable[owner].page == c.label)
            FillBox(FrameStyleColour(owner, kTabSelectedColour), alpha, left, top + 1, right - 1, bottom - 1);
        // Painted after the selected fill, so the current tab shows the hover colour while the
        // cursor is on it.
        if (c.state == kStateHover)
            FillBox(FrameStyleColour(owner, kTabHoverColour), alpha, left, top + 1, right - 1, bottom - 1);
        DrawLine(FrameStyleColour(owner, kTabDividerColour), alpha, right, top, right, bottom);
        Caption(id, left + kTabCaptionIndent, middle - 5, 0, alpha, kLightText);
        break;
    case StyleTitle: Caption(id, left + kTabCaptionIndent, middle - 5, 0, alpha, kLightText); break;
    default: break;
    }

    if (c.style != StyleTab && c.style != StyleTitle) {
        int picture = c.image;
        if (c.hoverImage >= 2 && c.state == kStateHover) picture = c.hoverImage;
        // The test is on hoverImage for the pressed state too: a control needs a hover picture
        // before its press picture counts. With image 40, hoverImage 41 and pressImage 42 it shows
        // 40, 41 or 42 by its state; with hoverImage 1 it stays at 40 and gets the fill instead.
        if (c.hoverImage >= 2 && c.state == kStatePressed) picture = c.pressImage;
        // The control's own picture was loaded at the top, so only a replacement still needs
        // loading.
        if (picture != c.image) LoadUiPicture(picture);
        if (DrawsPicture(c, picture)) {
            TexturedQuad& quad = UiPictureQuad(picture);
            // The near corner follows the clip, the far one the control.
            PlaceQuad(quad, float(r.left + c.imageX), float(r.top + c.imageY),
                float(unclippedLeft + c.imageX + pictureWidth), float(unclippedTop + c.imageY + pictureHeight),
                PictureVertexColour(alpha));
            DrawPictureQuad(quad, UiPictureTexture(picture));
        }
    }

    // The frames are drawn at the same x as the fills: the slide is in
    // left and right already.
    switch (c.style) {
    case StyleBox:
        DrawFrameRectNoSlide(kButtonFrame, alpha, left, top, right, bottom + 1);
        HighlightFill(c, kHighlightAlpha, left + 1, top + 1, right - 1, bottom);
        Caption(id, left + kCaptionIndent, middle - 4, 0, alpha, kDarkText);
        break;
    case StyleListRow:
        FillBox(kWhite, alpha, left, top, right, bottom);
        DrawFrameRectNoSlide(kButtonFrame, alpha, left, top, right, bottom + 1);
        HighlightFill(c, kFilledButtonHighlightAlpha, left + 1, top + 1, right - 1, bottom);
        Caption(id, left + kCaptionIndent, middle - 4, 0, alpha, kDarkText);
        break;
    case StyleListHeader:
        FillBox(kWhite, alpha, left, top, right, bottom);
        DrawFrameRectNoSlide(kFieldFrame, alpha, left, top, right, bottom + 1);
        Caption(id, left + kCaptionIndent, middle - 5, 0, alpha, kDarkText);
        break;
    case StyleTextField:
        FillBox(kFieldFill, alpha, left, top, right, bottom);
        DrawFrameRectNoSlide(FrameStyleColour(owner, kFieldFrameColour), alpha, left, top, right, bottom);
        // The last argument limits the field to the hover fill; pressing it shows none.
        HighlightFill(c, kHighlightAlpha, left + 1, top + 1, right - 1, bottom - 1, true);
        Caption(id, left + kCaptionIndent, middle - 5, 0, alpha, kDarkText);
        break;
    case StyleKeyRow: {
        FillBox(kWhite, alpha, left, top, right, bottom);
        DrawFrameRectNoSlide(kButtonFrame, alpha, left, top, right, bottom + 1);
        HighlightFill(c, kHighlightAlpha, left + 1, top + 1, right - 1, bottom);
        Caption(id, left + kCaptionIndent, middle - 5, 0, alpha, kDarkText);
        // The value field starts on the row's last column, so the two frames share one line: a row
        // 200 wide has its field from 199 on. The place follows the control's full width, not the
        // clipped right edge.
        const int fieldLeft = left + c.width - 1;
        FillBox(kFieldFill, alpha, fieldLeft, top, fieldLeft + kKeyRowValueWidth, bottom);
        DrawFrameRectNoSlide(kFieldFrame, alpha, fieldLeft, top, fieldLeft + kKeyRowValueWidth, bottom + 1);
        break;
    }
    case StyleCheckBox:
    // Drawn here and not in the first switch, so that the text lies on top of the picture.
    case StyleButton: Caption(id, left + (right - left) / 2 + 2, middle - 5, kAlignCentre, alpha, kDarkText); break;
    default: break;
    }
}

// The entry for callers that know the base position themselves; the control's own x and y are not
// added here. Ids outside the table are ignored.
void DrawControlAt(int id, int baseX, int baseY, int offsetX, int offsetY, int alpha) {
    if (IsControl(id)) DrawLookAt(id, UiControlTable[size_t(id)], baseX, baseY, offsetX, offsetY, alpha);
}

// Draws control id with the look c where DrawControlOffset draws it.
static void DrawLookOffset(int id, const UiControlRecord& c, int extraX, int extraY, int alpha) {
    int x = 0, y = 0;
    AnimatedOrigin(c.owner, x, y);
    DrawLookAt(id, c, x, y, c.x + extraX, c.y + extraY, alpha);
}

// The offset cancels the control's own position: with x 30 and a place at 100 the extra is 70, and
// the control lands on 100. The origin is still that of the control's owner, so the two coincide
// only when both belong to the same window.
void DrawControlOver(int id, int place, int alpha) {
    if (!IsControl(id) || !IsControl(place)) return;
    const UiControlRecord &c = UiControlTable[size_t(id)], &at = UiControlTable[size_t(place)];
    DrawControlOffset(id, at.x - c.x, at.y - c.y, alpha);
}

// Writes the positions into the table for good, so it has to run before the page's controls are
// drawn. A control used on several pages can have one entry per page; entries of other pages are
// skipped.
void PlaceControlsOfPage(std::span<const PagePlace> places, int page) {
    for (const PagePlace& p : places) {
        if (p.page != page || !IsControl(p.id)) continue;
        UiControlRecord& c = UiControlTable[size_t(p.id)];
        c.x = p.x;
        c.y = p.y;
    }
}

void DrawControlOffset(int id, int extraX, int extraY, int alpha) {
    if (IsControl(id)) DrawControlInWindow(UiControlTable[size_t(id)].owner, id, extraX, extraY, alpha);
}

void DrawControl(int id, int alpha) { DrawControlOffset(id, 0, 0, alpha); }

// The window supplies only the origin. Highlight and frame colours still follow the control's
// owner, which may be another window.
void DrawControlInWindow(int window, int id, int extraX, int extraY, int alpha) {
    if (!IsControl(id)) return;
    const UiControlRecord& c = UiControlTable[size_t(id)];
    int x = 0, y = 0;
    AnimatedOrigin(window, x, y);
    DrawControlAt(id, x, y, c.x + extraX, c.y + extraY, alpha);
}

void DrawControlPressed(int id, int alpha, int extraX, int extraY, int pressed) {
    if (!IsControl(id)) return;
    // Works on a copy, so the press shows for this drawing only. Any value of pressed other than 1
    // leaves the control's real state.
    UiControlRecord look = UiControlTable[size_t(id)];
    if (pressed == 1) look.state = kStatePressed;
    DrawLookOffset(id, look, extraX, extraY, alpha);
}

void DrawControlHighlighted(int id, int alpha, int pressed, int highlight) {
    if (!IsControl(id)) return;
    UiControlRecord look = UiControlTable[size_t(id)];
    // The value takes the place of hoverImage: 0 for no highlight, 1 for the colour fill, 2 and
    // above for a picture. It is cut to 8 bits, so picture numbers above 255 cannot be passed.
    look.hoverImage = std::uint8_t(highlight);
    if (pressed == 1) look.state = kStatePressed;
    DrawLookOffset(id, look, 0, 0, alpha);
}

// The sign of a scale mirrors the picture and its size stretches it. The two unnamed parameters,
// where callers pass the window's width and height, are not used.
void DrawControlPictureScaled(int id, float windowLeft, float windowTop, float, float, float controlX, float controlY,
    int alpha, float scaleX, float scaleY) {
    if (!IsControl(id)) return;
    const UiControlRecord& c = UiControlTable[size_t(id)];
    // The main bar's own controls are left without the slide; those of other windows need it
    // added.
    if (c.owner != WindowMainBar) windowLeft += float(MainBarSlide());
    const float left = windowLeft + controlX, top = windowTop + controlY;
    LoadUiPicture(c.image);
    RecordControlDrawn(id, 1);
    const bool mirrorX = scaleX < 0.0f, mirrorY = scaleY < 0.0f;
    const float sx = std::fabs(scaleX), sy = std::fabs(scaleY);
    const float pw = float(UiPictureTable[c.image].width), ph = float(UiPictureTable[c.image].height);
    float x0 = left, x1 = left + pw * sx, y0 = top, y1 = top + ph * sy;
    // Recorded before the mirroring, so the hit area stays on the control whichever way the
    // picture faces. A control 20 wide at 100 with scale 1.5 is hit from 100 to 129.
    if ((c.flags & (kControlHittable | kControlRecorded)) != 0)
        RecordTruncated(id, left, top, left + float(c.width) * sx - 1.0f, top + float(c.height) * sy - 1.0f);
    if (mirrorX) {
        // Both edges are worked out before x0 and x1 are overwritten. For a picture 32 wide, a
        // control 20 wide at 100 and scale -1, the quad runs from 120 back to 87: it starts at the
        // control's right end and goes left, which turns the picture round.
        const float nearEdge = x1 - pw + float(c.width), farEdge = x0 - pw + float(c.width) - 1.0f;
        x0 = nearEdge;
        x1 = farEdge;
    }
    if (mirrorY) {
        const float nearEdge = y1 - ph + float(c.height), farEdge = y0 - ph + float(c.height) - 1.0f;
        y0 = nearEdge;
        y1 = farEdge;
    }
    // The return comes after the recording, so a control without a picture can still be hit.
    if (!DrawsPicture(c, c.image)) return;
    TexturedQuad& quad = UiPictureQuad(c.image);
    PlaceQuad(quad, x0, y0, x1, y1, PictureVertexColour(alpha));
    // At scale 1 and unmirrored the corners stay on whole positions as placed, so the picture is
    // not shifted against its unscaled drawing.
    if (mirrorX || mirrorY || sx != 1.0f || sy != 1.0f) ShiftHalfPixel(quad);
    DrawPictureQuad(quad, UiPictureTexture(c.image));
}

void DrawControlScaledOffset(int id, int extraX, int extraY, int alpha, float scaleX, float scaleY) {
    if (!IsControl(id)) return;
    const UiControlRecord& c = UiControlTable[size_t(id)];
    DrawControlScaledIn(id, c.owner, extraX, extraY, alpha, scaleX, scaleY);
}

void DrawControlScaled(int id, int alpha, float scaleX, float scaleY) {
    DrawControlScaledOffset(id, 0, 0, alpha, scaleX, scaleY);
}

// The window may differ from the control's owner and supplies the origin. It is checked here
// because its record is read directly.
void DrawControlScaledIn(int id, int window, int extraX, int extraY, int alpha, float scaleX, float scaleY) {
    if (!IsControl(id) || !IsWindowId(window)) return;
    const UiControlRecord& c = UiControlTable[size_t(id)];
    const WindowRecord& w = WindowTable[size_t(window)];
    int x = 0, y = 0;
    AnimatedOrigin(window, x, y);
    DrawControlPictureScaled(id, float(x), float(y), float(w.width), float(w.height), float(c.x + extraX),
        float(c.y + extraY), alpha, scaleX, scaleY);
}

// Zooms about the window's centre, so controls drawn with the same zoom keep their arrangement. In
// a window at 100 that is 400 wide the centre is 300; a control at x 50 stands at 150, and zoom
// 0.5 brings it to 225. The main bar's slide is not added here, so windowLeft must be the position
// meant.
void DrawControlPictureZoomed(
    int id, float windowLeft, float windowTop, float windowWidth, float windowHeight, int alpha, float zoom) {
    if (!IsControl(id)) return;
    const UiControlRecord& c = UiControlTable[size_t(id)];
    LoadUiPicture(c.image);
    const float cx = windowLeft + windowWidth / 2.0f, cy = windowTop + windowHeight / 2.0f;
    const float left = cx + (windowLeft + float(c.x) - cx) * zoom;
    const float top = cy + (windowTop + float(c.y) - cy) * zoom;
    if ((c.flags & kControlHittable) != 0) {
        // A dialog's frame is hit inside its drawn edges.
        const bool inset = c.owner != WindowMainBar && c.kind == kControlFrame;
        // The insets come off after the zoom and so are screen pixels at any size: 5 at either
        // side, 3 at the top and 7 at the bottom.
        RecordTruncated(id, left, top, cx + zoom * (windowLeft + float(c.x) - cx + float(c.width) - 1.0f),
            cy + zoom * (windowTop + float(c.y) - cy + float(c.height) - 1.0f), inset ? 5 : 0, inset ? 3 : 0,
            inset ? 7 : 0);
    }
    if (!DrawsPicture(c, c.image)) return;
    const float pw = float(UiPictureTable[c.image].width), ph = float(UiPictureTable[c.image].height);
    TexturedQuad& quad = UiPictureQuad(c.image);
    PlaceQuad(quad, left, top, left + pw * zoom, top + ph * zoom, PictureVertexColour(alpha));
    // Shifted at every zoom, 1 included, unlike in DrawControlPictureScaled.
    ShiftHalfPixel(quad);
    DrawPictureQuad(quad, UiPictureTexture(c.image));
}

// Takes just the picture number from the control. Its state, style and flags do not count, and
// neither a drawn mark nor a hit rectangle is recorded here.
void DrawControlPictureRotated(
    int id, int alpha, float x, float y, float width, float height, std::uint32_t colour, float scale, float angle) {
    if (!IsControl(id)) return;
    DrawUiPictureTurned(UiControlTable[size_t(id)].image, alpha, x, y, width, height, colour, scale, angle);
}

void DrawControlPictureRotatedClipped(
    int id, int alpha, float x, float y, float width, float height, std::uint32_t colour, float scale, float angle) {
    // Skips a picture lying wholly below or above the client area before the viewport is touched.
    if (float(ClientArea.height) <= y || y + height - 1.0f <= 0.0f) return;
    // Built before the viewport is narrowed, so that it keeps the caller's.
    const SavedViewport kept;
    // The viewport is one row shorter than the height passed on, so the picture's last row is cut
    // off.
    if (!SetViewportClipped(int(x), int(y), int(width), int(height - 1.0f))) return;
    DrawControlPictureRotated(id, alpha, x, y, width, height, colour, scale, angle);
}
