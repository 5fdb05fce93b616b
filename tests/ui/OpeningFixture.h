#pragma once
// The shipped-new-game fixture with frames of a fixed real length and the
// title window's opening driven frame by frame: a new game picked from the
// new-game list as the file list's start does, and the frames run until the
// opening has played for a given time.
#include "app/GameFixture.h"

#include "ui/NewGameList.h"
#include "sim/GameClock.h"
#include "ui/WindowLayer.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowOpen.h"
#include "ui/WindowTable.h"
#include "ui/windows/TitleWindow.h"
#include "ui/contents/UiTextures.h"
#include "ui/windows/GameMenuWindowQuestions.h"
#include "ui/FamiliesFixture.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kvtest {

class OpeningFixture : public ShippedNewGameFixture {
protected:
    void SetUp() override {
        ShippedNewGameFixture::SetUp();
        SetClockTimer(&timer_);
    }
    void TearDown() override {
        SetClockTimer(nullptr);
        kvtest::Family<CTitleWindow>().sequence = TitleSequenceRecord{};
        SessionTransitionNewGame = 0;
        SessionTransitionActive = 0;
        ShippedNewGameFixture::TearDown();
    }
    // The first new game picked, with the fade, and the title window opened.
    void PickFirstNewGame() {
        UpdateFileListRowCount();
        ASSERT_GE(GetNewGameList().GetEntryCount(), 1);
        kvtest::Family<CTitleWindow>().chosenNewGameEntry = 0;
        SessionTransitionNewGame = 1;
        SessionTransitionActive = 1;
        OpenWindow(SingletonTable.windowLayer, WindowTitle, 1);
    }
    // One frame, with the loading thread's end awaited; false on a hang.
    bool Frame() {
        RunFrame(app_->gameState);
        return TheLoadingEnd().WaitUntilFlagCleared();
    }
    // Frames until the opening has run for at least ms; false when it does
    // not get there.
    bool RunOpeningTo(int64_t ms) {
        for (int frame = 0; frame < 2'000; ++frame) {
            if (kvtest::Family<CTitleWindow>().sequence.state == TitleOpening &&
                kvtest::Family<CTitleWindow>().sequence.timerMs >= ms)
                return true;
            if (!Frame()) return false;
        }
        return false;
    }

private:
    // Every frame lasts 50 ms of real time, however long it takes.
    class FiftyMsFrames final : public ClockTimer {
    public:
        uint32_t Milliseconds() override { return now_ += 50; }

    private:
        uint32_t now_ = 1;
    };
    FiftyMsFrames timer_;
};

} // namespace kvtest
