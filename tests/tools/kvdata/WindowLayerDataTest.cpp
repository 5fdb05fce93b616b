// The install tree's guide and item files (written by kvdata beside the
// program under test): of their formats' sizes and read by the game.
#include "ui/GuideData.h"
#include "core/SingletonTable.h"
#include "ui/ItemData.h"
#include "ui/contents/PaletteItems.h"
#include "world/StructureTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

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

} // namespace
