// Window 97 (the movie capture dialog) in a running game: while a capture
// dialog is open, the window layer copies each frame into the back-buffer
// copy of the dialogs' preview, after the map is drawn and before the
// windows are drawn over it.
#include "app/EngineLifecycle.h"
#include "app/GameFixture.h"
#include "app/GameState.h"
#include "gfx/D3DDevice.h"
#include "mapview/MapView.h"
#include "platform/gpu/Gpu.h"
#include "support/ThreadedSuites.h"
#include "ui/BackBufferCopy.h"
#include "ui/WindowLayer.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

KV_THREADED_SUITE(CapturePreviewGameTest);

namespace {

// A client large enough that the map shows around the dialog.
constexpr int kClientWidth = 320, kClientHeight = 240;

class CapturePreviewGameTest : public kvtest::GameAppFixture {
protected:
    void SetUp() override {
        GameAppFixture::SetUp();
        gpu::Adapter::Get().SetHeadlessClientSize(kClientWidth, kClientHeight);
        ASSERT_EQ(app_->InitInstance(), 1);
        ASSERT_TRUE(RunUntilState(app_->gameState, kStateTitle));
    }
};

// The copied area's texels, row by row.
std::vector<uint32_t> CopiedTexels(const CBackBufferCopy& copy) {
    std::vector<uint32_t> texels;
    if (!copy.surface || !copy.copiedSize) return texels;
    for (int y = 0; y < copy.copiedSize->height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(copy.surface->Data() + size_t(y) * copy.surface->Pitch());
        texels.insert(texels.end(), row, row + copy.copiedSize->width);
    }
    return texels;
}

TEST_F(CapturePreviewGameTest, OpeningWindow97CopiesTheFrameBelowTheWindows) {
    CGameState* gs = app_->gameState;
    StartGameSession();
    GameInfo.gameRunning = 1;
    RunFrame(gs);
    ASSERT_EQ(gs->state, kStateGame);
    CBackBufferCopy* copy = SingletonTable.backBufferCopy;
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->IsCreated());
    copy->copiedSize.reset();

    (void)OpenWindow(SingletonTable.windowLayer, WindowMovieCapture, 1);
    for (int i = 0; i < 3; ++i) RunFrame(gs);
    ASSERT_EQ(IsWindowOpen(WindowMovieCapture), 1);
    ASSERT_NE(copy->copiedSize, nullptr);
    CopySize client;
    ASSERT_EQ(copy->GetMainClientSize(client), 1);
    EXPECT_EQ(*copy->copiedSize, (CopySize{client.width / 8, client.height / 8}));
    const std::vector<uint32_t> taken = CopiedTexels(*copy);

    // The same map drawn again alone (nothing moved since: the clock is not
    // stepped) and copied by a copy of the test's own.
    gpu::Device& device = *SingletonTable.d3dDevice->GetDevice();
    (void)device.BeginScene();
    (void)device.Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, 0, 1.0f, 0);
    SingletonTable.mapView->Draw();
    (void)device.EndScene();
    CBackBufferCopy own;
    ASSERT_EQ(own.Create(0.125f), 1);
    ASSERT_EQ(own.Refresh(), 1);
    const std::vector<uint32_t> expected = CopiedTexels(own);
    own.Release();
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(taken, expected);
    // Taken after the map was drawn: not the cleared frame.
    EXPECT_NE(expected.front() & 0xFFFFFFu, 0u);

    // With the dialog closed no copy is taken.
    (void)CloseWindow(SingletonTable.windowLayer, WindowMovieCapture);
    for (int i = 0; i < 3; ++i) RunFrame(gs);
    ASSERT_EQ(IsWindowOpen(WindowMovieCapture), 0);
    copy->copiedSize.reset();
    RunFrame(gs);
    EXPECT_EQ(copy->copiedSize, nullptr);
}

} // namespace
