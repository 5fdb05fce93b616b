// The install tree's guide and item files (written by kvdata beside the
// program under test): of their formats' sizes and read by the game.
#include "ui/GuideData.h"
#include "ui/ItemData.h"

#include <gtest/gtest.h>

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

} // namespace
