#pragma once
// A running world small enough for the saved-game tests: the structure
// table (no textures), the land, the world grid, the points schedule, the
// stations and their timetables in the singleton table,
// the controller in its holder, a temporary folder, a headless main window
// and a scene suspender so that the controller's boxes can be shown. Every
// process-wide value the tests touch is put back.
#include "TestSupport.h"

#include "core/BlockDataFile.h"
#include "core/GameInfo.h"
#include "text/MessageBuffers.h"
#include "save/SaveLoad.h"
#include "text/SaveLoadMessages.h"
#include "save/SaveInfo.h"
#include "core/SingletonTable.h"
#include "platform/os/TextCodec.h"
#include "platform/shell/FileDialog.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/Window.h"
#include "ui/WindowTable.h"
#include "transport/PointsSchedule.h"
#include "transport/StationList.h"
#include "transport/StationTimetable.h"
#include "world/Land.h"
#include "world/StructureTable.h"
#include "world/WorldGrid.h"
#include "support/Bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace kvtest {

class AlwaysSuspend final : public ISceneSuspender {
public:
    bool Suspend() override { return true; }
    void Resume() override {}
};

// Every section of the running game as its owner writes it. A snapshot that
// goes hands its sections' memory to a small pool and the next snapshot takes
// it again: a game's sections are megabytes, and fresh pages for them each
// time were most of what a snapshot cost.
class GameSnapshot {
public:
    GameSnapshot() = default;
    GameSnapshot(const GameSnapshot&) = default;
    GameSnapshot(GameSnapshot&&) noexcept = default;
    GameSnapshot& operator=(const GameSnapshot&) = default;
    GameSnapshot& operator=(GameSnapshot&& other) noexcept {
        if (this != &other) {
            Release();
            sections_ = std::move(other.sections_);
        }
        return *this;
    }
    ~GameSnapshot() { Release(); }

    Bytes& operator[](std::size_t i) { return sections_[i]; }
    const Bytes& operator[](std::size_t i) const { return sections_[i]; }
    friend bool operator==(const GameSnapshot& a, const GameSnapshot& b) { return a.sections_ == b.sections_; }

    // Section i as zeroed bytes of the size, in pooled memory where some is
    // free.
    static Bytes Zeroed(std::size_t i, std::uint64_t size) {
        Bytes out;
        {
            const std::lock_guard<std::mutex> lock(PoolMutex());
            std::vector<Bytes>& free = Pool()[i];
            if (!free.empty()) {
                out = std::move(free.back());
                free.pop_back();
            }
        }
        out.assign(size, 0);
        return out;
    }

private:
    static constexpr std::size_t kPooledPerSection = 4;

    static std::array<std::vector<Bytes>, kSaveSectionCount>& Pool() {
        static std::array<std::vector<Bytes>, kSaveSectionCount> pool;
        return pool;
    }
    static std::mutex& PoolMutex() {
        static std::mutex mutex;
        return mutex;
    }
    void Release() {
        const std::lock_guard<std::mutex> lock(PoolMutex());
        for (std::size_t i = 0; i < sections_.size(); ++i) {
            if (sections_[i].capacity() == 0 || Pool()[i].size() >= kPooledPerSection) continue;
            Pool()[i].push_back(std::move(sections_[i]));
            sections_[i] = Bytes();
        }
    }

    std::array<Bytes, kSaveSectionCount> sections_;
};

inline GameSnapshot SnapshotGame() {
    GameSnapshot out;
    for (int i = 0; i < kSaveSectionCount; ++i) {
        std::uint64_t size = 0;
        if (!CSaveLoad::GetSectionSize(i, size)) continue;
        out[std::size_t(i)] = GameSnapshot::Zeroed(std::size_t(i), size);
        if (!CSaveLoad::WriteSection(i, out[std::size_t(i)])) out[std::size_t(i)].clear();
    }
    return out;
}

// Message n of the table formatted with the arguments, as the controller
// leaves it in its buffer.
inline std::string ExpectedMessage(int n, std::initializer_list<os::MessageArg> args) {
    MessageBuffers m;
    const std::string pattern = os::Utf16ToUtf8(GetSaveLoadMessage(n));
    const char* text = m.FormatMessageText(pattern.c_str(), args);
    return text ? text : "";
}

inline std::string TableText(int n) { return os::Utf16ToUtf8(GetSaveLoadMessage(n)); }

class SaveWorld : public ::testing::Test {
protected:
    void SetUp() override {
        types_->SetTextureLoader([](const std::string&, gpux::ImageInfo&) { return gpu::TexturePtr(); });
        ASSERT_EQ(types_->Load(), 1);
        land_->Init();
        SingletonTable.structureTable = types_.get();
        SingletonTable.land = land_.get();
        SingletonTable.worldGrid = grid_.get();
        points_->Init();
        stations_->Init();
        timetables_->InitAll();
        SingletonTable.pointsSchedule = points_.get();
        SingletonTable.stationList = stations_.get();
        SingletonTable.stationTimetable = timetables_.get();
        holder_.saveLoad = saveLoad_.get();
        SingletonTable.saveLoad = &holder_;
        saveLoad_->settingsFolder = tmp_.path();
        previousSuspender_ = SetMessageSceneSuspender(&suspender_);
        shell::ClearMessageBoxAnswers();
        shell::ClearFileDialogAnswers();
        SetSaveWriteFaults({});
        GameInfo = GameInfoRecord{};
        // The windows' control ranges as a running layer has them: a loaded
        // window block gets them again, whatever the file holds.
        FindAllWindowControlRanges();
    }
    void TearDown() override {
        SetSaveWriteFaults({});
        shell::ClearMessageBoxAnswers();
        shell::ClearFileDialogAnswers();
        SetMessageSceneSuspender(previousSuspender_);
        SingletonTable.saveLoad = nullptr;
        SingletonTable.stationTimetable = nullptr;
        SingletonTable.stationList = nullptr;
        SingletonTable.pointsSchedule = nullptr;
        SingletonTable.worldGrid = nullptr;
        SingletonTable.land = nullptr;
        SingletonTable.structureTable = nullptr;
        land_->Destroy();
        GameInfo = GameInfoRecord{};
    }

    // Changes the running game in the sections whose owners exist: a hill
    // on the land, noise in the cell flags, a station, a points record and
    // departures.
    void ShapeGame(unsigned seed) {
        stations_->Init();
        StationRecord& station = stations_->Records[seed % kStationRecords];
        station.Flags = kStationInUse;
        station.Kind = std::int32_t(seed % 4);
        station.LineCount = std::int32_t(1 + seed % 5);
        station.AnchorX = std::int32_t(seed * 7 % 256);
        station.AnchorY = std::int32_t(seed * 13 % 256);
        station.AnchorLevel = std::int32_t(seed % 16);
        station.Data.PlatformLength = seed % 2 ? kShortPlatform : kLongPlatform;
        station.Data.BoardedToday = std::int32_t(seed);
        points_->Init();
        EXPECT_EQ(points_->AddRecord(int(seed % 256), int(seed * 3 % 256), int(seed % 16), 64), 1);
        CPointsSchedule::SetMinuteBits(int(seed % 60), 6, int(seed % 60), *points_->Record(0), 30);
        timetables_->InitAll();
        CStationTimetable::SetDepartures(
            int(seed % 24), 10, 1, *timetables_->Record(int(seed % 100)), int(seed % 60), 5);
        std::mt19937 random(seed);
        for (int y = 0; y <= 256; ++y)
            for (int x = 0; x <= 256; ++x)
                land_->heights[std::size_t(y) * 257 + std::size_t(x)] = std::uint8_t(8 + (x / 16 + y / 32 + seed) % 12);
        land_->RepairSlopes(0, 0, 256, 256);
        land_->RebuildCells();
        auto flags = grid_->cellFlags.Bytes();
        for (int i = 0; i < 2000; ++i) flags[random() % flags.size()] = std::uint8_t(random() & 1);
    }

    // The running game (its owned sections) saved as a file at the path.
    std::string Save(const std::string& name) {
        const std::string path = tmp_.File(name);
        std::filesystem::remove(path);
        EXPECT_EQ(saveLoad_->WriteFile(path), 1);
        return path;
    }

    // The running game saved as a file at the path, as Save does. A suite
    // keeps each game it saves this way with the file's bytes, and a later
    // save of a game equal to a kept one, in every section and in the
    // save's info, copies its bytes: where they are first made, a second
    // save of the same game must give the same bytes, so the copy is what
    // the save would write.
    std::string SaveKept(const std::string& name) {
        KeptSave now{SnapshotGame(), Bytes(GetSaveInfoBlockSize(), 0), {}};
        EXPECT_EQ(FillSaveInfoBlock(now.info, false), 1);
        const std::string path = tmp_.File(name);
        for (const KeptSave& kept : KeptSaves())
            if (kept.info == now.info && kept.game == now.game) {
                std::filesystem::remove(path);
                EXPECT_TRUE(WriteFile(path, kept.file));
                return path;
            }
        now.file = ReadFileBytes(Save(name));
        const std::string again = Save(name + ".again");
        EXPECT_TRUE(ReadFileBytes(again) == now.file) << "the same game saved twice gives other bytes";
        std::filesystem::remove(again);
        KeptSaves().push_back(std::move(now));
        return path;
    }

    static void TearDownTestSuite() { KeptSaves().clear(); }

    std::string HeldMessage() const {
        const char* text = saveLoad_->GetMessages().GetText();
        return text ? text : "";
    }

    std::unique_ptr<shell::Window> MakeWindow() {
        return shell::CreateMainWindow("Kelvoria", 0, shell::Rect{0, 0, 320, 240});
    }

    struct KeptSave {
        GameSnapshot game;
        Bytes info;
        Bytes file;
    };
    static std::vector<KeptSave>& KeptSaves() {
        static std::vector<KeptSave> saves;
        return saves;
    }

    TempFolder tmp_{"save"};
    std::unique_ptr<CStructureTable> types_ = std::make_unique<CStructureTable>();
    std::unique_ptr<CLand> land_ = std::make_unique<CLand>();
    std::unique_ptr<CWorldGrid> grid_ = std::make_unique<CWorldGrid>();
    std::unique_ptr<CPointsSchedule> points_ = std::make_unique<CPointsSchedule>();
    std::unique_ptr<CStationList> stations_ = std::make_unique<CStationList>();
    std::unique_ptr<CStationTimetable> timetables_ = std::make_unique<CStationTimetable>();
    std::unique_ptr<CSaveLoad> saveLoad_ = std::make_unique<CSaveLoad>();
    SaveLoadHolder holder_;
    AlwaysSuspend suspender_;
    ISceneSuspender* previousSuspender_ = nullptr;
};

// Field access on a file's bytes.
inline std::uint32_t U32(const Bytes& b, std::size_t at) {
    return std::uint32_t(b.at(at)) | std::uint32_t(b.at(at + 1)) << 8 | std::uint32_t(b.at(at + 2)) << 16 |
        std::uint32_t(b.at(at + 3)) << 24;
}
inline std::uint16_t U16(const Bytes& b, std::size_t at) { return std::uint16_t(b.at(at) | b.at(at + 1) << 8); }
using kvtest::PutU32;
inline void PutU64(Bytes& b, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) b.at(at + std::size_t(i)) = std::uint8_t(v >> (8 * i));
}

// Builds a block data file from a saved one with other entries: the user
// header is kept, the entries are given as (size, stored size, stored
// bytes), the sums are filled in and both flags set.
struct RawEntry {
    std::uint64_t size = 0;
    std::uint64_t storedSize = 0;
    Bytes stored;
};

inline std::vector<RawEntry> EntriesOf(const Bytes& file) {
    std::vector<RawEntry> out;
    BlockFileDirectory directory;
    if (!ReadBlockFileDirectory(file, directory)) return out;
    for (std::uint32_t i = 0; i < directory.entryCount; ++i) {
        BlockFileEntry entry;
        std::span<const std::uint8_t> bytes;
        if (!ReadBlockFileEntry(file, i, entry) || !GetBlockFileEntryBytes(file, i, bytes)) return {};
        out.push_back({entry.size, entry.storedSize, Bytes(bytes.begin(), bytes.end())});
    }
    return out;
}

inline Bytes ComposeFile(const Bytes& saved, const std::vector<RawEntry>& entries) {
    BlockFileHeader header;
    if (!ReadBlockFileHeader(saved, header)) return {};
    BlockFileImage image;
    if (!CreateBlockFileImage(image, std::uint32_t(entries.size()), header.userHeaderSize)) return {};
    std::copy_n(saved.begin() + 32, header.userHeaderSize, image.begin() + 32);
    BlockFileHeader newHeader;
    if (!ReadBlockFileHeader(image, newHeader)) return {};
    Bytes file = image;
    std::uint64_t position = 0, total = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RawEntry& e = entries[i];
        BlockFileEntry entry{e.size, e.storedSize, position, ComputeByteSum(e.stored)};
        if (!WriteBlockFileEntry(file, std::uint32_t(i), entry)) return {};
        file.resize(newHeader.dataOffset + position, 0);
        file.insert(file.end(), e.stored.begin(), e.stored.end());
        position = BlockFileAlign8(position + e.stored.size());
        total += entry.sum;
    }
    file.resize(newHeader.dataOffset + position, 0);
    newHeader.totalSize = file.size();
    if (!WriteBlockFileHeader(file, newHeader)) return {};
    BlockFileDirectory directory;
    if (!ReadBlockFileDirectory(file, directory)) return {};
    directory.flags = kBlockFileHasSums | kBlockFileCompressed;
    directory.total = total;
    if (!WriteBlockFileDirectory(file, directory)) return {};
    return file;
}

} // namespace kvtest
