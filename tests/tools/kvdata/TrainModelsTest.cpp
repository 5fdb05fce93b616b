// The installed train models: every model name of every installed vehicle's
// car parts is a model in the vehicle's folder or in "train\share", and so
// is every container; each reads as a mesh.
#include "TestSupport.h"
#include "core/GamePaths.h"
#include "platform/gpu/GpuTestSupport.h"
#include "platform/gpux/XFile.h"
#include "platform/os/Path.h"
#include "platform/os/TextCodec.h"
#include "transport/VehicleCatalog.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>

KV_THREADED_SUITE(InstalledTrainModels);

namespace {

class InstalledTrainModels : public gputest::DeviceTest {
protected:
    void SetUp() override {
        gputest::DeviceTest::SetUp();
        std::string exe;
        ASSERT_TRUE(os::GetExecutablePath(exe));
        folder_ = os::JoinPath(os::FolderPart(exe), "game");
        if (!os::FileExists(os::JoinPath(folder_, "Train/TrainData.dat"))) GTEST_SKIP() << "no install tree";
        SetGameCurrentFolder(folder_);
        catalog_.SetNameFileFolder(folder_);
        ASSERT_EQ(catalog_.Load(), 1);
    }
    void TearDown() override {
        SetGameCurrentFolder("");
        gputest::DeviceTest::TearDown();
    }

    // A name field up to its first NUL.
    template<std::size_t N>
    static std::string Name(const std::array<char16_t, N>& field) {
        return os::Utf16ToUtf8(std::u16string_view(
            field.data(), std::size_t(std::find(field.begin(), field.end(), u'\0') - field.begin())));
    }

    // The file a model name stands for: in the folder, else in the shared
    // folder; empty when neither has it.
    static std::string Find(const std::string& folder, const std::string& name) {
        std::string native;
        for (const std::string& at : {folder, std::string("train\\share")})
            if (ResolveGameFile(at + "\\" + name + ".x", native) && os::FileExists(native)) return native;
        return {};
    }

    void ExpectMesh(const std::string& path) {
        const std::vector<uint8_t> bytes = kvtest::ReadFileBytes(path);
        gpux::MeshPtr mesh;
        ASSERT_EQ(gpux::LoadMeshFromXInMemory(bytes, 0, *device_, nullptr, nullptr, nullptr, nullptr, mesh), gpu::kOk)
            << path;
        EXPECT_GT(mesh->GetNumFaces(), 0u) << path;
    }

    std::string folder_;
    CVehicleCatalog catalog_;
    gpu::DevicePtr device_ = MakeDevice();
};

TEST_F(InstalledTrainModels, EveryCarPartNameIsAModel) {
    std::set<std::string> read;
    for (const auto& record : catalog_.GetRecordList()) {
        const std::string folder = catalog_.GetVehicleFolder(record->VehicleId);
        ASSERT_GT(record->PartCount, 0) << record->VehicleId;
        for (int p = 0; p < record->PartCount; ++p) {
            const CarPartEntry& part = record->Parts[std::size_t(p)];
            int named = 0;
            for (const std::string& name : {Name(part.ModelA), Name(part.ModelB), Name(part.ModelC)}) {
                if (name.empty()) continue;
                ++named;
                const std::string file = Find(folder, name);
                ASSERT_FALSE(file.empty()) << record->VehicleId << " " << name;
                if (read.insert(file).second) ExpectMesh(file);
            }
            EXPECT_EQ(named, 3) << record->VehicleId;
        }
    }
}

// The container names of the model set: rows a to e, columns 1 to 3.
TEST_F(InstalledTrainModels, EveryContainerIsAModel) {
    for (const char* name : {"cont01_a", "cont02_a", "cont01_b", "cont02_b", "cont01_c", "cont02_c", "cont01_d",
             "cont02_d", "cont01_e", "cont02_e", "cont03_e"}) {
        std::string native;
        ASSERT_TRUE(ResolveGameFile(std::string("train\\share\\") + name + ".x", native));
        ASSERT_TRUE(os::FileExists(native)) << name;
        ExpectMesh(native);
    }
}

} // namespace
