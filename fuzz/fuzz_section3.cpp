// Fuzzes the reader of the window layer's block of a saved game. Byte 0
// chooses the file's text layout (bit 0: ANSI) and window layout (bit 1: the
// older one); bytes 1 and 2 give an offset into a sound block, written from
// the start-up windows with a few open, over which the rest of the input is
// laid (so that the fuzzer reaches past the z-order checks). The check and
// the reader must agree; a refused block changes nothing; a taken one leaves
// a z-order the window tables can hold, and saves to a block that reads back
// to the same bytes.
#include "save/SaveInfo.h"
#include "save/SaveSections.h"
#include "sim/GameClock.h"
#include "sim/Notices.h"
#include "ui/ListRows.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/WindowClassTable.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

void ResetWindows() {
    ResetSaveSectionStores(true);
    ResetWindowTablesToInitial();
    FindAllWindowControlRanges();
    ResetWindowLayerState();
    ClearNoticeMarks();
    ListSelectionArrays = ListSelectionRecord{};
}

// The block every input is laid over.
const std::vector<std::uint8_t>& SoundBlock() {
    static const std::vector<std::uint8_t> block = [] {
        ResetWindows();
        WindowZOrder[2] = 64;
        WindowZOrder[3] = 5;
        WindowZOrder[83] = 88;
        for (int id : {64, 5, 88}) WindowTable[std::size_t(id)].open = 1;
        FrontDialog = 88;
        TopMainBarDialog = 88;
        std::vector<std::uint8_t> out(kWindowBlockSize);
        if (SaveWindowBlock(out) != 1) std::abort();
        ResetWindows();
        return out;
    }();
    return block;
}

bool ZOrderHoldsEachIdOnce() {
    std::vector<int> seen(kWindowCount, 0);
    for (std::int32_t id : WindowZOrder) {
        if (id == kFreePosition) continue;
        if (!IsWindowId(id) || seen[std::size_t(id)]++) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The window families a window layer would hold.
    static const WindowFamiliesHandle families = MakeWindowFamilies();
    const std::vector<std::uint8_t>& sound = SoundBlock();
    static std::vector<std::uint8_t> block, before, after, again;
    const std::uint8_t mode = size ? data[0] : 0;
    const bool wide = (mode & 1) == 0;
    const std::int32_t version = (mode & 2) ? 1 : kCurrentSaveFormatVersion;
    // The block of the chosen text layout: the ANSI one drops the second
    // half of the station name's field.
    block = sound;
    if (!wide) block.erase(block.begin() + 18'344 + 128, block.begin() + 18'344 + 256);
    if (size >= 3) {
        const std::size_t at = (std::size_t(data[1]) | std::size_t(data[2]) << 8) % block.size();
        const std::size_t n = std::min(size - 3, block.size() - at);
        std::copy_n(data + 3, n, block.begin() + std::ptrdiff_t(at));
    }
    SaveTextWideFlag = wide ? 1 : 0;
    SaveFormatVersion = version;

    before.assign(kWindowBlockSize, 0);
    if (SaveWindowBlock(before) != 1) std::abort();
    const int checked = CheckWindowBlock(block, wide ? 1 : 0, version);
    const int read = LoadWindowBlock(block);
    if (checked != read) std::abort();
    after.assign(kWindowBlockSize, 0);
    if (SaveWindowBlock(after) != 1) std::abort();
    if (!read) {
        if (after != before) std::abort();
    } else {
        if (!ZOrderHoldsEachIdOnce() || !IsWindowId(FrontDialog) || !IsWindowId(TopMainBarDialog)) std::abort();
        // What was taken is written in the current layouts and reads back
        // to itself.
        SaveTextWideFlag = 1;
        SaveFormatVersion = kCurrentSaveFormatVersion;
        if (LoadWindowBlock(after) != 1) std::abort();
        again.assign(kWindowBlockSize, 0);
        if (SaveWindowBlock(again) != 1 || again != after) std::abort();
    }
    ResetWindows();
    SaveTextWideFlag = 1;
    SaveFormatVersion = kCurrentSaveFormatVersion;
    return 0;
}
