/*
 * Owns the renderers behind the font slots and rebuilds the language-dependent ones when the
 * language changes. A constructor first settles the full-colour switch, because CreateGdiFonts
 * hands it to each text renderer it makes. Create then fills the empty slots, and a file-level
 * follower object calls SetLanguage on the set in the singleton table after a language choice. The
 * drawing and measuring calls look up a slot through GetFont and forward to its renderer, falling
 * back to a neutral result when there is none.
 */
#include "gfx/FontSet.h"

#include "core/ProgramHost.h"
#include "text/LanguageText.h"
#include "core/LifecycleTrace.h"
#include "core/SettingsFile.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "platform/font/Font.h"

#include <array>
#include <atomic>
#include <future>

// The array index is the slot number, and the table's length bounds the loops that make and drop
// these fonts, so the bitmap slots have to start right after it.
const std::array<LogicalFont, 3> FontSetGdiFonts = {{
    {12, 6, 400, 0, font::kCharSetShiftJis, kFallbackFace},
    {32, 0, 700, 0, font::kCharSetShiftJis, kFallbackFace},
    {48, 0, 700, 0, font::kCharSetShiftJis, kFallbackFace},
}};

namespace {

constexpr int kFontLanguageCount = 9;
constexpr int kJapanese = 0;
constexpr int kChineseSimplified = 7;
constexpr int kChineseTraditional = 8;
// Shader version 1.1 as the capabilities hold it (major << 8 | minor).
constexpr uint32_t kShaderModel11 = 0x0101;

// The font set in the singleton table makes its faces for a newly chosen
// language.
class FontSetFollowsLanguage final : public LanguageFollower {
public:
    // Registration happens while the global below is constructed; the destructor clears the
    // pointer so that no call reaches a destroyed follower.
    FontSetFollowsLanguage() { SetLanguageFollower(this); }
    ~FontSetFollowsLanguage() override { SetLanguageFollower(nullptr); }
    FontSetFollowsLanguage(const FontSetFollowsLanguage&) = delete;
    FontSetFollowsLanguage& operator=(const FontSetFollowsLanguage&) = delete;

    void LanguageChosen() override {
        // Without a font set there is nothing to rebuild: Create reads the current language itself
        // when a set is made later.
        if (CFontSet* fonts = SingletonTable.fontSet) fonts->SetLanguage();
    }
};
FontSetFollowsLanguage g_fontSetFollowsLanguage;

} // namespace

// The fonts follow the language of the loaded language text.
int CurrentFontLanguage() { return CurrentLanguage; }

// Does not rebuild anything itself; slots 0-2 keep their renderers until SetLanguage runs.
void SetCurrentFontLanguage(int language) { CurrentLanguage = language; }

const char* LanguageFace(int language) {
    return language <= kJapanese || language >= kFontLanguageCount ? kFallbackFace : "Arial";
}

// Languages 1 to 6 share both "Arial" and Shift-JIS, so going from 1 to 2 changes nothing for the
// fonts, while going from 6 to 7 keeps the face but changes the set to GB2312.
int LanguageCharSet(int language) {
    if (language == kChineseSimplified) return font::kCharSetGb2312;
    if (language == kChineseTraditional) return font::kCharSetBig5;
    return font::kCharSetShiftJis;
}

CFontSet::CFontSet() {
    TraceLifecycle("+CFontSet");
    const ProgramHost* host = GetProgramHost();
    if (!host) {
        DecideFullColour(nullptr);
        return;
    }
    CSettingsFile settings = host->SettingsFolder().empty() ? CSettingsFile() : CSettingsFile(host->SettingsFolder());
    DecideFullColour(&settings);
}

CFontSet::CFontSet(std::string_view settingsFolder) {
    TraceLifecycle("+CFontSet");
    CSettingsFile settings(settingsFolder);
    DecideFullColour(&settings);
}

CFontSet::~CFontSet() { TraceLifecycle("-CFontSet"); }

// Full colour is chosen when the switch reads 1 or when either shader version is below 1.1. With
// null settings the switch counts as 0, so the shader versions alone decide.
void CFontSet::DecideFullColour(CSettingsFile* settings) {
    const CD3DDevice* d3d = SingletonTable.d3dDevice;
    // The font set can be made before the device exists, so the capabilities then come from the
    // adapter directly.
    const gpu::Adapter& adapter = d3d && d3d->direct3D ? *d3d->direct3D : gpu::Adapter::Get();
    const gpu::Caps caps = adapter.GetDeviceCaps(gpu::DeviceType::Hal);
    // With the major version in the high byte a plain comparison orders versions: 2.0 is 0x0200,
    // which is above 0x0101.
    const bool pixelShaders = caps.pixelShaderVersion >= kShaderModel11;
    const bool vertexShaders = caps.vertexShaderVersion >= kShaderModel11;
    // The switch is written back in every case, so the key is in the file
    // after the first start.
    const int fixed = settings ? settings->ReadSwitch(kSettingsFontFixed, true) : 0;
    fullColourText_ = fixed == 1 || !pixelShaders || !vertexShaders ? 1 : 0;
}

void CFontSet::CreateGdiFonts(const std::string& face, int charSet) {
    // The renderers are made side by side: each opens its font files in a
    // FreeType library of its own (fontconfig is asked under its own lock),
    // and opening a large face is most of the time a renderer takes to make.
    const bool fullColour = fullColourText_ != 0;
    std::array<std::future<std::unique_ptr<CTextRenderer>>, FontSetGdiFonts.size()> made;
    for (size_t slot = 0; slot < FontSetGdiFonts.size(); ++slot) {
        // A filled slot is kept and its future stays empty, which the valid() test below relies on
        // to leave that slot alone.
        if (fonts_[slot]) continue;
        LogicalFont description = FontSetGdiFonts[slot];
        description.face = face;
        description.charSet = charSet;
        // The task owns its description and a copy of the switch, so it touches neither the loop's
        // locals nor this object. Only slot 0 passes true for the second argument.
        made[slot] = std::async(std::launch::async, [description = std::move(description), slot, fullColour] {
            return std::make_unique<CTextRenderer>(&description, slot == 0, fullColour);
        });
    }
    // get() waits for the task and rethrows what its constructor threw. The slots are assigned on
    // the calling thread only, so fonts_ needs no lock here.
    for (size_t slot = 0; slot < FontSetGdiFonts.size(); ++slot)
        if (made[slot].valid()) fonts_[slot] = made[slot].get();
}

int CFontSet::Create() {
    const int language = CurrentFontLanguage();
    const std::string face = LanguageFace(language);
    const int charSet = LanguageCharSet(language);
    CreateGdiFonts(face, charSet);
    for (int slot = kFirstBitmapFont; slot <= kLastBitmapFont; ++slot)
        if (!fonts_[size_t(slot)]) fonts_[size_t(slot)] = std::make_unique<CBitmapFont>(slot);
    // SetLanguage compares against these two values to decide whether a rebuild is needed.
    faceName_ = face;
    charSet_ = charSet;
    return 1;
}

void CFontSet::SetLanguage() {
    const int language = CurrentFontLanguage();
    const std::string face = LanguageFace(language);
    const int charSet = LanguageCharSet(language);
    // Before the first Create the stored character set is -1, which matches no language, so a call
    // that early makes slots 0-2 itself.
    if (face == faceName_ && charSet == charSet_) return;
    // The slots must be emptied first, since CreateGdiFonts skips filled ones. Pointers obtained
    // earlier from GetFont for these slots dangle from here on.
    for (size_t slot = 0; slot < FontSetGdiFonts.size(); ++slot) fonts_[slot].reset();
    CreateGdiFonts(face, charSet);
    faceName_ = face;
    charSet_ = charSet;
}

// The set keeps ownership of the returned renderer. The range is tested on the signed value, so a
// negative slot gives null before the cast could turn it into a huge index.
CTextRenderer* CFontSet::GetFont(int slot) const {
    return slot >= 0 && slot < kSlotCount ? fonts_[size_t(slot)].get() : nullptr;
}

TextSize CFontSet::TextExtent(int slot, std::string_view text) const {
    const CTextRenderer* f = GetFont(slot);
    return f ? f->TextExtent(text) : TextSize{};
}

// The colour comes before the text in this call, unlike in the other drawing calls, where it
// follows the position or rectangle.
int CFontSet::DrawTextAt(int slot, uint32_t colour, std::string_view text, float x, float y, float scale) const {
    CTextRenderer* f = GetFont(slot);
    return f ? f->DrawTextAt(colour, text, x, y, scale) : 0;
}

int CFontSet::DrawTextInRect(int slot, std::string_view text, const TextRect& rect, int flags, uint32_t colour) const {
    CTextRenderer* f = GetFont(slot);
    return f ? f->DrawTextInRect(text, rect, flags, colour) : 0;
}

int CFontSet::DrawTextImage(int slot, std::string_view text, float x, float y, uint32_t colour, float scale) const {
    CTextRenderer* f = GetFont(slot);
    return f ? f->DrawTextImage(text, x, y, colour, scale) : 0;
}

int CFontSet::DrawTextImageInRect(
    int slot, std::string_view text, const TextRect& rect, int flags, uint32_t colour) const {
    CTextRenderer* f = GetFont(slot);
    return f ? f->DrawTextImageInRect(text, rect, flags, colour) : 0;
}

int CFontSet::DrawTextImage(int slot, int index, float x, float y, uint32_t colour, float scale) const {
    CTextRenderer* f = GetFont(slot);
    return f ? f->DrawTextImage(index, x, y, colour, scale) : 0;
}

int CFontSet::DrawTextImageInRect(int slot, int index, const TextRect& rect, int flags, uint32_t colour) const {
    CTextRenderer* f = GetFont(slot);
    return f ? f->DrawTextImageInRect(index, rect, flags, colour) : 0;
}

TextSize CFontSet::TextExtent(int slot, std::u16string_view text) const {
    const CTextRenderer* f = GetFont(slot);
    return f ? f->TextExtent(text) : TextSize{};
}

int CFontSet::DrawTextAt(int slot, uint32_t colour, std::u16string_view text, float x, float y, float scale) const {
    CTextRenderer* f = GetFont(slot);
    return f ? f->DrawTextAt(colour, text, x, y, scale) : 0;
}

int CFontSet::DrawTextInRect(
    int slot, std::u16string_view text, const TextRect& rect, int flags, uint32_t colour) const {
    CTextRenderer* f = GetFont(slot);
    return f ? f->DrawTextInRect(text, rect, flags, colour) : 0;
}

int CFontSet::DrawTextImage(int slot, std::u16string_view text, float x, float y, uint32_t colour, float scale) const {
    CTextRenderer* f = GetFont(slot);
    return f ? f->DrawTextImage(text, x, y, colour, scale) : 0;
}

int CFontSet::DrawTextImageInRect(
    int slot, std::u16string_view text, const TextRect& rect, int flags, uint32_t colour) const {
    CTextRenderer* f = GetFont(slot);
    return f ? f->DrawTextImageInRect(text, rect, flags, colour) : 0;
}

// The result is -1 both for an empty slot and for a text the renderer returns no image for, so
// callers cannot tell the two apart.
int CFontSet::FindTextImage(int slot, std::string_view text) const {
    CTextRenderer* f = GetFont(slot);
    const TextImage* image = f ? f->FindTextImage(text) : nullptr;
    return image ? int(image->index) : -1;
}

int CFontSet::AddTextImage(int slot, std::string_view text) const {
    CTextRenderer* f = GetFont(slot);
    return f ? f->AddTextImage(text) : -1;
}

int CFontSet::TextImageCount(int slot) const {
    const CTextRenderer* f = GetFont(slot);
    return f ? int(f->TextImageCount()) : 0;
}

// Sums over the whole array, bitmap fonts included, and skips slots that have not been made.
int CFontSet::TextImageCountAll() const {
    int total = 0;
    for (const auto& f : fonts_)
        if (f) total += int(f->TextImageCount());
    return total;
}
