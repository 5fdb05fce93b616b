/*
 * Draws a small 3D scene into a render target with its own camera, light and depth surface, then
 * hands the device back for the frame. Create must succeed first, and UpdateCamera has to follow a
 * change to the camera fields, since drawing reads only the finished view matrix. A pass runs from
 * BeginRender through the mesh calls to EndRender, with SetAmbientLight and SetLightingOff
 * switching the light in between. The viewport and filters saved by BeginRender live in the view
 * itself, so passes on one view must not nest.
 */
#include "gfx/RenderView.h"

#include "core/SingletonTable.h"
#include "gfx/D3DDevice.h"
#include "gfx/MeshCache.h"
#include "gfx/SkinMesh.h"

#include <cmath>

namespace {

constexpr float kNearPlane = 1.0f;
constexpr float kFarPlane = 1000.0f;
constexpr uint32_t kPassAmbient = 0x00202020u;
constexpr float kClearDepth = 1.0f;

// The default direction (-0.5, -0.5, 1) has length 1.225 and becomes about (-0.41, -0.41, 0.82). A
// zero vector is returned as it is, which avoids dividing by zero.
gpux::Vec3 Normalised(gpux::Vec3 v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return len > 0 ? gpux::Vec3{v.x / len, v.y / len, v.z / len} : v;
}

} // namespace

CRenderViewBase::CRenderViewBase() { Init(); }

CRenderViewBase::~CRenderViewBase() { CRenderViewBase::ReleaseResources(); }

// Drops the surfaces only: the device, matrices, size and camera stay, so Create can build new
// surfaces on the same device.
void CRenderViewBase::ReleaseResources() {
    depthSurface.reset();
    backBuffer.reset();
    deviceDepthSurface.reset();
}

void CRenderViewBase::Init() {
    const CD3DDevice* d3d = SingletonTable.d3dDevice;
    // May be null when the view is built before the engine's device exists; Create looks again
    // then.
    device = d3d ? d3d->device : nullptr;
    viewMatrix = gpu::Matrix::Identity();
    projectionMatrix = gpu::Matrix::Identity();
    viewport = gpu::Viewport{};
    savedViewport = gpu::Viewport{};
    lightDirectionSource = gpux::Vec3{-0.5f, -0.5f, 1.0f};
    light = gpu::Light{};
    light.type = gpu::kLightDirectional;
    const gpux::Vec3 direction = Normalised(lightDirectionSource);
    light.direction = gpu::Vector3{direction.x, direction.y, direction.z};
    light.diffuse = gpu::ColorValue{1.0f, 1.0f, 1.0f, 1.0f};
    light.ambient = gpu::ColorValue{0.5f, 0.5f, 0.5f, 1.0f};
    width = height = 0;
    target = gpux::Vec3{};
    pitch = yaw = sideOffset = heightOffset = distance = 0;
    clearColour = 0;
    savedMagFilter = savedMinFilter = 0;
}

// Naming the class makes it plain that its own Reset runs, not an override of a derived class that
// is not built yet.
CRenderView::CRenderView() { CRenderView::Reset(); }

CRenderView::~CRenderView() { CRenderView::ReleaseResources(); }

int CRenderView::Render(int) { return 0; }

int CRenderView::CreateOrtho(int32_t w, int32_t h) { return Create(w, h, kOrtho, 0.0f); }

// Puts back Init's values but replaces its white light with default colours, so the caller sets
// the light it wants. The surfaces stay held while the viewport, projection and size are cleared,
// so Create has to run again before the next pass.
void CRenderView::Reset() {
    Init();
    target = gpux::Vec3{};
    pitch = yaw = 0;
    sideOffset = heightOffset = 0;
    light.diffuse = gpu::ColorValue{};
    light.ambient = gpu::ColorValue{};
    clearColour = 0;
}

// The old surfaces go first, so after a failure the view holds none and BeginRender refuses to
// start. The field of view counts only for a perspective view, which is why CreateOrtho passes 0.
int CRenderView::Create(int32_t w, int32_t h, int kind, float fieldOfViewDegrees) {
    ReleaseResources();
    if (!device) {
        const CD3DDevice* d3d = SingletonTable.d3dDevice;
        device = d3d ? d3d->device : nullptr;
    }
    if (!device || w <= 0 || h <= 0) return 0;
    // Collected in locals and moved into the members only once all three are there, so the view
    // never holds just some of them.
    gpu::SurfacePtr depth, back, deviceDepth;
    if (gpu::Failed(device->CreateDepthStencilSurface(uint32_t(w), uint32_t(h), gpu::Format::D16, depth)) || !depth)
        return 0;
    // Without the frame's own target and depth surface EndRender could not
    // put them back, so the view is not made.
    if (gpu::Failed(device->GetBackBuffer(back)) || !back || gpu::Failed(device->GetDepthStencilSurface(deviceDepth)) ||
        !deviceDepth)
        return 0;
    depthSurface = std::move(depth);
    backBuffer = std::move(back);
    deviceDepthSurface = std::move(deviceDepth);
    width = w, height = h;
    // Covers the whole view with the full depth range; BeginRender sets it after binding the
    // target.
    viewport = gpu::Viewport{0, 0, uint32_t(w), uint32_t(h), 0.0f, 1.0f};
    if (kind == kOrtho)
        projectionMatrix = gpux::MatrixOrthoLH(float(w), float(h), kNearPlane, kFarPlane);
    else
        projectionMatrix = gpux::MatrixPerspectiveFovLH(
            fieldOfViewDegrees * kDegreesToRadians, float(w) / float(h), kNearPlane, kFarPlane);
    return 1;
}

// Finds the point looked at, then the eye at the given distance from it. With the target at the
// origin, no offsets or angles and a distance of 10, the eye is at (0, 0, -10) and looks along +z.
// The eye must not coincide with that point or stand straight above or below it, as no view
// direction or sideways axis could be formed then.
void CRenderView::UpdateCamera() {
    const float yawRadians = yaw * kDegreesToRadians;
    // The side offset follows the yaw: at 0 degrees it moves the point along +x, at 90 degrees
    // along -z. The height offset is not turned.
    const gpux::Vec3 at{target.x + std::cos(yawRadians) * sideOffset, target.y + heightOffset,
        target.z - std::sin(yawRadians) * sideOffset};
    const gpu::Matrix turn =
        gpux::MatrixMultiply(gpux::MatrixRotationX(pitch * kDegreesToRadians), gpux::MatrixRotationY(yawRadians));
    const gpux::Vec3 v = gpux::TransformCoord(gpux::Vec3{0, 0, distance}, turn);
    const gpux::Vec3 eye{at.x + v.x, at.y + v.y, -(at.z + v.z)};
    viewMatrix = gpux::MatrixLookAtLH(eye, at, gpux::Vec3{0, 1, 0});
}

// Returns 0 before any device state is changed if something is missing or the target is refused;
// EndRender belongs only after a 1. Lighting starts switched off, so a lit mesh needs
// SetAmbientLight after this call. The clear comes last because it acts on the bound surfaces
// within the current viewport.
int CRenderView::BeginRender(const CRenderTarget& renderTarget) {
    gpu::SurfacePtr surface;
    if (!device || !depthSurface || !renderTarget.GetSurface(&surface) || !surface) return 0;
    gpu::Device& d = *device;
    // Binding a target resets the viewport to the whole of it: the one in
    // force is saved first and the view's own set after the binding.
    gpu::Viewport before;
    (void)d.GetViewport(before);
    if (gpu::Failed(d.SetRenderTarget(0, surface))) return 0;
    // Stored only after the binding succeeded, so a refused pass does not overwrite the saved
    // viewport.
    savedViewport = before;
    // The states below are valid identifiers and values: the device refuses
    // none of them.
    (void)d.GetSamplerState(0, gpu::kSampMagFilter, savedMagFilter);
    (void)d.GetSamplerState(0, gpu::kSampMinFilter, savedMinFilter);
    (void)d.SetSamplerState(0, gpu::kSampMagFilter, gpu::kTexfLinear);
    (void)d.SetSamplerState(0, gpu::kSampMinFilter, gpu::kTexfLinear);
    (void)d.SetSamplerState(0, gpu::kSampAddressU, gpu::kTaddressWrap);
    (void)d.SetSamplerState(0, gpu::kSampAddressV, gpu::kTaddressWrap);
    (void)d.SetRenderState(gpu::kRsAlphaBlendEnable, 1);
    (void)d.SetRenderState(gpu::kRsCullMode, gpu::kCullCCW);
    (void)d.SetRenderState(gpu::kRsZWriteEnable, 1);
    (void)d.SetRenderState(gpu::kRsZEnable, gpu::kZbTrue);
    (void)d.SetRenderState(gpu::kRsAmbient, kPassAmbient);
    (void)d.SetRenderState(gpu::kRsLighting, 0);
    (void)d.LightEnable(0, false);
    (void)d.SetDepthStencilSurface(depthSurface);
    (void)d.SetViewport(viewport);
    (void)d.Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, clearColour, kClearDepth, 0);
    return 1;
}

// Only the surfaces, the viewport and the two filters go back to what was remembered. Depth,
// blending, culling and addressing are set to fixed values, whatever they were before the pass,
// and lighting stays as the pass left it.
void CRenderView::EndRender() {
    if (!device) return;
    // The target is bound before the viewport is set, because binding resets the viewport and
    // would undo the restored one.
    gpu::Device& d = *device;
    // The surfaces and the viewport were the device's own before the pass.
    if (backBuffer) (void)d.SetRenderTarget(0, backBuffer);
    (void)d.SetDepthStencilSurface(deviceDepthSurface);
    (void)d.SetViewport(savedViewport);
    (void)d.SetRenderState(gpu::kRsZWriteEnable, 0);
    (void)d.SetRenderState(gpu::kRsZEnable, gpu::kZbFalse);
    (void)d.SetRenderState(gpu::kRsAlphaBlendEnable, 0);
    (void)d.SetRenderState(gpu::kRsCullMode, gpu::kCullNone);
    (void)d.SetSamplerState(0, gpu::kSampAddressU, gpu::kTaddressClamp);
    (void)d.SetSamplerState(0, gpu::kSampAddressV, gpu::kTaddressClamp);
    (void)d.SetSamplerState(0, gpu::kSampMagFilter, savedMagFilter);
    (void)d.SetSamplerState(0, gpu::kSampMinFilter, savedMinFilter);
}

// The world matrix is left out, as each mesh call passes its own.
void CRenderView::SetTransforms() const {
    if (!device) return;
    (void)device->SetTransform(gpu::kTsProjection, projectionMatrix);
    (void)device->SetTransform(gpu::kTsView, viewMatrix);
}

// Sends the view's light as it stands now, so changes to view.light need another call to reach the
// device. Use it inside a pass, since BeginRender turns lighting off.
void SetAmbientLight(CRenderView& view, uint32_t colour) {
    if (!view.device) return;
    gpu::Device& d = *view.device;
    (void)d.SetLight(0, view.light);
    (void)d.SetRenderState(gpu::kRsAmbient, colour);
    (void)d.SetRenderState(gpu::kRsLighting, 1);
    (void)d.LightEnable(0, true);
}

// The light's values and the ambient colour stay in the device; only their use is switched off.
void SetLightingOff(CRenderView& view) {
    if (!view.device) return;
    (void)view.device->SetRenderState(gpu::kRsLighting, 0);
    (void)view.device->LightEnable(0, false);
}

void CRenderView::CallWithView(
    const CRenderView& view, CMeshItem& mesh, const gpu::Matrix& world, const gpu::TexturePtr& texture) {
    // Set before each draw, so meshes of different views can alternate without keeping another
    // view's camera.
    view.SetTransforms();
    mesh.DrawWithTexture(world, texture);
}

void CRenderView::CallWithView1(const CRenderView& view, CMeshItem& mesh, const gpu::Matrix& world) {
    view.SetTransforms();
    mesh.Draw(world);
}

// Besides setting the device's transforms, hands the view and projection matrices and the light
// direction to the mesh directly.
void CRenderView::BeginDraw(const CRenderView& view, CSkinMesh& mesh, const gpu::Matrix& world, float timeStep) {
    view.SetTransforms();
    // The fourth component is 0 because this is a direction: a matrix's translation then has no
    // effect on it.
    const std::array<float, 4> lightDirection = {
        view.light.direction.x, view.light.direction.y, view.light.direction.z, 0.0f};
    mesh.Render(view.viewMatrix, double(timeStep), world, view.projectionMatrix, lightDirection);
}
