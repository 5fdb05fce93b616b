// Golden pictures of the train windows (running, standing and a free slot)
// and of the train list's lower part (its last icon rows, the particulars of
// a running train and the status strip) in Japanese and US English, with
// plain pictures; the vehicle catalogue whole, in both languages. Rewrite
// them on purpose with KV_UPDATE_GOLDEN=1.
#include "GoldenImage.h"
#include "UsEnglishText.h"
#include "TrainContentsSupport.h"

#include "platform/font/Font.h"
#include "text/SaveLoadMessages.h"
#include "text/LanguageText.h"
#include "text/TextTables.h"
#include "ui/contents/ControlDraw.h"
#include "ui/windows/TrainListWindowPaint.h"
#include "ui/contents/WindowContents.h"
#include "support/ThreadedSuites.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

KV_THREADED_SUITE(TrainGoldenTest);

namespace kvtest {
namespace {

class TrainGoldenTest : public TrainContentsTest {
protected:
    void SetUp() override {
        TrainContentsTest::SetUp();
        ResetLanguageText();
        std::set<int> images;
        for (int id = 1773; id <= 1824; ++id) images.insert(UiControlTable[std::size_t(id)].image);
        for (int id = 759; id <= 840; ++id) images.insert(UiControlTable[std::size_t(id)].image);
        std::uint32_t colour = 0xFF2A4C6Eu;
        for (int image : images) {
            if (image <= 1) continue;
            WritePicture(image, 16, 16, colour);
            colour += 0x00090D07u;
        }
        Train(0, 1, 3, true, kRunRunning);
        fleet_->runs[0].passengers = 120;
        fleet_->runs[0].revenue = 123'456;
        fleet_->runs[0].cost = 7'890;
        Train(1, 2, 2, false);
        Train(27, 3, 1, true, kRunStopped);
        Option(OptionId::DigitGrouping).level = 3;
    }
    void TearDown() override {
        ResetLanguageText();
        FrontDialog = 0;
        VehicleIdList.fill(0);
        VehicleListCount = 0;
        VehicleListSelection = VehicleListSelectionRecord{};
        TrainContentsTest::TearDown();
    }
    void DrawTrainList() {
        // The vehicles' second names, which every language but Japanese
        // shows, as the catalogue does.
        for (const auto& record : catalog_->GetRecordList()) {
            const std::u16string_view second = u"Second";
            std::fill(record->Name2.begin(), record->Name2.end(), u'\0');
            std::copy(second.begin(), second.end(), record->Name2.begin());
        }
        WindowRecord& w = WindowTable[WindowTrainList];
        w.open = 1;
        w.x = 20;
        w.y = -164;
        w.width = 277;
        w.height = 404;
        w.frameStyle = 3;
        FindWindowControlRange(WindowTrainList);
        FrontDialog = WindowTrainList;
        SelectedTrain = 0;
        UiControlTable[766].scrollPos = 2;
        BeginFrame(0xFF203040u);
        (void)DrawWindowContents(WindowTrainList, w.x, w.y, 255, 1.0f);
    }
    // The catalogue (560 x 404) is larger than the target: it is drawn once
    // per quarter of the target's size at a shifted origin and the quarters
    // are put together.
    void ExpectCatalogue(const std::string& name) {
        // Plain pictures for the catalogue's own controls that have none yet.
        std::uint32_t colour = 0xFF6A3C2Eu;
        for (int id = 1246; id <= 1275; ++id) {
            const int image = UiControlTable[std::size_t(id)].image;
            if (image <= 1 || std::filesystem::exists(folder_.Path(GamePath(UiPicturePath(image))))) continue;
            WritePicture(image, 16, 16, colour);
            colour += 0x00070B05u;
        }
        WindowRecord& w = WindowTable[WindowVehicleCatalogue];
        w.open = 1;
        w.frameStyle = 3;
        FindWindowControlRange(WindowVehicleCatalogue);
        FrontDialog = WindowVehicleCatalogue;
        SelectedTrain = -1;
        VehicleIdList.fill(-1);
        for (int i = 0; i < kVehicleKindCount; ++i) VehicleIdList[std::size_t(i)] = i;
        VehicleListCount = kVehicleKindCount;
        VehicleListSelection = {2, 2};
        const int width = w.width, height = w.height;
        ExpectMatchesGolden(name, DrawWindowInParts(WindowVehicleCatalogue, 0xFF203040u), width, height);
    }
};

TEST_F(TrainGoldenTest, TrainWindowsRunningStandingAndFree) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    FontSetScope fonts;
    BeginFrame(0xFF203040u);
    const int slots[] = {0, 1, 27, 44};
    for (int k = 0; k < 4; ++k) {
        const int id = WindowFirstTrain + slots[k];
        WindowRecord& w = WindowTable[std::size_t(id)];
        w.open = 1;
        w.x = 8;
        w.y = 8 + 40 * k;
        w.height = 34;
        (void)DrawWindowContents(id, w.x, w.y, 255, 1.0f);
    }
    ExpectPresentedFrameMatchesGolden(engine_.device(), "contents_train_windows.bmp", kTargetWidth, kTargetHeight);
}

TEST_F(TrainGoldenTest, TrainListInJapanese) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    FontSetScope fonts;
    Option(OptionId::Language).level = 0;
    DrawTrainList();
    ExpectPresentedFrameMatchesGolden(engine_.device(), "contents_train_list_ja.bmp", kTargetWidth, kTargetHeight);
}

TEST_F(TrainGoldenTest, TrainListInEnglish) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    FontSetScope fonts;
    std::string error;
    ASSERT_TRUE(ReadUsEnglishLanguage(error)) << error;
    Option(OptionId::Language).level = 1;
    DrawTrainList();
    ExpectPresentedFrameMatchesGolden(engine_.device(), "contents_train_list_en.bmp", kTargetWidth, kTargetHeight);
}

TEST_F(TrainGoldenTest, VehicleCatalogueInJapanese) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    FontSetScope fonts;
    Option(OptionId::Language).level = 0;
    ExpectCatalogue("contents_catalogue_ja.bmp");
}

TEST_F(TrainGoldenTest, VehicleCatalogueInEnglish) {
    if (!font::AnyFontInstalled()) GTEST_SKIP() << "no font installed";
    FontSetScope fonts;
    std::string error;
    ASSERT_TRUE(ReadUsEnglishLanguage(error)) << error;
    Option(OptionId::Language).level = 1;
    ExpectCatalogue("contents_catalogue_en.bmp");
}

} // namespace
} // namespace kvtest
