#include "gfx/MovieRecorder.h"

#include "core/DataFolders.h"
#include "platform/media/ClassRegistry.h"
#include "shared/CaptureIds.h"

#include <chrono>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using media::Result;

constexpr uint32_t kRegistrationPollMs = 10;
constexpr char kRegisterSwitch[] = " /R";
constexpr char kUnregisterSwitch[] = " /U";

// A registration program still running after its wait: kept (and reaped
// when the program ends) rather than waited for.
std::vector<os::Process>& LeftRunning() {
    static std::vector<os::Process> left;
    return left;
}

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// The channel name's millisecond part.
uint32_t MillisecondTimer() {
    return uint32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

media::Pin* FirstPin(media::Filter* filter, media::PinDirection direction) {
    if (!filter) return nullptr;
    for (media::Pin* p : filter->Pins())
        if (p->Direction() == direction) return p;
    return nullptr;
}

} // namespace

Result RegisterCaptureFilter(bool registerIt) {
    std::string folder;
    if (!GetInstallDataFolder(0, folder)) return media::kErrFail;
    // By full path with an argument vector: no shell, no search.
    const std::string program = folder + kRegistrationProgram;
    const std::string args[] = {registerIt ? kRegisterSwitch : kUnregisterSwitch};
    os::Process process;
    if (!process.Start(program, args)) return media::kErrFail;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRegistrationWaitMs);
    os::ProcessStatus status = process.Poll();
    while (status.outcome == os::ProcessOutcome::Running && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kRegistrationPollMs));
        status = process.Poll();
    }
    if (status.outcome == os::ProcessOutcome::Running) {
        LeftRunning().push_back(std::move(process));
        return media::kErrFail;
    }
    return status.exitedWith(0) ? media::kOk : media::kErrFail;
}

Result CreateCaptureFilter(std::shared_ptr<media::Filter>& filter, ICaptureSourceParams*& params) {
    filter.reset();
    params = nullptr;
    // The registry names the library to load; only the install folder's
    // plug-in is taken, whatever else a record may name.
    media::ClassRecord record;
    Result r = media::FindClassRecord(CLSID_CaptureSourceFilter, record);
    if (media::Failed(r)) return r;
    std::string root;
    if (!GetProductRootFolder(0, root)) return media::kErrClassNotRegistered;
    const std::string expected = RealPath(root + kCaptureFilterLibrary);
    if (expected.empty() || RealPath(record.library) != expected) return media::kErrClassNotRegistered;

    void* made = nullptr;
    r = media::CreateInstanceByClassId(CLSID_CaptureSourceFilter, IID_ICaptureSourceParams, &made);
    if (media::Failed(r)) return r;
    auto* p = static_cast<ICaptureSourceParams*>(made);
    void* asFilter = nullptr;
    r = p->QueryInterface(media::kIidMediaFilter, &asFilter);
    if (media::Failed(r) || !asFilter) {
        p->Release();
        return media::Failed(r) ? r : media::kErrNoInterface;
    }
    // The creation's reference (the parameters') and the filter interface's
    // go together with the last holder of the filter: `params` is valid
    // while `filter` is held.
    filter = std::shared_ptr<media::Filter>(static_cast<media::Filter*>(asFilter), [p](media::Filter*) {
        p->Release(); // the filter interface's
        p->Release(); // the creation's
    });
    params = p;
    return media::kOk;
}

CMovieRecorder::CMovieRecorder() = default;

CMovieRecorder::~CMovieRecorder() { Close(); }

Result CMovieRecorder::Open() {
    if (graph_) {
        Stop();
        return media::kOk;
    }
    std::shared_ptr<media::Filter> test;
    ICaptureSourceParams* testParams = nullptr; // released with `test`
    if (media::Failed(CreateCaptureFilter(test, testParams))) {
        if (media::Failed(RegisterCaptureFilter(true))) return kErrRecorderAccessDenied;
    } else {
        test.reset(); // a test only: released at once
    }
    return BuildGraph();
}

Result CMovieRecorder::BuildGraph() {
    try {
        graph_ = std::make_unique<media::FilterGraph>();
    } catch (const std::bad_alloc&) {
        return media::kErrOutOfMemory;
    }
    Result r = CreateCaptureFilter(capture_, params_);
    if (media::Succeeded(r)) r = graph_->AddFilter(capture_, kCaptureFilterGraphName);
    if (media::Failed(r)) {
        ReleaseGraph();
        return r;
    }
    std::shared_ptr<media::Filter> made;
    r = media::MakeMovieFilter(media::CLSID_AviDest, made);
    if (media::Succeeded(r)) r = graph_->AddFilter(made, kAviMuxName);
    if (media::Failed(r)) {
        ReleaseGraph();
        return r;
    }
    mux_ = std::static_pointer_cast<media::AviMux>(made);
    r = media::MakeMovieFilter(media::CLSID_FileWriter, made);
    if (media::Succeeded(r)) r = graph_->AddFilter(made, kFileWriterName);
    if (media::Failed(r)) {
        ReleaseGraph();
        return r;
    }
    writer_ = std::static_pointer_cast<media::FileWriter>(made);
    // The chain of uncompressed recordings does not use the encoder, but the
    // graph is built with it.
    r = media::MakeMovieFilter(media::CLSID_MJPGEnc, made);
    if (media::Succeeded(r)) r = graph_->AddFilter(made, kMjpegEncodeName);
    if (media::Failed(r)) {
        ReleaseGraph();
        return r;
    }
    encoder_ = made;

    r = mux_->SetInterleavingMode(media::AviMux::kInterleaveNoneBuffered);
    if (media::Succeeded(r)) r = mux_->SetMasterStream(-1);
    if (media::Succeeded(r)) r = SetMuxCompatibilityIndex(false);
    if (media::Failed(r)) return r;
    // The movie capture names the file before every recording: this one
    // only stands in until then.
    std::string folder;
    if (GetProductRootFolder(0, folder)) (void)SetOutputFile((folder + "Data/Test.avi").c_str());
    return SetFileOverwrite();
}

void CMovieRecorder::ReleaseGraph() {
    encoder_.reset();
    writer_.reset();
    mux_.reset();
    params_ = nullptr; // released with the capture filter
    capture_.reset();
    graph_.reset(); // drops the graph's references last
}

Result CMovieRecorder::Start(gpu::Device* device, int mode) {
    if (!graph_) return media::kErrNoInterface;
    Stop();
    if (!device) return media::kErrPointer;
    if (mode != 0 && mode != 1) return media::kErrInvalidArg;
    const std::string suffix = std::string(kMovieChannelPrefix) + "_" + std::to_string(MillisecondTimer());
    if (channel_.Create(suffix) != 1) return media::kErrFail;
    if (!params_) return media::kErrNoInterface;
    Result r = params_->SetChannelName(Widen(suffix).c_str(), 0);
    if (media::Failed(r)) {
        channel_.Close();
        return r;
    }
    if (!channel_.Get() || SharedChannelCheckTurn(channel_.Get()) != 0 || !channel_.Get()->Payload()) {
        channel_.Close();
        return media::kErrFail;
    }
    DisconnectAll();
    r = ConnectChain(mode);
    if (media::Failed(r)) {
        DisconnectAll();
        channel_.Close();
        return r;
    }
    mode_ = mode;
    device_ = device;
    state_ = kStarted;
    return media::kOk;
}

Result CMovieRecorder::ConnectChain(int mode) {
    std::vector<media::Filter*> chain = {capture_.get()};
    if (mode == 1) chain.push_back(encoder_.get());
    chain.push_back(mux_.get());
    chain.push_back(writer_.get());
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        media::Pin* out = FirstPin(chain[i], media::PinDirection::Output);
        media::Pin* in = FirstPin(chain[i + 1], media::PinDirection::Input);
        if (!out || !in) return kErrNotInGraph;
        const Result r = graph_->Connect(out, in);
        if (r == media::kErrTypeNotAccepted) return kErrCannotConnect;
        if (r == media::kErrNotFound) return kErrNotInGraph;
        if (media::Failed(r)) return r;
    }
    return media::kOk;
}

void CMovieRecorder::DisconnectAll() {
    if (!graph_) return;
    for (media::Filter* f : {capture_.get(), encoder_.get(), static_cast<media::Filter*>(mux_.get()),
             static_cast<media::Filter*>(writer_.get())}) {
        if (!f) continue;
        for (media::Pin* p : f->Pins()) (void)graph_->Disconnect(p); // an unconnected pin answers kFalse
    }
}

void CMovieRecorder::ReleaseFrame() {
    if (frameToken_ != shell::kNoSurface) shell::UnregisterSurface(frameToken_);
    frameToken_ = shell::kNoSurface;
    frameSurface_.reset();
}

Result CMovieRecorder::TearDown(Result result) {
    // The channel goes first: the filter's stream sees it closed at once and
    // ends the movie, instead of waiting out its turn before it stops.
    channel_.Close();
    if (graph_) (void)graph_->Stop(); // stopping cannot be refused
    DisconnectAll();
    ReleaseFrame();
    device_ = nullptr;
    state_ = kIdle;
    return result;
}

Result CMovieRecorder::DeliverFrame() {
    if (!IsRecording()) return media::kErrFail;
    Result pending = media::kOk;
    media::MediaEventRecord event;
    while (graph_->GetEvent(event))
        if (event.code == media::EventCode::ErrorAbort) pending = Result(event.param);
    if (media::Failed(pending)) return TearDown(pending);
    if (state_ == kPaused) return media::kFalse;
    if (state_ == kStarted) {
        const Result r = graph_->Run();
        if (media::Failed(r)) return TearDown(r);
        state_ = kRunning;
        if (r == media::kFalse) return media::kFalse;
        // The filter joins the channel on its streaming thread once it runs;
        // a turn passed before that would come straight back, and the frame
        // would count as recorded without being taken.
        if (!WaitForFilter()) return TearDown(media::kErrFail);
    } else if (graph_->GetState() != media::FilterState::Running) {
        return media::kFalse;
    }

    gpu::SurfacePtr back;
    if (gpu::Failed(device_->GetBackBuffer(back)) || !back || gpu::BytesPerPixel(back->GetFormat()) != 4)
        return TearDown(media::kErrFail);
    // A channel the filter closed (after its last frame) ends the movie: the
    // frame is skipped.
    int turn = -1;
    uint8_t* payload = channel_.PayloadIfMyTurn(&turn);
    if (!payload) return TearDown(turn == 1 ? media::kFalse : media::kErrFail);
    // The pixels of every draw made so far, read-only while the filter copies.
    const gpu::Surface& view = *back;
    const shell::SurfaceDC dc{view.Words(), int32_t(view.Pitch() / 4), view.Width(), view.Height()};
    frameToken_ = shell::RegisterSurface(dc);
    if (frameToken_ == shell::kNoSurface) return TearDown(media::kErrFail);
    frameSurface_ = back;
    std::memcpy(payload, &frameToken_, sizeof frameToken_);
    if (channel_.PassTurn() != 1) return TearDown(media::kErrFail);
    uint32_t woke;
    while ((woke = SharedChannelWaitTurn(channel_.Get(), kFrameTurnWaitMs)) == kChannelWaitTimeout) {}
    // A filter that takes its last frame passes the turn back and then
    // closes: the frame was recorded however soon the close is seen, and the
    // next delivery finds the channel closed.
    if (woke == 0 || (woke == 1 && SharedChannelTurnIsOwn(channel_.Get()))) {
        ReleaseFrame();
        return media::kOk;
    }
    return TearDown(woke == 1 ? media::kFalse : media::kErrFail);
}

bool CMovieRecorder::WaitForFilter() {
    SharedChannel* c = channel_.Get();
    if (!c) return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFilterJoinWaitMs);
    while (c->header->participantCount.load() < 2) {
        if (c->header->closed.load() != 0 || std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void CMovieRecorder::Stop() { (void)TearDown(media::kOk); }

void CMovieRecorder::Close() {
    Stop();
    const bool hadGraph = graph_ != nullptr;
    ReleaseGraph();
    if (hadGraph) (void)RegisterCaptureFilter(false);
    channel_.Close();
}

Result CMovieRecorder::Pause() {
    if (!IsRecording()) return media::kErrFail;
    if (state_ == kStarted || state_ == kRunning) {
        state_ = kPaused;
        (void)graph_->Pause(); // the frame hand-over stops whatever the graph answers
    }
    return media::kOk;
}

Result CMovieRecorder::Resume() {
    if (!IsRecording()) return media::kErrFail;
    if (state_ == kPaused) state_ = kStarted;
    return media::kOk;
}

Result CMovieRecorder::SetSourceOrigin(int32_t x, int32_t y) {
    if (IsRecording()) return kErrRecorderAccessDenied;
    if (!params_) return media::kErrNoInterface;
    const int32_t xy[2] = {x, y};
    return params_->SetSourceOrigin(xy, 0);
}

Result CMovieRecorder::SetSourceSize(int32_t width, int32_t height) {
    if (IsRecording()) return kErrRecorderAccessDenied;
    if (!params_) return media::kErrNoInterface;
    const int32_t wh[2] = {width, height};
    return params_->SetSourceSize(wh, 0);
}

Result CMovieRecorder::SetOutputSize(int32_t width, int32_t height) {
    if (IsRecording()) return kErrRecorderAccessDenied;
    if (!params_) return media::kErrNoInterface;
    const int32_t wh[2] = {width, height};
    return params_->SetOutputSize(wh, 0);
}

Result CMovieRecorder::SetPixelFormat(int code) {
    if (IsRecording()) return kErrRecorderAccessDenied;
    if (!params_) return media::kErrNoInterface;
    const media::Guid* subtype = nullptr;
    switch (code) {
    case kMoviePixelAuto: subtype = &MEDIASUBTYPE_CaptureAuto; break;
    case kMoviePixelRgb32: subtype = &MEDIASUBTYPE_RGB32; break;
    case kMoviePixelRgb24: subtype = &MEDIASUBTYPE_RGB24; break;
    case kMoviePixelRgb555: subtype = &MEDIASUBTYPE_RGB555; break;
    default: return media::kErrInvalidArg;
    }
    return params_->SetSubtype(subtype, 0);
}

Result CMovieRecorder::SetFrameRate(int32_t framesPerSecond) {
    if (IsRecording()) return kErrRecorderAccessDenied;
    if (!params_) return media::kErrNoInterface;
    return params_->SetFrameRate(framesPerSecond, 0);
}

Result CMovieRecorder::SetMaxFrames(uint32_t count) {
    if (IsRecording()) return kErrRecorderAccessDenied;
    if (!params_) return media::kErrNoInterface;
    return params_->SetMaxFrames(count, 0);
}

Result CMovieRecorder::SetOutputFile(const char* path) {
    if (IsRecording()) return kErrRecorderAccessDenied;
    if (!writer_) return media::kErrNoInterface;
    if (!path) return media::kErrPointer;
    return writer_->SetFileName(path);
}

Result CMovieRecorder::SetMuxCompatibilityIndex(bool on) {
    if (IsRecording()) return kErrRecorderAccessDenied;
    if (!mux_) return media::kErrNoInterface;
    return mux_->SetOutputCompatibilityIndex(on);
}

Result CMovieRecorder::SetFileOverwrite() {
    if (IsRecording()) return kErrRecorderAccessDenied;
    if (!writer_) return media::kErrNoInterface;
    return writer_->SetMode(media::FileWriter::Mode::Overwrite);
}
