/*
 * Turns text into pixels: picks installed font files for a requested face, rasterises glyphs with
 * FreeType and blends them into an in-memory bitmap of 16 or 32 bits a pixel. Creating a font runs
 * the face name through a list of candidate families, asks fontconfig for a file for each, and
 * opens the exact matches as an ordered fallback chain, all sized from the first face. Measuring
 * and drawing then share one path: decode UTF-16, find the first face with the glyph, take its
 * image from the cache or render it, and advance the pen. Fontconfig is process-wide state behind
 * one mutex; a font's own faces and cache have no lock.
 */
#include "platform/font/Font.h"

#include "platform/os/Log.h"
#include "platform/os/TextCodec.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace font {

// --- bitmaps ---------------------------------------------------------------------

namespace {

// Accepts a layout only if its four masks share no bit and, at 16 bits a pixel, all lie in the low
// half. A mask of zero passes, which is how a layout without alpha is given. Overlapping masks
// would let writing one channel change another.
bool MasksFit(const PixelLayout& l) {
    if (l.bitsPerPixel != 16 && l.bitsPerPixel != 32) return false;
    const uint32_t masks[4] = {l.alphaMask, l.redMask, l.greenMask, l.blueMask};
    uint32_t seen = 0;
    for (uint32_t m : masks) {
        if (m & seen) return false;
        seen |= m;
    }
    return l.bitsPerPixel == 32 || (seen >> 16) == 0;
}

} // namespace

// Checks nothing itself: Create has already bounded the sides and computed the stride. The pixels
// start as zero.
DibSection::DibSection(int width, int height, int stride, const PixelLayout& layout)
    : width_(width), height_(height), stride_(stride), layout_(layout), bits_(size_t(stride) * size_t(height), 0) {}

std::unique_ptr<DibSection> DibSection::Create(int width, int height, const PixelLayout& layout) {
    // The side limits are tested before any size is computed from them, so the stride and the
    // allocation work on bounded numbers.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || !MasksFit(layout)) return nullptr;
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 16 bits take 6 bytes, and (6 + 3) & ~3
    // gives 8.
    const int stride = (width * layout.bitsPerPixel / 8 + 3) & ~3;
    return std::unique_ptr<DibSection>(new DibSection(width, height, stride, layout));
}

// Does no bounds check, so the caller must clip first, as Font::Draw does. The bytes are copied
// rather than read through a cast pointer, which keeps the access free of alignment and aliasing
// rules.
uint32_t DibSection::Pixel(int x, int y) const {
    const uint8_t* row = Row(y);
    if (layout_.bitsPerPixel == 16) {
        uint16_t v;
        std::memcpy(&v, row + size_t(x) * 2, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, row + size_t(x) * 4, 4);
    return v;
}

void DibSection::SetPixel(int x, int y, uint32_t value) {
    uint8_t* row = Row(y);
    if (layout_.bitsPerPixel == 16) {
        // At 16 bits the upper half of the value is dropped; MasksFit has made sure no channel
        // lies there.
        const uint16_t v = uint16_t(value);
        std::memcpy(row + size_t(x) * 2, &v, 2);
    } else {
        std::memcpy(row + size_t(x) * 4, &value, 4);
    }
}

void DibSection::Clear() { std::fill(bits_.begin(), bits_.end(), uint8_t(0)); }

// --- face choice -------------------------------------------------------------------

namespace {

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Changes only the bytes A to Z, so the multi-byte UTF-8 characters of Japanese face names pass
// through untouched and no locale is involved.
std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// The CJK family that carries a character set's script.
const char* ScriptFamily(int charSet) {
    // Any character set not named here, Western ones included, gets the Japanese family.
    switch (charSet) {
    case kCharSetGb2312: return "Noto Sans CJK SC";
    case kCharSetBig5: return "Noto Sans CJK TC";
    case kCharSetHangul: return "Noto Sans CJK KR";
    default: return "Noto Sans CJK JP";
    }
}

} // namespace

// The order of the result is the order of preference: Font::Create opens the families in turn, and
// a character is drawn by the first one that has it. "MS Gothic" gives Noto Sans Mono CJK JP, Noto
// Sans CJK JP, DejaVu Sans; "MS PGothic" gives the same without the monospaced one.
std::vector<std::string> CandidateFamilies(std::string_view face, int charSet) {
    const std::string lower = AsciiLower(face);
    std::vector<std::string> out;
    auto add = [&out](std::string_view family) {
        // Keeps the first place of a repeated family, so a request for "DejaVu Sans" lists it
        // once. The comparison is case-sensitive; names differing only in case are caught later,
        // when Font::Create compares the files.
        if (std::find(out.begin(), out.end(), family) == out.end()) out.emplace_back(family);
    };
    const bool japanese = Contains(face, "ゴシック") || Contains(face, "明朝") || Contains(lower, "gothic") ||
        Contains(lower, "mincho") || Contains(face, "ＭＳ");
    if (japanese) {
        // The gothic faces of Japanese systems: the monospaced one has half-
        // width Latin letters, its proportional siblings ("Ｐ", "UI") do not.
        const bool proportional =
            Contains(face, "Ｐ") || Contains(lower, "pgothic") || Contains(lower, " ui ") || Contains(lower, "pmincho");
        // A mincho face puts the serif family first and keeps the sans families behind it as
        // fallbacks.
        if (Contains(face, "明朝") || Contains(lower, "mincho")) add("Noto Serif CJK JP");
        if (!proportional) add("Noto Sans Mono CJK JP");
        add("Noto Sans CJK JP");
        // The Japanese families stay ahead of the one for the character set, so characters they
        // share are drawn in the Japanese form.
        if (charSet == kCharSetGb2312 || charSet == kCharSetBig5 || charSet == kCharSetHangul)
            add(ScriptFamily(charSet));
        add("DejaVu Sans");
        return out;
    }
    // "arial" must match whole, so "Arial Narrow" goes to the other branch and is asked for by its
    // own name. An empty face name is treated as Arial.
    if (lower == "arial" || Contains(lower, "helvetica") || Contains(lower, "tahoma") || Contains(lower, "verdana") ||
        lower.empty()) {
        add("Liberation Sans");
        add("DejaVu Sans");
    } else {
        add(face);
        add("DejaVu Sans");
    }
    // Comes last so that Latin text uses the face asked for and only characters missing there
    // reach the CJK family.
    add(ScriptFamily(charSet));
    return out;
}

namespace {

// Serialises the fontconfig calls made here. It is constructed before EnsureFontconfig registers
// its exit handler, so it still exists when that handler locks it.
std::mutex& FontconfigMutex() {
    static std::mutex mutex;
    return mutex;
}

// The configuration fontconfig falls back on when it finds no configuration
// file: the system's font folders and caches, and the user's.
constexpr const char* kFallbackConfig = "<fontconfig><dir>/usr/share/fonts</dir><dir>/usr/local/share/fonts</dir>"
                                        "<dir prefix=\"xdg\">fonts</dir><cachedir>/var/cache/fontconfig</cachedir>"
                                        "<cachedir prefix=\"xdg\">fontconfig</cachedir></fontconfig>";

// Loads the configuration. Without a configuration file fontconfig would
// print its own error on standard error (without the program's prefix), so
// that case is found first: the fallback is loaded here and the fact logged.
void LoadFontconfig() {
    // Looked up through a configuration of our own: asked without one,
    // fontconfig would load its default first.
    FcConfig* config = FcConfigCreate();
    if (!config) return;
    // A null name asks for the default configuration file. The returned path is only proof that
    // one exists: it is freed, the probing configuration is dropped, and FcInit does the real
    // load.
    if (FcChar8* file = FcConfigGetFilename(config, nullptr)) {
        FcStrFree(file);
        FcConfigDestroy(config);
        FcInit();
        return;
    }
    KV_LOG_WARN("font", "no fontconfig configuration file; looking for fonts in the system's font folders");
    // Made current first: parsing asks for the current configuration.
    FcConfigSetCurrent(config);
    // If the built-in text cannot be loaded, the configuration stays current with no fonts built,
    // and later matches find nothing.
    if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kFallbackConfig), FcTrue))
        FcConfigBuildFonts(config);
    FcConfigDestroy(config); // the current configuration holds its own reference
}

// Fontconfig keeps its configuration for the life of the process; it is
// released at exit so that leak checkers see a clean end. Called with the
// mutex held, before the first use.
void EnsureFontconfig() {
    static bool registered = false;
    if (registered) return;
    // Set before loading, so an unsuccessful load is not tried again and the exit handler is
    // registered once. The flag is guarded by the mutex the caller holds.
    registered = true;
    LoadFontconfig();
    std::atexit([] {
        std::lock_guard lock(FontconfigMutex());
        FcFini();
    });
}

// What a match yields, copied out so that it outlives the fontconfig pattern. The index selects a
// face within a font collection, and the weight and slant are those of the file found, which may
// differ from those requested.
struct MatchedFile {
    std::string path;
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    bool exact = false; // the family asked for was found
};

// The file fontconfig offers for a family in the requested weight and slant.
bool MatchFamily(const std::string& family, bool bold, bool italic, MatchedFile& out) {
    // The mutex is not recursive, so this must not be called with it already held.
    std::lock_guard lock(FontconfigMutex());
    EnsureFontconfig();
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The configuration's rules must be applied before the defaults, and both before matching. The
    // match is the nearest font rather than a strict one: asking for a family that is not
    // installed normally returns another, which is why the result records whether the name agreed.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    bool ok = false;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        // The string belongs to the match and dies with it, so it is copied here.
        out.path = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) out.index = index;
        int weight = FC_WEIGHT_REGULAR;
        if (FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch) out.weight = weight;
        int slant = FC_SLANT_ROMAN;
        if (FcPatternGetInteger(match, FC_SLANT, 0, &slant) == FcResultMatch) out.slant = slant;
        out.exact = false;
        FcChar8* name = nullptr;
        // A font may carry several family names, for instance one per language, so each is
        // compared, ignoring ASCII case.
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
            if (name && AsciiLower(reinterpret_cast<const char*>(name)) == AsciiLower(family)) out.exact = true;
        ok = true;
    }
    FcPatternDestroy(match);
    return ok;
}

} // namespace

// Lists scalable fonts instead of matching a name, since a listing can be empty while a match
// looks for a substitute. An allocation that fails also gives false.
bool AnyFontInstalled() {
    std::lock_guard lock(FontconfigMutex());
    EnsureFontconfig();
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    bool any = false;
    if (pattern && objects) {
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
            any = set->nfont > 0;
            FcFontSetDestroy(set);
        }
    }
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    return any;
}

// --- the font ------------------------------------------------------------------------

namespace {

// Most glyph images a font keeps; the cache starts again when full.
constexpr size_t kMaxCachedGlyphs = 4096;
constexpr int kDefaultHeight = 16;
// Limits the requested width as well as the height.
constexpr int kMaxHeight = 1024;

// One rendered glyph, with coverage as width × rows bytes, without row padding, from 0 (untouched)
// to 255 (fully covered). A space has an advance but no coverage. The top is counted upwards from
// the baseline, so the first row lies at baseline - top.
struct Glyph {
    int left = 0, top = 0; // bitmap origin relative to the pen on the baseline
    int width = 0, rows = 0;
    int advance = 0;
    std::vector<uint8_t> coverage;
};

// Does not own the face, so slots can be copied freely; Font::Impl releases the faces. The
// embolden field holds 1 as a mere flag until Font::Create knows the size and puts in the real
// strength.
struct FaceSlot {
    FT_Face face = nullptr;
    std::string family;
    FT_Pos embolden = 0; // 26.6 strength of synthetic bold, 0 for none
    bool shear = false;  // synthetic italic
};

} // namespace

// Owns the FreeType library, the faces and the glyph cache. The faces are in fallback order, and a
// finished font has at least one. Rendering changes both the cache and FreeType's per-face glyph
// slot, so one font must not be used by two threads at once.
struct Font::Impl {
    FT_Library library = nullptr;
    std::vector<FaceSlot> faces;
    int cellHeight = 0;
    int ascent = 0;
    std::unordered_map<uint64_t, Glyph> glyphs;

    ~Impl() {
        // The faces go before the library they were opened from.
        for (FaceSlot& slot : faces)
            if (slot.face) FT_Done_Face(slot.face);
        if (library) FT_Done_FreeType(library);
    }

    // The face and glyph index that draw a code point: the first face that
    // has it, else the first face's missing-glyph box.
    std::pair<size_t, FT_UInt> Lookup(char32_t code) const {
        // FreeType returns index 0 for a character the face lacks, so a non-zero index means
        // found.
        for (size_t i = 0; i < faces.size(); ++i)
            if (FT_UInt index = FT_Get_Char_Index(faces[i].face, FT_ULong(code))) return {i, index};
        return {0, 0};
    }

    // Returns a cached glyph, rendering it on first use. The reference holds only until a later
    // call empties the cache, so callers finish with one glyph before asking for the next.
    const Glyph& Render(char32_t code) {
        const auto [faceIndex, glyphIndex] = Lookup(code);
        // Keyed by face and glyph rather than by character, so characters that share a glyph share
        // an entry, and missing ones all use the key 0. Glyph 5 of face 1 has the key 0x100000005.
        const uint64_t key = (uint64_t(faceIndex) << 32) | glyphIndex;
        if (auto it = glyphs.find(key); it != glyphs.end()) return it->second;
        if (glyphs.size() >= kMaxCachedGlyphs) glyphs.clear();
        Glyph glyph;
        const FaceSlot& slot = faces[faceIndex];
        // Embedded bitmaps are refused because only outlines can be thickened or slanted. If
        // loading fails, the empty glyph is cached too, with an advance of 0, and the load is not
        // repeated.
        if (FT_Load_Glyph(slot.face, glyphIndex, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
            FT_GlyphSlot g = slot.face->glyph;
            FT_Pos advance = g->advance.x;
            if (g->format == FT_GLYPH_FORMAT_OUTLINE) {
                if (slot.embolden) {
                    FT_Outline_Embolden(&g->outline, slot.embolden);
                    // Thickening widens the outline by this strength, so the pen must move further
                    // or the letters would crowd.
                    advance += slot.embolden;
                }
                if (slot.shear) {
                    // In 16.16 fixed point 0x366A is about 0.2126: each point moves right by that
                    // share of its height above the baseline. Points on the baseline stay put, and
                    // the advance is unchanged.
                    FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000}; // about 12 degrees
                    FT_Outline_Transform(&g->outline, &shear);
                }
            }
            // Rounds 26.6 fixed point to whole pixels: 620 (9.69 pixels) gives 652 >> 6 = 10. It
            // is set before rendering, so a glyph without an image still moves the pen.
            glyph.advance = int((advance + 32) >> 6);
            if (FT_Render_Glyph(g, FT_RENDER_MODE_NORMAL) == 0 && g->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                glyph.left = g->bitmap_left;
                glyph.top = g->bitmap_top;
                glyph.width = int(g->bitmap.width);
                glyph.rows = int(g->bitmap.rows);
                glyph.coverage.resize(size_t(glyph.width) * size_t(glyph.rows));
                for (int y = 0; y < glyph.rows; ++y) {
                    // Copied row by row because FreeType's rows may be padded beyond the glyph's
                    // width.
                    const unsigned char* src = g->bitmap.buffer + ptrdiff_t(y) * g->bitmap.pitch;
                    std::memcpy(glyph.coverage.data() + size_t(y) * size_t(glyph.width), src, size_t(glyph.width));
                }
            }
        }
        return glyphs.emplace(key, std::move(glyph)).first->second;
    }
};

namespace {

// Vertical metrics in font units: the ones that define the em box of the
// design. Fonts with tall line spacing (CJK faces built for mixed scripts)
// use their typographic metrics, others the Windows metrics.
void DesignMetrics(FT_Face face, double& ascender, double& descender) {
    // Used as they stand when the font has no OS/2 table. FreeType gives the descender as a
    // negative number below the baseline, hence the sign change.
    ascender = double(face->ascender);
    descender = double(-face->descender);
    const double em = double(face->units_per_EM);
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        const double winSum = double(os2->usWinAscent) + double(os2->usWinDescent);
        const double typoSum = double(os2->sTypoAscender) - double(os2->sTypoDescender);
        // With an em of 1000, Windows metrics of 900 + 212 = 1112 are within 1250 and are used;
        // 1160 + 320 = 1480 are not, and typographic ones of 880 and -120 give 1000 instead.
        if (winSum > 0 && winSum <= 1.25 * em) {
            ascender = os2->usWinAscent;
            descender = os2->usWinDescent;
        } else if (typoSum > 0) {
            ascender = os2->sTypoAscender;
            descender = -double(os2->sTypoDescender);
        }
    }
    // Guarantees a positive sum, since Font::Create divides by it.
    if (ascender + descender <= 0) {
        ascender = em * 0.8;
        descender = em * 0.2;
    }
}

} // namespace

// Opens the fallback chain, drops what cannot be scaled, then derives one size for all faces. Each
// early return of null releases the library and any faces through the Impl destructor.
std::unique_ptr<Font> Font::Create(const FontDesc& desc) {
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library) != 0) return nullptr;
    const bool bold = desc.weight >= 600;
    const std::vector<std::string> families = CandidateFamilies(desc.face, desc.charSet);
    std::vector<std::string> opened;
    MatchedFile fallback;
    bool haveFallback = false;
    for (const std::string& family : families) {
        MatchedFile file;
        if (!MatchFamily(family, bold, desc.italic, file)) continue;
        // Remembers the first match of any kind, exact or not, for use when no candidate is
        // installed under its own name.
        if (!haveFallback) {
            fallback = file;
            haveFallback = true;
        }
        if (!file.exact) continue;
        // The index is part of the identity because one collection file can hold several faces.
        const std::string id = file.path + "#" + std::to_string(file.index);
        if (std::find(opened.begin(), opened.end(), id) != opened.end()) continue;
        FaceSlot slot;
        if (FT_New_Face(impl->library, file.path.c_str(), FT_Long(file.index), &slot.face) != 0) continue;
        slot.family = family;
        // Slant and weight are imitated only when the file found lacks them; a true italic or bold
        // file is drawn as designed.
        slot.shear = desc.italic && file.slant == FC_SLANT_ROMAN;
        slot.embolden = bold && file.weight < FC_WEIGHT_DEMIBOLD ? 1 : 0; // sized below
        impl->faces.push_back(slot);
        opened.push_back(id);
    }
    // None of the faces asked for exists: whatever fontconfig offers instead.
    if (impl->faces.empty() && haveFallback) {
        FaceSlot slot;
        if (FT_New_Face(impl->library, fallback.path.c_str(), FT_Long(fallback.index), &slot.face) == 0) {
            slot.family = slot.face->family_name ? slot.face->family_name : "";
            slot.shear = desc.italic && fallback.slant == FC_SLANT_ROMAN;
            slot.embolden = bold && fallback.weight < FC_WEIGHT_DEMIBOLD ? 1 : 0;
            impl->faces.push_back(slot);
        }
    }
    impl->faces.erase(std::remove_if(impl->faces.begin(), impl->faces.end(),
                          [](const FaceSlot& s) {
                              if (FT_IS_SCALABLE(s.face)) return false;
                              // Released here because a slot that is erased is no longer seen by
                              // the Impl destructor.
                              FT_Done_Face(s.face);
                              return true;
                          }),
        impl->faces.end());
    if (impl->faces.empty()) return nullptr;

    // Size every face from the first face's design: the cell is ascent +
    // descent of that design, the em size follows from the requested cell.
    FT_Face primary = impl->faces.front().face;
    double ascender = 0, descender = 0;
    DesignMetrics(primary, ascender, descender);
    const double em = double(primary->units_per_EM);
    double ppem = 0;
    int cell = 0;
    // A negative height gives the em size, a positive one the whole cell. With an em of 1000 and a
    // design height of 1160, -16 means 16 pixels per em and a cell of 19, while 16 means a cell of
    // 16 and about 13.8 pixels per em.
    if (desc.height < 0) {
        // Widened before negation because the smallest int has no positive counterpart.
        ppem = std::min(double(-int64_t(desc.height)), double(kMaxHeight));
        cell = int(std::lround(ppem * (ascender + descender) / em));
    } else {
        cell = desc.height == 0 ? kDefaultHeight : std::min(desc.height, kMaxHeight);
        ppem = double(cell) * em / (ascender + descender);
    }
    impl->cellHeight = std::max(cell, 1);
    impl->ascent = int(std::lround(ppem * ascender / em));
    double ppemX = ppem;
    if (desc.width > 0) {
        // A digit of the first face at this size sets the horizontal scale.
        FT_Set_Char_Size(primary, 0, FT_F26Dot6(std::lround(ppem * 64)), 72, 72);
        // Measured with the unscaled width set just above; the loop below then sets the final size
        // of this face again.
        const FT_UInt zero = FT_Get_Char_Index(primary, '0');
        if (zero && FT_Load_Glyph(primary, zero, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
            primary->glyph->advance.x > 0) {
            const double natural = double(primary->glyph->advance.x) / 64.0;
            // If a digit is naturally 8 pixels wide and 6 are asked for, the factor is 0.75. It is
            // held between half and double, so an extreme width is met only in part.
            ppemX = ppem * std::clamp(double(std::min(desc.width, kMaxHeight)) / natural, 0.5, 2.0);
        }
    }
    for (FaceSlot& slot : impl->faces) {
        // At 72 dots per inch a point equals a pixel, so the sizes are pixels in 26.6 form, width
        // first.
        FT_Set_Char_Size(slot.face, FT_F26Dot6(std::lround(ppemX * 64)), FT_F26Dot6(std::lround(ppem * 64)), 72, 72);
        // Replaces the flag with a 24th of the em: at 16 pixels per em that is 43, or about 0.67
        // pixel. The floor of 16, a quarter pixel, applies below 6 pixels per em.
        if (slot.embolden) slot.embolden = std::max<FT_Pos>(FT_Pos(std::lround(ppem * 64 / 24)), 16);
    }
    return std::unique_ptr<Font>(new Font(std::move(impl)));
}

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

// For a candidate that was opened this is the name from the candidate list, not the face name
// requested: a request for "Arial" can report "Liberation Sans".
const std::string& Font::Family() const { return impl_->faces.front().family; }
int Font::CellHeight() const { return impl_->cellHeight; }
int Font::Ascent() const { return impl_->ascent; }

namespace {

// Calls f(code point) for each character of a UTF-16 text; an unpaired
// surrogate stands for itself.
template<typename F>
void ForEachCodePoint(std::u16string_view text, F&& f) {
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // Each half carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            // The extra step of the index then skips the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            ++i;
        }
        f(c);
    }
}

// Moves values in and out of one colour channel, whose mask must be a single run of bits. For the
// mask 0x07E0 the shift is 5 and the largest value 63.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;
    // A zero mask is handled apart because its count of trailing zeros is 32, and shifting a
    // 32-bit value by that is undefined. Such a channel reads and writes 0.
    explicit Channel(uint32_t m) : mask(m), shift(m ? std::countr_zero(m) : 0), max(m ? m >> shift : 0) {}
    uint32_t Get(uint32_t v) const { return (v & mask) >> shift; }
    uint32_t Put(uint32_t value) const { return (value << shift) & mask; }
    // An 8-bit value in this channel's width.
    uint32_t From8(uint32_t v8) const { return max ? (v8 * max + 127) / 255 : 0; }
};

} // namespace

// Sums the same rounded advances that Draw moves by, without kerning, so the two agree. The height
// is the cell's, even for empty text.
TextSize Font::Extent(std::u16string_view text) {
    int width = 0;
    ForEachCodePoint(text, [&](char32_t c) { width += impl_->Render(c).advance; });
    return {width, impl_->cellHeight};
}

TextSize Font::Extent(std::string_view utf8) { return Extent(os::Utf8ToUtf16(utf8)); }

// The point (x, y) is the top left of the text cell, not the baseline. The colour is read as
// 0xRRGGBB, and its upper byte is ignored. Parts outside the target are clipped.
void Font::Draw(DibSection& target, int x, int y, std::u16string_view text, uint32_t colour) {
    const PixelLayout& layout = target.Layout();
    const Channel a(layout.alphaMask), r(layout.redMask), g(layout.greenMask), b(layout.blueMask);
    const uint32_t cr = (colour >> 16) & 0xFF, cg = (colour >> 8) & 0xFF, cb = colour & 0xFF;
    const uint32_t colourBits = r.Put(r.From8(cr)) | g.Put(g.From8(cg)) | b.Put(b.From8(cb));
    // Positions are kept in 64 bits so that coordinates near the limits of int cannot overflow
    // before they are clipped.
    const int64_t baseline = int64_t(y) + impl_->ascent;
    int64_t pen = x;
    ForEachCodePoint(text, [&](char32_t code) {
        const Glyph& glyph = impl_->Render(code);
        const int64_t left = pen + glyph.left, top = baseline - glyph.top;
        // Moved on before any clipping, so a glyph outside the target still takes its space.
        pen += glyph.advance;
        for (int gy = 0; gy < glyph.rows; ++gy) {
            const int64_t py = top + gy;
            if (py < 0 || py >= target.Height()) continue;
            const uint8_t* cov = glyph.coverage.data() + size_t(gy) * size_t(glyph.width);
            for (int gx = 0; gx < glyph.width; ++gx) {
                const uint32_t c = cov[gx];
                const int64_t px = left + gx;
                if (c == 0 || px < 0 || px >= target.Width()) continue;
                const uint32_t v = target.Pixel(int(px), int(py));
                uint32_t out;
                // With an alpha channel, the text colour replaces the pixel's colour outright and
                // coverage lowers the alpha: 255 under a coverage of 128 drops to 127, and full
                // coverage brings it to 0. Without one, coverage mixes the text colour into the
                // pixel.
                if (a.mask) {
                    const uint32_t alpha = a.Get(v);
                    const uint32_t cleared = (alpha * c + 127) / 255;
                    out = colourBits | a.Put(alpha - std::min(alpha, cleared));
                } else {
                    auto blend = [c](const Channel& ch, uint32_t pixel, uint32_t to8) {
                        const uint32_t from = ch.Get(pixel), to = ch.From8(to8);
                        // Signed, because the target value may be below the present one: from 31
                        // to 0 at coverage 128 gives 31 - 15 = 16. Coverage 255 lands exactly on
                        // the target.
                        const int32_t mixed = int32_t(from) + (int32_t(to) - int32_t(from)) * int32_t(c) / 255;
                        return ch.Put(uint32_t(mixed));
                    };
                    // Bits outside the three colour masks keep their value.
                    out = (v & ~(r.mask | g.mask | b.mask)) | blend(r, v, cr) | blend(g, v, cg) | blend(b, v, cb);
                }
                target.SetPixel(int(px), int(py), out);
            }
        }
    });
}

void Font::Draw(DibSection& target, int x, int y, std::string_view utf8, uint32_t colour) {
    Draw(target, x, y, os::Utf8ToUtf16(utf8), colour);
}

} // namespace font
