// The structure strips: the rectangles and texture coordinates of each
// column, the tint colours, the render flags, and the strips drawn on the
// software device.
#include <gtest/gtest.h>

#include "GoldenImage.h"
#include "core/SingletonTable.h"
#include "gfx/GfxTestSupport.h"
#include "gfx/PaletteState.h"
#include "world/BuildTool.h"
#include "world/StructureSprites.h"
#include "support/ThreadedSuites.h"

#include <cstdint>
#include <vector>

KV_THREADED_SUITE(StructureSpritesTest);

namespace {

using gfxtest::DrawLog;
using gfxtest::EngineDevice;

class StructureSpritesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ToolState = ToolStateRecord{};
        SingletonTable.paletteState = &palette_;
    }
    void TearDown() override {
        SingletonTable.paletteState = nullptr;
        ToolState = ToolStateRecord{};
    }

    // A record of a width x depth type whose picture of w x h pixels fills
    // its texture (or is cut from a larger one at (u, v)).
    static StructureSpriteRecord Record(int width, int depth, float w, float h, int texW = 0, int texH = 0) {
        StructureSpriteRecord r;
        CStructureSprites::InitRecord(r, width, depth, 0, 1, w, h);
        for (int v = 0; v < 4; ++v) {
            r.textureWidth[v] = texW ? texW : int(w);
            r.textureHeight[v] = texH ? texH : int(h);
        }
        return r;
    }
    static const ScreenVertex* Column(const StructureSpriteRecord& r, int c) {
        return &r.vertices[std::size_t(c) * std::size_t(r.verticesPerColumn)];
    }

    CPaletteState palette_;
};

TEST_F(StructureSpritesTest, InitRecordSizesTheColumnsAndBlanksTheVertices) {
    const StructureSpriteRecord r = Record(2, 3, 140, 109);
    EXPECT_EQ(r.columnCount, 4);
    EXPECT_EQ(r.vertices.size(), 16u);
    EXPECT_EQ(r.primitivesPerColumn, 2);
    EXPECT_FLOAT_EQ(r.horizontalOrigin, -38.0f);
    EXPECT_FLOAT_EQ(r.verticalOrigin, 109.0f - 45.0f);
    for (const ScreenVertex& v : r.vertices) {
        EXPECT_EQ(v.colour, 0xFFFFFFFFu);
        EXPECT_EQ(v.rhw, 1.0f);
        EXPECT_EQ(v.z, 0.0f);
    }
    StructureSpriteRecord other;
    CStructureSprites::InitRecord(other, 1, 1, 1, 1, 64, 64);
    EXPECT_EQ(other.verticesPerColumn, 6);
    EXPECT_EQ(other.primitivesPerColumn, 4);
}

TEST_F(StructureSpritesTest, AOneCellTypeIsOneRectangleAtTheOrigins) {
    StructureSpriteRecord r = Record(1, 1, 64, 80);
    CStructureSprites::BuildQuads(r, 0, 0, 100, 200, 1.0f);
    const ScreenVertex* v = Column(r, 0);
    // Vertical origin (80 / 64 - 1) x 64 + 19 = 35.
    EXPECT_FLOAT_EQ(v[0].x, 100);
    EXPECT_FLOAT_EQ(v[0].y, 165);
    EXPECT_FLOAT_EQ(v[3].x, 164);
    EXPECT_FLOAT_EQ(v[3].y, 245);
    EXPECT_FLOAT_EQ(v[0].u, 0);
    EXPECT_FLOAT_EQ(v[3].u, 1);
    EXPECT_FLOAT_EQ(v[3].v, 1);
}

// A 2 x 3 type drawn at an odd variant turns to 3 x 2: corner column 2 of
// columns 0..3.
TEST_F(StructureSpritesTest, StripsOfATurnedTwoByThreeType) {
    const float W = 38 * 2 + 64 + 26, H = 100;
    StructureSpriteRecord r = Record(2, 3, W, H);
    struct Case {
        int column;
        float p, width, x, y; // picture start and width, offsets from the corner
    };
    const Case cases[] = {
        {0, 0, 38, 76, 38},
        {1, 38, 38, 38, 19},
        {2, 76, 64, 0, 0},
        {3, 140, 26, -26, 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        CStructureSprites::BuildQuads(r, 1, c.column, 10, 300, 1.0f);
        const ScreenVertex* v = Column(r, c.column);
        EXPECT_FLOAT_EQ(r.horizontalOrigin, -76);
        const float left = 10 - 76 + c.x + c.p;
        EXPECT_FLOAT_EQ(v[0].x, left);
        EXPECT_FLOAT_EQ(v[1].x, left + c.width);
        EXPECT_FLOAT_EQ(v[0].y, 300 - (H - 45) + c.y);
        EXPECT_FLOAT_EQ(v[2].y, 300 - (H - 45) + c.y + H);
        EXPECT_FLOAT_EQ(v[0].u, c.p / W);
        EXPECT_FLOAT_EQ(v[1].u, (c.p + c.width) / W);
    }
    // Every strip up to the corner starts at x, the ones beyond it 38 further.
    EXPECT_FLOAT_EQ(Column(r, 0)[0].x, 10);
    EXPECT_FLOAT_EQ(Column(r, 2)[0].x, 10);
    EXPECT_FLOAT_EQ(Column(r, 3)[0].x, 48);
}

TEST_F(StructureSpritesTest, APictureCutFromASharedTextureTakesWiderStripsAndItsPlace) {
    StructureSpriteRecord r = Record(2, 2, 128, 90, 512, 256);
    r.variantKind = 4;
    r.textureU[0] = 0.25f;
    r.textureV[0] = 0.5f;
    const struct {
        int column;
        float p, width;
    } cases[] = {{0, 0, 40}, {1, 38, 66}, {2, 102, 28}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        CStructureSprites::BuildQuads(r, 0, c.column, 0, 0, 2.0f);
        const ScreenVertex* v = Column(r, c.column);
        EXPECT_FLOAT_EQ(v[1].x - v[0].x, 2 * c.width);
        EXPECT_FLOAT_EQ(v[0].u, 0.25f + c.p / 512);
        EXPECT_FLOAT_EQ(v[1].u, 0.25f + (c.p + c.width) / 512);
        EXPECT_FLOAT_EQ(v[0].v, 0.5f);
        EXPECT_FLOAT_EQ(v[2].v, 0.5f + 90.0f / 256);
    }
}

TEST_F(StructureSpritesTest, StationStripsOfACutPicture) {
    // a = 2 columns left of the corner... the corner column 2, b = 2 right of it.
    StructureSpriteRecord r = Record(3, 3, 190, 90, 512, 256);
    const struct {
        int a, b, column;
        float p, width;
    } cases[] = {
        {2, 2, 0, 0, 68},
        {2, 2, 1, 64, 40},
        {2, 2, 2, 102, 40},
        {2, 0, 2, 102, 38},
        {0, 2, 0, 0, 28},
        {2, 2, 3, 102, 29},
        {2, 2, 4, 128, 38},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << " " << c.b << " " << c.column);
        CStructureSprites::BuildQuadsStation(r, c.a, c.b, c.column, 0, 0, 0, 1.0f);
        const ScreenVertex* v = Column(r, c.column);
        EXPECT_FLOAT_EQ(v[1].x - v[0].x, c.width);
        EXPECT_FLOAT_EQ(v[0].u, c.p / 512);
    }
}

TEST_F(StructureSpritesTest, TintColoursByKindAndMode) {
    // The light colour with components at the clamp edges: red 120 (1.8 x
    // 120 + 40 = 256), green 180 (1.2 x 180 = 216, 1.4 x 180 > 216) and
    // blue 119 (1.8 x 119 + 40 = 254).
    palette_.lightColour.shade = 0xC0'78'B4'77u;
    struct Case {
        const char* mode;
        int kind, value;
        std::uint32_t want;
    };
    const Case cases[] = {
        {"", 0, 0, 0xC078B477u},
        {"A", 0, 0, 0xC0'FF'FF'3Bu},
        {"B", 0, 0, 0xC0'3C'FF'FEu},
        {"C", 0, 0, 0xC0'FF'82'3Bu},
        {"AC", 0, 0, 0xC0'FF'82'3Bu}, // mode C comes first
        {"", 1, 0, 0xFFFFFFFFu},
        {"H", 1, 0, 0xFFFF8080u},
        {"", 2, 0x1234, 0xFF343434u},
        {"", 3, 0, 0xC0'3C'5A'4Fu},
        {"", 7, 0, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mode << " kind " << c.kind);
        CStructureSprites::ClearTintModeA();
        CStructureSprites::ClearTintModeB();
        CStructureSprites::ClearTintModeC();
        CStructureSprites::ClearHighlight();
        for (const char* m = c.mode; *m; ++m) {
            if (*m == 'A') CStructureSprites::SetTintModeA();
            if (*m == 'B') CStructureSprites::SetTintModeB();
            if (*m == 'C') CStructureSprites::SetTintModeC();
            if (*m == 'H') CStructureSprites::SetHighlight();
        }
        EXPECT_EQ(CStructureSprites::GetTintColour(c.value, c.kind), c.want);
    }
    // Just below the edges.
    palette_.lightColour.shade = 0xFF'77'B3'76u;
    CStructureSprites::ClearTintModeC();
    CStructureSprites::SetTintModeA();
    EXPECT_EQ(CStructureSprites::GetTintColour(0, 0), 0xFF'FE'FE'3Bu);
}

TEST_F(StructureSpritesTest, TheHighlightFlagTintsTheWholePicture) {
    EngineDevice engine(64, 64);
    ASSERT_EQ(engine.created(), 1);
    StructureSpriteRecord r = Record(1, 1, 64, 64);
    for (int highlight : {0, 1}) {
        DrawLog log;
        if (highlight) CStructureSprites::SetHighlight();
        CStructureSprites::Build(0, 0, r, nullptr, 0, 1.0f);
        ASSERT_EQ(log.calls.size(), 1u);
        ASSERT_EQ(log.calls[0].vertices.size(), 4u);
        for (const ScreenVertex& v : log.calls[0].vertices) EXPECT_EQ(v.colour, highlight ? 0xFFFF8080u : 0xFFFFFFFFu);
    }
}

TEST_F(StructureSpritesTest, AnimatedColumnsByStep) {
    EngineDevice engine(64, 64);
    ASSERT_EQ(engine.created(), 1);
    StructureSpriteRecord r = Record(2, 3, 166, 100);
    {
        // Both steps: nothing drawn, an empty rectangle.
        DrawLog log;
        const SpriteRect rect = CStructureSprites::BuildAnimated(1, 1, r, nullptr, 5, 5, 0, 1.0f, 0, 2, 0);
        EXPECT_TRUE(log.calls.empty());
        EXPECT_EQ(rect.left, 0);
        EXPECT_EQ(rect.width, 0);
    }
    {
        // One step right of the corner (column 2 at variant 0): drawn at
        // (x + r, y - r) in the tint.
        DrawLog log;
        const SpriteRect rect = CStructureSprites::BuildAnimated(0, 1, r, nullptr, 50, 60, 0, 1.0f, 0x40, 2, 0);
        ASSERT_EQ(log.calls.size(), 1u);
        EXPECT_EQ(log.calls[0].vertices[0].colour, 0xFF404040u);
        const ScreenVertex* v = Column(r, 2);
        // Origin -38, then X = -26 and P = 38 + 64 of the column past the corner.
        EXPECT_FLOAT_EQ(v[0].x, 51 - 38 - 26 + 102);
        EXPECT_FLOAT_EQ(v[0].y, 59 - (100 - 45) + 26);
        EXPECT_FLOAT_EQ(rect.left, v[0].x);
        EXPECT_FLOAT_EQ(rect.width, v[1].x - v[0].x + 1);
    }
    {
        // A step left beyond the first column draws column 0 in place.
        DrawLog log;
        (void)CStructureSprites::BuildAnimated(5, 0, r, nullptr, 0, 0, 0, 1.0f, 0, 2, 0);
        ASSERT_EQ(log.calls.size(), 1u);
        EXPECT_EQ(log.calls[0].vertices[0].x, Column(r, 0)[0].x);
        (void)CStructureSprites::BuildAnimated(0, 9, r, nullptr, 0, 0, 0, 1.0f, 0, 2, 0);
        EXPECT_EQ(log.calls.size(), 2u);
    }
}

TEST_F(StructureSpritesTest, TheMarkerIsStrongerAtItsTop) {
    EngineDevice engine(64, 64);
    ASSERT_EQ(engine.created(), 1);
    DrawLog log;
    CStructureSprites::DrawMarker(1, 2, 30, 40);
    ASSERT_EQ(log.calls.size(), 1u);
    const std::vector<ScreenVertex>& v = log.calls[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].colour, 0x802280D0u);
    EXPECT_EQ(v[1].colour, 0x802280D0u);
    EXPECT_EQ(v[2].colour, 0x402280D0u);
    EXPECT_EQ(v[3].colour, 0x402280D0u);
    EXPECT_EQ(v[3].x, 30);
    EXPECT_EQ(v[3].y, 40);
    EXPECT_EQ(log.calls[0].texture, nullptr);
}

// The strips of a 2 x 2 picture drawn one by one, with a marker, on the
// software device.
TEST_F(StructureSpritesTest, StripsDrawOnTheDevice) {
    EngineDevice engine(160, 120);
    ASSERT_EQ(engine.created(), 1);
    gpu::Device& d = engine.device();
    const int W = 128, H = 96;
    gpu::TexturePtr texture;
    ASSERT_EQ(d.CreateTexture(W, H, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, texture), gpu::kOk);
    gpu::LockedRect locked;
    ASSERT_EQ(texture->LockRect(0, locked, nullptr), gpu::kOk);
    for (int y = 0; y < H; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch);
        for (int x = 0; x < W; ++x)
            row[x] = 0xFF000000u | std::uint32_t(x * 2) << 16 | std::uint32_t(y * 2) << 8 |
                std::uint32_t((x / 16 + y / 16) % 2 ? 0xC0 : 0x40);
    }
    ASSERT_EQ(texture->UnlockRect(0), gpu::kOk);
    StructureSpriteRecord r = Record(2, 2, float(W), float(H));
    ASSERT_TRUE(gpu::Succeeded(d.BeginScene()));
    ASSERT_EQ(d.Clear(0, nullptr, gpu::kClearTarget | gpu::kClearZBuffer, 0xFF203040u, 1.0f, 0), gpu::kOk);
    // The three columns, the corner one tinted grey, each at the position
    // that puts the picture together with its top-left corner at (20, 10).
    (void)CStructureSprites::BuildAnimated(1, 0, r, texture, 20, 42, 0, 1.0f, 0, 4, 0);
    (void)CStructureSprites::BuildAnimated(0, 0, r, texture, 58, 61, 0, 1.0f, 0x80, 2, 0);
    (void)CStructureSprites::BuildAnimated(0, 1, r, texture, 83, 36, 0, 1.0f, 0, 4, 0);
    CStructureSprites::DrawMarker(100, 10, 150, 40);
    kvtest::ExpectPresentedFrameMatchesGolden(d, "world_structure_strips.bmp", 160, 120);
}

} // namespace
