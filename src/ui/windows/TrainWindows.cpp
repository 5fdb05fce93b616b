#include "ui/windows/TrainWindows.h"

#include "transport/TrainFleet.h"
#include "ui/CommandDispatch.h"
#include "ui/ListRows.h"
#include "ui/MenuCommands.h"
#include "ui/WindowOpen.h"
#include "ui/contents/GuideOverlay.h"
#include "ui/contents/WindowContents.h"

#include <array>
#include <cstddef>

// The file's own names sit in a named namespace: the unity builds compile
// it together with its neighbours.
namespace kv_train_windows {
namespace {

static_assert(train_windows_layout::kWindowCount == CTrainFleet::kTrainSlots);

// The main bar's train tags, one a slot.
constexpr int kLastTrainTag = kControlFirstTrainTag + CTrainFleet::kTrainSlots - 1;

constexpr std::array<int, CTrainFleet::kTrainSlots> BuildFrames() {
    std::array<int, CTrainFleet::kTrainSlots> frames{};
    for (int k = 0; k < CTrainFleet::kTrainSlots; ++k) frames[std::size_t(k)] = TrainWindowFirstFrame + k;
    return frames;
}
// Every frame raises its window.
constexpr std::array<int, CTrainFleet::kTrainSlots> kRaisesOwner = BuildFrames();

bool InRange(int id, int first, int last) { return id >= first && id <= last; }
bool Selected(int slot) { return ListSelectionArrays.trainRows[std::size_t(slot)] == 1; }

// Closes the slot's window, or every selected train's when the slot is
// selected.
void CloseTrainWindows(CWindowLayer* layer, int slot) {
    if (!Selected(slot)) {
        CloseWindowIfOpen(layer, WindowFirstTrain + slot);
        return;
    }
    for (int s = 0; s < CTrainFleet::kTrainSlots; ++s)
        if (Selected(s)) CloseWindowIfOpen(layer, WindowFirstTrain + s);
}

} // namespace
} // namespace kv_train_windows

int CTrainWindows::Paint(int id, int x, int y, int alpha, float) {
    DrawTrainWindow(id, x, y, alpha);
    DrawGuideOverlay(id);
    return 1;
}

WindowHitRules CTrainWindows::HitRules() const {
    using namespace kv_train_windows;
    return {kRaisesOwner, {}, {}};
}

CTrainWindows& TheTrainWindows() {
    static CTrainWindows windows;
    return windows;
}

// A right press on a frame is handled in the global stage: the stage after
// it takes left clicks only, and no global command uses these ids.
void TrainFrameRightPress(CWindowLayer* layer, int& id) {
    using namespace kv_train_windows;
    if (InRange(-id, TrainWindowFirstFrame, TrainWindowLastFrame))
        CloseTrainWindows(layer, -id - TrainWindowFirstFrame);
}

void TrainFrameAndTagClicks(CWindowLayer*, int& id) {
    using namespace kv_train_windows;
    if (InRange(id, kControlFirstTrainTag, kLastTrainTag)) {
        SelectTrainRows(id - kControlFirstTrainTag, WindowMainBar);
    } else if (InRange(id, TrainWindowFirstFrame, TrainWindowLastFrame)) {
        const int slot = id - TrainWindowFirstFrame;
        SelectTrainRows(slot, WindowFirstTrain + slot);
    }
}

void RegisterTrainWindowCommands() {
    AddCommandHandler(CommandStage::Global, &TrainFrameRightPress);
    AddCommandHandler(CommandStage::AfterGlobal, &TrainFrameAndTagClicks);
}
