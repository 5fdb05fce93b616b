// The new-game list: which files it offers, their names, and the sliding
// page of thumbnails.
#include "NewGameInfoFile.h"
#include "SaveLoadTestSupport.h"

#include "core/GamePaths.h"
#include "core/InstalledGame.h"
#include "ui/NewGameList.h"
#include "gfx/GfxTestSupport.h"
#include "platform/os/Path.h"
#include "support/ThreadedSuites.h"

#include <cstring>
#include <optional>

KV_THREADED_SUITE(NewGameListTest);
KV_THREADED_SUITE(NewGameListWriter);

namespace kvtest {
namespace {

namespace fs = std::filesystem;

// Each test works on its own temporary game folder. The folder tmp_ is declared first, so it is
// destroyed last and the files stay in place while the other members go.
class NewGameListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder has to exist before the installed game is set up on its root, and Put writes
        // straight into it.
        fs::create_directories(tmp_.File("Data/NEWGAME"));
        installed_.emplace(tmp_.path());
    }
    // The installed game ends here, while the device and the temporary folder are still alive.
    void TearDown() override { installed_.reset(); }
    // A failed ASSERT here leaves only this helper, not the test that called it. A caller that
    // must stop as well wraps the call in ASSERT_NO_FATAL_FAILURE.
    void Put(const std::string& name, const Bytes& bytes) {
        ASSERT_TRUE(WriteFile(tmp_.File("Data/NEWGAME/" + name), bytes));
    }
    // Seven new games g1 to g7, with a saved game and a file of another kind
    // sorted in between.
    void PutSevenAndTwoOthers() {
        // File gN carries scenario N and the name "Game N", so the entry at index i can be checked
        // against i + 1.
        for (int i = 1; i <= 7; ++i)
            Put("g" + std::to_string(i) + ".kvd", MakeInfoFile({i, 1, "Game " + std::to_string(i), "City", ""}));
        // Flag 0 marks a saved game. The name sorts between g3.kvd and g4.kvd, so an entry wrongly
        // taken would shift the ones after it.
        Put("g3b.kvd", MakeInfoFile({9, 0, "A saved game", "", ""}));
        // These 200 equal bytes do not form a block data file, and the name falls between g5.kvd
        // and g6.kvd.
        Put("g5b.kvd", Bytes(200, 0x41));
    }
    // Indexes of the entries that hold a thumbnail, in ascending order, ready to compare with
    // Range(pageFirst, pageEnd).
    static std::vector<int> WithThumbnail(const CFileListBase& list) {
        std::vector<int> out;
        for (int i = 0; i < list.GetEntryCount(); ++i)
            if (list.GetEntry(i).thumbnail) out.push_back(i);
        return out;
    }
    // The numbers from first up to but not including end, the same half-open form as the list's
    // page.
    static std::vector<int> Range(int first, int end) {
        std::vector<int> out;
        for (int i = first; i < end; ++i) out.push_back(i);
        return out;
    }

    TempFolder tmp_{"newgame"};
    std::optional<InstalledGame> installed_;
    gfxtest::EngineDevice device_;
};

TEST_F(NewGameListTest, OffersOnlyNewGamesAndPagesTheirThumbnails) {
    PutSevenAndTwoOthers();
    CNewGameList list;
    ASSERT_EQ(list.Scan(4), 1);
    EXPECT_EQ(list.scanned, 1);
    ASSERT_EQ(list.GetEntryCount(), 7);
    for (int i = 0; i < 7; ++i) {
        const FileListEntry& e = list.GetEntry(i);
        // Ids run on without gaps: the two skipped files use up no number.
        EXPECT_EQ(e.id, i);
        EXPECT_EQ(*e.fileName, "g" + std::to_string(i + 1) + ".kvd");
        EXPECT_EQ(e.scenarioNumber, i + 1);
        EXPECT_EQ(e.newGameFlag, 1);
        EXPECT_EQ(*e.gameName, "Game " + std::to_string(i + 1));
        EXPECT_EQ(*e.cityName, "City");
    }
    EXPECT_EQ(list.pageFirst, 0);
    EXPECT_EQ(list.pageEnd, 4);
    EXPECT_EQ(list.pageSize, 4);
    EXPECT_EQ(WithThumbnail(list), Range(0, 4));

    // Index 6 lies past the page [0, 4), so the page moves just far enough to make it the last
    // one: the end becomes 7 and the first 7 - 4 = 3. Entries 0 to 2 give up their thumbnails.
    EXPECT_EQ(list.Refresh(6, true).id, 6);
    EXPECT_EQ(list.pageFirst, 3);
    EXPECT_EQ(list.pageEnd, 7);
    EXPECT_EQ(WithThumbnail(list), Range(3, 7));

    // Going back, the wanted entry becomes the first of the page: 1 lies before 3, so the page is
    // [1, 5).
    EXPECT_EQ(list.Refresh(1, true).id, 1);
    EXPECT_EQ(list.pageFirst, 1);
    EXPECT_EQ(list.pageEnd, 5);
    EXPECT_EQ(WithThumbnail(list), Range(1, 5));

    // Without slide, or inside the page, nothing moves.
    list.Refresh(6, false);
    list.Refresh(3, true);
    EXPECT_EQ(list.pageFirst, 1);
    EXPECT_EQ(list.pageEnd, 5);
    // Index 7 equals the count and names no entry. What comes back then is an entry with id -1.
    EXPECT_EQ(list.Refresh(7, true).id, -1);
}

TEST_F(NewGameListTest, AMissingFolderLeavesNoEntries) {
    PutSevenAndTwoOthers();
    CNewGameList list;
    ASSERT_EQ(list.Scan(4), 1);
    ASSERT_EQ(list.GetEntryCount(), 7);
    fs::remove_all(tmp_.File("Data/NEWGAME"));
    // A scan of a folder that is gone still succeeds. It must drop the seven entries of the scan
    // before and set the page bounds to -1, not to 0.
    ASSERT_EQ(list.Scan(4), 1);
    EXPECT_EQ(list.GetEntryCount(), 0);
    EXPECT_EQ(list.pageSize, 0);
    EXPECT_EQ(list.pageFirst, -1);
    EXPECT_EQ(list.pageEnd, -1);
    EXPECT_EQ(list.scanned, 1);
    // A page of no entries is refused, unlike an empty folder.
    EXPECT_EQ(list.Scan(0), 0);
}

TEST_F(NewGameListTest, SelectChecksTheFileIsStillThere) {
    Put("a.kvd", MakeInfoFile({1, 1, "A", "", ""}));
    CNewGameList list;
    ASSERT_EQ(list.Scan(2), 1);
    EXPECT_EQ(list.Select(0), 1);
    // With one file in the folder, index 1 is already out of range.
    EXPECT_EQ(list.Select(1), 0);
    EXPECT_EQ(list.GetEntry(0).GetPath(), tmp_.File("Data/NEWGAME/a.kvd"));
    fs::remove(tmp_.File("Data/NEWGAME/a.kvd"));
    // There was no new scan, so the entry is still in the list. Select has to look at the disk to
    // answer 0.
    EXPECT_EQ(list.Select(0), 0);
}

TEST_F(NewGameListTest, EntriesShareEqualTexts) {
    Put("a.kvd", MakeInfoFile({1, 1, "Same", "Same", ""}));
    Put("b.kvd", MakeInfoFile({2, 1, "Same", "Other", ""}));
    CNewGameList list;
    ASSERT_EQ(list.Scan(2), 1);
    ASSERT_EQ(list.GetEntryCount(), 2);
    // The pointers are compared, not the characters: equal texts are one string object, across
    // entries and also across the game and city name of one entry.
    EXPECT_EQ(list.GetEntry(0).gameName.get(), list.GetEntry(1).gameName.get());
    EXPECT_EQ(list.GetEntry(0).gameName.get(), list.GetEntry(0).cityName.get());
    EXPECT_EQ(list.GetEntry(0).folder.get(), list.GetEntry(1).folder.get());
}

// What is wrong with each damaged file of the folder, read whole: the words
// that follow its name in the log. A sound file has nothing said about it.
TEST_F(NewGameListTest, EachDamagedFileIsToldWhatIsWrong) {
    const Bytes sound = MakeInfoFile({1, 1, "Sound", "", ""});
    ASSERT_FALSE(sound.empty());
    BlockFileHeader header;
    ASSERT_TRUE(ReadBlockFileHeader(sound, header));
    Bytes flipped = sound;
    // Flipping one bit keeps the file's size and layout, so nothing but the part's check sum can
    // tell.
    flipped.at(header.dataOffset) ^= 0x10; // inside the one entry's stored bytes
    // The user header alone takes over 65,740 bytes, so the cut falls in the middle of it.
    const Bytes half(sound.begin(), sound.begin() + std::ptrdiff_t(sound.size() / 2));
    Bytes wrongTotal = sound;
    BlockFileDirectory directory;
    ASSERT_TRUE(ReadBlockFileDirectory(wrongTotal, directory));
    // The entry and its own check sum stay as they were. Only the total disagrees, which gives a
    // different message from the flipped bit.
    directory.total += 1;
    ASSERT_TRUE(WriteBlockFileDirectory(wrongTotal, directory));
    struct Case {
        const char* name;
        // A missing file and a file of zero bytes are separate cases with separate messages, so an
        // empty Bytes cannot stand for both.
        std::optional<Bytes> bytes; // none: not there
        std::string fault;
    };
    const Case cases[] = {
        {"sound.kvd", sound, ""},
        {"saved.kvd", MakeInfoFile({9, 0, "A saved game", "", ""}), ""}, // sound: the list tells it apart
        {"missing.kvd", std::nullopt, "not found"},
        {"empty.kvd", Bytes{}, "is empty"},
        {"half.kvd", half, "is damaged: it is cut short or its layout is broken"},
        {"other.kvd", Bytes(200, 0x41), "is damaged: it is not a game file"},
        {"flipped.kvd", flipped, "is damaged: its part 0 does not match its check sum"},
        {"total.kvd", wrongTotal, "is damaged: its check sums do not add up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bytes) {
            // Without this wrapper a failed write would go on to compare the fault of a file that
            // is not there.
            ASSERT_NO_FATAL_FAILURE(Put(c.name, *c.bytes));
        }
        EXPECT_EQ(NewGameFileFault(tmp_.File(std::string("Data/NEWGAME/") + c.name)), c.fault);
    }
    // A folder can bear a name that ends like a game file's; existing is not enough to pass.
    fs::create_directories(tmp_.File("Data/NEWGAME/folder.kvd"));
    EXPECT_EQ(NewGameFileFault(tmp_.File("Data/NEWGAME/folder.kvd")), "is not a regular file");
    // The list still offers what it offered: the sound new game, and the
    // flipped one, whose game information is sound (opening it is refused).
    CNewGameList list;
    // Altering an entry byte or the directory's total leaves the new-game information alone, so
    // flipped.kvd and total.kvd carry the same information as sound.kvd.
    ASSERT_EQ(list.Scan(8), 1);
    ASSERT_EQ(list.GetEntryCount(), 3);
}

// A file the game's own writer made with the new-game flag is listed.
TEST(NewGameListWriter, AGameSavedAsNewGameIsReadBack) {
    // SaveWorld is a test fixture, used here as a plain object inside a test of another suite. The
    // empty TestBody makes it a class that can be instantiated, and the using lines open up the
    // methods the test calls by hand.
    class World : public SaveWorld {
        void TestBody() override {}

    public:
        using SaveWorld::Save;
        using SaveWorld::SetUp;
        using SaveWorld::TearDown;
    } world;
    world.SetUp();
    // Set after SetUp and before Save, so that the writer finds these values in the running game.
    GameInfo.newGameFlag = 1;
    GameInfo.scenarioNumber = 3;
    GameInfo.gameName = "新しい町";
    const std::string path = world.Save("new.kvd");
    // The game world is taken down before the file is read, so the values below come from the
    // file. The object itself lives until the test ends.
    world.TearDown();

    CNewGameList probe;
    FileListEntry entry;
    const std::string folder(os::FolderPart(path));
    // ReadEntry is called directly, without a scan, and takes the folder and the file name apart.
    ASSERT_EQ(probe.ReadEntry(entry, folder, std::string(os::FileNamePart(path)), 0, false), 1);
    EXPECT_EQ(entry.scenarioNumber, 3);
    EXPECT_EQ(*entry.gameName, "新しい町");
}

} // namespace
} // namespace kvtest
