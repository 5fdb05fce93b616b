// Fuzz target for the readers of saved-game sections 0 to 8. The first byte
// chooses how the file is read (bit 0: UTF-16 or ANSI texts; bit 1: the
// current or the older window layout) and, in bits 2 to 4, one section of 1
// to 8. The bytes go to every section's reader as they are (mostly refused
// for their size); a section whose reader refuses them although they have
// its size, and the chosen section, must then save as before. The bytes
// after the first are then repeated to the chosen section's exact size,
// which every reader takes but the clock's and the payments' (which refuse
// impossible dates and values), the window block's (which refuses a z-order
// the window tables cannot hold) and the property block's (which refuses
// cells that name no structure). A reader takes exactly what its check
// takes. Whatever was read is saved again.
//
// One section per input: writing and reading all eight (the property block
// alone is nearly two megabytes, the stocks' thousands of fields) cost ten
// times what one does, and the fuzzer chooses the section as it chooses the
// bytes. Every buffer is kept between inputs.
#include "FuzzStretch.h"
#include "core/GameInfo.h"
#include "save/SaveInfo.h"
#include "save/SaveSections.h"
#include "sim/CompanyAccounts.h"
#include "sim/GameClock.h"
#include "sim/Notices.h"
#include "sim/Payments.h"
#include "sim/Weather.h"
#include "ui/ListRows.h"
#include "ui/WindowLayerState.h"
#include "ui/WindowTable.h"
#include "ui/WindowClassTable.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

void ResetGame(bool keepPropertyGrids) {
    GameInfo = GameInfoRecord{};
    ResetSaveSectionStores(keepPropertyGrids);
    ResetWeather();
    ResetPayments();
    ResetCompanyAccounts();
    ClearNotices();
    SetDefaultCalendar();
    ResetClock();
    ClockCarry = ClockBlockCarry{};
    ResetWindowTablesToInitial();
    FindAllWindowControlRanges();
    ResetWindowLayerState();
    ClearNoticeMarks();
    ListSelectionArrays = ListSelectionRecord{};
}

// Writes section s into `out`, sized to the section and reused.
bool WriteInto(int s, std::vector<std::uint8_t>& out) {
    std::uint64_t n = 0;
    if (!GetGameStateSectionSize(s, n)) return false;
    out.assign(n, 0);
    return WriteGameStateSection(s, out) != 0;
}

} // namespace

// The section that holds the property and land-price grids.
constexpr int kPropertySection = 7;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The window families a window layer would hold.
    static const WindowFamiliesHandle families = MakeWindowFamilies();
    // Every input leaves the game as at start-up (below), so only the first
    // starts by clearing it.
    static const bool started = (ResetGame(false), true);
    (void)started;
    const std::span<const std::uint8_t> input(data, size);
    const std::uint8_t mode = size ? data[0] : 0;
    const int wide = (mode & 1) ? 0 : 1;
    SaveTextWideFlag = wide;
    SaveFormatVersion = (mode & 2) ? 1 : kCurrentSaveFormatVersion;

    const int chosen = 1 + (mode >> 2) % (kGameStateSectionCount - 1);
    static std::vector<std::uint8_t> before, again, section;
    std::array<bool, kGameStateSectionCount> read{};
    for (int s = 1; s < kGameStateSectionCount; ++s) {
        const int fits = CheckGameStateSection(s, input, wide);
        const bool watched = fits || s == chosen;
        if (watched && !WriteInto(s, before)) std::abort();
        read[std::size_t(s)] = ReadGameStateSection(s, input) != 0;
        if (read[std::size_t(s)] && !fits) std::abort();
        // Refused: the section saves as it did.
        if (watched && !read[std::size_t(s)] && (!WriteInto(s, again) || again != before)) std::abort();
    }
    (void)ReadGameStateSection(0, input);

    const std::span<const std::uint8_t> body = size > 1 ? input.subspan(1) : input;
    std::uint64_t n = 0;
    (void)GetGameStateSectionSize(chosen, n);
    if (chosen == 3 && !wide) n = kWindowBlockSizeAnsi;
    StretchInto(body, n, section);
    // Of its exact size a section is taken, but for the weather's, whose
    // codes and drop sizes are checked as well, and the property block's,
    // which refuses registered cells that name no structure and a business
    // step off the map (repeated bytes mostly give those).
    // The clock's block, read above, sets the version the window block is
    // read by.
    if (chosen == 3) SaveFormatVersion = (mode & 2) ? 1 : kCurrentSaveFormatVersion;
    const bool checked = CheckGameStateSection(chosen, section, wide) != 0;
    if (!checked && chosen != 2 && chosen != 3 && chosen != 4 && chosen != 7) std::abort();
    read[std::size_t(chosen)] = ReadGameStateSection(chosen, section) != 0;
    if (read[std::size_t(chosen)] && !checked) std::abort();
    if (!read[std::size_t(chosen)] && checked && chosen != 6) std::abort();

    SaveTextWideFlag = 1;
    for (int s = 0; s < kGameStateSectionCount; ++s)
        if ((s == 0 || read[std::size_t(s)]) && !WriteInto(s, again)) std::abort();
    // Back to start-up for the next input. Only section 7's reader writes
    // the property and land-price grids, whose clearing is most of an
    // input's work: they are cleared after an input that read it.
    ResetGame(!read[std::size_t(kPropertySection)]);
    return 0;
}
