#pragma once
// The sections of a saved game as one table: a row for each of the 25
// entries of the file, in entry order, saying how large the section may be
// and which functions of its owner measure, write, check and read it. The
// controller (save/SaveLoad.h) knows no section by its number: it writes a
// file by walking the rows, and reads one by staging every entry, running
// every row's check over the staged sections, and only then handing each
// section to its owner.
//
//   row  name                        size rule                 owner
//    0   identification text         variable, at most 64 KiB  never read back
//    1   game information            fixed, required           save/SaveSections.h
//    2   clock and play values       fixed, required           sim/GameClock.h
//    3   window layer                fixed, required (the ANSI layout is
//                                    smaller; the file's wide flag decides)
//    4   weather                     fixed, required           sim/Weather.h
//    5   stocks                      fixed, required           sim/Payments.h
//    6   payments                    fixed, required           sim/Payments.h
//    7   property and land prices    fixed, required           sim/PropertyGrid.h
//    8   company accounts            fixed, required           sim/CompanyAccounts.h
//    9   land                        fixed, required           world/Land.h
//   10   world grid cells            fixed, required, staged   world/WorldGrid.h
//                                    as the grid's cell array
//   11   world grid flags            fixed, required           world/WorldGrid.h
//   12   train fleet: trains, cars   fixed, required           transport/TrainFleetSave.h
//   13   train fleet: runs, vehicles fixed, required, checked transport/TrainFleetSave.h
//                                    with 12 (its vehicles)    (the map-edge lines'
//                                                              bytes: world/MapEdgeLinks.h)
//   14   points schedule             fixed, required           transport/PointsSchedule.h
//   15   station records             fixed, required (the older transport/StationList.h
//                                    format is smaller; the file's wide flag decides)
//   16   station timetables          fixed, required           transport/StationTimetable.h
//   17   construction sites          counted, one a column     world/ConstructionMap.h
//   18   road traffic                variable, list version 2  transport/RoadTraffic.h
//   19   ships                       variable, version 7       transport/ShipManager.h
//   20   ambient objects             variable, layout 8        sim/AmbientObjectManager.h
//   21   clouds                      variable, a count         world/CloudLayer.h
//   22   development timers          fixed, version 1          sim/StationDevelopment.h
//   23   fireworks                   variable, list version 1  sim/Fireworks.h
//   24   palette index               fixed                     gfx/PaletteSet.h
//
// A section whose owner is missing from the singleton table (a test's
// world) writes its smallest valid form (zeros, or an empty list behind its
// version and size words); a new section is a new row. Entries past the
// table are accepted up to kVariableSectionLimit bytes, checked as zlib
// streams and dropped.
//
// Every check sees all staged sections, not only its own, so that a section
// whose records name records of another (trains naming vehicles) can be
// refused before anything reaches an owner.
#include "world/WorldGrid.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

inline constexpr int kSaveSectionCount = 25;

// The largest section taken whatever its owner: the variable lists and the
// entries past the table.
inline constexpr std::uint64_t kVariableSectionLimit = std::uint64_t{64} << 20;

// How a row bounds its section's size in a file (always by maxSize).
enum class SectionSizeRule : std::uint8_t {
    Fixed,    // exactly maxSize bytes, or none at all where that is allowed
    Variable, // any size up to maxSize; the row's check reads its header
    Counted,  // a header and a count of records; maxSize allows the most
              // records the map can hold
};

// A point part-way through decompressing a stored stream into a section's
// memory: the decoder's state once it had taken `in` stored bytes and
// written `out` bytes. Made and used by the reader (save/SaveLoad.cpp).
struct InflatePoint {
    std::uint64_t in = 0;
    std::uint64_t out = 0;
    std::unique_ptr<void, void (*)(void*)> state{nullptr, nullptr};
};

// Memory for the decoders of inflate points, kept for reuse while the
// staging memory is kept: a section's later points are dropped and made
// again with every damaged copy of it, and blocks handed back and taken
// again spare the allocator the churn (and a leak check that looks at the
// blocks a read leaves behind a steady count). Blocks are taken by size;
// a block handed back waits for the next taker of its size.
class InflateMemoryPool {
public:
    InflateMemoryPool() = default;
    ~InflateMemoryPool();
    InflateMemoryPool(const InflateMemoryPool&) = delete;
    InflateMemoryPool& operator=(const InflateMemoryPool&) = delete;

    // A block of at least `size` bytes, aligned for any object; null when
    // memory runs out.
    [[nodiscard]] void* Take(std::size_t size);
    // Hands a block of Take back (null: nothing).
    void Give(void* block);

private:
    std::vector<void*> spare_;
};

// A section of a file being read, ready for its owner: a span into the
// file's view, or into the heap bytes that hold it decompressed, or into
// storage of its owner's own form (the world grid's cells, staged as the
// array the grid takes, so that they are checked in place and handed over
// without another copy).
//
// The heap bytes and the cell array may outlive one file: a reader that
// keeps its staging memory between files (CSaveLoad::KeepStagingMemory)
// reuses them, and remembers which stored zlib stream the memory holds
// decompressed, so that the same stream is not decompressed again, and
// points part-way through its decompression, so that a stream that begins
// with the same bytes (a copy of the file damaged further on) is decompressed
// only from the last point before the first byte that differs. Nothing but
// the reader writes into that memory: owners take their section as read-only
// bytes, and the grid's cells are copied out of it while it is kept.
struct StagedSection {
    std::span<const std::uint8_t> bytes; // empty when the file lacks the section
    std::unique_ptr<std::uint8_t[]> owned;
    std::size_t ownedSize = 0; // the bytes `owned` holds room for
    CellArray cells;
    // Set while the staging memory is kept between files: the grid's cells
    // are then copied to the grid instead of handed over.
    bool keepMemory = false;
    // The stored stream whose decompressed bytes lie at `inflatedAt` (in
    // `owned` or `cells`), inflatedSize of them; null when the memory holds
    // nothing known.
    const std::uint8_t* inflatedAt = nullptr;
    std::uint64_t inflatedSize = 0;
    std::vector<std::uint8_t> inflatedFrom;
    // Points of the decompression of `inflatedFrom` into the memory at
    // `pointsAt`, in stream order; the memory holds the bytes written up to
    // each of them, even where the stream turned out damaged further on.
    const std::uint8_t* pointsAt = nullptr;
    std::vector<InflatePoint> points;
    // Counts the reader's writes into the memory (each file that fills it
    // anew), so that a copy made of it can tell whether it still holds the
    // same bytes.
    std::uint64_t memoryWrites = 0;
    // The owner's stamp right after it last copied its data out of this
    // memory (the world grid its cells, the points schedule and the station
    // timetables their records), and memoryWrites then: while both still
    // hold, the owner has the memory's bytes and needs no second copy.
    ChangeStamp copiedAt{};
    std::uint64_t copiedAtWrite = 0;
    // The stamp to hand the owner for this read: the one it gave when it
    // last copied out of the memory, while the memory has not been written
    // since and the bytes lie in it (not in the file, as a section stored
    // uncompressed may); no owner's stamp otherwise.
    [[nodiscard]] ChangeStamp HandedAt() const;
    // Notes the owner's stamp after it copied the bytes, when they lie in
    // the memory; forgets it when they do not.
    void CopiedOut(ChangeStamp after);
    // Whether `bytes` lie in the memory (`owned` or `cells`).
    [[nodiscard]] bool BytesInMemory() const;
    // The structure table the memory's cells last passed the grid's check
    // against, and memoryWrites then (null: none passed since the memory was
    // last written). The same cells checked against the same table pass
    // again, so the check of a file whose grid stream is the last one's does
    // not walk the whole grid a second time.
    mutable const CStructureTable* cellsValidFor = nullptr;
    mutable std::uint64_t cellsValidAtWrite = 0;

    // Heap bytes for a section of `size` bytes (not zero-filled: every byte
    // is written before it is read), reusing the held ones when they are
    // large enough; null when memory runs out.
    [[nodiscard]] std::uint8_t* OwnedBytes(std::uint64_t size);
    // Whether the memory already holds `stored` decompressed to `size`
    // bytes; the bytes are then the section's.
    [[nodiscard]] bool TakeRemembered(std::span<const std::uint8_t> stored, std::uint64_t size);
    // The memory holds nothing known any more.
    void Forget() {
        inflatedAt = nullptr;
        pointsAt = nullptr;
        points.clear();
    }
    // Drops the bytes and all that is known of what the memory holds, and
    // keeps the memory (`owned`, `cells`) for the next file.
    void KeepOnlyMemory();
    // Drops the bytes and every piece of memory.
    void Release();
};

// Every section of a file being read, staged, and the text flag the file is
// read with: what the rows' checks see.
class StagedSections {
public:
    explicit StagedSections(int wideFlag) : wide(wideFlag) {}

    int WideFlag() const { return wide; }
    // Starts a new file: no section staged, the memory kept for reuse.
    void Begin(int wideFlag, bool keepMemory);
    // The staged bytes of a section; empty past the table.
    std::span<const std::uint8_t> Bytes(int index) const;
    const StagedSection& At(int index) const { return sections.at(std::size_t(index)); }
    StagedSection& At(int index) { return sections.at(std::size_t(index)); }
    // KeepOnlyMemory for every section; the trial memory goes.
    void KeepOnlyMemory();
    // Drops every section's bytes and memory.
    void Release();
    // The memory of the sections' inflate points.
    InflateMemoryPool& PointMemory() { return pointMemory; }
    // Kept memory of at least `size` bytes (not zero-filled) for a stream
    // decompressed beside the one a section's memory holds; empty when
    // memory runs out.
    [[nodiscard]] std::span<std::uint8_t> TrialMemory(std::uint64_t size);

private:
    // Before the sections: their points hand their memory back to it when
    // they go.
    InflateMemoryPool pointMemory;
    std::array<StagedSection, kSaveSectionCount> sections;
    std::unique_ptr<std::uint8_t[]> trial;
    std::size_t trialSize = 0;
    int wide;
};

struct SaveSectionRow {
    int index = 0;
    const char* name = "";
    SectionSizeRule sizeRule = SectionSizeRule::Fixed;
    // The largest size a file may hold; entries that claim more are refused
    // before anything is allocated for them.
    std::uint64_t maxSize = 0;
    // Every file this game writes holds the game state and the map; one
    // without them is refused.
    bool required = false;
    // For a placeholder row: the size of the section's smallest valid form,
    // and the version word its list header starts with (0: no header).
    std::uint64_t emptySize = 0;
    std::uint32_t listVersion = 0;

    // The size the owner writes now; 0 when the owner is not there.
    int (*size)(const SaveSectionRow& row, std::uint64_t& size) = nullptr;
    // Fills a zeroed destination of exactly that size; 0 on failure.
    int (*write)(const SaveSectionRow& row, std::span<std::uint8_t> destination) = nullptr;
    // Optional: the owner's own memory when it holds, byte for byte, what
    // `write` would give (empty when the owner is not there). A save reads
    // the section there, untouched while the save runs, instead of a copy.
    std::span<const std::uint8_t> (*view)(const SaveSectionRow& row) = nullptr;
    // Optional: storage of the owner's own form for a section of exactly
    // maxSize bytes, held in `section`; null when memory runs out. Rows
    // without it are staged as bytes.
    std::uint8_t* (*stage)(StagedSection& section) = nullptr;
    // What can be told of the staged section before its owner gets it (its
    // size and layout, for the land and the grid their contents), looking at
    // other staged sections where needed. Changes nothing; 1 to take it.
    // The size rule and the required flag are applied before it.
    int (*check)(const SaveSectionRow& row, const StagedSections& staged) = nullptr;
    // Hands a checked section to its owner; 0 when the owner refuses it or
    // is not there.
    int (*read)(const SaveSectionRow& row, StagedSection& section) = nullptr;
};

// The game's rows, index i at position i.
const std::array<SaveSectionRow, kSaveSectionCount>& SaveSectionRows();

// The row of an entry; null past the table.
const SaveSectionRow* FindSaveSectionRow(std::int64_t index);

// The largest size the entry may have in a file: its row's maxSize, or
// kVariableSectionLimit past the table.
std::uint64_t GetSectionMaxSize(std::int64_t index);

// A row's check with its size rule and required flag in front: 1 when the
// section staged at the row's index may go to its owner.
[[nodiscard]] int CheckStagedSection(const SaveSectionRow& row, const StagedSections& staged);

// 1 when every row's section passes CheckStagedSection; stops at the first
// that does not.
[[nodiscard]] int CheckStagedSections(std::span<const SaveSectionRow> rows, const StagedSections& staged);
