#pragma once
// Off-screen cameras. Three-dimensional models (train cars, ships, the crane,
// ambient objects, fireworks) are drawn into render-target textures first and
// shown as sprites; each owner embeds one view, which has its own depth
// buffer, viewport, view and projection matrices and light, redirects
// drawing into a target between BeginRender and EndRender, and puts the
// device's two-dimensional state back afterwards.
//
// Life of a view: construction (Init, then Reset), Create or CreateOrtho with
// the sprite size, the camera and clear colour set by the owner and
// UpdateCamera whenever they change; the destructor releases the surfaces.
#include "gfx/RenderTarget.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpux/Math2D.h"

#include <array>
#include <cstdint>
#include <utility>

class CMeshItem;
class CSkinMesh;

class CRenderViewBase {
public:
    CRenderViewBase();
    virtual ~CRenderViewBase();
    CRenderViewBase(const CRenderViewBase&) = delete;
    CRenderViewBase& operator=(const CRenderViewBase&) = delete;

    // Degrees to radians as the camera and the field of view convert them.
    static constexpr float kDegreesToRadians = 0.017453292f;
    // Projection kinds of CRenderView::Create.
    static constexpr int kPerspective = 0, kOrtho = 1;

    virtual int Render(int argument) = 0;
    [[nodiscard]] virtual int CreateOrtho(int32_t width, int32_t height) = 0;
    virtual void Reset() = 0;
    // Releases every surface the view holds.
    virtual void ReleaseResources();

    // The device of the engine (null without one), identity matrices, and
    // the light: directional along the normalised (−0.5, −0.5, 1.0), white
    // diffuse, half-grey ambient. Held surfaces are left as they are.
    void Init();

    gpu::DevicePtr device;
    gpu::SurfacePtr depthSurface;       // the view's own (D16)
    gpu::SurfacePtr backBuffer;         // the device's, as at creation
    gpu::SurfacePtr deviceDepthSurface; // the device's, as at creation
    gpu::Matrix viewMatrix;
    gpu::Viewport viewport{};
    gpu::Viewport savedViewport{}; // in force before the last pass began
    gpu::Light light;
    gpux::Vec3 lightDirectionSource{-0.5f, -0.5f, 1.0f};
    int32_t width = 0, height = 0;
    // The camera, set by the owner.
    gpux::Vec3 target{};
    float pitch = 0, yaw = 0; // degrees
    float sideOffset = 0, heightOffset = 0, distance = 0;
    gpu::Matrix projectionMatrix;
    uint32_t clearColour = 0;
    uint32_t savedMagFilter = 0, savedMinFilter = 0; // of stage 0, before the last pass
};

class CRenderView : public CRenderViewBase {
public:
    CRenderView();
    ~CRenderView() override;

    // Owners draw through the operations below: 0.
    int Render(int argument) override;
    // Create with the orthographic projection.
    [[nodiscard]] int CreateOrtho(int32_t width, int32_t height) override;
    // Init, then the camera, the light's diffuse and ambient colours and the
    // clear colour set to 0.
    void Reset() override;
    // Releases what the view holds, creates its depth surface (D16) and
    // takes the device's back buffer and depth surface; sets the size, the
    // viewport (0, 0, width, height, depth 0 to 1) and the projection:
    // left-handed orthographic of width × height for kOrtho, else
    // left-handed perspective with the field of view in degrees and aspect
    // width ÷ height; near plane 1, far plane 1000. 1 on success; 0 without
    // a device, for a size that is not positive, or when a surface cannot be
    // created or taken (the view then holds none).
    [[nodiscard]] virtual int Create(int32_t width, int32_t height, int kind, float fieldOfViewDegrees);

    // The view matrix from the camera: look-at point = target + (cos yaw ·
    // side, height, −sin yaw · side); the eye from (0, 0, distance) turned by
    // pitch (about X) then yaw (about Y) and added to the look-at point, its z
    // negated; left-handed look-at with up (0, 1, 0).
    void UpdateCamera();
    // Starts an off-screen pass into the target: saves the stage-0 filters
    // and sets them linear with wrapping; alpha blending, counter-clockwise
    // culling, depth test and writes on, ambient 0x00202020, lighting and
    // light 0 off; saves the viewport; binds the target's surface and the
    // view's depth surface, sets the view's viewport and clears both (the
    // clear colour, depth 1). 0, with nothing changed, when the view has no
    // device or depth surface or the target no surface.
    [[nodiscard]] int BeginRender(const CRenderTarget& target);
    // Ends the pass: the back buffer, the device depth surface and the saved
    // viewport again; depth and alpha blending off, no culling; stage-0
    // addressing clamped and the saved filters.
    void EndRender();
    // Sets the projection and view transforms of the device from the view
    // (the first step of every draw with the view's camera).
    void SetTransforms() const;

    // Draws with the view's camera: the projection and view transforms from
    // the view, then the mesh item's own draw with the world matrix (and the
    // texture).
    static void CallWithView(
        const CRenderView& view, CMeshItem& mesh, const gpu::Matrix& world, const gpu::TexturePtr& texture);
    static void CallWithView1(const CRenderView& view, CMeshItem& mesh, const gpu::Matrix& world);
    // A skinned mesh animated by the time step (seconds) and drawn with the
    // view's camera: its Render takes the view matrix, the time step widened
    // to double, the world matrix, the projection as its view-projection
    // matrix and the light direction (x, y, z, 0).
    static void BeginDraw(const CRenderView& view, CSkinMesh& mesh, const gpu::Matrix& world, float timeStep);
};

// Light 0 := the view's light, the ambient render state := colour, lighting
// and light 0 on.
void SetAmbientLight(CRenderView& view, uint32_t colour);
// Lighting and light 0 off.
void SetLightingOff(CRenderView& view);
