#pragma once
// The screen shown while the world is built on the loading thread: a black
// window with a banner of six image tiles, the machine's memory and system
// information, and, while loading runs, a turning indicator and a caption.
// Every size follows the window width (u = width / 1600); the vertical
// reference is the window's middle.
#include "platform/gpu/Gpu.h"

class CD3DDevice;

#include <array>
#include <cstdint>
#include <functional>

class CLoadingScreen {
public:
    static constexpr int kImageCount = 8;
    static constexpr int kBannerTiles = 6;
    static constexpr int kIndicator = 6;
    static constexpr int kCaption = 7;
    // Game paths of the images, in load order.
    static const std::array<const char*, kImageCount> kImagePaths;

    // The device the screen draws on (not owned; null: the engine's device).
    explicit CLoadingScreen(CD3DDevice* device = nullptr);
    virtual ~CLoadingScreen();
    CLoadingScreen(const CLoadingScreen&) = delete;
    CLoadingScreen& operator=(const CLoadingScreen&) = delete;

    // Loads the eight images in the engine's texture format. At the first
    // failure releases those already loaded and returns 0; the screen then
    // draws its quads without textures.
    [[nodiscard]] virtual int Load();
    virtual void ReleaseImages();
    // One frame of the screen inside the frame's scene; the flag adds the
    // indicator and the caption.
    void Draw(int flag);

    CD3DDevice* device = nullptr;
    std::array<gpu::TexturePtr, kImageCount> images{};
};

// The two text panels of the screen, drawn by the game state.
enum class LoadingPanel { Memory, SystemInfo };

// Replaceable pieces for tests: the millisecond clock that turns the
// indicator (default: the system's millisecond count) and the drawing of the
// text panels (default: the game state's). Null restores the default.
void SetLoadingScreenClock(std::function<uint32_t()> clock);
void SetLoadingPanelHook(std::function<void(LoadingPanel panel, int x, int y)> hook);
