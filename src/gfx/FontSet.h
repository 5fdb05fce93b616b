#pragma once
// The program's six fonts. Slots 0-2 are fonts of the system drawn through
// text renderers, their face following the current language (0: 12 pixels
// with a glyph atlas, for text beyond ASCII through its image cache; 1: 32
// pixels bold, large labels; 2: 48 pixels bold). Slots 3-5 are the bitmap
// fonts "CenturyGothic01" (the system-information panels), "myriad" (ASCII
// labels) and "Arial". Users take a slot and draw with it directly.
#include "gfx/BitmapFont.h"
#include "gfx/TextRenderer.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

class CSettingsFile;

// The descriptions of slots 0-2; the face and character set are replaced by
// the language's when the fonts are made.
extern const std::array<LogicalFont, 3> FontSetGdiFonts;

// The face of a language 0-8 ("ＭＳ ゴシック" for Japanese, "Arial" for the
// others; languages outside 0-8 read as Japanese).
const char* LanguageFace(int language);
// The character set text is drawn in under a language: Shift-JIS, or the
// Chinese sets for the two Chinese languages.
int LanguageCharSet(int language);
// The language the fonts follow (the current language of the language text),
// and its setter.
int CurrentFontLanguage();
void SetCurrentFontLanguage(int language);

class CFontSet {
public:
    static constexpr int kSlotCount = 6;
    static constexpr int kDefaultSlot = 3;

    // Reads the full-colour text switch ("FIXED" in "FONT") from the
    // program's settings file and writes it back normalised; without an
    // application object the settings file is left alone.
    CFontSet();
    // The same with the settings file in the given folder.
    explicit CFontSet(std::string_view settingsFolder);
    virtual ~CFontSet();
    CFontSet(const CFontSet&) = delete;
    CFontSet& operator=(const CFontSet&) = delete;

    // Makes the missing fonts for the current language. 1.
    int Create();
    // Makes slots 0-2 again when the current language draws with another
    // face or character set; the bitmap fonts stay.
    void SetLanguage();

    // The font of a slot 0-5 (null for other slots and empty ones).
    CTextRenderer* GetFont(int slot) const;
    // The font of the system-information panels (slot 3).
    CTextRenderer* GetDefaultRenderer() const { return GetFont(kDefaultSlot); }
    const std::string& GetFaceName() const { return faceName_; }
    int GetCharSet() const { return charSet_; }
    int GetFullColourText() const { return fullColourText_; }

    // Forwarding by slot: an invalid or empty slot gives 0 (or -1 for
    // indices, an empty size for extents).
    TextSize TextExtent(int slot, std::string_view text) const;
    int DrawTextAt(int slot, uint32_t colour, std::string_view text, float x, float y, float scale) const;
    int DrawTextInRect(int slot, std::string_view text, const TextRect& rect, int flags, uint32_t colour) const;
    int DrawTextImage(int slot, std::string_view text, float x, float y, uint32_t colour, float scale) const;
    int DrawTextImageInRect(int slot, std::string_view text, const TextRect& rect, int flags, uint32_t colour) const;
    int DrawTextImage(int slot, int index, float x, float y, uint32_t colour, float scale) const;
    int DrawTextImageInRect(int slot, int index, const TextRect& rect, int flags, uint32_t colour) const;
    // The same for UTF-16 text, walked in place (the text-image cache is
    // looked up by the view).
    TextSize TextExtent(int slot, std::u16string_view text) const;
    int DrawTextAt(int slot, uint32_t colour, std::u16string_view text, float x, float y, float scale) const;
    int DrawTextInRect(int slot, std::u16string_view text, const TextRect& rect, int flags, uint32_t colour) const;
    int DrawTextImage(int slot, std::u16string_view text, float x, float y, uint32_t colour, float scale) const;
    int DrawTextImageInRect(int slot, std::u16string_view text, const TextRect& rect, int flags, uint32_t colour) const;
    int FindTextImage(int slot, std::string_view text) const;
    int AddTextImage(int slot, std::string_view text) const;
    int TextImageCount(int slot) const;
    int TextImageCountAll() const;

private:
    // settings null: the switch reads as 0 and nothing is written.
    void DecideFullColour(CSettingsFile* settings);
    void CreateGdiFonts(const std::string& face, int charSet);

    std::array<std::unique_ptr<CTextRenderer>, kSlotCount> fonts_{};
    std::string faceName_;
    int charSet_ = -1;
    int fullColourText_ = 0;
};
