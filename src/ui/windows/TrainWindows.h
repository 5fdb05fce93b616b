#pragma once
// The train windows family: one small window a train slot (2 to 61, slot =
// window id − 2), each a frame body over the train's icon panel and
// figures. The class owns the frames, their descriptors, the painter's
// entry and the hit rules; the commands of the frames and of the main
// bar's train tags (which select the same rows) answer at the dispatcher's
// global stages: a train window is never the front dialog.
//
// The windows share the train list's row selection (ui/ListRows.h), which
// the train list family owns the drawing and commands of.
//
// Main thread only.
#include "ui/ControlLayout.h"
#include "ui/WindowTable.h"
#include "ui/windows/TrainWindowsQuestions.h"
#include "ui/windows/WindowClass.h"

#include <array>
#include <cstddef>
#include <cstdint>

class CWindowLayer;

// The family's controls, at their ids in the control table: the frame of
// each train window (the window groups' first ids).
enum TrainWindowControl : int {
    TrainWindowFirstFrame = kControlFirstTrainWindow, // + slot
    TrainWindowLastFrame = kControlFirstTrainWindow + (WindowLastTrain - WindowFirstTrain),
};
static_assert(TrainWindowFirstFrame == WindowFirstTrain + kTrainWindowControlOffset);

class CTrainWindows final : public CWindowClass {
public:
    // The window's and its frame's width set to the fixed width.
    void BeforePaint(int id, int x, int y) override;
    int Paint(int id, int x, int y, int alpha, float scale) override;
    // A right press on a frame closes its window, or every selected train's
    // when its train is selected (global stage); a click on a frame or a
    // tag selects its train's row (the click-only stage after it).
    void OnStageCommand(CommandStage stage, CWindowLayer* layer, int& command) override;
    [[nodiscard]] WindowHitRules HitRules() const override;
};

// The layer's train windows object.
CTrainWindows& TheTrainWindows();

// The train window's fixed width.
inline constexpr int kTrainWindowWidth = 208;
// The status lamp of a run state: 0 off, 1 stopping or stopped, 2 running.
int TrainLampOfRunState(int runState);
// The load in per cent of the capacity; 0 when the capacity is 0 or less
// (a car count outside the formation gives −1).
int TrainLoadPercent(int passengers, int capacity);

// The family's control descriptors, in the control table's order.
namespace train_windows_layout {
inline constexpr int kFrameWidth = kTrainWindowWidth;
inline constexpr int kFrameHeight = 34;
inline constexpr int kWindowCount = WindowLastTrain - WindowFirstTrain + 1;

constexpr std::array<ControlDescriptor, kWindowCount> BuildControls() {
    std::array<ControlDescriptor, kWindowCount> d{};
    for (int k = 0; k < kWindowCount; ++k)
        d[std::size_t(k)] = {.shape = ControlShape::Body,
            .id = TrainWindowFirstFrame + k,
            .owner = WindowFirstTrain + k,
            .width = kFrameWidth,
            .height = kFrameHeight};
    return d;
}
} // namespace train_windows_layout

inline constexpr std::array<ControlDescriptor, train_windows_layout::kWindowCount> kTrainWindowControls =
    train_windows_layout::BuildControls();
