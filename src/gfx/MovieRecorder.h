#pragma once
// The movie recorder: the media graph that turns the program's frames into
// an AVI file (the capture plug-in's source filter, "MJPEG Encode" in the
// compressed chain only, "AVI Mux" and "File Writer"). It creates the
// capture filter by class id (registering the plug-in first when that
// fails), configures and connects the graph, and once per frame lends the
// back buffer to the filter through the frame channel. It knows nothing of
// chosen files, settings or messages: the movie capture drives it. Main
// thread only; the filter copies the frame on its streaming thread while the
// main thread waits for the turn to come back.
#include "platform/gpu/Gpu.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/MovieFilters.h"
#include "platform/os/Process.h"
#include "platform/shell/SurfaceTable.h"
#include "shared/FrameChannel.h"

#include <memory>
#include <optional>
#include <string>

class ICaptureSourceParams;

// Results of the recorder besides the media layer's.
inline constexpr media::Result kErrRecorderAccessDenied = media::kErrAccessDenied;
inline constexpr media::Result kErrCannotConnect = media::Result{int32_t(0x80040217u)}; // the chain cannot be connected
inline constexpr media::Result kErrNotInGraph = media::Result{int32_t(0x8004025Fu)}; // a filter of the chain is missing

// Pixel formats of SetPixelFormat.
enum MoviePixelFormat : int {
    kMoviePixelAuto = 0,
    kMoviePixelRgb32 = 1,
    kMoviePixelRgb24 = 2,
    kMoviePixelRgb555 = 3,
};

// The filters' names in the graph.
inline constexpr char kCaptureFilterGraphName[] = "Device Context Capture Source Filter";
inline constexpr char kAviMuxName[] = "AVI Mux";
inline constexpr char kFileWriterName[] = "File Writer";
inline constexpr char kMjpegEncodeName[] = "MJPEG Encode";
// The channel's name: this prefix, "_" and the millisecond timer.
inline constexpr char kMovieChannelPrefix[] = "CBD4AC1B-9FF2-4549-BC86-6F56064842E4";
// How long one wait for the filter's turn lasts, and the registration program.
inline constexpr uint32_t kFrameTurnWaitMs = 500;
inline constexpr uint32_t kRegistrationWaitMs = 10'000;
inline constexpr uint32_t kFilterJoinWaitMs = 5'000;
inline constexpr char kRegistrationProgram[] = "frametap.rgf";

// Registers (" /R") or unregisters (" /U") the capture plug-in by running the
// registration program of the install data folder: kOk when it ended with
// exit code 0 within the wait, kErrFail otherwise (also when the folder is
// missing; a program that outlasts the wait is left running).
[[nodiscard]] media::Result RegisterCaptureFilter(bool registerIt);

class CMovieRecorder {
public:
    enum State : int { kIdle = 0, kStarted = 1, kRunning = 2, kPaused = 3 };

    CMovieRecorder();
    ~CMovieRecorder(); // Close
    CMovieRecorder(const CMovieRecorder&) = delete;
    CMovieRecorder& operator=(const CMovieRecorder&) = delete;

    // Builds the graph when there is none; with a graph it only stops.
    // kErrRecorderAccessDenied: the capture filter could neither be created
    // nor registered.
    [[nodiscard]] media::Result Open();
    [[nodiscard]] media::Result BuildGraph();
    // Prepares the channel and connects the chain (mode 1 compressed, 0
    // uncompressed); afterwards the recorder records the device's back buffer.
    [[nodiscard]] media::Result Start(gpu::Device* device, int mode);
    // Once a frame while recording: kOk handed over, kFalse no frame taken
    // (or the filter ended the stream: then idle), else a failure (idle).
    [[nodiscard]] media::Result DeliverFrame();
    // Ends a recording; always succeeds.
    void Stop();
    // Stop, release everything and unregister the plug-in (destruction).
    void Close();
    [[nodiscard]] media::Result Pause();
    [[nodiscard]] media::Result Resume();

    // Setters: kErrRecorderAccessDenied while recording, kErrNoInterface
    // without the interface.
    [[nodiscard]] media::Result SetSourceOrigin(int32_t x, int32_t y);
    [[nodiscard]] media::Result SetSourceSize(int32_t width, int32_t height);
    [[nodiscard]] media::Result SetOutputSize(int32_t width, int32_t height);
    [[nodiscard]] media::Result SetPixelFormat(int code);
    [[nodiscard]] media::Result SetFrameRate(int32_t framesPerSecond);
    [[nodiscard]] media::Result SetMaxFrames(uint32_t count);
    [[nodiscard]] media::Result SetOutputFile(const char* path);
    [[nodiscard]] media::Result SetMuxCompatibilityIndex(bool on);
    [[nodiscard]] media::Result SetFileOverwrite();

    bool IsRecording() const { return device_ != nullptr; }
    bool HasGraph() const { return graph_ != nullptr; }
    int GetState() const { return state_; }
    int GetMode() const { return mode_; }
    media::FilterGraph* Graph() const { return graph_.get(); }
    media::AviMux* Mux() const { return mux_.get(); }
    media::FileWriter* Writer() const { return writer_.get(); }
    ICaptureSourceParams* CaptureParams() const { return params_; }

private:
    void ReleaseGraph();
    void DisconnectAll();
    [[nodiscard]] media::Result ConnectChain(int mode);
    [[nodiscard]] media::Result TearDown(media::Result result);
    void ReleaseFrame();
    // Waits until the filter has joined the channel; false when it closed
    // it or did not come within kFilterJoinWaitMs.
    [[nodiscard]] bool WaitForFilter();

    int state_ = kIdle;
    int mode_ = 0;
    SharedChannelHolder channel_;
    gpu::Device* device_ = nullptr;
    std::unique_ptr<media::FilterGraph> graph_;
    std::shared_ptr<media::Filter> capture_;
    ICaptureSourceParams* params_ = nullptr;
    std::shared_ptr<media::AviMux> mux_;
    std::shared_ptr<media::FileWriter> writer_;
    std::shared_ptr<media::Filter> encoder_;
    // The frame lent to the filter: the back buffer and its surface token.
    gpu::SurfacePtr frameSurface_;
    shell::SurfaceToken frameToken_ = shell::kNoSurface;
};

// The capture filter as the graph's filter and as its parameters, made from
// the plug-in of the install folder: kOk, or the failure (the registered
// library is another than the install folder's "frametap.ax": not registered).
[[nodiscard]] media::Result CreateCaptureFilter(std::shared_ptr<media::Filter>& filter, ICaptureSourceParams*& params);
