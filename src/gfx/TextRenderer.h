#pragma once
// Text into textures. A renderer owns one font and a 512 × 64 memory bitmap;
// it draws text two ways:
// - the glyph path: printable ASCII from a glyph atlas (a texture holding
//   the characters 32-127 in a grid), one textured quad per character;
// - the text-image path: any string, Japanese included, rendered once into
//   a texture of its own, kept in a cache keyed by the string and drawn as
//   one quad.
// Text is drawn white and tinted by the vertex colour when drawn, so one
// image serves every colour. Drawing belongs to the main thread; a renderer
// may be made on the loading thread.
#include "gfx/GlyphComposition.h"
#include "gfx/ScreenBatch.h"
#include "gfx/TextBitmap.h"
#include "platform/font/Font.h"
#include "platform/gpu/Gpu.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The description a font is made from. A positive height is the cell height
// in pixels; a width of 0 keeps the face's own proportions.
struct LogicalFont {
    int32_t height = 0;
    int32_t width = 0;
    int32_t weight = 0;
    int32_t italic = 0;
    int32_t charSet = 0;
    std::string face; // at most 31 characters are used
};

// The face tried when a font cannot be made with its own.
inline constexpr const char* kFallbackFace = "ＭＳ ゴシック";

struct TextSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const TextSize&) const = default;
};

// A rectangle on the screen in pixels.
struct TextRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Alignment flags of the in-rectangle drawing: 1 centre horizontally, else 2
// right, else left; 4 centre vertically, else 8 bottom, else top.
enum TextAlign : int {
    kAlignCentre = 1,
    kAlignRight = 2,
    kAlignMiddle = 4,
    kAlignBottom = 8,
};

// One cached text texture.
struct TextImage {
    uint32_t index = 0;
    int32_t textureWidth = 0, textureHeight = 0;
    int32_t textWidth = 0, textHeight = 0;
    gpu::TexturePtr texture;
};

class CTextRenderer : public CTextBitmapBase {
public:
    // The text bitmap's size; text wider than it is cut.
    static constexpr int kBitmapWidth = 512;
    static constexpr int kBitmapHeight = 64;
    // Bounds of the image cache: past either, the cache starts again empty.
    static constexpr size_t kMaxTextImages = 4096;
    static constexpr size_t kMaxTextImageBytes = size_t(32) << 20;

    // A renderer of the font (null: none); with atlas set, the glyph atlas is
    // built. fullColour makes every text texture A8R8G8B8. The device is the
    // engine's.
    CTextRenderer(const LogicalFont* font, bool atlas, bool fullColour = false);
    ~CTextRenderer() override;

    // The advance and cell of a character on the glyph path.
    virtual TextSize GlyphAdvance(char16_t c) const;
    // The size of a text on the glyph path: its characters (UTF-16 units)
    // times the cell width, by the cell height.
    virtual TextSize TextExtent(std::string_view text) const;
    // The same for UTF-16 text, walked in place.
    virtual TextSize TextExtent(std::u16string_view text) const;
    // Empties the fields without releasing anything.
    virtual void Reset();
    // Releases the bitmap, every text image and the atlas.
    virtual void ReleaseAll();
    // A character's rectangle in the atlas; characters outside 32-127 give
    // the rectangle of "*".
    virtual gpu::Rect GlyphRect(char16_t c) const;

    // The glyph path: one quad per character from (x, y), each cell × scale,
    // the pen moving by the unscaled advance; characters below 32 and from
    // 128 up draw as "*". 1 when drawn, 0 without atlas or text.
    int DrawTextAt(uint32_t colour, std::string_view text, float x, float y, float scale);
    int DrawTextInRect(std::string_view text, const TextRect& rect, int flags, uint32_t colour);
    // The same for UTF-16 text: the units are walked in place, nothing is
    // allocated, the pixels are those of the UTF-8 forms.
    int DrawTextAt(uint32_t colour, std::u16string_view text, float x, float y, float scale);
    int DrawTextInRect(std::u16string_view text, const TextRect& rect, int flags, uint32_t colour);

    // The text-image path (the image is made first when needed). 1 when
    // drawn, 0 when the image cannot be had.
    int DrawTextImage(std::string_view text, float x, float y, uint32_t colour, float scale);
    int DrawTextImageInRect(std::string_view text, const TextRect& rect, int flags, uint32_t colour);
    int DrawTextImage(int index, float x, float y, uint32_t colour, float scale);
    int DrawTextImageInRect(int index, const TextRect& rect, int flags, uint32_t colour);
    // The text-image path for UTF-16 text: the cache is looked up by the
    // view, so a text drawn before costs no allocation.
    int DrawTextImage(std::u16string_view text, float x, float y, uint32_t colour, float scale);
    int DrawTextImageInRect(std::u16string_view text, const TextRect& rect, int flags, uint32_t colour);
    // The cached image of exactly this text, or null.
    TextImage* FindTextImage(std::string_view text);
    TextImage* FindTextImage(std::u16string_view text);
    // Makes and caches the image; its index, or -1 for an empty text or when
    // it cannot be made.
    [[nodiscard]] int AddTextImage(std::string_view text);
    [[nodiscard]] int AddTextImage(std::u16string_view text);
    size_t TextImageCount() const { return images_.size(); }
    const TextImage* GetTextImage(int index) const;

    // The rows and columns of a glyph's ink in its atlas cell (a character
    // outside 32-127 reads as "*"); empty (top > bottom) while the atlas's
    // pixels were not looked at.
    struct InkBox {
        int8_t left = 0, top = 1, right = 0, bottom = 0;
        bool Empty() const { return top > bottom; }
    };
    InkBox GlyphInk(char16_t c) const;

    // True when the glyph path can draw (the atlas exists).
    bool IsReady() const { return atlasTexture != nullptr; }
    bool HasFont() const { return font_ != nullptr; }
    font::Font* GetFont() const { return font_.get(); }
    gpu::Format GetTextFormat() const { return textureFormat; }
    gpu::Format GetTextDibFormat() const { return textDibFormat; }
    int32_t GetFontHeight() const { return fontHeight; }

protected:
    // Makes the font (once more with the fallback face when the first try
    // fails), chooses the text formats and makes the bitmap. 1 or 0.
    [[nodiscard]] int CreateFont(const LogicalFont& font);
    [[nodiscard]] int ChooseTextFormats();
    void BuildAtlas();
    // The region's pixels become opaque black (32-bit with alpha and 4-bit
    // alpha bitmaps only).
    void Prepare(int width, int height);
    // Flips the region's alpha bits.
    void Invert(int width, int height);
    // Copies the bitmap's top-left width × height pixels into the texture at
    // (x, y), converting the format. 1 when copied.
    [[nodiscard]] int Copy(const gpu::TexturePtr& texture, int x, int y, int width, int height);
    // Draws a textured quad on the text states; the quads of one text are
    // held and sent as one draw.
    void DrawQuad(const gpu::TexturePtr& texture, float x, float y, float width, float height, float u0, float v0,
        float u1, float v1, uint32_t colour);
    // Looks at the atlas's pixels for the glyphs' ink and a texel of full
    // ink, which the marks of composed letters are drawn with.
    void MeasureInk(const uint32_t* argb, int32_t width, int32_t height);
    // Draws one glyph, or a composed unit's glyphs and mark, from the pen;
    // moves the pen by the advances.
    void DrawGlyph(char16_t c, float& penX, float penY, float scale, uint32_t colour);
    void DrawCell(char16_t c, float penX, float penY, float scale, uint32_t colour, int firstRow, bool turned);
    void DrawMark(GlyphMark mark, const InkBox& ink, float penX, float penY, float scale, uint32_t colour);
    void BeginTextStates(const gpu::TexturePtr& texture);
    void EndTextStates();
    int DrawImage(const TextImage& image, float x, float y, uint32_t colour, float scale);
    int DrawImageInRect(const TextImage& image, const TextRect& rect, int flags, uint32_t colour);
    bool RenderImage(std::u16string_view text, TextImage& image);
    // Caches a rendered image under both of its keys.
    int StoreImage(std::unique_ptr<TextImage> image, std::string utf8, std::u16string_view utf16);
    // The quad's width rounding: 4 pixels for 32-bit bitmaps, 8 for 16-bit.
    int RowMultiple() const { return textDibBits == 16 ? 8 : 4; }

    gpu::DevicePtr device;
    std::unique_ptr<font::Font> font_;
    std::vector<std::unique_ptr<TextImage>> images_;
    std::map<std::string, TextImage*, std::less<>> imageMap_;
    std::map<std::u16string, TextImage*, std::less<>> imageMap16_;
    size_t imageBytes_ = 0;
    gpu::Format textDibFormat = gpu::Format::Unknown;
    int32_t textDibBits = 0;
    int32_t fontHeight = 0;
    gpu::Format textureFormat = gpu::Format::Unknown;
    bool fullColour_ = false;
    bool atlasFlag = false;
    gpu::TexturePtr atlasTexture;
    int32_t atlasWidth = 0, atlasHeight = 0;
    int32_t cellWidth = 0, cellHeight = 0;
    std::array<InkBox, 96> ink_{};
    // A texel of full ink: the atlas pixel the marks are made of (-1: none).
    int32_t inkTexelX = -1, inkTexelY = -1;
    CScreenBatch batch_;
};

// Calls f(glyph) for each ASCII glyph the glyph path draws for a UTF-16
// text: printable ASCII as it is, a composed unit as its base glyphs, any
// other unit (below 32, or beyond ASCII and not composed) as "*".
template<typename F>
void ForEachGlyphUnit(std::u16string_view text, F&& f) {
    for (char16_t c : text) {
        if (c >= 32 && c < 128) {
            f(c);
            continue;
        }
        GlyphParts parts;
        if (!ComposeGlyph(c, parts)) {
            f(char16_t('*'));
            continue;
        }
        for (int i = 0; i < parts.count; ++i) f(parts.base[i]);
    }
}

// The aligned start of a span of the given size inside [lo, hi).
float AlignedStart(int flags, int centreFlag, int farFlag, int32_t lo, int32_t hi, int32_t size);
