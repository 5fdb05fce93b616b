// Fuzzes the saved-game reader over all sections, through the file path the
// game uses (ReadFile on a scratch file).
//
// Input: one mode byte, then
//   even mode: the bytes are the file as they are;
//   odd mode:  patches to a valid saved game made once at start-up, 5 bytes
//              each (a 3-byte little-endian offset into the file, scaled
//              over its length, and the new byte); with bit 1 of the mode
//              the byte sums are filled in again afterwards, so the patch
//              reaches the sections instead of the sum check; with bit 2
//              the first patch's offset instead cuts the file there.
// A file the reader refuses must leave the running game as it was. The
// check compares the whole game (a dozen megabytes) before and after the
// read, which costs several times a read; it runs for the first
// kCheckEvery inputs of a run (a finding reproduces on its own, and every
// seed of the corpus is checked when the seeds run as a test), then for one
// input in kCheckEvery. A fault of the reader shows on every input of its
// kind, and inputs of a kind come many times over in a run, so the check
// still meets it; the other inputs are read once, with nothing copied or
// compared.
#include "FuzzScratchFile.h"

#include "core/BlockDataFile.h"
#include "core/ChangeStamp.h"
#include "core/GameInfo.h"
#include "save/SaveLoad.h"
#include "core/SingletonTable.h"
#include "transport/PointsSchedule.h"
#include "transport/StationList.h"
#include "transport/StationTimetable.h"
#include "world/Land.h"
#include "world/StructureTable.h"
#include "world/WorldGrid.h"
#include "ui/WindowClassTable.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <vector>

namespace {

struct World {
    CStructureTable types;
    CLand land;
    CWorldGrid grid;
    CPointsSchedule points;
    CStationList stations;
    CStationTimetable timetables;
    CSaveLoad saveLoad;
    SaveLoadHolder holder;
    ScratchFile scratch;
    std::vector<std::uint8_t> validSave;

    World() {
        types.SetTextureLoader([](const std::string&, gpux::ImageInfo&) { return gpu::TexturePtr(); });
        types.Load();
        land.Init();
        SingletonTable.structureTable = &types;
        SingletonTable.land = &land;
        SingletonTable.worldGrid = &grid;
        points.Init();
        stations.Init();
        timetables.InitAll();
        SingletonTable.pointsSchedule = &points;
        SingletonTable.stationList = &stations;
        SingletonTable.stationTimetable = &timetables;
        // Files come one after another: the staging memory is reused, and
        // the sections a patch left alone are not decompressed again.
        saveLoad.KeepStagingMemory(true);
        holder.saveLoad = &saveLoad;
        SingletonTable.saveLoad = &holder;
        GameInfo.gameName = "fuzz";
        std::string temp;
        if (!MakeSaveTempName(scratch.path(), temp) || !saveLoad.WriteFile(temp)) std::abort();
        std::ifstream in(temp, std::ios::binary);
        validSave.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A file already gone needs no removing.
        (void)os::RemoveFile(temp);
    }
};

World& TheWorld() {
    static World* world = new World();
    return *world;
}

constexpr unsigned kCheckEvery = 16;

// The sections whose owners are compared where they keep them rather than
// written out: the land (9), the grid's cells (10), the points schedule (14)
// and the station timetables (16). They make up nearly all of the game's
// state, and their writers copy their arrays as they are, so comparing the
// arrays compares the sections; it spares writing megabytes into zeroed
// buffers twice over for every comparison.
constexpr int kLandSection = 9;
constexpr int kGridSection = 10;
constexpr int kPointsSection = 14;
constexpr int kTimetableSection = 16;

bool ComparedInPlace(int section) {
    return section == kLandSection || section == kGridSection || section == kPointsSection ||
        section == kTimetableSection;
}

// The bytes of an owner's array as they lie in memory; empty when the owner
// has no array.
template<typename T>
std::span<const std::uint8_t> BytesOf(const T* first, std::size_t size) {
    return first ? std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(first), size)
                 : std::span<const std::uint8_t>();
}

constexpr std::size_t kInPlaceArrays = 5;

// The arrays compared in place, in a fixed order.
std::array<std::span<const std::uint8_t>, kInPlaceArrays> InPlaceArrays(const World& world) {
    return {BytesOf(world.land.heights.data(), world.land.heights.size()),
        BytesOf(world.land.cells.data(), world.land.cells.size() * sizeof(LandCell)),
        BytesOf(world.grid.Cells().data(), world.grid.Cells().size_bytes()),
        BytesOf(world.points.Record(0), kPointsSectionSize),
        BytesOf(world.timetables.Record(0), kTimetableSectionSize)};
}

// The owners' change stamps of the same arrays, where the owner keeps one
// (the land's arrays are written directly: none).
std::array<ChangeStamp, kInPlaceArrays> InPlaceStamps(const World& world) {
    return {ChangeStamp{}, ChangeStamp{}, world.grid.Stamp(), world.points.Stamp(), world.timetables.Stamp()};
}

// The game's state: every other section as its owner writes it, and copies
// of the arrays compared in place. The buffers are reused: the state runs to
// megabytes, and fresh ones per input cost more than the read.
struct Snapshot {
    std::array<std::vector<std::uint8_t>, kSaveSectionCount> sections;
    std::array<std::vector<std::uint8_t>, kInPlaceArrays> arrays;
    // The owner's stamp when its array was copied: while it stands, the copy
    // is not made again. (Were an owner to change its array without moving
    // its stamp, the copy kept would differ from the array, and the next
    // refused read's comparison would stop the run: the stamp's fault, since
    // the reader trusts it too.)
    std::array<ChangeStamp, kInPlaceArrays> stamps;
};

void WriteSectionInto(int i, std::vector<std::uint8_t>& section) {
    std::uint64_t size = 0;
    if (!CSaveLoad::GetSectionSize(i, size)) {
        section.clear();
        return;
    }
    section.assign(size, 0);
    // A section its owner cannot write is left empty, so that the two
    // snapshots still differ when only one of them could be written.
    if (!CSaveLoad::WriteSection(i, section)) section.clear();
}

void Take(const World& world, Snapshot& out) {
    for (int i = 0; i < kSaveSectionCount; ++i)
        if (!ComparedInPlace(i)) WriteSectionInto(i, out.sections[std::size_t(i)]);
    const auto arrays = InPlaceArrays(world);
    const auto stamps = InPlaceStamps(world);
    // memcpy rather than the vector's assign, which moves bytes with
    // memmove: the address sanitizer's memmove goes a byte at a time.
    for (std::size_t k = 0; k < arrays.size(); ++k) {
        if (stamps[k].owner != 0 && stamps[k] == out.stamps[k] && out.arrays[k].size() == arrays[k].size()) continue;
        out.arrays[k].resize(arrays[k].size());
        if (!arrays[k].empty()) std::memcpy(out.arrays[k].data(), arrays[k].data(), arrays[k].size());
        out.stamps[k] = stamps[k];
    }
}

bool Unchanged(const World& world, const Snapshot& before) {
    static std::vector<std::uint8_t> section;
    for (int i = 0; i < kSaveSectionCount; ++i) {
        if (ComparedInPlace(i)) continue;
        WriteSectionInto(i, section);
        if (section != before.sections[std::size_t(i)]) return false;
    }
    const auto arrays = InPlaceArrays(world);
    for (std::size_t k = 0; k < arrays.size(); ++k)
        if (arrays[k].size() != before.arrays[k].size() ||
            std::memcmp(arrays[k].data(), before.arrays[k].data(), arrays[k].size()) != 0)
            return false;
    return true;
}

void Reseal(std::vector<std::uint8_t>& file) {
    BlockFileDirectory directory;
    if (!ReadBlockFileDirectory(file, directory)) return;
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < directory.entryCount; ++i) {
        BlockFileEntry entry;
        std::uint64_t sum = 0;
        if (!ReadBlockFileEntry(file, i, entry) || !ComputeBlockFileEntrySum(i, file, sum)) return;
        entry.sum = sum;
        // The entry and the directory were just read from this file, so they fit.
        (void)WriteBlockFileEntry(file, i, entry);
        total += sum;
    }
    directory.total = total;
    (void)WriteBlockFileDirectory(file, directory);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The window families a window layer would hold.
    static const WindowFamiliesHandle families = MakeWindowFamilies();
    World& world = TheWorld();
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    static std::vector<std::uint8_t> file;
    if (mode % 2 == 0) {
        file.assign(data + 1, data + size);
    } else {
        file = world.validSave;
        for (std::size_t at = 1; at + 5 <= size; at += 5) {
            const std::uint64_t raw =
                std::uint64_t(data[at]) | std::uint64_t(data[at + 1]) << 8 | std::uint64_t(data[at + 2]) << 16;
            file[std::size_t(raw * file.size() >> 24)] = data[at + 4];
        }
        if (mode & 4 && size >= 4) {
            const std::uint64_t raw =
                std::uint64_t(data[1]) | std::uint64_t(data[2]) << 8 | std::uint64_t(data[3]) << 16;
            file.resize(std::size_t(raw * file.size() >> 24));
        }
        if (mode & 2) Reseal(file);
    }
    if (!world.scratch.Write(file.data(), file.size())) return 0;
    GameInfo.gameRunning = 1;
    // The state before the read is taken for a checked input, and kept while
    // reads are refused without effect; a read that was taken or that ended
    // the session changes the world, and it is taken again.
    static Snapshot before;
    static bool beforeValid = false;
    static unsigned inputs = 0;
    const bool checked = inputs < kCheckEvery || inputs % kCheckEvery == 0;
    ++inputs;
    if (checked && !beforeValid) {
        Take(world, before);
        beforeValid = true;
    }
    const int loaded = world.saveLoad.ReadFile(world.scratch.path(), 1);
    if (loaded || GameInfo.gameRunning != 1) {
        beforeValid = false;
        return 0;
    }
    // A refusal before the owners took their sections changes nothing; one
    // after them ends the session.
    if (checked && !Unchanged(world, before)) std::abort();
    return 0;
}
