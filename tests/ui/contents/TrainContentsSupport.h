#pragma once
// The train windows' tests: the 2D test target with a fleet and a small
// vehicle catalogue in the singleton table, a fake icon source that makes a
// texture per vehicle, and finders over the draw log (pictures drawn with a
// texture, fills of a colour).
#include "ContentsTestSupport.h"

#include "core/SingletonTable.h"
#include "transport/CatalogueFiles.h"
#include "transport/TrainFleet.h"
#include "transport/VehicleCatalog.h"
#include "ui/WindowLayerState.h"
#include "ui/contents/IconCaches.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace kvtest {

// Icons of the vehicles in `loadable`, one texture per vehicle and size.
class FakeVehicleIcons : public IconSource {
public:
    explicit FakeVehicleIcons(gpu::Device& device) : device_(device) {}
    bool IsLoadable(int32_t id) override { return loadable.count(id) != 0; }
    gpu::TexturePtr LoadIcon(int32_t id, int size) override {
        ++loads[id];
        gpu::TexturePtr texture;
        EXPECT_EQ(device_.CreateTexture(4, 4, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, texture), gpu::kOk);
        made[{id, size}] = texture;
        return texture;
    }
    gpu::TexturePtr Texture(int32_t id, int size) const {
        const auto it = made.find({id, size});
        return it == made.end() ? nullptr : it->second;
    }

    std::set<int32_t> loadable;
    std::map<int32_t, int> loads;
    std::map<std::pair<int32_t, int>, gpu::TexturePtr> made;

private:
    gpu::Device& device_;
};

// One draw as the finders report it: the top-left vertex, the far corner and
// the vertex alpha.
struct FoundDraw {
    float left = 0, top = 0, right = 0, bottom = 0;
    int alpha = 0;
};

class TrainContentsTest : public ContentsTest {
protected:
    // Vehicle ids: 0 to 9 of the kinds 0 to 9 (ids = kinds), cars holding
    // 100, 101, ... passengers; kUnknownVehicle is not in the catalogue.
    static constexpr int kUnknownVehicle = 77;

    void SetUp() override {
        ContentsTest::SetUp();
        std::vector<CatalogueRecord> records;
        for (int kind = 0; kind < kVehicleKindCount; ++kind) {
            CatalogueRecord r = TestCatalogueRecord();
            r.kind = kind;
            records.push_back(r);
        }
        ASSERT_EQ(catalog_->AddFileRecord(records, 0), 1);
        for (int id = 0; id < kVehicleKindCount; ++id) icons_.loadable.insert(id);
        SingletonTable.vehicleCatalog = catalog_.get();
        SingletonTable.trainFleet = fleet_.get();
        SetIconSource(&icons_);
        ResetCaches();
        SelectedTrain = -1;
        FollowTrain = 0;
        for (int id : {46, 47, 48, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62}) WritePicture(id, 11, 12, 0xFF808080u);
    }
    void TearDown() override {
        ResetCaches();
        SetIconSource(nullptr);
        SingletonTable.vehicleCatalog = nullptr;
        SingletonTable.trainFleet = nullptr;
        SelectedTrain = 0;
        FollowTrain = 0;
        ContentsTest::TearDown();
    }
    static void ResetCaches() {
        for (UiIconCache* c : {&IconCacheA(), &IconCacheB(), &IconCacheC(), &IconCacheD()}) {
            c->ReleaseTextures();
            for (int k = 0; k < c->SlotCount(); ++k) c->GetSlot(k).key = -1;
        }
    }

    // A train of the vehicle in the slot, on the track in the run state when
    // running.
    void Train(int slot, int vehicle, int cars, bool running, int runState = kRunRunning) {
        const std::size_t s = std::size_t(slot);
        fleet_->typeByte[s] = 0;
        fleet_->vehicleId[s] = std::uint16_t(vehicle);
        fleet_->formation[s] = std::uint8_t(cars);
        fleet_->onTrack[s] = running ? 1 : 0;
        fleet_->runState[s] = std::uint8_t(runState);
    }

    static FoundDraw Extent(const ScreenDrawCall& call) {
        FoundDraw d{call.vertices[0].x, call.vertices[0].y, call.vertices[0].x, call.vertices[0].y,
            int(call.vertices[0].colour >> 24)};
        for (const ScreenVertex& v : call.vertices) {
            d.left = std::min(d.left, v.x);
            d.top = std::min(d.top, v.y);
            d.right = std::max(d.right, v.x);
            d.bottom = std::max(d.bottom, v.y);
        }
        return d;
    }
    // The draws made with the texture.
    std::vector<FoundDraw> WithTexture(const gpu::TexturePtr& texture) const {
        std::vector<FoundDraw> found;
        if (!texture) return found;
        for (const auto& call : log_.calls)
            if (call.texture == texture && !call.vertices.empty()) found.push_back(Extent(call));
        return found;
    }
    // The untextured fills of the colour (RGB).
    std::vector<FoundDraw> Fills(std::uint32_t rgb) const {
        std::vector<FoundDraw> found;
        for (const auto& call : log_.calls)
            if (!call.texture && call.vertices.size() == 4 && (call.vertices[0].colour & 0xFFFFFFu) == rgb)
                found.push_back(Extent(call));
        return found;
    }
    static bool Drawn(int control) { return UiControlTable[std::size_t(control)].drawn != 0; }
    static void ClearDrawn() {
        for (UiControlRecord& c : UiControlTable) c.drawn = 0;
    }

    std::unique_ptr<CVehicleCatalog> catalog_ = std::make_unique<CVehicleCatalog>();
    std::unique_ptr<CTrainFleet> fleet_ = std::make_unique<CTrainFleet>();
    FakeVehicleIcons icons_{engine_.device()};
};

} // namespace kvtest
