// The device's state stamp: it moves with every state a getter would answer
// differently, stands still for a value set again, and names one device's
// states only.
#include "GpuTestSupport.h"

#include <functional>

namespace {

using namespace gpu;
using gputest::DeviceTest;

struct StampCase {
    const char* what;
    // Sets a state to a value it does not have.
    std::function<void(Device&, const TexturePtr&, const SurfacePtr&)> change;
    // Sets the same state to the value it has now.
    std::function<void(Device&)> setAgain;
};

TEST_F(DeviceTest, TheStateStampMovesWithEachChangeAndNotWithAValueSetAgain) {
    DevicePtr d = MakeDevice(16, 16);
    ASSERT_TRUE(d);
    TexturePtr texture;
    ASSERT_EQ(d->CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, texture), kOk);
    SurfacePtr target, depth;
    ASSERT_EQ(d->CreateRenderTarget(16, 16, Format::A8R8G8B8, target), kOk);
    ASSERT_EQ(d->CreateDepthStencilSurface(16, 16, Format::D24S8, depth), kOk);
    // Reads a state and sets it to what was read.
    auto again = []<class T>(Result (Device::*get)(T&) const, Result (Device::*set)(const T&)) {
        return [=](Device& dev) {
            T v{};
            ASSERT_EQ((dev.*get)(v), kOk);
            ASSERT_EQ((dev.*set)(v), kOk);
        };
    };
    auto again32 = [](auto get, auto set) {
        return [=](Device& dev) {
            uint32_t v = 0;
            ASSERT_EQ(get(dev, v), kOk);
            ASSERT_EQ(set(dev, v), kOk);
        };
    };
    const StampCase cases[] = {
        {"render state", [](Device& dev, auto&, auto&) { ASSERT_EQ(dev.SetRenderState(kRsAlphaBlendEnable, 1), kOk); },
            again32([](Device& dev, uint32_t& v) { return dev.GetRenderState(kRsAlphaBlendEnable, v); },
                [](Device& dev, uint32_t v) { return dev.SetRenderState(kRsAlphaBlendEnable, v); })},
        {"stage state",
            [](Device& dev, auto&, auto&) { ASSERT_EQ(dev.SetTextureStageState(0, kTssColorOp, kTopSelectArg2), kOk); },
            again32([](Device& dev, uint32_t& v) { return dev.GetTextureStageState(0, kTssColorOp, v); },
                [](Device& dev, uint32_t v) { return dev.SetTextureStageState(0, kTssColorOp, v); })},
        {"sampler state",
            [](Device& dev, auto&, auto&) { ASSERT_EQ(dev.SetSamplerState(0, kSampMagFilter, kTexfLinear), kOk); },
            again32([](Device& dev, uint32_t& v) { return dev.GetSamplerState(0, kSampMagFilter, v); },
                [](Device& dev, uint32_t v) { return dev.SetSamplerState(0, kSampMagFilter, v); })},
        {"texture", [](Device& dev, const TexturePtr& t, auto&) { ASSERT_EQ(dev.SetTexture(1, t), kOk); },
            [](Device& dev) {
                TexturePtr t;
                ASSERT_EQ(dev.GetTexture(1, t), kOk);
                ASSERT_EQ(dev.SetTexture(1, t), kOk);
            }},
        {"vertex format", [](Device& dev, auto&, auto&) { ASSERT_EQ(dev.SetFVF(kFvfXyz | kFvfDiffuse), kOk); },
            again32([](Device& dev, uint32_t& v) { return dev.GetFVF(v); },
                [](Device& dev, uint32_t v) { return dev.SetFVF(v); })},
        {"viewport",
            [](Device& dev, auto&, auto&) {
                ASSERT_EQ(dev.SetViewport(Viewport{1, 2, 8, 8, 0, 1}), kOk);
            },
            again(&Device::GetViewport, &Device::SetViewport)},
        {"depth surface",
            [](Device& dev, auto&, const SurfacePtr& z) { ASSERT_EQ(dev.SetDepthStencilSurface(z), kOk); },
            again(&Device::GetDepthStencilSurface, &Device::SetDepthStencilSurface)},
    };
    for (const StampCase& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t before = d->StateStamp();
        c.setAgain(*d);
        EXPECT_EQ(d->StateStamp(), before);
        c.change(*d, texture, depth);
        const uint64_t changed = d->StateStamp();
        EXPECT_NE(changed, before);
        c.setAgain(*d);
        EXPECT_EQ(d->StateStamp(), changed);
    }
    // A target set always moves it: it also sets the viewport.
    uint64_t before = d->StateStamp();
    ASSERT_EQ(d->SetRenderTarget(0, target), kOk);
    EXPECT_NE(d->StateStamp(), before);
    before = d->StateStamp();
    ASSERT_EQ(d->SetRenderTarget(0, target), kOk);
    EXPECT_NE(d->StateStamp(), before);
    // A refused state changes nothing and leaves it.
    before = d->StateStamp();
    EXPECT_NE(d->SetRenderState(kRenderStateCount, 1), kOk);
    EXPECT_NE(d->SetViewport(Viewport{0, 0, 99, 99, 0, 1}), kOk);
    EXPECT_EQ(d->StateStamp(), before);
}

TEST_F(DeviceTest, TheStateStampIsNewAfterAResetAndOnEveryDevice) {
    DevicePtr a = MakeDevice();
    ASSERT_TRUE(a);
    const uint64_t first = a->StateStamp();
    PresentParameters pp;
    pp.backBufferWidth = 8;
    pp.backBufferHeight = 8;
    pp.backBufferFormat = Format::X8R8G8B8;
    ASSERT_EQ(a->Reset(pp), kOk);
    EXPECT_NE(a->StateStamp(), first);
    // A device made where another was still names other states, whatever
    // its setters did.
    const uint64_t last = a->StateStamp();
    a.reset();
    DevicePtr b = MakeDevice();
    ASSERT_TRUE(b);
    EXPECT_NE(b->StateStamp(), last);
    EXPECT_NE(b->StateStamp(), first);
}

} // namespace
