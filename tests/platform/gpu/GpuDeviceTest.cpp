// The adapter's answers and test controls, device creation, cooperative
// level, presentation, clears, read-back and StretchRect.
#include "GpuTestSupport.h"
#include "support/ThreadedSuites.h"

// Drives a device through its own calls and compares result codes, counters and exact pixel values
// with what is expected. Devices come either straight from the adapter, where a sink or test
// controls matter, or from the fixture's MakeDevice with a small back buffer. Results are observed
// by three routes: a sink that records what is presented, the kept last frame of a headless
// device, and helpers that read a surface's pixels. Adapter::Get() hands out shared state, so the
// steps that change it run in a fixed order and end with a reset.
KV_THREADED_SUITE(DeviceTest);

namespace {

using namespace gpu;
using gputest::DeviceTest;

// Plays the window's part. Its 20 by 10 client size fills in back buffer sizes left at zero, and
// its fields keep the latest call's arguments; only frames adds up, so an unchanged count proves
// that nothing arrived.
class RecordingSink : public PresentSink {
public:
    void GetClientSize(int32_t& w, int32_t& h) override { w = 20, h = 10; }
    void PresentFrame(const FramePixels& frame, int32_t pitchPixels, int32_t width, int32_t height, const Rect& source,
        const Rect& dest) override {
        ++frames;
        // The pitch counts pixels, not bytes, so it indexes the 32-bit array directly. A source
        // starting at (2, 3) with a pitch of 20 reads element 3 * 20 + 2 = 62.
        firstPixel = frame.Pixels()[size_t(source.top) * size_t(pitchPixels) + size_t(source.left)];
        lastWidth = width, lastHeight = height, lastSource = source, lastDest = dest;
    }
    bool ShowsFrames() const override { return true; }
    int frames = 0;
    uint32_t firstPixel = 0;
    int32_t lastWidth = 0, lastHeight = 0;
    Rect lastSource, lastDest;
};

// The defaults are read first, before any control is set, so that the same values seen again after
// ResetTestControls show a real return to them.
TEST_F(DeviceTest, AdapterAnswersAndTestControls) {
    Adapter& a = Adapter::Get();
    const DisplayMode mode = a.GetDisplayMode();
    EXPECT_EQ(mode.width, 1280u);
    EXPECT_EQ(mode.height, 800u);
    EXPECT_EQ(mode.format, Format::X8R8G8B8);
    EXPECT_EQ(a.GetDeviceCaps(DeviceType::Hal).vertexShaderVersion, 0u);

    struct Case {
        uint32_t usage;
        ResourceType resource;
        Format format;
        Result expected;
    };
    // The answer depends on usage as well as format: A4R4G4B4 is accepted as a plain texture but
    // refused as a render target, and A8R8G8B8 is accepted for both yet refused as depth-stencil.
    const Case cases[] = {
        {0, ResourceType::Texture, Format::A8R8G8B8, kOk},
        {0, ResourceType::Texture, Format::X8R8G8B8, kOk},
        {0, ResourceType::Texture, Format::A4R4G4B4, kOk},
        {0, ResourceType::Texture, Format::A1R5G5B5, kOk},
        {0, ResourceType::Texture, Format::R5G6B5, kOk},
        {0, ResourceType::Texture, Format::X1R5G5B5, kOk},
        {0, ResourceType::Texture, Format::DXT5, kOk},
        {0, ResourceType::Texture, Format::DXT3, kOk},
        {0, ResourceType::Texture, Format::P8, kErrNotAvailable},
        {kUsageRenderTarget, ResourceType::Texture, Format::A8R8G8B8, kOk},
        {kUsageRenderTarget, ResourceType::Surface, Format::X8R8G8B8, kOk},
        {kUsageRenderTarget, ResourceType::Texture, Format::A4R4G4B4, kErrNotAvailable},
        {kUsageDepthStencil, ResourceType::Surface, Format::D16, kOk},
        {kUsageDepthStencil, ResourceType::Surface, Format::D24S8, kOk},
        {kUsageDepthStencil, ResourceType::Surface, Format::D15S1, kOk},
        {kUsageDepthStencil, ResourceType::Surface, Format::A8R8G8B8, kErrNotAvailable},
    };
    for (const Case& c : cases)
        EXPECT_EQ(a.CheckDeviceFormat(DeviceType::Hal, Format::X8R8G8B8, c.usage, c.resource, c.format), c.expected)
            << "format " << uint32_t(c.format) << " usage " << c.usage;
    EXPECT_EQ(a.CheckDepthStencilMatch(DeviceType::Hal, Format::X8R8G8B8, Format::X8R8G8B8, Format::D24S8), kOk);

    // A refusal reaches both queries: DXT5 is checked through CheckDeviceFormat and D24S8 through
    // CheckDepthStencilMatch. Only DXT5 is allowed again by hand; D24S8 stays refused so that the
    // later reset has something to undo.
    a.SetFormatRefused(Format::DXT5, true);
    a.SetFormatRefused(Format::D24S8, true);
    EXPECT_EQ(a.CheckDeviceFormat(DeviceType::Hal, Format::X8R8G8B8, 0, ResourceType::Texture, Format::DXT5),
        kErrNotAvailable);
    EXPECT_EQ(
        a.CheckDepthStencilMatch(DeviceType::Hal, Format::X8R8G8B8, Format::X8R8G8B8, Format::D24S8), kErrNotAvailable);
    a.SetFormatRefused(Format::DXT5, false);
    EXPECT_EQ(a.CheckDeviceFormat(DeviceType::Hal, Format::X8R8G8B8, 0, ResourceType::Texture, Format::DXT5), kOk);

    Caps caps;
    caps.vertexShaderVersion = 0x0101;
    a.SetCaps(DeviceType::Hal, caps);
    a.SetDisplayMode(DisplayMode{1024, 768, 75, Format::X8R8G8B8});
    // The failure is tied to the creation flag. The hardware request below is refused, while the
    // mixed one succeeds with the same parameters.
    a.SetCreateFails(DeviceType::Hal, kCreateHardwareVertexProcessing, true);
    a.SetHeadlessClientSize(40, 30);
    EXPECT_EQ(a.GetDeviceCaps(DeviceType::Hal).vertexShaderVersion, 0x0101u);
    EXPECT_EQ(a.GetDisplayMode().width, 1024u);

    PresentParameters pp;
    DevicePtr d;
    EXPECT_EQ(a.CreateDevice(DeviceType::Hal, nullptr, kCreateHardwareVertexProcessing, pp, d), kErrNotAvailable);
    EXPECT_EQ(d, nullptr);
    ASSERT_EQ(a.CreateDevice(DeviceType::Hal, nullptr, kCreateMixedVertexProcessing, pp, d), kOk);
    EXPECT_EQ(pp.backBufferWidth, 40u); // zero sizes take the headless client size
    EXPECT_EQ(pp.backBufferHeight, 30u);
    EXPECT_EQ(d->GetCreateFlags(), uint32_t(kCreateMixedVertexProcessing));

    // One call has to undo the caps, display mode, D24S8 refusal, creation failure and headless
    // size set above; the checks that follow cover each of them.
    a.ResetTestControls();
    EXPECT_EQ(a.GetDeviceCaps(DeviceType::Hal).vertexShaderVersion, 0u);
    EXPECT_EQ(a.GetDisplayMode().width, 1280u);
    EXPECT_EQ(a.CheckDepthStencilMatch(DeviceType::Hal, Format::X8R8G8B8, Format::X8R8G8B8, Format::D24S8), kOk);
    // A new structure is needed because creation wrote 40 by 30 into pp, and those sizes are no
    // longer zero. With zero sizes and no headless override, the back buffer takes the display
    // mode's 1280 by 800.
    PresentParameters fresh;
    DevicePtr d2;
    ASSERT_EQ(a.CreateDevice(DeviceType::Hal, nullptr, kCreateHardwareVertexProcessing, fresh, d2), kOk);
    EXPECT_EQ(fresh.backBufferWidth, 1280u);
    EXPECT_EQ(fresh.backBufferHeight, 800u);

    // The sizes are given and the flags are zero, which leaves the format as the reason for
    // refusal: A4R4G4B4 works as a texture but not as a back buffer.
    PresentParameters badFormat;
    badFormat.backBufferWidth = badFormat.backBufferHeight = 4;
    badFormat.backBufferFormat = Format::A4R4G4B4;
    EXPECT_EQ(a.CreateDevice(DeviceType::Hal, nullptr, 0, badFormat, d2), kErrNotAvailable);
}

// Lost: Present refuses and nothing is presented; Reset waits for the device
// to become resettable; a reset device presents again.
TEST_F(DeviceTest, CooperativeLevelPresentAndReset) {
    // Declared before the device, so it is destroyed after it; the device is given this object's
    // address.
    RecordingSink sink;
    PresentParameters pp;
    DevicePtr d;
    ASSERT_EQ(Adapter::Get().CreateDevice(DeviceType::Hal, &sink, 0, pp, d), kOk);
    EXPECT_EQ(pp.backBufferWidth, 20u); // the sink's client size

    EXPECT_EQ(d->TestCooperativeLevel(), kOk);
    ASSERT_EQ(d->Present(nullptr, nullptr), kOk);
    EXPECT_EQ(sink.frames, 1);
    EXPECT_EQ(d->PresentCount(), 1u);

    d->SetCondition(DeviceCondition::Lost);
    EXPECT_EQ(d->TestCooperativeLevel(), kErrDeviceLost);
    EXPECT_EQ(d->Present(nullptr, nullptr), kErrDeviceLost);
    EXPECT_EQ(sink.frames, 1);
    EXPECT_EQ(d->PresentCount(), 1u);
    PresentParameters again = pp;
    EXPECT_EQ(d->Reset(again), kErrDeviceLost);
    EXPECT_EQ(d->ResetCount(), 0);

    // TestCooperativeLevel now tells this state apart from Lost, but Present still answers
    // kErrDeviceLost until a Reset succeeds.
    d->SetCondition(DeviceCondition::NeedsReset);
    EXPECT_EQ(d->TestCooperativeLevel(), kErrDeviceNotReset);
    EXPECT_EQ(d->Present(nullptr, nullptr), kErrDeviceLost);
    // Zeroing the sizes makes Reset ask the sink again and write 20 by 10 back; left alone, the
    // copy would already hold those numbers and prove nothing.
    again.backBufferWidth = again.backBufferHeight = 0;
    ASSERT_EQ(d->Reset(again), kOk);
    EXPECT_EQ(again.backBufferWidth, 20u);
    EXPECT_EQ(again.backBufferHeight, 10u);
    EXPECT_EQ(d->TestCooperativeLevel(), kOk);
    EXPECT_EQ(d->ResetCount(), 1);

    // The clear colour has a zero alpha byte, yet the sink must see 0xFF123456: the presented
    // pixel comes out opaque.
    EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0x00123456u, 1, 0), gpu::kOk);
    // The sink receives both rectangles as passed, along with the full buffer width of 20 rather
    // than the source's width of 4.
    const Rect source{2, 3, 6, 7}, dest{0, 0, 8, 8};
    ASSERT_EQ(d->Present(&source, &dest), kOk);
    EXPECT_EQ(sink.frames, 2);
    EXPECT_EQ(sink.firstPixel, 0xFF123456u);
    EXPECT_EQ(sink.lastWidth, 20);
    EXPECT_EQ(sink.lastSource.left, 2);
    EXPECT_EQ(sink.lastSource.bottom, 7);
    EXPECT_EQ(sink.lastDest.right, 8);
    ASSERT_EQ(d->Present(nullptr, nullptr), kOk);
    EXPECT_EQ(sink.lastDest.right, 20);
    EXPECT_EQ(sink.lastDest.bottom, 10);
    // One present before the loss and two after the reset. Refused presents don't count, and Reset
    // doesn't start the count again.
    EXPECT_EQ(d->PresentCount(), 3u);
}

TEST_F(DeviceTest, HeadlessPresentKeepsTheLastFrame) {
    DevicePtr d = MakeDevice(4, 3);
    std::vector<uint32_t> frame;
    int32_t w = -1, h = -1;
    d->GetLastPresentedFrame(frame, w, h);
    EXPECT_TRUE(frame.empty());
    EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0xFF112233u, 1, 0), gpu::kOk);
    // Right and bottom are exclusive, so this covers the single pixel (3, 2), which is element 2 *
    // 4 + 3 = 11 of the frame.
    const Rect corner{3, 2, 4, 3};
    EXPECT_EQ(d->Clear(1, &corner, kClearTarget, 0xFF445566u, 1, 0), gpu::kOk);
    ASSERT_EQ(d->Present(nullptr, nullptr), kOk);
    d->GetLastPresentedFrame(frame, w, h);
    ASSERT_EQ(w, 4);
    ASSERT_EQ(h, 3);
    EXPECT_EQ(frame[0], 0xFF112233u);
    EXPECT_EQ(frame[11], 0xFF445566u);
    // The kept frame is cut to the source rectangle: columns 2 and 3 of rows 1 and 2, giving 2 by
    // 2 with the corner pixel last.
    const Rect part{2, 1, 4, 3};
    ASSERT_EQ(d->Present(&part, nullptr), kOk);
    d->GetLastPresentedFrame(frame, w, h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(frame, (std::vector<uint32_t>{0xFF112233u, 0xFF112233u, 0xFF112233u, 0xFF445566u}));
    EXPECT_EQ(d->PresentCount(), 2u);
}

// Draws into the back buffer are left out while they are dropped; draws into
// another render target are made all the same, a bad draw is refused as
// ever, and the back buffer is drawn into again once the setting is off.
TEST_F(DeviceTest, DroppedBackBufferDrawsLeaveOnlyTheBackBufferAlone) {
    constexpr uint32_t kCleared = 0xFF102030u, kDrawn = 0xFFC0B0A0u;
    // The field drawn says whether the chosen target should change; only the back buffer with
    // dropping on should stay as cleared.
    struct Case {
        const char* what;
        bool dropped;
        bool intoTexture;
        bool drawn;
    };
    const Case cases[] = {
        {"back buffer, drawn", false, false, true},
        {"back buffer, dropped", true, false, false},
        {"render target, drawn", false, true, true},
        {"render target while dropped: drawn", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DevicePtr d = MakeDevice(4, 4);
        TexturePtr texture;
        ASSERT_EQ(d->CreateTexture(4, 4, 1, kUsageRenderTarget, Format::X8R8G8B8, Pool::Default, texture), kOk);
        SurfacePtr back, target = texture->GetSurfaceLevel(0);
        ASSERT_EQ(d->GetBackBuffer(back), kOk);
        // Both surfaces start with the same colour, so a draw that lands on the wrong one shows up
        // in the check of the other surface.
        for (const SurfacePtr& s : {back, target}) {
            ASSERT_EQ(d->SetRenderTarget(0, s), kOk);
            ASSERT_EQ(d->Clear(0, nullptr, kClearTarget, kCleared, 1, 0), kOk);
        }
        ASSERT_EQ(d->SetRenderTarget(0, c.intoTexture ? target : back), kOk);
        // Depth is not cleared in this test, so the depth test is turned off to keep old depth
        // values from deciding which pixels are drawn.
        ASSERT_EQ(d->SetRenderState(kRsZEnable, 0), kOk);
        d->SetBackBufferDrawsDropped(c.dropped);
        EXPECT_EQ(d->BackBufferDrawsDropped(), c.dropped);
        // A dropped draw still reports kOk, so the caller can't tell from the result; only the
        // pixels show it.
        EXPECT_EQ(gputest::DrawList(*d, gputest::Quad(0, 0, 4, 4, kDrawn)), kOk);
        // The null vertex pointer must be refused in each row, including the dropped one, so
        // dropping can't come ahead of the argument checks.
        EXPECT_EQ(
            d->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, nullptr, sizeof(gputest::TLVertex)), kErrInvalidCall);
        const std::vector<uint32_t> want(16, c.drawn ? kDrawn : kCleared);
        EXPECT_EQ(gputest::Pixels(*(c.intoTexture ? target : back)), want);
        EXPECT_EQ(gputest::Pixels(*(c.intoTexture ? back : target)), std::vector<uint32_t>(16, kCleared));
        d->SetBackBufferDrawsDropped(false);
        ASSERT_EQ(d->SetRenderTarget(0, back), kOk);
        EXPECT_EQ(gputest::DrawList(*d, gputest::Quad(0, 0, 4, 4, kDrawn)), kOk);
        EXPECT_EQ(gputest::Pixels(*back), std::vector<uint32_t>(16, kDrawn));
    }
}

// A refused nested BeginScene must not open a second level: a single EndScene afterwards closes
// the scene.
TEST_F(DeviceTest, ScenesPairUp) {
    DevicePtr d = MakeDevice();
    EXPECT_EQ(d->EndScene(), kErrInvalidCall);
    ASSERT_EQ(d->BeginScene(), kOk);
    EXPECT_TRUE(d->InScene());
    EXPECT_EQ(d->BeginScene(), kErrInvalidCall);
    ASSERT_EQ(d->EndScene(), kOk);
    EXPECT_FALSE(d->InScene());
}

TEST_F(DeviceTest, ClearCoversTheViewportOrTheRectsWithinIt) {
    DevicePtr d = MakeDevice(6, 4);
    // Sets depth to 0.5 over the whole surface before the viewport shrinks, as a base for telling
    // which depth values later change.
    EXPECT_EQ(d->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000u, 0.5f, 0), gpu::kOk);
    EXPECT_EQ(d->SetViewport(Viewport{1, 1, 4, 2, 0, 1}), gpu::kOk);
    EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0xFFAAAAAAu, 1, 0), gpu::kOk);
    // The viewport spans columns 1 to 4 and rows 1 to 2, so the first rectangle shrinks to pixel
    // (1, 1) and the second to (4, 2). In the 6-wide buffer these are elements 7 and 16.
    const Rect rects[2] = {{0, 0, 2, 2}, {4, 2, 6, 4}}; // each cut down to the viewport
    EXPECT_EQ(d->Clear(2, rects, kClearTarget | kClearZBuffer, 0xFFBBBBBBu, 1.0f, 0), gpu::kOk);
    const uint32_t K = 0xFF000000u, A = 0xFFAAAAAAu, B = 0xFFBBBBBBu;
    EXPECT_EQ(gputest::RenderTargetPixels(*d),
        (std::vector<uint32_t>{K, K, K, K, K, K, //
            K, B, A, A, A, K,                    //
            K, A, A, A, B, K,                    //
            K, K, K, K, K, K}));
    SurfacePtr depth;
    ASSERT_EQ(d->GetDepthStencilSurface(depth), kOk);
    // Depth is read as one float per pixel, 6 * 4 = 24. Element 8 lies inside the viewport but
    // outside both rectangles and keeps 0.5, since the viewport-wide clear named only the target.
    float z[24];
    std::memcpy(z, depth->Data(), sizeof z);
    EXPECT_EQ(z[0], 0.5f);
    EXPECT_EQ(z[7], 1.0f);
    EXPECT_EQ(z[16], 1.0f);
    EXPECT_EQ(z[8], 0.5f);

    // D16 has no stencil; without a depth surface there is no depth to clear.
    EXPECT_EQ(d->Clear(0, nullptr, kClearStencil, 0, 1, 0), kErrInvalidCall);
    // A count of one with no rectangle array is refused, not taken as a clear of the whole
    // viewport.
    EXPECT_EQ(d->Clear(1, nullptr, kClearTarget, 0, 1, 0), kErrInvalidCall);
    EXPECT_EQ(d->SetDepthStencilSurface(nullptr), gpu::kOk);
    EXPECT_EQ(d->Clear(0, nullptr, kClearZBuffer, 0, 1, 0), kErrInvalidCall);

    // A lost device ignores clears.
    d->SetCondition(DeviceCondition::Lost);
    // The call reports success, so the pixel check is what shows that nothing was written: element
    // 7 keeps its earlier colour.
    EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0xFF123456u, 1, 0), kOk);
    EXPECT_EQ(gputest::RenderTargetPixels(*d)[7], B);
}

TEST_F(DeviceTest, ReadBackCopiesTheTarget) {
    DevicePtr d = MakeDevice(3, 2);
    EXPECT_EQ(d->Clear(0, nullptr, kClearTarget, 0xFF010203u, 1, 0), gpu::kOk);
    // With stage 0 turned off the quad's own colour reaches the target unchanged, which the exact
    // comparison below needs.
    EXPECT_EQ(d->SetTextureStageState(0, kTssColorOp, kTopDisable), gpu::kOk);
    // The quad's corners are (1, 1) and (2, 2), so it fills one pixel, element 1 * 3 + 1 = 4.
    ASSERT_EQ(gputest::DrawList(*d, gputest::Quad(1, 1, 2, 2, 0xFFA0B0C0u)), kOk);
    SurfacePtr bb, copy, wrongSize, wrongPool;
    EXPECT_EQ(d->GetBackBuffer(bb), gpu::kOk);
    ASSERT_EQ(d->CreateOffscreenPlainSurface(3, 2, Format::X8R8G8B8, Pool::SystemMem, copy), kOk);
    ASSERT_EQ(d->GetRenderTargetData(bb, copy), kOk);
    EXPECT_EQ(gputest::Pixels(*copy),
        (std::vector<uint32_t>{0xFF010203u, 0xFF010203u, 0xFF010203u, 0xFF010203u, 0xFFA0B0C0u, 0xFF010203u}));
    // Each bad destination differs from the good copy in one respect, size or pool, so each
    // refusal has a single cause.
    ASSERT_EQ(d->CreateOffscreenPlainSurface(2, 2, Format::X8R8G8B8, Pool::SystemMem, wrongSize), kOk);
    ASSERT_EQ(d->CreateOffscreenPlainSurface(3, 2, Format::X8R8G8B8, Pool::Default, wrongPool), kOk);
    EXPECT_EQ(d->GetRenderTargetData(bb, wrongSize), kErrInvalidCall);
    EXPECT_EQ(d->GetRenderTargetData(bb, wrongPool), kErrInvalidCall);
    EXPECT_EQ(d->GetRenderTargetData(copy, copy), kErrInvalidCall); // not a render target
}

TEST_F(DeviceTest, StretchRectScalesWithPointOrLinearFiltering) {
    DevicePtr d = MakeDevice(4, 1);
    TexturePtr src = gputest::MakeTexture(*d, 2, 1, {0xFF000000u, 0xFFFFFFFFu});
    SurfacePtr bb;
    EXPECT_EQ(d->GetBackBuffer(bb), gpu::kOk);
    ASSERT_EQ(d->StretchRect(src->GetSurfaceLevel(0), nullptr, bb, nullptr, kTexfPoint), kOk);
    EXPECT_EQ(gputest::Pixels(*bb), (std::vector<uint32_t>{0xFF000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu}));
    // Pixel centres map back at half scale: pixel 1 falls a quarter of the way from black to
    // white, 0.25 * 255 = 63.75, rounded to 0x40, and pixel 2 three quarters, 191.25, giving 0xBF.
    // The end pixels fall beyond the outer texel centres and take the edge colours.
    ASSERT_EQ(d->StretchRect(src->GetSurfaceLevel(0), nullptr, bb, nullptr, kTexfLinear), kOk);
    EXPECT_EQ(gputest::Pixels(*bb), (std::vector<uint32_t>{0xFF000000u, 0xFF404040u, 0xFFBFBFBFu, 0xFFFFFFFFu}));
    // A sub-rectangle onto a sub-rectangle, without scaling.
    const Rect from{1, 0, 2, 1}, to{0, 0, 1, 1};
    ASSERT_EQ(d->StretchRect(src->GetSurfaceLevel(0), &from, bb, &to, kTexfPoint), kOk);
    EXPECT_EQ(gputest::Pixels(*bb)[0], 0xFFFFFFFFu);

    // Reaches column 3 of a texture 2 wide; a source past the edge is refused rather than cut
    // down, unlike the rectangles given to Clear.
    const Rect outside{0, 0, 3, 1};
    EXPECT_EQ(d->StretchRect(src->GetSurfaceLevel(0), &outside, bb, nullptr, kTexfPoint), kErrInvalidCall);
    EXPECT_EQ(d->StretchRect(bb, &from, bb, &from, kTexfPoint), kErrInvalidCall); // overlapping
    // The opposite direction, shrinking 4 pixels to 2, is accepted as well.
    EXPECT_EQ(d->StretchRect(bb, nullptr, src->GetSurfaceLevel(0), nullptr, kTexfPoint), kOk);
    SurfacePtr depth;
    EXPECT_EQ(d->GetDepthStencilSurface(depth), gpu::kOk);
    // A depth surface can't be the source of a stretch into a colour target.
    EXPECT_EQ(d->StretchRect(depth, nullptr, bb, nullptr, kTexfPoint), kErrInvalidCall);
}

} // namespace
