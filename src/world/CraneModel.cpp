/*
 * Turns fixed, timed motion programs into small pictures of construction cranes. UpdateCraneArms
 * advances the timers and steps in CraneMotion and writes the resulting angles to CraneState.
 * DrawCraneArms then passes the summed angles to CCraneModel::Render, which draws into the arm's
 * own target and hands back its texture. The model owns the targets and the arm records only
 * borrow them, so InitCraneArms needs the model to exist already, and ReleaseCraneArms belongs
 * before the model goes.
 */
#include "world/CraneModel.h"

#include "core/ClockRecords.h"
#include "core/GameStateView.h"
#include "core/LifecycleTrace.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/MeshCache.h"
#include "gfx/RenderView.h"
#include "platform/gpux/Math2D.h"

#include <algorithm>

std::array<CraneArmRecord, kCraneArmCount> CraneState;
CraneMotionRecord CraneMotion;

// An arm picks its program by arm % kCranePrograms, so arms 0 and 4 run the same one. The minutes
// must stay above zero because UpdateCraneArms divides by them.
const std::array<std::array<CraneStep, kCraneProgramSteps>, kCranePrograms> CranePrograms = {{
    {{{0, 30, 30}, {1, 30, 30}, {0, 45, 20}, {1, -40, 40}, {0, -180, 40}, {1, 40, 20}, {0, 40, 30}, {1, 20, 20},
        {0, -90, 20}, {1, -30, 30}}},
    {{{0, 60, 20}, {1, -10, 10}, {0, -45, 20}, {1, 40, 40}, {0, 100, 30}, {0, 20, 10}, {0, -80, 30}, {0, 40, 20},
        {0, -90, 30}, {1, -30, 30}}},
    {{{0, -40, 30}, {0, 20, 30}, {1, 30, 30}, {0, -180, 50}, {0, 90, 30}, {1, -30, 30}, {0, -100, 40}, {0, 40, 20},
        {0, -30, 30}, {0, 40, 10}}},
    {{{0, 20, 30}, {1, 20, 20}, {0, -90, 30}, {0, 40, 20}, {1, -30, 30}, {0, 60, 30}, {0, -120, 50}, {1, 40, 40},
        {0, -60, 40}, {1, -30, 30}}},
}};

namespace {

constexpr float kStartPitch = 45.0f;
constexpr float kStartYaw = 90.0f;
// The yaw turns a quarter with each view direction.
constexpr float kDegreesPerViewDirection = 90.0f;

// The meshes: the body and the jib, both at the model scale.
struct CraneMeshEntry {
    const char* name;
    uint32_t flags;
    float scale;
};
// The constructor takes entry 0 as the body and entry 1 as the jib, so the order matters.
constexpr std::array<CraneMeshEntry, 2> kCraneMeshes = {{
    {"Model\\crane\\crane", 0, CCraneModel::kMeshScale},
    {"Model\\crane\\arm", 0, CCraneModel::kMeshScale},
}};

// The off-screen camera: a perspective view of 50 degrees, from above and
// aside, far enough for the whole crane.
constexpr float kFieldOfView = 50.0f;
constexpr float kCameraDistance = 30.0f;
constexpr float kCameraPitch = -30.0f;
constexpr float kCameraYaw = 45.0f;
constexpr float kCameraTargetHeight = -2.0f;
constexpr uint32_t kAmbient = 0xFF808080u;

float Radians(float degrees) { return degrees * CRenderViewBase::kDegreesToRadians; }

} // namespace

CCraneModel::CCraneModel() : view(std::make_unique<CRenderView>()) {
    TraceLifecycle("+CCraneModel");
    const CD3DDevice* d3d = SingletonTable.d3dDevice;
    device = d3d ? d3d->device : nullptr;
    if (CMeshCache* meshes = SingletonTable.meshCache) {
        body = meshes->GetByBaseName(kCraneMeshes[0].name, kCraneMeshes[0].scale);
        jib = meshes->GetByBaseName(kCraneMeshes[1].name, kCraneMeshes[1].scale);
        // A single loaded mesh is given back as well, so the model holds either a complete crane
        // or none.
        if (!body || !jib) ReleaseMeshes();
    }
    if (device && view->Create(kTargetSide, kTargetSide, CRenderView::kPerspective, kFieldOfView)) {
        view->distance = kCameraDistance;
        view->pitch = kCameraPitch;
        view->yaw = kCameraYaw;
        view->target = gpux::Vec3{0.0f, kCameraTargetHeight, 0.0f};
        view->UpdateCamera();
    }
    transform = gpu::Matrix::Identity();
}

CCraneModel::~CCraneModel() {
    view.reset();
    // Destroys the targets, so a target pointer still held in CraneState dangles from here on.
    targets.clear();
    ReleaseMeshes();
    TraceLifecycle("-CCraneModel");
}

void CCraneModel::ReleaseMeshes() {
    if (CMeshCache* meshes = SingletonTable.meshCache) {
        meshes->Release(body);
        meshes->Release(jib);
    }
    body = jib = nullptr;
}

CRenderTarget* CCraneModel::CreateArmTarget(int) {
    if (!device) return nullptr;
    auto target = std::make_unique<CRenderTarget>();
    if (!target->Create(device, kTargetSide, kTargetSide, gpu::Format::A8R8G8B8)) return nullptr;
    // Holding each target by unique_ptr keeps its address fixed when the vector grows, so the raw
    // pointer handed out stays valid until ReleaseArmTarget or the destructor.
    targets.push_back(std::move(target));
    return targets.back().get();
}

void CCraneModel::ReleaseArmTarget(CRenderTarget* target) {
    // Targets are matched by address; a null or unknown pointer removes nothing.
    std::erase_if(targets, [target](const std::unique_ptr<CRenderTarget>& t) { return t.get() == target; });
}

gpu::TexturePtr CCraneModel::Render(CRenderTarget* target, float pitch, float yaw) {
    if (!target) return nullptr;
    gpu::TexturePtr texture;
    (void)target->GetTexture(&texture);
    // When drawing cannot start, the caller still gets the target's texture, just without a new
    // picture in it.
    if (!HasMeshes() || !view->BeginRender(*target)) return texture;
    // The jib pitches up about the horizontal axis, then turns with the
    // crane about the vertical one; both models stand on the jib's pivot.
    const gpu::Matrix turn =
        gpux::MatrixMultiply(gpux::MatrixRotationX(-Radians(pitch)), gpux::MatrixRotationY(Radians(yaw)));
    SetAmbientLight(*view, kAmbient);
    // The body takes no part in pitch and yaw; only the jib gets the turn matrix.
    CRenderView::CallWithView1(*view, *body, transform);
    CRenderView::CallWithView1(*view, *jib, gpux::MatrixMultiply(turn, transform));
    SetLightingOff(*view);
    view->EndRender();
    return texture;
}

// --- the arms ---

void ResetCraneState() {
    CraneMotion = CraneMotionRecord{};
    // This clears the target pointers too, so the arms have nothing to render into until
    // InitCraneArms runs again.
    CraneState.fill(CraneArmRecord{});
}

void InitCraneArms() {
    CCraneModel* model = SingletonTable.craneModel;
    for (int arm = 0; arm < kCraneArmCount; ++arm) {
        CraneArmRecord& r = CraneState[std::size_t(arm)];
        // Overwriting the record forgets its old target without releasing it, so ReleaseCraneArms
        // has to run before a repeated call. CraneMotion is left as it is.
        r = CraneArmRecord{};
        r.pitchBase = kStartPitch;
        r.yawBase = kStartYaw;
        r.target = model ? model->CreateArmTarget(arm) : nullptr;
    }
}

void ReleaseCraneArms() {
    CCraneModel* model = SingletonTable.craneModel;
    for (CraneArmRecord& r : CraneState) {
        if (model && r.target) model->ReleaseArmTarget(r.target);
        r.target = nullptr;
        r.texture = nullptr;
    }
}

void UpdateCraneArms() {
    const int64_t advance = PlayState.frameAdvance;
    for (int arm = 0; arm < kCraneArmCount; ++arm) {
        CraneArmRecord& r = CraneState[std::size_t(arm)];
        // Outside working hours the timer, step and angles hold still, and the arm later resumes
        // in mid-step.
        if (WorkingHoursFlag == 1) {
            const auto& program = CranePrograms[std::size_t(arm % kCranePrograms)];
            int64_t& timer = CraneMotion.timer[std::size_t(arm)];
            int32_t& step = CraneMotion.step[std::size_t(arm)];
            timer += advance;
            if (timer / kMsPerMinute >= program[std::size_t(step)].minutes) {
                r.pitchBase += r.pitchDelta;
                r.yawBase += r.yawDelta;
                step = (step + 1) % kCraneProgramSteps;
                timer = 0;
            }
            const CraneStep& s = program[std::size_t(step)];
            // The offset is worked out afresh from the timer on each call. Arm 0, ten minutes into
            // its first step {0, 30, 30}, gets 30 / 30 * 10 = 10 degrees of yaw, which on the
            // starting 90 makes 100.
            const float value = s.change / float(s.minutes) * float(timer / kMsPerMinute);
            (s.axis == 0 ? r.yawDelta : r.pitchDelta) = value;
        }
        // Set for a resting arm too, since its picture also depends on the view direction.
        r.redraw = 1;
    }
}

void DrawCraneArms() {
    CCraneModel* model = SingletonTable.craneModel;
    if (!model) return;
    const GameStateView* gs = CurrentGameState();
    // View rotation 2 adds 180 degrees; without a game state nothing is added.
    const float viewTurn = kDegreesPerViewDirection * float(gs ? gs->ViewRotation() : 0);
    for (CraneArmRecord& r : CraneState)
        if (r.redraw == 1)
            r.texture = model->Render(r.target, r.pitchBase + r.pitchDelta, r.yawBase + r.yawDelta + viewTurn);
}

void RedrawCraneArmsOnce() {
    for (CraneArmRecord& r : CraneState) r.redraw = 1;
    DrawCraneArms();
    // DrawCraneArms leaves the marks set, so they are cleared here; later draws then skip the arms
    // until UpdateCraneArms marks them again.
    for (CraneArmRecord& r : CraneState) r.redraw = 0;
}
