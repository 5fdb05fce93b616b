// The texture renderer and its holder: the media types it takes and the
// texture format of each, the 2 × 2 probe, the texture made for a video,
// the copy of a frame (in one piece and row by row into a wider texture,
// short samples refused), and the two holders' separation of the streaming
// thread from the frame loop, checked with a streaming thread held in the
// middle of a copy.
#include <gtest/gtest.h>

#include "gfx/GfxTestSupport.h"

#include "gfx/TextureVideoRenderer.h"
#include "gfx/VideoTexture.h"
#include "platform/gpu/Gpu.h"
#include "platform/media/Media.h"
#include "support/ThreadedSuites.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

// Feeds hand-made frames to the renderer through SetMediaType and CopySample, then reads the
// texture back byte by byte through the holder's Reader. SetMediaType has to succeed first, since
// the copies go into the texture it makes. With a single texture, a living Reader makes CopySample
// refuse, so the scope of a Reader decides whether a copy can go on. The copy hook is static, not
// tied to one renderer: it reports the rows copied so far, and CopyGate uses it to stop a copy
// half way. Three of the tests run the copy on a thread of its own, hence the mark.
KV_THREADED_SUITE(VideoTextureTest);

namespace {

using media::MakeVideoType;
using media::Subtype;

constexpr media::RefTime kVideoFrame = 400'000;

// The capabilities go to the shared adapter before the device is made from it. A failed creation
// is only recorded: the fatal ASSERT macros need a function that returns void, so the test goes on
// with whatever `d` holds.
gpu::DevicePtr MakeDevice(const gpu::Caps& caps) {
    gpu::Adapter& a = gpu::Adapter::Get();
    a.SetCaps(gpu::DeviceType::Hal, caps);
    gpu::PresentParameters pp;
    pp.backBufferWidth = 64;
    pp.backBufferHeight = 64;
    gpu::DevicePtr d;
    EXPECT_EQ(a.CreateDevice(gpu::DeviceType::Hal, nullptr, gpu::kCreateHardwareVertexProcessing, pp, d), gpu::kOk);
    return d;
}

// Rounds a width of 3 up to 4, which leaves padding at the end of the texture's rows and so brings
// out the copy row by row.
gpu::Caps Pow2Caps() {
    gpu::Caps c;
    c.pow2TexturesRequired = true;
    return c;
}

// Bytes of a frame: byte i of the frame is `seed` + i, except the unused
// byte of RGB32 pixels, which an X8R8G8B8 texture keeps at 0xFF.
std::vector<uint8_t> Frame(size_t bytes, uint8_t seed, Subtype subtype = Subtype::RGB32) {
    std::vector<uint8_t> f(bytes);
    // The sum wraps at 256. With seed 7, RGB32 gives 7, 8, 9, 255, 11, 12, 13, 255, while the
    // other subtypes count straight on.
    for (size_t i = 0; i < bytes; ++i) f[i] = subtype == Subtype::RGB32 && i % 4 == 3 ? 0xFF : uint8_t(seed + i);
    return f;
}

// The texture's level 0 as bytes, row after row at its pitch.
std::vector<uint8_t> TextureBytes(gpu::Texture& t) {
    gpu::LockedRect r;
    EXPECT_EQ(t.LockRect(0, r, nullptr, gpu::kLockReadOnly), gpu::kOk);
    const gpu::SurfacePtr s = t.GetSurfaceLevel(0);
    // The bytes are copied out while the lock is held, as the locked pointer is good only until
    // UnlockRect. The whole level is taken, padding included, so that callers can also check what
    // a copy must leave alone.
    std::vector<uint8_t> out(static_cast<const uint8_t*>(r.bits), static_cast<const uint8_t*>(r.bits) + s->SizeBytes());
    EXPECT_EQ(t.UnlockRect(0), gpu::kOk);
    return out;
}

// Whether the texture's rows start with the frame's whole rows.
bool HoldsFrame(const std::vector<uint8_t>& texture, size_t pitch, const std::vector<uint8_t>& frame, size_t rowBytes) {
    // The bounds are checked before the comparison. A 24-byte frame with rows of 12 at pitch 16
    // compares texture bytes 0 to 11 and 16 to 27. A partial last row is not looked at, an empty
    // frame gives true, and rowBytes must not be zero.
    for (size_t y = 0; y < frame.size() / rowBytes; ++y)
        if (y * pitch + rowBytes > texture.size() ||
            std::memcmp(texture.data() + y * pitch, frame.data() + y * rowBytes, rowBytes) != 0)
            return false;
    return true;
}

media::MediaSample Sample(const std::vector<uint8_t>& bytes) {
    media::MediaSample s;
    s.data = bytes;
    s.stop = kVideoFrame;
    return s;
}

class VideoTextureTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves a test at once, which may be before it clears its hook. The hook
    // would then still refer to locals of that test when the next copy runs.
    void TearDown() override { CTextureVideoRenderer::SetCopyHook(nullptr); }
    gfxtest::AdapterControls controls;
};

TEST(TextureVideoRendererFormats, EachSubtypeHasItsTextureFormat) {
    struct Case {
        Subtype subtype;
        media::Result result;
        gpu::Format format;
    };
    const Case cases[] = {
        {Subtype::RGB565, media::kOk, gpu::Format::R5G6B5},
        {Subtype::RGB555, media::kOk, gpu::Format::X1R5G5B5},
        {Subtype::RGB24, media::kOk, gpu::Format::R8G8B8},
        {Subtype::RGB32, media::kOk, gpu::Format::X8R8G8B8},
        {Subtype::ARGB32, media::kOk, gpu::Format::A8R8G8B8},
        {Subtype::MJPG, media::kErrInvalidArg, gpu::Format::P8},
        {Subtype::Unknown, media::kErrInvalidArg, gpu::Format::P8},
    };
    for (const Case& c : cases) {
        // No accepted subtype maps to P8, so finding P8 after a refusal shows that the output was
        // left untouched.
        gpu::Format f = gpu::Format::P8;
        EXPECT_EQ(CTextureVideoRenderer::FormatForSubtype(c.subtype, f), c.result) << int(c.subtype);
        EXPECT_EQ(f, c.format) << int(c.subtype);
    }
}

TEST_F(VideoTextureTest, TakesVideoTypesWhoseFormatTheDeviceMakes) {
    CTextureVideoRenderer renderer(MakeDevice(gpu::Caps{}), false);
    // This type and the next differ from an acceptable RGB32 type in one field each, so the
    // refusal can come only from that field.
    media::MediaType audio = MakeVideoType(Subtype::RGB32, 4, 4, kVideoFrame);
    audio.major = media::MajorType::Audio;
    media::MediaType noFormat = MakeVideoType(Subtype::RGB32, 4, 4, kVideoFrame);
    noFormat.formatType = media::FormatType::None;
    struct Case {
        const char* name;
        media::MediaType type;
        bool accepted;
        media::Result refusal; // when not accepted and known
    };
    // RGB24 has a texture format but fails at the device, so the graphics error comes back as a
    // media result. MJPG and the unknown subtype get the code that FormatForSubtype gives for
    // them.
    const Case cases[] = {
        {"RGB565", MakeVideoType(Subtype::RGB565, 4, 4, kVideoFrame), true, media::kOk},
        {"RGB555", MakeVideoType(Subtype::RGB555, 4, 4, kVideoFrame), true, media::kOk},
        {"RGB24: the device has no R8G8B8 textures", MakeVideoType(Subtype::RGB24, 4, 4, kVideoFrame), false,
            media::Result(gpu::Code(gpu::kErrInvalidCall))},
        {"RGB32", MakeVideoType(Subtype::RGB32, 4, 4, kVideoFrame), true, media::kOk},
        {"ARGB32", MakeVideoType(Subtype::ARGB32, 4, 4, kVideoFrame), true, media::kOk},
        {"MJPG", MakeVideoType(Subtype::MJPG, 4, 4, kVideoFrame), false, media::kErrInvalidArg},
        {"unknown subtype", MakeVideoType(Subtype::Unknown, 4, 4, kVideoFrame), false, media::kErrInvalidArg},
        {"sound", audio, false, media::kErrTypeNotAccepted},
        {"no video-info format", noFormat, false, media::kErrTypeNotAccepted},
    };
    // One renderer answers for the whole table, so RGB32 after the refused RGB24 also shows that a
    // refusal does not linger.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const media::Result r = renderer.CheckMediaType(c.type);
        if (c.accepted) {
            EXPECT_EQ(r, media::kOk);
        } else {
            EXPECT_EQ(r, c.refusal);
        }
    }
}

TEST_F(VideoTextureTest, AcceptanceProbesATwoByTwoTextureAndTheConnectionMakesTheRealOne) {
    gpu::Caps tiny;
    // The video is 1 × 1 and would fit this device. It is refused all the same, because the probe
    // has a fixed size and does not follow the video.
    tiny.maxTextureWidth = tiny.maxTextureHeight = 1;
    CTextureVideoRenderer refusing(MakeDevice(tiny), false);
    EXPECT_TRUE(media::Failed(refusing.CheckMediaType(MakeVideoType(Subtype::RGB32, 1, 1, kVideoFrame))));

    gpu::Caps small;
    small.maxTextureWidth = small.maxTextureHeight = 2;
    CTextureVideoRenderer renderer(MakeDevice(small), false);
    const media::MediaType wide = MakeVideoType(Subtype::RGB32, 640, 480, kVideoFrame);
    // Acceptance says nothing about the video's size: 640 × 480 passes on a device limited to 2 ×
    // 2, and only SetMediaType fails. Callers must therefore check both results.
    EXPECT_EQ(renderer.CheckMediaType(wide), media::kOk);
    EXPECT_TRUE(media::Failed(renderer.SetMediaType(wide)));
    EXPECT_EQ(renderer.GetVideoTexture(), nullptr);
    // The same renderer is used again, so a failed SetMediaType must leave it able to take another
    // type.
    ASSERT_EQ(renderer.SetMediaType(MakeVideoType(Subtype::RGB32, 2, 2, kVideoFrame)), media::kOk);
    EXPECT_NE(renderer.GetVideoTexture(), nullptr);
}

TEST_F(VideoTextureTest, TheTextureFitsTheVideoAndTheDevice) {
    struct Case {
        bool pow2, dynamic;
        int32_t width, height;
        int32_t textureWidth, textureHeight;
        // The share of the texture that the video covers, video size over texture size: 3 of 4
        // columns give 0.75, 5 of 8 rows 0.625, and 480 of 512 rows 0.9375.
        float widthRatio, heightRatio;
    };
    const Case cases[] = {
        {false, true, 3, 5, 3, 5, 1.0f, 1.0f},
        {true, true, 3, 5, 4, 8, 0.75f, 0.625f},
        {true, false, 1, 1, 2, 2, 0.5f, 0.5f}, // powers of two start from 2
        {true, true, 640, 480, 1024, 512, 0.625f, 0.9375f},
        {true, false, 256, 64, 256, 64, 1.0f, 1.0f},
        {false, false, 320, 240, 320, 240, 1.0f, 1.0f},
    };
    for (const bool doubleBuffered : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " pow2 " << c.pow2 << " dynamic "
                                              << c.dynamic << " pair " << doubleBuffered);
            gpu::Caps caps;
            caps.pow2TexturesRequired = c.pow2;
            caps.dynamicTextures = c.dynamic;
            const gpu::DevicePtr device = MakeDevice(caps);
            CVideoTexture holder(doubleBuffered);
            ASSERT_EQ(holder.CreateTexture(
                          *device, MakeVideoType(Subtype::RGB565, c.width, c.height, kVideoFrame), gpu::Format::R5G6B5),
                gpu::kOk);
            EXPECT_EQ(holder.GetTextureWidth(), c.textureWidth);
            EXPECT_EQ(holder.GetTextureHeight(), c.textureHeight);
            EXPECT_FLOAT_EQ(holder.GetWidthRatio(), c.widthRatio);
            EXPECT_FLOAT_EQ(holder.GetHeightRatio(), c.heightRatio);
            // The reader is kept in a named variable so that it outlives the reference to its
            // texture taken on the next line.
            const CVideoTexture::Reader reader = holder.Read();
            const gpu::TexturePtr& t = reader.Texture();
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->GetLevelCount(), 1);
            gpu::SurfaceDesc desc;
            ASSERT_EQ(t->GetLevelDesc(0, desc), gpu::kOk);
            EXPECT_EQ(desc.format, gpu::Format::R5G6B5);
            EXPECT_EQ(desc.width, c.textureWidth);
            EXPECT_EQ(desc.height, c.textureHeight);
            EXPECT_EQ(desc.pool, c.dynamic ? gpu::Pool::Default : gpu::Pool::Managed);
            EXPECT_EQ(desc.usage, c.dynamic ? uint32_t(gpu::kUsageDynamic) : uint32_t(gpu::kUsageNone));
        }
}

TEST_F(VideoTextureTest, AFrameIsCopiedInOnePieceOrRowByRowIntoAWiderTexture) {
    struct Case {
        const char* name;
        Subtype subtype;
        int32_t width, height;
        bool pow2;
        size_t rowBytes, pitch;
        // A copy in one piece calls the hook once with the full height; a copy by rows calls it
        // after each row with the running total, so three rows give 1, 2, 3.
        std::vector<int32_t> hookRows; // rows copied at each call of the copy hook
    };
    // Whether the pitch equals the row length decides the path, not the power-of-two rule as such:
    // the 2 × 2 RGB555 video already has a fitting width and goes in one piece, while 3 RGB565
    // pixels take 6 bytes of an 8-byte row.
    const Case cases[] = {
        {"RGB32, pitch equal to the row", Subtype::RGB32, 4, 2, false, 16, 16, {2}},
        {"RGB32, texture wider than the video", Subtype::RGB32, 3, 2, true, 12, 16, {1, 2}},
        {"RGB565, texture wider than the video", Subtype::RGB565, 3, 3, true, 6, 8, {1, 2, 3}},
        {"RGB555 in one piece", Subtype::RGB555, 2, 2, true, 4, 4, {2}},
        {"ARGB32 in one piece", Subtype::ARGB32, 8, 1, false, 32, 32, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gpu::Caps caps;
        caps.pow2TexturesRequired = c.pow2;
        CTextureVideoRenderer renderer(MakeDevice(caps), false);
        ASSERT_EQ(renderer.SetMediaType(MakeVideoType(c.subtype, c.width, c.height, kVideoFrame)), media::kOk);
        // The temporary Reader ends with this statement and only the reference to the texture
        // stays. A Reader still alive here would make the CopySample below fail with
        // kErrWasStillDrawing.
        gpu::Texture& texture = *renderer.GetVideoTexture()->Read().Texture();
        // Taken before the copy, so that the bytes outside the video can be compared without
        // assuming what a new texture contains.
        const std::vector<uint8_t> before = TextureBytes(texture);
        std::vector<int32_t> hookRows;
        CTextureVideoRenderer::SetCopyHook([&](int32_t rows) { hookRows.push_back(rows); });
        // The subtype matters for ARGB32: its fourth byte keeps the counted value, so a copy that
        // set alpha to 0xFF would be caught.
        const std::vector<uint8_t> frame = Frame(c.rowBytes * size_t(c.height), 7, c.subtype);
        ASSERT_EQ(renderer.CopySample(Sample(frame)), gpu::kOk);
        CTextureVideoRenderer::SetCopyHook(nullptr);
        EXPECT_EQ(hookRows, c.hookRows);
        const std::vector<uint8_t> after = TextureBytes(texture);
        ASSERT_EQ(texture.GetSurfaceLevel(0)->Pitch(), c.pitch);
        EXPECT_TRUE(HoldsFrame(after, c.pitch, frame, c.rowBytes));
        // Nothing beyond the video's rows and columns is written.
        for (size_t i = 0; i < after.size(); ++i) {
            // At pitch 16, byte 28 is row 1, column 12: the first padding byte after a 12-byte
            // row. The 3 × 3 video lies in a 4 × 4 texture, so there a whole row below it is
            // checked too.
            const size_t y = i / c.pitch, x = i % c.pitch;
            if (y >= size_t(c.height) || x >= c.rowBytes) {
                EXPECT_EQ(after[i], before[i]) << i;
            }
        }
    }
}

TEST_F(VideoTextureTest, ASampleShorterThanAFrameCopiesNothing) {
    CTextureVideoRenderer renderer(MakeDevice(Pow2Caps()), false);
    ASSERT_EQ(renderer.SetMediaType(MakeVideoType(Subtype::RGB32, 3, 2, kVideoFrame)), media::kOk);
    constexpr size_t kFrameBytes = 3 * 2 * 4;
    const std::vector<uint8_t> first = Frame(kFrameBytes, 1);
    ASSERT_EQ(renderer.CopySample(Sample(first)), gpu::kOk);
    gpu::Texture& texture = *renderer.GetVideoTexture()->Read().Texture();
    const std::vector<uint8_t> shown = TextureBytes(texture);
    struct Case {
        size_t bytes;
        gpu::Result result;
    };
    // A frame needs 24 bytes. The last case has 23, enough for the whole first row, yet even that
    // row must not be written: the length has to be checked before the copy begins.
    const Case cases[] = {
        {0, gpu::kErrInvalidCall}, {4, gpu::kErrInvalidCall}, {kFrameBytes - 1, gpu::kErrInvalidCall}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> shorter = Frame(c.bytes, 99);
        EXPECT_EQ(renderer.CopySample(Sample(shorter)), c.result) << c.bytes;
        EXPECT_EQ(TextureBytes(texture), shown) << c.bytes;
    }
    const std::vector<uint8_t> longer = Frame(kFrameBytes + 5, 50);
    EXPECT_EQ(renderer.CopySample(Sample(longer)), gpu::kOk);
    // The sample has 29 bytes; the 5 surplus ones are ignored, so only the first 24 are compared.
    EXPECT_TRUE(HoldsFrame(TextureBytes(texture), 16, {longer.begin(), longer.begin() + kFrameBytes}, 12));
}

// Holds the streaming thread inside a copy once `rows` rows are copied,
// until the test lets it go.
class CopyGate {
public:
    // The hook runs on the thread that calls CopySample and keeps a pointer to this gate, so the
    // gate must outlive any copy in progress.
    explicit CopyGate(int32_t rows) : rows_(rows) {
        CTextureVideoRenderer::SetCopyHook([this](int32_t copied) {
            // Other row counts pass without stopping, so a copy is held at one point only.
            if (copied != rows_) return;
            std::unique_lock lock(mutex_);
            held_ = true;
            changed_.notify_all();
            // Both sides wait on the same condition variable, each for its own flag. `released_`
            // is never reset, so a Release that comes first is not lost and later copies run
            // through.
            changed_.wait(lock, [&] { return released_; });
        });
    }
    // Clears the hook but does not let a held copy go. Call Release and join the streaming thread
    // before the gate is destroyed.
    ~CopyGate() { CTextureVideoRenderer::SetCopyHook(nullptr); }
    void WaitUntilHeld() {
        std::unique_lock lock(mutex_);
        // Returns only once a copy has reported exactly `rows_` rows. A copy in one piece reports
        // nothing but the full height, so a gate at half height needs a video that is copied by
        // rows.
        changed_.wait(lock, [&] { return held_; });
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    int32_t rows_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false, released_ = false;
};

// A 3 × 4 RGB32 video in a 4 × 4 texture, copied row by row.
constexpr int32_t kVideoWidth = 3, kVideoHeight = 4;
// Rows of 12 bytes at a pitch of 16 keep the copy on the row path, and a frame is 48 bytes. Seeds
// 1 and 101 then give 1 to 48 and 101 to 148, so apart from the 0xFF bytes two frames never agree
// at any position.
constexpr size_t kRowBytes = kVideoWidth * 4, kPitch = 16, kFrameBytes = kRowBytes * kVideoHeight;

TEST_F(VideoTextureTest, TheSingleTextureWaitsForTheCopyInProgress) {
    CTextureVideoRenderer renderer(MakeDevice(Pow2Caps()), false);
    ASSERT_EQ(renderer.SetMediaType(MakeVideoType(Subtype::RGB32, kVideoWidth, kVideoHeight, kVideoFrame)), media::kOk);
    const std::vector<uint8_t> first = Frame(kFrameBytes, 1), second = Frame(kFrameBytes, 101);
    ASSERT_EQ(renderer.CopySample(Sample(first)), gpu::kOk);

    CopyGate gate(kVideoHeight / 2);
    // Starts as an error, so kOk can only come from the copy. It is read after the join, which
    // makes the other thread's write visible without a lock.
    gpu::Result copied = gpu::kErrInvalidCall;
    std::thread streaming([&] { copied = renderer.CopySample(Sample(second)); });
    gate.WaitUntilHeld();
    std::vector<uint8_t> seen;
    std::thread frameLoop([&] {
        const CVideoTexture::Reader reader = renderer.GetVideoTexture()->Read();
        seen = TextureBytes(*reader.Texture());
    });
    // The frame loop may or may not have reached Read by now. Either way the copy already owns the
    // texture, so the reader can only get it afterwards and must see the second frame whole.
    gate.Release();
    streaming.join();
    frameLoop.join();
    EXPECT_EQ(copied, gpu::kOk);
    EXPECT_TRUE(HoldsFrame(seen, kPitch, second, kRowBytes)) << "the frame loop saw a frame half copied";
}

TEST_F(VideoTextureTest, TheSingleTextureRefusesACopyWhileTheFrameLoopHoldsIt) {
    CTextureVideoRenderer renderer(MakeDevice(Pow2Caps()), false);
    ASSERT_EQ(renderer.SetMediaType(MakeVideoType(Subtype::RGB32, kVideoWidth, kVideoHeight, kVideoFrame)), media::kOk);
    const std::vector<uint8_t> first = Frame(kFrameBytes, 1), second = Frame(kFrameBytes, 101);
    ASSERT_EQ(renderer.CopySample(Sample(first)), gpu::kOk);
    {
        const CVideoTexture::Reader reader = renderer.GetVideoTexture()->Read();
        gpu::Result copied = gpu::kOk;
        std::thread streaming([&] { copied = renderer.CopySample(Sample(second)); });
        // Joined while the reader is still alive: this returns only because the copy gives up at
        // once. If it waited for the reader, the test would hang here.
        streaming.join();
        EXPECT_EQ(copied, gpu::kErrWasStillDrawing);
        EXPECT_TRUE(HoldsFrame(TextureBytes(*reader.Texture()), kPitch, first, kRowBytes));
    }
    // The refused frame was not kept for later, so the same sample is delivered again now that the
    // reader is gone.
    EXPECT_EQ(renderer.CopySample(Sample(second)), gpu::kOk);
    EXPECT_TRUE(HoldsFrame(TextureBytes(*renderer.GetVideoTexture()->Read().Texture()), kPitch, second, kRowBytes));
}

TEST_F(VideoTextureTest, ThePairShowsTheLastWholeFrameWhileTheNextIsCopied) {
    CTextureVideoRenderer renderer(MakeDevice(Pow2Caps()), true);
    ASSERT_EQ(renderer.SetMediaType(MakeVideoType(Subtype::RGB32, kVideoWidth, kVideoHeight, kVideoFrame)), media::kOk);
    CVideoTexture& holder = *renderer.GetVideoTexture();
    const std::vector<uint8_t> first = Frame(kFrameBytes, 1), second = Frame(kFrameBytes, 101);
    ASSERT_EQ(renderer.CopySample(Sample(first)), gpu::kOk);
    // Here the temporary Reader lives until the whole expression is done, so the bytes are read
    // under its protection.
    EXPECT_TRUE(HoldsFrame(TextureBytes(*holder.Read().Texture()), kPitch, first, kRowBytes));

    CopyGate gate(kVideoHeight / 2);
    std::thread streaming([&] { (void)renderer.CopySample(Sample(second)); }); // checked through the texture
    gate.WaitUntilHeld();
    // The frame loop does not wait for the copy and sees the first frame whole.
    EXPECT_TRUE(HoldsFrame(TextureBytes(*holder.Read().Texture()), kPitch, first, kRowBytes));
    // Only this thread opens the gate, so reaching this line proves that the read above did not
    // wait for the held copy.
    gate.Release();
    streaming.join();
    // The join comes first, so the second frame is complete before this read asks for it.
    EXPECT_TRUE(HoldsFrame(TextureBytes(*holder.Read().Texture()), kPitch, second, kRowBytes));
    // With no new frame the front stays.
    EXPECT_TRUE(HoldsFrame(TextureBytes(*holder.Read().Texture()), kPitch, second, kRowBytes));
}

} // namespace
