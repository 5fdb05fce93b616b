// Fuzz target for saved-game section 7, the property grid and land prices.
// An input whose first byte is even is staged as the section as it is
// (refused unless it has the block's size). An odd one gives a block of the
// right size, zero but for patches of 7 bytes each: a 24-bit offset scaled
// over the block and a 32-bit value written there, so that most inputs reach
// the cell checks. The zero block is kept and the patches taken out of it
// again after each input. A block the check takes is read, written back
// unchanged, and then run through a visit of the business step, the
// appraisals, the yearly ageing and the land-price row step.
//
// A refused block changes nothing. Showing that writes the whole section
// before and after the read, which costs more than the read itself; it is
// done for a sample of the inputs (every seed among them), as are the write
// back of a block read and the last write of a worked one.
#include "FuzzSection.h"
#include "core/SingletonTable.h"
#include "sim/LandPrices.h"
#include "sim/PropertyGrid.h"
#include "world/StructureTable.h"
#include "world/WorldGrid.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace {

constexpr int kSection = 7;
constexpr unsigned kCheckEvery = 16;

struct World {
    CStructureTable types;
    std::unique_ptr<CWorldGrid> grid = std::make_unique<CWorldGrid>();
    std::vector<std::uint8_t> zeroBlock = std::vector<std::uint8_t>(kPropertyBlockSize);
    std::vector<std::uint8_t> before = std::vector<std::uint8_t>(kPropertyBlockSize);
    std::vector<std::uint8_t> after = std::vector<std::uint8_t>(kPropertyBlockSize);

    World() {
        types.SetTextureLoader([](const std::string&, gpux::ImageInfo&) { return gpu::TexturePtr(); });
        types.Load();
    }
};

World& TheWorld() {
    static World* world = new World();
    return *world;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World& w = TheWorld();
    SingletonTable.structureTable = &w.types;
    SingletonTable.worldGrid = w.grid.get();
    // The row step is not saved; every input starts it at the same place.
    LandPriceStep = LandPriceStepRecord{};
    const SaveSectionRow& row = SaveSectionRows()[kSection];
    static unsigned inputs = 0;
    const bool checked = Sampled(inputs, kCheckEvery);

    const bool patched = size > 0 && (data[0] & 1);
    const std::span<const std::uint8_t> patches = patched ? std::span(data + 1, size - 1) : std::span(data, 0);
    const ScopedWordPatches patch(w.zeroBlock, patches);
    const std::span<const std::uint8_t> section =
        patched ? std::span<const std::uint8_t>(w.zeroBlock) : std::span<const std::uint8_t>(data, size);

    if (checked && row.write(row, w.before) != 1) std::abort();
    if (!CheckAndReadSection(row, section)) {
        if (checked && (row.write(row, w.after) != 1 || w.after != w.before)) std::abort();
        return 0;
    }
    if (checked && (row.write(row, w.after) != 1 || std::memcmp(w.after.data(), section.data(), w.after.size()) != 0))
        std::abort();

    // Work on what was read: every sum and product must hold.
    StepPropertyBusiness();
    (void)GetOwnedPropertyValue();
    for (int i = 0; i < 64; ++i) (void)AppraisePropertyCell(data[i % size], data[(i * 7 + 3) % size]);
    AgePropertyGrid();
    StepLandPriceRow();
    if (checked && row.write(row, w.after) != 1) std::abort();
    return 0;
}
