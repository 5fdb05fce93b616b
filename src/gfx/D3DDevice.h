#pragma once
// The one graphics device of the program and what belongs to the device as a
// whole: the adapter, the present parameters, the back-buffer and depth
// surfaces, the sprite and diagnostic font, and the two texture formats that
// every texture load uses. It does not wrap drawing: users take the device
// and the surfaces from it and draw themselves.
#include "gfx/TextureFileShare.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpux/ImageFile.h"
#include "platform/os/WorkPool.h"
#include "platform/shell/Window.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CTextRenderer;

// The sprite batcher that comes with the device. Nothing in the program draws
// with it; it exists because creating it is part of creating the device, and
// it is dropped while the device is lost (and not made again by the in-place
// reset).
struct DeviceSprite {
    gpu::Device* device = nullptr;
};

// One texture of a batch load: the file (a game path or a native one) and the
// format, as LoadTexture takes them.
// The levels a texture file is loaded with: the full mip chain, or the top
// level alone for pictures only ever drawn (the device samples a texture's
// top level only, so smaller levels would hold a third again of the
// texture's memory that nothing reads).
enum class TextureLevels : uint32_t { FullChain = 0, TopOnly = 1 };

struct TextureLoadRequest {
    std::string path;
    gpu::Format format = gpu::Format::A8R8G8B8;
    TextureLevels levels = TextureLevels::FullChain;
};

// What LoadTexture gives for one request; the information is empty when the
// load failed.
struct TextureLoadResult {
    gpu::Result result = gpu::kOk;
    gpu::TexturePtr texture;
    gpux::ImageInfo info;
};

// The diagnostic font: 24 pixels high, weight 900, the Japanese gothic face
// in the Shift-JIS character set. Only the debug text (DrawDebugText) draws
// with it; its renderer is made on the first draw and goes with the font.
struct DiagnosticFont {
    DiagnosticFont();
    ~DiagnosticFont();
    DiagnosticFont(const DiagnosticFont&) = delete;
    DiagnosticFont& operator=(const DiagnosticFont&) = delete;

    int height = 24;
    int width = 0;
    int weight = 900;
    int mipLevels = 0;
    bool italic = false;
    int charSet = 128;
    std::string face = "ＭＳ ゴシック";
    std::unique_ptr<CTextRenderer> renderer;
};

class CD3DDevice {
public:
    CD3DDevice();
    virtual ~CD3DDevice();
    CD3DDevice(const CD3DDevice&) = delete;
    CD3DDevice& operator=(const CD3DDevice&) = delete;

    // Creates the device on the window (null: headless). Refuses a display
    // below 16 bits per pixel with a message box. 1 on success, 0 on failure.
    [[nodiscard]] int Create(shell::Window* window, void* instance, int width, int height, int hardware);
    // The adapter, the present parameters and the device (HAL with the best
    // vertex processing, HAL with software vertex processing, reference), then
    // the back buffer and depth surface. 1 or 0.
    [[nodiscard]] int CreateDevice();
    // The first depth format of D16, D32, D24X4S4, D24S8, D24X8, D15S1 that
    // the adapter accepts with that display format; D16 when none does.
    gpu::Format ChooseDepthFormat(gpu::Format adapterFormat) const;
    // The states every drawing routine relies on, set once at creation.
    void SetDefaultStates();
    // Releases the font, the sprite, the surfaces, the device and the
    // adapter, each only when present.
    void Release();
    // On activation: when the device needs a reset, captures the render
    // states, resets with the stored parameters, applies the states and takes
    // the surfaces again. A healthy or still lost device is left alone.
    void ResetIfNeeded();
    // On deactivation: when the device is not usable, drops the sprite and
    // the surfaces.
    void ReleaseSurfacesIfLost();
    void OnActivate(int active);
    // Chooses the alpha and ordinary texture formats from the display memory
    // of the system information and the low-video-memory option (12).
    void ChooseTextureFormats();

    // Loads a texture file with the full mip chain (or only its top level,
    // when asked) into the managed pool in the requested format. A relative path is a game path. A DXT5 or DXT3
    // request loads the ".dds" file of the same name beside it when one
    // exists. The information and palette outputs may be null; the palette is
    // the file's colour table (empty for files without one). Returns the
    // loader's result unchanged. A file loaded before in the same format and
    // unchanged since gives a texture sharing that load's storage until
    // either is written; a load with other levels is a load of its own.
    gpu::Result LoadTexture(std::string_view path, gpu::Format format, gpu::TexturePtr& out, gpux::ImageInfo* info,
        std::vector<uint32_t>* palette, TextureLevels levels = TextureLevels::FullChain) const;
    // LoadTexture for each request (without palettes), the files decoded and
    // converted on the pool's workers. The results come in request order and
    // are those of loading the requests one after the other: the same texels,
    // the same results for missing or damaged files, and a file requested
    // twice in one format gives two textures sharing one storage.
    std::vector<TextureLoadResult> LoadTextures(std::span<const TextureLoadRequest> requests, os::WorkPool& pool) const;

    gpu::Device* GetDevice() const { return device.get(); }
    const gpu::SurfacePtr& GetBackBuffer() const { return backBuffer; }
    const gpu::SurfacePtr& GetDepthSurface() const { return depthSurface; }
    DeviceSprite* GetSprite() const { return sprite.get(); }
    DiagnosticFont* GetDiagnosticFont() const { return diagnosticFont.get(); }
    gpu::Format GetTextureFormat() const { return textureFormat; }
    gpu::Format GetAlphaTextureFormat() const { return alphaTextureFormat; }
    shell::Window* GetWindow() const { return window; }
    // The size of the area the device draws into: the window's client area,
    // or the back buffer's size when there is no window. 0 × 0 without either.
    void GetClientSize(int& width, int& height) const;

    int screenWidth = 0;
    int screenHeight = 0;
    void* instance = nullptr;
    shell::Window* window = nullptr;
    // Where the device hands its frames when there is no window (null: the
    // device keeps the last one itself); set before Create.
    gpu::PresentSink* windowlessSink = nullptr;
    int hardware = 0;
    int colourDepth = 0;
    shell::Rect windowRect{};
    shell::Rect clientRect{};
    gpu::PresentParameters presentParams{};
    gpu::Adapter* direct3D = nullptr;
    gpu::DevicePtr device;
    gpu::SurfacePtr backBuffer;
    gpu::SurfacePtr depthSurface;
    std::unique_ptr<DeviceSprite> sprite;
    std::unique_ptr<DiagnosticFont> diagnosticFont;
    gpu::Format textureFormat = gpu::Format::A8R8G8B8;
    gpu::Format alphaTextureFormat = gpu::Format::A8R8G8B8;
    mutable CTextureFileShare sharedFiles;

private:
    // The native file a request loads: the ".dds" beside a compressed
    // request's source when there is one, else the source. False when the
    // path does not resolve.
    static bool ResolveTextureFile(std::string_view path, gpu::Format format, std::string& native);
    // Loads a resolved file, or shares an earlier load of it; bytes, when
    // given, are the file's contents already read. Safe to call from several
    // threads at once: the device's texture creation keeps no shared state
    // and the file table has its own lock.
    gpu::Result LoadResolved(const std::string& native, gpu::Format format, TextureLevels levels, gpu::TexturePtr& out,
        gpux::ImageInfo& info, const std::vector<uint8_t>* bytes = nullptr) const;
};

// The loader above on the engine's device (kErrInvalidCall when there is none).
gpu::Result LoadTexture(std::string_view path, gpu::Format format, gpu::TexturePtr& out, gpux::ImageInfo* info,
    std::vector<uint32_t>* palette, TextureLevels levels = TextureLevels::FullChain);

// Names in the log a texture file that did not load and why (missing or not
// a regular file, damaged or too large); `what` says what the picture is for
// ("loading picture"). Nothing is said when there is no device to load it.
void ReportTextureNotLoaded(const char* area, const char* what, std::string_view path, gpu::Result result);

// The whole of an image file at a resolved path: a regular file within the
// texture loader's size limit (kErrFileNotFound when missing or not a
// regular file, kErrInvalidData when too large or unreadable).
[[nodiscard]] gpu::Result ReadImageFileBytes(const std::string& native, std::vector<uint8_t>& bytes);
// The colour map of an image file's bytes (empty for an image without one);
// false when the bytes do not decode, and `palette` is then left as it was.
[[nodiscard]] bool PaletteOfImageBytes(std::span<const uint8_t> bytes, std::vector<uint32_t>& palette);
// Both of the above: the palette of the image file at a resolved path, as the
// loader reads it for a texture that also wants its colour map.
[[nodiscard]] bool ReadImageFilePalette(const std::string& native, std::vector<uint32_t>& palette);

// The ".dds" file that a compressed request would load instead of the given
// path: the same folder and base name with the extension ".dds".
std::string DdsSiblingPath(std::string_view path);

// The leading whole number of a text ("256 MB" → 256; no digit → 0).
int LeadingWholeNumber(std::string_view text);
// The display memory in MB: the leading whole number of the system
// information's "Display Memory" line (0 without the game state).
[[nodiscard]] int VideoMemory();

// On a display change: stores the screen's new size in the application
// object, where the next engine creation picks it up.
void StoreScreenSizeOnDisplayChange();
