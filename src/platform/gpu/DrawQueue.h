#pragma once
// Recorded draws rasterized in horizontal bands on several threads.
//
// While a device rasterizes on more than one thread its draw calls do not
// write pixels: their vertices (already processed into the rasterizer's
// units), triangles, rectangles and lines are recorded here with the pipeline and target
// they were made with, and each triangle is filed under every band of rows
// it may cover. When the pixels are needed (Finish) every band runs on one
// thread through its triangles in draw order, with the target's clip
// narrowed to its rows. The rasterizer's results do not depend on the clip
// beyond which pixels are written, so every pixel comes out as one thread
// would have made it.
//
// The recording is cut into batches at draw boundaries: when the workers are
// idle and enough is recorded (EndDraw), the batch goes to them while the
// caller records the next one into a second set of storage. Batches run one
// after the other (a batch's bands start only once every band of the one
// before is done), so each pixel still sees the draws in their order.
//
// The surfaces the recorded draws write (target, depth) and read (texture)
// point to the queue; their storage accessors finish it first (Gpu.h), so
// a lock, a read-back or a copy from any thread sees every draw made before
// it. One process-wide mutex guards all queues and those marks.
#include "platform/gpu/Gpu.h"
#include "platform/gpu/Raster.h"
#include "platform/os/WorkPool.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

namespace gpu::detail {

class DrawQueue {
public:
    DrawQueue() = default;
    ~DrawQueue(); // finishes what is recorded
    DrawQueue(const DrawQueue&) = delete;
    DrawQueue& operator=(const DrawQueue&) = delete;

    // The mutex every queue and surface mark is guarded by.
    static std::mutex& Mutex();

    // Threads the next batch is rasterized on (1 .. kMaxRasterThreads): the
    // caller's and the workers of the queue's own pool. Finishes first.
    void SetThreads(int threads);
    int Threads() const { return threads_; }

    // The storage of a surface a draw writes, without finishing this queue
    // (other queues that use the surface are finished). Under Mutex().
    uint32_t* TargetWords(Surface& surface);

    // Starts recording a draw into `target` (pixels from TargetWords). The
    // pipeline is copied unless one of the same `pipelineVersion` (never 0)
    // was copied lately into the batch. Under Mutex().
    void BeginDraw(const SurfacePtr& targetSurface, const SurfacePtr& depthSurface, const SurfacePtr& texture,
        const Pipeline& pipeline, uint64_t pipelineVersion, const RasterTarget& target, uint32_t cullMode,
        bool lastPixel);
    // Vertices of the current draw; triangles and lines refer to them by the
    // index returned (in the draw's kind of storage).
    uint32_t AddVertex(const RVertex& v);
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c, uint32_t flatColour, uint32_t flatSpecular);
    void AddLine(uint32_t a, uint32_t b, uint32_t flatColour);
    void AddRectangle(const RectQuad& quad);
    // The current draw is recorded: hands the batch to the workers when they
    // are idle and it holds enough work to be worth their start-up.
    void EndDraw();

    // Rasterizes everything recorded and lets go of the surfaces. Finish
    // takes Mutex(); FinishLocked expects it held.
    void Finish();
    void FinishLocked();
    bool Empty() const { return recording_->prims.empty() && !running_; }

private:
    static constexpr uint32_t kLine = 0xFFFFFFFFu;      // third corner of a line
    static constexpr uint32_t kRectangle = 0xFFFFFFFEu; // third corner of a rectangle (the first: its index)
    static constexpr int kMinBandRows = 8;
    static constexpr int kBandsPerThread = 4;
    static constexpr size_t kRecentPipelines = 8;

    // A batch handed to the workers once holds at least this much work:
    // estimated pixels, or primitives (their set-up), whichever comes first.
    static constexpr int64_t kLaunchPixels = 128 * 1024;
    static constexpr size_t kLaunchPrims = 2048;

    struct Draw {
        uint32_t pipeline = 0;
        uint32_t cullMode = 0;
        bool lastPixel = false;
        bool threeD = false; // the pipeline takes the 3D spans: whole vertices kept
        RasterTarget target;
    };
    // What the 2D spans read of a vertex, kept in place of the whole one by
    // draws that do not take the 3D spans: recording writes little more than
    // half as much.
    struct FlatVertex {
        int64_t x = 0, y = 0, u = 0, v = 0;
        uint32_t colour = 0;
    };
    struct Prim {
        uint32_t draw = 0;
        uint32_t a = 0, b = 0, c = 0;
        uint32_t flatColour = 0, flatSpecular = 0;
    };
    // What a batch's bands read: recorded by one thread, then read by the
    // band threads, never both at once.
    struct Batch {
        std::vector<std::vector<uint32_t>> bands;
        std::vector<Pipeline> pipelines;
        // The versions of the pipelines copied last and where they went: a
        // walk that alternates a few pipelines copies each once a batch.
        struct Copied {
            uint64_t version = 0;
            uint32_t index = 0;
        };
        std::array<Copied, kRecentPipelines> copied{};
        size_t copiedNext = 0;
        std::vector<Draw> draws;
        std::vector<RVertex> vertices;        // of the draws with threeD
        std::vector<FlatVertex> flatVertices; // of the others
        std::vector<Prim> prims;
        std::vector<RectQuad> rectangles;
        int64_t pixels = 0;          // estimated pixels of the primitives
        int bandsUsed = 0;           // bands with a primitive
        std::atomic<int> next{0};    // the next band not yet taken
        std::atomic<int> helpers{0}; // workers not yet through with the batch
        void Clear();
    };

    void Mark(const SurfacePtr& surface, bool writes);
    void File(uint32_t prim, int64_t top, int64_t bottom);
    // The position of a vertex of the current draw.
    void PositionOf(uint32_t vertex, int64_t& x, int64_t& y) const;
    void RunBand(const Batch& batch, int band) const;
    // Takes bands of the batch not yet taken until none is left.
    void TakeBands(Batch& batch) const;
    // Hands the recording batch to (at most) this many workers and records
    // into the other.
    void Launch(int workers);
    // Waits for the batch the workers run, taking bands on this thread too
    // when `help`.
    void WaitRunning(bool help);

    int threads_ = 1;
    std::unique_ptr<os::WorkPool> pool_; // threads_ - 1 workers
    int recordingHelpers_ = 1;           // workers a batch gets while recording goes on
    // The target of the batches: bands of bandRows_ rows from row 0.
    Surface* batchTarget_ = nullptr;
    int bandRows_ = 0;
    size_t bandCount_ = 0;
    Batch batches_[2];
    Batch* recording_ = &batches_[0];
    Batch* running_ = nullptr; // handed to the workers, not yet waited for
    std::vector<SurfacePtr> marked_;
};

} // namespace gpu::detail
