#include "gfx/D3DDevice.h"

#include "core/GamePaths.h"
#include "core/GameStateView.h"
#include "core/LifecycleTrace.h"
#include "core/SingletonTable.h"
#include "text/StringResources.h"
#include "gfx/RenderStateBlock.h"
#include "gfx/TextRenderer.h"
#include "platform/os/FileBytes.h"
#include "platform/os/Log.h"
#include "platform/os/Path.h"
#include "platform/shell/MessageBox.h"
#include "core/OptionTable.h"

#include <climits>
#include <future>
#include <map>
#include <tuple>
#include <utility>
#include <span>

// Provided by the application object, which keeps the screen size for the
// next engine creation.
void StoreAppScreenSize(int width, int height);

namespace {

constexpr uint32_t kMultithreaded = gpu::kCreateMultithreaded;
constexpr uint32_t kHardwareFlags = gpu::kCreateHardwareVertexProcessing | kMultithreaded; // 0x44
constexpr uint32_t kMixedFlags = gpu::kCreateMixedVertexProcessing | kMultithreaded;       // 0x84
constexpr uint32_t kSoftwareFlags = gpu::kCreateSoftwareVertexProcessing | kMultithreaded; // 0x24
constexpr uint32_t kVertexShader11 = 0x0101;
constexpr int kLowDisplayMemoryMB = 128;

// The low-video-memory option asks for 16-bit alpha formats on any card.
bool LowVideoMemoryOption() { return OptionValue(OptionId::LowVideoMemory) == 1; }

bool IsCompressedRequest(gpu::Format format) { return format == gpu::Format::DXT5 || format == gpu::Format::DXT3; }

} // namespace

DiagnosticFont::DiagnosticFont() = default;
DiagnosticFont::~DiagnosticFont() = default;

CD3DDevice::CD3DDevice() { TraceLifecycle("+CD3DDevice"); }

CD3DDevice::~CD3DDevice() {
    // Release is the owner's job before delete; this only makes sure nothing
    // outlives the object.
    Release();
    TraceLifecycle("-CD3DDevice");
}

int CD3DDevice::Create(shell::Window* window_, void* instance_, int width, int height, int hardware_) {
    window = window_;
    instance = instance_;
    screenWidth = width;
    screenHeight = height;
    hardware = hardware_;
    colourDepth = shell::GetScreenBitsPerPixel();
    if (window) {
        windowRect = window->GetWindowRect();
        clientRect = window->GetClientRect();
    }

    if (colourDepth < 16) {
        // The one message of the device layer: the display mode cannot show
        // the game. Both texts carry the program's title.
        const std::string title = GetAppTitle();
        const std::string caption = FormatResourceText(LoadResourceString(148), {title});
        const std::string text = FormatResourceText(LoadResourceString(143), {title});
        shell::ShowMessageBox(text, caption, shell::kMessageBoxOk | shell::kMessageBoxIconExclamation);
        return 0;
    }

    if (!CreateDevice()) return 0;

    sprite = std::make_unique<DeviceSprite>();
    sprite->device = device.get();
    diagnosticFont = std::make_unique<DiagnosticFont>();

    SetDefaultStates();
    return 1;
}

int CD3DDevice::CreateDevice() {
    direct3D = &gpu::Adapter::Get();
    const gpu::DisplayMode mode = direct3D->GetDisplayMode();

    presentParams = gpu::PresentParameters{};
    presentParams.windowed = true;
    presentParams.backBufferFormat = mode.format;
    presentParams.backBufferCount = 1;
    presentParams.backBufferWidth = 0;
    presentParams.backBufferHeight = 0;
    presentParams.enableAutoDepthStencil = true;
    presentParams.autoDepthStencilFormat = ChooseDepthFormat(mode.format);
    presentParams.lockableBackBuffer = true;
    presentParams.presentationInterval = 0x80000000u;

    const gpu::Caps caps = direct3D->GetDeviceCaps(gpu::DeviceType::Hal);
    const uint32_t halFlags = caps.vertexShaderVersion >= kVertexShader11 ? kHardwareFlags : kMixedFlags;

    struct Attempt {
        gpu::DeviceType type;
        uint32_t flags;
    };
    const Attempt withHardware[] = {
        {gpu::DeviceType::Hal, halFlags},
        {gpu::DeviceType::Hal, kSoftwareFlags},
        {gpu::DeviceType::Ref, kSoftwareFlags},
    };
    const Attempt referenceOnly[] = {{gpu::DeviceType::Ref, kSoftwareFlags}};
    const std::span<const Attempt> attempts =
        hardware ? std::span<const Attempt>(withHardware) : std::span<const Attempt>(referenceOnly);

    gpu::PresentSink* sink = window ? window->GetPresentSink() : windowlessSink;
    device.reset();
    for (const Attempt& attempt : attempts) {
        gpu::DevicePtr made;
        if (gpu::Succeeded(direct3D->CreateDevice(attempt.type, sink, attempt.flags, presentParams, made)) && made) {
            device = std::move(made);
            break;
        }
    }
    if (!device) return 0;

    if (gpu::Failed(device->GetRenderTarget(0, backBuffer)) || !backBuffer) return 0;
    if (gpu::Failed(device->GetDepthStencilSurface(depthSurface)) || !depthSurface) return 0;
    return 1;
}

gpu::Format CD3DDevice::ChooseDepthFormat(gpu::Format adapterFormat) const {
    static constexpr gpu::Format kCandidates[] = {
        gpu::Format::D16,
        gpu::Format::D32,
        gpu::Format::D24X4S4,
        gpu::Format::D24S8,
        gpu::Format::D24X8,
        gpu::Format::D15S1,
    };
    const gpu::Adapter& adapter = direct3D ? *direct3D : gpu::Adapter::Get();
    for (gpu::Format format : kCandidates) {
        if (gpu::Failed(adapter.CheckDeviceFormat(
                gpu::DeviceType::Hal, adapterFormat, gpu::kUsageDepthStencil, gpu::ResourceType::Surface, format)))
            continue;
        if (gpu::Failed(adapter.CheckDepthStencilMatch(gpu::DeviceType::Hal, adapterFormat, adapterFormat, format)))
            continue;
        return format;
    }
    return gpu::Format::D16;
}

void CD3DDevice::SetDefaultStates() {
    if (!device) return;
    gpu::Device& d = *device;
    // The device refuses only state, stage and slot numbers out of range; these are fixed ones in range.
    (void)d.SetRenderState(gpu::kRsAmbient, 0x00202020);
    (void)d.SetRenderState(gpu::kRsFillMode, gpu::kFillSolid);
    (void)d.SetRenderState(gpu::kRsShadeMode, gpu::kShadeGouraud);
    (void)d.SetRenderState(gpu::kRsLighting, 0);
    (void)d.SetRenderState(gpu::kRsNormalizeNormals, 0);
    (void)d.SetRenderState(gpu::kRsSpecularEnable, 1);
    (void)d.SetRenderState(gpu::kRsCullMode, gpu::kCullCCW);
    (void)d.SetRenderState(gpu::kRsZWriteEnable, 0);
    (void)d.SetRenderState(gpu::kRsZEnable, 0);
    (void)d.SetRenderState(gpu::kRsAlphaBlendEnable, 0);
    (void)d.SetRenderState(gpu::kRsFogEnable, 0);
    (void)d.SetRenderState(gpu::kRsDitherEnable, 1);
    (void)d.SetTextureStageState(0, gpu::kTssColorOp, gpu::kTopModulate);
    (void)d.SetTextureStageState(0, gpu::kTssColorArg1, gpu::kTaTexture);
    (void)d.SetTextureStageState(0, gpu::kTssColorArg2, gpu::kTaDiffuse);
    (void)d.SetTextureStageState(0, gpu::kTssAlphaOp, gpu::kTopModulate);
    (void)d.SetTextureStageState(0, gpu::kTssAlphaArg1, gpu::kTaTexture);
    (void)d.SetTextureStageState(0, gpu::kTssAlphaArg2, gpu::kTaDiffuse);
    (void)d.SetTextureStageState(1, gpu::kTssColorOp, gpu::kTopDisable);
    (void)d.SetTextureStageState(1, gpu::kTssColorArg1, gpu::kTaCurrent);
    (void)d.SetTextureStageState(1, gpu::kTssColorArg2, gpu::kTaDiffuse);
    (void)d.SetTextureStageState(1, gpu::kTssAlphaOp, gpu::kTopDisable);
    (void)d.SetTextureStageState(1, gpu::kTssTexCoordIndex, 1);
    (void)d.SetSamplerState(0, gpu::kSampMagFilter, gpu::kTexfLinear);
    (void)d.SetSamplerState(0, gpu::kSampMinFilter, gpu::kTexfLinear);
    (void)d.SetSamplerState(0, gpu::kSampAddressU, gpu::kTaddressClamp);
    (void)d.SetSamplerState(0, gpu::kSampAddressV, gpu::kTaddressClamp);
    // Alpha testing itself stays off; the drawing code that switches it on
    // relies on this reference and function.
    // The device refuses only state, stage and slot numbers out of range; these are fixed ones in range.
    (void)d.SetRenderState(gpu::kRsAlphaRef, 0);
    (void)d.SetRenderState(gpu::kRsAlphaFunc, gpu::kCmpGreater);
}

void CD3DDevice::Release() {
    sharedFiles.Clear();
    diagnosticFont.reset();
    sprite.reset();
    depthSurface.reset();
    backBuffer.reset();
    device.reset();
    direct3D = nullptr;
}

void CD3DDevice::ResetIfNeeded() {
    if (!device || device->TestCooperativeLevel() != gpu::kErrDeviceNotReset) return;
    CRenderStateBlock* block = SingletonTable.renderStateBlock;
    // The surfaces hold the old buffers; let them go before the reset makes
    // new ones.
    depthSurface.reset();
    backBuffer.reset();
    if (block) block->Capture(*device);
    // A failed reset leaves the device needing one, so the next frame's check
    // above tries again.
    (void)device->Reset(presentParams);
    if (block) block->Apply(*device);
    // Target 0 always exists.
    (void)device->GetRenderTarget(0, backBuffer);
    // Hands over the depth surface, or none; it cannot fail.
    (void)device->GetDepthStencilSurface(depthSurface);
}

void CD3DDevice::ReleaseSurfacesIfLost() {
    if (!device || gpu::Succeeded(device->TestCooperativeLevel())) return;
    sprite.reset();
    depthSurface.reset();
    backBuffer.reset();
}

void CD3DDevice::OnActivate(int active) {
    if (active)
        ResetIfNeeded();
    else
        ReleaseSurfacesIfLost();
}

void CD3DDevice::ChooseTextureFormats() {
    alphaTextureFormat = gpu::Format::A8R8G8B8;
    const gpu::Adapter& adapter = direct3D ? *direct3D : gpu::Adapter::Get();
    const gpu::Format displayFormat = adapter.GetDisplayMode().format;
    auto accepted = [&](gpu::Format format) {
        return gpu::Succeeded(adapter.CheckDeviceFormat(
            gpu::DeviceType::Hal, displayFormat, gpu::kUsageNone, gpu::ResourceType::Texture, format));
    };

    if (VideoMemory() < kLowDisplayMemoryMB || LowVideoMemoryOption()) {
        if (accepted(gpu::Format::A4R4G4B4))
            alphaTextureFormat = gpu::Format::A4R4G4B4;
        else if (accepted(gpu::Format::A1R5G5B5))
            alphaTextureFormat = gpu::Format::A1R5G5B5;
    }

    textureFormat = alphaTextureFormat;
    if (accepted(gpu::Format::DXT5)) textureFormat = gpu::Format::DXT5;
}

void CD3DDevice::GetClientSize(int& width, int& height) const {
    width = 0;
    height = 0;
    if (window) {
        const shell::Rect rect = window->GetClientRect();
        width = rect.Width();
        height = rect.Height();
        return;
    }
    gpu::SurfacePtr target = backBuffer;
    // The device always has its back buffer.
    if (!target && device) (void)device->GetBackBuffer(target);
    if (target) {
        width = target->Width();
        height = target->Height();
    }
}

bool CD3DDevice::ResolveTextureFile(std::string_view path, gpu::Format format, std::string& native) {
    if (IsCompressedRequest(format)) {
        // A prepared compressed file beside the source wins over compressing
        // the source while loading.
        std::string dds;
        if (ResolveGameFile(DdsSiblingPath(path), dds) && os::FileExists(dds)) {
            native = std::move(dds);
            return true;
        }
    }
    return ResolveGameFile(path, native) != 0;
}

gpu::Result ReadImageFileBytes(const std::string& native, std::vector<uint8_t>& bytes) {
    const os::FileReadResult read = os::ReadRegularFile(native, gpux::kMaxImageFileBytes, bytes);
    if (read == os::FileReadResult::Ok) return gpu::kOk;
    if (read == os::FileReadResult::NotFound || read == os::FileReadResult::NotRegular) return gpu::kErrFileNotFound;
    return gpu::kErrInvalidData;
}

bool PaletteOfImageBytes(std::span<const uint8_t> bytes, std::vector<uint32_t>& palette) {
    gpux::Image image;
    if (gpu::Failed(gpux::DecodeImage(bytes, image))) return false;
    palette = std::move(image.palette);
    return true;
}

bool ReadImageFilePalette(const std::string& native, std::vector<uint32_t>& palette) {
    std::vector<uint8_t> bytes;
    return gpu::Succeeded(ReadImageFileBytes(native, bytes)) && PaletteOfImageBytes(bytes, palette);
}

gpu::Result CD3DDevice::LoadResolved(const std::string& native, gpu::Format format, TextureLevels levels,
    gpu::TexturePtr& out, gpux::ImageInfo& info, const std::vector<uint8_t>* bytes) const {
    gpux::TextureLoadOptions options;
    options.width = 0;
    options.height = 0;
    options.mipLevels = uint32_t(levels);
    options.usage = 0;
    options.format = format;
    options.pool = gpu::Pool::Managed;
    options.colorKey = 0;
    // A file already loaded in this format is shared, not loaded again. The
    // bytes of a file already read (for its palette) are not read again.
    out = sharedFiles.Find(native, format, options.mipLevels, info);
    if (out) return gpu::kOk;
    const gpu::Result result = bytes ? gpux::CreateTextureFromMemory(*device, *bytes, options, out, &info)
                                     : gpux::CreateTextureFromFile(*device, native, options, out, &info);
    if (gpu::Succeeded(result)) sharedFiles.Remember(native, format, options.mipLevels, out, info);
    return result;
}

gpu::Result CD3DDevice::LoadTexture(std::string_view path, gpu::Format format, gpu::TexturePtr& out,
    gpux::ImageInfo* info, std::vector<uint32_t>* palette, TextureLevels levels) const {
    if (!device) return gpu::kErrInvalidCall;

    std::string native;
    if (!ResolveTextureFile(path, format, native)) return gpu::kErrFileNotFound;
    // A caller that wants the palette too gets it from the same read of the
    // file as the texture.
    gpu::Result result = gpu::kOk;
    std::vector<uint8_t> bytes;
    if (palette) {
        palette->clear();
        result = ReadImageFileBytes(native, bytes);
    }
    gpux::ImageInfo loadedInfo;
    if (gpu::Succeeded(result))
        result = LoadResolved(native, format, levels, out, loadedInfo, palette ? &bytes : nullptr);
    if (info && gpu::Succeeded(result)) *info = loadedInfo;

    // An image without a colour map gives an empty palette.
    if (palette && gpu::Succeeded(result)) (void)PaletteOfImageBytes(bytes, *palette);
    return result;
}

std::vector<TextureLoadResult> CD3DDevice::LoadTextures(
    std::span<const TextureLoadRequest> requests, os::WorkPool& pool) const {
    std::vector<TextureLoadResult> results(requests.size());
    if (!device) {
        for (TextureLoadResult& r : results) r.result = gpu::kErrInvalidCall;
        return results;
    }

    // Paths are resolved here, on the calling thread, in request order. The
    // first request of each (file, format) goes to the pool; a later request
    // of the same pair waits for it and then takes the shared storage, just
    // as it would when loading one after the other.
    std::vector<std::string> natives(requests.size());
    std::vector<bool> resolved(requests.size(), false);
    std::vector<std::future<TextureLoadResult>> pending(requests.size());
    std::map<std::tuple<std::string, gpu::Format, TextureLevels>, size_t> firstOf;
    for (size_t i = 0; i < requests.size(); ++i) {
        resolved[i] = ResolveTextureFile(requests[i].path, requests[i].format, natives[i]);
        if (!resolved[i]) continue;
        if (!firstOf.try_emplace({natives[i], requests[i].format, requests[i].levels}, i).second) continue;
        pending[i] = pool.Submit([this, native = natives[i], format = requests[i].format, levels = requests[i].levels] {
            TextureLoadResult r;
            r.result = LoadResolved(native, format, levels, r.texture, r.info);
            if (gpu::Failed(r.result)) r.info = gpux::ImageInfo{};
            return r;
        });
    }
    for (size_t i = 0; i < requests.size(); ++i) {
        TextureLoadResult& r = results[i];
        if (!resolved[i]) {
            r.result = gpu::kErrFileNotFound;
        } else if (pending[i].valid()) {
            r = pending[i].get();
        } else {
            // The first request of this pair is earlier, so its future was
            // taken already and its load is remembered.
            r.result = LoadResolved(natives[i], requests[i].format, requests[i].levels, r.texture, r.info);
            if (gpu::Failed(r.result)) r.info = gpux::ImageInfo{};
        }
    }
    return results;
}

gpu::Result LoadTexture(std::string_view path, gpu::Format format, gpu::TexturePtr& out, gpux::ImageInfo* info,
    std::vector<uint32_t>* palette, TextureLevels levels) {
    const CD3DDevice* d3d = SingletonTable.d3dDevice;
    if (!d3d) return gpu::kErrInvalidCall;
    return d3d->LoadTexture(path, format, out, info, palette, levels);
}

void ReportTextureNotLoaded(const char* area, const char* what, std::string_view path, gpu::Result result) {
    if (gpu::Succeeded(result) || result == gpu::kErrInvalidCall) return;
    const char* why = result == gpu::kErrFileNotFound ? "not found (or not a regular file)"
        : result == gpu::kErrInvalidData              ? "is damaged or too large"
                                                      : "cannot be loaded";
    KV_LOG_WARN(area, "%s %.*s %s", what, int(path.size()), path.data(), why);
}

std::string DdsSiblingPath(std::string_view path) {
    // The extension is the last '.' of the file name part; a dot in a folder
    // name does not count.
    size_t nameStart = 0;
    for (size_t i = 0; i < path.size(); ++i)
        if (path[i] == '\\' || path[i] == '/') nameStart = i + 1;
    const size_t dot = path.rfind('.');
    const size_t baseEnd = (dot != std::string_view::npos && dot >= nameStart) ? dot : path.size();
    std::string out(path.substr(0, baseEnd));
    out += ".dds";
    return out;
}

int VideoMemory() {
    const GameStateView* state = CurrentGameState();
    return state ? LeadingWholeNumber(state->DisplayMemoryText()) : 0;
}

int LeadingWholeNumber(std::string_view text) {
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > INT_MAX) return INT_MAX;
    }
    return int(value);
}

void StoreScreenSizeOnDisplayChange() { StoreAppScreenSize(shell::GetDesktopWidth(), shell::GetDesktopHeight()); }
