#pragma once
// One fireworks shell: an animated burst model rendered into its own
// 256 × 256 texture and drawn as a glowing square over the map.
//
// A shell moves idle → waiting (launched at a site, counting steps down to
// its burst) → playing (the burst animates and fades) → idle again when its
// animation time reaches kShellBurstEnd. Only waiting and playing shells are
// in the fireworks' active list.
#include "gfx/RenderTarget.h"
#include "gfx/RenderView.h"
#include "platform/gpu/Gpu.h"

#include <array>
#include <cstdint>
#include <memory>

class CFireworks;
class MapViewPlace;
class CSkinMesh;
struct FireworksSite;

// The burst model and the side of the square texture it is rendered into.
inline constexpr const char* kFireworksModelName = "Model\\hanabi\\hanabi";
inline constexpr float kFireworksModelScale = 1.0f;
inline constexpr int32_t kShellTargetSide = 256;

// Shell states.
enum FireworksShellState : int32_t {
    kShellIdle = 0,
    kShellWaiting = 1,
    kShellPlaying = 2,
};

// The burst's animation: it fades from kShellFadeStart and ends at
// kShellBurstEnd (seconds of animation time); a step advances it by
// kShellStepAdvance, the frame's last step, which also renders, by
// kShellRenderAdvance.
inline constexpr double kShellFadeStart = 1.2;
inline constexpr double kShellBurstEnd = 1.5;
inline constexpr float kShellStepAdvance = 0.025f;
inline constexpr float kShellRenderAdvance = 0.05f;

// The five colours the squares are tinted with (R, G, B).
inline constexpr int kFireworksColourCount = 5;
inline constexpr std::array<std::array<uint8_t, 3>, kFireworksColourCount> FireworksColourTable = {{
    {255, 255, 255},
    {255, 170, 170},
    {58, 193, 255},
    {174, 242, 174},
    {255, 245, 131},
}};

// The 3 × 3 block around a burst cell, row by row: where a burst may drift.
inline constexpr int kFireworksOffsetCount = 9;
inline constexpr std::array<std::array<int, 2>, kFireworksOffsetCount> FireworksOffsetTable = {{
    {-1, -1},
    {0, -1},
    {1, -1},
    {-1, 0},
    {0, 0},
    {1, 0},
    {-1, 1},
    {0, 1},
    {1, 1},
}};

// A point in map pixels at zoom 1.
struct FireworksPoint {
    float x = 0.0f, y = 0.0f;
};

class CFireworksShell {
public:
    // Loads the burst model and creates the render view and its target on
    // the engine's device. When any of them fails the shell holds none of
    // them and never launches.
    explicit CFireworksShell(CFireworks& owner);
    virtual ~CFireworksShell();
    CFireworksShell(const CFireworksShell&) = delete;
    CFireworksShell& operator=(const CFireworksShell&) = delete;

    // Whether the model (with its animation), the view and the target exist.
    [[nodiscard]] bool IsReady() const { return ready; }
    // Sends the shell up from a site: it waits 64 to 128 steps, then bursts
    // near the site, two to four levels above it, in one of the five
    // colours. 0, and nothing changes, when the shell is not ready.
    [[nodiscard]] int Launch(const FireworksSite& site);
    // Runs n steps of the shell's state (0: renders only). A shell whose
    // burst ends leaves the owner's active list and becomes idle.
    void Step(int n);
    // Renders the model into the texture, advancing its animation.
    void Render(float advance);
    // Draws the texture as a square over the map at the burst point of the
    // view direction, when it can be seen.
    void Draw(const MapViewPlace& view, int direction) const;
    // Back to idle, with nothing of its last flight left.
    void ResetState();

    const CRenderTarget& Target() const { return target; }

    gpu::DevicePtr device;
    CFireworks& owner;
    int32_t state = kShellIdle;
    int32_t colourIndex = 0;
    int16_t burstX = 0, burstY = 0, burstLevel = 0;
    // The burst point in map pixels, one per view direction.
    std::array<FireworksPoint, 4> burstPoints{};
    int32_t siteNumber = 0;
    std::unique_ptr<CSkinMesh> model;
    CRenderView view;
    CRenderTarget target;
    gpu::Matrix world;
    float targetWidth = float(kShellTargetSide), targetHeight = float(kShellTargetSide);
    float scale = 2.0f;
    float alpha = 0.0f;
    int32_t countdown = 0;

private:
    bool ready = false;
};
