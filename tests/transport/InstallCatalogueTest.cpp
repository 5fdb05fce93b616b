// The catalogue kvdata writes into the install tree beside the program: it
// loads, and it holds what the rest of the game asks of it.
#include <gtest/gtest.h>

#include "core/GamePaths.h"
#include "platform/os/Path.h"
#include "transport/VehicleCatalog.h"

#include <string>

namespace {

class InstallCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string exe;
        ASSERT_TRUE(os::GetExecutablePath(exe));
        folder_ = os::JoinPath(os::FolderPart(exe), "game");
        if (!os::FileExists(os::JoinPath(folder_, "Train/TrainData.dat"))) GTEST_SKIP() << "no install tree";
        SetGameCurrentFolder(folder_);
        catalog_.SetNameFileFolder(folder_);
        ASSERT_EQ(catalog_.Load(), 1);
    }
    void TearDown() override { SetGameCurrentFolder(""); }

    std::string folder_;
    CVehicleCatalog catalog_;
};

TEST_F(InstallCatalogueTest, HoldsTheVehiclesTheGameNames) {
    EXPECT_GE(catalog_.GetRecordList().size(), 101u);
    // The map-edge link trains run vehicles 33 to 100.
    for (int32_t id = 33; id <= 100; ++id) EXPECT_NE(catalog_.FindRecord(id), nullptr) << id;
    // Vehicle 90 is the container train, a material train of up to 7 cars.
    EXPECT_EQ(catalog_.IsOrdinaryKind(90), 0);
    EXPECT_EQ(catalog_.GetMaxFormation(90), 7);
    bool material = false;
    for (const auto& r : catalog_.GetRecordList()) material = material || (r->Kind == 6 || r->Kind == 7);
    EXPECT_TRUE(material);
}

TEST_F(InstallCatalogueTest, HasNamesAUserVehicleAndIcons) {
    EXPECT_FALSE(catalog_.GetCompanyName(0, 0).empty());
    EXPECT_FALSE(catalog_.GetTypeName(2, 6).empty());
    const VehicleRecord* user = nullptr;
    for (const auto& r : catalog_.GetRecordList())
        if (r->VehicleId >= 254 && r->CompanyIndex >= kFirstUserCompany) user = r.get();
    ASSERT_NE(user, nullptr);
    for (int32_t id : {int32_t(0), int32_t(90), user->VehicleId}) {
        std::string native;
        for (const char* icon : {"tricons.tga", "triconm.tga", "triconl.tga"}) {
            ASSERT_TRUE(ResolveGameFile(catalog_.GetVehicleFolder(id) + "\\" + icon, native));
            EXPECT_TRUE(os::FileExists(native)) << native;
        }
    }
}

} // namespace
