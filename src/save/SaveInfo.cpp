#include "save/SaveInfo.h"

#include <algorithm>
#include <array>

#include "core/GameInfo.h"
#include "core/GameStateView.h"
#include "save/SaveSections.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "platform/gpu/Gpu.h"
#include "platform/os/ByteIO.h"
#include "platform/os/TextCodec.h"
#include "sim/Calendar.h"
#include "world/Land.h"

int SaveTextWideFlag = 1;

namespace {

constexpr char kTgaSignature[] = "TRUEVISION-XFILE";

void PutU32(std::span<std::uint8_t> b, std::size_t offset, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[offset + std::size_t(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The four texts of the record, cut as section 1 stores them.
std::array<std::u16string, 4> RecordTexts() {
    return {GameInfoText16(GameInfo.gameName, kGameNameUnits - 1),
        GameInfoText16(GameInfo.cityName, kGameNameUnits - 1), GameInfoText16(GameInfo.companyName, kGameNameUnits - 1),
        GameInfoText16(GameInfo.comment, kGameCommentUnits - 1)};
}

std::uint32_t RecordTextUnits() {
    std::uint32_t s = 0;
    for (const std::u16string& t : RecordTexts()) s += static_cast<std::uint32_t>(t.size());
    return s;
}

// ------------------------------------------------------------ thumbnail

// The whole minimap, every layer computed afresh, drawn over the target.
// Without a land (or its minimap texture) nothing is drawn.
void DrawLandMinimap(gpu::Device& device, int size) {
    CLand* land = SingletonTable.land;
    if (!land) return;
    land->UpdateMinimapRect(0, 0, kMinimapSide, kMinimapSide, kMinimapAllLayers);
    land->DrawMinimap(device, 255, 0, 0, size, size, 0);
}
ThumbnailMapDrawer MapDrawer = DrawLandMinimap;

struct ThumbnailVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};
static_assert(sizeof(ThumbnailVertex) == 28);
constexpr std::uint32_t kThumbnailFvf = gpu::kFvfXyzRhw | gpu::kFvfDiffuse | gpu::kFvfTex1;
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

// Puts the device's states back when the thumbnail is done, whichever step
// it ends at: the back buffer as the render target, the minification filter,
// the texture of stage 0 and the vertex format.
class ThumbnailStateGuard {
public:
    explicit ThumbnailStateGuard(gpu::Device& device) : device_(device) {
        // The device always has its back buffer.
        (void)device_.GetBackBuffer(backBuffer_);
        // Reads of fixed, in-range state cannot fail.
        (void)device_.GetTexture(0, texture_);
        (void)device_.GetSamplerState(0, gpu::kSampMinFilter, minFilter_);
        (void)device_.GetFVF(fvf_);
    }
    ~ThumbnailStateGuard() {
        // The device refuses only state, stage and slot numbers out of range; these are fixed ones in range.
        (void)device_.SetSamplerState(0, gpu::kSampMinFilter, minFilter_);
        (void)device_.SetTexture(0, texture_);
        (void)device_.SetFVF(fvf_);
        // The device's own back buffer is always a render target it takes.
        if (backBuffer_) (void)device_.SetRenderTarget(0, backBuffer_);
    }
    ThumbnailStateGuard(const ThumbnailStateGuard&) = delete;
    ThumbnailStateGuard& operator=(const ThumbnailStateGuard&) = delete;
    const gpu::SurfacePtr& BackBuffer() const { return backBuffer_; }

private:
    gpu::Device& device_;
    gpu::SurfacePtr backBuffer_;
    gpu::TexturePtr texture_;
    std::uint32_t minFilter_ = gpu::kTexfPoint;
    std::uint32_t fvf_ = 0;
};

} // namespace

// ------------------------------------------------------------ sizes

std::uint32_t GetSaveInfoStringAreaSize() { return 2 * RecordTextUnits() + 8; }
std::uint32_t GetSaveInfoRecordSize() { return kSaveInfoRecordHeadSize + GetSaveInfoStringAreaSize(); }
std::uint32_t GetSaveInfoBlockSize() { return kSaveInfoRecordOffset + GetSaveInfoRecordSize(); }

// ------------------------------------------------------------ filling

int InitSaveInfoHeader(std::span<std::uint8_t> header, std::uint32_t blockSize) {
    if (header.size() < kSaveInfoHeaderSize) return 0;
    std::fill_n(header.begin(), kSaveInfoHeaderSize, std::uint8_t{0});
    std::copy(kSaveInfoMagic.begin(), kSaveInfoMagic.end(), header.begin());
    PutU32(header, 4, kSaveInfoHeaderSize);
    PutU32(header, 8, blockSize);
    PutU32(header, 12, 1);
    PutU32(header, 16, 1);
    // 20: the wide-strings flag, set by the writer of the file; 24, 28: 0.
    return 1;
}

int FillSaveInfoRecord(std::span<std::uint8_t> record) {
    const std::array<std::u16string, 4> texts = RecordTexts();
    std::uint32_t units = 0;
    for (const std::u16string& t : texts) units += static_cast<std::uint32_t>(t.size());
    const std::uint32_t size = kSaveInfoRecordHeadSize + 2 * units + 8;
    if (record.size() != size) return 0;
    os::ByteWriter w(record);
    w.u32(size);
    w.i32(GameInfo.scenarioNumber);
    w.i32(GameInfo.newGameFlag);
    w.i32(GameCalendar.year);
    w.i32(GameCalendar.month);
    w.i32(GameCalendar.day);
    w.i32(GameCalendar.hour);
    w.i32(GameCalendar.minute);
    w.i32(GameCalendar.second);
    w.zeros(12);
    std::uint32_t position = 0;
    for (const std::u16string& t : texts) {
        w.u32(position);
        position += static_cast<std::uint32_t>(t.size()) + 1;
    }
    for (const std::u16string& t : texts) {
        for (char16_t u : t) w.u16(u);
        w.u16(0);
    }
    return w.ok() && w.pos() == size ? 1 : 0;
}

int InitThumbnailBmpHeader(std::span<std::uint8_t> bitmap) {
    if (bitmap.size() < kSaveInfoBmpHeaderSize) return 0;
    os::ByteWriter w(bitmap.first(kSaveInfoBmpHeaderSize));
    // File header.
    w.u8('B');
    w.u8('M');
    w.u32(kSaveInfoBmpFileSize);
    w.u16(0);
    w.u16(0);
    w.u32(kSaveInfoBmpPixelOffset);
    // Info header: 32-bit rows, bottom-up, uncompressed.
    w.u32(40);
    w.i32(kThumbnailWidth);
    w.i32(kThumbnailWidth);
    w.u16(1);
    w.u16(32);
    w.u32(0);
    w.u32(0);
    w.i32(0);
    w.i32(0);
    w.u32(0x1000000);
    w.u32(0);
    return w.ok() && w.pos() == kSaveInfoBmpHeaderSize ? 1 : 0;
}

int InitThumbnailTga(std::span<std::uint8_t> tga) {
    if (tga.size() != kSaveInfoTgaSize) return 0;
    os::ByteWriter head(tga.first(kSaveInfoTgaHeaderSize));
    head.u8(0);    // no image id
    head.u8(0);    // no colour map
    head.u8(2);    // uncompressed true colour
    head.zeros(5); // colour map specification
    head.u16(0);   // x origin
    head.u16(0);   // y origin
    head.u16(kThumbnailWidth);
    head.u16(kThumbnailWidth);
    head.u8(32);
    head.u8(8); // eight alpha bits, origin at the lower left
    os::ByteWriter foot(tga.last(kSaveInfoTgaFooterSize));
    foot.u32(0); // no extension area
    foot.u32(0); // no developer directory
    for (const char* c = kTgaSignature; *c; ++c) foot.u8(static_cast<std::uint8_t>(*c));
    foot.u8('.');
    foot.u8(0);
    return head.ok() && foot.ok() && foot.pos() == kSaveInfoTgaFooterSize ? 1 : 0;
}

// ------------------------------------------------------------ thumbnail

void SetThumbnailMapDrawer(ThumbnailMapDrawer drawer) { MapDrawer = drawer ? drawer : DrawLandMinimap; }

int RenderSaveThumbnail(std::span<std::uint8_t> block) {
    // The picture needs the running game and the device's scene, which a
    // reset takes away: without them the pixels stay zero.
    const GameStateView* gs = CurrentGameState();
    if (!gs || gs->ResetUnderWay()) return 0;
    CD3DDevice* holder = SingletonTable.d3dDevice;
    gpu::Device* device = holder ? holder->GetDevice() : nullptr;
    return device ? RenderSaveThumbnail(*device, block) : 0;
}

int RenderSaveThumbnail(gpu::Device& device, std::span<std::uint8_t> block) {
    if (block.size() < kSaveInfoPixelOffset + kThumbnailPixelBytes) return 0;
    constexpr int kMapSize = 256;
    constexpr int kSize = int(kThumbnailWidth);
    ThumbnailStateGuard guard(device);
    if (!guard.BackBuffer()) return 0;

    gpu::TexturePtr mapTexture, smallTexture;
    gpu::SurfacePtr copy;
    if (gpu::Failed(device.CreateTexture(
            kMapSize, kMapSize, 1, gpu::kUsageRenderTarget, gpu::Format::X8R8G8B8, gpu::Pool::Default, mapTexture)) ||
        gpu::Failed(device.CreateTexture(
            kSize, kSize, 1, gpu::kUsageRenderTarget, gpu::Format::X8R8G8B8, gpu::Pool::Default, smallTexture)) ||
        gpu::Failed(
            device.CreateOffscreenPlainSurface(kSize, kSize, gpu::Format::X8R8G8B8, gpu::Pool::SystemMem, copy)))
        return 0;
    const gpu::SurfacePtr mapTarget = mapTexture->GetSurfaceLevel(0);
    const gpu::SurfacePtr smallTarget = smallTexture->GetSurfaceLevel(0);
    if (!mapTarget || !smallTarget) return 0;

    // The whole minimap at 256 x 256.
    if (gpu::Failed(device.SetRenderTarget(0, mapTarget)) ||
        gpu::Failed(device.Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, kOpaqueBlack, 1.0f, 0)))
        return 0;
    MapDrawer(device, kMapSize);

    // Halved onto 128 x 128 through a linear minification filter.
    if (gpu::Failed(device.SetRenderTarget(0, smallTarget)) ||
        gpu::Failed(device.Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, kOpaqueBlack, 1.0f, 0)) ||
        gpu::Failed(device.SetTexture(0, mapTexture)))
        return 0;
    std::uint32_t minFilter = 0;
    // Reads of fixed, in-range state cannot fail.
    (void)device.GetSamplerState(0, gpu::kSampMinFilter, minFilter);
    // The device refuses only state, stage and slot numbers out of range; these are fixed ones in range.
    if (minFilter != gpu::kTexfLinear) (void)device.SetSamplerState(0, gpu::kSampMinFilter, gpu::kTexfLinear);
    const float s = float(kSize);
    const ThumbnailVertex strip[4] = {
        {0, 0, 0, 1, 0xFFFFFFFFu, 0, 0},
        {s, 0, 0, 1, 0xFFFFFFFFu, 1, 0},
        {0, s, 0, 1, 0xFFFFFFFFu, 0, 1},
        {s, s, 0, 1, 0xFFFFFFFFu, 1, 1},
    };
    // The device refuses only state, stage and slot numbers out of range; these are fixed ones in range.
    (void)device.SetFVF(kThumbnailFvf);
    const gpu::Result drawn =
        device.DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, strip, sizeof(ThumbnailVertex));
    // The device refuses only state, stage and slot numbers out of range; these are fixed ones in range.
    (void)device.SetSamplerState(0, gpu::kSampMinFilter, minFilter);
    (void)device.SetTexture(0, nullptr);
    if (gpu::Failed(drawn)) return 0;

    // Back to the back buffer; the picture is read back and stored bottom-up
    // with opaque alpha.
    if (gpu::Failed(device.SetRenderTarget(0, guard.BackBuffer())) ||
        gpu::Failed(device.GetRenderTargetData(smallTarget, copy)))
        return 0;
    gpu::LockedRect locked;
    if (gpu::Failed(copy->LockRect(locked, nullptr, gpu::kLockReadOnly))) return 0;
    std::span<std::uint8_t> pixels = block.subspan(kSaveInfoPixelOffset, kThumbnailPixelBytes);
    const auto* rows = static_cast<const std::uint8_t*>(locked.bits);
    for (int y = 0; y < kSize; ++y) {
        const std::uint8_t* row = rows + std::size_t(y) * std::size_t(locked.pitch);
        std::uint8_t* out = pixels.data() + std::size_t(kSize - 1 - y) * kThumbnailWidth * 4;
        for (int x = 0; x < kSize; ++x) {
            out[4 * x + 0] = row[4 * x + 0]; // blue
            out[4 * x + 1] = row[4 * x + 1]; // green
            out[4 * x + 2] = row[4 * x + 2]; // red
            out[4 * x + 3] = 0xFF;
        }
    }
    // Unlocks the level locked above, which cannot fail.
    (void)copy->UnlockRect();
    return 1;
}

int FillSaveInfoBlock(std::span<std::uint8_t> block, bool renderThumbnail) {
    const std::uint32_t size = GetSaveInfoBlockSize();
    if (block.size() != size) return 0;
    std::fill(block.begin(), block.end(), std::uint8_t{0});
    if (!InitSaveInfoHeader(block, size)) return 0;
    PutU32(block, 20, 1); // every file this program writes holds UTF-16 strings
    SaveTextWideFlag = 1;
    if (!FillSaveInfoRecord(block.subspan(kSaveInfoRecordOffset)) ||
        !InitThumbnailBmpHeader(block.subspan(kSaveInfoBmpOffset, kSaveInfoBmpHeaderSize)) ||
        !InitThumbnailTga(block.subspan(kSaveInfoTgaOffset, kSaveInfoTgaSize)))
        return 0;
    if (renderThumbnail && !RenderSaveThumbnail(block)) {
        // A thumbnail that could not be made is left black and transparent.
        std::span<std::uint8_t> pixels = block.subspan(kSaveInfoPixelOffset, kThumbnailPixelBytes);
        std::fill(pixels.begin(), pixels.end(), std::uint8_t{0});
    }
    return 1;
}
