// The property markers: which of the company's properties are marked, in
// which order, around the view or over the whole map.
#include "PropertyTestWorld.h"

#include "core/OptionTable.h"

#include <gtest/gtest.h>

namespace kvtest {
namespace {

class PropertyMarkersTest : public PropertyMapTest {
protected:
    void SetUp() override {
        PropertyMapTest::SetUp();
        ResetOptionTable();
        Option(OptionId::PropertyMarkers).value = 0;
    }
    void TearDown() override {
        ResetOptionTable();
        PropertyMapTest::TearDown();
    }
    // A registered structure at the ground level, the company's when owned.
    void Property(int x, int y, uint8_t category, bool owned = true) {
        Put(x, y, category, 0);
        SetPropertyCell(x, y, category, 0, 0, kGround, 10'000'000);
        if (owned) Own(x, y);
    }
    static const PropertyMarker& Marker(int i) { return PropertyMarkerList.entries[std::size_t(i)]; }
};

TEST_F(PropertyMarkersTest, TheRowScanMarksTheOwnedPropertyOfTheGroupInRowOrder) {
    Property(200, 3, CategoryHotels);
    Property(5, 9, CategoryGuesthouses);
    Property(7, 3, CategoryHotSpringInns);
    Property(8, 3, CategoryHotels, false);         // not the company's
    Property(9, 3, CategoryConvenienceStores);     // another group
    PropertyMarkerList.entries[50] = {1, 1, 1, 2}; // a mark of an earlier pass
    PropertyMarkerList.group = GetBusinessGroup(CategoryHotels);
    RefreshPropertyMarkers();
    ASSERT_EQ(Marker(0).used, 1);
    EXPECT_EQ(Marker(0).x, 7);
    EXPECT_EQ(Marker(0).y, 3);
    EXPECT_EQ(Marker(1).x, 200);
    EXPECT_EQ(Marker(2).x, 5);
    EXPECT_EQ(Marker(2).y, 9);
    EXPECT_EQ(Marker(2).level, kGround);
    EXPECT_EQ(Marker(3).used, 0);
    EXPECT_EQ(Marker(50).used, 0);
    EXPECT_EQ(PropertyMarkerList.shownCount, kPropertyMarkersShownAtLeast);
    EXPECT_EQ(PropertyMarkerList.budget, 512);
}

TEST_F(PropertyMarkersTest, FindingAMarkerSelectsTheGroupOfTheCategory) {
    Property(20, 30, CategoryConvenienceStores);
    Property(21, 30, CategoryHotels);
    EXPECT_EQ(FindPropertyMarkerAt(CategoryHotels, 21, 30), 0);
    EXPECT_EQ(GetMarkedPropertyKind(0), CategoryHotels);
    EXPECT_EQ(FindPropertyMarkerAt(CategoryHotels, 20, 30), -1);
    EXPECT_EQ(FindPropertyMarkerAt(CategoryDepartmentStores, 20, 30), 0);
    EXPECT_EQ(GetMarkedPropertyValue(0), AppraisePropertyCell(20, 30));
    EXPECT_EQ(GetMarkedPropertyEightPercent(0), AppraisePropertyCell(20, 30) / 10 * 8 / 100 * 100);
    EXPECT_EQ(GetMarkedPropertyKind(5), 0);
    EXPECT_EQ(GetMarkedPropertyValue(-1), 0);
    // A category without business selects no group.
    EXPECT_EQ(FindPropertyMarkerAt(CategoryParks, 20, 30), -1);
}

TEST_F(PropertyMarkersTest, AroundTheViewTheSpiralKeepsToTheVisibleArea) {
    Option(OptionId::PropertyMarkers).value = 1;
    // Without a map view the whole map is visible and the centre is (128, 128).
    Property(129, 128, CategoryHotels); // on the spiral's first leg
    Property(127, 127, CategoryHotels);
    Property(10, 10, CategoryHotels); // beyond the spiral's last leg
    PropertyMarkerList.group = GetBusinessGroup(CategoryHotels);
    RefreshPropertyMarkers();
    EXPECT_EQ(Marker(0).x, 129);
    EXPECT_EQ(Marker(1).x, 127);
    EXPECT_EQ(Marker(2).used, 0) << "the spiral ends at a leg of 100";
    EXPECT_EQ(PropertyMarkerList.x, 128) << "the next pass starts from the centre";
}

TEST_F(PropertyMarkersTest, AFullListEndsThePass) {
    for (int i = 0; i < 210; ++i) Property(i, 0, CategoryHotels);
    PropertyMarkerList.group = GetBusinessGroup(CategoryHotels);
    RefreshPropertyMarkers();
    EXPECT_EQ(Marker(kPropertyMarkerCapacity - 1).x, kPropertyMarkerCapacity - 1);
    EXPECT_EQ(PropertyMarkerList.shownCount, kPropertyMarkerCapacity);
}

} // namespace
} // namespace kvtest
