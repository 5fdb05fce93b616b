// Fuzz target for the readers of saved-game sections 0 to 8. The first byte
// chooses how the file is read (UTF-16 or ANSI texts, the current or the
// older window layout); the bytes go to every section's reader as they are
// (mostly refused for their size, which must then change nothing), then
// repeated to each section's exact size, which every reader takes but the
// clock's and the payments' (which refuse impossible dates). Whatever was read is saved again.
#include "FuzzStretch.h"
#include "core/GameInfo.h"
#include "save/SaveInfo.h"
#include "save/SaveSections.h"
#include "sim/CompanyAccounts.h"
#include "sim/GameClock.h"
#include "sim/Notices.h"
#include "sim/Payments.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

void ResetGame() {
    GameInfo = GameInfoRecord{};
    ResetSaveSectionStores();
    ResetPayments();
    ResetCompanyAccounts();
    ClearNotices();
    SetDefaultCalendar();
    ResetClock();
    ClockCarry = ClockBlockCarry{};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ResetGame();
    const std::span<const std::uint8_t> input(data, size);
    const std::uint8_t mode = size ? data[0] : 0;
    const int wide = (mode & 1) ? 0 : 1;
    SaveTextWideFlag = wide;
    SaveFormatVersion = (mode & 2) ? 1 : kCurrentSaveFormatVersion;

    std::vector<std::vector<std::uint8_t>> before(kGameStateSectionCount);
    for (int s = 0; s < kGameStateSectionCount; ++s) {
        std::uint64_t n = 0;
        if (!GetGameStateSectionSize(s, n)) std::abort();
        before[std::size_t(s)].assign(n, 0);
        if (!WriteGameStateSection(s, before[std::size_t(s)])) std::abort();
    }
    for (int s = 1; s < kGameStateSectionCount; ++s) {
        const int fits = CheckGameStateSection(s, input, wide);
        const int read = ReadGameStateSection(s, input);
        if (read && !fits) std::abort();
        if (!read) {
            // Refused: the section saves as it did.
            std::vector<std::uint8_t> again(before[std::size_t(s)].size(), 0);
            if (!WriteGameStateSection(s, again) || again != before[std::size_t(s)]) std::abort();
        }
    }
    (void)ReadGameStateSection(0, input);

    const std::span<const std::uint8_t> body = size > 1 ? input.subspan(1) : input;
    for (int s = 1; s < kGameStateSectionCount; ++s) {
        std::uint64_t n = 0;
        (void)GetGameStateSectionSize(s, n);
        if (s == 3 && !wide) n = kWindowBlockSizeAnsi;
        static std::vector<std::uint8_t> section;
        StretchInto(body, n, section);
        if (!CheckGameStateSection(s, section, wide)) std::abort();
        if (s == 3) SaveFormatVersion = (mode & 2) ? 1 : kCurrentSaveFormatVersion;
        if (!ReadGameStateSection(s, section) && s != 2 && s != 6) std::abort();
    }

    SaveTextWideFlag = 1;
    for (int s = 0; s < kGameStateSectionCount; ++s) {
        std::uint64_t n = 0;
        (void)GetGameStateSectionSize(s, n);
        std::vector<std::uint8_t> out(n, 0);
        if (!WriteGameStateSection(s, out)) std::abort();
    }
    ResetGame();
    return 0;
}
