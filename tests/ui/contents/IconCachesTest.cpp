// The vehicle icon caches with a counting fake source: hits load nothing,
// the victim is the lowest slot of a vehicle no longer listed (slot 0 when
// all are), a missing picture is not retried, an id that cannot load
// changes nothing, and a teardown then reset releases each texture once.
#include "ContentsTestSupport.h"

#include "transport/VehicleCatalog.h"
#include "ui/ListRows.h"
#include "ui/contents/IconCaches.h"
#include "support/ThreadedSuites.h"

#include <map>
#include <memory>

KV_THREADED_SUITE(IconCachesTest);

namespace kvtest {
namespace {

// The catalogue list's scroll index: its first listed row.
std::int32_t& CatalogueScroll() {
    return UiControlTable[std::size_t(ListScrollBarOf(ListId::VehicleCatalog).thumb)].scrollPos;
}

class CountingIcons : public IconSource {
public:
    explicit CountingIcons(gpu::Device& device) : device_(device) {}
    bool IsLoadable(int32_t id) override { return id >= 0 && id != kNotInCatalogue; }
    gpu::TexturePtr LoadIcon(int32_t id, int size) override {
        ++loads[id];
        sizes.push_back(size);
        if (id == kMissingFile) return nullptr;
        gpu::TexturePtr texture;
        EXPECT_EQ(device_.CreateTexture(4, 4, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, texture), gpu::kOk);
        made.push_back(texture);
        return texture;
    }

    static constexpr int32_t kNotInCatalogue = 7'777;
    static constexpr int32_t kMissingFile = 8'888;
    std::map<int32_t, int> loads;
    std::vector<int> sizes;
    std::vector<std::weak_ptr<gpu::Texture>> made;

private:
    gpu::Device& device_;
};

class IconCachesTest : public ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        SetIconSource(&icons_);
        VehicleIdList.fill(-1);
        for (int i = 0; i < 40; ++i) VehicleIdList[size_t(i)] = 100 + i;
        CatalogueScroll() = 0;
    }
    void TearDown() override {
        for (UiIconCache* c : {&IconCacheA(), &IconCacheB(), &IconCacheC(), &IconCacheD()}) {
            c->ReleaseTextures();
            for (int k = 0; k < c->SlotCount(); ++k) c->GetSlot(k).key = -1;
        }
        SetIconSource(nullptr);
        VehicleIdList.fill(0);
        ContentsTest::TearDown();
    }
    static std::vector<int32_t> Keys(UiIconCache& c) {
        std::vector<int32_t> keys;
        for (int k = 0; k < c.SlotCount(); ++k) keys.push_back(c.GetSlot(k).key);
        return keys;
    }

    CountingIcons icons_{engine_.device()};
};

TEST_F(IconCachesTest, EachCacheLoadsItsSizeForItsListedRows) {
    CatalogueScroll() = 5;
    IconCacheA().Reset();
    EXPECT_EQ(Keys(IconCacheA()), (std::vector<int32_t>{105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115}));
    EXPECT_EQ(icons_.sizes, std::vector<int>(11, 2));
    icons_.sizes.clear();
    IconCacheB().Reset();
    IconCacheC().Reset();
    EXPECT_EQ(icons_.sizes, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The panel cache lists the first 60 entries whatever the scroll.
    IconCacheD().Reset();
    EXPECT_EQ(IconCacheD().GetSlot(0).key, 100);
    EXPECT_EQ(IconCacheD().GetSlot(39).key, 139);
    EXPECT_EQ(IconCacheD().GetSlot(40).key, -1); // the list's −1 entries fill nothing
}

TEST_F(IconCachesTest, AHitLoadsNothingAndTheVictimIsTheScrolledOutVehicle) {
    UiIconCache& c = IconCacheC();
    c.Reset();
    const int loadsAfterReset = icons_.loads[104];
    EXPECT_EQ(c.FindOrLoad(104), 4);
    EXPECT_EQ(c.FindOrLoad(104), 4);
    EXPECT_EQ(icons_.loads[104], loadsAfterReset);

    // Scrolled by one row: 100 has left the list, 111 is new; it takes 100's
    // slot although every slot is full.
    CatalogueScroll() = 1;
    EXPECT_EQ(c.FindOrLoad(111), 0);
    EXPECT_EQ(c.GetSlot(0).key, 111);
    // Every key listed: a vehicle from outside the list takes slot 0.
    EXPECT_EQ(c.FindOrLoad(300), 0);
    EXPECT_EQ(c.GetSlot(0).key, 300);
}

TEST_F(IconCachesTest, MissingPicturesAreNotRetriedAndUnknownIdsChangeNothing) {
    UiIconCache& c = IconCacheB();
    c.Reset();
    const int slot = c.FindOrLoad(CountingIcons::kMissingFile);
    EXPECT_EQ(c.GetSlot(slot).key, CountingIcons::kMissingFile);
    EXPECT_EQ(c.GetSlot(slot).texture, nullptr);
    EXPECT_EQ(c.FindOrLoad(CountingIcons::kMissingFile), slot);
    EXPECT_EQ(icons_.loads[CountingIcons::kMissingFile], 1);

    const std::vector<int32_t> before = Keys(c);
    const gpu::TexturePtr kept = c.GetSlot(0).texture;
    CatalogueScroll() = 20;
    EXPECT_EQ(c.FindOrLoad(CountingIcons::kNotInCatalogue), 0);
    EXPECT_EQ(Keys(c), before);
    EXPECT_EQ(c.GetSlot(0).texture, kept);
    c.LoadIntoSlot(11, 100); // past the slots
    EXPECT_EQ(Keys(c), before);
}

TEST_F(IconCachesTest, ARepeatedIdInTheListGetsOneSlot) {
    VehicleIdList[3] = 101;
    IconCacheA().Reset();
    const std::vector<int32_t> keys = Keys(IconCacheA());
    EXPECT_EQ(std::count(keys.begin(), keys.end(), 101), 1);
    EXPECT_EQ(keys.back(), -1);
}

TEST_F(IconCachesTest, TeardownReleasesEachTextureOnceAndResetLoadsAfresh) {
    for (UiIconCache* c : {&IconCacheA(), &IconCacheB(), &IconCacheC(), &IconCacheD()}) c->Reset();
    ASSERT_EQ(icons_.made.size(), size_t(3 * 11 + 40));
    for (UiIconCache* c : {&IconCacheA(), &IconCacheB(), &IconCacheC(), &IconCacheD()}) c->ReleaseTextures();
    for (const auto& texture : icons_.made) EXPECT_TRUE(texture.expired());
    EXPECT_EQ(IconCacheA().GetSlot(0).key, 100); // keys stay until the reset
    // A second release finds nothing to release.
    for (UiIconCache* c : {&IconCacheA(), &IconCacheB(), &IconCacheC(), &IconCacheD()}) c->ReleaseTextures();
    icons_.made.clear();
    for (UiIconCache* c : {&IconCacheA(), &IconCacheB(), &IconCacheC(), &IconCacheD()}) c->Reset();
    EXPECT_EQ(icons_.made.size(), size_t(3 * 11 + 40));
    EXPECT_EQ(icons_.loads[100], 2 * 4);
    InvalidateIconKey(100);
    for (UiIconCache* c : {&IconCacheA(), &IconCacheB(), &IconCacheC(), &IconCacheD()})
        EXPECT_EQ(c->GetSlot(0).key, -1);
}

} // namespace
} // namespace kvtest
