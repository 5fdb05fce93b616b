// Merged 2D draws: which draws a batch holds together, where it sends them,
// and that the screen shows exactly what the separate draws would.
#include "GfxTestSupport.h"

#include "gfx/ScreenBatch.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Checks merged drawing mainly by comparison: the same scene is rendered once with its draws going
// straight to the device and once through a CScreenBatch, and the two frames must match pixel for
// pixel. Render prepares the texture and states, hands the scene a Draw function from Sender, and
// lets the batch go out of scope before the scene ends so that held draws still arrive. A DrawLog
// opened just before the batched pass records what was sent, which shows how draws were grouped.
// Tests about flushing, order and flat shading use a batch directly and look only at the log and
// the device states.
KV_THREADED_SUITE(ScreenBatch);

namespace {

using gfxtest::DrawLog;
using gfxtest::EngineDevice;

// The frame size for all tests here. The full viewport put back in the middle of a run is built
// from it as well.
constexpr int kWidth = 64, kHeight = 48;

// A 4 × 4 texture of distinct, partly transparent texels.
gpu::TexturePtr PatternTexture(gpu::Device& device, uint32_t seed) {
    // The checks are EXPECT and not ASSERT because an ASSERT returns without a value and cannot be
    // used in a function that answers one.
    gpu::TexturePtr texture;
    EXPECT_TRUE(gpu::Succeeded(device.CreateTexture(4, 4, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, texture)));
    gpu::LockedRect locked;
    EXPECT_TRUE(gpu::Succeeded(texture->LockRect(0, locked, nullptr)));
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            // Alpha cycles through 0x40, 0x70, 0xA0 and 0xD0, so no texel is opaque or invisible
            // and the order of blended draws matters. Seed 1 gives 0x70351F07 at (0, 0). With the
            // seeds 1 to 3 used here the colour sum stays within 24 bits; from seed 5 it would
            // spill into the alpha byte.
            const uint32_t texel =
                ((0x40u + 0x30u * ((x + y + seed) % 4)) << 24) | (seed * 0x00351F07u + x * 0x3F00u + y * 0x3Fu);
            // Rows are stepped by the locked pitch, which may be larger than the 16 bytes of four
            // texels.
            std::memcpy(static_cast<uint8_t*>(locked.bits) + size_t(y) * size_t(locked.pitch) + x * 4, &texel, 4);
        }
    EXPECT_TRUE(gpu::Succeeded(texture->UnlockRect(0)));
    return texture;
}

// A quad as a strip (top-left, top-right, bottom-left, bottom-right) whose
// corners have their own colours.
std::array<ScreenVertex, 4> Quad(float x, float y, float w, float h, uint32_t colour) {
    // The first corner keeps the colour as given, which is how the tests recognise a draw in the
    // log. The others flip bits in red, green and blue only: 0xC0FF8040 becomes 0xC0CFA050 at the
    // top right, with the same alpha.
    return {{{x, y, 0, 1, colour, 0, 0}, {x + w, y, 0, 1, colour ^ 0x00302010u, 1, 0},
        {x, y + h, 0, 1, colour ^ 0x00103020u, 0, 1}, {x + w, y + h, 0, 1, colour ^ 0x00203010u, 1, 1}}};
}

// The states every scene starts from: textured, blended, nothing culled,
// and every other state a run depends on at its initial value.
void StartStates(gpu::Device& d, const gpu::TexturePtr& texture) {
    // An ASSERT that fails here ends only this function; the caller carries on.
    gpu::SurfacePtr back;
    ASSERT_EQ(d.GetBackBuffer(back), gpu::kOk);
    // Puts the back buffer in place again, as an earlier scene may have drawn elsewhere.
    ASSERT_EQ(d.SetRenderTarget(0, back), gpu::kOk);
    ASSERT_EQ(d.SetFVF(kScreenVertexFvf), gpu::kOk);
    ASSERT_EQ(d.SetTexture(0, texture), gpu::kOk);
    // One of the state cases binds a stage-1 texture, which must not reach the next scene.
    ASSERT_EQ(d.SetTexture(1, nullptr), gpu::kOk);
    const std::pair<uint32_t, uint32_t> renderStates[] = {{gpu::kRsCullMode, gpu::kCullNone},
        {gpu::kRsAlphaBlendEnable, 1}, {gpu::kRsSrcBlend, gpu::kBlendSrcAlpha},
        {gpu::kRsDestBlend, gpu::kBlendInvSrcAlpha}, {gpu::kRsShadeMode, gpu::kShadeGouraud},
        {gpu::kRsAlphaTestEnable, 0}};
    // Alpha test is only switched off; its reference and comparison keep older values, which do
    // not matter until a scene enables it and sets both.
    for (const auto& [state, value] : renderStates) ASSERT_EQ(d.SetRenderState(state, value), gpu::kOk);
    const std::pair<uint32_t, uint32_t> stageStates[] = {{gpu::kTssColorOp, gpu::kTopModulate},
        {gpu::kTssColorArg1, gpu::kTaTexture}, {gpu::kTssColorArg2, gpu::kTaDiffuse},
        {gpu::kTssAlphaOp, gpu::kTopModulate}, {gpu::kTssTexCoordIndex, 0}};
    for (const auto& [state, value] : stageStates) ASSERT_EQ(d.SetTextureStageState(0, state, value), gpu::kOk);
    ASSERT_EQ(d.SetSamplerState(0, gpu::kSampMagFilter, gpu::kTexfPoint), gpu::kOk);
    ASSERT_EQ(d.SetSamplerState(0, gpu::kSampMinFilter, gpu::kTexfPoint), gpu::kOk);
    ASSERT_EQ(d.SetSamplerState(0, gpu::kSampAddressU, gpu::kTaddressWrap), gpu::kOk);
}

// Draws through a batch, or straight to the device when batch is null.
using Draw =
    std::function<void(gpu::PrimitiveType, uint32_t, const void*, uint32_t, uint32_t, const uint16_t*, uint32_t)>;
Draw Sender(gpu::Device& d, CScreenBatch* batch) {
    // The function holds a reference to the device and a bare pointer to the batch, so it must not
    // outlive either. Both branches take the same arguments, and a scene cannot tell which one it
    // is using.
    return [&d, batch](gpu::PrimitiveType type, uint32_t prims, const void* v, uint32_t count, uint32_t stride,
               const uint16_t* indices, uint32_t indexCount) {
        if (batch)
            batch->Draw(type, prims, v, count, stride, indices, indexCount);
        else
            gfx_detail::SubmitDraw(d, type, prims, v, count, stride, indices, indexCount);
    };
}

void StripQuad(const Draw& draw, float x, float y, uint32_t colour) {
    // The corners live only until this function returns, while a held draw is sent later, so these
    // tests depend on the batch not reading the caller's memory after Draw.
    const auto q = Quad(x, y, 21.0f, 17.0f, colour);
    draw(gpu::PrimitiveType::TriangleStrip, 2, q.data(), 4, sizeof(ScreenVertex), nullptr, 0);
}

// Renders a scene (draws and state changes) into a fresh frame, with or
// without a batch, and answers the frame.
std::vector<uint32_t> Render(EngineDevice& engine, bool batched,
    const std::function<void(gpu::Device&, const Draw&, const gpu::TexturePtr&)>& scene) {
    gpu::Device& d = engine.device();
    const gpu::TexturePtr texture = PatternTexture(d, 1);
    EXPECT_EQ(d.BeginScene(), gpu::kOk);
    // Clears whatever target is bound at this point, before StartStates selects the back buffer. A
    // scene that switches targets therefore has to switch back before it ends.
    EXPECT_EQ(d.Clear(0, nullptr, gpu::kClearTarget, 0xFF204060u, 1.0f, 0), gpu::kOk);
    StartStates(d, texture);
    {
        // The inner scope matters: leaving it destroys the batch, which sends the draws still held
        // while the scene is open. Without batching the object exists too but receives no draws.
        CScreenBatch batch;
        scene(d, Sender(d, batched ? &batch : nullptr), texture);
    }
    EXPECT_EQ(d.EndScene(), gpu::kOk);
    EXPECT_EQ(d.Present(nullptr, nullptr), gpu::kOk);
    std::vector<uint32_t> frame;
    int32_t w = 0, h = 0;
    // Reads the presented picture, so a draw that arrived after Present would be missing from the
    // comparison.
    d.GetLastPresentedFrame(frame, w, h);
    return frame;
}

// Renders a scene without and with a batch, expects the same frame, and
// answers the draws the batch sent.
std::vector<ScreenDrawCall> BatchedCallsOfTheSameFrame(
    EngineDevice& engine, const std::function<void(gpu::Device&, const Draw&, const gpu::TexturePtr&)>& scene) {
    // Runs before the log exists, so that the separate draws are not counted among those answered.
    const std::vector<uint32_t> separate = Render(engine, false, scene);
    DrawLog log;
    EXPECT_EQ(Render(engine, true, scene), separate);
    return log.calls;
}

TEST(ScreenBatch, OneRunOfOverlappingQuadsIsOneDrawWithTheSamePixels) {
    EngineDevice engine(kWidth, kHeight);
    // Overlapping, blended quads, a strip of four triangles, and an indexed
    // list: their order shows in the pixels.
    auto scene = [](gpu::Device&, const Draw& draw, const gpu::TexturePtr&) {
        // The second quad overlaps the first, and both are translucent, so sending them in the
        // other order would change the blended pixels.
        StripQuad(draw, 3.25f, 2.5f, 0xC0FF8040u);
        StripQuad(draw, 12.5f, 9.75f, 0x804080FFu);
        const std::array<ScreenVertex, 6> strip = {{{30, 20, 0, 1, 0xFFFFFFFFu, 0, 0},
            {50, 18, 0, 1, 0x80FF0000u, 1, 0}, {28, 40, 0, 1, 0xFF00FF00u, 0, 1}, {52, 38, 0, 1, 0x400000FFu, 1, 1},
            {31, 47, 0, 1, 0xFFFFFF00u, 0, 0}, {47, 46, 0, 1, 0xFF00FFFFu, 1, 0}}};
        draw(gpu::PrimitiveType::TriangleStrip, 4, strip.data(), 6, sizeof(ScreenVertex), nullptr, 0);
        const auto q = Quad(8.0f, 20.0f, 30.0f, 12.0f, 0xA0FFFFFFu);
        // Starts at the last corner instead of 0, so the order of the list's own indices has to
        // survive the merge.
        constexpr uint16_t kList[6] = {3, 1, 0, 0, 2, 3};
        draw(gpu::PrimitiveType::TriangleList, 2, q.data(), 4, sizeof(ScreenVertex), kList, 6);
    };
    const std::vector<uint32_t> separate = Render(engine, false, scene);
    DrawLog log;
    const std::vector<uint32_t> merged = Render(engine, true, scene);
    EXPECT_EQ(merged, separate);
    ASSERT_EQ(log.calls.size(), 1u);
    const ScreenDrawCall& call = log.calls[0];
    EXPECT_EQ(call.primitive, gpu::PrimitiveType::TriangleList);
    // Two quads of 2 triangles, a strip of 4 and a list of 2 make 10 triangles, from 4 + 4 + 6 + 4
    // = 18 vertices.
    EXPECT_EQ(call.primitiveCount, 10u);
    ASSERT_EQ(call.vertices.size(), 18u);
    // Each strip's odd triangles as the device turns them, (1, 0, 2); the
    // list's indices moved past the vertices before them.
    const std::vector<uint16_t> want = {
        0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7, 8, 9, 10, 10, 9, 11, 10, 11, 12, 12, 11, 13, 17, 15, 14, 14, 16, 17};
    // The first quad's second triangle, strip corners 1, 2, 3, becomes 2, 1, 3 to keep its facing.
    // The list comes after 14 vertices, so 3, 1, 0 becomes 17, 15, 14.
    EXPECT_EQ(call.indices, want);
    // Vertex 4 is the first corner of the second quad, so vertices are stored in the order of the
    // draws.
    EXPECT_FLOAT_EQ(call.vertices[4].x, 12.5f);
    EXPECT_EQ(call.vertices[4].colour, 0x804080FFu);
}

// Each state a run depends on, changed between two quads: the run ends
// there, the first quad is drawn with the states it was made with and the
// device keeps the new ones.
TEST(ScreenBatch, EachStateChangeEndsTheRunAndKeepsThePixels) {
    EngineDevice engine(kWidth, kHeight);
    gpu::SurfacePtr otherTarget;
    ASSERT_EQ(engine.device().CreateRenderTarget(kWidth, kHeight, gpu::Format::A8R8G8B8, otherTarget), gpu::kOk);
    struct Case {
        const char* what;
        std::function<void(gpu::Device&)> change;
    };
    // These helpers build the change to be run later. They capture by value because their
    // parameters are gone when the scene calls it.
    auto rs = [](uint32_t state, uint32_t value) {
        return [=](gpu::Device& d) { ASSERT_EQ(d.SetRenderState(state, value), gpu::kOk); };
    };
    auto tss = [](uint32_t state, uint32_t value) {
        return [=](gpu::Device& d) { ASSERT_EQ(d.SetTextureStageState(0, state, value), gpu::kOk); };
    };
    auto sampler = [](uint32_t state, uint32_t value) {
        return [=](gpu::Device& d) { ASSERT_EQ(d.SetSamplerState(0, state, value), gpu::kOk); };
    };
    const Case cases[] = {
        {"texture", [](gpu::Device& d) { ASSERT_EQ(d.SetTexture(0, PatternTexture(d, 2)), gpu::kOk); }},
        {"no texture", [](gpu::Device& d) { ASSERT_EQ(d.SetTexture(0, nullptr), gpu::kOk); }},
        {"stage-1 texture", [](gpu::Device& d) { ASSERT_EQ(d.SetTexture(1, PatternTexture(d, 3)), gpu::kOk); }},
        {"vertex format", [](gpu::Device& d) { ASSERT_EQ(d.SetFVF(kColourVertexFvf), gpu::kOk); }},
        {"blending off", rs(gpu::kRsAlphaBlendEnable, 0)},
        {"source factor", rs(gpu::kRsSrcBlend, gpu::kBlendOne)},
        {"destination factor", rs(gpu::kRsDestBlend, gpu::kBlendOne)},
        {"culling", rs(gpu::kRsCullMode, gpu::kCullCCW)},
        {"flat shading", rs(gpu::kRsShadeMode, gpu::kShadeFlat)},
        {"alpha test",
            [](gpu::Device& d) {
                // The reference falls between the texture's alphas 0x70 and 0xA0. The test is
                // enabled last, once its reference and comparison are in place.
                ASSERT_EQ(d.SetRenderState(gpu::kRsAlphaRef, 0x90), gpu::kOk);
                ASSERT_EQ(d.SetRenderState(gpu::kRsAlphaFunc, gpu::kCmpGreater), gpu::kOk);
                ASSERT_EQ(d.SetRenderState(gpu::kRsAlphaTestEnable, 1), gpu::kOk);
            }},
        {"stage colour operation", tss(gpu::kTssColorOp, gpu::kTopSelectArg2)},
        {"stage alpha operation", tss(gpu::kTssAlphaOp, gpu::kTopSelectArg1)},
        {"stage colour argument", tss(gpu::kTssColorArg1, gpu::kTaDiffuse)},
        {"coordinate set", tss(gpu::kTssTexCoordIndex, 1)},
        {"sampler filter", sampler(gpu::kSampMagFilter, gpu::kTexfLinear)},
        {"sampler address", sampler(gpu::kSampAddressU, gpu::kTaddressClamp)},
        {"viewport",
            [](gpu::Device& d) {
                ASSERT_EQ(d.SetViewport(gpu::Viewport{4, 6, 40, 30, 0.0f, 1.0f}), gpu::kOk);
            }},
        {"target", [&otherTarget](gpu::Device& d) { ASSERT_EQ(d.SetRenderTarget(0, otherTarget), gpu::kOk); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto scene = [&c](gpu::Device& d, const Draw& draw, const gpu::TexturePtr&) {
            // Two quads before the change and two after, so the log shows both that equal states
            // merge and where the run stops.
            StripQuad(draw, 3.25f, 2.5f, 0xC0FF8040u);
            StripQuad(draw, 7.5f, 5.75f, 0x90408020u);
            c.change(d);
            StripQuad(draw, 12.5f, 9.75f, 0x80408CFFu);
            StripQuad(draw, 18.0f, 12.5f, 0xE0FFFF80u);
            // A draw the batch does not take sends the held ones; then back
            // on the back buffer for the picture.
            const auto line = Quad(0, 0, 9, 9, 0xFFFFFFFFu);
            draw(gpu::PrimitiveType::LineList, 1, line.data(), 4, sizeof(ScreenVertex), nullptr, 0);
            gpu::SurfacePtr back;
            ASSERT_EQ(d.GetBackBuffer(back), gpu::kOk);
            ASSERT_EQ(d.SetRenderTarget(0, back), gpu::kOk);
        };
        const std::vector<uint32_t> separate = Render(engine, false, scene);
        DrawLog log;
        const std::vector<uint32_t> merged = Render(engine, true, scene);
        EXPECT_EQ(merged, separate);
        // Only a minimum, since the number of calls depends on the case: with flat shading, for
        // example, the later strips go out one by one, and the line is logged too.
        ASSERT_GE(log.calls.size(), 2u);
        // Exactly the two quads drawn before the change. A larger count would mean a later quad
        // was drawn with states it was not made for.
        EXPECT_EQ(log.calls[0].primitiveCount, 4u);
        EXPECT_EQ(log.calls[0].vertices[0].colour, 0xC0FF8040u);
    }
}

// States set again to the values they have, or changed and put back
// between two draws, leave the run whole; a change made after a flush ends
// the next run as any other.
TEST(ScreenBatch, StatesSetAgainOrPutBackKeepTheRun) {
    EngineDevice engine(kWidth, kHeight);
    auto scene = [](gpu::Device& d, const Draw& draw, const gpu::TexturePtr& texture) {
        StripQuad(draw, 3.25f, 2.5f, 0xC0FF8040u);
        // Sets the same texture and vertex format again, which must not split the run.
        ASSERT_EQ(d.SetTexture(0, texture), gpu::kOk);
        ASSERT_EQ(d.SetFVF(kScreenVertexFvf), gpu::kOk);
        StripQuad(draw, 7.5f, 5.75f, 0x90408020u);
        // Four states change and return before the next draw, and not in the reverse of the order
        // they changed in. What counts is their values when a draw is made, not how often they
        // were set.
        ASSERT_EQ(d.SetRenderState(gpu::kRsAlphaBlendEnable, 0), gpu::kOk);
        ASSERT_EQ(d.SetTexture(0, nullptr), gpu::kOk);
        ASSERT_EQ(d.SetViewport(gpu::Viewport{4, 6, 40, 30, 0.0f, 1.0f}), gpu::kOk);
        ASSERT_EQ(d.SetViewport(gpu::Viewport{0, 0, kWidth, kHeight, 0.0f, 1.0f}), gpu::kOk);
        ASSERT_EQ(d.SetTexture(0, texture), gpu::kOk);
        ASSERT_EQ(d.SetRenderState(gpu::kRsAlphaBlendEnable, 1), gpu::kOk);
        StripQuad(draw, 12.5f, 9.75f, 0x80408CFFu);
        // A flush between, then a change: a run of its own.
        gfx_detail::FlushScreenBatch();
        // Sent with the old source factor even though the factor changes before this quad leaves
        // the batch.
        StripQuad(draw, 14.0f, 3.0f, 0xFF10E0A0u);
        ASSERT_EQ(d.SetRenderState(gpu::kRsSrcBlend, gpu::kBlendOne), gpu::kOk);
        StripQuad(draw, 18.0f, 12.5f, 0xE0FFFF80u);
    };
    const std::vector<ScreenDrawCall> calls = BatchedCallsOfTheSameFrame(engine, scene);
    // Three quads before the flush make 6 triangles, then one quad on each side of the factor
    // change makes 2 each.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].primitiveCount, 6u);
    EXPECT_EQ(calls[1].primitiveCount, 2u);
    EXPECT_EQ(calls[1].srcBlend, uint32_t(gpu::kBlendSrcAlpha));
    EXPECT_EQ(calls[2].srcBlend, uint32_t(gpu::kBlendOne));
}

// A draw whose vertices are spaced otherwise than the held run's starts a
// run of its own, read with its own spacing.
TEST(ScreenBatch, ADrawWithAnotherStrideStartsARunWithItsStride) {
    EngineDevice engine(kWidth, kHeight);
    struct PaddedVertex {
        ScreenVertex v;
        float pad[3];
    };
    auto scene = [](gpu::Device&, const Draw& draw, const gpu::TexturePtr&) {
        StripQuad(draw, 3.25f, 2.5f, 0xC0FF8040u);
        const auto q = Quad(12.5f, 9.75f, 21.0f, 17.0f, 0x80408CFFu);
        std::array<PaddedVertex, 4> padded{};
        // The padding holds huge coordinates. Read at the plain vertex spacing, it would turn up
        // as positions far off the screen and spoil both the frame and the vertex check.
        for (size_t i = 0; i < q.size(); ++i) padded[i] = {q[i], {-1.0e6f, 1.0e6f, -1.0e6f}};
        draw(gpu::PrimitiveType::TriangleStrip, 2, padded.data(), 4, sizeof(PaddedVertex), nullptr, 0);
        // The same stride as the draw before, so these two merge with each other while staying
        // apart from the first quad.
        draw(gpu::PrimitiveType::TriangleStrip, 2, padded.data(), 4, sizeof(PaddedVertex), nullptr, 0);
    };
    const std::vector<ScreenDrawCall> calls = BatchedCallsOfTheSameFrame(engine, scene);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].primitiveCount, 4u);
    ASSERT_EQ(calls[1].vertices.size(), 8u);
    // The second corner is the first one whose place depends on the stride: 12.5 + 21 = 33.5.
    EXPECT_EQ(calls[1].vertices[1].x, 12.5f + 21.0f);
}

TEST(ScreenBatch, AFlushLeavesTheDeviceWithTheStatesSetSince) {
    EngineDevice engine(kWidth, kHeight);
    gpu::Device& d = engine.device();
    const gpu::TexturePtr first = PatternTexture(d, 1), second = PatternTexture(d, 2);
    StartStates(d, first);
    CScreenBatch batch;
    StripQuad(Sender(d, &batch), 1.0f, 1.0f, 0xFFFFFFFFu);
    // These changes come while the quad is held, so the device's states no longer match the ones
    // it was drawn with.
    ASSERT_EQ(d.SetTexture(0, second), gpu::kOk);
    ASSERT_EQ(d.SetRenderState(gpu::kRsAlphaBlendEnable, 0), gpu::kOk);
    ASSERT_EQ(d.SetTextureStageState(0, gpu::kTssTexCoordIndex, 1), gpu::kOk);
    // Opened just before the flush, which is the only thing it should record.
    DrawLog log;
    batch.Flush();
    ASSERT_EQ(log.calls.size(), 1u);
    // The quad goes out with the texture, blending and coordinate set in force when it was drawn.
    EXPECT_EQ(log.calls[0].texture, first);
    EXPECT_EQ(log.calls[0].alphaBlend, 1u);
    EXPECT_EQ(log.calls[0].texCoordIndex, 0u);
    gpu::TexturePtr bound;
    // Both start at the opposite of what is expected, so a read that left them alone would fail.
    uint32_t blend = 1, set = 0;
    ASSERT_EQ(d.GetTexture(0, bound), gpu::kOk);
    ASSERT_EQ(d.GetRenderState(gpu::kRsAlphaBlendEnable, blend), gpu::kOk);
    ASSERT_EQ(d.GetTextureStageState(0, gpu::kTssTexCoordIndex, set), gpu::kOk);
    EXPECT_EQ(bound, second);
    EXPECT_EQ(blend, 0u);
    EXPECT_EQ(set, 1u);
    // A flushed batch holds nothing, so its destructor has no second copy to send.
    EXPECT_TRUE(batch.Empty());
}

// Whatever else draws comes after the held draws: a draw the batch does not
// take, any draw of the 2D code, a draw of another batch, the end of the
// batch.
TEST(ScreenBatch, OtherDrawsComeAfterTheHeldOnes) {
    EngineDevice engine(kWidth, kHeight);
    gpu::Device& d = engine.device();
    StartStates(d, PatternTexture(d, 1));
    // The colours tell the two draws apart in the log: 0xFF112233 is the held quad, 0xFF445566 the
    // draw that follows.
    const auto quad = Quad(2.0f, 2.0f, 8.0f, 8.0f, 0xFF112233u);
    const auto other = Quad(4.0f, 4.0f, 8.0f, 8.0f, 0xFF445566u);
    // Four vertices have indices 0 to 3, so 4 is one past the end. Merged into a run, it would
    // point at a vertex of the next draw instead.
    constexpr uint16_t kBadIndex[3] = {0, 1, 4};
    struct Case {
        const char* what;
        std::function<void(CScreenBatch& held)> next;
        // The primitive type expected for the second call. Draws the batch does not take keep
        // their own type, while merged ones become triangle lists.
        gpu::PrimitiveType second;
    };
    const Case cases[] = {
        {"line",
            [&](CScreenBatch& held) {
                held.Draw(gpu::PrimitiveType::LineStrip, 1, other.data(), 4, sizeof(ScreenVertex), nullptr, 0);
            },
            gpu::PrimitiveType::LineStrip},
        {"fan",
            [&](CScreenBatch& held) {
                held.Draw(gpu::PrimitiveType::TriangleFan, 2, other.data(), 4, sizeof(ScreenVertex), nullptr, 0);
            },
            gpu::PrimitiveType::TriangleFan},
        {"index outside the vertices",
            [&](CScreenBatch& held) {
                held.Draw(gpu::PrimitiveType::TriangleList, 1, other.data(), 4, sizeof(ScreenVertex), kBadIndex, 3);
            },
            gpu::PrimitiveType::TriangleList},
        {"2D draw",
            [&](CScreenBatch&) {
                // Goes past the batch object altogether, yet must still make it send its quad
                // first.
                gfx_detail::SubmitDraw(
                    d, gpu::PrimitiveType::TriangleStrip, 2, other.data(), 4, sizeof(ScreenVertex), nullptr, 0);
            },
            gpu::PrimitiveType::TriangleStrip},
        {"another batch",
            [&](CScreenBatch&) {
                // Destroyed at the end of this function, so its quad is sent before the outer
                // batch is destroyed. The held quad must already have gone out by then.
                CScreenBatch second;
                second.Draw(gpu::PrimitiveType::TriangleStrip, 2, other.data(), 4, sizeof(ScreenVertex), nullptr, 0);
            },
            gpu::PrimitiveType::TriangleList},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawLog log;
        {
            CScreenBatch held;
            held.Draw(gpu::PrimitiveType::TriangleStrip, 2, quad.data(), 4, sizeof(ScreenVertex), nullptr, 0);
            // Drawing into the batch only holds the quad; nothing reaches the device yet.
            EXPECT_TRUE(log.calls.empty());
            c.next(held);
        }
        // Exactly two calls, so the held quad is neither lost, sent twice nor merged with the draw
        // after it.
        ASSERT_EQ(log.calls.size(), 2u);
        EXPECT_EQ(log.calls[0].primitive, gpu::PrimitiveType::TriangleList);
        EXPECT_EQ(log.calls[0].vertices[0].colour, 0xFF112233u);
        EXPECT_EQ(log.calls[1].primitive, c.second);
        EXPECT_EQ(log.calls[1].vertices[0].colour, 0xFF445566u);
    }
}

TEST(ScreenBatch, FlatShadedStripsAreNotMerged) {
    EngineDevice engine(kWidth, kHeight);
    gpu::Device& d = engine.device();
    StartStates(d, PatternTexture(d, 1));
    // In Direct3D a flat triangle takes its colour from its first corner. Turning a strip's second
    // triangle from 1, 2, 3 into the list order 2, 1, 3 would change that corner, and the quad's
    // corners all have different colours.
    ASSERT_EQ(d.SetRenderState(gpu::kRsShadeMode, gpu::kShadeFlat), gpu::kOk);
    DrawLog log;
    {
        CScreenBatch batch;
        StripQuad(Sender(d, &batch), 1.0f, 1.0f, 0xFF102030u);
        StripQuad(Sender(d, &batch), 5.0f, 5.0f, 0xFF405060u);
        const auto q = Quad(9.0f, 9.0f, 5.0f, 5.0f, 0xFF708090u);
        constexpr uint16_t kList[6] = {0, 1, 2, 2, 1, 3};
        // Lists keep their flat corner merged: these two are one draw.
        batch.Draw(gpu::PrimitiveType::TriangleList, 2, q.data(), 4, sizeof(ScreenVertex), kList, 6);
        batch.Draw(gpu::PrimitiveType::TriangleList, 2, q.data(), 4, sizeof(ScreenVertex), kList, 6);
    }
    // Each strip is sent by itself and still as a strip; the two lists share the third call with 2
    // + 2 triangles.
    ASSERT_EQ(log.calls.size(), 3u);
    EXPECT_EQ(log.calls[0].primitive, gpu::PrimitiveType::TriangleStrip);
    EXPECT_EQ(log.calls[1].primitive, gpu::PrimitiveType::TriangleStrip);
    EXPECT_EQ(log.calls[2].primitiveCount, 4u);
}

// Triangles around the viewport (8, 6)–(48, 36): those wholly more than a
// pixel beyond one side, or with two corners at one place, are left out;
// the rest are kept, and the frame is the one the separate draws give.
TEST(ScreenBatch, TrianglesThatCannotChangeAPixelAreLeftOut) {
    struct Case {
        const char* name;
        std::vector<std::array<float, 2>> strip; // a strip through the corners
        uint32_t kept;                           // triangles sent
        bool drawsPixels;
    };
    // With the one-pixel margin the limits are x 7 and 49, y 5 and 37. A rightmost corner at 6.9
    // is dropped, while one at 7.5 is kept although it draws nothing. Corners beyond different
    // sides are kept, since the triangle may cross the viewport. Three distinct corners on a line
    // are kept too: only corners at one place count as empty. In the last row the middle one of
    // three triangles lies wholly left, so 2 remain.
    const Case cases[] = {
        {"wholly left", {{0, 10}, {6.9f, 10}, {3, 20}}, 0, false},
        {"a corner just inside the left edge", {{0, 10}, {8.5f, 15}, {0, 20}}, 1, true},
        {"within a pixel of the left edge", {{0, 10}, {7.5f, 15}, {0, 20}}, 1, false},
        {"wholly right", {{49.5f, 10}, {60, 15}, {49.5f, 20}}, 0, false},
        {"a corner just inside the right edge", {{46.5f, 15}, {60, 10}, {60, 20}}, 1, true},
        {"wholly above", {{10, 0}, {30, 4.9f}, {20, 2}}, 0, false},
        {"a corner just inside the top edge", {{10, 0}, {30, 0}, {20, 6.5f}}, 1, true},
        {"wholly below", {{10, 37.1f}, {30, 47}, {20, 40}}, 0, false},
        {"a corner just inside the bottom edge", {{20, 34.5f}, {10, 47}, {30, 47}}, 1, true},
        {"corners beyond different sides", {{4, 20}, {28, 2}, {52, 20}}, 1, true},
        {"two corners at one place", {{20, 20}, {20, 20}, {30, 25}}, 0, false},
        {"three corners on a line", {{20, 20}, {25, 22.5f}, {30, 25}}, 1, false},
        {"a strip's first triangle outside", {{-10, 10}, {5, 10}, {-10, 20}, {20, 20}}, 1, true},
        {"a strip's second triangle outside", {{20, 20}, {-10, 10}, {-10, 20}, {-5, 30}, {30, 35}}, 2, true},
    };
    EngineDevice engine(kWidth, kHeight);
    // An empty scene gives the picture of the clear colour alone, against which each case shows
    // whether it drew anything.
    const std::vector<uint32_t> blank = Render(engine, false, [](gpu::Device&, const Draw&, const gpu::TexturePtr&) {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto scene = [&c](gpu::Device& d, const Draw& draw, const gpu::TexturePtr&) {
            // Smaller than the frame, so a triangle can lie outside the viewport and still be
            // inside the back buffer.
            ASSERT_EQ(d.SetViewport(gpu::Viewport{8, 6, 40, 30, 0.0f, 1.0f}), gpu::kOk);
            std::vector<ScreenVertex> v;
            for (const auto& [x, y] : c.strip) v.push_back({x, y, 0, 1, 0xFFFFFFFFu, x / 16, y / 16});
            // A strip of n corners makes n − 2 triangles, so the five-corner row sends 3.
            draw(gpu::PrimitiveType::TriangleStrip, uint32_t(v.size() - 2), v.data(), uint32_t(v.size()),
                sizeof(ScreenVertex), nullptr, 0);
        };
        const std::vector<uint32_t> separate = Render(engine, false, scene);
        DrawLog log;
        const std::vector<uint32_t> merged = Render(engine, true, scene);
        EXPECT_EQ(merged, separate);
        // Checks the table itself: a case meant to touch pixels really does, so equal frames
        // cannot come from two empty pictures.
        EXPECT_EQ(separate != blank, c.drawsPixels);
        uint32_t sent = 0;
        // Adds up all calls, so the result does not depend on how the triangles were grouped. With
        // nothing kept, an empty log gives 0.
        for (const ScreenDrawCall& call : log.calls) sent += call.primitiveCount;
        EXPECT_EQ(sent, c.kept);
    }
}

} // namespace
