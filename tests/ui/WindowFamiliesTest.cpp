// The window families' set: held by the window layer, served while that
// layer lives, handed from one layer to the next, and carried across a
// device reset with the windows it serves.
#include "app/GameFixture.h"
#include "app/GameState.h"
#include "gfx/D3DDevice.h"
#include "support/ThreadedSuites.h"
#include "ui/FamiliesFixture.h"
#include "ui/WindowClassTable.h"
#include "ui/WindowLayer.h"
#include "ui/windows/FinanceWindow.h"
#include "ui/windows/FinanceWindowQuestions.h"
#include "ui/windows/TitleWindow.h"
#include "ui/windows/TrainWindows.h"

#include <gtest/gtest.h>

#include <memory>

KV_THREADED_SUITE(WindowFamiliesResetTest);

namespace {

TEST(WindowFamiliesTest, ALayerServesItsOwnSetWhileItLives) {
    WindowFamilies* const before = ServedWindowFamilies();
    ASSERT_NE(before, nullptr);
    const CFinanceWindow* const beforeFinance = &kvtest::Family<CFinanceWindow>();
    const CTitleWindow* const beforeTitle = &kvtest::Family<CTitleWindow>();
    SelectPropertyMarker(2);
    {
        CWindowLayer layer;
        EXPECT_NE(ServedWindowFamilies(), before);
        // The window id table and the family's class reach the layer's
        // objects, not those of the set before.
        CFinanceWindow& finance = kvtest::Family<CFinanceWindow>();
        EXPECT_NE(&finance, beforeFinance);
        EXPECT_NE(&kvtest::Family<CTitleWindow>(), beforeTitle);
        EXPECT_EQ(&WindowObject(WindowFinance), &finance);
        EXPECT_EQ(&WindowObject(WindowLoanAmountList), &finance);
        EXPECT_EQ(&WindowObject(WindowFirstTrain), &kvtest::Family<CTrainWindows>());
        EXPECT_EQ(&WindowObject(WindowTitle), &kvtest::Family<CTitleWindow>());
        // A fresh layer's families start from their initial state.
        EXPECT_EQ(SelectedPropertyMarker(), -1);
        SelectPropertyMarker(4);
        EXPECT_EQ(finance.selectedPropertyMarker, 4);
    }
    EXPECT_EQ(ServedWindowFamilies(), before);
    EXPECT_EQ(&WindowObject(WindowFinance), beforeFinance);
    EXPECT_EQ(&kvtest::Family<CFinanceWindow>(), beforeFinance);
    EXPECT_EQ(SelectedPropertyMarker(), 2);
}

TEST(WindowFamiliesTest, ASetHandedToTheNextLayerKeepsItsState) {
    auto first = std::make_unique<CWindowLayer>();
    WindowFamilies* const set = ServedWindowFamilies();
    SelectPropertyMarker(7);
    const CFinanceWindow* const finance = &kvtest::Family<CFinanceWindow>();
    WindowFamiliesHandle handed = first->HandOverFamilies();
    ASSERT_EQ(handed.get(), set);
    first.reset();
    // Between the two layers the handed set stays in service.
    EXPECT_EQ(ServedWindowFamilies(), set);
    EXPECT_EQ(SelectedPropertyMarker(), 7);

    CWindowLayer next(std::move(handed));
    EXPECT_EQ(ServedWindowFamilies(), set);
    EXPECT_EQ(&WindowObject(WindowFinance), finance);
    EXPECT_EQ(SelectedPropertyMarker(), 7);
    {
        // A layer handed no set makes one afresh.
        CWindowLayer other{WindowFamiliesHandle()};
        EXPECT_NE(ServedWindowFamilies(), set);
        EXPECT_EQ(SelectedPropertyMarker(), -1);
    }
    EXPECT_EQ(SelectedPropertyMarker(), 7);
}

// The rebuild after a reset needs the application object (its dialog and
// screen size), so this runs a headless application.
class WindowFamiliesResetTest : public kvtest::TitleFixture {};

TEST_F(WindowFamiliesResetTest, ADeviceResetCarriesTheFamiliesToTheNextWorldsLayer) {
    WindowFamilies* const set = ServedWindowFamilies();
    const CWindowLayer* const layer = SingletonTable.windowLayer;
    ASSERT_NE(layer, nullptr);
    SelectPropertyMarker(5);

    SingletonTable.d3dDevice->GetDevice()->SetCondition(gpu::DeviceCondition::NeedsReset);
    RunFrame(app_->gameState);
    ASSERT_EQ(app_->gameState->state, kStateStartReloading);
    ASSERT_TRUE(RunUntilState(app_->gameState, kStateTitle));
    ASSERT_NE(SingletonTable.windowLayer, nullptr);
    EXPECT_EQ(ServedWindowFamilies(), set);
    EXPECT_EQ(SelectedPropertyMarker(), 5);
}

} // namespace
