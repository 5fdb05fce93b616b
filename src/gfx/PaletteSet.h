#pragma once
// The seasonal palettes of the land and structure graphics.
//
// Those graphics are colour-mapped TGA images turned into palette textures:
// the set keeps each texture's pixel indices and refills the texture when
// the palette of its group changes. Every texture belongs to a palette group
// (from its file name); every group has seven palette images, one per
// column: 0 spring, 1 summer, 3 autumn, 2 late autumn, 4 winter, 5 and 6 the
// winter variants around the turn of the year. The wanted column moves
// every game hour with the calendar and the weather; it is applied at once
// when a game starts and otherwise reached by a blend of twelve palettes,
// one step every six game hours. The wanted column is saved with the game.
//
// Palette images and palette textures are outside input: the readers take
// uncompressed colour-mapped TGA files (image type 1) with 24- or 32-bit
// colour-map entries from entry 0, at most 256 of them, and, for textures,
// 1 to 4,096 pixels a side with an index byte for every pixel. Anything
// else is refused and the caller falls back.
#include "platform/gpu/Gpu.h"
#include "platform/gpux/ImageFile.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CD3DDevice;

inline constexpr int kPaletteGroupCount = 6;
inline constexpr int kPaletteColumnCount = 7;
inline constexpr int kPaletteEntryCount = 256;
// The groups whose textures are refilled.
inline constexpr int kFirstRefilledGroup = 2;
inline constexpr int kLastRefilledGroup = 4;
// A blend table holds the palettes of steps 0 (the old column) to 11 (the
// new one).
inline constexpr int kPaletteBlendSteps = 12;
inline constexpr int kLastBlendStep = kPaletteBlendSteps - 1;
inline constexpr int64_t kPaletteBlendStepMs = 21'600'000; // six game hours
// The largest side of a palette texture.
inline constexpr uint32_t kPaletteTextureMaxSide = gpu::kMaxTextureSide;

using Palette = std::array<uint32_t, kPaletteEntryCount>;

// The kinds the land and the structure table file their textures under.
inline constexpr int kPaletteKindLand = 0;
inline constexpr int kPaletteKindStructure = 1;

// The palette image names by group and column, in the folder
// "Graphics\palette".
extern const char* const PaletteFileTable[kPaletteGroupCount][kPaletteColumnCount];
// The game path of a palette image; empty for a group or column out of range.
std::string PaletteImagePath(int group, int column);

// The column of a date (month 1 to 12, day of the month): 0 to 6. A month
// out of range gives 0.
int SeasonFromDate(int month, int day);

// The palette group in a path's file name: a name of exactly ten characters
// (extension not counted) with 'p' or 'P' at index 7 followed by two decimal
// digits; -1 otherwise.
int PaletteGroupFromName(std::string_view path);

// The colour map of a colour-mapped TGA file's bytes as 256 ARGB entries
// (24-bit entries opaque, entries past the map 0). False for a file the
// palettes do not take; out is then unchanged.
[[nodiscard]] bool ParseTgaColourMap(std::span<const uint8_t> file, Palette& out);
// The colour map of a TGA file at a game path with the extension ".tga" (any
// case). 1 when read, 0 otherwise (out unchanged).
[[nodiscard]] int ReadTgaColourMap(const char* path, Palette& out);

// Palette entries as the set's format mode stores them.
enum PaletteFormatMode : int32_t { kPaletteArgb8888 = 0, kPaletteArgb1555 = 1, kPaletteArgb4444 = 2 };
// Converts 256 ARGB entries in place: modes 1 and 2 leave the 16-bit colour
// in each entry's low half; mode 0 (and any other) leaves them unchanged.
void ConvertPalette(int mode, Palette& palette);
uint32_t ConvertPaletteEntry(int mode, uint32_t argb);

// A colour-mapped image as a palette texture takes it: the colour map and
// one index a pixel, top row first.
struct PaletteIndexImage {
    uint32_t width = 0, height = 0;
    Palette palette{};
    std::vector<uint8_t> pixels;
};
// Reads an image from a TGA file's bytes: the colour map as
// ParseTgaColourMap does, 8-bit indices stored bottom row first. False for
// a file refused (out unchanged).
[[nodiscard]] bool ParsePaletteIndexImage(std::span<const uint8_t> file, PaletteIndexImage& out);

// One palette texture of the set.
struct PaletteTexture {
    // The caller of LoadTexture owns the texture; the set refills it while
    // it lives and skips it once its owner has let it go.
    std::weak_ptr<gpu::Texture> texture;
    std::vector<uint8_t> pixels; // width × height indices, top row first
    gpux::ImageInfo info;
    int32_t kind = 0;  // the caller's kind, 0 to 4
    int32_t group = 0; // 2, 3 or 4
};

// A palette texture read, made and filled but not yet in a set
// (CPaletteSet::PrepareTexture), so that pictures can be decoded side by
// side and filed in the order they were listed.
struct PreparedPaletteTexture {
    gpu::TexturePtr texture;
    std::unique_ptr<PaletteTexture> record;
    // The file was read but is not a palette image the set takes.
    bool refused = false;
};

class CPaletteSet {
public:
    explicit CPaletteSet(CD3DDevice* device = nullptr);
    virtual ~CPaletteSet();
    CPaletteSet(const CPaletteSet&) = delete;
    CPaletteSet& operator=(const CPaletteSet&) = delete;

    // The format mode from the device's alpha texture format, the lists
    // emptied, blend idle at step 0, no column loaded or wanted, weather 0,
    // accumulator 0, the six blend tables allocated. 0 when memory for the
    // tables runs out (then there are none, and no blend is built).
    int Reset();
    // Loads a colour-mapped image whose file name names group 2, 3 or 4 into
    // a palette texture of the set's format and registers it. kind: the
    // caller's kind, 0 to 4. Null for any other name, a file that is not a
    // ".tga", cannot be read or is refused, or a texture that cannot be
    // created or filled. May run on the loading thread.
    [[nodiscard]] gpu::TexturePtr LoadTexture(std::string_view path, int kind, gpux::ImageInfo* info);
    // LoadTexture in two halves. TakesPath: whether a path names a picture
    // the set makes a palette texture of. PrepareTexture reads the file at
    // a resolved path (into fileBytes, whose memory is reused) and makes and
    // fills its texture; it changes nothing in the set, so several may run
    // at once on other threads. FileTexture registers what it made (a
    // refused file is named in the log) and gives LoadTexture's answer.
    [[nodiscard]] bool TakesPath(std::string_view path) const;
    [[nodiscard]] PreparedPaletteTexture PrepareTexture(
        const std::string& nativePath, int kind, std::vector<uint8_t>& fileBytes) const;
    [[nodiscard]] gpu::TexturePtr FileTexture(
        std::string_view path, PreparedPaletteTexture prepared, gpux::ImageInfo* info);
    // The hourly step: moves the wanted column by the month, the day, the
    // hour and the weather.
    void UpdateSeasonIndex(int32_t month, int32_t hour, int32_t day);
    // Fills the textures of groups 2 to 4 with the palettes of a column at
    // once; a group whose image cannot be read keeps its colours (a blend
    // step not yet written is written first). 1.
    [[nodiscard]] int LoadAll(int column);
    // Once per game frame, with the frame's advance of game milliseconds:
    // follows weather changes, starts a blend toward the wanted column and
    // moves a running blend one step every six game hours. A step's palette
    // is written into the textures only when they are next drawn with
    // (MakeTexturesCurrent): frames nobody looks at refill nothing.
    void Update(int64_t advanceMs);
    // Writes the blend step the textures are behind by, if any, into them.
    // Called before anything draws with the textures or reads their pixels.
    void MakeTexturesCurrent();
    // Whether a blend step waits to be written into the textures.
    bool TexturesBehind() const { return pendingFillStep != kNoPendingFill; }
    // Frees the records, their pixels and the blend tables (not the
    // textures).
    void Free();

    // The blend tables' palette of a group and step (0 to 11); empty when
    // there are no tables or the numbers are out of range.
    std::span<const uint32_t> BlendPalette(int group, int step) const;
    const std::vector<std::unique_ptr<PaletteTexture>>& Textures() const { return textures; }
    // Fills every live texture of groups 2 to 4 with the blend tables' palette
    // of the step at once (a step not yet written is then dropped).
    void FillFromBlendTables(int step);

    enum BlendState : int32_t { kBlendOff = 0, kBlendLoadAtOnce = 1, kBlendIdle = 2, kBlendRunning = 3 };
    static constexpr int32_t kNoColumn = -1;

    int32_t formatMode = kPaletteArgb8888;
    CD3DDevice* device = nullptr;

private:
    // Builds the tables of every group from one column to another; false at
    // the first image that cannot be read.
    [[nodiscard]] bool BuildBlendTables(int fromColumn, int toColumn);
    void FillGroup(int group, std::span<const uint32_t> palette);
    [[nodiscard]] bool FillTexture(
        gpu::Texture& texture, const PaletteTexture& record, std::span<const uint32_t> palette) const;

    static constexpr int32_t kNoPendingFill = -1;
    // The blend step whose palettes the textures do not hold yet.
    int32_t pendingFillStep = kNoPendingFill;
    // Each group's table: kPaletteBlendSteps palettes of kPaletteEntryCount.
    std::array<std::unique_ptr<uint32_t[]>, kPaletteGroupCount> blendTables;
    std::vector<std::unique_ptr<PaletteTexture>> textures;
    std::array<std::vector<PaletteTexture*>, kPaletteGroupCount> groupTextures;
    // The palette images already named in the log as unreadable.
    uint64_t reportedImages = 0;
    // The last picture file LoadTexture read: its memory is reused for the
    // next one rather than fresh memory taken for each.
    std::vector<uint8_t> fileBytes;

public:
    int32_t blendState = kBlendIdle;
    int32_t blendStep = 0;
    int32_t loadedColumn = kNoColumn;
    // 0 to 6, or kNoColumn while not determined; saved with the game.
    int32_t wantedColumn = kNoColumn;
    int32_t lastWeatherCode = 0;
    int64_t accumulatedMs = 0;
};
