// The guard around modal system windows: the scene it ends and reopens, the
// clean frame it hands to the view host, the clock it holds, the main bar and
// zoom it puts back, nested guards, and no frame presented while it holds.
#include "GfxTestSupport.h"
#include "support/ThreadedSuites.h"
#include "ui/WindowLayerFixture.h"

#include "app/GameState.h"
#include "gfx/InputDevices.h"
#include "gfx/SceneSuspend.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ViewHost.h"
#include "sim/PlayState.h"
#include "text/MessageBuffers.h"

#include <memory>

KV_THREADED_SUITE(SceneSuspendTest);

namespace {

class SceneSuspendTest : public kvtest::WindowLayerFixture {
protected:
    void SetUp() override {
        WindowLayerFixture::SetUp();
        SingletonTable.windowLayer = &layer;
        gs_ = std::make_unique<CGameState>();
        // A running game: its clean frame is the map view (none here) and
        // the window layer.
        GameInfo.gameRunning = 1;
        gs_->state = kStateGame;
        gs_->zoom = 1.0f;
    }
    void TearDown() override {
        gs_.reset();
        SingletonTable.windowLayer = nullptr;
        WindowLayerFixture::TearDown();
    }
    gpu::Device& device() { return engine_.device(); }
    // Paints the whole back buffer one colour, as a frame in progress would.
    void FillBackBuffer(uint32_t colour) {
        gpu::SurfacePtr back;
        ASSERT_TRUE(gpu::Succeeded(device().GetBackBuffer(back)) && back);
        auto* pixels = reinterpret_cast<uint32_t*>(back->Data());
        for (int32_t y = 0; y < back->Height(); ++y)
            for (int32_t x = 0; x < back->Width(); ++x) pixels[size_t(y) * (back->Pitch() / 4) + size_t(x)] = colour;
    }

    gfxtest::EngineDevice engine_{64, 48};
    shell::ViewHost host_{nullptr}; // the view's dialog of a device without a window
    std::unique_ptr<CGameState> gs_;
};

TEST_F(SceneSuspendTest, InsideASceneItEndsItAndBeginsItAgainOnResume) {
    ASSERT_TRUE(gpu::Succeeded(device().BeginScene()));
    FillBackBuffer(0x00FF0000);
    {
        CSceneSuspend guard(1, CSceneSuspend::kLeaveMainBar, CSceneSuspend::kKeepZoom);
        ASSERT_TRUE(guard.IsSuspended());
        EXPECT_EQ(guard.SceneWasOpen(), 1);
        EXPECT_FALSE(device().InScene());
        // The clean frame: cleared to black, the old frame gone.
        ASSERT_NE(guard.GetDC(), nullptr);
        EXPECT_EQ(guard.GetDC()->width, 64);
        EXPECT_EQ(guard.GetDC()->height, 48);
        EXPECT_EQ(guard.GetDC()->Pixel(10, 10) & 0xFFFFFF, 0u);
        ASSERT_TRUE(host_.HasSnapshot());
        EXPECT_EQ(host_.GetSnapshot().Pixel(10, 10), 0u);
    }
    EXPECT_TRUE(device().InScene());
    EXPECT_FALSE(host_.HasSnapshot());
    ASSERT_TRUE(gpu::Succeeded(device().EndScene()));
}

TEST_F(SceneSuspendTest, OutsideASceneItSucceedsAndBeginsNoSceneOnResume) {
    ASSERT_FALSE(device().InScene());
    CSceneSuspend guard;
    ASSERT_EQ(guard.Suspend(CSceneSuspend::kLeaveMainBar, CSceneSuspend::kKeepZoom), 1);
    EXPECT_TRUE(guard.IsSuspended());
    EXPECT_EQ(guard.SceneWasOpen(), 0);
    guard.Resume();
    EXPECT_FALSE(guard.IsSuspended());
    EXPECT_EQ(guard.GetDC(), nullptr);
    EXPECT_FALSE(device().InScene());
    guard.Resume(); // harmless twice
    EXPECT_FALSE(device().InScene());
}

TEST_F(SceneSuspendTest, WithoutGameStateWindowLayerOrViewDialogItFails) {
    struct Case {
        const char* missing;
        std::function<void()> remove;
    };
    CWindowLayer* savedLayer = SingletonTable.windowLayer;
    const Case cases[] = {
        {"game state", [&] { gs_.reset(); }},
        {"window layer", [&] { SingletonTable.windowLayer = nullptr; }},
    };
    for (const Case& c : cases) {
        c.remove();
        PlayState.captureHold = 0;
        CSceneSuspend guard;
        EXPECT_EQ(guard.Suspend(CSceneSuspend::kLeaveMainBar, CSceneSuspend::kKeepZoom), 0) << c.missing;
        EXPECT_EQ(PlayState.captureHold, 0) << c.missing;
        EXPECT_EQ(guard.GetDC(), nullptr) << c.missing;
        gs_ = std::make_unique<CGameState>();
        SingletonTable.windowLayer = savedLayer;
    }
}

TEST_F(SceneSuspendTest, ANestedGuardNeitherRedrawsNorRestores) {
    ASSERT_TRUE(gpu::Succeeded(device().BeginScene()));
    CSceneSuspend outer(1, CSceneSuspend::kHideMainBar, CSceneSuspend::kKeepZoom);
    ASSERT_TRUE(outer.IsSuspended());
    EXPECT_TRUE(IsSceneSuspensionActive());
    const auto windowsDrawn = fake.drawn.size();
    // What a message box shown during a capture does.
    Open(WindowMainBar);
    PlayState.captureHold = 7;
    {
        CSceneSuspend inner;
        EXPECT_EQ(inner.Suspend(CSceneSuspend::kLeaveMainBar, CSceneSuspend::kKeepZoom), 1);
        EXPECT_FALSE(inner.IsSuspended());
        EXPECT_EQ(inner.GetDC(), nullptr);
        EXPECT_EQ(fake.drawn.size(), windowsDrawn);
    }
    // The inner guard put nothing back: the outer one still holds.
    EXPECT_EQ(PlayState.captureHold, 7);
    EXPECT_EQ(IsWindowOpen(WindowMainBar), 1);
    EXPECT_TRUE(outer.IsSuspended());
    EXPECT_TRUE(host_.HasSnapshot());
    outer.Resume();
    EXPECT_FALSE(IsSceneSuspensionActive());
    EXPECT_TRUE(device().InScene());
    ASSERT_TRUE(gpu::Succeeded(device().EndScene()));
}

TEST_F(SceneSuspendTest, TheMainBarIsShownHiddenOrLeftByModeAndPutBack) {
    struct Case {
        int mode;
        int openBefore;
        int openWhileSuspended;
    };
    const Case cases[] = {
        {CSceneSuspend::kLeaveMainBar, 0, 0},
        {CSceneSuspend::kLeaveMainBar, 1, 1},
        {CSceneSuspend::kShowMainBar, 0, 1},
        {CSceneSuspend::kShowMainBar, 1, 1},
        {CSceneSuspend::kHideMainBar, 1, 0},
        {CSceneSuspend::kHideMainBar, 0, 0},
    };
    for (const Case& c : cases) {
        if (IsWindowOpen(WindowMainBar) != c.openBefore) OpenWindow(&layer, WindowMainBar, c.openBefore);
        ASSERT_EQ(IsWindowOpen(WindowMainBar), c.openBefore);
        fake.drawn.clear();
        fake.sounds.clear();
        {
            CSceneSuspend guard(1, c.mode, CSceneSuspend::kKeepZoom);
            ASSERT_TRUE(guard.IsSuspended());
            EXPECT_EQ(IsWindowOpen(WindowMainBar), c.openWhileSuspended) << c.mode << " " << c.openBefore;
            // The clean frame draws the window layer with the bar as the
            // mode wants it.
            bool barDrawn = false;
            for (const auto& d : fake.drawn) barDrawn = barDrawn || d.id == WindowMainBar;
            EXPECT_EQ(barDrawn, c.openWhileSuspended == 1) << c.mode << " " << c.openBefore;
        }
        EXPECT_EQ(IsWindowOpen(WindowMainBar), c.openBefore) << c.mode << " " << c.openBefore;
    }
}

TEST_F(SceneSuspendTest, APendingJumpAndTheHoldAreHeldBackAndRestored) {
    struct Case {
        int32_t hold, jump;
        int32_t holdWhile, jumpWhile;
    };
    const Case cases[] = {
        {0, 33, 1, 0},  // a pending fixed step is held back
        {0, 0, 1, 0},   //
        {1, 66, 1, 0},  // already held
        {3, -5, 3, -5}, // a hold of its own and no positive jump stay
    };
    for (const Case& c : cases) {
        PlayState.captureHold = c.hold;
        PlayState.fixedStep = c.jump;
        {
            CSceneSuspend guard(1, CSceneSuspend::kLeaveMainBar, CSceneSuspend::kKeepZoom);
            ASSERT_TRUE(guard.IsSuspended());
            EXPECT_EQ(PlayState.captureHold, c.holdWhile) << c.hold << " " << c.jump;
            EXPECT_EQ(PlayState.fixedStep, c.jumpWhile) << c.hold << " " << c.jump;
        }
        EXPECT_EQ(PlayState.captureHold, c.hold);
        EXPECT_EQ(PlayState.fixedStep, c.jump);
    }
}

TEST_F(SceneSuspendTest, APositiveZoomIsThePicturesAndTheViewsZoomComesBack) {
    gs_->zoom = 0.75f;
    {
        CSceneSuspend guard(1, CSceneSuspend::kLeaveMainBar, 1.0f);
        ASSERT_TRUE(guard.IsSuspended());
        EXPECT_FLOAT_EQ(gs_->zoom, 1.0f);
    }
    EXPECT_FLOAT_EQ(gs_->zoom, 0.75f);
    {
        CSceneSuspend guard(1, CSceneSuspend::kLeaveMainBar, CSceneSuspend::kKeepZoom);
        EXPECT_FLOAT_EQ(gs_->zoom, 0.75f);
    }
}

// Watches the input the window layer's map handler sees.
class InputWatchingNeighbours : public kvtest::FakeLayerNeighbours {
public:
    void HandleViewInput(CWindowLayer* layer) override {
        const CInputDevices* input = SingletonTable.inputDevices;
        sawClick = sawClick || (input && (input->ButtonClicked(CInputDevices::kButtonLeft) || input->KeyDown(30)));
        ++handled;
        FakeLayerNeighbours::HandleViewInput(layer);
    }
    bool sawClick = false;
    int handled = 0;
};

TEST_F(SceneSuspendTest, TheCleanFramesWindowLayerTakesNoInputAndItComesBack) {
    InputWatchingNeighbours watching;
    SetWindowLayerNeighbours(&watching);
    CInputDevices input;
    SingletonTable.inputDevices = &input;
    input.mouse.buttons[0] = 0x80;
    input.keys[30] = 0x80;
    {
        CSceneSuspend guard(1, CSceneSuspend::kLeaveMainBar, CSceneSuspend::kKeepZoom);
        ASSERT_TRUE(guard.IsSuspended());
    }
    EXPECT_FALSE(watching.drawn.empty()) << "the windows are drawn";
    EXPECT_EQ(watching.handled, 0) << "the map's input waits for the next frame";
    EXPECT_EQ(watching.dispatches, 0) << "no command is given";
    EXPECT_FALSE(watching.sawClick);
    EXPECT_EQ(input.mouse.buttons[0], 0x80);
    EXPECT_EQ(input.keys[30], 0x80);
    SingletonTable.inputDevices = nullptr;
    SetWindowLayerNeighbours(&fake);
}

// Takes the frame's clicks as the game's dispatcher does: through the hit
// test, which keeps the pointer's state from frame to frame.
class HitTestingNeighbours : public kvtest::FakeLayerNeighbours {
public:
    int DispatchCommand(CWindowLayer* layer) override {
        (void)FakeLayerNeighbours::DispatchCommand(layer);
        return HitTestControls(layer);
    }
};

// A row that answers the press asks its question while the button is still
// down; after the box the button, still held, is no second press (which
// asked the question again and again, one box after the other).
TEST_F(SceneSuspendTest, AButtonHeldThroughABoxIsNoNewPress) {
    HitTestingNeighbours hitTesting;
    SetWindowLayerNeighbours(&hitTesting);
    CInputDevices input;
    SingletonTable.inputDevices = &input;
    input.mouse.buttons[0] = 0x80;
    ASSERT_EQ(UpdatePointerState(), 1) << "the press that raises the box";
    {
        CSceneSuspend guard(1, CSceneSuspend::kLeaveMainBar, CSceneSuspend::kKeepZoom);
        ASSERT_TRUE(guard.IsSuspended());
    }
    EXPECT_EQ(hitTesting.dispatches, 0);
    EXPECT_EQ(UpdatePointerState(), 0);
    EXPECT_EQ(PointerState.left, kButtonHeld);
    input.mouse.buttons[0] = 0;
    EXPECT_EQ(UpdatePointerState(), 0);
    EXPECT_EQ(PointerState.left, kButtonReleased);
    SingletonTable.inputDevices = nullptr;
    SetWindowLayerNeighbours(&fake);
}

TEST_F(SceneSuspendTest, NoFrameIsPresentedWhileSuspended) {
    const uint64_t before = device().PresentCount();
    {
        CSceneSuspend guard(1, CSceneSuspend::kLeaveMainBar, CSceneSuspend::kKeepZoom);
        ASSERT_TRUE(guard.IsSuspended());
        RunFrame(gs_.get());
        EXPECT_EQ(device().PresentCount(), before);
    }
    RunFrame(gs_.get());
    EXPECT_EQ(device().PresentCount(), before + 1);
}

TEST_F(SceneSuspendTest, MessageBoxesSuspendTheSceneAroundTheBox) {
    shell::UseHeadlessMessageBoxes();
    shell::ClearMessageBoxAnswers();
    ISceneSuspender* previous = SetMessageSceneSuspender(&MessageBoxSceneSuspender());
    ASSERT_TRUE(gpu::Succeeded(device().BeginScene()));
    PlayState.captureHold = 0;
    shell::PushMessageBoxAnswer(shell::kMessageBoxIdOk);
    MessageBuffers messages;
    EXPECT_EQ(messages.FormatAndShowMessage(0, "text"), shell::kMessageBoxIdOk);
    EXPECT_TRUE(device().InScene());
    EXPECT_EQ(PlayState.captureHold, 0);
    EXPECT_FALSE(host_.HasSnapshot());
    EXPECT_FALSE(IsSceneSuspensionActive());
    ASSERT_TRUE(gpu::Succeeded(device().EndScene()));
    SetMessageSceneSuspender(previous);
    shell::ClearMessageBoxAnswers();
}

} // namespace
