#pragma once
// The construction sites of the multi-stage high-rises. When such a type is
// placed its anchor column becomes a site with a stage counter; the site's
// build job takes one unit of material from the yards nearby at each of the
// two site steps of a working day, and each completed batch of units raises
// the building by one stage until its full height is reached. The sites are
// saved as section 17 of a saved game:
//
//   offset  width        field
//        0  4            reserved word 1
//        4  4            reserved word 2
//        8  65,536       stage grid (y × 256 + x)
//   65,544  4            number n of sites with a job
//   65,548  40 × n       per site, in order of y then x: int32 x, int32 y,
//                        the 32-byte job
#include "world/BuildJob.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class CConstructionMap {
public:
    static constexpr int kSide = 256;
    static constexpr std::size_t kColumns = std::size_t(kSide) * kSide;
    // The low four bits of a column's stage byte: 0 no site.
    static constexpr uint8_t kStageMask = 0x0F;
    // A new site starts at this stage.
    static constexpr uint8_t kFirstStage = 2;
    static constexpr std::size_t kSectionBaseSize = 65'548;
    static constexpr std::size_t kSiteRecordSize = 40;
    static constexpr std::size_t kCountOffset = kSectionBaseSize - 4;
    static constexpr std::size_t kStageGridOffset = 8;

    CConstructionMap();
    virtual ~CConstructionMap();
    CConstructionMap(const CConstructionMap&) = delete;
    CConstructionMap& operator=(const CConstructionMap&) = delete;

    // At world creation: the grids, the version text, the crane arms' timers
    // and records and the site step flag back to zero.
    void Reset();
    // Empty grids and site list, the version text, the crane arms at their
    // starting angles with their render targets. 1.
    int Init();
    // Frees every job, empties the grids and the list, releases the crane
    // arms' targets.
    void Clear();
    // Frees every job and releases the crane arms' targets.
    void FreeRecords();

    // A high-rise was placed at the cell: its column becomes a site at stage
    // 2 whose job takes the type's material need, one unit per period (game
    // milliseconds).
    void StartSite(int x, int y, int level, int period);
    // A structure was removed at its anchor: a high-rise's site at the
    // column's ground level ends.
    void ClearSite(int level, int x, int y);
    // The site step (12:00 and 16:00 of working days): each site's job takes
    // one unit; a completed batch raises the stage.
    void Step();

    void AddToSiteList(int x, int y);
    void RemoveSite(int x, int y);
    void ClearSiteList();

    [[nodiscard]] uint8_t Stage(int x, int y) const { return stageGrid[Column(x, y)]; }
    [[nodiscard]] CBuildJob* Job(int x, int y) const { return jobGrid[Column(x, y)].get(); }
    [[nodiscard]] const std::vector<std::pair<int16_t, int16_t>>& Sites() const { return siteList; }

    // Section 17.
    [[nodiscard]] int GetSaveSize(std::size_t& size) const;
    [[nodiscard]] int SaveTo(std::span<std::uint8_t> destination) const;
    // Takes a checked section (an empty one: no site); 0, with nothing
    // changed, for one that CheckSection refuses.
    [[nodiscard]] int LoadFrom(std::span<const std::uint8_t> source);
    // 1 when the bytes are a section the map can take: the size that the
    // count says, every site and its job's cell on the map and the 16
    // levels, the job in its site's column and no column listed twice.
    // An empty section (a file without one) passes.
    [[nodiscard]] static int CheckSection(std::span<const std::uint8_t> source);

    std::array<int32_t, 2> reserved{};
    std::array<uint8_t, kColumns> stageGrid{};
    std::vector<std::unique_ptr<CBuildJob>> jobGrid;
    std::array<char, 16> versionText{};

private:
    static std::size_t Column(int x, int y) { return std::size_t(y) * kSide + std::size_t(x); }
    void FreeJobs();
    std::vector<std::pair<int16_t, int16_t>> siteList;
};

// 1 when the column's stage has reached the height levels + 1 of the type
// standing at (x, y, level) (height 1 where there is none): a finished
// building rather than a building site.
[[nodiscard]] int IsConstructionStageReached(int x, int y, int level, const CConstructionMap& map);

// The material yard blocks (subtypes 13 to 15 of category 40, 2 × 2 to 4 × 4
// cells) as the structure placement writes them: with test set, the worst
// placement check of the block's cells; otherwise the cells as empty yard
// cells leading to the anchor, whose block bits give the block's size. 0.
[[nodiscard]] int PlaceMaterialYard(int level, int test, int subtype, int rotation, int x, int y, int extra);
