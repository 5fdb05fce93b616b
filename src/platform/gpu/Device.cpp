// The adapter and the device: resources, states, clears, draw calls and
// presentation. Pixels are produced by the span rasterizer (Raster.h);
// untransformed vertices are processed first (VertexProcessing.h).
//
// Conventions of this device:
// - Pre-transformed vertices (x, y in pixels, z, rhw) are drawn as given,
//   with affine interpolation (rhw is not used).
// - Untransformed vertices (x, y, z with 0 to 3 blend weights, a normal, a
//   diffuse and a specular colour, texture coordinates) go through
//   WORLDMATRIX(0..VERTEXBLEND), VIEW and PROJECTION and the fixed-function
//   lighting, are clipped to the view volume (a triangle crossing the near
//   plane is cut there) and placed in the viewport: x = X + (1 + x/w)·W/2,
//   y = Y + (1 − y/w)·H/2, z = MinZ + z/w·(MaxZ − MinZ). Their texture
//   coordinates are interpolated perspective-correctly; their colours
//   affinely. More blend matrices than the caps allow need software vertex
//   processing; tweening and indexed blending are refused.
// - With ZENABLE and a depth surface every draw tests its depth with ZFUNC
//   against the stored one and, with ZWRITEENABLE, stores the depth of each
//   pixel it writes (not of pixels the alpha test rejects). The depth
//   surface holds one float per pixel. ZENABLE off leaves depth alone.
// - With SPECULARENABLE the vertices' specular colour (lit, or given) is
//   added to the stage-0 result before blending.
// - Culling follows the winding on screen (y down): the default CCW mode
//   drops counter-clockwise triangles; odd triangles of a strip are turned
//   round so the whole strip keeps one facing. Flat shading takes the first
//   vertex of each triangle (lists and strips), the second of a fan's.
// - A pixel is covered when its centre (x, y) lies inside the triangle; on
//   an edge only for top and left edges. A line covers the pixel centres
//   along its major axis from the start up to the end (the end itself only
//   with LASTPIXEL), each at the minor position rounded half down the
//   screen.
// - Products of 8-bit values round to nearest (round(a·b / 255)); blending
//   rounds the source and destination terms apart, adds and clamps.
// - Stage 0 colour and alpha operations are applied; later stages are
//   treated as disabled whatever their operation.
// - A stage with no texture samples opaque white (0xFFFFFFFF): with the
//   initial stage states (texture × diffuse, texture alpha) an untextured
//   primitive shows its vertex colour, opaque.
// - Textures are sampled from level 0 only; when MAGFILTER and MINFILTER
//   differ, the minification filter is used for a triangle whose pixel step
//   covers more than one texel along x or y.
// - Separate alpha blending, fog, the stencil, texture transforms and
//   generated texture coordinates are stored but not applied; CLIPPING is
//   stored and clipping is always done.
// - X8R8G8B8 targets keep 0xFF in their unused byte; it is what
//   DESTALPHA reads there.
// - A lost device (or one that needs a reset) accepts draw calls and clears
//   and ignores them.
// - Reset keeps every texture and surface the game holds (all pools); it
//   re-creates the back buffer and the automatic depth surface.
#include "platform/gpu/DrawQueue.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpu/PixelFill.h"
#include "platform/gpu/Raster.h"
#include "platform/gpu/VertexProcessing.h"
#include "platform/os/WorkPool.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>

namespace gpu {
namespace {

constexpr int32_t kMaxSurfaceSize = 8192;
constexpr uint32_t kTransformSlots = 2 + 8 + 256;

uint32_t FloatBits(float f) { return std::bit_cast<uint32_t>(f); }

bool IsTextureFormat(Format f) {
    switch (f) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
    case Format::A4R4G4B4:
    case Format::A1R5G5B5:
    case Format::R5G6B5:
    case Format::X1R5G5B5:
    case Format::DXT3:
    case Format::DXT5: return true;
    default: return false;
    }
}
bool IsTargetFormat(Format f) { return f == Format::A8R8G8B8 || f == Format::X8R8G8B8; }
bool HasStencil(Format f) { return f == Format::D24S8 || f == Format::D15S1 || f == Format::D24X4S4; }

int TransformSlot(uint32_t type) {
    if (type == kTsView) return 0;
    if (type == kTsProjection) return 1;
    if (type >= kTsTexture0 && type <= kTsTexture7) return int(2 + type - kTsTexture0);
    if (type >= kTsWorld && type < kTsWorld + 256) return int(10 + type - kTsWorld);
    return -1;
}

std::array<uint32_t, kRenderStateCount> DefaultRenderStates(bool depthEnabled) {
    std::array<uint32_t, kRenderStateCount> rs{};
    rs[kRsZEnable] = depthEnabled ? 1 : 0;
    rs[kRsFillMode] = kFillSolid;
    rs[kRsShadeMode] = kShadeGouraud;
    rs[kRsZWriteEnable] = 1;
    rs[kRsAlphaTestEnable] = 0;
    rs[kRsLastPixel] = 1;
    rs[kRsSrcBlend] = kBlendOne;
    rs[kRsDestBlend] = kBlendZero;
    rs[kRsCullMode] = kCullCCW;
    rs[kRsZFunc] = kCmpLessEqual;
    rs[kRsAlphaRef] = 0;
    rs[kRsAlphaFunc] = kCmpAlways;
    rs[kRsDitherEnable] = 0;
    rs[kRsAlphaBlendEnable] = 0;
    rs[kRsFogEnable] = 0;
    rs[kRsSpecularEnable] = 0;
    rs[kRsFogColor] = 0;
    rs[kRsFogTableMode] = 0;
    rs[kRsFogStart] = FloatBits(0.0f);
    rs[kRsFogEnd] = FloatBits(1.0f);
    rs[kRsFogDensity] = FloatBits(1.0f);
    rs[kRsRangeFogEnable] = 0;
    rs[kRsStencilEnable] = 0;
    rs[kRsStencilFail] = 1; // keep
    rs[kRsStencilZFail] = 1;
    rs[kRsStencilPass] = 1;
    rs[kRsStencilFunc] = kCmpAlways;
    rs[kRsStencilRef] = 0;
    rs[kRsStencilMask] = 0xFFFFFFFFu;
    rs[kRsStencilWriteMask] = 0xFFFFFFFFu;
    rs[kRsTextureFactor] = 0xFFFFFFFFu;
    rs[kRsClipping] = 1;
    rs[kRsLighting] = 1;
    rs[kRsAmbient] = 0;
    rs[kRsFogVertexMode] = 0;
    rs[kRsColorVertex] = 1;
    rs[kRsLocalViewer] = 1;
    rs[kRsNormalizeNormals] = 0;
    rs[kRsDiffuseMaterialSource] = 1;  // colour 1
    rs[kRsSpecularMaterialSource] = 2; // colour 2
    rs[kRsAmbientMaterialSource] = 0;  // material
    rs[kRsEmissiveMaterialSource] = 0;
    rs[kRsVertexBlend] = 0;
    rs[kRsClipPlaneEnable] = 0;
    rs[kRsPointSize] = FloatBits(1.0f);
    rs[155] = FloatBits(1.0f);  // point size min
    rs[156] = 0;                // point sprites
    rs[157] = 0;                // point scale
    rs[158] = FloatBits(1.0f);  // point scale a
    rs[159] = FloatBits(0.0f);  // point scale b
    rs[160] = FloatBits(0.0f);  // point scale c
    rs[161] = 1;                // multisample antialias
    rs[162] = 0xFFFFFFFFu;      // multisample mask
    rs[163] = 0;                // patch edge style
    rs[166] = FloatBits(64.0f); // point size max
    rs[167] = 0;                // indexed vertex blend
    rs[kRsColorWriteEnable] = 0xF;
    rs[170] = FloatBits(0.0f); // tween factor
    rs[kRsBlendOp] = kBlendOpAdd;
    rs[172] = 3; // position degree: cubic
    rs[173] = 1; // normal degree: linear
    rs[kRsScissorTestEnable] = 0;
    rs[175] = FloatBits(0.0f); // slope-scaled depth bias
    rs[176] = 0;               // antialiased lines
    rs[178] = FloatBits(1.0f); // min tessellation level
    rs[179] = FloatBits(1.0f); // max tessellation level
    rs[180] = FloatBits(0.0f);
    rs[181] = FloatBits(0.0f);
    rs[182] = FloatBits(1.0f);
    rs[183] = FloatBits(0.0f);
    rs[184] = 0;          // adaptive tessellation
    rs[185] = 0;          // two-sided stencil
    rs[186] = 1;          // ccw stencil fail: keep
    rs[187] = 1;          // ccw stencil z fail
    rs[188] = 1;          // ccw stencil pass
    rs[189] = kCmpAlways; // ccw stencil func
    rs[190] = 0xF;        // colour write enable 1..3
    rs[191] = 0xF;
    rs[192] = 0xF;
    rs[kRsBlendFactor] = 0xFFFFFFFFu;
    rs[194] = 0; // sRGB write
    rs[195] = 0; // depth bias
    rs[kRsSeparateAlphaBlendEnable] = 0;
    rs[kRsSrcBlendAlpha] = kBlendOne;
    rs[kRsDestBlendAlpha] = kBlendZero;
    rs[kRsBlendOpAlpha] = kBlendOpAdd;
    return rs;
}

std::array<uint32_t, kStageStateCount> DefaultStageStates(uint32_t stage) {
    std::array<uint32_t, kStageStateCount> s{};
    s[kTssColorOp] = stage == 0 ? kTopModulate : kTopDisable;
    s[kTssColorArg1] = kTaTexture;
    s[kTssColorArg2] = kTaCurrent;
    s[kTssAlphaOp] = stage == 0 ? kTopSelectArg1 : kTopDisable;
    s[kTssAlphaArg1] = kTaTexture;
    s[kTssAlphaArg2] = kTaCurrent;
    s[kTssTexCoordIndex] = stage;
    s[kTssTextureTransformFlags] = 0;
    s[kTssColorArg0] = kTaCurrent;
    s[kTssAlphaArg0] = kTaCurrent;
    s[kTssResultArg] = kTaCurrent;
    return s;
}

std::array<uint32_t, kSamplerStateCount> DefaultSamplerStates() {
    std::array<uint32_t, kSamplerStateCount> s{};
    s[kSampAddressU] = kTaddressWrap;
    s[kSampAddressV] = kTaddressWrap;
    s[kSampAddressW] = kTaddressWrap;
    s[kSampBorderColor] = 0;
    s[kSampMagFilter] = kTexfPoint;
    s[kSampMinFilter] = kTexfPoint;
    s[kSampMipFilter] = kTexfNone;
    s[kSampMaxAnisotropy] = 1;
    return s;
}

Rect Intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom) return Rect{};
    return r;
}
bool Empty(const Rect& r) { return r.left >= r.right || r.top >= r.bottom; }
Rect WholeOf(const Surface& s) { return Rect{0, 0, s.Width(), s.Height()}; }
bool Inside(const Rect& r, const Surface& s) {
    return r.left >= 0 && r.top >= 0 && r.right <= s.Width() && r.bottom <= s.Height() && !Empty(r);
}

// floor(d) as an integer, for |d| < 2^63, without a call into the maths
// library: the truncation, less one where it went up.
int64_t FloorInt(double d) {
    const int64_t t = int64_t(d);
    return double(t) > d ? t - 1 : t;
}

float ReadFloat(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

uint32_t VertexCount(PrimitiveType type, uint32_t primitives) {
    switch (type) {
    case PrimitiveType::PointList: return primitives;
    case PrimitiveType::LineList: return primitives * 2;
    case PrimitiveType::LineStrip: return primitives + 1;
    case PrimitiveType::TriangleList: return primitives * 3;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan: return primitives + 2;
    }
    return 0;
}

} // namespace

// --- Adapter -------------------------------------------------------------------

struct Adapter::Impl {
    mutable std::mutex mutex;
    DisplayMode mode;
    Caps hal, ref;
    std::set<uint32_t> refused;
    std::set<std::pair<uint32_t, uint32_t>> createFails;
    int32_t headlessWidth = 1280, headlessHeight = 800;

    void Defaults() {
        mode = DisplayMode{1280, 800, 60, Format::X8R8G8B8};
        hal = Caps{};
        ref = Caps{};
        refused.clear();
        createFails.clear();
        headlessWidth = 1280, headlessHeight = 800;
    }
    bool Refused(Format f) const { return refused.count(uint32_t(f)) != 0; }
};

Adapter::Adapter() : impl_(std::make_shared<Impl>()) { impl_->Defaults(); }

Adapter& Adapter::Get() {
    static Adapter adapter;
    return adapter;
}

DisplayMode Adapter::GetDisplayMode() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->mode;
}

Caps Adapter::GetDeviceCaps(DeviceType type) const {
    std::lock_guard lock(impl_->mutex);
    return type == DeviceType::Ref ? impl_->ref : impl_->hal;
}

Result Adapter::CheckDeviceFormat(DeviceType, Format, uint32_t usage, ResourceType resource, Format format) const {
    std::lock_guard lock(impl_->mutex);
    if (impl_->Refused(format)) return kErrNotAvailable;
    if (usage & kUsageDepthStencil)
        return (resource == ResourceType::Surface && IsDepthFormat(format)) ? kOk : kErrNotAvailable;
    if (usage & kUsageRenderTarget) return IsTargetFormat(format) ? kOk : kErrNotAvailable;
    return IsTextureFormat(format) ? kOk : kErrNotAvailable;
}

Result Adapter::CheckDepthStencilMatch(DeviceType, Format, Format renderTargetFormat, Format depthFormat) const {
    std::lock_guard lock(impl_->mutex);
    if (impl_->Refused(depthFormat) || impl_->Refused(renderTargetFormat)) return kErrNotAvailable;
    return (IsTargetFormat(renderTargetFormat) && IsDepthFormat(depthFormat)) ? kOk : kErrNotAvailable;
}

void Adapter::SetFormatRefused(Format format, bool refused) {
    std::lock_guard lock(impl_->mutex);
    if (refused)
        impl_->refused.insert(uint32_t(format));
    else
        impl_->refused.erase(uint32_t(format));
}

void Adapter::SetCreateFails(DeviceType type, uint32_t behaviourFlags, bool fails) {
    std::lock_guard lock(impl_->mutex);
    const auto key = std::make_pair(uint32_t(type), behaviourFlags);
    if (fails)
        impl_->createFails.insert(key);
    else
        impl_->createFails.erase(key);
}

void Adapter::SetDisplayMode(const DisplayMode& mode) {
    std::lock_guard lock(impl_->mutex);
    impl_->mode = mode;
}

void Adapter::SetCaps(DeviceType type, const Caps& caps) {
    std::lock_guard lock(impl_->mutex);
    (type == DeviceType::Ref ? impl_->ref : impl_->hal) = caps;
}

void Adapter::SetHeadlessClientSize(int32_t width, int32_t height) {
    std::lock_guard lock(impl_->mutex);
    impl_->headlessWidth = width, impl_->headlessHeight = height;
}

void Adapter::GetHeadlessClientSize(int32_t& width, int32_t& height) const {
    std::lock_guard lock(impl_->mutex);
    width = impl_->headlessWidth, height = impl_->headlessHeight;
}

void Adapter::ResetTestControls() {
    std::lock_guard lock(impl_->mutex);
    impl_->Defaults();
}

// --- Device --------------------------------------------------------------------

struct LightSlot {
    Light light;
    bool enabled = false;
};

struct StateBlock {
    std::array<uint32_t, kRenderStateCount> rs{};
    std::array<std::array<uint32_t, kStageStateCount>, kStageCount> tss{};
    std::array<std::array<uint32_t, kSamplerStateCount>, kSamplerCount> ss{};
    std::array<TexturePtr, kStageCount> textures;
    std::array<Matrix, kTransformSlots> transforms;
    Viewport viewport;
    std::map<uint32_t, LightSlot> lights;
    Material material;
    uint32_t fvf = 0;
    bool softwareVertexProcessing = false;
    std::array<std::array<float, 4>, kVertexShaderConstants> vsConstants{};
};

struct Device::Impl {
    DeviceType type = DeviceType::Hal;
    PresentSink* sink = nullptr;
    bool framesShown = false;
    bool backBufferDrawsDropped = false;
    uint32_t createFlags = 0;
    PresentParameters params;
    Caps caps;
    std::atomic<int> condition{int(DeviceCondition::Ok)};
    int resets = 0;
    SurfacePtr backBuffer, autoDepth, renderTarget, depth;
    // The depth surface as its last whole clear left it: the value, and its
    // content stamp just after. While the stamp holds nothing has written
    // it since (a draw that tests depth takes its storage to write), so a
    // whole clear to the same value would change no word: it is left out.
    struct ClearedDepth {
        std::weak_ptr<Surface> surface;
        uint32_t value = 0;
        uint64_t stamp = 0;
    };
    ClearedDepth clearedDepth;
    StateBlock st;
    bool inScene = false;
    uint64_t presents = 0;
    std::vector<uint32_t> lastFrame;
    int32_t lastWidth = 0, lastHeight = 0;
    std::vector<detail::RVertex> verts; // scratch of the draw calls
    std::vector<uint8_t> vertOk;
    // A recorded draw's vertex's index in the queue, or kNotQueued.
    static constexpr uint32_t kNotQueued = 0xFFFFFFFFu;
    std::vector<uint32_t> queueIndex;
    std::vector<detail::ClipVertex> clipVerts;
    // Draws whose pixels depend on nothing the target held
    // (detail::WritesOwnPixels), made again unchanged scene after scene (the
    // ground and the water under a still view): the second time such a draw
    // comes its pixels are kept, and from then on they are written as they
    // are instead of being rasterized again. A draw is the same when its
    // vertices and indices, every state its pipeline is built from, its
    // texture (the same one, its pixels unchanged) and its target and clip
    // are; the pixels are then the same.
    struct DrawMemo {
        std::vector<uint8_t> vertexBytes;
        std::vector<uint16_t> indices;
        PrimitiveType primitiveType = PrimitiveType::TriangleList;
        uint32_t primitives = 0, fvf = 0, stride = 0, first = 0;
        std::array<uint32_t, kRenderStateCount> rs{};
        std::array<uint32_t, kStageStateCount> stage0{};
        std::array<uint32_t, kSamplerStateCount> sampler0{};
        std::weak_ptr<Surface> texture, target;
        const uint8_t* bits = nullptr;
        uint64_t textureStamp = 0;
        uint64_t pipelineVersion = 0; // of the pipeline built from the states
        Rect clip;
        uint64_t scene = 0;                            // the scene it was last drawn in
        std::shared_ptr<const detail::PixelRuns> runs; // null until kept
    };
    std::unordered_map<uint64_t, DrawMemo> memos;
    uint64_t scenes = 0;
    // A target of zeros the kept draws are rasterized into, and taken from
    // (and so left zeros again).
    PixelStorage memoLayer;
    size_t memoLayerPitch = 0;
    int32_t memoLayerHeight = 0;
    // Pipelines of recent draws, kept while the states they were built from
    // are unchanged: a walk that alternates a few textures (or state sets)
    // reuses them instead of building one per change. The states are known
    // by a number: pipeDirty marks a state set to a new value since the last
    // draw; the states are then compared with the few sets seen lately, so a
    // state switched on for one draw and off again keeps its number.
    struct StateSet {
        std::array<uint32_t, kRenderStateCount> rs{};
        std::array<uint32_t, kStageStateCount> stage0{};
        std::array<uint32_t, kSamplerStateCount> sampler0{};
        uint64_t id = 0; // 0: unused
    };
    struct CachedPipeline {
        uint64_t states = 0; // StateSet::id; 0: unused
        // What the pipeline read of the texture: a surface freed and another
        // made at its address must not pass for it.
        const Surface* texture = nullptr;
        const uint8_t* bits = nullptr;
        int32_t width = 0, height = 0;
        Format format = Format::Unknown;
        Format targetFormat = Format::Unknown;
        bool depth = false, specular = false, perspective = false;
        const int32_t* alphaRows = nullptr;
        uint64_t version = 0; // distinct for every pipeline built
        uint64_t lastUse = 0; // for replacing the least recently used
        detail::Pipeline pipe;
    };
    static constexpr size_t kStateSets = 4;
    static constexpr size_t kCachedPipelines = 8;
    std::array<StateSet, kStateSets> stateSets{};
    std::array<CachedPipeline, kCachedPipelines> pipes{};
    uint64_t stateId = 0;     // the number of the current states; 0: not yet known
    uint64_t nextStateId = 0; // the last number given
    uint64_t pipeVersion = 0; // the last version given
    uint64_t pipeUses = 0;
    size_t lastPipe = 0; // the entry the last draw used
    bool pipeDirty = true;
    // StateStamp: each reset starts a range of its own (the high half from
    // a process-wide count) that every state change steps through.
    uint64_t stateStamp = 0;
    // Draws recorded for banded rasterization: `queue` records, `shown`
    // holds the draws of the frame last presented headless, run only if
    // that frame is asked for (GetLastPresentedFrame) or a surface they
    // write is read first. The two swap at each headless present. Both hand
    // their bands on while recording when the sink shows every frame.
    std::array<detail::DrawQueue, 2> queues;
    detail::DrawQueue* queue = &queues[0];
    detail::DrawQueue* shown = &queues[1];
    // The storage of the back buffer as presented headless (shared with the
    // back buffer until either is written), and the rectangle presented;
    // copied into lastFrame when asked for.
    std::shared_ptr<const PixelStorage> presented;
    size_t presentedPitch = 0;
    Rect presentedRect;

    ~Impl() {
        {
            std::lock_guard lock(detail::DrawQueue::Lock());
            queue->FinishLocked();
            queue->SetBefore(nullptr);
        }
        presented.reset();
    }
    void SetThreads(int threads) {
        for (detail::DrawQueue& q : queues) q.SetThreads(threads);
    }
    Result CreateSwapChain(PresentParameters& p);
    const detail::Pipeline& CurrentPipeline(const detail::PipelineInputs& in, const Surface* level0);
    void ResetStates();
    bool Drawing() const { return condition.load() == int(DeviceCondition::Ok); }
    Result Draw(PrimitiveType type, uint32_t primitives, const uint16_t* indices, uint32_t minIndex,
        uint32_t vertexCount, const void* vertices, uint32_t stride);
    // The memo of a pre-transformed draw (n indices, or none; `count`
    // vertices of `stride` bytes from `base`, the first numbered `first`)
    // with the current states, made the current scene's: the one kept for
    // the same draw, or one holding this draw and no pixels yet, in place of
    // any other of the same hash. `again`: the same draw was made in an
    // earlier scene.
    DrawMemo& MemoOf(PrimitiveType type, uint32_t primitives, const uint16_t* indices, uint32_t n, uint32_t first,
        const uint8_t* base, uint32_t count, uint32_t stride, uint32_t fvf, const SurfacePtr& texture,
        const detail::Pipeline& pipe, const Rect& clip, bool& again);
};

Device::Impl::DrawMemo& Device::Impl::MemoOf(PrimitiveType primitiveType, uint32_t primitives, const uint16_t* indices,
    uint32_t n, uint32_t first, const uint8_t* base, uint32_t count, uint32_t stride, uint32_t fvf,
    const SurfacePtr& texture, const detail::Pipeline& pipe, const Rect& clip, bool& again) {
    // A pipeline's version is given once, to a pipeline built from one set
    // of states: the same version, the same states.
    const uint64_t version = pipes[lastPipe].version;
    // The same surface: one made later at the same address is another.
    auto SameOwner = [](const std::weak_ptr<Surface>& a, const SurfacePtr& b) {
        return !a.owner_before(b) && !b.owner_before(a);
    };
    const size_t bytes = size_t(count) * stride;
    // The hash only picks the memo: whether it holds this draw is decided by
    // comparing every byte below. So it reads a few hundred bytes of the
    // vertices and indices (their ends and words spread evenly between),
    // not all of them: a draw of the ground has thousands of vertices, and
    // draws that differ at all differ in their positions at those words.
    constexpr uint64_t kMul = 0xFF51AFD7ED558CCDull;
    uint64_t h = (uint64_t(primitives) << 32) ^ (uint64_t(primitiveType) << 8) ^ fvf;
    auto mix = [&h](uint64_t w) {
        h = (h ^ w) * kMul;
        h ^= h >> 32;
    };
    auto mixBytes = [&mix](const uint8_t* p, size_t size) {
        constexpr size_t kEnds = 128, kSpread = 32;
        auto word = [p](size_t at) {
            uint64_t w;
            std::memcpy(&w, p + at, 8);
            return w;
        };
        mix(size);
        if (size < 8) {
            for (size_t i = 0; i < size; ++i) mix(p[i]);
            return;
        }
        if (size <= 2 * kEnds + 8 * kSpread) {
            for (size_t at = 0; at + 8 <= size; at += 8) mix(word(at));
            mix(word(size - 8));
            return;
        }
        for (size_t at = 0; at < kEnds; at += 8) mix(word(at)), mix(word(size - 8 - at));
        for (size_t i = 1; i <= kSpread; ++i) mix(word((size - 8) * i / (kSpread + 1)));
    };
    mixBytes(base, bytes);
    if (indices) mixBytes(reinterpret_cast<const uint8_t*>(indices), size_t(n) * sizeof(uint16_t));
    mix(reinterpret_cast<uintptr_t>(texture.get()));
    mix(uint64_t(stride) << 32 | first);
    DrawMemo& m = memos[h];
    const uint64_t textureStamp = texture ? texture->ContentStamp() : 0;
    const bool same = m.scene != 0 && m.primitiveType == primitiveType && m.primitives == primitives && m.fvf == fvf &&
        m.stride == stride && m.first == first && m.vertexBytes.size() == bytes &&
        std::memcmp(m.vertexBytes.data(), base, bytes) == 0 && m.indices.size() == (indices ? n : 0) &&
        (!indices || std::equal(indices, indices + n, m.indices.begin())) &&
        (m.pipelineVersion == version || (m.rs == st.rs && m.stage0 == st.tss[0] && m.sampler0 == st.ss[0])) &&
        SameOwner(m.texture, texture) && SameOwner(m.target, renderTarget) && m.bits == pipe.sampler.bits &&
        m.textureStamp == textureStamp && m.clip.left == clip.left && m.clip.top == clip.top &&
        m.clip.right == clip.right && m.clip.bottom == clip.bottom;
    if (!same) {
        m.vertexBytes.assign(base, base + bytes);
        if (indices)
            m.indices.assign(indices, indices + n);
        else
            m.indices.clear();
        m.primitiveType = primitiveType, m.primitives = primitives, m.fvf = fvf, m.stride = stride, m.first = first;
        m.rs = st.rs, m.stage0 = st.tss[0], m.sampler0 = st.ss[0];
        m.texture = texture, m.target = renderTarget;
        m.bits = pipe.sampler.bits, m.textureStamp = textureStamp;
        m.clip = clip;
        m.runs.reset();
        m.scene = 0; // made in no scene before
    }
    m.pipelineVersion = version;
    again = m.scene != 0 && m.scene < scenes;
    m.scene = scenes;
    return m;
}

Result Device::Impl::CreateSwapChain(PresentParameters& p) {
    PresentParameters q = p;
    if (q.backBufferWidth == 0 || q.backBufferHeight == 0) {
        int32_t w = 0, h = 0;
        if (sink)
            sink->GetClientSize(w, h);
        else
            Adapter::Get().GetHeadlessClientSize(w, h);
        if (q.backBufferWidth == 0) q.backBufferWidth = uint32_t(std::max(w, 1));
        if (q.backBufferHeight == 0) q.backBufferHeight = uint32_t(std::max(h, 1));
    }
    if (q.backBufferFormat == Format::Unknown) q.backBufferFormat = Adapter::Get().GetDisplayMode().format;
    if (q.backBufferCount == 0) q.backBufferCount = 1;
    if (q.backBufferWidth > uint32_t(kMaxSurfaceSize) || q.backBufferHeight > uint32_t(kMaxSurfaceSize))
        return kErrInvalidCall;
    if (!IsTargetFormat(q.backBufferFormat)) return kErrNotAvailable;
    if (q.enableAutoDepthStencil && !IsDepthFormat(q.autoDepthStencilFormat)) return kErrInvalidCall;

    SurfaceDesc d;
    d.format = q.backBufferFormat;
    d.usage = kUsageRenderTarget;
    d.pool = Pool::Default;
    d.width = int32_t(q.backBufferWidth), d.height = int32_t(q.backBufferHeight);
    backBuffer = std::make_shared<Surface>(d);
    autoDepth.reset();
    if (q.enableAutoDepthStencil) {
        d.format = q.autoDepthStencilFormat;
        d.usage = kUsageDepthStencil;
        autoDepth = std::make_shared<Surface>(d);
    }
    renderTarget = backBuffer;
    depth = autoDepth;
    params = q;
    p = q;
    return kOk;
}

const detail::Pipeline& Device::Impl::CurrentPipeline(const detail::PipelineInputs& in, const Surface* level0) {
    if (pipeDirty || stateId == 0) {
        pipeDirty = false;
        const StateSet* same = nullptr;
        for (const StateSet& set : stateSets)
            if (set.id != 0 && set.rs == st.rs && set.stage0 == st.tss[0] && set.sampler0 == st.ss[0]) same = &set;
        if (same) {
            stateId = same->id;
        } else {
            // The set with the lowest number is the oldest.
            StateSet& set = *std::min_element(
                stateSets.begin(), stateSets.end(), [](const StateSet& a, const StateSet& b) { return a.id < b.id; });
            for (CachedPipeline& c : pipes)
                if (c.states == set.id) c.states = 0;
            set.rs = st.rs, set.stage0 = st.tss[0], set.sampler0 = st.ss[0];
            set.id = stateId = ++nextStateId;
        }
    }
    // The storage the rasterizer samples, brought up to date with the
    // texture's pixels (a cached pipeline reads it where it lies).
    const uint32_t* texels = level0 ? level0->SampledTexels() : nullptr;
    const uint8_t* bits = texels ? reinterpret_cast<const uint8_t*>(texels) : level0 ? level0->Data() : nullptr;
    const SurfaceDesc desc = level0 ? level0->GetDesc() : SurfaceDesc{};
    auto matches = [&](const CachedPipeline& c) {
        return c.states == stateId && c.texture == level0 && c.bits == bits && c.width == desc.width &&
            c.height == desc.height && c.format == desc.format && c.targetFormat == in.targetFormat &&
            c.depth == in.hasDepthSurface && c.specular == in.hasSpecular && c.perspective == in.perspective &&
            c.alphaRows == in.alphaRows;
    };
    ++pipeUses;
    if (matches(pipes[lastPipe])) {
        pipes[lastPipe].lastUse = pipeUses;
        return pipes[lastPipe].pipe;
    }
    for (size_t i = 0; i < pipes.size(); ++i)
        if (matches(pipes[i])) {
            lastPipe = i;
            pipes[i].lastUse = pipeUses;
            return pipes[i].pipe;
        }
    // Built into the entry unused the longest (an unused entry first).
    auto age = [](const CachedPipeline& c) { return c.states != 0 ? c.lastUse : 0; };
    lastPipe =
        size_t(std::min_element(pipes.begin(), pipes.end(), [&](const CachedPipeline& a, const CachedPipeline& b) {
            return age(a) < age(b);
        }) - pipes.begin());
    CachedPipeline& c = pipes[lastPipe];
    c.pipe = detail::Pipeline{};
    detail::BuildPipeline(in, c.pipe);
    c.states = stateId;
    c.texture = level0, c.bits = bits, c.width = desc.width, c.height = desc.height, c.format = desc.format;
    c.targetFormat = in.targetFormat;
    c.depth = in.hasDepthSurface, c.specular = in.hasSpecular, c.perspective = in.perspective;
    c.alphaRows = in.alphaRows;
    c.version = ++pipeVersion;
    c.lastUse = pipeUses;
    return c.pipe;
}

namespace {
// Threads a device rasterizes on unless told otherwise.
int DefaultRasterThreads() {
    if (const char* env = std::getenv("KELVORIA_RASTER_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(env, &end, 10);
        if (end != env && *end == '\0' && n >= 1) return int(std::min<long>(n, kMaxRasterThreads));
    }
    return std::clamp(int(os::WorkPool::WorkersForThisMachine()), 1, kMaxRasterThreads);
}
} // namespace

void Device::SetRasterThreads(int count) { impl_->SetThreads(count > 0 ? count : DefaultRasterThreads()); }

int Device::RasterThreads() const { return impl_->queue->Threads(); }

void Device::Impl::ResetStates() {
    static std::atomic<uint64_t> stampRanges{0};
    stateStamp = (stampRanges.fetch_add(1) + 1) << 32;
    for (StateSet& set : stateSets) set.id = 0;
    for (CachedPipeline& c : pipes) c.states = 0;
    stateId = 0;
    st = StateBlock{};
    st.rs = DefaultRenderStates(params.enableAutoDepthStencil);
    for (uint32_t i = 0; i < kStageCount; ++i) st.tss[i] = DefaultStageStates(i);
    for (uint32_t i = 0; i < kSamplerCount; ++i) st.ss[i] = DefaultSamplerStates();
    st.viewport = Viewport{0, 0, uint32_t(renderTarget->Width()), uint32_t(renderTarget->Height()), 0.0f, 1.0f};
}

Device::Device() : impl_(std::make_unique<Impl>()) {}
Device::~Device() = default;

Result Adapter::CreateDevice(
    DeviceType type, PresentSink* sink, uint32_t behaviourFlags, PresentParameters& params, DevicePtr& out) {
    out.reset();
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->createFails.count(std::make_pair(uint32_t(type), behaviourFlags))) return kErrNotAvailable;
    }
    DevicePtr device(new Device());
    Device::Impl& d = *device->impl_;
    d.type = type;
    d.sink = sink;
    d.createFlags = behaviourFlags;
    d.caps = GetDeviceCaps(type);
    d.SetThreads(DefaultRasterThreads());
    // A window that shows every frame reads it as soon as it is presented:
    // its bands are rasterized while the frame is still recorded. Frames
    // nobody may look at are rasterized only when read.
    const bool shown = sink && sink->ShowsFrames();
    d.framesShown = shown;
    for (detail::DrawQueue& q : d.queues) q.SetHandOff(shown);
    d.queue->SetBefore(d.shown);
    const Result r = d.CreateSwapChain(params);
    if (Failed(r)) return r;
    d.ResetStates();
    out = std::move(device);
    return kOk;
}

// --- condition and reset ---

Result Device::TestCooperativeLevel() const {
    switch (DeviceCondition(impl_->condition.load())) {
    case DeviceCondition::Ok: return kOk;
    case DeviceCondition::Lost: return kErrDeviceLost;
    case DeviceCondition::NeedsReset: return kErrDeviceNotReset;
    }
    return kOk;
}

void Device::SetCondition(DeviceCondition condition) { impl_->condition.store(int(condition)); }

Result Device::Reset(PresentParameters& params) {
    if (impl_->condition.load() == int(DeviceCondition::Lost)) return kErrDeviceLost;
    impl_->queue->Finish();
    const Result r = impl_->CreateSwapChain(params);
    if (Failed(r)) return r;
    impl_->ResetStates();
    impl_->inScene = false;
    impl_->condition.store(int(DeviceCondition::Ok));
    ++impl_->resets;
    return kOk;
}

int Device::ResetCount() const { return impl_->resets; }

// --- resources ---

Result Device::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
    TexturePtr& out, NewPixels pixels) {
    out.reset();
    if (width == 0 || height == 0 || width > impl_->caps.maxTextureWidth || height > impl_->caps.maxTextureHeight ||
        width > uint32_t(kMaxSurfaceSize) || height > uint32_t(kMaxSurfaceSize))
        return kErrInvalidCall;
    if (!IsTextureFormat(format) || (usage & kUsageDepthStencil)) return kErrInvalidCall;
    if ((usage & kUsageRenderTarget) && (!IsTargetFormat(format) || pool != Pool::Default)) return kErrInvalidCall;
    uint32_t full = 1;
    for (uint32_t s = std::max(width, height); s > 1; s /= 2) ++full;
    if (levels > full) return kErrInvalidCall;
    out = std::make_shared<Texture>(int32_t(width), int32_t(height), int32_t(levels), usage, format, pool, pixels);
    return kOk;
}

namespace {
Result MakeSurface(uint32_t width, uint32_t height, Format format, uint32_t usage, Pool pool, SurfacePtr& out) {
    if (width == 0 || height == 0 || width > uint32_t(kMaxSurfaceSize) || height > uint32_t(kMaxSurfaceSize))
        return kErrInvalidCall;
    SurfaceDesc d;
    d.format = format, d.usage = usage, d.pool = pool, d.width = int32_t(width), d.height = int32_t(height);
    out = std::make_shared<Surface>(d);
    return kOk;
}
} // namespace

Result Device::CreateRenderTarget(uint32_t width, uint32_t height, Format format, SurfacePtr& out) {
    out.reset();
    if (!IsTargetFormat(format)) return kErrInvalidCall;
    return MakeSurface(width, height, format, kUsageRenderTarget, Pool::Default, out);
}

Result Device::CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format, SurfacePtr& out) {
    out.reset();
    if (!IsDepthFormat(format)) return kErrInvalidCall;
    return MakeSurface(width, height, format, kUsageDepthStencil, Pool::Default, out);
}

Result Device::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, Format format, Pool pool, SurfacePtr& out) {
    out.reset();
    if (!IsTextureFormat(format) || pool == Pool::Managed) return kErrInvalidCall;
    return MakeSurface(width, height, format, kUsageNone, pool, out);
}

Result Device::GetBackBuffer(SurfacePtr& out) const {
    out = impl_->backBuffer;
    return kOk;
}

namespace {

// `out` = `from`, leaving its reference counts alone where it holds the
// same already (a state read per batch run reads the same target each time).
template<class Ptr>
void CopyIfOther(Ptr& out, const Ptr& from) {
    if (out != from) out = from;
}

} // namespace

Result Device::GetRenderTarget(uint32_t index, SurfacePtr& out) const {
    if (index != 0) {
        out.reset();
        return kErrNotAvailable;
    }
    CopyIfOther(out, impl_->renderTarget);
    return kOk;
}

Result Device::SetRenderTarget(uint32_t index, const SurfacePtr& surface) {
    if (index != 0 || !surface || !(surface->GetDesc().usage & kUsageRenderTarget) ||
        !IsTargetFormat(surface->GetFormat()))
        return kErrInvalidCall;
    impl_->renderTarget = surface;
    ++impl_->stateStamp;
    // A new target gets a viewport covering all of it.
    impl_->st.viewport = Viewport{0, 0, uint32_t(surface->Width()), uint32_t(surface->Height()), 0.0f, 1.0f};
    return kOk;
}

Result Device::GetDepthStencilSurface(SurfacePtr& out) const {
    CopyIfOther(out, impl_->depth);
    return out ? kOk : kErrNotAvailable;
}

Result Device::SetDepthStencilSurface(const SurfacePtr& surface) {
    if (surface && !IsDepthFormat(surface->GetFormat())) return kErrInvalidCall;
    if (impl_->depth != surface) ++impl_->stateStamp;
    impl_->depth = surface;
    return kOk;
}

Result Device::GetRenderTargetData(const SurfacePtr& target, const SurfacePtr& dest) {
    if (!target || !dest || !(target->GetDesc().usage & kUsageRenderTarget) ||
        dest->GetDesc().pool != Pool::SystemMem || target->GetFormat() != dest->GetFormat() ||
        target->Width() != dest->Width() || target->Height() != dest->Height() || dest->IsLocked())
        return kErrInvalidCall;
    const size_t rowBytes = RowPitch(target->GetFormat(), target->Width());
    for (int32_t y = 0; y < target->Height(); ++y)
        std::memcpy(dest->Data() + size_t(y) * dest->Pitch(), target->Data() + size_t(y) * target->Pitch(), rowBytes);
    return kOk;
}

Result Device::StretchRect(const SurfacePtr& source, const Rect* sourceRect, const SurfacePtr& dest,
    const Rect* destRect, TextureFilter filter) {
    if (!source || !dest || !source->IsSampleable() || !IsTargetFormat(dest->GetFormat()) || dest->IsLocked())
        return kErrInvalidCall;
    const Rect s = sourceRect ? *sourceRect : WholeOf(*source);
    const Rect d = destRect ? *destRect : WholeOf(*dest);
    if (!Inside(s, *source) || !Inside(d, *dest)) return kErrInvalidCall;
    if (source == dest && !Empty(Intersect(s, d))) return kErrInvalidCall;
    uint32_t* dst = dest->Words();
    // 32-bit sources are read where they lie, other formats through a
    // decoded copy.
    const bool direct = source->GetFormat() == Format::A8R8G8B8 || source->GetFormat() == Format::X8R8G8B8;
    const std::vector<uint32_t> decoded = direct ? std::vector<uint32_t>{} : source->DecodePixels();
    const uint32_t* src = direct ? std::as_const(*source).Words() : decoded.data();
    const size_t srcPitch = direct ? source->Pitch() / 4 : size_t(source->Width());
    const size_t dstPitch = dest->Pitch() / 4;
    const uint32_t orMask = dest->GetFormat() == Format::X8R8G8B8 ? 0xFF000000u : 0;
    const int64_t sw = s.Width(), sh = s.Height(), dw = d.Width(), dh = d.Height();
    const bool linear = filter == kTexfLinear || filter == kTexfAnisotropic;
    // Destination pixel centre i + ½ maps to source position s.left +
    // (i + ½)·sw/dw; positions are kept in 1/256 of a source pixel.
    auto position = [](int64_t i, int64_t from, int64_t to) { return ((2 * i + 1) * from * 256) / (2 * to); };
    for (int64_t y = 0; y < dh; ++y) {
        uint32_t* out = dst + size_t(d.top + y) * dstPitch + size_t(d.left);
        const int64_t py = position(y, sh, dh);
        for (int64_t x = 0; x < dw; ++x) {
            const int64_t px = position(x, sw, dw);
            uint32_t c;
            if (!linear) {
                c = src[size_t(s.top + py / 256) * srcPitch + size_t(s.left + px / 256)];
            } else {
                const int64_t fx = px - 128, fy = py - 128;
                const int64_t x0 = fx < 0 ? -1 : fx / 256, y0 = fy < 0 ? -1 : fy / 256;
                const uint32_t wx = uint32_t(fx - x0 * 256), wy = uint32_t(fy - y0 * 256);
                auto at = [&](int64_t xx, int64_t yy) {
                    xx = std::clamp<int64_t>(xx, 0, sw - 1), yy = std::clamp<int64_t>(yy, 0, sh - 1);
                    return src[size_t(s.top + yy) * srcPitch + size_t(s.left + xx)];
                };
                const uint32_t t00 = at(x0, y0), t10 = at(x0 + 1, y0), t01 = at(x0, y0 + 1), t11 = at(x0 + 1, y0 + 1);
                const uint32_t w00 = (256 - wx) * (256 - wy), w10 = wx * (256 - wy), w01 = (256 - wx) * wy,
                               w11 = wx * wy;
                c = 0;
                for (int k = 0; k < 4; ++k) {
                    auto ch = [k](uint32_t v) { return (v >> (8 * k)) & 0xFF; };
                    const uint32_t v = ch(t00) * w00 + ch(t10) * w10 + ch(t01) * w01 + ch(t11) * w11;
                    c |= ((v + 32768) >> 16) << (8 * k);
                }
            }
            out[x] = c | orMask;
        }
    }
    return kOk;
}

// --- states ---

Result Device::SetRenderState(uint32_t state, uint32_t value) {
    if (state >= kRenderStateCount) return kErrInvalidCall;
    if (impl_->st.rs[state] != value) {
        impl_->pipeDirty = true;
        ++impl_->stateStamp;
    }
    impl_->st.rs[state] = value;
    return kOk;
}

Result Device::GetRenderState(uint32_t state, uint32_t& value) const {
    if (state >= kRenderStateCount) return kErrInvalidCall;
    value = impl_->st.rs[state];
    return kOk;
}

Result Device::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
    if (stage >= kStageCount || type == 0 || type >= kStageStateCount) return kErrInvalidCall;
    if (impl_->st.tss[stage][type] != value) {
        impl_->pipeDirty = true;
        ++impl_->stateStamp;
    }
    impl_->st.tss[stage][type] = value;
    return kOk;
}

Result Device::GetTextureStageState(uint32_t stage, uint32_t type, uint32_t& value) const {
    if (stage >= kStageCount || type == 0 || type >= kStageStateCount) return kErrInvalidCall;
    value = impl_->st.tss[stage][type];
    return kOk;
}

Result Device::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
    if (sampler >= kSamplerCount || type == 0 || type >= kSamplerStateCount) return kErrInvalidCall;
    if (impl_->st.ss[sampler][type] != value) {
        impl_->pipeDirty = true;
        ++impl_->stateStamp;
    }
    impl_->st.ss[sampler][type] = value;
    return kOk;
}

Result Device::GetSamplerState(uint32_t sampler, uint32_t type, uint32_t& value) const {
    if (sampler >= kSamplerCount || type == 0 || type >= kSamplerStateCount) return kErrInvalidCall;
    value = impl_->st.ss[sampler][type];
    return kOk;
}

Result Device::SetTexture(uint32_t stage, const TexturePtr& texture) {
    if (stage >= kStageCount) return kErrInvalidCall;
    // The same texture again (as a walk often sets it) costs no change of
    // its reference counts.
    if (impl_->st.textures[stage] != texture) {
        impl_->st.textures[stage] = texture;
        ++impl_->stateStamp;
    }
    return kOk;
}

Result Device::GetTexture(uint32_t stage, TexturePtr& out) const {
    if (stage >= kStageCount) {
        out.reset();
        return kErrInvalidCall;
    }
    CopyIfOther(out, impl_->st.textures[stage]);
    return kOk;
}

Result Device::SetTransform(uint32_t type, const Matrix& matrix) {
    const int slot = TransformSlot(type);
    if (slot < 0) return kErrInvalidCall;
    impl_->st.transforms[size_t(slot)] = matrix;
    return kOk;
}

Result Device::GetTransform(uint32_t type, Matrix& out) const {
    const int slot = TransformSlot(type);
    if (slot < 0) return kErrInvalidCall;
    out = impl_->st.transforms[size_t(slot)];
    return kOk;
}

Result Device::SetViewport(const Viewport& viewport) {
    const Surface& rt = *impl_->renderTarget;
    if (viewport.width == 0 || viewport.height == 0 || uint64_t(viewport.x) + viewport.width > uint64_t(rt.Width()) ||
        uint64_t(viewport.y) + viewport.height > uint64_t(rt.Height()))
        return kErrInvalidCall;
    if (!(impl_->st.viewport == viewport)) ++impl_->stateStamp;
    impl_->st.viewport = viewport;
    return kOk;
}

Result Device::GetViewport(Viewport& out) const {
    out = impl_->st.viewport;
    return kOk;
}

Result Device::SetLight(uint32_t index, const Light& light) {
    impl_->st.lights[index].light = light;
    return kOk;
}

Result Device::GetLight(uint32_t index, Light& out) const {
    const auto it = impl_->st.lights.find(index);
    if (it == impl_->st.lights.end()) return kErrInvalidCall;
    out = it->second.light;
    return kOk;
}

Result Device::LightEnable(uint32_t index, bool enable) {
    auto it = impl_->st.lights.find(index);
    if (it == impl_->st.lights.end()) {
        // Enabling a light never set creates the default one: white,
        // directional, shining along +z.
        LightSlot slot;
        slot.light.type = kLightDirectional;
        slot.light.diffuse = ColorValue{1.0f, 1.0f, 1.0f, 0.0f};
        slot.light.direction = Vector3{0.0f, 0.0f, 1.0f};
        it = impl_->st.lights.emplace(index, slot).first;
    }
    it->second.enabled = enable;
    return kOk;
}

Result Device::GetLightEnable(uint32_t index, int32_t& enabled) const {
    const auto it = impl_->st.lights.find(index);
    if (it == impl_->st.lights.end()) return kErrInvalidCall;
    enabled = it->second.enabled ? 1 : 0;
    return kOk;
}

Result Device::SetMaterial(const Material& material) {
    impl_->st.material = material;
    return kOk;
}

Result Device::GetMaterial(Material& out) const {
    out = impl_->st.material;
    return kOk;
}

Result Device::SetFVF(uint32_t fvf) {
    if (impl_->st.fvf != fvf) ++impl_->stateStamp;
    impl_->st.fvf = fvf;
    return kOk;
}

Result Device::GetFVF(uint32_t& fvf) const {
    fvf = impl_->st.fvf;
    return kOk;
}

Result Device::SetSoftwareVertexProcessing(bool software) {
    impl_->st.softwareVertexProcessing = software;
    return kOk;
}

bool Device::GetSoftwareVertexProcessing() const { return impl_->st.softwareVertexProcessing; }

uint64_t Device::StateStamp() const { return impl_->stateStamp; }

Result Device::SetVertexShaderConstantF(uint32_t startRegister, const float* data, uint32_t vector4Count) {
    if (!data || startRegister > kVertexShaderConstants || vector4Count > kVertexShaderConstants - startRegister)
        return kErrInvalidCall;
    for (uint32_t i = 0; i < vector4Count; ++i)
        for (uint32_t c = 0; c < 4; ++c) impl_->st.vsConstants[startRegister + i][c] = data[i * 4 + c];
    return kOk;
}

Result Device::GetVertexShaderConstantF(uint32_t startRegister, float* data, uint32_t vector4Count) const {
    if (!data || startRegister > kVertexShaderConstants || vector4Count > kVertexShaderConstants - startRegister)
        return kErrInvalidCall;
    for (uint32_t i = 0; i < vector4Count; ++i)
        for (uint32_t c = 0; c < 4; ++c) data[i * 4 + c] = impl_->st.vsConstants[startRegister + i][c];
    return kOk;
}

// --- frame ---

Result Device::BeginScene() {
    if (impl_->inScene) return kErrInvalidCall;
    impl_->inScene = true;
    // Draws not made in the last two scenes are let go.
    Impl& d = *impl_;
    ++d.scenes;
    std::erase_if(d.memos, [&d](const auto& entry) { return entry.second.scene + 2 < d.scenes; });
    return kOk;
}

Result Device::EndScene() {
    if (!impl_->inScene) return kErrInvalidCall;
    impl_->inScene = false;
    return kOk;
}

bool Device::InScene() const { return impl_->inScene; }

Result Device::Clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t color, float z, uint32_t) {
    Impl& d = *impl_;
    if (rectCount > 0 && !rects) return kErrInvalidCall;
    if ((flags & (kClearZBuffer | kClearStencil)) && !d.depth) return kErrInvalidCall;
    if ((flags & kClearStencil) && !HasStencil(d.depth->GetFormat())) return kErrInvalidCall;
    if (!d.Drawing()) return kOk;
    const Viewport& vp = d.st.viewport;
    const Rect view{int32_t(vp.x), int32_t(vp.y), int32_t(vp.x + vp.width), int32_t(vp.y + vp.height)};
    if (rectCount == 0) rects = nullptr; // no rectangles: the whole viewport
    const uint32_t count = rects ? rectCount : 1;
    const float zc = std::isnan(z) ? 0.0f : std::clamp(z, 0.0f, 1.0f);
    uint32_t zWord = 0;
    std::memcpy(&zWord, &zc, 4); // depth is stored one float per pixel
    Surface& rt = *d.renderTarget;
    const uint32_t value = rt.GetFormat() == Format::X8R8G8B8 ? (color | 0xFF000000u) : color;
    const bool target = (flags & kClearTarget) != 0;
    bool depth = (flags & kClearZBuffer) != 0;
    // The clear is recorded with the draws and each band fills its own rows
    // just before drawing them. A surface it covers wholly loses what was
    // drawn into it before: recorded draws that wrote nothing else are
    // dropped unrun.
    const auto covers = [&](const Surface& s) {
        for (uint32_t i = 0; i < count; ++i) {
            const Rect area = rects ? Intersect(rects[i], view) : view;
            const Rect r = Intersect(area, WholeOf(s));
            if (r.left == 0 && r.top == 0 && r.right == s.Width() && r.bottom == s.Height()) return true;
        }
        return false;
    };
    const bool wholeTarget = target && covers(rt);
    bool wholeDepth = depth && covers(*d.depth);
    std::lock_guard queueLock(detail::DrawQueue::Lock());
    // Only where the frames are shown, with nothing recorded: elsewhere a
    // whole clear also lets the recorded draws (and the frame before) go
    // unrun, which a clear left out would not.
    const Impl::ClearedDepth& cd = d.clearedDepth;
    if (wholeDepth && d.framesShown && PixelsFilled() && !cd.surface.owner_before(d.depth) &&
        !d.depth.owner_before(cd.surface) && cd.value == zWord && cd.stamp == d.depth->ContentStamp() &&
        d.queue->Idle()) {
        if (!target) return kOk;
        depth = false;
        wholeDepth = false;
    }
    std::array<Surface*, 2> covered{};
    size_t coveredCount = 0;
    if (wholeTarget) covered[coveredCount++] = &rt;
    if (wholeDepth) covered[coveredCount++] = d.depth.get();
    d.queue->DropCovered(std::span(covered.data(), coveredCount));
    d.queue->BeginClear(d.renderTarget, depth ? d.depth : nullptr);
    uint32_t* targetWords = nullptr;
    uint32_t* depthWords = nullptr;
    if (target) targetWords = wholeTarget ? d.queue->OverwriteWords(rt) : d.queue->TargetWords(rt);
    if (depth) depthWords = wholeDepth ? d.queue->OverwriteWords(*d.depth) : d.queue->TargetWords(*d.depth);
    for (uint32_t i = 0; i < count; ++i) {
        const Rect area = rects ? Intersect(rects[i], view) : view;
        if (Empty(area)) continue;
        if (target) d.queue->AddClear(targetWords, rt.Pitch() / 4, Intersect(area, WholeOf(rt)), value);
        if (depth) d.queue->AddClear(depthWords, d.depth->Pitch() / 4, Intersect(area, WholeOf(*d.depth)), zWord);
    }
    if (wholeDepth && d.framesShown && PixelsFilled())
        d.clearedDepth = Impl::ClearedDepth{d.depth, zWord, d.depth->ContentStamp()};
    else if (depth)
        d.clearedDepth = {};
    d.queue->EndDraw();
    return kOk;
}

namespace {

// Calls f(i0, i1, i2, flat) for every triangle and g(i0, i1) for every line
// of a primitive run, in draw order. Odd triangles of a strip are taken as
// (1, 0, 2) so that the strip keeps one facing.
template<class Tri, class Line>
void ForEachPrimitive(PrimitiveType type, uint32_t primitives, Tri&& triangle, Line&& line) {
    switch (type) {
    case PrimitiveType::TriangleList:
        for (uint32_t p = 0; p < primitives; ++p) triangle(3 * p, 3 * p + 1, 3 * p + 2, 3 * p);
        break;
    case PrimitiveType::TriangleStrip:
        for (uint32_t p = 0; p < primitives; ++p) {
            if (p & 1)
                triangle(p + 1, p, p + 2, p);
            else
                triangle(p, p + 1, p + 2, p);
        }
        break;
    case PrimitiveType::TriangleFan:
        for (uint32_t p = 0; p < primitives; ++p) triangle(0, p + 1, p + 2, p + 1);
        break;
    case PrimitiveType::LineList:
        for (uint32_t p = 0; p < primitives; ++p) line(2 * p, 2 * p + 1);
        break;
    case PrimitiveType::LineStrip:
        for (uint32_t p = 0; p < primitives; ++p) line(p, p + 1);
        break;
    case PrimitiveType::PointList: break;
    }
}

// Colour channels in 0..1 (blue first) as bytes rounded to nearest.
uint32_t QuantiseColour(const double* channels, int count) {
    uint32_t c = 0;
    for (int k = 0; k < count; ++k) c |= uint32_t(std::floor(channels[k] * 255.0 + 0.5)) << (8 * k);
    return c;
}

} // namespace

Result Device::Impl::Draw(PrimitiveType primitiveType, uint32_t primitives, const uint16_t* indices, uint32_t minIndex,
    uint32_t vertexCount, const void* vertices, uint32_t stride) {
    if (!vertices) return kErrInvalidCall;
    if (VertexCount(primitiveType, 1) == 0) return kErrInvalidCall;
    const uint32_t fvf = st.fvf;
    const bool pretransformed = (fvf & kFvfPositionMask) == kFvfXyzRhw;
    const uint32_t wantSet = st.tss[0][kTssTexCoordIndex] & 0xFFFF;
    detail::VertexLayout layout;
    if (!pretransformed && !detail::UntransformedLayout(fvf, wantSet, layout)) return kErrInvalidCall;
    if (stride < FvfSize(fvf)) return kErrInvalidCall;
    uint32_t blendMatrices = 1;
    if (!pretransformed) {
        // VERTEXBLEND: n weights blend n + 1 world matrices; the vertex must
        // carry them, and more matrices than the caps allow need software
        // vertex processing.
        const uint32_t blend = st.rs[kRsVertexBlend];
        if (blend != kVertexBlendDisable && blend != kVertexBlend0Weights) {
            if (blend + 1 > detail::kMaxBlendMatrices || blend > layout.weights) return kErrInvalidCall;
            blendMatrices = blend + 1;
        }
        if (blendMatrices > caps.maxVertexBlendMatrices && !st.softwareVertexProcessing) return kErrInvalidCall;
    }
    if (primitives == 0) return kOk;
    if (primitives > (1u << 24)) return kErrInvalidCall;
    const uint32_t n = VertexCount(primitiveType, primitives);
    uint32_t first = 0, count = n;
    if (indices) {
        if (vertexCount == 0 || uint64_t(minIndex) + vertexCount > 65536u) return kErrInvalidCall;
        for (uint32_t i = 0; i < n; ++i)
            if (indices[i] < minIndex || indices[i] >= minIndex + vertexCount) return kErrInvalidCall;
        first = minIndex, count = vertexCount;
    }
    if (!Drawing() || primitiveType == PrimitiveType::PointList) return kOk;
    if (backBufferDrawsDropped && renderTarget == backBuffer) return kOk;

    const TexturePtr& tex = st.textures[0];
    // Surfaces are passed on as references: the bound texture keeps its
    // level for the whole draw, and a copy would change counts other threads
    // may be reading.
    static const SurfacePtr kNoSurface;
    const SurfacePtr& level0 = tex ? tex->Level0() : kNoSurface;
    detail::PipelineInputs in;
    in.renderStates = st.rs.data();
    in.stage0 = st.tss[0].data();
    in.sampler0 = st.ss[0].data();
    in.texture = level0.get();
    in.targetFormat = renderTarget->GetFormat();
    in.hasDepthSurface = depth != nullptr;
    in.hasSpecular = pretransformed ? (fvf & kFvfSpecular) != 0 : (layout.hasSpecular || st.rs[kRsLighting] != 0);
    in.perspective = !pretransformed;
    // Blended or alpha-tested sprites leave out the ends of their spans
    // that read only clear texels, by where the texture's alpha lies (made
    // here, before the queue's lock, as the half-texel means are). Not for
    // render targets, which are drawn anew every frame.
    if (pretransformed && level0 && (st.rs[kRsAlphaBlendEnable] != 0 || st.rs[kRsAlphaTestEnable] != 0) &&
        (level0->GetDesc().usage & kUsageRenderTarget) == 0)
        in.alphaRows = level0->AlphaRowExtents();
    const detail::Pipeline& pipe = CurrentPipeline(in, level0.get());
    // Sprites drawn at their texture's own size, or at a whole fraction of
    // it, read its half-texel means (made here, before the queue's lock:
    // making them may finish draws that write the texture). Not for render
    // targets, which are drawn anew every frame and would make them anew as
    // often.
    const bool meansAllowed =
        pretransformed && pipe.fetchMag && level0 && (level0->GetDesc().usage & kUsageRenderTarget) == 0;
    const uint32_t* halfTexelMeans = meansAllowed ? level0->HalfTexelMeans() : nullptr;

    Surface& rt = *renderTarget;
    detail::RasterTarget target;
    target.pitch = rt.Pitch() / 4;
    const Viewport& vp = st.viewport;
    target.clip =
        Intersect(Rect{int32_t(vp.x), int32_t(vp.y), int32_t(vp.x + vp.width), int32_t(vp.y + vp.height)}, WholeOf(rt));
    if (pipe.depthTest) {
        // Depth is stored one float per pixel; a depth surface smaller than
        // the target limits drawing to the area it covers.
        target.clip = Intersect(target.clip, WholeOf(*depth));
        target.depthPitch = depth->Pitch() / 4;
    }
    if (Empty(target.clip)) return kOk;

    // The triangles are recorded for the queue to rasterize in bands.
    detail::DrawQueue& q = *queue;
    std::lock_guard queueLock(detail::DrawQueue::Lock());
    target.pixels = q.TargetWords(rt);
    if (pipe.depthTest) target.depth = reinterpret_cast<float*>(q.TargetWords(*depth));
    q.BeginDraw(renderTarget, pipe.depthTest ? depth : kNoSurface, pipe.needsTexture ? level0 : kNoSurface, pipe,
        pipes[lastPipe].version, target, st.rs[kRsCullMode], st.rs[kRsLastPixel] != 0);
    // However the draw ends, the queue may hand what it holds to its workers
    // (under the lock, which is released after this).
    struct EndDraw {
        detail::DrawQueue& queue;
        ~EndDraw() { queue.EndDraw(); }
    } endDraw{q};
    // Vertex i of `verts` goes into the queue when a triangle or line first
    // uses it (rectangles carry their own values); queueIndex holds where
    // it went.
    queueIndex.assign(count, kNotQueued);
    auto queuedAt = [&](uint32_t i) {
        uint32_t& at = queueIndex[i];
        if (at == kNotQueued) at = q.AddVertex(verts[i]);
        return at;
    };

    const uint8_t* base = static_cast<const uint8_t*>(vertices) + size_t(first) * stride;
    auto index = [&](uint32_t i) -> uint32_t { return (indices ? indices[i] : i) - first; };
    const uint32_t cull = st.rs[kRsCullMode];
    const double texW = pipe.sampler.width, texH = pipe.sampler.height;
    auto toFixed = [](double value, double scale, double limit) -> int64_t {
        if (!std::isfinite(value)) return 0;
        const double d = std::clamp(value * scale, -limit, limit);
        return FloorInt(d + 0.5);
    };
    constexpr double kUvScale = double(int64_t{1} << detail::kUvBits);
    constexpr double kUvLimit = double(detail::kMaxTexel) * kUvScale;
    const bool sampled = pipe.fetchMag != nullptr;

    if (pretransformed) {
        DrawMemo* memo = nullptr;
        // Only where the frames are shown, and so rasterized as they are
        // drawn: others are rasterized only if read, and keeping a draw
        // would rasterize what nobody may read.
        if (framesShown && inScene && detail::WritesOwnPixels(pipe) && PixelsFilled() &&
            !(level0 && (level0->GetDesc().usage & kUsageRenderTarget) != 0)) {
            bool again = false;
            memo = &MemoOf(primitiveType, primitives, indices, n, first, base, count, stride, fvf, level0, pipe,
                target.clip, again);
            if (memo->runs) {
                q.AddPixelRuns(memo->runs);
                return kOk;
            }
            // Kept only once made again: a draw made once is not worth it.
            if (!again) memo = nullptr;
        }
        // Where the colours and the texture coordinates of stage 0 sit.
        uint32_t offset = 16 + ((fvf & kFvfNormal) ? 12 : 0) + ((fvf & kFvfPSize) ? 4 : 0);
        const bool hasDiffuse = (fvf & kFvfDiffuse) != 0;
        const uint32_t diffuseAt = offset;
        if (hasDiffuse) offset += 4;
        const bool hasSpecular = (fvf & kFvfSpecular) != 0;
        const uint32_t specularAt = offset;
        if (hasSpecular) offset += 4;
        const uint32_t sets = std::min<uint32_t>((fvf & kFvfTexCountMask) >> kFvfTexCountShift, 8);
        bool hasUv = false;
        uint32_t uvAt = 0;
        for (uint32_t i = 0; i < sets; ++i) {
            static constexpr uint32_t kCoordBytes[4] = {8, 12, 16, 4};
            const uint32_t size = kCoordBytes[(fvf >> (16 + 2 * i)) & 3];
            if (i == wantSet && size >= 8) hasUv = true, uvAt = offset;
            offset += size;
        }
        // Into the scratch array (grown, never shrunk).
        if (verts.size() < count) verts.resize(count);
        if (vertOk.size() < count) vertOk.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* v = base + size_t(i) * stride;
            const float x = ReadFloat(v), y = ReadFloat(v + 4);
            const double limit = double(detail::kMaxCoordinate);
            vertOk[i] = std::isfinite(x) && std::isfinite(y) && std::fabs(x) <= limit && std::fabs(y) <= limit;
            // Every member written in place (no whole vertex built and
            // copied): those a pre-transformed vertex lacks as a new RVertex
            // has them.
            detail::RVertex& r = verts[i];
            r.x = vertOk[i] ? FloorInt(double(x) * double(detail::kSub) + 0.5) : 0;
            r.y = vertOk[i] ? FloorInt(double(y) * double(detail::kSub) + 0.5) : 0;
            r.z = ReadFloat(v + 8);
            r.colour = 0xFFFFFFFFu, r.specular = 0;
            if (hasDiffuse) std::memcpy(&r.colour, v + diffuseAt, 4);
            if (hasSpecular) std::memcpy(&r.specular, v + specularAt, 4);
            r.u = r.v = 0;
            if (hasUv && sampled) {
                r.u = toFixed(ReadFloat(v + uvAt), texW * kUvScale, kUvLimit);
                r.v = toFixed(ReadFloat(v + uvAt + 4), texH * kUvScale, kUvLimit);
            }
            r.q = 1, r.uq = r.vq = 0;
        }
        const detail::RVertex* rv = verts.data();
        // A draw to be kept is rasterized into the layer of zeros rather
        // than recorded, and its pixels are taken from there.
        detail::RasterTarget layerTarget;
        const detail::RasterTarget* layer = nullptr;
        if (memo) {
            const size_t words = target.pitch * size_t(rt.Height());
            if (memoLayer.size() != words || memoLayerPitch != target.pitch || memoLayerHeight != rt.Height()) {
                memoLayer.assign(words, 0u);
                memoLayerPitch = target.pitch;
                memoLayerHeight = rt.Height();
            }
            layerTarget = target;
            layerTarget.pixels = memoLayer.data();
            layer = &layerTarget;
        }
        const bool lastPixel = st.rs[kRsLastPixel] != 0;
        // Two triangles in a row that tile an upright rectangle (a sprite)
        // are filled as one where that gives the same pixels; a triangle is
        // held back until the next shows whether it pairs with it.
        struct Corners {
            uint32_t a = 0, b = 0, c = 0, flat = 0;
        };
        Corners pending;
        bool havePending = false;
        // Filled by a pair that matches; one per draw, as it is not small to clear.
        detail::RectQuad quad;
        const bool pairs = !pipe.Uses3DSpans();
        auto drawTriangle = [&](const Corners& t) {
            const detail::RVertex& f = rv[t.flat];
            if (layer)
                detail::DrawTriangle(*layer, pipe, rv[t.a], rv[t.b], rv[t.c], f.colour, cull, f.specular);
            else
                q.AddTriangle({queuedAt(t.a), queuedAt(t.b), queuedAt(t.c)}, {&rv[t.a], &rv[t.b], &rv[t.c]}, f.colour,
                    f.specular);
        };
        auto drawPending = [&] {
            if (havePending) drawTriangle(pending);
            havePending = false;
        };
        auto ref = [&](const Corners& t) {
            return detail::TriangleRef{{&rv[t.a], &rv[t.b], &rv[t.c]}, rv[t.flat].colour};
        };
        ForEachPrimitive(
            primitiveType, primitives,
            [&](uint32_t i0, uint32_t i1, uint32_t i2, uint32_t flat) {
                const Corners t{index(i0), index(i1), index(i2), index(flat)};
                if (!vertOk[t.a] || !vertOk[t.b] || !vertOk[t.c]) return;
                if (!pairs) {
                    drawTriangle(t);
                    return;
                }
                if (havePending) {
                    if (detail::MatchRectangle(pipe, ref(pending), ref(t), cull, quad)) {
                        if (meansAllowed && detail::SamplesHalfTexelMeans(pipe, quad)) {
                            // The first such draw asks for them; the next ones read them.
                            quad.means = halfTexelMeans;
                            if (!halfTexelMeans) level0->WantHalfTexelMeans();
                        }
                        havePending = false;
                        if (layer)
                            detail::DrawRectangle(*layer, pipe, quad);
                        else
                            q.AddRectangle(quad);
                        return;
                    }
                    drawTriangle(pending);
                }
                pending = t;
                havePending = true;
            },
            [&](uint32_t i0, uint32_t i1) {
                const uint32_t a = index(i0), b = index(i1);
                if (!vertOk[a] || !vertOk[b]) return;
                if (layer)
                    detail::DrawLine(*layer, pipe, rv[a], rv[b], rv[a].colour, lastPixel);
                else
                    q.AddLine(queuedAt(a), queuedAt(b), rv[a].colour);
            });
        drawPending();
        if (memo) {
            // The pixels lie within the clip and the vertices' bounds (a
            // line's may round a pixel beyond them).
            Rect area = target.clip;
            int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
            for (uint32_t i = 0; i < count; ++i) {
                if (!vertOk[i]) continue;
                left = std::min(left, rv[i].x), right = std::max(right, rv[i].x);
                top = std::min(top, rv[i].y), bottom = std::max(bottom, rv[i].y);
            }
            if (left <= right) {
                area = Intersect(area,
                    Rect{int32_t((left >> detail::kSubBits) - 1), int32_t((top >> detail::kSubBits) - 1),
                        int32_t((right >> detail::kSubBits) + 2), int32_t((bottom >> detail::kSubBits) + 2)});
            } else {
                area = Rect{area.left, area.top, area.left, area.top};
            }
            auto runs = std::make_shared<detail::PixelRuns>();
            detail::TakePixelRuns(memoLayer.data(), target.pitch, area, *runs);
            memo->runs = std::move(runs);
            q.AddPixelRuns(memo->runs);
        }
        return kOk;
    }

    // Untransformed: into clip space with lit colours, clipped to the view
    // volume, divided by w and placed in the viewport.
    detail::VertexProcessingInputs vin;
    vin.renderStates = st.rs.data();
    for (uint32_t i = 0; i < blendMatrices; ++i) vin.world[i] = st.transforms[size_t(TransformSlot(WorldMatrix(i)))];
    vin.matrices = blendMatrices;
    vin.view = st.transforms[size_t(TransformSlot(kTsView))];
    vin.projection = st.transforms[size_t(TransformSlot(kTsProjection))];
    if (st.rs[kRsLighting])
        for (const auto& [lightIndex, slot] : st.lights)
            if (slot.enabled) vin.lights.push_back(slot.light);
    vin.material = st.material;
    detail::ProcessVertices(vin, layout, base, stride, count, clipVerts);

    const double halfW = double(vp.width) * 0.5, halfH = double(vp.height) * 0.5;
    const double zScale = double(vp.maxZ) - double(vp.minZ);
    auto project = [&](const detail::ClipVertex& c) {
        detail::RVertex r;
        const double iw = 1.0 / c.w;
        const double sx = double(vp.x) + (1.0 + c.x * iw) * halfW;
        const double sy = double(vp.y) + (1.0 - c.y * iw) * halfH;
        r.x = int64_t(std::floor(sx * double(detail::kSub) + 0.5));
        r.y = int64_t(std::floor(sy * double(detail::kSub) + 0.5));
        r.z = float(double(vp.minZ) + c.z * iw * zScale);
        r.colour = QuantiseColour(c.diffuse.data(), 4);
        r.specular = QuantiseColour(c.specular.data(), 3);
        if (sampled) {
            r.u = toFixed(c.u, texW * kUvScale, kUvLimit);
            r.v = toFixed(c.v, texH * kUvScale, kUvLimit);
            r.q = iw;
            r.uq = c.u * texW * iw;
            r.vq = c.v * texH * iw;
        }
        return r;
    };
    // Vertices inside every clip plane are projected once.
    if (verts.size() < count) verts.resize(count);
    if (vertOk.size() < count) vertOk.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const detail::ClipVertex& c = clipVerts[i];
        const double g = detail::kGuardBand * c.w;
        vertOk[i] = c.finite && c.z >= 0 && c.z <= c.w && c.w > 0 && std::fabs(c.x) <= g && std::fabs(c.y) <= g;
        if (vertOk[i]) verts[i] = project(c);
    }
    detail::ClipVertex clipped[detail::kMaxClipVertices];
    detail::RVertex corners[detail::kMaxClipVertices];
    ForEachPrimitive(
        primitiveType, primitives,
        [&](uint32_t i0, uint32_t i1, uint32_t i2, uint32_t flat) {
            const uint32_t a = index(i0), b = index(i1), c = index(i2);
            const detail::ClipVertex& f = clipVerts[index(flat)];
            const uint32_t flatColour = QuantiseColour(f.diffuse.data(), 4);
            const uint32_t flatSpecular = QuantiseColour(f.specular.data(), 3);
            if (vertOk[a] && vertOk[b] && vertOk[c]) {
                q.AddTriangle({queuedAt(a), queuedAt(b), queuedAt(c)}, {&verts[a], &verts[b], &verts[c]}, flatColour,
                    flatSpecular);
                return;
            }
            if (!clipVerts[a].finite || !clipVerts[b].finite || !clipVerts[c].finite) return;
            const int corners3 = detail::ClipTriangle(clipVerts[a], clipVerts[b], clipVerts[c], clipped);
            for (int k = 0; k < corners3; ++k) corners[k] = project(clipped[k]);
            uint32_t at[detail::kMaxClipVertices];
            for (int k = 0; k < corners3; ++k) at[k] = q.AddVertex(corners[k]);
            for (int k = 1; k + 1 < corners3; ++k)
                q.AddTriangle(
                    {at[0], at[k], at[k + 1]}, {&corners[0], &corners[k], &corners[k + 1]}, flatColour, flatSpecular);
        },
        [&](uint32_t i0, uint32_t i1) {
            detail::ClipVertex a = clipVerts[index(i0)], b = clipVerts[index(i1)];
            if (!a.finite || !b.finite || !detail::ClipSegment(a, b)) return;
            const detail::RVertex ra = project(a), rb = project(b);
            const uint32_t at = q.AddVertex(ra);
            q.AddLine(at, q.AddVertex(rb), ra.colour);
        });
    return kOk;
}

Result Device::DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices, uint32_t stride) {
    return impl_->Draw(type, primitiveCount, nullptr, 0, 0, vertices, stride);
}

Result Device::DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minVertexIndex, uint32_t vertexCount,
    uint32_t primitiveCount, const uint16_t* indices, const void* vertices, uint32_t stride) {
    if (!indices) return kErrInvalidCall;
    return impl_->Draw(type, primitiveCount, indices, minVertexIndex, vertexCount, vertices, stride);
}

Result Device::Present(const Rect* source, const Rect* dest) {
    Impl& d = *impl_;
    if (d.condition.load() != int(DeviceCondition::Ok)) return kErrDeviceLost;
    const Surface& bb = *d.backBuffer;
    const Rect s = source ? Intersect(*source, WholeOf(bb)) : WholeOf(bb);
    if (Empty(s)) return kErrInvalidCall;
    if (d.sink) {
        Rect target;
        if (dest) {
            target = *dest;
        } else {
            int32_t w = 0, h = 0;
            d.sink->GetClientSize(w, h);
            target = Rect{0, 0, w, h};
        }
        d.sink->PresentFrame(FramePixels(bb), int32_t(bb.Pitch() / 4), bb.Width(), bb.Height(), s, target);
    } else {
        // Nobody sees a headless frame unless it is asked for: the frame's
        // draws are kept unrun with the back buffer's storage as it is now,
        // and the frame shown before is let go (unrun where nothing read
        // it). The back buffer gets storage of its own when it is next
        // written (wholly, by a clear: new storage, else a copy once the
        // frame's draws have run).
        std::lock_guard lock(detail::DrawQueue::Lock());
        d.presented.reset();
        d.shown->Retire();
        std::swap(d.queue, d.shown);
        d.shown->SetBefore(nullptr);
        d.queue->SetBefore(d.shown);
        d.presented = detail::DrawQueue::ShareStorage(*d.backBuffer);
        d.presentedPitch = bb.Pitch() / 4;
        d.presentedRect = s;
        d.lastWidth = s.Width(), d.lastHeight = s.Height();
    }
    ++d.presents;
    return kOk;
}

void Device::GetLastPresentedFrame(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) const {
    Impl& d = *impl_;
    {
        std::lock_guard lock(detail::DrawQueue::Lock());
        if (d.presented) {
            d.shown->FinishLocked();
            const Rect& s = d.presentedRect;
            d.lastFrame.resize(size_t(d.lastWidth) * size_t(d.lastHeight));
            for (int32_t y = 0; y < d.lastHeight; ++y) {
                const uint32_t* row = d.presented->data() + size_t(s.top + y) * d.presentedPitch + size_t(s.left);
                std::copy(row, row + d.lastWidth, d.lastFrame.begin() + ptrdiff_t(size_t(y) * size_t(d.lastWidth)));
            }
            // The back buffer need not copy its storage when next written.
            d.presented.reset();
        }
    }
    pixels = d.lastFrame;
    width = d.lastWidth;
    height = d.lastHeight;
}

uint64_t Device::PresentCount() const { return impl_->presents; }

bool Device::FramesShown() const { return impl_->framesShown; }

void Device::SetBackBufferDrawsDropped(bool dropped) { impl_->backBufferDrawsDropped = dropped; }

bool Device::BackBufferDrawsDropped() const { return impl_->backBufferDrawsDropped; }

const PresentParameters& Device::GetPresentParameters() const { return impl_->params; }

uint32_t Device::GetCreateFlags() const { return impl_->createFlags; }

Result Device::GetDeviceCaps(Caps& out) const {
    out = impl_->caps;
    return kOk;
}

} // namespace gpu
