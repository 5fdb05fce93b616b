/*
 * Reads the seasonal palette images, blends between them and repaints the textures that use them.
 * UpdateSeasonIndex only picks a wanted column; Update sees that it differs from the loaded one,
 * fills at once or builds blend tables, and then advances a step that merely marks the textures as
 * behind. MakeTexturesCurrent writes that step later, through FillFromBlendTables, FillGroup and
 * FillTexture. A loaded texture passes TakesPath, PrepareTexture and FileTexture, the last of
 * which puts its record in the lists those fills walk. A pending step still reads the blend
 * tables, so it has to be written before they are rebuilt.
 */
#include "gfx/PaletteSet.h"

#include "core/GamePaths.h"
#include "core/LifecycleTrace.h"
#include "core/OptionTable.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/PaletteState.h"
#include "platform/os/ByteIO.h"
#include "platform/os/FileBytes.h"
#include "platform/os/Log.h"
#include "platform/os/MemoryPages.h"

#include <algorithm>
#include <cstring>
#include <new>

// Rows are groups, columns follow the Column enum, so column 2 (late autumn) stands before column
// 3 (autumn). Groups 0, 1 and 5 repeat files: their columns 2 to 4 share one image and columns 5
// and 6 another. Groups 2 to 4, the refilled ones, have seven different images each.
const char* const PaletteFileTable[kPaletteGroupCount][kPaletteColumnCount] = {
    {"p00s0w0t00.tga", "p00s1w0t00.tga", "p00s2w0t00.tga", "p00s2w0t00.tga", "p00s2w0t00.tga", "p00s3w0t00.tga",
        "p00s3w0t00.tga"},
    {"p01s0w0t00.tga", "p01s1w0t00.tga", "p01s2w0t00.tga", "p01s2w0t00.tga", "p01s2w0t00.tga", "p01s3w0t00.tga",
        "p01s3w0t00.tga"},
    {"p02s0w0t00.tga", "p02s1w0t00.tga", "p02s2w0t01.tga", "p02s2w0t00.tga", "p02s3w0t00.tga", "p02s3w0t01.tga",
        "p02s3w0t02.tga"},
    {"p03s0w0t00.tga", "p03s1w0t00.tga", "p03s2w0t01.tga", "p03s2w0t00.tga", "p03s3w0t00.tga", "p03s3w0t01.tga",
        "p03s3w0t02.tga"},
    {"p04s0w0t00.tga", "p04s1w0t00.tga", "p04s2w0t01.tga", "p04s2w0t00.tga", "p04s3w0t00.tga", "p04s3w0t01.tga",
        "p04s3w0t02.tga"},
    {"p05s0w0t00.tga", "p05s1w0t00.tga", "p05s2w0t00.tga", "p05s2w0t00.tga", "p05s2w0t00.tga", "p05s3w0t00.tga",
        "p05s3w0t00.tga"},
};

namespace {

constexpr const char* kPaletteFolder = "Graphics\\palette";

// The TGA header and the fields the palettes read.
constexpr std::size_t kTgaHeaderSize = 18;
constexpr std::size_t kTgaColourMapLengthOffset = 5;
constexpr std::size_t kTgaFirstEntryOffset = 3;
constexpr std::size_t kTgaWidthOffset = 12;
constexpr uint8_t kTgaColourMapped = 1; // image type: uncompressed, colour-mapped
constexpr uint8_t kTgaHasColourMap = 1;
constexpr uint8_t kIndexBits = 8;

// The palette group's digits in a ten-character file name.
constexpr std::size_t kGroupNameLength = 10;
// The mark and its two digits take indices 7 to 9, the end of the ten-character name; changing
// either constant means changing the other.
constexpr std::size_t kGroupMarkIndex = 7;

// The blend tables' interpolation steps.
constexpr float kPerBlendStep = 1.0f / float(kLastBlendStep);

// The months and days of the season rules.
enum Month : int32_t {
    kJanuary = 1,
    kFebruary,
    kMarch,
    kApril,
    kMay,
    kJune,
    kJuly,
    kAugust,
    kSeptember,
    kOctober,
    kNovember,
    kDecember
};
// The columns.
enum Column : int32_t {
    kSpring = 0,
    kSummer = 1,
    kLateAutumn = 2,
    kAutumn = 3,
    kWinter = 4,
    kSecondWinter = 5,
    kThirdWinter = 6
};
constexpr int32_t kSnowWeather = 3;

bool ValidColumn(int column) { return column >= 0 && column < kPaletteColumnCount; }

bool HasTgaExtension(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view ext = name.substr(dot);
    if (ext.size() != 4) return false;
    static constexpr char kTga[] = ".tga";
    // Only 'A' to 'Z' are folded, by setting bit 0x20, so the test does not depend on the locale.
    // Since the last dot decides, "x.TGA" passes and "x.tga.bak" does not.
    for (std::size_t i = 0; i < 4; ++i)
        if (char(ext[i] | (ext[i] >= 'A' && ext[i] <= 'Z' ? 0x20 : 0)) != kTga[i]) return false;
    return true;
}

// The whole of an image file at a game path, within the image cap, read
// into `bytes` (whose memory is reused; what it holds is unspecified when
// the file cannot be read).
bool ReadImageFile(std::string_view path, std::vector<uint8_t>& bytes) {
    std::string native;
    if (!ResolveGameFile(path, native)) return false;
    return os::ReadRegularFileReusing(native, gpux::kMaxImageFileBytes, bytes) == os::FileReadResult::Ok;
}

gpu::Format TextureFormatOfMode(int mode) {
    switch (mode) {
    case kPaletteArgb1555: return gpu::Format::A1R5G5B5;
    case kPaletteArgb4444: return gpu::Format::A4R4G4B4;
    default: return gpu::Format::A8R8G8B8;
    }
}

// The inverse of TextureFormatOfMode; the two must agree, because FillTexture derives its texel
// size from the mode while the texture was created with the format. A device format other than the
// two 16-bit ones gives 32-bit textures.
int ModeOfAlphaFormat(gpu::Format format) {
    switch (format) {
    case gpu::Format::A1R5G5B5: return kPaletteArgb1555;
    case gpu::Format::A4R4G4B4: return kPaletteArgb4444;
    default: return kPaletteArgb8888;
    }
}

// Mixes the four 8-bit channels separately, alpha included, so nothing carries from one channel
// into the next. Both entries must therefore still be 8888, not yet packed to 16 bits.
uint32_t MixEntry(uint32_t from, uint32_t to, float t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float a = float((from >> shift) & 0xFF), b = float((to >> shift) & 0xFF);
        // The cast drops the fraction: a channel going from 100 to 211 at t = 3/11 comes to about
        // 130.27 and is stored as 130.
        out |= (uint32_t(int((1.0f - t) * a + t * b)) & 0xFF) << shift;
    }
    return out;
}

// The colour map of a group's image for a column, converted to the mode.
// An image that cannot be read is named in the log once (a blend that needs
// it is tried again every frame); `reported` has a bit per group and column.
bool ReadConvertedPalette(int group, int column, int mode, Palette& out, uint64_t& reported) {
    const std::string path = PaletteImagePath(group, column);
    if (path.empty()) return false;
    if (!ReadTgaColourMap(path.c_str(), out)) {
        // Each pair gets its own bit: group 5, column 6 is 5 * 7 + 6 = 41, which is why the mask
        // is 64 bits wide. More than 64 pairs would need another kind of record.
        const uint64_t bit = uint64_t{1} << (group * kPaletteColumnCount + column);
        if (!(reported & bit)) KV_LOG_WARN("palette", "palette image %s is missing or damaged", path.c_str());
        reported |= bit;
        return false;
    }
    ConvertPalette(mode, out);
    return true;
}

} // namespace

std::string PaletteImagePath(int group, int column) {
    if (group < 0 || group >= kPaletteGroupCount || !ValidColumn(column)) return {};
    std::string path = kPaletteFolder;
    path += '\\';
    path += PaletteFileTable[group][column];
    return path;
}

// Uses the date alone, to seed the wanted column when none is known; UpdateSeasonIndex then
// refines it by temperature and weather. The variants mirror each other around the new year:
// December 14 is the second winter, December 15 to January 14 the third, January 15 the second
// again, and then plain winter.
int SeasonFromDate(int month, int day) {
    switch (month) {
    case kMarch:
    case kApril:
    case kMay: return kSpring;
    case kJune:
    case kJuly:
    case kAugust:
    case kSeptember: return kSummer;
    case kOctober: return kAutumn;
    case kNovember: return kLateAutumn;
    case kFebruary: return kWinter;
    case kDecember: return day <= 13 ? kWinter : day == 14 ? kSecondWinter : kThirdWinter;
    case kJanuary: return day <= 14 ? kThirdWinter : day == 15 ? kSecondWinter : kWinter;
    default: return kSpring;
    }
}

int PaletteGroupFromName(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    // The folder is cut off before the dot is looked for, so a dot in a folder name does no harm.
    // "abcdefgp03.tga" leaves ten characters with 'p' at index 7 and gives 3. Results run up to
    // 99, so callers must check the range themselves.
    if (name.size() != kGroupNameLength) return -1;
    const char mark = name[kGroupMarkIndex];
    const char tens = name[kGroupMarkIndex + 1], ones = name[kGroupMarkIndex + 2];
    if (mark != 'p' && mark != 'P') return -1;
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return -1;
    return (tens - '0') * 10 + (ones - '0');
}

bool ParseTgaColourMap(std::span<const uint8_t> file, Palette& out) {
    os::ByteReader in(file);
    const uint8_t idLength = in.u8();
    const uint8_t mapType = in.u8();
    const uint8_t imageType = in.u8();
    if (!in.seek(kTgaFirstEntryOffset)) return false;
    const uint16_t firstEntry = in.u16();
    if (!in.seek(kTgaColourMapLengthOffset)) return false;
    const uint16_t entries = in.u16();
    const uint8_t entryBits = in.u8();
    // The colour map starts after the fixed header and the identification field, whose length is
    // the file's first byte. The fields are checked only after this, once the whole header is
    // known to be present.
    if (!in.seek(kTgaHeaderSize) || !in.skip(idLength)) return false;
    if (mapType != kTgaHasColourMap || imageType != kTgaColourMapped || firstEntry != 0) return false;
    if (entries == 0 || entries > kPaletteEntryCount || (entryBits != 24 && entryBits != 32)) return false;
    const std::size_t entryBytes = entryBits / 8;
    if (!in.need(entries * entryBytes)) return false;
    // Decoded into a local, zeroed palette: entries the file does not supply stay 0, and `out` is
    // written only after the last check, which keeps it unchanged on failure.
    Palette palette{};
    for (uint16_t i = 0; i < entries; ++i) {
        if (entryBytes == 4) {
            palette[i] = in.u32();
        } else {
            // The bytes are stored blue, green, red, and the three reads must stay in that order
            // as separate declarators. Bytes 10 20 30 (hex) become 0xFF302010.
            const uint32_t b = in.u8(), g = in.u8(), r = in.u8();
            palette[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    if (!in.ok()) return false;
    out = palette;
    return true;
}

int ReadTgaColourMap(const char* path, Palette& out) {
    if (!path || !HasTgaExtension(path)) return 0;
    std::vector<uint8_t> bytes;
    if (!ReadImageFile(path, bytes)) return 0;
    return ParseTgaColourMap(bytes, out) ? 1 : 0;
}

// The multipliers stand for shifts into the packed layout. 0xFFFF8040 in mode 1 gives 0x8000 + 31
// * 1024 + 16 * 32 + 8 = 0xFE08, and in mode 2 gives 0xFF84. Mode 1 keeps one alpha bit, set for
// any alpha other than 0.
uint32_t ConvertPaletteEntry(int mode, uint32_t argb) {
    const uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    switch (mode) {
    case kPaletteArgb1555: return (a != 0 ? 0x8000u : 0u) + (r >> 3) * 1024 + (g >> 3) * 32 + (b >> 3);
    case kPaletteArgb4444: return (a >> 4) * 4096 + (r >> 4) * 256 + (g >> 4) * 16 + (b >> 4);
    default: return argb;
    }
}

// Apply it once to a freshly read palette. In modes 1 and 2 the result is no longer ARGB, so a
// second pass would read the packed bits as green and blue.
void ConvertPalette(int mode, Palette& palette) {
    for (uint32_t& entry : palette) entry = ConvertPaletteEntry(mode, entry);
}

// Parses the colour map first, which also proves that the header is complete and the entry size is
// 24 or 32 bits; the direct reads of header bytes further down rely on that. Everything gathers in
// a local image that is moved to `out` at the end.
bool ParsePaletteIndexImage(std::span<const uint8_t> file, PaletteIndexImage& out) {
    PaletteIndexImage image;
    if (!ParseTgaColourMap(file, image.palette)) return false;
    os::ByteReader in(file);
    if (!in.seek(kTgaWidthOffset)) return false;
    image.width = in.u16();
    image.height = in.u16();
    const uint8_t pixelBits = in.u8();
    if (!in.ok() || pixelBits != kIndexBits) return false;
    if (image.width == 0 || image.height == 0 || image.width > kPaletteTextureMaxSide ||
        image.height > kPaletteTextureMaxSide)
        return false;
    // The indices follow the identification field and the colour map.
    const std::size_t entryBytes = file[7] / 8;
    const std::size_t entries =
        std::size_t(file[kTgaColourMapLengthOffset]) | std::size_t(file[kTgaColourMapLengthOffset + 1]) << 8;
    // With no identification field and 256 entries of 3 bytes, the indices start at 18 + 0 + 768 =
    // 786.
    const std::size_t start = kTgaHeaderSize + file[0] + entries * entryBytes;
    const std::size_t count = std::size_t(image.width) * image.height;
    if (!in.seek(start) || !in.need(count)) return false;
    // The file's rows run bottom-up; the record keeps the top row first.
    image.pixels.reserve(count);
    // The reserve has to come first: it provides the storage passed here, and the row inserts
    // below then fill that same storage without reallocating.
    os::MakePagesPresent(image.pixels.data(), count);
    const uint8_t* rows = file.data() + start;
    for (uint32_t y = 0; y < image.height; ++y) {
        // For a height of 4, y = 0 copies file row 3 and y = 3 copies file row 0.
        const uint8_t* row = rows + std::size_t(image.height - 1 - y) * image.width;
        image.pixels.insert(image.pixels.end(), row, row + image.width);
    }
    out = std::move(image);
    return true;
}

// ------------------------------------------------------------ the set

CPaletteSet::CPaletteSet(CD3DDevice* device_) : device(device_) {
    TraceLifecycle("+CPaletteSet");
    (void)Reset(); // without tables the set runs on, building no blend
}

CPaletteSet::~CPaletteSet() { TraceLifecycle("-CPaletteSet"); }

int CPaletteSet::Reset() {
    // The lists are emptied along with the mode change because FillTexture takes the texel size
    // from the current mode; a record made under another mode would no longer match its texture.
    formatMode = device ? ModeOfAlphaFormat(device->GetAlphaTextureFormat()) : kPaletteArgb8888;
    textures.clear();
    for (auto& list : groupTextures) list.clear();
    pendingFillStep = kNoPendingFill;
    blendState = kBlendIdle;
    blendStep = 0;
    loadedColumn = kNoColumn;
    wantedColumn = kNoColumn;
    lastWeatherCode = 0;
    accumulatedMs = 0;
    for (auto& table : blendTables) {
        // One table is 12 * 256 = 3,072 entries, zeroed. The non-throwing form turns lack of
        // memory into a null pointer, handled just below.
        table.reset(new (std::nothrow) uint32_t[std::size_t(kPaletteBlendSteps) * kPaletteEntryCount]());
        if (!table) {
            // Tables exist for all groups or for none, so no blend can run with only some groups
            // present.
            for (auto& other : blendTables) other.reset();
            return 0;
        }
    }
    return 1;
}

// The pending step is dropped with the tables it would read. Afterwards BlendPalette returns empty
// spans and BuildBlendTables returns false until Reset allocates the tables again.
void CPaletteSet::Free() {
    pendingFillStep = kNoPendingFill;
    textures.clear();
    for (auto& list : groupTextures) list.clear();
    for (auto& table : blendTables) table.reset();
    fileBytes = {};
}

gpu::TexturePtr CPaletteSet::LoadTexture(std::string_view path, int kind, gpux::ImageInfo* info) {
    std::string native;
    if (!TakesPath(path) || !ResolveGameFile(path, native)) return nullptr;
    // This path reads through the set's own fileBytes, so two calls must not overlap. Threads that
    // decode side by side call PrepareTexture with a buffer each.
    return FileTexture(path, PrepareTexture(native, kind, fileBytes), info);
}

bool CPaletteSet::TakesPath(std::string_view path) const {
    const int group = PaletteGroupFromName(path);
    if (group < kFirstRefilledGroup || group > kLastRefilledGroup || !HasTgaExtension(path)) return false;
    return device && device->GetDevice();
}

// Has three outcomes: texture and record both set, `refused` set for a file that was read but does
// not fit, or neither for a failed read, creation or fill. It reads `device` and `formatMode`, so
// Reset must not run meanwhile. The record's group and weak texture pointer stay unset until
// FileTexture.
PreparedPaletteTexture CPaletteSet::PrepareTexture(
    const std::string& nativePath, int kind, std::vector<uint8_t>& bytes) const {
    PreparedPaletteTexture prepared;
    gpu::Device* gpuDevice = device ? device->GetDevice() : nullptr;
    if (!gpuDevice || os::ReadRegularFileReusing(nativePath, gpux::kMaxImageFileBytes, bytes) != os::FileReadResult::Ok)
        return prepared;
    PaletteIndexImage image;
    if (!ParsePaletteIndexImage(bytes, image)) {
        prepared.refused = true;
        return prepared;
    }

    const gpu::Format format = TextureFormatOfMode(formatMode);
    // One level: the device samples a texture's top level only, and a
    // palette refill writes only that level, so smaller levels would hold
    // nothing but a third again of the texture's memory in zeros.
    // FillTexture below writes every texel before the texture is handed out
    // (a fill that fails lets it go unread): its storage is not cleared first.
    gpu::TexturePtr texture;
    if (gpu::Failed(gpuDevice->CreateTexture(image.width, image.height, 1, gpu::kUsageNone, format, gpu::Pool::Managed,
            texture, gpu::NewPixels::Unwritten)) ||
        !texture)
        return prepared;

    auto record = std::make_unique<PaletteTexture>();
    record->pixels = std::move(image.pixels);
    record->info.width = image.width;
    record->info.height = image.height;
    record->info.depth = 0;
    record->info.mipLevels = 0;
    record->info.format = format;
    record->info.fileFormat = gpux::ImageFileFormat::Tga;
    record->kind = kind;
    // The palette must be in the texture's format before the fill, since FillTexture copies
    // entries without converting them.
    ConvertPalette(formatMode, image.palette);
    if (!FillTexture(*texture, *record, image.palette)) return prepared;
    prepared.texture = std::move(texture);
    prepared.record = std::move(record);
    return prepared;
}

// Changes the lists and may refill textures, so unlike PrepareTexture it must not run on several
// threads at once. The group is worked out again from the path, because the prepared record does
// not carry it.
gpu::TexturePtr CPaletteSet::FileTexture(
    std::string_view path, PreparedPaletteTexture prepared, gpux::ImageInfo* info) {
    if (prepared.refused)
        KV_LOG_WARN("palette", "%.*s is not a palette image the game takes; loaded as a plain texture",
            int(path.size()), path.data());
    const int group = PaletteGroupFromName(path);
    if (!prepared.texture || !prepared.record || group < kFirstRefilledGroup || group > kLastRefilledGroup)
        return nullptr;
    // A texture filed after a blend step keeps its file's colours until the
    // next step, as when the step was written at once.
    MakeTexturesCurrent();
    // Taken before the record is moved into `textures`. The raw pointer filed under the group
    // stays valid as that vector grows, since growth moves the owning pointers and not the
    // records.
    PaletteTexture* record = prepared.record.get();
    record->group = group;
    // A weak reference; the strong one goes back to the caller, who alone decides how long the
    // texture lives.
    record->texture = prepared.texture;
    if (info) *info = record->info;
    groupTextures[std::size_t(group)].push_back(record);
    textures.push_back(std::move(prepared.record));
    return std::move(prepared.texture);
}

bool CPaletteSet::FillTexture(
    gpu::Texture& texture, const PaletteTexture& record, std::span<const uint32_t> palette) const {
    const uint32_t width = record.info.width, height = record.info.height;
    // Exactly 256 entries means that any index byte is a valid lookup, and the pixel count check
    // keeps the row walk inside the record.
    if (palette.size() != kPaletteEntryCount || record.pixels.size() != std::size_t(width) * height) return false;
    gpu::SurfaceDesc desc;
    if (gpu::Failed(texture.GetLevelDesc(0, desc)) || uint32_t(desc.width) != width || uint32_t(desc.height) != height)
        return false;
    const bool wide = formatMode != kPaletteArgb1555 && formatMode != kPaletteArgb4444;
    const std::size_t texelBytes = wide ? 4 : 2;
    gpu::LockedRect locked;
    if (gpu::Failed(texture.LockRect(0, locked, nullptr)) || !locked.bits) return false;
    // A row shorter than its texels would make each write run into the next row, and the last one
    // past the end. The texture is already locked here, so it is unlocked before giving up.
    if (std::size_t(locked.pitch) < width * texelBytes) {
        (void)texture.UnlockRect(0);
        return false;
    }
    uint8_t* out = static_cast<uint8_t*>(locked.bits);
    const uint8_t* index = record.pixels.data();
    // The palette in a local table: the stores into the texture cannot
    // alias it, so the lookups stay in registers and the first cache level.
    if (wide) {
        std::array<uint32_t, kPaletteEntryCount> lookup;
        std::copy(palette.begin(), palette.end(), lookup.begin());
        // Rows of 32-bit texels on 32-bit boundaries (the surfaces' storage is
        // 32-bit words) are written in place; any other layout row by row
        // through a copy.
        const bool inPlace = reinterpret_cast<std::uintptr_t>(out) % alignof(uint32_t) == 0 &&
            std::size_t(locked.pitch) % alignof(uint32_t) == 0;
        std::vector<uint32_t> row(inPlace ? 0 : width);
        // The indices are packed tightly but texture rows may be padded, so the source moves by
        // width and the target by pitch.
        for (uint32_t y = 0; y < height; ++y, index += width, out += locked.pitch) {
            uint32_t* texels = inPlace ? reinterpret_cast<uint32_t*>(out) : row.data();
            for (uint32_t x = 0; x < width; ++x) texels[x] = lookup[index[x]];
            if (!inPlace) std::memcpy(out, row.data(), width * texelBytes);
        }
    } else {
        std::array<uint16_t, kPaletteEntryCount> narrow;
        // In the 16-bit modes the colour sits in each entry's low half, so the cast loses nothing.
        for (std::size_t i = 0; i < narrow.size(); ++i) narrow[i] = uint16_t(palette[i]);
        std::vector<uint16_t> row(width);
        for (uint32_t y = 0; y < height; ++y, index += width, out += locked.pitch) {
            for (uint32_t x = 0; x < width; ++x) row[x] = narrow[index[x]];
            std::memcpy(out, row.data(), width * texelBytes);
        }
    }
    return gpu::Succeeded(texture.UnlockRect(0));
}

void CPaletteSet::FillGroup(int group, std::span<const uint32_t> palette) {
    if (group < 0 || group >= kPaletteGroupCount) return;
    for (PaletteTexture* record : groupTextures[std::size_t(group)]) {
        // Locking holds the texture for the length of the fill, even if its owner lets go
        // meanwhile. The record of a released texture stays listed, and is skipped, until Reset or
        // Free.
        const gpu::TexturePtr texture = record->texture.lock();
        // A texture its owner has let go is not refilled.
        if (texture) (void)FillTexture(*texture, *record, palette);
    }
}

// Returns 0 only for a column out of range; unreadable images still give 1. It leaves loadedColumn
// and the blend state to the caller.
int CPaletteSet::LoadAll(int column) {
    if (!ValidColumn(column)) return 0;
    // A group whose image cannot be read keeps the colours it was last
    // given, a blend step included.
    MakeTexturesCurrent();
    for (int group = kFirstRefilledGroup; group <= kLastRefilledGroup; ++group) {
        Palette palette;
        if (ReadConvertedPalette(group, column, formatMode, palette, reportedImages)) FillGroup(group, palette);
    }
    return 1;
}

std::span<const uint32_t> CPaletteSet::BlendPalette(int group, int step) const {
    if (group < 0 || group >= kPaletteGroupCount || step < 0 || step > kLastBlendStep) return {};
    const auto& table = blendTables[std::size_t(group)];
    if (!table) return {};
    // Palettes lie one after another, so step 3 starts at entry 3 * 256 = 768. The span points
    // into the table itself: rebuilding the blend changes what it shows, and Reset or Free ends
    // its life.
    return {table.get() + std::size_t(step) * kPaletteEntryCount, std::size_t(kPaletteEntryCount)};
}

// Builds all six groups, though only groups 2 to 4 are refilled from them; the others can be read
// through BlendPalette. One unreadable image in any group therefore keeps the blend from starting.
bool CPaletteSet::BuildBlendTables(int fromColumn, int toColumn) {
    if (!ValidColumn(fromColumn) || !ValidColumn(toColumn)) return false;
    for (int group = 0; group < kPaletteGroupCount; ++group) {
        uint32_t* table = blendTables[std::size_t(group)].get();
        if (!table) return false;
        // Both ends are read as 8888 and packed to the set's mode only after mixing. The 16-bit
        // layouts do not put channels on byte borders, so MixEntry would blur neighbouring
        // channels together.
        Palette from, to;
        if (!ReadConvertedPalette(group, fromColumn, kPaletteArgb8888, from, reportedImages) ||
            !ReadConvertedPalette(group, toColumn, kPaletteArgb8888, to, reportedImages))
            return false;
        for (int step = 0; step < kPaletteBlendSteps; ++step) {
            // t is 0 at step 0 and 1 at step 11, so the first and last palettes are the two images
            // themselves.
            const float t = float(step) * kPerBlendStep;
            uint32_t* palette = table + std::size_t(step) * kPaletteEntryCount;
            for (int i = 0; i < kPaletteEntryCount; ++i)
                palette[i] = ConvertPaletteEntry(formatMode, MixEntry(from[std::size_t(i)], to[std::size_t(i)], t));
        }
    }
    return true;
}

void CPaletteSet::FillFromBlendTables(int step) {
    pendingFillStep = kNoPendingFill;
    for (int group = kFirstRefilledGroup; group <= kLastRefilledGroup; ++group) {
        const std::span<const uint32_t> palette = BlendPalette(group, step);
        if (!palette.empty()) FillGroup(group, palette);
    }
}

// Decides only which column is wanted; Update compares it with the loaded column and does the
// work. In the months with conditions the column moves one way: once a cold September day has
// brought autumn, a warmer day does not bring summer back.
void CPaletteSet::UpdateSeasonIndex(int32_t month, int32_t hour, int32_t day) {
    const PaletteWeather& weather = GetPaletteWeather();
    const int32_t t = weather.Temperature();
    // Seeds the column on the first call, so that the rules below, several of which depend on the
    // current column, have one to start from.
    if (wantedColumn == kNoColumn) wantedColumn = SeasonFromDate(month, day);
    int32_t& w = wantedColumn;
    switch (month) {
    case kMarch:
    case kApril:
    case kMay: w = kSpring; break;
    case kJune:
    case kJuly:
    case kAugust: w = kSummer; break;
    case kSeptember:
        // September 22 at temperature 14 turns to autumn, while at 18 it stays as it is. October
        // needs either the date or the cold, so by October 11 the change comes whatever the
        // temperature.
        if (w != kAutumn && day >= 20 && t <= 15) w = kAutumn;
        break;
    case kOctober:
        if (w != kAutumn && (day > 10 || t <= 15)) w = kAutumn;
        break;
    case kNovember:
        if (w != kLateAutumn && (day > 15 || t <= 8)) w = kLateAutumn;
        break;
    case kDecember:
        // The first hour of December sets plain winter whatever came before. From there the month
        // moves on to the second winter (day 15, or earlier with snow) and the third (day 20), and
        // does not step back.
        if (day == 1 && hour == 0) {
            w = kWinter;
        } else if (w != kThirdWinter) {
            if (day >= 20)
                w = kThirdWinter;
            else if (w != kSecondWinter && (day >= 15 || weather.WeatherCode() == kSnowWeather))
                w = kSecondWinter;
        }
        break;
    case kJanuary:
        // January runs December's order in reverse, from the third winter through the second (day
        // 15, or earlier at temperature 12 or more) to plain winter on day 20, where it stays.
        if (w != kWinter) {
            if (day >= 20)
                w = kWinter;
            else if (w != kSecondWinter && (day >= 15 || t >= 12))
                w = kSecondWinter;
        }
        break;
    case kFebruary: w = kWinter; break;
    default: break;
    }
}

void CPaletteSet::Update(int64_t advanceMs) {
    // With the option off nothing advances: time is not accumulated and lastWeatherCode keeps its
    // value, so weather that differs when the option comes back on is noticed then.
    if (advanceMs <= 0 || OptionValue(OptionId::DayNightPalette) == 0) return;

    const int32_t weatherCode = GetPaletteWeather().WeatherCode();
    if (weatherCode != lastWeatherCode) {
        if (CPaletteState* state = SingletonTable.paletteState) state->StartWeatherFade();
        lastWeatherCode = weatherCode;
    }

    if (ValidColumn(wantedColumn) && wantedColumn != loadedColumn) {
        // With no column applied yet there is nothing to blend from.
        if (blendState == kBlendLoadAtOnce || loadedColumn == kNoColumn) {
            (void)LoadAll(wantedColumn);
            loadedColumn = wantedColumn;
            blendState = kBlendIdle;
            blendStep = 0;
        } else {
            // The new tables replace those a step not yet written reads.
            MakeTexturesCurrent();
            // loadedColumn becomes the target as soon as the blend starts, not when it ends. If
            // the wanted column changes midway, the next blend therefore starts from that target's
            // palette. When the tables cannot be built, loadedColumn stays put and the next update
            // tries again.
            if (BuildBlendTables(loadedColumn, wantedColumn)) {
                blendState = kBlendRunning;
                blendStep = 0;
                loadedColumn = wantedColumn;
            }
        }
    }

    // Time adds up even while no blend runs, so the first step of a new blend can come sooner than
    // six game hours after its start.
    accumulatedMs += advanceMs;
    if (accumulatedMs >= kPaletteBlendStepMs) {
        // An advance of 50,000,000 ms gives 2 steps, and the remaining 6,800,000 ms are dropped
        // with the reset below.
        const int64_t steps = accumulatedMs / kPaletteBlendStepMs;
        accumulatedMs = 0;
        if (blendState == kBlendRunning) {
            // Added and clamped in 64 bits before narrowing, so a very long advance cannot
            // overflow: step 9 plus 5 stops at 11.
            blendStep = int32_t(std::clamp<int64_t>(int64_t(blendStep) + steps, 0, kLastBlendStep));
            // Only the latest step is remembered. Steps passed between two draws are skipped, and
            // the textures are filled once with the last. The step can still be pending after the
            // blend has gone idle.
            pendingFillStep = blendStep;
            if (blendStep == kLastBlendStep) blendState = kBlendIdle;
        }
    }
}

// Cheap to call before every draw, as it returns at once when nothing is pending. The step is
// copied and cleared first, so it is written no more than once.
void CPaletteSet::MakeTexturesCurrent() {
    if (pendingFillStep == kNoPendingFill) return;
    const int step = pendingFillStep;
    pendingFillStep = kNoPendingFill;
    FillFromBlendTables(step);
}
