// The window layer's start loads its data files: the keypad shortcut set
// with the player's file over it, the screen items and the guide markers.
#include "TestSupport.h"

#include "core/GamePaths.h"
#include "platform/os/ByteIO.h"
#include "text/LanguageText.h"
#include "ui/GuideData.h"
#include "ui/ItemData.h"
#include "ui/KeyCodes.h"
#include "ui/ShortcutKeys.h"
#include "ui/WindowLayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

// Gives the start a temporary game folder with an empty Data folder, so it finds only the files a
// test writes.
class WindowLayerStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(tmp_.File("Data"));
        SetGameCurrentFolder(tmp_.path());
        Reset();
    }
    void TearDown() override {
        Reset();
        SetGameCurrentFolder("");
        ResetLanguageText();
    }
    // These three tables are global and the start loads into them, so they go back to the
    // built-ins on both sides of a test.
    static void Reset() {
        ResetShortcutKeys();
        ResetGuideData();
        ResetItemData();
    }
    // A shortcut file of the version binding every stored command to `key`.
    static std::vector<uint8_t> ShortcutFile(uint32_t version, int32_t key) {
        // The file is the version followed by six 32-bit values per command, with the key first
        // and the rest zero.
        os::ByteWriter w;
        w.u32(version);
        for (int i = 0; i < kStoredShortcutCount; ++i)
            for (int32_t v : {key, 0, 0, 0, 0, 0}) w.i32(v);
        return w.take();
    }
    kvtest::TempFolder tmp_{"layerstart"};
};

TEST_F(WindowLayerStartTest, LoadsTheDataFilesOverTheBuiltIns) {
    kvtest::WriteFile(tmp_.File("Data/Shortcut.dat"), ShortcutFile(6, key::kA));
    // Every byte is 0x33 before the version is written over the first four, so any byte that
    // differs after loading was changed by the start.
    std::vector<uint8_t> items(kItemFileSize, 0x33);
    os::ByteWriter(items).u32(kItemFileVersion);
    kvtest::WriteFile(tmp_.File("Data/itemdata.dat"), items);
    std::vector<uint8_t> guide(kGuideFileSize, 0);
    os::ByteWriter g(guide);
    g.u32(kGuideFileVersion);
    g.i32(12); // window 0, record 0
    kvtest::WriteFile(tmp_.File("Data/GUIDEDATA.DAT"), guide);

    CWindowLayer layer;
    EXPECT_EQ(InitWindowLayer(&layer), 1);
    EXPECT_EQ(ShortcutKeyTable[28].first.key, key::kA);
    EXPECT_EQ(ShortcutKeyTable[90].first.key, 0); // not stored: the keypad set's zero
    EXPECT_EQ(ItemDataTable[57][31][0], 0x33);
    // The file holds 0x33 here too; loading clears this byte of the item.
    EXPECT_EQ(ItemDataTable[57][31][kItemStateByte], 0);
    EXPECT_EQ(GetGuideRecord(0, 0).left, 12);
}

// Version 5 is refused where 6 is accepted, so the keypad set stays whole. The item and guide
// files are absent, and the byte set by hand shows that the item table is then not touched.
TEST_F(WindowLayerStartTest, MissingOrRefusedFilesLeaveTheBuiltIns) {
    kvtest::WriteFile(tmp_.File("Data/shortcut.dat"), ShortcutFile(5, key::kA));
    ItemDataTable[1][2][3] = 4;
    CWindowLayer layer;
    EXPECT_EQ(InitWindowLayer(&layer), 1);
    EXPECT_EQ(ShortcutKeyTable[28].first.key, key::kKeypad8);
    EXPECT_EQ(ShortcutKeyTable[12].first.key, key::kSlash);
    EXPECT_EQ(ShortcutKeyTable[12].first.modifierA, key::kLeftShift);
    EXPECT_EQ(ItemDataTable[1][2][3], 4);
    EXPECT_EQ(GetGuideRecord(0, 0).left, 0);
}

} // namespace
