// The ships' pictures: their models rendered into their own targets, the
// container ship's cargo and the lights at night, and ships without models.
#include "../../tools/kvdata/XModelText.h"
#include "transport/ShipTestSupport.h"
#include "gfx/GfxTestSupport.h"
#include "gfx/MeshCache.h"
#include "gfx/PaletteState.h"
#include "gfx/RenderTarget.h"
#include "gfx/ScreenPrimitives.h"
#include "gfx/TextureCache.h"
#include "platform/gpu/GpuTestSupport.h"
#include "support/ThreadedSuites.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

KV_THREADED_SUITE(ShipPicture);
KV_THREADED_SUITE(ShipSprite);
KV_THREADED_SUITE(ShipWithoutModel);

namespace {

// Each model a box standing on the deck: its half sizes, base height and
// place along the ship, coloured; the lights glow by themselves. The stacks
// are wider than the hull so that each shows in the ship's outline.
struct BoxModel {
    const char* file;
    float hx, hy, hz, base, along;
    std::array<float, 4> colour;
    bool lit;
};
constexpr std::array<float, 4> kHull = {0.2f, 0.3f, 0.6f, 1.0f};
constexpr std::array<float, 4> kCargo = {0.8f, 0.3f, 0.1f, 1.0f};
constexpr std::array<float, 4> kLamp = {1.0f, 0.9f, 0.5f, 1.0f};
// The stacks share their forward end: place plus half length is 16 for all four (12 + 4, 8 + 8, 4
// + 12, 0 + 16). Each larger count therefore extends 8 units further aft, and its picture differs.
// The bases equal the hull's full height, 4 on the first ship and 8 on the second.
const BoxModel kModels[] = {
    {"Model/ship/fu000.x", 6, 2, 24, 0, 0, kHull, false},
    {"Model/ship/fu000in.x", 5, 1, 2, 4, -20, kLamp, true},
    {"Model/container/container01.x", 8, 1.5f, 4, 4, 12, kCargo, false},
    {"Model/container/container02.x", 8, 1.5f, 8, 4, 8, kCargo, false},
    {"Model/container/container03.x", 8, 1.5f, 12, 4, 4, kCargo, false},
    {"Model/container/container04.x", 8, 1.5f, 16, 4, 0, kCargo, false},
    {"Model/ship2/fu001.x", 9, 4, 40, 0, 0, kHull, false},
    {"Model/ship2/fu001in.x", 8, 1, 36, 8, 0, kLamp, true},
};

std::string ModelText(const BoxModel& m) {
    using namespace kvdata;
    XMesh box = BoxMesh(m.hx, m.hy, m.hz);
    for (XVertex& v : box.vertices) {
        // The box is centred on the origin, so adding half its height puts its underside at the
        // base. A stack with base 4 and half height 1.5 spans 4 to 7.
        v.y += m.base + m.hy;
        v.z += m.along;
    }
    XMaterial material;
    material.diffuse =
        m.lit ? std::array<float, 4>{1.0f, 0.9f, 0.5f, 1.0f} : std::array<float, 4>{0.5f, 0.5f, 0.6f, 1.0f};
    // Emissive colour does not depend on the scene's light, which lets the lamps stand out when
    // the hull is dark.
    if (m.lit) material.emissive = {1.0f, 0.9f, 0.5f};
    box.materials = {material};
    return StaticModelText(box);
}

class ShipPicture : public kvtest::SeaFixture {
protected:
    void SetUp() override {
        SingletonTable.textureCache = &textures_;
        SingletonTable.meshCache = &meshes_;
        EXPECT_EQ(meshes_.Init(), 1);
        for (const BoxModel& m : kModels) {
            if (m.file == missing_) continue;
            const std::string text = ModelText(m);
            ASSERT_TRUE(kvtest::WriteFile(folder_.Path(m.file), std::vector<uint8_t>(text.begin(), text.end())));
        }
        // The base fixture comes last because it creates the ships, and they load their models
        // then: the caches must be registered and the model files written by that time.
        kvtest::SeaFixture::SetUp();
    }
    void TearDown() override {
        // The ships go before the caches, as they use meshes and textures that the caches own. The
        // table's pointers are cleared after the caches are destroyed.
        kvtest::SeaFixture::TearDown();
        SingletonTable.paletteState = nullptr;
        meshes_.Destroy();
        textures_.Destroy();
        SingletonTable.meshCache = nullptr;
        SingletonTable.textureCache = nullptr;
    }

    std::vector<uint32_t> Pixels(const CShip& ship) {
        const CRenderTarget* target = ship.Picture();
        EXPECT_NE(target, nullptr);
        // EXPECT_NE does not stop the function, and an ASSERT cannot be used where a value is
        // returned, so the null target needs its own way out.
        if (!target) return {};
        gpu::Device& device = engine_.device();
        gpu::SurfacePtr surface, copy;
        EXPECT_EQ(target->GetSurface(&surface), 1);
        // The target is copied into a system memory surface of the same size and format before its
        // pixels are read, as GetRenderTargetData requires.
        EXPECT_EQ(device.CreateOffscreenPlainSurface(
                      target->GetWidth(), target->GetHeight(), gpu::Format::A8R8G8B8, gpu::Pool::SystemMem, copy),
            gpu::kOk);
        EXPECT_EQ(device.GetRenderTargetData(surface, copy), gpu::kOk);
        return gputest::Pixels(*copy);
    }
    static std::size_t Drawn(const std::vector<uint32_t>& pixels) {
        // Counts pixels by the alpha in the top byte, so a black but opaque pixel counts as drawn
        // and a cleared one does not.
        return std::size_t(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) != 0; }));
    }

    std::string missing_;
    gfxtest::EngineDevice engine_{128, 128};
    gfxtest::GameFolder folder_;
    CTextureCache textures_;
    CMeshCache meshes_;
    CPaletteState palette_;
};

TEST_F(ShipPicture, EachShipRendersItsModelsIntoItsOwnTarget) {
    struct Case {
        int fleet;
        int side;
    };
    for (const Case c : {Case{0, 256}, Case{1, 512}}) {
        SCOPED_TRACE(c.fleet);
        CShip& ship = *ships_->FleetShip(c.fleet);
        ASSERT_TRUE(ship.HasPicture());
        EXPECT_EQ(ship.Picture()->GetWidth(), c.side);
        EXPECT_EQ(ship.Picture()->GetHeight(), c.side);
        EXPECT_EQ(ship.Picture()->GetFormat(), gpu::Format::A8R8G8B8);
        // Before the first Render the target must already be clear, or the counts below would
        // include leftover pixels.
        EXPECT_EQ(Drawn(Pixels(ship)), 0u);
        ship.Render(0.0f);
        const std::vector<uint32_t> ahead = Pixels(ship);
        EXPECT_GT(Drawn(ahead), 100u);
        // The ship must leave more than half the target empty: fewer than 32,768 of the 65,536
        // pixels for the side of 256. A picture filled by a wrong clear or scale fails here.
        EXPECT_LT(Drawn(ahead), std::size_t(c.side) * std::size_t(c.side) / 2);
        ship.Render(1.0f);
        EXPECT_NE(Pixels(ship), ahead); // turned to another heading
    }
}

TEST_F(ShipPicture, TheContainerShipCarriesTheStackOfItsCount) {
    CContainerShip& ship = Container();
    std::vector<std::vector<uint32_t>> pictures;
    for (int16_t count = 0; count <= 4; ++count) {
        ship.containers = count;
        ship.Render(0.0f);
        pictures.push_back(Pixels(ship));
    }
    // Compares all ten pairs of the five pictures, so two counts that shared one stack would show
    // up even when they are not neighbours.
    for (std::size_t a = 0; a < pictures.size(); ++a)
        for (std::size_t b = a + 1; b < pictures.size(); ++b) EXPECT_NE(pictures[a], pictures[b]) << a << " " << b;
}

TEST_F(ShipPicture, TheLightsShowOnlyInTheDark) {
    CShipType2& ship = Cruiser();
    SingletonTable.paletteState = &palette_;
    palette_.lightColour.level = 0;
    ship.Render(0.0f);
    const std::vector<uint32_t> day = Pixels(ship);
    // The light level is the one thing changed between the two renders, so a difference can come
    // only from the lamps or the shading that depends on it.
    palette_.lightColour.level = 255;
    ship.Render(0.0f);
    const std::vector<uint32_t> night = Pixels(ship);
    EXPECT_NE(night, day);
    EXPECT_GT(Drawn(day), 0u);
}

TEST_F(ShipPicture, TheLightColourShadesTheHull) {
    CShipType2& ship = Cruiser();
    SingletonTable.paletteState = &palette_;
    ship.Render(0.0f);
    const std::vector<uint32_t> white = Pixels(ship);
    palette_.lightColour.shade = 0xFF202040u;
    ship.Render(0.0f);
    EXPECT_NE(Pixels(ship), white);
}

class ShipWithoutModel : public ShipPicture {
protected:
    void SetUp() override {
        // The name has to be set before the base SetUp runs, because that is where the files are
        // written and this one is left out.
        missing_ = "Model/container/container03.x";
        ShipPicture::SetUp();
    }
};

TEST_F(ShipWithoutModel, AMissingModelLeavesThatShipWithoutAPicture) {
    CContainerShip& ship = Container();
    EXPECT_FALSE(ship.HasPicture());
    EXPECT_EQ(ship.Picture(), nullptr);
    // Loading is all or nothing: one absent stack drops the hull, the lights and the other stacks
    // too, so no half-built ship is drawn.
    EXPECT_TRUE(ship.models.empty());
    ship.containers = 3;
    ship.Render(0.5f); // draws nothing, keeps the heading
    EXPECT_FLOAT_EQ(ship.renderedYaw, 0.5f);
    // The other ship's models are all there.
    EXPECT_TRUE(Cruiser().HasPicture());
    // The two meshes left are the other ship's hull and lights. Those loaded for the container
    // ship before the gap was found must not stay in the cache.
    EXPECT_EQ(meshes_.Items().size(), 2u);
}

TEST_F(ShipPicture, WithoutADeviceTheShipsHaveNoPicture) {
    SingletonTable.d3dDevice = nullptr;
    // The ships from SetUp already have their targets, so they must be set up again with the
    // device pointer cleared. Render still counts its calls although it has nowhere to draw.
    ships_->Reset();
    for (int fleet = 0; fleet < 2; ++fleet) {
        CShip& ship = *ships_->FleetShip(fleet);
        EXPECT_FALSE(ship.HasPicture()) << fleet;
        ship.Render(0.0f);
        EXPECT_EQ(ship.renderCount, 1) << fleet;
    }
}

} // namespace

// The sprite: drawn at the first footprint cell of the fleet in a frame and
// again at the corner of the footprint that the view draws first.
class ShipSprite : public ShipPicture {
protected:
    void SetUp() override {
        ShipPicture::SetUp();
        SetScreenDrawRecorder([this](const ScreenDrawCall& call) { draws_.push_back(call); });
    }
    void TearDown() override {
        // The recorder holds this fixture's address, so it is removed before the rest is torn
        // down; a later draw would otherwise write into a destroyed object.
        SetScreenDrawRecorder(nullptr);
        ShipPicture::TearDown();
    }
    std::vector<ScreenDrawCall> draws_;
};

TEST_F(ShipSprite, TheShipIsDrawnAtItsFirstCellAndAtTheViewsFirstCorner) {
    struct Case {
        int view;
        int cornerX, cornerY; // the footprint's cell drawn first in the view
    };
    // The footprint spans 9 to 11 on both axes around the ship at (10, 10). Turning the view moves
    // the cell drawn first from one corner to the next, so the four views cover all four.
    const Case cases[] = {{0, 9, 9}, {1, 11, 9}, {2, 11, 11}, {3, 9, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        ships_->Reset();
        ships_->SetView(c.view);
        CContainerShip& ship = Container();
        Launch(ship, {{10, 10}, {20, 10}});
        // An advance of zero is enough here: it lays the footprint and clears the drawn flags
        // without moving the ship away from (10, 10).
        ships_->AccumulateTime(0);
        draws_.clear();
        ships_->ForEachInCell(10, 10, 0.5f);               // first of the frame
        ships_->ForEachInCell(10, 11, 0.5f);               // flag set: none
        ships_->ForEachInCell(c.cornerX, c.cornerY, 0.5f); // the corner again
        ships_->ForEachInCell(30, 30, 0.5f);               // no ship there
        ASSERT_EQ(draws_.size(), 2u);
        float cx = 0.0f, cy = 0.0f;
        const ViewPoint& p = ship.viewPos[std::size_t(c.view)];
        view_->ViewToScreen(p.x, p.y, cx, cy);
        for (const ScreenDrawCall& d : draws_) {
            ASSERT_EQ(d.vertices.size(), 4u);
            float left = d.vertices[0].x, top = d.vertices[0].y, right = left, bottom = top;
            for (const ScreenVertex& v : d.vertices) {
                left = std::min(left, v.x);
                right = std::max(right, v.x);
                top = std::min(top, v.y);
                bottom = std::max(bottom, v.y);
                EXPECT_EQ(v.colour, 0xFFFFFFFFu);
            }
            EXPECT_FLOAT_EQ(right - left, 128.0f); // 256 × 0.5
            EXPECT_FLOAT_EQ(bottom - top, 128.0f);
            // The sprite is centred on the ship's point, half of 128 to either side. The further
            // 0.5 aligns texels with pixel centres, as Direct3D 9 needs for pretransformed
            // vertices.
            EXPECT_FLOAT_EQ(left, cx - 64.0f - 0.5f);
            EXPECT_FLOAT_EQ(top, cy - 64.0f - 0.5f);
            EXPECT_NE(d.texture, nullptr);
        }
    }
}

TEST_F(ShipWithoutModel, AShipWithoutAPictureDrawsNoSprite) {
    std::vector<ScreenDrawCall> draws;
    SetScreenDrawRecorder([&draws](const ScreenDrawCall& call) { draws.push_back(call); });
    CContainerShip& ship = Container();
    Launch(ship, {{10, 10}, {20, 10}});
    ships_->AccumulateTime(0);
    ships_->ForEachInCell(10, 10, 1.0f);
    // The recorder refers to the local list, so it has to be removed before the test returns.
    SetScreenDrawRecorder(nullptr);
    EXPECT_TRUE(draws.empty());
}
