#pragma once
// The cranes of the construction sites: a body and a jib, three-dimensional
// models rendered off screen into small textures that the map view draws as
// sprites at the sites. Eight crane arms exist, each with its own jib pitch
// and crane yaw driven by a fixed motion program of ten steps timed in game
// minutes; they move only during working hours.
#include "gfx/RenderTarget.h"
#include "platform/gpu/Gpu.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CMeshItem;
class CRenderView;

inline constexpr int kCraneArmCount = 8;

struct CraneArmRecord {
    float pitchBase = 0; // degrees
    float yawBase = 0;
    float pitchDelta = 0; // added to the base by the running step
    float yawDelta = 0;
    std::array<int32_t, 4> reserved{};
    int32_t redraw = 0; // 1: the arm's texture is to be rendered again
    CRenderTarget* target = nullptr;
    gpu::TexturePtr texture; // the last rendering, what the map view draws
};
extern std::array<CraneArmRecord, kCraneArmCount> CraneState;

// Each arm's game-millisecond timer and the step of its program.
struct CraneMotionRecord {
    std::array<int64_t, kCraneArmCount> timer{};
    std::array<int32_t, kCraneArmCount> step{};
};
extern CraneMotionRecord CraneMotion;

// One step of a motion program.
struct CraneStep {
    int axis;     // 0 yaw, 1 pitch
    float change; // degrees over the step
    int minutes;  // game minutes the step lasts
};
inline constexpr int kCraneProgramSteps = 10;
inline constexpr int kCranePrograms = 4;
extern const std::array<std::array<CraneStep, kCraneProgramSteps>, kCranePrograms> CranePrograms;

class CCraneModel {
public:
    static constexpr int32_t kTargetSide = 64;
    static constexpr float kMeshScale = 3.0f;

    // Takes the engine's device, creates the view and loads both meshes
    // (neither stays when one fails).
    CCraneModel();
    virtual ~CCraneModel();
    CCraneModel(const CCraneModel&) = delete;
    CCraneModel& operator=(const CCraneModel&) = delete;

    // A 64 × 64 A8R8G8B8 render target for an arm, kept in the model's
    // list; null when it cannot be created.
    CRenderTarget* CreateArmTarget(int arm);
    void ReleaseArmTarget(CRenderTarget* target);
    // Renders the body, then the jib turned by the yaw (about the vertical
    // axis) and pitched up by the pitch (degrees), into the target; answers
    // the target's texture, null for a null target.
    virtual gpu::TexturePtr Render(CRenderTarget* target, float pitch, float yaw);

    [[nodiscard]] bool HasMeshes() const { return body && jib; }
    [[nodiscard]] std::size_t TargetCount() const { return targets.size(); }

    gpu::DevicePtr device;
    gpu::Matrix transform = gpu::Matrix::Identity();
    std::unique_ptr<CRenderView> view;
    CMeshItem* body = nullptr;
    CMeshItem* jib = nullptr;

private:
    void ReleaseMeshes();
    std::vector<std::unique_ptr<CRenderTarget>> targets;
};

// At world creation: timers, steps and arm records zeroed.
void ResetCraneState();
// Every arm at its starting angles (pitch 45, yaw 90) with a render target
// from the crane model of the singleton table (none without one).
void InitCraneArms();
// Releases the arms' render targets.
void ReleaseCraneArms();
// Every game minute: the arms move along their programs during working
// hours; every arm is marked for redrawing.
void UpdateCraneArms();
// Renders every arm marked for redrawing, its yaw turned by the view.
void DrawCraneArms();
// After a load: every arm rendered once, the marks cleared again.
void RedrawCraneArmsOnce();
