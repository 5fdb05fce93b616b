// The capture plug-in as the program meets it: the built library loaded with
// dlopen, its filter made through the library's class factory, driven through
// its parameter interface, its pin and a graph, with frames handed over the
// frame channel.
#include "platform/media/ClassRegistry.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/SourceStream.h"
#include "platform/shell/SurfaceTable.h"
#include "shared/CaptureIds.h"
#include "shared/FrameChannel.h"

#include "support/RuntimeFolder.h"
#include "support/ThreadedSuites.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace {

KV_THREADED_SUITE(CaptureStreamTest);

using media::Result;
// Upper limit in milliseconds for waiting on the stream thread. A passing test goes on as soon as
// its condition holds; only a hang uses up the 10 seconds.
constexpr uint32_t kHangGuardMs = 10'000;
// The same name twice, because the channel holder takes char and the filter's setter takes
// char16_t. The two must stay equal, or the stream would look for another channel and Start would
// time out.
constexpr char kSuffix[] = "CBD4AC1B-9FF2-4549-BC86-6F56064842E4_77";
constexpr char16_t kSuffix16[] = u"CBD4AC1B-9FF2-4549-BC86-6F56064842E4_77";

// The plug-in library, loaded once for the whole program.
void* Library() {
    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call, and RTLD_LOCAL
    // keeps the library's symbols out of the global scope, so they are reached through dlsym. The
    // handle is not closed, so the code stays loaded for as long as filters made from it exist.
    static void* library = ::dlopen(KV_FRAMETAP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    return library;
}

template<class F>
F Entry(const char* name) {
    return reinterpret_cast<F>(::dlsym(Library(), name));
}

// A filter made through the library's class factory, as its parameters and
// as the graph's filter, released with the last of both.
struct Made {
    // Holds no reference of its own to release: the deleter of filter drops them. It must not be
    // used once the last copy of filter is gone.
    ICaptureSourceParams* params = nullptr;
    std::shared_ptr<media::Filter> filter;
    media::SourceStream* pin = nullptr;
};

// Any failing step returns early with the later fields still null, which the fixture's SetUp turns
// into a test failure.
Made MakeFilter() {
    Made made;
    auto getClass = Entry<media::Result (*)(const media::Guid*, const media::Guid*, void**)>("DllGetClassObject");
    if (!getClass) return made;
    media::ClassFactory* factory = nullptr;
    if (getClass(&CLSID_CaptureSourceFilter, &media::kIidClassFactory, reinterpret_cast<void**>(&factory)) !=
        media::kOk)
        return made;
    void* params = nullptr;
    const Result r = factory->CreateInstance(nullptr, IID_ICaptureSourceParams, &params);
    // Released before the result is checked, so that a failed creation does not leak the factory.
    factory->Release();
    if (r != media::kOk) return made;
    made.params = static_cast<ICaptureSourceParams*>(params);
    void* filter = nullptr;
    if (made.params->QueryInterface(media::kIidMediaFilter, &filter) != media::kOk) return made;
    ICaptureSourceParams* keep = made.params;
    // The graph's reference and the creation's go together.
    made.filter = std::shared_ptr<media::Filter>(static_cast<media::Filter*>(filter), [keep](media::Filter*) {
        // One release for the reference from CreateInstance and one for the reference from
        // QueryInterface. The shared_ptr does not delete the filter itself; the object's own count
        // decides when it goes.
        keep->Release();
        keep->Release();
    });
    // at(0) throws if the filter has no pin, and the cast gives null if the pin is not a
    // SourceStream.
    made.pin = dynamic_cast<media::SourceStream*>(made.filter->Pins().at(0));
    return made;
}

// A sink that keeps every sample it receives.
class SinkFilter final : public media::Filter {
public:
    struct Received {
        std::vector<uint8_t> bytes;
        media::RefTime start, stop;
    };
    class SinkPin final : public media::InputPin {
    public:
        explicit SinkPin(SinkFilter& f) : InputPin(f, "In"), sink_(f) {}
        Result CheckMediaType(const media::MediaType& type) override {
            // Unknown accepts every type; any other value of wanted lets only that subtype
            // connect.
            return sink_.wanted == media::Subtype::Unknown || type.subtype == sink_.wanted ? media::kOk
                                                                                           : media::kErrInvalidArg;
        }
        Result SetMediaType(const media::MediaType&) override { return media::kOk; }
        Result Receive(const media::MediaSample& s) override {
            std::lock_guard lock(sink_.mutex);
            // Runs on the stream thread, hence the lock. The bytes are copied because the stream
            // works with a single buffer that a later frame may overwrite. The sample is stored
            // before the refusal is returned, so a refused frame is still counted.
            sink_.samples.push_back({std::vector<uint8_t>(s.data.begin(), s.data.end()), s.start, s.stop});
            sink_.changed.notify_all();
            return sink_.refuse ? media::kErrFail : media::kOk;
        }
        void EndOfStream() override {
            std::lock_guard lock(sink_.mutex);
            ++sink_.endsOfStream;
            sink_.changed.notify_all();
        }

    private:
        SinkFilter& sink_;
    };

    // pin is declared before the mutex and the samples and so is built before them. The SinkPin
    // constructor may keep the reference but must not use those members yet.
    SinkFilter() : pin(*this) {}
    std::vector<media::Pin*> Pins() override { return {&pin}; }
    // The three state methods only record the state. The sink has no thread of its own; samples
    // arrive on the thread that calls Receive.
    Result Stop() override {
        SetState(media::FilterState::Stopped);
        return media::kOk;
    }
    Result Pause() override {
        SetState(media::FilterState::Paused);
        return media::kOk;
    }
    Result Run(media::RefTime) override {
        SetState(media::FilterState::Running);
        return media::kOk;
    }
    bool WaitForEnd() {
        std::unique_lock lock(mutex);
        // The predicate is tested before the first wait, so an end of stream that has already
        // arrived is not missed, and spurious wake-ups are ignored. The result is false only if
        // the time runs out first.
        return changed.wait_for(lock, std::chrono::milliseconds(kHangGuardMs), [&] { return endsOfStream > 0; });
    }

    SinkPin pin;
    media::Subtype wanted = media::Subtype::Unknown;
    // Read by Receive without being changed while the stream runs: a test sets it before the graph
    // starts.
    bool refuse = false;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Received> samples;
    int endsOfStream = 0;
};

class CaptureFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(run_.ok());
        // Checked before MakeFilter, so that a library that fails to load is reported with the
        // loader's own message.
        ASSERT_NE(Library(), nullptr) << ::dlerror();
        made_ = MakeFilter();
        ASSERT_NE(made_.params, nullptr);
        ASSERT_NE(made_.pin, nullptr);
    }
    ICaptureSourceParams& P() { return *made_.params; }

    // Declared before made_ and therefore destroyed after it, so the runtime folder outlasts the
    // fixture's hold on the filter.
    kvtest::ScopedRuntimeFolder run_{"capture"};
    Made made_;
};

TEST_F(CaptureFilterTest, NewFilterHoldsTheDefaults) {
    // The origin and the limit start from values other than the expected defaults, so a getter
    // that answers kOk without writing anything is caught.
    int32_t xy[2] = {-1, -1}, src[2] = {}, out[2] = {}, rate = 0;
    uint32_t limit = 99;
    media::Guid subtype;
    char16_t name[260] = {};
    ASSERT_EQ(P().GetSourceOrigin(xy), media::kOk);
    ASSERT_EQ(P().GetSourceSize(src), media::kOk);
    ASSERT_EQ(P().GetOutputSize(out), media::kOk);
    ASSERT_EQ(P().GetSubtype(&subtype), media::kOk);
    ASSERT_EQ(P().GetFrameRate(&rate), media::kOk);
    ASSERT_EQ(P().GetMaxFrames(&limit), media::kOk);
    ASSERT_EQ(P().GetChannelName(name, 260), media::kOk);
    EXPECT_EQ(xy[0], 0);
    EXPECT_EQ(xy[1], 0);
    EXPECT_EQ(src[0], 240);
    EXPECT_EQ(src[1], 240);
    EXPECT_EQ(out[0], 240);
    EXPECT_EQ(out[1], 240);
    EXPECT_EQ(subtype, MEDIASUBTYPE_CaptureAuto);
    EXPECT_EQ(rate, 30);
    EXPECT_EQ(limit, 0u);
    EXPECT_EQ(std::u16string(name), u"Device Context Capture");
    EXPECT_EQ(made_.pin->Name(), "Out");
}

TEST_F(CaptureFilterTest, SettersStoreCheckAndAnswerByTheirGroup) {
    const int32_t pair[2] = {12, 34};
    // Unconnected: nothing to reconnect or disconnect.
    for (int32_t flag : {0, 1}) {
        // kFalse is still a success: the value is stored, but there was no connection to act on.
        // On a connected pin the flag chooses what happens, 0 leaving it disconnected and 1
        // connecting it again.
        EXPECT_EQ(P().SetSourceOrigin(pair, flag), media::kFalse);
        EXPECT_EQ(P().SetSourceSize(pair, flag), media::kFalse);
        EXPECT_EQ(P().SetOutputSize(pair, flag), media::kFalse);
        EXPECT_EQ(P().SetSubtype(&MEDIASUBTYPE_RGB24, flag), media::kFalse);
        EXPECT_EQ(P().SetFrameRate(15, flag), media::kFalse);
        EXPECT_EQ(P().SetMaxFrames(7, flag), media::kFalse);
        EXPECT_EQ(P().SetChannelName(u"abc", flag), media::kFalse);
    }
    int32_t got[2] = {};
    ASSERT_EQ(P().GetOutputSize(got), media::kOk);
    EXPECT_EQ(got[1], 34);

    // A rate of 0 is refused and the stored 15 stays, which the getter confirms.
    EXPECT_EQ(P().SetFrameRate(0, 0), media::kErrInvalidArg);
    int32_t rate = 0;
    ASSERT_EQ(P().GetFrameRate(&rate), media::kOk);
    EXPECT_EQ(rate, 15);
    // A negative rate means seconds per frame: the stream test expects −2 to give frames of
    // 20,000,000 units of 100 ns, which is 2 seconds.
    EXPECT_EQ(P().SetFrameRate(-2, 0), media::kFalse);

    EXPECT_EQ(P().SetSourceOrigin(nullptr, 0), media::kErrPointer);
    EXPECT_EQ(P().SetSubtype(nullptr, 0), media::kErrPointer);
    EXPECT_EQ(P().SetChannelName(nullptr, 0), media::kErrPointer);
    EXPECT_EQ(P().GetMaxFrames(nullptr), media::kErrPointer);
    EXPECT_EQ(P().GetChannelName(nullptr, 10), media::kErrPointer);

    // Any subtype id is stored.
    const media::Guid odd{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    // The setter does not judge the id. One that cannot serve as a preference shows up later, when
    // GetMediaType answers kErrUnexpected.
    EXPECT_EQ(P().SetSubtype(&odd, 0), media::kFalse);
    media::Guid back;
    ASSERT_EQ(P().GetSubtype(&back), media::kOk);
    EXPECT_EQ(back, odd);
}

TEST_F(CaptureFilterTest, ChannelNameLengths) {
    // The limit is 128 characters without the terminator, so these two lengths lie on either side
    // of it.
    const std::u16string longest(128, u'n'), tooLong(129, u'x');
    EXPECT_EQ(P().SetChannelName(longest.c_str(), 0), media::kFalse);
    EXPECT_EQ(P().SetChannelName(tooLong.c_str(), 0), media::kErrInvalidArg);
    std::vector<char16_t> buffer(200);
    ASSERT_EQ(P().GetChannelName(buffer.data(), 200), media::kOk);
    // Also shows that the refused name of 129 characters did not replace the stored one.
    EXPECT_EQ(std::u16string(buffer.data()), longest);

    ASSERT_EQ(P().SetChannelName(u"four", 0), media::kFalse);
    EXPECT_EQ(P().GetChannelName(buffer.data(), 4), media::kErrInvalidArg) << "no room for the terminator";
    // The size counts the terminator: "four" needs 5 characters.
    EXPECT_EQ(P().GetChannelName(buffer.data(), 5), media::kOk);
    EXPECT_EQ(P().GetChannelName(buffer.data(), 0), media::kErrInvalidArg);
}

TEST_F(CaptureFilterTest, EveryInterfaceGivesTheSameParameters) {
    void* fromParams = nullptr;
    void* fromUnknown = nullptr;
    void* unknown = nullptr;
    // Each successful query adds a reference. Three are made here and three released below, which
    // leaves the count as the fixture had it.
    ASSERT_EQ(P().QueryInterface(IID_ICaptureSourceParams, &fromParams), media::kOk);
    ASSERT_EQ(P().QueryInterface(media::kIidUnknown, &unknown), media::kOk);
    ASSERT_EQ(
        static_cast<media::Unknown*>(unknown)->QueryInterface(IID_ICaptureSourceParams, &fromUnknown), media::kOk);
    EXPECT_EQ(fromParams, static_cast<void*>(&P()));
    EXPECT_EQ(fromUnknown, static_cast<void*>(&P()));
    static_cast<media::Unknown*>(unknown)->Release();
    P().Release();
    P().Release();
    // Starts as a non-null pointer, to show that a failed query clears the output instead of
    // leaving it alone.
    void* none = &none;
    EXPECT_EQ(P().QueryInterface(media::kIidClassFactory, &none), media::kErrNoInterface);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(P().QueryInterface(IID_ICaptureSourceParams, nullptr), media::kErrPointer);
}

TEST_F(CaptureFilterTest, OffersSubtypesInThePreferredOrder) {
    // The preferred subtype comes first, then whichever of RGB24, RGB32 and RGB555 remain, in that
    // order, and last RGB565 and RGB8. The automatic setting gives the same list as RGB555.
    const struct {
        const media::Guid* preferred;
        media::Subtype order[5];
    } rows[] = {
        {&MEDIASUBTYPE_RGB32,
            {media::Subtype::RGB32, media::Subtype::RGB24, media::Subtype::RGB555, media::Subtype::RGB565,
                media::Subtype::RGB8}},
        {&MEDIASUBTYPE_RGB24,
            {media::Subtype::RGB24, media::Subtype::RGB32, media::Subtype::RGB555, media::Subtype::RGB565,
                media::Subtype::RGB8}},
        {&MEDIASUBTYPE_RGB555,
            {media::Subtype::RGB555, media::Subtype::RGB24, media::Subtype::RGB32, media::Subtype::RGB565,
                media::Subtype::RGB8}},
        {&MEDIASUBTYPE_CaptureAuto,
            {media::Subtype::RGB555, media::Subtype::RGB24, media::Subtype::RGB32, media::Subtype::RGB565,
                media::Subtype::RGB8}},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(media::Succeeded(P().SetSubtype(row.preferred, 0)));
        for (int32_t pos = 0; pos < 5; ++pos) {
            media::MediaType type;
            ASSERT_EQ(made_.pin->GetMediaType(pos, type), media::kOk);
            EXPECT_EQ(type.subtype, row.order[pos]) << pos;
        }
        media::MediaType type;
        // Position 5 is just past the list and ends an enumeration normally, while a negative
        // position is a caller's error.
        EXPECT_EQ(made_.pin->GetMediaType(5, type), media::kNoMoreItems);
        EXPECT_EQ(made_.pin->GetMediaType(-1, type), media::kErrInvalidArg);
    }
    const media::Guid odd{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    // RGB565 and RGB8 are offered at positions 3 and 4 but cannot be the preference. The setter
    // stores them, and then even a valid position fails.
    for (const media::Guid* g : {&MEDIASUBTYPE_RGB565, &MEDIASUBTYPE_RGB8, &odd}) {
        ASSERT_TRUE(media::Succeeded(P().SetSubtype(g, 0)));
        media::MediaType type;
        EXPECT_EQ(made_.pin->GetMediaType(0, type), media::kErrUnexpected);
        EXPECT_EQ(made_.pin->GetMediaType(4, type), media::kErrUnexpected);
    }
}

// Puts the value together byte by byte, so neither the host's byte order nor alignment matters.
// Each byte is widened before its shift, which keeps a high byte out of a signed int's sign bit.
// The index is not checked: at + 3 must lie inside the block.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
constexpr size_t kHeader = 48; // the bitmap header within the video info block
// 48 plus the 40 bytes of the bitmap header. The colour masks of the 16-bit types and the palette
// of the 8-bit type both start here.
constexpr size_t kColours = 88;

TEST_F(CaptureFilterTest, MediaTypesCarryTheImageSizeAndLayout) {
    const int32_t size[2] = {640, 480};
    ASSERT_TRUE(media::Succeeded(P().SetOutputSize(size, 0)));
    // With RGB32 preferred, positions 0 to 4 follow the order of the rows below.
    ASSERT_TRUE(media::Succeeded(P().SetSubtype(&MEDIASUBTYPE_RGB32, 0)));
    const struct {
        media::Subtype subtype;
        // Image size is width × height × bytes per pixel, for example 640 × 480 × 2 = 614,400 for
        // the 16-bit types. Those use compression 3, bit fields, with the first mask telling 555
        // from 565.
        uint32_t image, bits, compression, clrUsed, firstMask;
    } expect[] = {
        {media::Subtype::RGB32, 1'228'800, 32, 0, 0, 0},
        {media::Subtype::RGB24, 921'600, 24, 0, 0, 0},
        {media::Subtype::RGB555, 614'400, 16, 3, 0, 0x7C00},
        {media::Subtype::RGB565, 614'400, 16, 3, 0, 0xF800},
        {media::Subtype::RGB8, 307'200, 8, 0, 256, 0},
    };
    for (int32_t pos = 0; pos < 5; ++pos) {
        media::MediaType t;
        ASSERT_EQ(made_.pin->GetMediaType(pos, t), media::kOk);
        const auto& e = expect[pos];
        SCOPED_TRACE(pos);
        EXPECT_EQ(t.subtype, e.subtype);
        EXPECT_EQ(t.major, media::MajorType::Video);
        EXPECT_TRUE(t.fixedSizeSamples);
        EXPECT_FALSE(t.temporalCompression);
        EXPECT_EQ(t.sampleSize, e.image);
        // An ASSERT rather than an EXPECT, because the reads that follow do not check their
        // bounds.
        ASSERT_EQ(t.formatBlock.size(), 1128u);
        EXPECT_EQ(Le32(t.formatBlock, kHeader), 40u);
        EXPECT_EQ(Le32(t.formatBlock, kHeader + 4), 640u);
        EXPECT_EQ(Le32(t.formatBlock, kHeader + 8), 480u);
        // Two 16-bit fields share this word: the plane count in the lower half and the bits per
        // pixel in the upper.
        EXPECT_EQ(Le32(t.formatBlock, kHeader + 12) & 0xFFFF, 1u);
        EXPECT_EQ(Le32(t.formatBlock, kHeader + 12) >> 16, e.bits);
        EXPECT_EQ(Le32(t.formatBlock, kHeader + 16), e.compression);
        EXPECT_EQ(Le32(t.formatBlock, kHeader + 20), e.image);
        EXPECT_EQ(Le32(t.formatBlock, kHeader + 32), e.clrUsed);
        if (e.firstMask) {
            EXPECT_EQ(Le32(t.formatBlock, kColours), e.firstMask);
        }
        if (e.clrUsed) {
            EXPECT_EQ(Le32(t.formatBlock, kColours + 4 * 255), 0xFFFFFFu) << "the fixed palette";
        }
        EXPECT_EQ(made_.pin->CheckMediaType(t), media::kOk);
    }
    // A width of 3 at 8 bits has rows of 4 bytes.
    const int32_t narrow[2] = {3, 5};
    ASSERT_TRUE(media::Succeeded(P().SetOutputSize(narrow, 0)));
    media::MediaType t;
    ASSERT_EQ(made_.pin->GetMediaType(4, t), media::kOk);
    // Position 4 is RGB8, so the size is 4 bytes × 5 rows; unpadded rows would give 15.
    EXPECT_EQ(t.sampleSize, 20u);
}

TEST_F(CaptureFilterTest, CheckMediaTypeRefusesTypesThatWouldNotFitTheSamples) {
    const int32_t size[2] = {64, 48};
    ASSERT_TRUE(media::Succeeded(P().SetOutputSize(size, 0)));
    ASSERT_TRUE(media::Succeeded(P().SetSubtype(&MEDIASUBTYPE_RGB24, 0)));
    media::MediaType good;
    ASSERT_EQ(made_.pin->GetMediaType(0, good), media::kOk);
    // The inverse of Le32: writes the value with its lowest byte first.
    auto put32 = [](media::MediaType& t, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) t.formatBlock[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    struct Case {
        const char* what;
        std::function<void(media::MediaType&)> change;
        Result expect;
    };
    // Each case changes one thing in an offered 64 × 48 RGB24 type. A height of −48 passes because
    // the sign only gives the row order, and an image size of 0 is allowed for uncompressed
    // bitmaps. At offset 12, 1 | 32u << 16 means one plane of 32 bits, where RGB24 needs 24. A
    // missing or short format block answers kErrUnexpected, while a wrong value answers
    // kErrInvalidArg.
    const Case cases[] = {
        {"as offered", [](media::MediaType&) {}, media::kOk},
        {"top-down rows", [&](media::MediaType& t) { put32(t, kHeader + 8, uint32_t(-48)); }, media::kOk},
        {"image size 0", [&](media::MediaType& t) { put32(t, kHeader + 20, 0); }, media::kOk},
        {"another width", [&](media::MediaType& t) { put32(t, kHeader + 4, 65); }, media::kErrInvalidArg},
        {"another height", [&](media::MediaType& t) { put32(t, kHeader + 8, 47); }, media::kErrInvalidArg},
        {"wrong bits", [&](media::MediaType& t) { put32(t, kHeader + 12, 1 | 32u << 16); }, media::kErrInvalidArg},
        {"two planes", [&](media::MediaType& t) { put32(t, kHeader + 12, 2 | 24u << 16); }, media::kErrInvalidArg},
        {"bit fields", [&](media::MediaType& t) { put32(t, kHeader + 16, 3); }, media::kErrInvalidArg},
        {"wrong image size", [&](media::MediaType& t) { put32(t, kHeader + 20, 100); }, media::kErrInvalidArg},
        {"short block", [](media::MediaType& t) { t.formatBlock.resize(100); }, media::kErrUnexpected},
        {"no block", [](media::MediaType& t) { t.formatType = media::FormatType::None; }, media::kErrUnexpected},
        {"variable size", [](media::MediaType& t) { t.fixedSizeSamples = false; }, media::kErrInvalidArg},
        {"compressed", [](media::MediaType& t) { t.subtype = media::Subtype::MJPG; }, media::kErrInvalidArg},
        {"audio", [](media::MediaType& t) { t.major = media::MajorType::Audio; }, media::kErrInvalidArg},
    };
    for (const Case& c : cases) {
        // A fresh copy each time, so that one case's change does not carry over into the next.
        media::MediaType t = good;
        c.change(t);
        EXPECT_EQ(made_.pin->CheckMediaType(t), c.expect) << c.what;
    }
    // A 565 type offered under another preference is accepted, masks and all;
    // with the 555 masks it is not.
    ASSERT_TRUE(media::Succeeded(P().SetSubtype(&MEDIASUBTYPE_RGB32, 0)));
    media::MediaType rgb565;
    // Position 3 is RGB565 when RGB32 is preferred.
    ASSERT_EQ(made_.pin->GetMediaType(3, rgb565), media::kOk);
    EXPECT_EQ(made_.pin->CheckMediaType(rgb565), media::kOk);
    // Changing the first mask alone, from 0xF800 to 0x7C00, is enough to have the type refused.
    put32(rgb565, kColours, 0x7C00);
    EXPECT_EQ(made_.pin->CheckMediaType(rgb565), media::kErrInvalidArg);
}

// An allocator that grants what the test says.
class FixedAllocator final : public media::SampleAllocator {
public:
    explicit FixedAllocator(media::AllocatorProperties grant) : grant_(grant) {}
    Result SetProperties(const media::AllocatorProperties& request, media::AllocatorProperties& granted) override {
        asked = request;
        // Answers kOk whatever was asked for, so the pin has to compare the grant with its request
        // itself.
        granted = grant_;
        return media::kOk;
    }
    media::AllocatorProperties asked;

private:
    media::AllocatorProperties grant_;
};

class CaptureStreamTest : public CaptureFilterTest {
protected:
    void SetUp() override {
        CaptureFilterTest::SetUp();
        const int32_t size[2] = {kW, kH};
        ASSERT_TRUE(media::Succeeded(P().SetSourceSize(size, 0)));
        ASSERT_TRUE(media::Succeeded(P().SetOutputSize(size, 0)));
        // At 3 bytes per pixel a row of 8 pixels takes 24 bytes, already a multiple of 4, so the
        // samples have no row padding.
        ASSERT_TRUE(media::Succeeded(P().SetSubtype(&MEDIASUBTYPE_RGB24, 0)));
        ASSERT_TRUE(media::Succeeded(P().SetChannelName(kSuffix16, 0)));
        // Gives every pixel its own value: one byte encodes the column, one the row, and the
        // lowest is constant. The largest values, 7 × 30 = 210 and 5 × 40 = 200, fit in a byte.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                pixels_[size_t(y * kW + x)] = uint32_t(x * 30) << 16 | uint32_t(y * 40) << 8 | 7;
        // The surface refers to the memory of pixels_, which must not be resized while the token
        // is registered.
        token_ = shell::RegisterSurface(shell::SurfaceDC{pixels_.data(), kW, kW, kH});
        ASSERT_NE(token_, shell::kNoSurface);
        sink_ = std::make_shared<SinkFilter>();
        ASSERT_EQ(graph_.AddFilter(made_.filter, "capture"), media::kOk);
        ASSERT_EQ(graph_.AddFilter(sink_, "sink"), media::kOk);
    }
    void TearDown() override {
        // Closed first, the stream's loop ends at once instead of at its
        // next look at its commands.
        holder_.Close();
        (void)graph_.Stop();
        // Comes after the graph has stopped, so that no frame is still being read from the
        // surface.
        shell::UnregisterSurface(token_);
    }
    // Connects, creates the channel, runs the graph and waits for the stream
    // to join.
    void Start() {
        ASSERT_EQ(graph_.Connect(made_.pin, &sink_->pin), media::kOk);
        // The channel is created before the graph runs, so that the stream finds it when it joins
        // by name.
        ASSERT_EQ(holder_.Create(kSuffix), 1);
        ASSERT_EQ(graph_.Run(), media::kOk);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangGuardMs);
        // The two participants are this holder and the stream. The loop also ends at the time
        // limit, so the count is checked again afterwards.
        while (holder_.Get()->header->participantCount.load() < 2 && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        ASSERT_EQ(holder_.Get()->header->participantCount.load(), 2u);
    }
    // One frame as the program hands it over: 0 done, 1 closed, else failed.
    uint32_t Frame(uint32_t token) {
        // A null payload means that this side may not write, which the tests meet once the stream
        // has closed its side.
        uint8_t* payload = holder_.PayloadIfMyTurn();
        if (!payload) return 1;
        // The frame carries only the surface's token, not its pixels; the stream looks the surface
        // up and copies from it.
        std::memcpy(payload, &token, 4);
        if (holder_.PassTurn() != 1) return kChannelWaitFailed;
        uint32_t r;
        // A timeout only means that the stream is still busy, so the wait is repeated. The turn
        // comes back, or the channel closes, after the frame has been dealt with, and
        // RefusedDeliveryEndsQuietly relies on that when it counts samples without waiting.
        while ((r = SharedChannelWaitTurn(holder_.Get(), 500)) == kChannelWaitTimeout) {}
        return r;
    }

    static constexpr int32_t kW = 8, kH = 6;
    std::vector<uint32_t> pixels_ = std::vector<uint32_t>(size_t(kW * kH));
    shell::SurfaceToken token_ = shell::kNoSurface;
    std::shared_ptr<SinkFilter> sink_;
    media::FilterGraph graph_;
    SharedChannelHolder holder_;
};

TEST_F(CaptureStreamTest, MaxFramesDeliversExactlyThatManyTimedFramesThenEnds) {
    // Durations are in units of 100 ns, rounded down: 10,000,000 / 30 = 333,333 and 10,000,000 /
    // 15 = 666,666. A rate of −2 gives 2 × 10,000,000.
    const struct {
        int32_t rate;
        media::RefTime duration;
    } rates[] = {{30, 333'333}, {15, 666'666}, {-2, 20'000'000}};
    ASSERT_TRUE(media::Succeeded(P().SetMaxFrames(3, 0)));
    ASSERT_TRUE(media::Succeeded(P().SetFrameRate(rates[0].rate, 0)));
    Start();
    // The last turn may come back already closed.
    for (int i = 0; i < 3; ++i) EXPECT_LE(Frame(token_), i < 2 ? 0u : 1u) << i;
    ASSERT_TRUE(sink_->WaitForEnd());
    EXPECT_EQ(Frame(token_), 1u) << "the stream closed its side";
    ASSERT_EQ(sink_->samples.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        // Times are multiples of the rounded duration, so the third frame runs from 666,666 to
        // 999,999 and no gap opens between frames.
        EXPECT_EQ(sink_->samples[size_t(k)].start, k * rates[0].duration);
        EXPECT_EQ(sink_->samples[size_t(k)].stop, (k + 1) * rates[0].duration);
    }
    media::MediaEventRecord event;
    // Reaching the frame limit is a normal end and posts no event.
    EXPECT_FALSE(graph_.GetEvent(event));
    // Each rate's frame length, through a new loop (its times from 0 again).
    for (size_t i = 1; i < std::size(rates); ++i) {
        ASSERT_EQ(graph_.Stop(), media::kOk);
        ASSERT_TRUE(media::Succeeded(P().SetMaxFrames(2, 0)));
        // The rate's setter disconnects a connected pin: the test connects again.
        ASSERT_TRUE(media::Succeeded(P().SetFrameRate(rates[i].rate, 0)));
        // Closes the old channel so that Start can create a new one under the same name.
        holder_.Close();
        // No lock is needed here: the graph is stopped, so no stream thread is delivering.
        sink_->samples.clear();
        sink_->endsOfStream = 0;
        Start();
        EXPECT_EQ(Frame(token_), 0u);
        EXPECT_LE(Frame(token_), 1u);
        ASSERT_TRUE(sink_->WaitForEnd());
        ASSERT_EQ(sink_->samples.size(), 2u);
        EXPECT_EQ(sink_->samples[0].start, 0);
        EXPECT_EQ(sink_->samples[1].start, rates[i].duration);
        EXPECT_EQ(sink_->samples[1].stop, 2 * rates[i].duration);
    }
}

TEST_F(CaptureStreamTest, SamplesHoldTheSurfaceAsBottomUpRows) {
    Start();
    ASSERT_EQ(Frame(token_), 0u);
    holder_.Close();
    ASSERT_TRUE(sink_->WaitForEnd());
    ASSERT_EQ(sink_->samples.size(), 1u);
    const std::vector<uint8_t>& got = sink_->samples[0].bytes;
    ASSERT_EQ(got.size(), 24u * kH) << "the data length is the image size";
    // Pixel (x, y) of the surface sits in row kH − 1 − y.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Pixel (0, 0) is found at byte 5 × 24 = 120, the start of the last row. Bytes within
            // a pixel run blue, green, red, so the constant 7 comes first.
            const uint8_t* p = got.data() + size_t((kH - 1 - y) * 24 + x * 3);
            EXPECT_EQ(p[0], 7);
            EXPECT_EQ(p[1], y * 40);
            EXPECT_EQ(p[2], x * 30);
        }
    media::MediaEventRecord event;
    EXPECT_FALSE(graph_.GetEvent(event)) << "closing by the program is no error";
}

TEST_F(CaptureStreamTest, SourceWiderThanTheSurfaceCopiesTheWholeSurface) {
    // Asks for 32 columns of a surface that has 8, with the output still 8 wide.
    const int32_t wide[2] = {kW * 4, kH};
    ASSERT_TRUE(media::Succeeded(P().SetSourceSize(wide, 0)));
    Start();
    ASSERT_EQ(Frame(token_), 0u);
    holder_.Close();
    ASSERT_TRUE(sink_->WaitForEnd());
    ASSERT_EQ(sink_->samples.size(), 1u);
    // This is surface pixel (7, 0), at byte 5 × 24 + 7 × 3 = 141. Squeezing 32 source columns into
    // 8 would move the surface's right edge away from here, and the value 210 would not be found.
    const uint8_t* lastPixelOfTopRow = sink_->samples[0].bytes.data() + size_t((kH - 1) * 24 + (kW - 1) * 3);
    EXPECT_EQ(lastPixelOfTopRow[2], (kW - 1) * 30) << "not stretched";
}

TEST_F(CaptureStreamTest, UnknownTokenFailsTheFrameAndEndsTheStreamWithAnError) {
    Start();
    // The stream may hand the turn back before it closes, or be seen as closed at once, so both 0
    // and 1 are accepted.
    EXPECT_LE(Frame(0xDEAD0000u), 1u);
    ASSERT_TRUE(sink_->WaitForEnd());
    // The failed frame is not delivered, yet the sink is still told that the stream has ended.
    EXPECT_TRUE(sink_->samples.empty());
    EXPECT_EQ(Frame(token_), 1u) << "the stream closed its side";
    media::MediaEventRecord event;
    ASSERT_TRUE(graph_.GetEvent(event));
    EXPECT_EQ(event.code, media::EventCode::ErrorAbort);
    EXPECT_EQ(event.param, media::Code(media::kErrFail));
}

TEST_F(CaptureStreamTest, RefusedDeliveryEndsQuietly) {
    // Set before Start, so that the stream thread sees it from the first frame on.
    sink_->refuse = true;
    Start();
    EXPECT_LE(Frame(token_), 1u);
    EXPECT_EQ(Frame(token_), 1u) << "the stream closed its side";
    {
        // The stream thread wrote them under the sink's lock; it has passed
        // the channel's turn back, which the race checker cannot see.
        std::lock_guard lock(sink_->mutex);
        EXPECT_EQ(sink_->samples.size(), 1u);
        // Unlike a failed frame, a refusal by the sink brings neither an end of stream nor an
        // error event: the receiver itself asked to stop.
        EXPECT_EQ(sink_->endsOfStream, 0);
    }
    media::MediaEventRecord event;
    EXPECT_FALSE(graph_.GetEvent(event));
}

TEST_F(CaptureStreamTest, AllocatorMustGrantOneWholeBuffer) {
    ASSERT_EQ(graph_.Connect(made_.pin, &sink_->pin), media::kOk);
    const int32_t image = 24 * kH;
    media::AllocatorProperties request;
    // Two buffers are refused although each is large enough, because the pin asks for exactly one.
    // The next allocator grants one buffer that is a single byte short of 24 × 6 = 144.
    FixedAllocator two({2, image, 1, 0});
    EXPECT_EQ(made_.pin->DecideBufferSize(&two, &request), media::kErrFail);
    EXPECT_EQ(two.asked.buffers, 1);
    EXPECT_EQ(two.asked.bufferSize, image);
    FixedAllocator small({1, image - 1, 1, 0});
    EXPECT_EQ(made_.pin->DecideBufferSize(&small, &request), media::kErrFail);
    FixedAllocator right({1, image, 1, 0});
    EXPECT_EQ(made_.pin->DecideBufferSize(&right, &request), media::kOk);
    EXPECT_EQ(made_.pin->DecideBufferSize(nullptr, &request), media::kErrPointer);
}

TEST_F(CaptureStreamTest, OutputSizeSetterDisconnectsAConnectedPin) {
    ASSERT_EQ(graph_.Connect(made_.pin, &sink_->pin), media::kOk);
    const int32_t size[2] = {16, 12};
    // On a connected pin the setter answers kOk instead of kFalse, and flag 0 leaves both ends
    // disconnected.
    EXPECT_EQ(P().SetSubtype(&MEDIASUBTYPE_RGB32, 0), media::kOk);
    EXPECT_EQ(made_.pin->ConnectedTo(), nullptr);
    EXPECT_EQ(sink_->pin.ConnectedTo(), nullptr);
    ASSERT_EQ(graph_.Connect(made_.pin, &sink_->pin), media::kOk);
    EXPECT_EQ(P().SetSourceOrigin(size, 0), media::kFalse) << "the origin never touches the connection";
    EXPECT_NE(made_.pin->ConnectedTo(), nullptr);
    EXPECT_EQ(P().SetOutputSize(size, 1), media::kOk) << "reconnected";
    ASSERT_NE(made_.pin->ConnectedTo(), nullptr);
    // 16 × 12 × 4 = 768 bytes shows that the new connection was agreed with the new size and
    // RGB32, not with the earlier 8 × 6 type.
    EXPECT_EQ(made_.pin->ConnectionType().sampleSize, 16u * 12 * 4);
}

} // namespace
