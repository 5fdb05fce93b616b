#pragma once
// The graphics device: a deterministic software device shaped after the
// fixed-function model the game draws with. Textures, surfaces, render
// targets and depth surfaces in system memory; every render, texture-stage
// and sampler state is stored and returned (also those the rasterizer does
// not use); vertices, pre-transformed or processed through the transforms
// and lighting, are rasterized span by span into 32-bit buffers with an
// optional depth test; Present hands the back buffer to a sink (an SDL window) or keeps it
// in memory (headless).
//
// Draws and clears are recorded and rasterized in bands: every way to a
// surface's pixels (a lock, a read-back, a copy from it, sampling it as a
// texture, a present to a window, the last presented frame) goes through its
// storage accessors below, which finish the recorded draws first. A device
// whose sink shows every frame rasterizes while the frame is recorded; any
// other rasterizes only when the pixels are needed, and recorded draws whose
// surfaces are wholly cleared before anything reads them are never
// rasterized.
//
// Numeric values of formats and state identifiers are those the game's data
// and tables use (A8R8G8B8 = 21, ZENABLE = 7 ...), so stored values read back
// the same everywhere.
//
// Thread use: the loading thread creates and fills textures while the main
// thread draws, so resource creation, lock and unlock are safe from any
// thread; drawing, state and presentation belong to one thread at a time.
#include "platform/os/MemoryPages.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

namespace gpu {

namespace detail {
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPicturesInHugePages = false;
#else
inline constexpr bool kPicturesInHugePages = true;
#endif

// An allocator whose elements made without a value are left as the memory
// holds them: storage that its owner writes whole before anything reads it
// is not written twice.
template<class T>
struct UnclearedAllocator : std::allocator<T> {
    template<class U>
    struct rebind {
        using other = UnclearedAllocator<U>;
    };
    UnclearedAllocator() = default;
    template<class U>
    UnclearedAllocator(const UnclearedAllocator<U>&) noexcept {}
    // Large blocks of the sizes served come from huge pages: pictures' storage
    // is written whole once made, which costs far less there on first write.
    // Not under the address sanitizer, which watches the edges of ordinary
    // blocks only.
    T* allocate(size_t n) {
        if constexpr (kPicturesInHugePages)
            if (void* block = os::TakeHugePageBlock(n * sizeof(T))) return static_cast<T*>(block);
        return std::allocator<T>::allocate(n);
    }
    void deallocate(T* at, size_t n) {
        if constexpr (kPicturesInHugePages)
            if (os::GiveBackHugePageBlock(at, n * sizeof(T))) return;
        std::allocator<T>::deallocate(at, n);
    }
    template<class U, class... Args>
    void construct(U* at, Args&&... args) {
        if constexpr (sizeof...(Args) == 0)
            ::new (static_cast<void*>(at)) U;
        else
            ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};
} // namespace detail

// The words of a surface's pixels. Made with a size alone they are not
// cleared: every maker either gives them a value or writes them all.
using PixelStorage = std::vector<uint32_t, detail::UnclearedAllocator<uint32_t>>;

// Results, HRESULT-shaped: 0 success, negative failure. A type of its own, so
// that a caller reads every result it is given.
enum class [[nodiscard]] Result : int32_t{};
inline constexpr Result kOk = Result{0};
inline constexpr Result kFalse = Result{1};
inline constexpr Result kErrInvalidCall = Result{-2005530516};     // 0x8876086C
inline constexpr Result kErrNotAvailable = Result{-2005530518};    // 0x8876086A
inline constexpr Result kErrOutOfMemory = Result{-2147024882};     // 0x8007000E
inline constexpr Result kErrDeviceLost = Result{-2005530520};      // 0x88760868
inline constexpr Result kErrDeviceNotReset = Result{-2005530519};  // 0x88760869
inline constexpr Result kErrWasStillDrawing = Result{-2005532132}; // 0x8876021C
inline constexpr Result kErrFileNotFound = Result{-2147024894};    // 0x80070002
inline constexpr Result kErrInvalidData = Result{-2005529767};     // 0x88760B59
// The code as a number (for logs).
constexpr int32_t Code(Result r) { return static_cast<int32_t>(r); }
constexpr bool Succeeded(Result r) { return Code(r) >= 0; }
constexpr bool Failed(Result r) { return Code(r) < 0; }

constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
        (uint32_t(uint8_t(d)) << 24);
}

enum class Format : uint32_t {
    Unknown = 0,
    R8G8B8 = 20,
    A8R8G8B8 = 21,
    X8R8G8B8 = 22,
    R5G6B5 = 23,
    X1R5G5B5 = 24,
    A1R5G5B5 = 25,
    A4R4G4B4 = 26,
    P8 = 41,
    D16 = 80,
    D32 = 71,
    D15S1 = 73,
    D24S8 = 75,
    D24X8 = 77,
    D24X4S4 = 79,
    DXT3 = MakeFourCC('D', 'X', 'T', '3'),
    DXT5 = MakeFourCC('D', 'X', 'T', '5'),
};
// Bytes per pixel of an uncompressed format (0 for block formats and Unknown;
// 4 for depth formats, which are stored as one float per pixel).
int BytesPerPixel(Format format);
bool IsBlockCompressed(Format format);
bool IsDepthFormat(Format format);
// Bytes of one row of pixels (for block formats: one row of 4 × 4 blocks).
size_t RowPitch(Format format, int width);
// Rows of the pitch above in a level of this height (height / 4 rounded up
// for block formats).
int PitchRows(Format format, int height);

enum class Pool : uint32_t { Default = 0, Managed = 1, SystemMem = 2, Scratch = 3 };
enum Usage : uint32_t { kUsageNone = 0, kUsageRenderTarget = 1, kUsageDepthStencil = 2, kUsageDynamic = 0x200 };
enum class ResourceType : uint32_t { Surface = 1, Texture = 3 };

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

struct LockedRect {
    int32_t pitch = 0;
    void* bits = nullptr;
};

struct SurfaceDesc {
    Format format = Format::Unknown;
    uint32_t usage = 0;
    Pool pool = Pool::Default;
    int32_t width = 0, height = 0;
};

// One image: a level of a texture, a render target, a depth surface, the
// back buffer or a system-memory copy. Holds its pixels in its own format
// (the rasterizer samples 32-bit and 16-bit formats where they lie, the
// block formats through a copy decoded once per change: SampledTexels); depth surfaces hold one float
// per pixel. Two surfaces may share one storage (see
// Texture::ShareStorage): the first write access, a lock without
// kLockReadOnly or the writable Data() and Words(), gives the writer its own
// copy, so sharing is never visible through the pixels.
namespace detail {
class DrawQueue;
}

// Whether a new surface's pixels start cleared (zero; X8R8G8B8 opaque
// black) or as the memory holds them, for a maker that writes every byte
// before anything reads them.
enum class NewPixels { Cleared, Unwritten };

class Surface {
public:
    Surface(const SurfaceDesc& desc, NewPixels pixels = NewPixels::Cleared);
    // A surface with the description of `source` sharing its storage.
    struct ShareTag {};
    Surface(const Surface& source, ShareTag);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    const SurfaceDesc& GetDesc() const { return desc_; }
    int32_t Width() const { return desc_.width; }
    int32_t Height() const { return desc_.height; }
    Format GetFormat() const { return desc_.format; }
    // Lock the whole surface (rect null) or a rectangle (for block formats
    // the rectangle must lie on 4-pixel boundaries). A second lock before the
    // unlock fails with kErrInvalidCall.
    [[nodiscard]] Result LockRect(LockedRect& out, const Rect* rect, uint32_t flags = 0);
    [[nodiscard]] Result UnlockRect();
    bool IsLocked() const { return locked_.load(); }

    // Raw storage (pitch bytes per row) for the device and the image code.
    // The writable forms first end any sharing of the storage.
    // Draws a device has recorded but not yet rasterized are finished first
    // when they write this surface (any access) or read it (writable access
    // only), so every caller sees the pixels of all draws made before.
    uint8_t* Data() { return reinterpret_cast<uint8_t*>(Words()); }
    const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(Words()); }
    // The storage as 32-bit words (pixels of A8R8G8B8 / X8R8G8B8 surfaces).
    uint32_t* Words() {
        if (queue_.load(std::memory_order_acquire)) FinishQueuedDraws(true);
        return OwnWords();
    }
    const uint32_t* Words() const {
        if (queuedWrites_.load(std::memory_order_acquire)) FinishQueuedDraws(false);
        return data_->data();
    }
    size_t Pitch() const { return pitch_; }
    size_t SizeBytes() const { return pitch_ * size_t(PitchRows(desc_.format, desc_.height)); }

    // Whether the rasterizer can sample the surface: colour formats with
    // pixels (not depth, not Unknown, not empty).
    bool IsSampleable() const;
    // The pixels as A8R8G8B8, width × height with no padding, decoded from
    // the storage on each call (X8R8G8B8 surfaces keep 0xFF in their unused
    // byte: the device writes it and an unlock sets it). Empty for surfaces
    // that cannot be sampled.
    std::vector<uint32_t> DecodePixels() const;
    // What the rasterizer samples of a block-compressed surface: its pixels as
    // A8R8G8B8, Width() words a row, decoded when first asked for after a
    // write, so a texel is decoded once per change and not at every fetch of
    // every frame. Null for the formats sampled where they lie (32-bit and
    // 16-bit texels) and for surfaces that cannot be sampled. The pixels stay
    // where they are until the surface is written (a write finishes the draws
    // recorded with them first).
    const uint32_t* SampledTexels() const;
    // What a sprite drawn at the texture's own size with its pixel centres
    // on texel corners samples through a linear filter with both axes
    // clamped: the rounded mean of the four texels around each texel
    // corner, (Width() + 1) × (Height() + 1) words, the corner above and
    // left of texel (x, y) at row y, column x. Made from the texels the
    // rasterizer samples when first asked for after a write, and only once
    // a draw has asked for them (WantHalfTexelMeans): most textures are
    // never drawn that way. Null until then, and for formats not sampled
    // as 32-bit texels. Kept where they are until the surface is written,
    // as SampledTexels is.
    const uint32_t* HalfTexelMeans() const;
    void WantHalfTexelMeans() const { meansWanted_.store(true, std::memory_order_relaxed); }
    // Where the texels the rasterizer samples have a nonzero alpha, row by
    // row: words 2·y and 2·y + 1 are the first and last column of row y
    // holding one (the last below the first: none); then four words, the
    // box around all of them: its first and last column, its first and last
    // row (the last column below the first: no such texel). Made when first asked
    // for after a write and kept where they are until the surface is
    // written, as HalfTexelMeans are. Null for formats whose texels are all
    // opaque (X8R8G8B8, X1R5G5B5, R5G6B5), for surfaces that cannot be
    // sampled, and where every row's first and last texel have alpha (no
    // sample can then read only clear texels but through an address mode
    // that does not clamp, which the rasterizer never leaves out).
    const int32_t* AlphaRowExtents() const;
    // Whether this surface and `other` read one storage.
    bool SharesStorageWith(const Surface& other) const { return data_ == other.data_; }

    // Bumped on every unlock; lets owners of derived data see a change.
    uint32_t Revision() const { return revision_.load(); }
    // Changes whenever the storage may have been written (an unlock, or any
    // writable access to the storage): what a copy of the pixels made with
    // one stamp still holds while the stamp stays.
    uint64_t ContentStamp() const {
        return (uint64_t(writes_.load(std::memory_order_relaxed)) << 32) | revision_.load();
    }

private:
    // The draw queue records draws that read and write surfaces, reaching
    // the storage without finishing itself.
    friend class detail::DrawQueue;
    void MakeStorageOwn(); // copies the shared storage
    uint32_t* OwnWords() {
        writes_.fetch_add(1, std::memory_order_relaxed);
        if (data_.use_count() > 1) MakeStorageOwn();
        return data_->data();
    }
    // Rasterizes the draws of the queues that hold this surface: all of them
    // for a writer, those that write it for a reader.
    void FinishQueuedDraws(bool writing) const;
    SurfaceDesc desc_;
    size_t pitch_ = 0;
    // Stored as 32-bit words so 32-bit pixels are read through their own
    // type; shared with the surfaces made from this one until a write.
    std::shared_ptr<PixelStorage> data_;
    std::atomic<bool> locked_{false};
    bool lockReadOnly_ = false;
    std::atomic<uint32_t> revision_{0};
    // Bumped by every writable access to the storage (OwnWords): with the
    // revision, tells SampledTexels that its copy is out of date.
    std::atomic<uint32_t> writes_{0};
    mutable std::mutex sampledLock_;
    mutable PixelStorage sampled_;
    mutable uint64_t sampledStamp_ = 0;
    mutable bool sampledValid_ = false;
    mutable std::atomic<bool> meansWanted_{false};
    mutable std::mutex meansLock_;
    mutable PixelStorage means_;
    mutable uint64_t meansStamp_ = 0;
    mutable bool meansValid_ = false;
    mutable std::mutex extentsLock_;
    mutable std::vector<int32_t> extents_;
    mutable uint64_t extentsStamp_ = 0;
    mutable bool extentsValid_ = false;
    // The queue holding recorded draws that use this surface (null: none),
    // and whether any of them writes it.
    mutable std::atomic<detail::DrawQueue*> queue_{nullptr};
    mutable std::atomic<bool> queuedWrites_{false};
};
using SurfacePtr = std::shared_ptr<Surface>;

// A texture: a chain of levels, level 0 the largest, each level half the
// size of the one before (at least 1).
class Texture {
public:
    Texture(int32_t width, int32_t height, int32_t levels, uint32_t usage, Format format, Pool pool,
        NewPixels pixels = NewPixels::Cleared);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int32_t GetLevelCount() const { return int32_t(levels_.size()); }
    [[nodiscard]] Result GetLevelDesc(int32_t level, SurfaceDesc& out) const;
    // The level's surface (shared, so it can be bound as a render target).
    SurfacePtr GetSurfaceLevel(int32_t level) const;
    // Level 0 as the texture holds it, with no reference of its own (null
    // when there is none): a draw reads it without touching its count.
    const SurfacePtr& Level0() const { return levels_.empty() ? kNoLevel : levels_[0]; }
    [[nodiscard]] Result LockRect(int32_t level, LockedRect& out, const Rect* rect, uint32_t flags = 0);
    [[nodiscard]] Result UnlockRect(int32_t level);
    Format GetFormat() const { return format_; }
    uint32_t GetUsage() const { return usage_; }
    int32_t Width() const;
    int32_t Height() const;
    // A new texture with the same levels reading this texture's storage;
    // either copy gets storage of its own when it is first written.
    std::shared_ptr<Texture> ShareStorage() const;

private:
    Texture() = default;
    Format format_ = Format::Unknown;
    uint32_t usage_ = 0;
    std::vector<SurfacePtr> levels_;
    static inline const SurfacePtr kNoLevel;
};
using TexturePtr = std::shared_ptr<Texture>;

// Render states (identifiers as in the game's state tables).
enum RenderState : uint32_t {
    kRsZEnable = 7,
    kRsFillMode = 8,
    kRsShadeMode = 9,
    kRsZWriteEnable = 14,
    kRsAlphaTestEnable = 15,
    kRsLastPixel = 16,
    kRsSrcBlend = 19,
    kRsDestBlend = 20,
    kRsCullMode = 22,
    kRsZFunc = 23,
    kRsAlphaRef = 24,
    kRsAlphaFunc = 25,
    kRsDitherEnable = 26,
    kRsAlphaBlendEnable = 27,
    kRsFogEnable = 28,
    kRsSpecularEnable = 29,
    kRsFogColor = 34,
    kRsFogTableMode = 35,
    kRsFogStart = 36,
    kRsFogEnd = 37,
    kRsFogDensity = 38,
    kRsRangeFogEnable = 48,
    kRsStencilEnable = 52,
    kRsStencilFail = 53,
    kRsStencilZFail = 54,
    kRsStencilPass = 55,
    kRsStencilFunc = 56,
    kRsStencilRef = 57,
    kRsStencilMask = 58,
    kRsStencilWriteMask = 59,
    kRsTextureFactor = 60,
    kRsWrap0 = 128,
    kRsClipping = 136,
    kRsLighting = 137,
    kRsAmbient = 139,
    kRsFogVertexMode = 140,
    kRsColorVertex = 141,
    kRsLocalViewer = 142,
    kRsNormalizeNormals = 143,
    kRsDiffuseMaterialSource = 145,
    kRsSpecularMaterialSource = 146,
    kRsAmbientMaterialSource = 147,
    kRsEmissiveMaterialSource = 148,
    kRsVertexBlend = 151,
    kRsClipPlaneEnable = 152,
    kRsPointSize = 154,
    kRsIndexedVertexBlendEnable = 167,
    kRsColorWriteEnable = 168,
    kRsBlendOp = 171,
    kRsScissorTestEnable = 174,
    kRsBlendFactor = 193,
    kRsSeparateAlphaBlendEnable = 206,
    kRsSrcBlendAlpha = 207,
    kRsDestBlendAlpha = 208,
    kRsBlendOpAlpha = 209,
};
inline constexpr uint32_t kRenderStateCount = 256;      // identifiers are below this
inline constexpr uint32_t kVertexShaderConstants = 256; // four-float registers

enum Blend : uint32_t {
    kBlendZero = 1,
    kBlendOne = 2,
    kBlendSrcColor = 3,
    kBlendInvSrcColor = 4,
    kBlendSrcAlpha = 5,
    kBlendInvSrcAlpha = 6,
    kBlendDestAlpha = 7,
    kBlendInvDestAlpha = 8,
    kBlendDestColor = 9,
    kBlendInvDestColor = 10,
    kBlendSrcAlphaSat = 11,
    kBlendBlendFactor = 14,
    kBlendInvBlendFactor = 15,
};
enum BlendOp : uint32_t {
    kBlendOpAdd = 1,
    kBlendOpSubtract = 2,
    kBlendOpRevSubtract = 3,
    kBlendOpMin = 4,
    kBlendOpMax = 5
};
enum Cmp : uint32_t {
    kCmpNever = 1,
    kCmpLess = 2,
    kCmpEqual = 3,
    kCmpLessEqual = 4,
    kCmpGreater = 5,
    kCmpNotEqual = 6,
    kCmpGreaterEqual = 7,
    kCmpAlways = 8,
};
enum Cull : uint32_t { kCullNone = 1, kCullCW = 2, kCullCCW = 3 };
enum FillMode : uint32_t { kFillPoint = 1, kFillWireframe = 2, kFillSolid = 3 };
enum ShadeMode : uint32_t { kShadeFlat = 1, kShadeGouraud = 2 };

// Texture-stage states.
enum StageState : uint32_t {
    kTssColorOp = 1,
    kTssColorArg1 = 2,
    kTssColorArg2 = 3,
    kTssAlphaOp = 4,
    kTssAlphaArg1 = 5,
    kTssAlphaArg2 = 6,
    kTssBumpEnvMat00 = 7,
    kTssBumpEnvMat01 = 8,
    kTssBumpEnvMat10 = 9,
    kTssBumpEnvMat11 = 10,
    kTssTexCoordIndex = 11,
    kTssBumpEnvLScale = 22,
    kTssBumpEnvLOffset = 23,
    kTssTextureTransformFlags = 24,
    kTssColorArg0 = 26,
    kTssAlphaArg0 = 27,
    kTssResultArg = 28,
    kTssConstant = 32,
};
inline constexpr uint32_t kStageStateCount = 33;
inline constexpr uint32_t kStageCount = 8;
enum TextureOp : uint32_t {
    kTopDisable = 1,
    kTopSelectArg1 = 2,
    kTopSelectArg2 = 3,
    kTopModulate = 4,
    kTopModulate2x = 5,
    kTopModulate4x = 6,
    kTopAdd = 7,
    kTopAddSigned = 8,
    kTopSubtract = 10,
    kTopBlendDiffuseAlpha = 12,
    kTopBlendTextureAlpha = 13,
};
enum TextureArg : uint32_t {
    kTaDiffuse = 0,
    kTaCurrent = 1,
    kTaTexture = 2,
    kTaTFactor = 3,
    kTaSpecular = 4,
    kTaTemp = 5,
    kTaConstant = 6,
    kTaComplement = 0x10,
    kTaAlphaReplicate = 0x20,
};

// Sampler states.
enum SamplerState : uint32_t {
    kSampAddressU = 1,
    kSampAddressV = 2,
    kSampAddressW = 3,
    kSampBorderColor = 4,
    kSampMagFilter = 5,
    kSampMinFilter = 6,
    kSampMipFilter = 7,
    kSampMipMapLodBias = 8,
    kSampMaxMipLevel = 9,
    kSampMaxAnisotropy = 10,
    kSampSrgbTexture = 11,
    kSampElementIndex = 12,
    kSampDmapOffset = 13,
};
inline constexpr uint32_t kSamplerStateCount = 14;
inline constexpr uint32_t kSamplerCount = 8;
enum TextureAddress : uint32_t { kTaddressWrap = 1, kTaddressMirror = 2, kTaddressClamp = 3, kTaddressBorder = 4 };
enum TextureFilter : uint32_t { kTexfNone = 0, kTexfPoint = 1, kTexfLinear = 2, kTexfAnisotropic = 3 };

// Transforms.
enum TransformType : uint32_t {
    kTsView = 2,
    kTsProjection = 3,
    kTsTexture0 = 16,
    kTsTexture7 = 23,
    kTsWorld = 256,
};
struct Matrix {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    static Matrix Identity() { return Matrix{}; }
    bool operator==(const Matrix&) const = default;
};
struct Viewport {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
    bool operator==(const Viewport&) const = default;
};
struct ColorValue {
    float r = 0, g = 0, b = 0, a = 0;
    bool operator==(const ColorValue&) const = default;
};
struct Vector3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vector3&) const = default;
};
enum LightType : uint32_t { kLightPoint = 1, kLightSpot = 2, kLightDirectional = 3 };
struct Light {
    uint32_t type = kLightDirectional;
    ColorValue diffuse, specular, ambient;
    Vector3 position, direction;
    float range = 0, falloff = 0, attenuation0 = 0, attenuation1 = 0, attenuation2 = 0, theta = 0, phi = 0;
    bool operator==(const Light&) const = default;
};
struct Material {
    ColorValue diffuse, ambient, specular, emissive;
    float power = 0;
    bool operator==(const Material&) const = default;
};

// Flexible vertex format bits. A position of kFvfXyzB1..B5 carries 1 to 5
// blend weights (floats) after x, y, z; the texture-coordinate count sits in
// bits 8-11 and the size of set i in bits 16 + 2i (0: two floats).
enum Fvf : uint32_t {
    kFvfXyz = 0x002,
    kFvfXyzRhw = 0x004,
    kFvfXyzB1 = 0x006,
    kFvfXyzB2 = 0x008,
    kFvfXyzB3 = 0x00A,
    kFvfXyzB4 = 0x00C,
    kFvfXyzB5 = 0x00E,
    kFvfXyzw = 0x4002,
    kFvfPositionMask = 0x400E,
    kFvfNormal = 0x010,
    kFvfPSize = 0x020,
    kFvfDiffuse = 0x040,
    kFvfSpecular = 0x080,
    kFvfTex0 = 0x000,
    kFvfTex1 = 0x100,
    kFvfTex2 = 0x200,
    kFvfTexCountMask = 0xF00,
    kFvfTexCountShift = 8,
    // The last blend weight holds four matrix indices (indexed blending).
    kFvfLastBetaUByte4 = 0x1000,
    kFvfLastBetaColour = 0x8000,
};
// VERTEXBLEND values besides the weight counts 1 to 3.
enum VertexBlend : uint32_t { kVertexBlendDisable = 0, kVertexBlendTweening = 255, kVertexBlend0Weights = 256 };
// Z-buffer switch values (ZENABLE); w-buffering is taken as z-buffering.
enum ZBuffer : uint32_t { kZbFalse = 0, kZbTrue = 1, kZbUseW = 2 };
// Material colour sources (DIFFUSEMATERIALSOURCE and its kin).
enum MaterialSource : uint32_t { kMcsMaterial = 0, kMcsColour1 = 1, kMcsColour2 = 2 };
// The blend matrices of WORLDMATRIX(i).
constexpr uint32_t WorldMatrix(uint32_t index) { return 256 + index; }
// Size in bytes of one vertex of a format.
uint32_t FvfSize(uint32_t fvf);

enum class PrimitiveType : uint32_t {
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

enum ClearFlags : uint32_t { kClearTarget = 1, kClearZBuffer = 2, kClearStencil = 4 };
enum LockFlags : uint32_t { kLockReadOnly = 0x10, kLockDiscard = 0x2000 };

struct DisplayMode {
    uint32_t width = 0, height = 0, refreshRate = 0;
    Format format = Format::X8R8G8B8;
};

struct PresentParameters {
    uint32_t backBufferWidth = 0, backBufferHeight = 0; // 0: the window's client size
    Format backBufferFormat = Format::X8R8G8B8;
    uint32_t backBufferCount = 1;
    bool windowed = true;
    bool enableAutoDepthStencil = true;
    Format autoDepthStencilFormat = Format::D16;
    bool lockableBackBuffer = true;
    uint32_t presentationInterval = 0x80000000u; // immediate
};

// The largest texture side the device offers: image files declaring more
// are refused before they are decoded.
inline constexpr uint32_t kMaxTextureSide = 4096;

struct Caps {
    uint32_t vertexShaderVersion = 0; // major << 8 | minor
    uint32_t pixelShaderVersion = 0;
    uint32_t maxTextureWidth = kMaxTextureSide, maxTextureHeight = kMaxTextureSide;
    uint64_t textureMemoryBytes = 256ull << 20;
    // Matrices one vertex may blend in a hardware pass; skinned meshes split
    // bone groups that need more into a software pass.
    uint32_t maxVertexBlendMatrices = 4;
    bool pow2TexturesRequired = false; // texture sides must be powers of two
    bool dynamicTextures = true;       // textures may be created dynamic
};

// The pixels of a frame handed to a sink (X8R8G8B8 rows): those of a
// surface, made (its recorded draws rasterized) when Pixels() is first
// called, or rows in memory. A sink that shows nothing leaves them unmade.
class FramePixels {
public:
    explicit FramePixels(const Surface& surface) : surface_(&surface) {}
    explicit FramePixels(const uint32_t* pixels) : pixels_(pixels) {}
    const uint32_t* Pixels() const { return surface_ ? surface_->Words() : pixels_; }

private:
    const Surface* surface_ = nullptr;
    const uint32_t* pixels_ = nullptr;
};

// Where presented frames go: an SDL window, or nowhere (headless keeps the
// last frame in the device). Called once per Present with the back buffer,
// never per pixel.
class PresentSink {
public:
    virtual ~PresentSink() = default;
    // The client size of the window the device draws into.
    virtual void GetClientSize(int32_t& width, int32_t& height) = 0;
    virtual void PresentFrame(const FramePixels& frame, int32_t pitchPixels, int32_t width, int32_t height,
        const Rect& source, const Rect& dest) = 0;
    // Whether every frame handed over is read (a window that shows them).
    // Asked once, when the device is made: a device whose frames are shown
    // rasterizes them while they are recorded; one whose frames may go
    // unseen rasterizes only what is read. Either gives the same pixels.
    virtual bool ShowsFrames() const = 0;
};

// Device behaviour flags, kept for the record (a software device has one
// way of processing vertices).
enum CreateFlags : uint32_t {
    kCreateSoftwareVertexProcessing = 0x20,
    kCreateHardwareVertexProcessing = 0x40,
    kCreateMixedVertexProcessing = 0x80,
    kCreateMultithreaded = 0x04,
};
enum class DeviceType : uint32_t { Hal = 1, Ref = 2 };

class Device;
using DevicePtr = std::shared_ptr<Device>;

// The adapter: what the system offers before a device exists.
class Adapter {
public:
    // The process-wide adapter (tests may change its answers).
    static Adapter& Get();

    DisplayMode GetDisplayMode() const;
    Caps GetDeviceCaps(DeviceType type) const;
    // kOk when the format can be used as a resource of that type and usage
    // with the adapter in the given display format, else kErrNotAvailable.
    [[nodiscard]] Result CheckDeviceFormat(
        DeviceType type, Format adapterFormat, uint32_t usage, ResourceType resource, Format format) const;
    [[nodiscard]] Result CheckDepthStencilMatch(
        DeviceType type, Format adapterFormat, Format renderTargetFormat, Format depthFormat) const;
    // Creates a device that presents into the sink (null: headless). The
    // present parameters' zero sizes are filled from the sink's client size
    // (headless: the default headless size below).
    [[nodiscard]] Result CreateDevice(
        DeviceType type, PresentSink* sink, uint32_t behaviourFlags, PresentParameters& params, DevicePtr& out);

    // Test controls: refuse a format, fail device creation of a type, set
    // the display mode, the capabilities and the headless client size.
    void SetFormatRefused(Format format, bool refused);
    void SetCreateFails(DeviceType type, uint32_t behaviourFlags, bool fails);
    void SetDisplayMode(const DisplayMode& mode);
    void SetCaps(DeviceType type, const Caps& caps);
    void SetHeadlessClientSize(int32_t width, int32_t height);
    void GetHeadlessClientSize(int32_t& width, int32_t& height) const;
    void ResetTestControls();

private:
    Adapter();
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

// Cooperative level the device reports; tests (and the window backend, when
// the window is minimised) can set it.
enum class DeviceCondition { Ok, Lost, NeedsReset };

// The most threads a device rasterizes on.
inline constexpr int kMaxRasterThreads = 8;

class Device {
public:
    virtual ~Device();

    // --- device condition and reset ---
    [[nodiscard]] Result TestCooperativeLevel() const;
    void SetCondition(DeviceCondition condition);
    // Re-creates the back buffer and depth surface from the parameters and
    // returns every state to its initial value; fails while the device is
    // lost. A reset device reports Ok.
    [[nodiscard]] Result Reset(PresentParameters& params);
    int ResetCount() const;

    // --- resources ---
    // NewPixels::Unwritten leaves the levels' storage as the memory holds it,
    // for a maker that writes every byte of every level before any reader.
    [[nodiscard]] Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
        Pool pool, TexturePtr& out, NewPixels pixels = NewPixels::Cleared);
    [[nodiscard]] Result CreateRenderTarget(uint32_t width, uint32_t height, Format format, SurfacePtr& out);
    [[nodiscard]] Result CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format, SurfacePtr& out);
    [[nodiscard]] Result CreateOffscreenPlainSurface(
        uint32_t width, uint32_t height, Format format, Pool pool, SurfacePtr& out);
    [[nodiscard]] Result GetBackBuffer(SurfacePtr& out) const;
    [[nodiscard]] Result GetRenderTarget(uint32_t index, SurfacePtr& out) const;
    [[nodiscard]] Result SetRenderTarget(uint32_t index, const SurfacePtr& surface);
    [[nodiscard]] Result GetDepthStencilSurface(SurfacePtr& out) const;
    [[nodiscard]] Result SetDepthStencilSurface(const SurfacePtr& surface);
    // Read-back of a render target into a system-memory surface of the same
    // size and format.
    [[nodiscard]] Result GetRenderTargetData(const SurfacePtr& target, const SurfacePtr& dest);
    // Copies a rectangle between surfaces, scaling with point or linear
    // filtering (rects null: whole surfaces).
    [[nodiscard]] Result StretchRect(const SurfacePtr& source, const Rect* sourceRect, const SurfacePtr& dest,
        const Rect* destRect, TextureFilter filter);

    // --- states ---
    [[nodiscard]] Result SetRenderState(uint32_t state, uint32_t value);
    [[nodiscard]] Result GetRenderState(uint32_t state, uint32_t& value) const;
    [[nodiscard]] Result SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
    [[nodiscard]] Result GetTextureStageState(uint32_t stage, uint32_t type, uint32_t& value) const;
    [[nodiscard]] Result SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value);
    [[nodiscard]] Result GetSamplerState(uint32_t sampler, uint32_t type, uint32_t& value) const;
    [[nodiscard]] Result SetTexture(uint32_t stage, const TexturePtr& texture);
    [[nodiscard]] Result GetTexture(uint32_t stage, TexturePtr& out) const;
    [[nodiscard]] Result SetTransform(uint32_t type, const Matrix& matrix);
    [[nodiscard]] Result GetTransform(uint32_t type, Matrix& out) const;
    [[nodiscard]] Result SetViewport(const Viewport& viewport);
    [[nodiscard]] Result GetViewport(Viewport& out) const;
    [[nodiscard]] Result SetLight(uint32_t index, const Light& light);
    [[nodiscard]] Result GetLight(uint32_t index, Light& out) const;
    [[nodiscard]] Result LightEnable(uint32_t index, bool enable);
    [[nodiscard]] Result GetLightEnable(uint32_t index, int32_t& enabled) const;
    [[nodiscard]] Result SetMaterial(const Material& material);
    [[nodiscard]] Result GetMaterial(Material& out) const;
    [[nodiscard]] Result SetFVF(uint32_t fvf);
    [[nodiscard]] Result GetFVF(uint32_t& fvf) const;
    // Vertex processing in software (blending more matrices than the caps
    // allow); a software device keeps the switch for the caller.
    [[nodiscard]] Result SetSoftwareVertexProcessing(bool software);
    bool GetSoftwareVertexProcessing() const;
    // Vertex-shader constants are stored (four floats each) and not used.
    [[nodiscard]] Result SetVertexShaderConstantF(uint32_t startRegister, const float* data, uint32_t vector4Count);
    [[nodiscard]] Result GetVertexShaderConstantF(uint32_t startRegister, float* data, uint32_t vector4Count) const;
    // Names the target, depth surface, viewport, textures, vertex format and
    // render, stage and sampler states as they are now: it moves whenever a
    // setter gives one of them another value (setting the value it has
    // leaves it) and at a reset, and no two devices of a process share one.
    // While it stands still, those getters answer what they answered.
    uint64_t StateStamp() const;

    // --- frame ---
    [[nodiscard]] Result BeginScene();
    [[nodiscard]] Result EndScene();
    bool InScene() const;
    // Clears the viewport's area (rects null) of the render target and/or
    // the depth surface.
    [[nodiscard]] Result Clear(
        uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t color, float z, uint32_t stencil);
    // Vertices from user memory in the format of SetFVF: pre-transformed
    // (x, y, z, rhw, [colour], [u, v]) or untransformed (x, y, z, [blend
    // weights], [normal], [colours], [texture coordinate sets]); see
    // Device.cpp for what each takes part in. kErrInvalidCall, with nothing
    // drawn, for a stride below the format's size, indices outside the given
    // range, a VERTEXBLEND the vertices cannot serve, or more blend matrices
    // than the caps allow without software vertex processing.
    [[nodiscard]] Result DrawPrimitiveUP(
        PrimitiveType type, uint32_t primitiveCount, const void* vertices, uint32_t stride);
    [[nodiscard]] Result DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minVertexIndex, uint32_t vertexCount,
        uint32_t primitiveCount, const uint16_t* indices, const void* vertices, uint32_t stride);
    // Hands the back buffer to the sink (source and destination rectangles
    // null: the whole client area). Headless: keeps the frame, whose pixels
    // are made when GetLastPresentedFrame asks for them.
    [[nodiscard]] Result Present(const Rect* source, const Rect* dest);
    // The last presented frame as X8R8G8B8 rows (width × height), for
    // screenshots and tests; empty before the first Present.
    void GetLastPresentedFrame(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) const;
    uint64_t PresentCount() const;
    // Whether the sink shows every presented frame (a window), as asked when
    // the device was made. A device whose frames may go unseen (headless, or
    // no sink) says false: what it presents is read only when asked for.
    bool FramesShown() const;
    // While set, draws into the back buffer are taken (checked as ever, the
    // same result given) and left out: a frame nobody will look at is walked
    // for what drawing it moves without its vertices being processed or
    // recorded. Draws into any other render target are made as ever.
    void SetBackBufferDrawsDropped(bool dropped);
    bool BackBufferDrawsDropped() const;

    const PresentParameters& GetPresentParameters() const;
    uint32_t GetCreateFlags() const;
    // The capabilities the device was created with (the adapter's at the time).
    [[nodiscard]] Result GetDeviceCaps(Caps& out) const;

    // --- rasterization threads ---
    // The device records its triangles and rasterizes them in horizontal
    // bands on its own worker threads (with more than one thread) while the
    // frame is recorded when its sink shows every frame, and on the thread
    // that needs the pixels with the workers when they are needed (present
    // to a window, lock, read-back, a target switch ...): every pixel is
    // computed by one thread, in draw order, so the pixels are those of one
    // thread. 0 takes the default: the environment variable
    // "KELVORIA_RASTER_THREADS" when set, else the processor's cores (at
    // most kMaxRasterThreads).
    void SetRasterThreads(int count);
    int RasterThreads() const;

protected:
    Device();

private:
    friend class Adapter;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace gpu
