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
#include "ui/windows/FinanceWindowQuestions.h"

#include <gtest/gtest.h>

#include <memory>

KV_THREADED_SUITE(WindowFamiliesResetTest);

namespace {

TEST(WindowFamiliesTest, ALayerServesItsOwnSetWhileItLives) {
    WindowFamilies* const before = ServedWindowFamilies();
    ASSERT_NE(before, nullptr);
    SelectPropertyMarker(2);
    {
        CWindowLayer layer;
        WindowFamilies& own = kvtest::Families();
        EXPECT_NE(&own, before);
        // The window id table reaches the layer's objects.
        EXPECT_EQ(&WindowObject(WindowFinance), &own.finance);
        EXPECT_EQ(&WindowObject(WindowLoanAmountList), &own.finance);
        EXPECT_EQ(&WindowObject(WindowFirstTrain), &own.trainWindows);
        EXPECT_EQ(&WindowObject(WindowTitle), &own.title);
        // A fresh layer's families start from their initial state.
        EXPECT_EQ(SelectedPropertyMarker(), -1);
        SelectPropertyMarker(4);
        EXPECT_EQ(own.finance.selectedPropertyMarker, 4);
    }
    EXPECT_EQ(ServedWindowFamilies(), before);
    EXPECT_EQ(&WindowObject(WindowFinance), &before->finance);
    EXPECT_EQ(SelectedPropertyMarker(), 2);
}

TEST(WindowFamiliesTest, ASetHandedToTheNextLayerKeepsItsState) {
    auto first = std::make_unique<CWindowLayer>();
    WindowFamilies* const set = ServedWindowFamilies();
    SelectPropertyMarker(7);
    WindowFamiliesHandle handed = first->HandOverFamilies();
    ASSERT_EQ(handed.get(), set);
    first.reset();
    // Between the two layers the handed set stays in service.
    EXPECT_EQ(ServedWindowFamilies(), set);
    EXPECT_EQ(SelectedPropertyMarker(), 7);

    CWindowLayer next(std::move(handed));
    EXPECT_EQ(ServedWindowFamilies(), set);
    EXPECT_EQ(&WindowObject(WindowFinance), &set->finance);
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
