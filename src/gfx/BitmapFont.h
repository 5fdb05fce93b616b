#pragma once
// Bitmap fonts: proportional fonts whose glyphs come from a TGA image of 16 ×
// 16-pixel cells (characters 32-127, sixteen to a row) and whose advances
// come from fixed width tables. They draw through the glyph path of the text
// renderer and have no font of their own.
#include "gfx/TextRenderer.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The first and last bitmap font numbers (slots of the font set).
inline constexpr int kFirstBitmapFont = 3;
inline constexpr int kLastBitmapFont = 5;
inline constexpr int kBitmapFontCell = 16;

// Per font number 3-5: the advance of each character 32-126, then (at code
// 127) the font's line height.
extern const std::array<std::array<uint8_t, 96>, 3> BitmapFontWidths;
// Per font number 3-5: the image files (the second slot is empty).
extern const std::array<std::array<const char*, 2>, 3> BitmapFontFiles;

// A decoded font image: width × height A8R8G8B8 pixels, top row first.
struct FontImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

// Reads an 8-bit colour-mapped TGA image (uncompressed). The identification
// field is skipped; at most 256 colour-map entries are used (15/16-, 24- and
// 32-bit entries; 32-bit entries are A8R8G8B8, the others opaque); an index
// outside the map is transparent black; the rows run bottom-up unless the
// descriptor says top-down. Refuses short files, other image types and
// depths, and sides of 0 or above 4096. false with a message on refusal.
[[nodiscard]] bool ReadFontImage(std::span<const uint8_t> bytes, FontImage& out, std::string* error = nullptr);

class CBitmapFont : public CTextRenderer {
public:
    // The font of number 3-5, its image loaded from the game folder.
    explicit CBitmapFont(int fontNumber);
    ~CBitmapFont() override;

    // (the table's width, the line height)
    TextSize GlyphAdvance(char16_t c) const override;
    // (sum of the widths, the line height); a composed character counts as
    // its base glyphs, any other character outside 32-127 as "*".
    TextSize TextExtent(std::string_view text) const override;
    TextSize TextExtent(std::u16string_view text) const override;
    void Reset() override;
    void ReleaseAll() override;
    gpu::Rect GlyphRect(char16_t c) const override;

    // Loads an image file as the glyph atlas: ".tga" files only. 1 or 0 (the
    // font then has no atlas and draws nothing).
    [[nodiscard]] int LoadImage(const std::string& path);
    // Takes a decoded image as the glyph atlas. 1 or 0.
    [[nodiscard]] int SetImage(const FontImage& image);

    int GetFontNumber() const { return fontNumber_; }
    int LineHeight() const;

private:
    // Width of a character of the glyph path (already mapped to 32-127).
    int Width(char16_t c) const;

    int fontNumber_ = 0;
    // Two 4-bit coverage maps that nothing fills; kept empty.
    struct CoverageMap {
        std::vector<uint8_t> buffer;
        int32_t width = 0, height = 0, halfWidth = 0;
    };
    std::array<CoverageMap, 2> coverage_{};
};
