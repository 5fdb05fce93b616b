// A game without its main vehicle catalogue builds no world: start-up shows
// the world-failure message (string 152) and the program closes in order,
// ending with the start failure's exit code.
#include "app/GameFixture.h"

#include "app/EngineLifecycle.h"
#include "core/SingletonTable.h"
#include "platform/shell/MessageBox.h"
#include "transport/VehicleCatalog.h"
#include "support/ThreadedSuites.h"

#include <algorithm>

#include <filesystem>

KV_THREADED_SUITE(CatalogueStartTest);

namespace {

class CatalogueStartTest : public kvtest::GameAppFixture {};

TEST_F(CatalogueStartTest, WithoutTheMainCatalogueTheProgramSaysSoAndCloses) {
    std::filesystem::remove(tmp_.File("Train/TrainData.dat"));
    const int before = shell::MessageBoxCount();
    ASSERT_EQ(app_->InitInstance(), 1);
    EXPECT_EQ(app_->Run(200, nullptr), kExitStartFailed); // an orderly close that says the start failed
    EXPECT_LT(app_->framesRun, 200);                      // before its frames ran out
    EXPECT_EQ(LastCreateWorldResult(), 0);
    ASSERT_EQ(shell::MessageBoxCount(), before + 1);
    EXPECT_EQ(shell::LastMessageBox().request.text, "Kelvoria: no world");
    EXPECT_EQ(shell::LastMessageBox().request.caption, "Kelvoria起動エラー");
    const auto slots = SingletonSlots();
    EXPECT_TRUE(std::all_of(slots.begin(), slots.end(), [](const void* p) { return p == nullptr; }));
}

TEST_F(CatalogueStartTest, WithItsCatalogueTheWorldHoldsIt) {
    ASSERT_EQ(app_->InitInstance(), 1);
    ASSERT_TRUE(RunUntilState(app_->gameState, kStateTitle));
    ASSERT_NE(SingletonTable.vehicleCatalog, nullptr);
    EXPECT_EQ(SingletonTable.vehicleCatalog->GetRecordList().size(), 3u);
    EXPECT_EQ(SingletonTable.vehicleCatalog->IsOrdinaryKind(1), 0);
    (void)app_->ExitInstance(); // the shutdown; its exit code is not what is tested here
}

} // namespace
