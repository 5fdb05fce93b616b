// Every shipped language names every structure kind of the structure table
// (the name the cell information, the finance window and the palette draw),
// with the palette button's name beside it, short enough for the button it
// is drawn on; and names and describes each of the 63 stocks.
#include "ShippedInstall.h"

#include "gfx/BitmapFont.h"
#include "sim/Payments.h"
#include "text/LanguageText.h"
#include "ui/ItemData.h"
#include "ui/TextWidth.h"
#include "ui/contents/PaletteItems.h"
#include "ui/windows/PaletteWindowsPaint.h"
#include "ui/contents/TextDraw.h"
#include "world/StructureTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

constexpr const char* kLanguageFiles[] = {"gtjpn.dat", "gtusa.dat", "gteng.dat", "gtfra.dat", "gtger.dat", "gtspa.dat",
    "gtita.dat", "gtch1.dat", "gtch2.dat"};

// The drawn width of a name as the text measure takes it: an all-ASCII text
// in the narrow bitmap font, any other by its display units.
int NameWidth(const std::u16string& text) {
    bool ascii = true;
    for (char16_t c : text) ascii = ascii && c >= 32 && c < 127;
    if (!ascii) return kWideTextUnitPixels * GetTextDisplayWidth(int32_t(text.size()), text.c_str());
    int width = 0;
    for (char16_t c : text) width += BitmapFontWidths[std::size_t(kFontSlotNarrow - kFirstBitmapFont)][c - 32];
    return width;
}

// The structure groups the palette lays out as buttons: the tabs' groups and
// the two link groups.
std::set<int> PaletteGroups() {
    std::set<int> groups{kFirstLinkGroup, kFirstLinkGroup + 1};
    for (const StructureTabGroups& tab : StructureTabGroupTable)
        for (int i = 0; i < tab.count; ++i) groups.insert(tab.groups[std::size_t(i)]);
    return groups;
}

class ShippedLanguageNames : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const std::string path = (kvtest::ShippedInstallTree() / "Data" / GetParam()).string();
        std::string error;
        ASSERT_EQ(ReadLanguageTextFile(path, &error), 1) << path << ": " << error;
    }
    void TearDown() override { ResetLanguageText(); }
};

// A kind's name is entry 64 × group + 2 × item; the odd entry after it is
// its palette button's. Items from 32 on (only the track group has them)
// have no entries of their own: theirs fall in the following groups' rows.
TEST_P(ShippedLanguageNames, EveryStructureKindHasANameThatFitsItsPaletteButton) {
    const auto kept = ItemDataTable;
    ASSERT_EQ(LoadItemData((kvtest::ShippedInstallTree() / "Data" / "itemdata.dat").string()), 1);
    const std::set<int> onPalette = PaletteGroups();
    int named = 0;
    for (const StructureTypeRecord& type : StructureTypeTable) {
        if (type.subtype >= kItemsPerGroup) continue;
        SCOPED_TRACE(std::to_string(type.category) + "/" + std::to_string(type.subtype));
        const int entry = 2 * (kItemsPerGroup * type.category + type.subtype);
        const std::u16string name = GetMsgText(entry);
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(std::u16string(GetMsgText(entry + 1)), name);
        if (onPalette.count(type.category) != 0) {
            const PaletteItemFields f =
                ReadItemFields(ItemDataTable[std::size_t(type.category)][std::size_t(type.subtype)]);
            // Inside the button's frame.
            EXPECT_LE(NameWidth(name), ItemButtonRect(f).width - kItemNameInsetX - 1);
        }
        ++named;
    }
    EXPECT_GT(named, 300);
    ItemDataTable = kept;
}

TEST_P(ShippedLanguageNames, EveryStockHasItsOwnNameAndADescription) {
    std::set<std::u16string> names;
    for (int stock = 0; stock < kStockCount; ++stock) {
        SCOPED_TRACE(stock);
        const std::u16string name = GetStockName(stock);
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(names.insert(name).second) << "named twice";
        EXPECT_FALSE(std::u16string(GetStockDescription(stock)).empty());
    }
    EXPECT_EQ(std::u16string(GetStockName(kStockCount)), u"");
    EXPECT_EQ(std::u16string(GetStockDescription(-1)), u"");
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedLanguageNames, ::testing::ValuesIn(kLanguageFiles),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param).substr(2, 3); });

} // namespace
