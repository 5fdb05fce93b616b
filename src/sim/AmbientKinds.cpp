/*
 * Runs the shared life of the ambient flying and swimming objects and the flight rules of five of
 * them. A constructor here resets the object and then makes its picture from its row of
 * AmbientKindTable: the model first, the render view only if that loaded. After Start, the flight
 * steps move the object along its path and tend its sound, and DrawModel renders the model into
 * the object's own target. Static meshes are borrowed from the mesh cache and handed back, while a
 * skinned mesh belongs to its object. The factory at the end turns a kind number into an object.
 */
#include "sim/AmbientKinds.h"

#include "core/Random.h"
#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/MeshCache.h"
#include "gfx/RenderView.h"
#include "gfx/SkinMesh.h"
#include "platform/gpux/Math2D.h"
#include "sim/AmbientJet.h"
#include "sim/AmbientObjectManager.h"
#include "sim/AmbientWhale.h"
#include "sim/Calendar.h"
#include "core/Numeric.h"

#include <algorithm>
#include <numbers>

namespace {

// The render pass's ambient colour while a lit model is drawn.
constexpr uint32_t kModelAmbient = 0x00202020u;
// The clear colour of the kinds that clear to white: white with alpha 0.
constexpr uint32_t kClearWhite = 0x00FFFFFFu;
// Chance draws: v = rand() % 1001 + 1000 against a threshold of v.
constexpr int kChanceRange = 1001;
constexpr int kChanceBase = 1000;
// The highest value a draw can give: 1000 + 1001 - 1 = 2000.
constexpr int kChanceTop = kChanceBase + kChanceRange - 1;
// Santa's animation and the gulls' by step.
constexpr float kSantaAnimationRate = 0.05f;
constexpr float kGullAnimationRate = 0.01f;
constexpr float kSantaScale = 24.0f;
constexpr float kGullScale = 3.0f;

} // namespace

// ------------------------------------------------------------ every kind

CAmbientKindObject::CAmbientKindObject(CAmbientObjectManager& owner, int objectKind)
    : CAmbientObject(owner), kindOfObject(objectKind) {}

// The kind's values go on after ResetBase so that they stand whatever it sets. The changeable kind
// is restored from the constant kindOfObject.
void CAmbientKindObject::Reset() {
    ResetBase();
    const AmbientKindConstants& c = Constants();
    kind = kindOfObject;
    overlay = c.overlay;
    sizeClass = c.sizeClass;
    speed = c.speed;
}

void CAmbientKindObject::Release() {
    ReleaseRenderView();
    path.clear();
    ReleaseModel();
}

// LoadModel is virtual, so this must run from the constructor body of a class below the mesh or
// skinned class. During this class's own constructor their overrides cannot be reached yet.
void CAmbientKindObject::MakePicture() {
    const AmbientKindConstants& c = Constants();
    if (!LoadModel() || !CreateRenderView(c.targetSide, c.targetSide)) return;
    SetCamera(c.cameraHeight, c.cameraDistance, c.lit);
    if (c.clearWhite) View3D()->clearColour = kClearWhite;
}

// Called from flight steps, so a sound that has run out is started again and lasts as long as the
// flight.
void CAmbientKindObject::KeepSoundUp(int soundKind) {
    if (IsSoundPlaying())
        (void)UpdateSoundPosition();
    else
        StartSound(soundKind);
}

// With chances = 4 the draw must exceed 1996, which 1997 to 2000 do: 4 of the 1001 values from
// 1000 to 2000. With 0 it never succeeds.
bool CAmbientKindObject::Chance(int chances) {
    return GameRandom() % kChanceRange + kChanceBase > kChanceTop - chances;
}

// The draw comes before the sound test, so each call takes one random number even while a sound
// plays. Swapping the two would change the sequence for other users of GameRandom.
void CAmbientKindObject::StartSoundByChance(int soundKind, int chances) {
    if (Chance(chances) && !IsSoundPlaying()) StartSound(soundKind);
}

int CAmbientKindObject::KindState(int, bool) {
    End();
    return 0;
}

// ------------------------------------------------------------ static meshes

CAmbientMeshObject::CAmbientMeshObject(CAmbientObjectManager& owner, int objectKind)
    : CAmbientKindObject(owner, objectKind) {}

// The meshes are handed back here because a base destructor can no longer reach this override.
CAmbientMeshObject::~CAmbientMeshObject() { CAmbientMeshObject::ReleaseModel(); }

int CAmbientMeshObject::LoadModel() {
    ReleaseModel();
    CMeshCache* meshes = SingletonTable.meshCache;
    if (!meshes) return 0;
    const AmbientKindConstants& c = Constants();
    mesh = meshes->GetByBaseName(c.model, c.modelScale);
    if (c.second) secondMesh = meshes->GetByBaseName(c.second, c.modelScale);
    // All or nothing: a helicopter whose body loads without its rotor gives the body back and
    // counts as not loaded.
    if (!mesh || (c.second && !secondMesh)) {
        ReleaseModel();
        return 0;
    }
    return 1;
}

void CAmbientMeshObject::ReleaseModel() {
    if (CMeshCache* meshes = SingletonTable.meshCache) {
        meshes->Release(mesh);
        meshes->Release(secondMesh);
    }
    // Cleared so that a later call, such as the destructor's after Release, does not hand the same
    // meshes back twice.
    mesh = secondMesh = nullptr;
}

gpu::Matrix CAmbientMeshObject::World(float heading) const { return gpux::MatrixRotationY(heading + kPi); }

void CAmbientMeshObject::DrawModel(float heading) {
    CRenderView* view = View3D();
    // BeginRender is tried last, so no early return leaves a begun render without its EndRender.
    if (!view || !mesh || !view->BeginRender(*Target())) return;
    SetAmbientLight(*view, kModelAmbient);
    CRenderView::CallWithView1(*view, *mesh, World(heading));
    if (secondMesh) CRenderView::CallWithView1(*view, *secondMesh, SecondWorld(heading));
    SetLightingOff(*view);
    view->EndRender();
}

// ------------------------------------------------------------ skinned meshes

CAmbientSkinnedObject::CAmbientSkinnedObject(CAmbientObjectManager& owner, int objectKind, float rate, float drawScale)
    : CAmbientKindObject(owner, objectKind), modelScale(drawScale), animationRate(rate) {}

CAmbientSkinnedObject::~CAmbientSkinnedObject() { CAmbientSkinnedObject::ReleaseModel(); }

int CAmbientSkinnedObject::LoadModel() {
    ReleaseModel();
    const CD3DDevice* d3d = SingletonTable.d3dDevice;
    if (!d3d || !d3d->device) return 0;
    const AmbientKindConstants& c = Constants();
    // Loaded into a local and moved to the member only on success, so skin is either null or a
    // fully loaded mesh.
    auto loaded = std::make_unique<CSkinMesh>(d3d->device.get());
    if (gpu::Failed(loaded->LoadByName(c.model, c.modelScale))) return 0;
    skin = std::move(loaded);
    return 1;
}

void CAmbientSkinnedObject::ReleaseModel() {
    if (skin) skin->Release();
    skin.reset();
}

int CAmbientSkinnedObject::Step(int count) {
    // Stored before the common step so that drawing done within it uses this update's count. Santa
    // with 3 steps passes 3 * 0.05 = 0.15 to BeginDraw.
    stepCount = count;
    return CAmbientKindObject::Step(count);
}

void CAmbientSkinnedObject::DrawModel(float heading) {
    CRenderView* view = View3D();
    if (!view || !skin || !view->BeginRender(*Target())) return;
    // This modelScale is the member given by the constructor, 24 for Santa and 3 for the gulls,
    // not the table's modelScale used in loading. The scale is uniform, so its order with the
    // rotation does not matter.
    const gpu::Matrix world = gpux::MatrixMultiply(
        gpux::MatrixRotationY(heading + kPi), gpux::MatrixScaling(modelScale, modelScale, modelScale));
    SetAmbientLight(*view, kModelAmbient);
    CRenderView::BeginDraw(*view, *skin, world, float(stepCount) * animationRate);
    SetLightingOff(*view);
    view->EndRender();
}

// ------------------------------------------------------------ the UFO

CUfo::CUfo(CAmbientObjectManager& owner) : CAmbientMeshObject(owner, kAmbientUfo) {
    CUfo::Reset();
    MakePicture();
}

void CUfo::Reset() {
    CAmbientMeshObject::Reset();
    // Set after the common reset so that it is not overwritten; 0.13962634 radians is 8 degrees, a
    // full turn in 45 steps.
    spinPerStep = kSpinPerStep;
}

int CUfo::Start(int32_t serial, const std::vector<AmbientRoutePoint>& route, int mode) {
    // The sound waits until the common start has accepted the route, so a refused start stays
    // silent.
    if (!CAmbientMeshObject::Start(serial, route, mode)) return 0;
    StartSound(kUfoSound);
    return 1;
}

int CUfo::FlightStep(int n, bool last) {
    // A move that returns 0 leaves before KeepSoundUp, which could otherwise start the sound again
    // for an object that flies no further.
    if (!MoveByDistance(n, last)) return 0;
    KeepSoundUp(kUfoSound);
    return 1;
}

// ------------------------------------------------------------ Santa

CSanta::CSanta(CAmbientObjectManager& owner)
    : CAmbientSkinnedObject(owner, kAmbientSanta, kSantaAnimationRate, kSantaScale) {
    CSanta::Reset();
    MakePicture();
}

void CSanta::Reset() {
    CAmbientSkinnedObject::Reset();
    stepCount = 0;
    alpha = 1.0f;
}

int CSanta::Start(int32_t serial, const std::vector<AmbientRoutePoint>& route, int mode) {
    alpha = 1.0f;
    stepCount = 0;
    if (!CAmbientSkinnedObject::Start(serial, route, mode)) return 0;
    StartSound(kSantaSound);
    return 1;
}

int CSanta::FlightStep(int n, bool last) {
    // Worked out before the move so that anything drawn during it already has this step's alpha.
    alpha = AmbientNightAlpha(GameCalendar.day, GameCalendar.hour, GameCalendar.minute);
    // A tour flies the smooth curve through the stations; a short route is
    // flown point to point.
    constexpr std::size_t kTourPoints = 3;
    // Three points or fewer go by distance, four or more by time.
    const int moved = path.size() > kTourPoints ? MoveByTime(n, last) : MoveByDistance(n, last);
    if (!moved) return 0;
    KeepSoundUp(kSantaSound);
    // In daylight from the 26th he is gone.
    if (alpha <= 0.0f) {
        End();
        return 0;
    }
    // Tied to the last step, so an update adds at most one star however many steps it runs.
    if (last && HasRenderView()) manager.AddStar(screenPoints);
    return 1;
}

// With 5 points, indexes 0 to 2 have a next point and 3 has not. The size is cast to int before
// the subtraction; unsigned, a path of 0 or 1 points would wrap to a huge limit.
int CSanta::HasNextPoint(int index) { return index < int(path.size()) - 2 ? 1 : 0; }

uint32_t CSanta::GetVertexColour() const {
    // Alpha fills the top byte over white: 0.5 gives 127, so 0x7FFFFFFF. The clamp keeps the
    // conversion to an unsigned byte in range.
    return (uint32_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f) << 24) | 0xFFFFFFu;
}

// ------------------------------------------------------------ the airship

CAirship::CAirship(CAmbientObjectManager& owner) : CAmbientMeshObject(owner, kAmbientAirship) {
    CAirship::Reset();
    MakePicture();
}

int CAirship::Start(int32_t serial, const std::vector<AmbientRoutePoint>& route, int mode) {
    if (!CAmbientMeshObject::Start(serial, route, mode)) return 0;
    StartSound(kAirshipSound);
    return 1;
}

int CAirship::FlightStep(int n, bool last) {
    if (!MoveByDistance(n, last)) return 0;
    KeepSoundUp(kAirshipSound);
    return 1;
}

// ------------------------------------------------------------ the helicopter

CHelicopter::CHelicopter(CAmbientObjectManager& owner) : CAmbientMeshObject(owner, kAmbientHelicopter) {
    CHelicopter::Reset();
    MakePicture();
}

void CHelicopter::Reset() {
    CAmbientMeshObject::Reset();
    stepCount = 0;
    rotorAngle = 0.0f;
}

int CHelicopter::Start(int32_t serial, const std::vector<AmbientRoutePoint>& route, int mode) {
    if (!CAmbientMeshObject::Start(serial, route, mode)) return 0;
    StartSound(kHelicopterSound);
    return 1;
}

int CHelicopter::FlightStep(int n, bool last) {
    // The rotor turns before the picture of this step is made.
    rotorAngle += kRotorPerStep;
    // The rotor has already turned by 4 degrees, even if this move returns 0; a full turn takes 90
    // steps.
    if (!MoveByDistance(n, last)) return 0;
    KeepSoundUp(kHelicopterSound);
    return 1;
}

gpu::Matrix CHelicopter::SecondWorld(float heading) const {
    // Both matrices turn about the Y axis, so the angles add up: after 45 steps the rotor stands
    // half a turn from the body.
    return gpux::MatrixMultiply(gpux::MatrixRotationY(rotorAngle), World(heading));
}

// ------------------------------------------------------------ the gulls

CGull::CGull(CAmbientObjectManager& owner)
    : CAmbientSkinnedObject(owner, kAmbientGull, kGullAnimationRate, kGullScale) {
    CGull::Reset();
    MakePicture();
}

int CGull::FlightStep(int n, bool last) {
    if (!MoveByDistance(n, last)) return 0;
    // Drawn once per update, on its last step, so the frequency of cries does not grow with the
    // step count. The cry is not kept up between draws.
    if (last) StartSoundByChance(kGullSound, kFlightSoundChances);
    return 1;
}

// ------------------------------------------------------------ the kinds

std::unique_ptr<CAmbientObject> CreateAmbientObject(int kind, CAmbientObjectManager& manager) {
    // An unknown kind gives null, which the caller must handle. It also stops such a number from
    // reaching Constants(), which indexes the table without a range check.
    switch (kind) {
    case kAmbientJet: return std::make_unique<CJet>(manager);
    case kAmbientUfo: return std::make_unique<CUfo>(manager);
    case kAmbientSanta: return std::make_unique<CSanta>(manager);
    case kAmbientAirship: return std::make_unique<CAirship>(manager);
    case kAmbientHelicopter: return std::make_unique<CHelicopter>(manager);
    case kAmbientGull: return std::make_unique<CGull>(manager);
    case kAmbientWhale: return std::make_unique<CWhale>(manager);
    default: return nullptr;
    }
}

bool AmbientKindFieldsExtraCheck(int kind, AmbientConstKindFields area) {
    // Only the jet's saved fields have conditions of their own here; other kinds pass whatever the
    // area holds.
    if (kind == kAmbientJet) return CJet::KindFieldsRunnable(area);
    return true;
}
