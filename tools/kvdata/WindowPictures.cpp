// The window pictures: every interface picture a plain rounded tile in its
// family's colour with a mark that says what it is (a digit, a cross, a
// tick, an arrow, a plus or minus, a question mark), the window corners a
// quarter disc on clear texels, the frame pieces bands of the frame
// colours, the drops a thin streak or a small flake amid clear texels; the
// opening a sky with clouds, a logo with its mark, title, credit lines and
// band, the banners a ribbon with their heading or goal written on it (in
// the system's fonts), the label panel and staff roll striped bands; the
// message windows' text strip a light panel in three pieces; the faces a
// round face whose mouth changes with the expression.
#include "tools/kvdata/WindowPictures.h"

#include "gfx/UiPictures.h"
#include "platform/font/Font.h"
#include "platform/gpux/ImageFile.h"
#include "text/LanguageText.h"
#include "ui/ControlLayout.h"
#include "ui/ControlTable.h"
#include "ui/windows/BannerWindowsQuestions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace kvdata {

namespace {

constexpr int kDefaultSide = 32;
constexpr int kOpeningWidth = 256;
constexpr int kOpeningHeight = 128;
constexpr int kFaceSide = 128;
constexpr std::uint32_t kClear = 0x00000000u;
// The dark edges and marks, and the light body of the window pieces.
constexpr std::uint32_t kDarkInk = 0x101820;
constexpr std::uint32_t kBodyLight = 0xF3F6EB;

// Families by picture index.
enum class Family { Button, Clock, Digit, Icon, Check, Corner, FramePiece, Drop, Opening, MenuButton, MessageStrip };

// The main bar's menu buttons: their faces, then their hover and pressed
// faces in the same order.
constexpr int kFirstMenuButton = 2;
constexpr int kFirstMenuButtonHover = 13;
constexpr int kLastMenuButtonHover = 23;

// The window frames' pieces: the title's left, middle and right pieces of
// the twelve frame styles, then the side edges, the lower corners and the
// bottom edge of frame style 1.
constexpr int kFirstTitlePiece = 125;
constexpr int kFrameStyles = 12;
// The light rows at the foot of a title piece, between its band and the body.
constexpr int kTitleRimRows = 2;
constexpr int kLeftEdgePiece = 161;
constexpr int kRightEdgePiece = 162;
constexpr int kLowerLeftPiece = 163;
constexpr int kBottomEdgePiece = 164;
constexpr int kLowerRightPiece = 165;
constexpr int kLowerRightGripPiece = 166;

// The message windows' text strip: its left end, its middle (stretched to
// the right end's place) and its right end.
constexpr int kMessageStripLeft = 98;
constexpr int kMessageStripMiddle = 99;
constexpr int kMessageStripRight = 100;
static_assert(kMessageStripLeft < kMessageStripMiddle && kMessageStripMiddle < kMessageStripRight,
    "the strip's three pieces are drawn in one row, left to right");

Family FamilyOf(int i) {
    if (i >= kFirstMenuButton && i <= kLastMenuButtonHover) return Family::MenuButton;
    if (i >= kMessageStripLeft && i <= kMessageStripRight) return Family::MessageStrip;
    if (i >= 53 && i <= 62) return Family::Digit;
    if (i >= 28 && i <= 45) return Family::Clock;
    if (i >= 86 && i <= 88) return Family::Check;
    if (i >= 101 && i <= 124) return Family::Corner;
    if (i >= 125 && i <= 174) return Family::FramePiece;
    if (i >= kFirstDropPicture && i <= kLastDropPicture) return Family::Drop;
    if (i > kLastDropPicture) return Family::Opening;
    if (i < 28) return Family::Button;
    return Family::Icon;
}

// A small canvas with the few shapes the pictures are made of.
struct Canvas {
    int w, h;
    std::vector<std::uint32_t> px;
    Canvas(int width, int height, std::uint32_t fill) : w(width), h(height), px(size_t(width) * size_t(height), fill) {}
    void Set(int x, int y, std::uint32_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * size_t(w) + size_t(x)] = c;
    }
    void Rect(int x0, int y0, int x1, int y1, std::uint32_t c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Set(x, y, c);
    }
    void Frame(std::uint32_t c) {
        for (int x = 0; x < w; ++x) Set(x, 0, c), Set(x, h - 1, c);
        for (int y = 0; y < h; ++y) Set(0, y, c), Set(w - 1, y, c);
    }
    void Line(int x0, int y0, int x1, int y1, std::uint32_t c, int thick = 1) {
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int s = 0; s <= steps; ++s) {
            const int x = steps ? x0 + (x1 - x0) * s / steps : x0;
            const int y = steps ? y0 + (y1 - y0) * s / steps : y0;
            Rect(x - thick / 2, y - thick / 2, x + (thick - 1) / 2, y + (thick - 1) / 2, c);
        }
    }
    void Disc(double cx, double cy, double r, std::uint32_t c) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r) Set(x, y, c);
    }
};

// 3 × 5 glyphs of the digits and a question mark, a row per byte.
constexpr std::array<std::array<std::uint8_t, 5>, 11> kGlyphs = {{
    {7, 5, 5, 5, 7},
    {2, 6, 2, 2, 7},
    {7, 1, 7, 4, 7},
    {7, 1, 7, 1, 7},
    {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7},
    {7, 4, 7, 5, 7},
    {7, 1, 1, 2, 2},
    {7, 5, 7, 5, 7},
    {7, 5, 7, 1, 7},
    {7, 1, 3, 0, 2},
}};
constexpr int kQuestionGlyph = 10;

void Glyph(Canvas& c, int glyph, std::uint32_t colour) {
    const int scale = std::max(1, std::min(c.w / 5, c.h / 7));
    const int x0 = (c.w - 3 * scale) / 2, y0 = (c.h - 5 * scale) / 2;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
            if (kGlyphs[size_t(glyph)][size_t(row)] & (4 >> col))
                c.Rect(
                    x0 + col * scale, y0 + row * scale, x0 + (col + 1) * scale - 1, y0 + (row + 1) * scale - 1, colour);
}

std::uint32_t Opaque(std::uint32_t rgb) { return 0xFF000000u | rgb; }

// The family's tile colour, varied a little by index so neighbours differ.
std::uint32_t TileColour(Family f, int i) {
    static const std::array<std::uint32_t, 11> base = {
        0x3776AB, 0xE8E0C8, 0x203040, 0x4F7CA1, 0xFFFFFF, 0x004177, 0x5089B9, 0xFFFFFF, 0x306090, 0x2C5F8F, kBodyLight};
    const std::uint32_t b = base[size_t(f)];
    const int shift = (i * 37) % 48 - 24;
    auto channel = [&](int s) { return std::uint32_t(std::clamp(int((b >> s) & 0xFF) + shift, 0, 255)) << s; };
    return channel(16) | channel(8) | channel(0);
}

void Mark(Canvas& c, int i, std::uint32_t ink) {
    const int m = std::max(2, std::min(c.w, c.h) / 4);
    switch (i) {
    case 63: // close: a cross
        c.Line(m, m, c.w - 1 - m, c.h - 1 - m, ink, 2);
        c.Line(c.w - 1 - m, m, m, c.h - 1 - m, ink, 2);
        break;
    case 64:
    case 179: Glyph(c, kQuestionGlyph, ink); break; // help
    case 94:                                        // plus
        c.Line(m, c.h / 2, c.w - 1 - m, c.h / 2, ink, 2);
        c.Line(c.w / 2, m, c.w / 2, c.h - 1 - m, ink, 2);
        break;
    case 95: c.Line(m, c.h / 2, c.w - 1 - m, c.h / 2, ink, 2); break; // minus
    case 97:                                                          // arrow: a triangle pointing right
        for (int x = m; x < c.w - m; ++x) {
            const int half = (c.w - m - x) * (c.h / 2 - m) / std::max(1, c.w - 2 * m);
            c.Line(x, c.h / 2 - half, x, c.h / 2 + half, ink);
        }
        break;
    default: // a dot in a corner, placed by index, tells the tiles apart
        c.Rect(2 + (i % 3) * c.w / 4, 2 + (i / 3 % 3) * c.h / 4, 2 + (i % 3) * c.w / 4 + m / 2,
            2 + (i / 3 % 3) * c.h / 4 + m / 2, ink);
        break;
    }
}


// A menu button of the main bar: a bar lit from above, darker toward its
// foot, with a light rim on top, a groove at its left edge that parts it
// from its neighbour and a dark line at its foot. The painter writes the
// button's caption over its upper half in a light colour, so the face stays
// dark there. The hover and pressed face is the same bar, brighter and
// warmer, with an amber line along its foot.
std::vector<std::uint32_t> MenuButtonFace(int index, int width, int height) {
    const bool lit = index >= kFirstMenuButtonHover;
    const std::uint32_t body = lit ? 0x4A8CC8 : 0x3A6E9E;
    const std::uint32_t rim = lit ? 0x8CC0EC : 0x6E9CC6;
    const std::uint32_t rimBelow = lit ? 0x5E9ACF : 0x4A7DAE;
    Canvas c(width, height, kClear);
    for (int y = 0; y < height; ++y) {
        // From the body colour at the top to half its brightness at the foot.
        const double shade = 1.0 - 0.5 * double(y) / std::max(1, height - 1);
        const auto channel = [&](int s) { return std::uint32_t(double((body >> s) & 0xFF) * shade) << s; };
        c.Rect(0, y, width - 1, y, Opaque(channel(16) | channel(8) | channel(0)));
    }
    c.Rect(0, 0, width - 1, 0, Opaque(rim));
    c.Rect(0, 1, width - 1, 1, Opaque(rimBelow));
    c.Rect(0, 0, 0, height - 1, Opaque(0x0E2238));
    c.Rect(1, 1, 1, height - 2, Opaque(0x7FA8D0));
    c.Rect(0, height - 1, width - 1, height - 1, Opaque(0x0E2238));
    if (lit) c.Rect(1, height - 3, width - 1, height - 2, Opaque(0xF0B848));
    return c.px;
}

// A piece of the message windows' text strip: a light panel for the dark
// notice text, edged dark along the strip's outline only. The middle is
// stretched some eighteen times across, so each of its columns is the same
// and no edge of its own turns into a wide dark band over the text; the ends
// carry the strip's left and right edges.
std::vector<std::uint32_t> MessageStripPiece(int index, int width, int height) {
    const std::uint32_t edge = Opaque(kDarkInk);
    Canvas c(width, height, Opaque(kBodyLight));
    c.Rect(0, 0, width - 1, 0, edge);
    c.Rect(0, height - 1, width - 1, height - 1, edge);
    if (index == kMessageStripLeft) c.Rect(0, 0, 0, height - 1, edge);
    if (index == kMessageStripRight) c.Rect(width - 1, 0, width - 1, height - 1, edge);
    return c.px;
}

// A piece of a window frame. The title's left, middle and right pieces of
// each frame style share the style's colour: a band over a light rim,
// outlined dark along the window's outer edge only. The middle piece is
// stretched across the title, and the side and bottom edges along their
// run, so a stretched piece has no edge of its own across its stretch: a
// one-texel line there would widen into a dark bar over the title. The
// lower corners close the side edge and the bottom edge.
std::vector<std::uint32_t> FramePiece(int index, int width, int height) {
    const std::uint32_t dark = Opaque(kDarkInk);
    const std::uint32_t light = Opaque(kBodyLight);
    const auto styleColour = [](int style) { return Opaque(TileColour(Family::FramePiece, kFirstTitlePiece + style)); };
    Canvas c(width, height, light);
    if (index >= kFirstTitlePiece && index < kFirstTitlePiece + 3 * kFrameStyles) {
        const int part = (index - kFirstTitlePiece) / kFrameStyles; // 0 left, 1 middle, 2 right
        // The band holds the title's and the page tabs' captions, which
        // stand in the piece's lower half: it ends two rows above the foot.
        c.Rect(0, 0, width - 1, std::max(0, height - kTitleRimRows - 1),
            styleColour((index - kFirstTitlePiece) % kFrameStyles));
        c.Rect(0, 0, width - 1, 0, dark);
        if (part == 0) c.Rect(0, 0, 0, height - 1, dark);
        if (part == 2) c.Rect(width - 1, 0, width - 1, height - 1, dark);
        return c.px;
    }
    // The further pieces belong to frame style 1.
    const std::uint32_t band = styleColour(1);
    const int side = std::max(1, width / 3);
    const int foot = std::max(1, height / 3);
    switch (index) {
    case kLeftEdgePiece:
        c.Rect(0, 0, side - 1, height - 1, band);
        c.Rect(0, 0, 0, height - 1, dark);
        break;
    case kRightEdgePiece:
        c.Rect(width - side, 0, width - 1, height - 1, band);
        c.Rect(width - 1, 0, width - 1, height - 1, dark);
        break;
    case kBottomEdgePiece:
        c.Rect(0, height - foot, width - 1, height - 1, band);
        c.Rect(0, height - 1, width - 1, height - 1, dark);
        break;
    case kLowerLeftPiece:
        c.Rect(0, 0, side - 1, height - 1, band);
        c.Rect(0, height - foot, width - 1, height - 1, band);
        c.Rect(0, 0, 0, height - 1, dark);
        c.Rect(0, height - 1, width - 1, height - 1, dark);
        break;
    case kLowerRightPiece:
    case kLowerRightGripPiece:
        c.Rect(width - side, 0, width - 1, height - 1, band);
        c.Rect(0, height - foot, width - 1, height - 1, band);
        c.Rect(width - 1, 0, width - 1, height - 1, dark);
        c.Rect(0, height - 1, width - 1, height - 1, dark);
        if (index == kLowerRightGripPiece)
            for (int k = 0; k < 3; ++k) c.Line(width - 4 - 4 * k, height - 3, width - 3, height - 4 - 4 * k, dark);
        break;
    default:
        // The other pieces: the band over the light strip, outlined.
        c.Rect(
            0, 0, width - 1, std::min(height - 1, height * 2 / 3), TileColour(Family::FramePiece, index) | 0xFF000000u);
        c.Frame(dark);
        break;
    }
    return c.px;
}

// ------------------------------------------------------------ the opening

// The opening's and the banners' pictures by index: the label panel, the
// logo's mark and title, the credit lines, the logo's bands, the two sky
// layers, the banner's heading and the seventeen goal banners.
constexpr int kLogoMark = 189;
constexpr int kLogoTitle = 190;
constexpr int kFirstCreditPicture = 191;
constexpr int kCreditPictures = 7;
constexpr int kLogoBandLeft = 198;
constexpr int kLogoBandRight = 199;
constexpr int kSkyFar = 200;
constexpr int kSkyNear = 201;
constexpr int kBannerHeading = 202;
constexpr int kFirstGoalBanner = 203;
constexpr int kGoalBanners = 17;
// The goal texts' block of the language texts.
constexpr int kGoalTextBlock = 2;

constexpr std::uint32_t kSkyTop = 0x2E6DB4;
constexpr std::uint32_t kSkyHorizon = 0xBFD9EE;
constexpr std::uint32_t kCloudWhite = 0xFFFFFF;
constexpr std::uint32_t kLogoBlue = 0x1F4E86;
constexpr std::uint32_t kLogoGold = 0xE8B84A;
constexpr std::uint32_t kCreditInk = 0x17324F;
constexpr std::uint32_t kBannerBand = 0x1C3F6E;
constexpr std::uint32_t kBannerText = 0xFFFFFC;

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, double t) {
    const auto channel = [&](int s) {
        const double v = double((a >> s) & 0xFF) * (1.0 - t) + double((b >> s) & 0xFF) * t;
        return std::uint32_t(std::clamp(int(v + 0.5), 0, 255)) << s;
    };
    return channel(16) | channel(8) | channel(0);
}

// Lays a colour over a texel with a coverage of 0-255: the colour mixes in
// and the texel's alpha grows toward opaque.
void Cover(Canvas& c, int x, int y, std::uint32_t rgb, int coverage) {
    if (x < 0 || y < 0 || x >= c.w || y >= c.h || coverage <= 0) return;
    std::uint32_t& t = c.px[size_t(y) * size_t(c.w) + size_t(x)];
    const double k = std::min(coverage, 255) / 255.0;
    const double alpha = double(t >> 24) / 255.0;
    const double out = k + alpha * (1.0 - k);
    const std::uint32_t under = t & 0xFFFFFFu;
    const double share = out > 0.0 ? k / out : 1.0;
    t = (std::uint32_t(std::lround(out * 255.0)) << 24) | Mix(under, rgb & 0xFFFFFFu, share);
}

// A text's coverage, drawn by the system's fonts; empty when no font is
// found (the picture then keeps its shapes without the text).
struct TextInk {
    int width = 0, height = 0;
    std::vector<std::uint8_t> coverage;
};

TextInk InkOf(std::u16string_view text, int pixelHeight, int weight, int charSet) {
    TextInk ink;
    font::FontDesc desc;
    desc.height = pixelHeight;
    desc.weight = weight;
    desc.charSet = charSet;
    desc.face = charSet == font::kCharSetShiftJis ? "Noto Sans CJK JP" : "DejaVu Sans";
    std::unique_ptr<font::Font> face = font::Font::Create(desc);
    if (!face) return ink;
    const font::TextSize size = face->Extent(text);
    if (size.width <= 0 || size.height <= 0) return ink;
    const font::PixelLayout layout{32, 0xFF000000u, 0xFF0000u, 0xFF00u, 0xFFu};
    auto dib = font::DibSection::Create(std::min(size.width + 2, font::DibSection::kMaxSide),
        std::min(size.height + 2, font::DibSection::kMaxSide), layout);
    if (!dib) return ink;
    for (int y = 0; y < dib->Height(); ++y)
        for (int x = 0; x < dib->Width(); ++x) dib->SetPixel(x, y, 0xFF000000u);
    face->Draw(*dib, 1, 1, text, 0xFFFFFF);
    ink.width = dib->Width();
    ink.height = dib->Height();
    ink.coverage.resize(size_t(ink.width) * size_t(ink.height));
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
            ink.coverage[size_t(y) * size_t(ink.width) + size_t(x)] = std::uint8_t(255 - (dib->Pixel(x, y) >> 24));
    return ink;
}

// Draws a text with its cell's top-left corner at (x, y), or centred on x
// when `centred`; a shadow one texel right and down when one is given.
void Write(Canvas& c, const TextInk& ink, int x, int y, std::uint32_t rgb, bool centred, int shadowAlpha = 0) {
    const int left = centred ? x - ink.width / 2 : x;
    for (int pass = shadowAlpha > 0 ? 0 : 1; pass < 2; ++pass)
        for (int v = 0; v < ink.height; ++v)
            for (int u = 0; u < ink.width; ++u) {
                const int k = ink.coverage[size_t(v) * size_t(ink.width) + size_t(u)];
                if (pass == 0)
                    Cover(c, left + u + 1, y + v + 1, 0x000000, k * shadowAlpha / 255);
                else
                    Cover(c, left + u, y + v, rgb, k);
            }
}

// Soft clouds: a few rounded puffs whose edges fade out.
void Clouds(Canvas& c, int seed, int count, double scale) {
    std::uint32_t state = std::uint32_t(seed) * 2654435761u + 1u;
    const auto next = [&state](int range) {
        state = state * 1103515245u + 12345u;
        return int((state >> 16) % std::uint32_t(std::max(range, 1)));
    };
    for (int k = 0; k < count; ++k) {
        const double cx = next(c.w), cy = c.h * 0.15 + next(c.h * 6 / 10);
        const double r = (18 + next(30)) * scale;
        for (int p = 0; p < 6; ++p) {
            const double px = cx + (p - 2.5) * r * 0.7, py = cy + (p % 2 == 0 ? 0.0 : -r * 0.35);
            const double pr = r * (p == 2 || p == 3 ? 1.0 : 0.75);
            for (int y = int(py - pr); y <= int(py + pr); ++y)
                for (int x = int(px - pr); x <= int(px + pr); ++x) {
                    const double d = std::sqrt((x - px) * (x - px) + (y - py) * (y - py)) / pr;
                    if (d < 1.0) Cover(c, x, y, kCloudWhite, int(200 * std::min(1.0, (1.0 - d) * 3.0)));
                }
        }
    }
}

// The logo's mark: a blue disc in a gold ring with two rails and their
// sleepers running across it, on clear texels.
void LogoMark(Canvas& c) {
    const double cx = 64.0, cy = c.h / 2.0, r = 54.0;
    c.Disc(cx, cy, r, Opaque(kLogoGold));
    c.Disc(cx, cy, r - 6.0, Opaque(kLogoBlue));
    for (int x = int(cx - r + 10); x <= int(cx + r - 10); x += 9)
        c.Rect(x, int(cy) - 14, x + 3, int(cy) + 14, Opaque(0x8FA9C6));
    c.Rect(int(cx - r + 8), int(cy) - 9, int(cx + r - 8), int(cy) - 6, Opaque(0xF0F4FF));
    c.Rect(int(cx - r + 8), int(cy) + 6, int(cx + r - 8), int(cy) + 9, Opaque(0xF0F4FF));
}

// The credit lines: a heading and a line under it, written in the right
// part of the picture (the mark stands to their left).
constexpr std::array<std::array<const char16_t*, 2>, kCreditPictures> kCredits = {{
    {u"Kelvoria", u"presents"},
    {u"Design", u"The Kelvoria team"},
    {u"Program", u"The Kelvoria team"},
    {u"Pictures", u"drawn by program"},
    {u"Sound", u"synthesised by program"},
    {u"Maps", u"grown by the game's own rules"},
    {u"", u"Railway & City Simulation"},
}};

// The text of a goal banner in Japanese, the language the goal pictures
// carry (the other languages write the goal over the banner).
std::u16string GoalText(int goal) {
    const auto field = GetBuiltInLanguageText().Field(kGoalTextBlock, goal);
    std::u16string text(field.begin(), field.end());
    text.erase(std::find(text.begin(), text.end(), u'\0'), text.end());
    return text;
}

// The label panel's pieces: the logo (its mark and title) over a band, and
// the band's rounded right end.
constexpr int kLabelLogo = 186;
constexpr int kLabelBand = 187;
constexpr int kLabelBandEnd = 188;

// The staff roll, a pair of pictures a row: the left picture holds the
// roles, right-aligned, the right one the names beside them; each row's
// credits stand evenly spaced down it. The roll names the same credits as
// the opening.
constexpr std::array<std::array<int, 2>, kStaffRollRows> kStaffRollCredits = {{
    {1, 2}, // Design, Program
    {3, 3}, // Pictures
    {4, 4}, // Sound (the short row)
    {5, 5}, // Maps
    {6, 6}, // the closing line
}};

std::vector<std::uint32_t> StaffPicture(int index, int width, int height) {
    Canvas c(width, height, kClear);
    const int pair = (index - kFirstStaffPicture) / 2;
    const bool roles = (index - kFirstStaffPicture) % 2 == 0;
    const auto [first, last] = kStaffRollCredits[size_t(pair)];
    const int count = last - first + 1;
    constexpr int kGap = 12; // between the role and its name, each side
    for (int k = 0; k < count; ++k) {
        const auto& lines = kCredits[size_t(first + k)];
        // The closing line, which has no heading, stands beside the name.
        const std::u16string_view heading = *lines[0] != 0 ? lines[0] : kCredits[0][0];
        const std::u16string_view text = roles ? heading : lines[1];
        const TextInk ink = InkOf(text, roles ? 18 : 16, roles ? 700 : 400, font::kCharSetAnsi);
        const int y = height * (2 * k + 1) / (2 * count) - ink.height / 2;
        const int x = roles ? width - kGap - ink.width : kGap;
        Write(c, ink, x, y, Opaque(kBannerText), false, 160);
    }
    return c.px;
}

std::vector<std::uint32_t> OpeningPicture(int index, int width, int height) {
    if (index >= kFirstStaffPicture && index <= kLastStaffPicture) return StaffPicture(index, width, height);
    if (index == kLabelLogo) {
        // The mark and the title as the opening's logo shows them.
        Canvas c(width, height, kClear);
        LogoMark(c);
        // Light letters with a shadow: the panel stands over the map.
        Write(
            c, InkOf(u"KELVORIA", 18, 700, font::kCharSetAnsi), 124, height / 2 - 14, Opaque(kBannerText), false, 160);
        return c.px;
    }
    if (index == kSkyFar || index == kSkyNear) {
        // The far layer is the whole sky, the near one clouds over clear
        // texels that pass in front of it faster.
        Canvas c(width, height, kClear);
        if (index == kSkyFar)
            for (int y = 0; y < height; ++y)
                c.Rect(0, y, width - 1, y, Opaque(Mix(kSkyTop, kSkyHorizon, double(y) / std::max(1, height - 1))));
        Clouds(c, index, index == kSkyFar ? 9 : 5, index == kSkyFar ? 1.0 : 1.6);
        return c.px;
    }
    if (index == kLogoMark) {
        Canvas c(width, height, kClear);
        LogoMark(c);
        return c.px;
    }
    if (index == kLogoTitle) {
        Canvas c(width, height, kClear);
        Write(c, InkOf(u"KELVORIA", 40, 700, font::kCharSetAnsi), 2, height / 2 - 38, Opaque(kLogoBlue), false);
        return c.px;
    }
    if (index >= kFirstCreditPicture && index < kFirstCreditPicture + kCreditPictures) {
        Canvas c(width, height, kClear);
        const auto& lines = kCredits[size_t(index - kFirstCreditPicture)];
        const bool last = index - kFirstCreditPicture == kCreditPictures - 1;
        if (lines[0][0] != 0)
            Write(c, InkOf(lines[0], 22, 700, font::kCharSetAnsi), 28, height / 2 - 30, Opaque(kCreditInk), false);
        Write(c, InkOf(lines[1], last ? 16 : 15, 400, font::kCharSetAnsi), 28, last ? height / 2 + 20 : height / 2,
            Opaque(kCreditInk), false);
        return c.px;
    }
    if (index == kLogoBandLeft || index == kLogoBandRight || index == kLabelBand || index == kLabelBandEnd) {
        // The band under the logo: a blue ribbon with gold rules, its right
        // piece rounded off.
        Canvas c(width, height, kClear);
        const int top = height / 4, bottom = height * 3 / 4;
        for (int y = top; y <= bottom; ++y)
            c.Rect(0, y, width - 1, y, Opaque(Mix(kLogoBlue, kSkyTop, double(y - top) / std::max(1, bottom - top))));
        c.Rect(0, top, width - 1, top + 1, Opaque(kLogoGold));
        c.Rect(0, bottom - 1, width - 1, bottom, Opaque(kLogoGold));
        if (index == kLogoBandRight || index == kLabelBandEnd)
            for (int y = top; y <= bottom; ++y)
                for (int x = 0; x < width; ++x)
                    if (x > width - 1 - (bottom - top) / 2 + std::abs(y - (top + bottom) / 2) - (bottom - top) / 2)
                        c.Set(x, y, kClear);
        return c.px;
    }
    if (index == kBannerHeading || (index >= kFirstGoalBanner && index < kFirstGoalBanner + kGoalBanners)) {
        // The banner's heading and the goal lines: a ribbon with the text
        // in light letters.
        Canvas c(width, height, kClear);
        const int inset = height / 8;
        for (int y = inset; y < height - inset; ++y)
            c.Rect(width / 16, y, width - 1 - width / 16, y,
                (0xD8u << 24) | Mix(kBannerBand, kSkyTop, double(y - inset) / std::max(1, height - 2 * inset)));
        c.Rect(width / 16, inset, width - 1 - width / 16, inset + 1, Opaque(kLogoGold));
        c.Rect(width / 16, height - inset - 2, width - 1 - width / 16, height - inset - 1, Opaque(kLogoGold));
        const bool heading = index == kBannerHeading;
        const std::u16string text =
            heading ? std::u16string(u"Congratulations!") : GoalText(index - kFirstGoalBanner + 1);
        const TextInk ink = InkOf(text, heading ? 60 : 34, 700, heading ? font::kCharSetAnsi : font::kCharSetShiftJis);
        Write(c, ink, width / 2, (height - ink.height) / 2, Opaque(kBannerText), true, 160);
        return c.px;
    }
    return {};
}

} // namespace

void WindowPictureSize(int index, int& width, int& height) {
    const UiControlArray& table = InitialControlTable();
    for (const UiControlRecord& c : table)
        if ((c.image == index || c.hoverImage == index || c.pressImage == index) && c.width > 0 && c.height > 0) {
            // The picture sits at its offset inside the control and ends
            // at the control's edge, so that it is drawn inside the
            // control (and inside a window flush with the screen's edge).
            width = std::max(1, c.width - std::max(0, c.imageX));
            height = std::max(1, c.height - std::max(0, c.imageY));
            return;
        }
    if (index >= kFirstStaffPicture && index <= kLastStaffPicture) {
        // The staff roll draws each pair's pictures over a fixed area (512
        // wide, the row's height); the picture has half that size.
        const StaffPictureArea area = StaffRollPictureArea((index - kFirstStaffPicture) / 2);
        width = int(area.width) / 2;
        height = int(area.height + 0.5f) / 2;
        return;
    }
    const bool opening = FamilyOf(index) == Family::Opening;
    width = opening ? kOpeningWidth : kDefaultSide;
    height = opening ? kOpeningHeight : kDefaultSide;
}

std::vector<std::uint32_t> WindowPicturePixels(int index, int width, int height) {
    const Family f = FamilyOf(index);
    const std::uint32_t tile = Opaque(TileColour(f, index));
    const std::uint32_t dark = Opaque(kDarkInk);
    const std::uint32_t light = Opaque(0xF0F4FF);
    switch (f) {
    case Family::MenuButton: return MenuButtonFace(index, width, height);
    case Family::MessageStrip: return MessageStripPiece(index, width, height);
    case Family::Drop: {
        Canvas c(width, height, kClear);
        if (index >= kFirstDropPicture + 3) {
            // Rain: a thin streak down the middle, fading at its ends.
            for (int y = 0; y < height; ++y) {
                const std::uint32_t a = std::uint32_t(200 * std::sin(3.14159 * (y + 0.5) / height));
                c.Set(width / 2, y, (a << 24) | 0xE0E8F0);
            }
        } else {
            // Snow: a small flake, a dot with four arms.
            const int cx = width / 2, cy = height / 2, r = std::max(1, std::min(width, height) / 4);
            c.Line(cx - r, cy, cx + r, cy, 0xE0FFFFFFu);
            c.Line(cx, cy - r, cx, cy + r, 0xE0FFFFFFu);
            c.Set(cx, cy, 0xFFFFFFFFu);
        }
        return c.px;
    }
    case Family::Corner: {
        // The upper-left quarter of a rounded window: a disc's quarter,
        // clear outside.
        Canvas c(width, height, kClear);
        c.Disc(width, height, std::min(width, height), tile);
        return c.px;
    }
    case Family::FramePiece: return FramePiece(index, width, height);
    case Family::Opening: {
        std::vector<std::uint32_t> drawn = OpeningPicture(index, width, height);
        if (!drawn.empty()) return drawn;
        Canvas c(width, height, tile);
        for (int y = 0; y < height; y += 8) c.Rect(0, y, width - 1, y + 1, Opaque(TileColour(f, index + 7)));
        c.Rect(width / 8, height / 3, width * 7 / 8, height * 2 / 3, light);
        c.Frame(dark);
        return c.px;
    }
    case Family::Check: {
        Canvas c(width, height, kClear);
        const int s = std::min(width, height);
        c.Rect(0, 0, s - 1, s - 1, light);
        for (int k = 0; k < s; ++k) c.Set(k, 0, dark), c.Set(k, s - 1, dark), c.Set(0, k, dark), c.Set(s - 1, k, dark);
        if (index == 87)
            c.Line(s / 5, s / 2, s / 2 - 1, s * 4 / 5 - 1, dark, 2),
                c.Line(s / 2 - 1, s * 4 / 5 - 1, s * 4 / 5, s / 5, dark, 2);
        if (index == 88) c.Rect(s / 4, s / 4, s * 3 / 4 - 1, s * 3 / 4 - 1, dark);
        return c.px;
    }
    case Family::Clock: {
        Canvas c(width, height, kClear);
        c.Disc(width / 2.0, height / 2.0, std::min(width, height) / 2.0 - 0.5, tile);
        c.Line(width / 2, height / 2, width / 2, height / 5, dark);
        return c.px;
    }
    default: {
        Canvas c(width, height, tile);
        // Rounded: the four corner texels clear.
        for (int x : {0, width - 1})
            for (int y : {0, height - 1}) c.Set(x, y, kClear);
        c.Frame(dark);
        if (f == Family::Digit)
            Glyph(c, index - 53, light);
        else
            Mark(c, index, f == Family::Button ? light : dark);
        return c.px;
    }
    }
}

std::vector<std::uint32_t> FacePicturePixels(int index, int width, int height) {
    const int expression = index % kFaceExpressionCount, face = index / kFaceExpressionCount;
    Canvas c(width, height, kClear);
    static const std::array<std::uint32_t, kFaceCount> hair = {
        0x201810, 0x603818, 0x101010, 0x804020, 0x302018, 0x504030, 0x181818, 0x703010};
    c.Disc(width / 2.0, height / 2.0, width * 0.45, Opaque(hair[size_t(face)]));
    c.Disc(width / 2.0, height * 0.55, width * 0.36, Opaque(0xF2D2B6));
    const std::uint32_t ink = Opaque(0x302020);
    c.Disc(width * 0.38, height * 0.5, width * 0.04, ink);
    c.Disc(width * 0.62, height * 0.5, width * 0.04, ink);
    const int mx0 = width * 2 / 5, mx1 = width * 3 / 5, my = height * 7 / 10;
    switch (expression) {
    case 0:
        c.Line(mx0, my, width / 2, my + height / 20, ink, 2), c.Line(width / 2, my + height / 20, mx1, my, ink, 2);
        break;
    case 1: c.Line(mx0, my, mx1, my, ink, 2); break;
    case 2: c.Disc(width / 2.0, my, width * 0.05, ink); break;
    default:
        c.Line(mx0, my + height / 20, width / 2, my, ink, 2), c.Line(width / 2, my, mx1, my + height / 20, ink, 2);
        break;
    }
    return c.px;
}

bool WriteWindowPictures(const Context& ctx) {
    bool ok = true;
    const auto relative = [](std::string path) {
        std::replace(path.begin(), path.end(), '\\', '/');
        return path;
    };
    // Two entries may name one file ("corner00" is both the first
    // numbered corner and an entry of its own): the file is the last
    // entry's, written once, so that a second run finds it unchanged.
    std::map<std::string, int> lastEntry;
    for (int i = 0; i < kUiPictureCount; ++i) lastEntry[UiPicturePath(i)] = i;
    for (int i = 0; i < kUiPictureCount; ++i) {
        if (lastEntry[UiPicturePath(i)] != i) continue;
        int w = 0, h = 0;
        WindowPictureSize(i, w, h);
        const std::vector<std::uint32_t> px = WindowPicturePixels(i, w, h);
        ok = WriteFile(
                 ctx, relative(UiPicturePath(i)), gpux::EncodeTga32(px.data(), std::uint32_t(w), std::uint32_t(h))) &&
            ok;
    }
    std::set<std::string> faces;
    for (int i = 0; i < kFacePictureCount; ++i) {
        // Faces 02-05 show their third picture for the fourth: one file
        // serves both entries, written from the third.
        if (!faces.insert(FacePicturePath(i)).second) continue;
        const std::vector<std::uint32_t> px = FacePicturePixels(i, kFaceSide, kFaceSide);
        ok = WriteFile(ctx, relative(FacePicturePath(i)), gpux::EncodeTga32(px.data(), kFaceSide, kFaceSide)) && ok;
    }
    return ok;
}

} // namespace kvdata
