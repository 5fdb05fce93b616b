// The install tree's guide and item files (written by kvdata beside the
// program under test): of their formats' sizes and read by the game; and
// every window with a guide button has its guide in every language.
#include "ui/GuideData.h"
#include "ShippedInstall.h"
#include "core/SingletonTable.h"
#include "text/LanguageText.h"
#include "ui/CommandDispatch.h"
#include "ui/ControlLayout.h"
#include "ui/ItemData.h"
#include "ui/windows/GuideWindow.h"
#include "ui/windows/GuideWindowQuestions.h"
#include "ui/contents/PaletteItems.h"
#include "world/StructureTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The install tree of the build: the "game" folder beside the test program.
fs::path InstallTree() { return fs::read_symlink("/proc/self/exe").parent_path() / "game"; }

TEST(InstalledWindowLayerData, GuideAndItemFilesHaveTheirSizesAndLoad) {
    const fs::path data = InstallTree() / "Data";
    if (!fs::exists(data / "guidedata.dat")) GTEST_SKIP() << "no install tree at " << InstallTree();
    EXPECT_EQ(fs::file_size(data / "guidedata.dat"), 286'084u);
    EXPECT_EQ(fs::file_size(data / "itemdata.dat"), 118'788u);
    EXPECT_EQ(LoadGuideData((data / "guidedata.dat").string()), 1);
    EXPECT_EQ(LoadItemData((data / "itemdata.dat").string()), 1);
    ResetGuideData();
    ResetItemData();
}

// Every item the palettes offer has a sound record in the shipped file:
// the layout never has to repair one, and its picture area fits the
// picture.
TEST(InstalledWindowLayerData, EveryOfferedItemHasASoundRecord) {
    const fs::path data = InstallTree() / "Data";
    if (!fs::exists(data / "itemdata.dat")) GTEST_SKIP() << "no install tree at " << InstallTree();
    ASSERT_EQ(LoadItemData((data / "itemdata.dat").string()), 1);
    CStructureTable types;
    types.SetTextureLoader([](const std::string&, gpux::ImageInfo&) { return gpu::TexturePtr(); });
    (void)types.Load();
    SingletonTable.structureTable = &types;
    int offered = 0;
    for (int group = 0; group < kItemGroupCount; ++group)
        for (int item = 0; item < std::min(PaletteItemCount(group), kMaxItemsLaidOut); ++item) {
            const PaletteItemFields f = ReadItemFields(ItemDataTable[size_t(group)][size_t(item)]);
            EXPECT_FALSE(IsBrokenItemRecord(f)) << "group " << group << " item " << item;
            EXPECT_GT(f.pictureWidth, 0) << "group " << group << " item " << item;
            EXPECT_GE(f.previewX, 0) << "group " << group << " item " << item;
            EXPECT_GT(f.areaWidth, 0) << "group " << group << " item " << item;
            ++offered;
        }
    EXPECT_GT(offered, 77 + 4);
    SingletonTable.structureTable = nullptr;
    ResetItemData();
}

// Each guide-button window shows markers in every shipped language: a text
// (its own, or the US one standing in) on a record of the guide file. No
// text lacks its record and no record lacks its text, in any window.
TEST(InstalledWindowLayerData, EveryGuideButtonWindowHasItsGuideInEveryLanguage) {
    const fs::path data = InstallTree() / "Data";
    if (!fs::exists(data / "guidedata.dat")) GTEST_SKIP() << "no install tree at " << InstallTree();
    ASSERT_EQ(LoadGuideData((data / "guidedata.dat").string()), 1);
    for (const char* file : {"gtjpn.dat", "gtusa.dat", "gteng.dat", "gtfra.dat", "gtger.dat", "gtspa.dat", "gtita.dat",
             "gtch1.dat", "gtch2.dat"}) {
        SCOPED_TRACE(file);
        std::string error;
        ASSERT_EQ(ReadLanguageTextFile((data / file).string(), &error), 1) << error;
        for (int window = 0; window < kWindowCount; ++window)
            for (int k = 0; k < kGuideRecordsPerWindow; ++k) {
                const char16_t* text = GetGuideText(window, k).text;
                const GuideRecord& r = GetGuideRecord(window, k);
                const bool hasText = text && text[0] != 0;
                const bool hasRecord = r.left != 0 || r.top != 0 || r.right != 0 || r.bottom != 0;
                EXPECT_EQ(hasText, hasRecord) << "window " << window << " marker " << k;
            }
        int buttons = 0;
        for (int button = 0; button < kControlCount; ++button) {
            if (!IsGuideButton(button)) continue;
            ++buttons;
            const int window = InitialControlTable()[size_t(button)].owner;
            int shown = 0;
            for (int k = 0; k < kGuideRecordsPerWindow; ++k) {
                const char16_t* text = GetGuideText(window, k).text;
                if (text && text[0] != 0) ++shown;
            }
            EXPECT_GE(shown, 3) << "window " << window;
        }
        EXPECT_EQ(buttons, 23) << "the main bar and 22 windows have a guide button";
    }
    ResetLanguageText();
    ResetGuideData();
}

} // namespace
