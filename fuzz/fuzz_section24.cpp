// Fuzz target for saved-game section 24, the palette set's wanted column:
// the bytes are staged as the section and go through the row's check and,
// when taken, its reader. A section is taken only when it is absent or four
// bytes holding 0 to 6 or 0xFFFFFFFF; a taken one sets the wanted column and
// is written back the same (an absent one as 0xFFFFFFFF); a refused one
// leaves the column as it was.
#include "core/SingletonTable.h"
#include "gfx/PaletteSet.h"
#include "save/SaveSectionTable.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CPaletteSet palettes;
    constexpr int kSection = 24;
    SingletonTable.paletteSet = &palettes;
    palettes.wantedColumn = 3;
    const SaveSectionRow& row = SaveSectionRows()[kSection];
    StagedSections staged(1);
    staged.At(kSection).bytes = std::span<const std::uint8_t>(data, size);
    const std::uint32_t value = size == 4 ? std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 |
            std::uint32_t(data[2]) << 16 | std::uint32_t(data[3]) << 24
                                          : 0;
    const bool valid = size == 0 || (size == 4 && (value < 7 || value == 0xFFFFFFFFu));
    if ((CheckStagedSection(row, staged) == 1) != valid) std::abort();
    if (!valid) {
        if (palettes.wantedColumn != 3) std::abort();
        return 0;
    }
    if (row.read(row, staged.At(kSection)) != 1) std::abort();
    const std::int32_t expected = size == 0 || value == 0xFFFFFFFFu ? -1 : std::int32_t(value);
    if (palettes.wantedColumn != expected) std::abort();
    std::array<std::uint8_t, 4> out{};
    if (row.write(row, out) != 1) std::abort();
    const std::uint32_t written =
        std::uint32_t(out[0]) | std::uint32_t(out[1]) << 8 | std::uint32_t(out[2]) << 16 | std::uint32_t(out[3]) << 24;
    if (written != (expected < 0 ? 0xFFFFFFFFu : std::uint32_t(expected))) std::abort();
    return 0;
}
