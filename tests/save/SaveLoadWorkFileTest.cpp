// The work file that carries a running game across a device reset, in the
// whole headless program.
#include "app/GameFixture.h"

#include "app/GameApp.h"
#include "save/SaveLoad.h"
#include "text/SaveLoadMessages.h"
#include "gfx/D3DDevice.h"
#include "platform/os/TextCodec.h"
#include "world/Land.h"
#include "world/WorldGrid.h"
#include "support/ThreadedSuites.h"

#include <algorithm>

KV_THREADED_SUITE(WorkFileTest);

namespace kvtest {
namespace {

namespace fs = std::filesystem;

// The sweep of stray ownership looks at level 2 and up.
constexpr int kCompanyBuildingLevel = 2;

class WorkFileTest : public TitleFixture {
protected:
    void SetUp() override {
        TitleFixture::SetUp();
        if (HasFatalFailure()) return;
        GameInfo.gameRunning = 1;
        GameInfo.gameName = "Reset Line";
        RunFrame(app_->gameState);
        ASSERT_EQ(app_->gameState->state, kStateGame);
    }
    static gpu::Device* Device() { return SingletonTable.d3dDevice->GetDevice(); }
    std::string Recovered() const { return tmp_.File("User/Data/RecoveredGame.kvd"); }
    // Runs the frame that tears the engine down for the reset.
    void TearDownForTheReset() {
        Device()->SetCondition(gpu::DeviceCondition::NeedsReset);
        RunFrame(app_->gameState);
        ASSERT_EQ(app_->gameState->state, kStateStartReloading);
    }
};

TEST_F(WorkFileTest, TheGameAndItsMapComeBackAfterAReset) {
    // An owned company building: the session start after the reset keeps
    // the owner of a cell that holds one (it clears stray ownership).
    CWorldGrid& grid = *SingletonTable.worldGrid;
    const int level = std::max<int>(SingletonTable.land->Cell(12, 34).groundLevel, kCompanyBuildingLevel);
    grid.CellAt(level, 12, 34)->category = CategoryCompanyBuildings;
    grid.cellFlags.SetOwned(12, 34);
    TearDownForTheReset();
    EXPECT_EQ(app_->gameState->gameSavedForReset, 1);
    ASSERT_TRUE(fs::exists(WorkFile()));
    EXPECT_EQ(fs::status(WorkFile()).permissions() & fs::perms::owner_write, fs::perms::none);

    ASSERT_TRUE(RunUntilState(app_->gameState, kStateGame));
    EXPECT_FALSE(fs::exists(WorkFile()));
    EXPECT_EQ(GameInfo.gameRunning, 1);
    ASSERT_NE(SingletonTable.worldGrid, nullptr);
    EXPECT_TRUE(SingletonTable.worldGrid->cellFlags.IsOwned(12, 34));
    EXPECT_EQ(SingletonTable.worldGrid->CellAt(level, 12, 34)->category, CategoryCompanyBuildings);
}

TEST_F(WorkFileTest, AWorkFileThatCannotBeReadIsKeptAndThePlayerTold) {
    TearDownForTheReset();
    ASSERT_TRUE(fs::exists(WorkFile()));
    // The file is damaged while the engine is rebuilt.
    fs::permissions(WorkFile(), fs::perms::owner_write, fs::perm_options::add);
    Bytes bytes = ReadFileBytes(WorkFile());
    bytes[0] ^= 0x5A;
    ASSERT_TRUE(WriteFile(WorkFile(), bytes));
    const int boxes = shell::MessageBoxCount();

    ASSERT_TRUE(RunUntilState(app_->gameState, kStateTitle));
    EXPECT_EQ(GameInfo.gameRunning, 0);
    EXPECT_FALSE(fs::exists(WorkFile()));
    ASSERT_TRUE(fs::exists(Recovered()));
    EXPECT_TRUE(ReadFileBytes(Recovered()) == bytes);
    ASSERT_EQ(shell::MessageBoxCount(), boxes + 1);
    const shell::MessageBoxRecord box = shell::LastMessageBox();
    EXPECT_NE(box.request.text.find("RecoveredGame.kvd"), std::string::npos);
    EXPECT_EQ(box.request.type, unsigned(shell::kMessageBoxOk | shell::kMessageBoxIconExclamation));
}

} // namespace
} // namespace kvtest
