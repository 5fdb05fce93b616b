/*
 * Lets tests run the real window layer code while everything it calls outside itself goes to a
 * fake that records the calls and returns values the test has set. The fixture hands the fake to
 * the layer code in SetUp and withdraws it in TearDown, and puts the shared global tables back
 * before and after each test. Tests then open windows, run a draw or a frame, and read the
 * records.
 */
#pragma once
// A window layer on its program-start tables with a fake painter,
// dispatcher, sound player and play list, a 1280 × 960 client and a 16 ms
// frame; options at their built-in values.
#include <gtest/gtest.h>

#include "core/GameInfo.h"
#include "core/OptionTable.h"
#include "sim/CalendarMarks.h"
#include "sim/CompanyAccounts.h"
#include "sim/GameClock.h"
#include "sim/Notices.h"
#include "ui/ControlLayout.h"
#include "ui/HitTest.h"
#include "ui/ListRows.h"
#include "ui/WindowLayer.h"
#include "ui/WindowLayerNeighbours.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"

#include <functional>
#include <vector>

namespace kvtest {

// One recorded draw call. The fake fills it by position, so the order of the fields matters.
struct DrawnWindow {
    int id, x, y, alpha;
    float scale;
};

class FakeLayerNeighbours : public WindowLayerNeighbours {
public:
    // The call is recorded before the result is chosen, so a failing window still appears in
    // drawn.
    int DrawWindowContents(int id, int x, int y, int alpha, float scale) override {
        drawn.push_back({id, x, y, alpha, scale});
        return id == failingWindow ? 0 : 1;
    }
    void DrawGuideOverlay(int id) override { guides.push_back(id); }
    void DrawTrainWindow(int id, int x, int y, int alpha) override { ghosts.push_back({id, x, y, alpha, 1.0f}); }
    int DispatchCommand(CWindowLayer*) override {
        ++dispatches;
        return command;
    }
    void HandleViewInput(CWindowLayer*) override { ++viewInputs; }
    void PlaySystemSound(int soundId, float volume) override { sounds.push_back({soundId, volume}); }
    int PlaylistEntryCount() override { return playlistEntries; }
    int PlaylistCurrentEntry() override { return playlistCurrent; }
    void RefreshBackBufferCopy() override { ++copies; }
    int TextEntryCurrentIndex() override { return textEntry; }
    void GetClientSize(int& width, int& height) override {
        width = clientWidth;
        height = clientHeight;
    }
    // The client area sits at (10, 20) on the screen, so a height of 960 gives a bottom of 980.
    ScreenRectRecord ClientScreenRect(int width, int height) override { return {10, 20, 10 + width, 20 + height}; }
    void SetViewport(const gpu::Viewport& viewport) override { viewports.push_back(viewport); }

    std::vector<int> DrawnIds() const {
        std::vector<int> ids;
        for (const DrawnWindow& d : drawn) ids.push_back(d.id);
        return ids;
    }

    // The records grow over all frames of a test; assigning a fresh fake empties them and keeps
    // its address valid for the layer code.
    std::vector<DrawnWindow> drawn, ghosts;
    std::vector<int> guides;
    std::vector<std::pair<int, float>> sounds;
    std::vector<gpu::Viewport> viewports;
    int failingWindow = -1;
    int command = 0;
    int dispatches = 0, viewInputs = 0, copies = 0;
    int playlistEntries = -1, playlistCurrent = -1;
    int textEntry = -1;
    int clientWidth = 1280, clientHeight = 960;
};

class WindowLayerFixture : public ::testing::Test {
protected:
    // Reset clears the play state, so the 16 ms frame time must come after it.
    void SetUp() override {
        Reset();
        SetWindowLayerNeighbours(&fake);
        ClientArea = ClientAreaRecord{fake.clientWidth, fake.clientHeight, 0, 0};
        PlayState.realFrameMs = 16;
    }
    void TearDown() override {
        SetWindowLayerNeighbours(nullptr);
        Reset();
    }
    // Static and free of the fake, so tests can also call it between cases. It leaves ClientArea
    // alone, and the frame time has to be set again afterwards.
    static void Reset() {
        ResetWindowTablesToInitial();
        UiControlTable = InitialControlTable();
        ResetWindowAnimationState();
        // The control ranges are found once both the window and the control table are back.
        FindAllWindowControlRanges();
        ResetWindowLayerState();
        ResetOptionTable();
        ClearNotices();
        ClearNoticeMarks();
        ClearMessageQueue();
        PlayState = PlayStateRecord{};
        GameCalendar = GameCalendarRecord{};
        CalendarWindowState = CalendarWindowStateRecord{};
        GameInfo.gameRunning = 0;
        BannerNumber = 0;
        DragState = DragStateRecord{};
        ListSelectionArrays = ListSelectionRecord{};
        CalendarMarkList.fill(0);
    }
    static void SetOption(OptionId id, int value) { Option(id).value = value; }
    int Open(int id) { return OpenWindow(&layer, id, 1); }
    int Close(int id) { return CloseWindow(&layer, id); }

    // The fake is destroyed before the layer, but TearDown has withdrawn its pointer by then.
    CWindowLayer layer;
    FakeLayerNeighbours fake;
};

} // namespace kvtest
