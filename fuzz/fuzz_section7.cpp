// Fuzz target for saved-game section 7, the property grid and land prices.
// An input whose first byte is even is staged as the section as it is
// (refused unless it has the block's size). An odd one gives a block of the
// right size, zero but for patches of 7 bytes each: a 24-bit offset scaled
// over the block and a 32-bit value written there, so that most inputs reach
// the cell checks. A block the check takes is read, written back unchanged,
// and then run through a visit of the business step, the appraisals, the
// yearly ageing and the land-price row step; a refused block changes
// nothing.
#include "FuzzSection.h"
#include "core/SingletonTable.h"
#include "save/SaveSections.h"
#include "sim/LandPrices.h"
#include "sim/PropertyGrid.h"
#include "world/StructureTable.h"
#include "world/WorldGrid.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

namespace {

constexpr int kSection = 7;
void BuildBlock(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& block) {
    block.assign(kPropertyBlockSize, 0);
    if (size > 1) ApplyWordPatches(block, std::span<const std::uint8_t>(data + 1, size - 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::unique_ptr<CStructureTable> types = [] {
        auto t = std::make_unique<CStructureTable>();
        t->SetTextureLoader([](const std::string&, gpux::ImageInfo&) { return gpu::TexturePtr(); });
        t->Load();
        return t;
    }();
    static std::unique_ptr<CWorldGrid> grid = std::make_unique<CWorldGrid>();
    static std::vector<std::uint8_t> block;
    SingletonTable.structureTable = types.get();
    SingletonTable.worldGrid = grid.get();
    ResetSaveSectionStores();
    ResetLandPrices();

    std::span<const std::uint8_t> section(data, size);
    if (size > 0 && (data[0] & 1)) {
        BuildBlock(data, size, block);
        section = block;
    }
    const SaveSectionRow& row = SaveSectionRows()[kSection];
    if (!CheckAndReadSection(row, section)) {
        // Nothing of a refused block reaches the grid.
        for (const PropertyCell& cell : PropertyGrid)
            if (cell.registered) std::abort();
        return 0;
    }
    std::vector<std::uint8_t> out(kPropertyBlockSize);
    if (row.write(row, out) != 1 || std::memcmp(out.data(), section.data(), out.size()) != 0) std::abort();

    // Work on what was read: every sum and product must hold.
    StepPropertyBusiness();
    (void)GetOwnedPropertyValue();
    for (int i = 0; i < 64; ++i) (void)AppraisePropertyCell(data[i % size], data[(i * 7 + 3) % size]);
    AgePropertyGrid();
    StepLandPriceRow();
    if (row.write(row, out) != 1) std::abort();
    return 0;
}
