#pragma once
// Recorded draws rasterized in horizontal bands on several threads.
//
// A device's draw calls (and clears) do not write pixels: their vertices
// (already processed into the rasterizer's units), triangles, rectangles
// and lines are recorded here with the pipeline and target they were made
// with, and each is filed under every band of rows it may cover. Each band
// runs on one thread at a time through its list in draw order, with the
// target's clip narrowed to its rows. The rasterizer's results do not
// depend on the clip beyond which pixels are written, so every pixel comes
// out as one thread would have made it. The surfaces' storage accessors
// (Gpu.h) are the one way to their pixels, and they finish the queue first:
// the caller's thread helps the queue's workers until every band is through.
//
// When the bands run depends on whether the pixels will be read
// (SetHandOff, chosen once by the device from where its frames go). A queue
// whose frames are shown hands bands to its workers while the caller still
// records: after a draw the bands added to since the last publication are
// published (once a few thousand pixels or a few dozen primitives wait;
// with workers, a good part of the target's pixels: workers read what is
// published at once, and small batches pull the cache lines the recording
// thread is still writing over to their cores), and workers take any band with
// published work no other thread holds, so the rasterizing of a frame
// overlaps its recording. A band's order is its list's order, and bands
// share no pixels, so no band waits for another. Workers are woken when
// enough has been published since they last ran dry, and one that runs dry
// watches a while for the next publication before it sleeps. The recording
// thread wakes one worker, which wakes the others; where that one is held
// up (its core busy with another program), the recording thread wakes them
// itself after a short while. With no workers the caller runs what it
// publishes itself, while it is still in its caches. Finishing, the caller takes
// bands beside the workers until none is left to take, then closes the
// records and waits only for the workers inside them: one woken but not yet
// running (its core busy with another program) finds them closed and
// leaves.
// Any other queue rasterizes nothing until something reads a surface the
// recorded draws write (or writes one they use), so work nobody reads is
// never done.
//
// Work nobody can read is dropped: a clear that covers the whole of every
// surface the recorded draws write makes them pointless, and they are let
// go unrun (unless bands were handed on already). A queue may follow
// another (`before`): the frame last shown when nothing looked at it (see
// Device::Present), whose draws run only if that frame is asked for.
// Finishing a queue finishes the one before it first where their draws meet
// on a surface (one writes the storage the other uses), so the draws run in
// the order they were made; where they meet nowhere the earlier draws wait
// until something reads what they write; a surface the one before still writes keeps
// its storage for it when it is wholly overwritten, and gets new storage,
// so the earlier draws never reach what the later ones wrote.
//
// The records are kept in arrays that only the recording thread appends to,
// beyond what it has handed on; an array that must grow while bands were
// handed on first waits until every band is through what it holds, so a
// band thread never reads storage being moved. Their capacity is kept from
// frame to frame.
//
// The surfaces the recorded draws write (target, depth) and read (texture)
// point to the queue; their storage accessors finish it first (Gpu.h), so
// a lock, a read-back or a copy from any thread sees every draw made before
// it. One process-wide lock (QueueLock) guards all queues and those marks;
// band threads never take it.
#include "platform/gpu/Gpu.h"
#include "platform/gpu/Raster.h"
#include "platform/os/CoreWorkers.h"
#include "platform/os/WorkPool.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace gpu::detail {

// The lock of every queue and surface mark. The recording thread takes it
// for each draw, other threads now and then (a lock or read-back of a
// surface). Letting it go is a plain store: a mutex's release waited, after
// each draw, for the draw's stores to reach the cores of the workers
// reading them. A thread that finds it taken spins a little, then sleeps a
// little at a time.
class QueueLock {
public:
    void lock() {
        if (!held_.exchange(true, std::memory_order_acquire)) return;
        Contended();
    }
    bool try_lock() {
        return !held_.load(std::memory_order_relaxed) && !held_.exchange(true, std::memory_order_acquire);
    }
    void unlock() { held_.store(false, std::memory_order_release); }

private:
    void Contended();
    std::atomic<bool> held_{false};
};

class DrawQueue {
public:
    DrawQueue() = default;
    ~DrawQueue(); // finishes what is recorded
    DrawQueue(const DrawQueue&) = delete;
    DrawQueue& operator=(const DrawQueue&) = delete;

    // The lock every queue and surface mark is guarded by.
    static QueueLock& Lock();
    // Primitives the band threads of every queue have taken so far (one
    // filed under several bands counts once in each).
    static uint64_t Taken() { return taken_.load(std::memory_order_relaxed); }

    // Threads the bands are rasterized on (1 .. kMaxRasterThreads): the
    // caller's and the queue's own workers. Finishes first.
    void SetThreads(int threads);
    int Threads() const { return threads_; }
    // Whether bands are handed to the workers while recording goes on (for
    // frames that are read: a window that shows them), rather than all run
    // when their pixels are needed. Finishes first.
    void SetHandOff(bool handOff);

    // The queue whose draws were made before this one's (null: none).
    // Under Lock(), with both queues finished.
    void SetBefore(DrawQueue* before) { before_ = before; }

    // The storage of a surface a draw writes, without finishing this queue
    // (other queues that use the surface are finished). Under Lock().
    uint32_t* TargetWords(Surface& surface);
    // The storage of a surface about to be wholly overwritten by a clear of
    // this queue, whose old pixels nobody reads. A storage the queue before
    // still uses, or that is shared, is left to them: the surface gets new
    // storage. Under Lock().
    uint32_t* OverwriteWords(Surface& surface);
    // Drops what is recorded, unrun, when every surface it writes is in
    // `covered` (surfaces about to be wholly overwritten) and none of it has
    // been handed on to the band threads. Under Lock().
    void DropCovered(std::span<Surface* const> covered);
    // Lets go of what is recorded: unrun when every surface it wrote has
    // been given new storage since (OverwriteWords of the queue after it),
    // else rasterized. Under Lock().
    void Retire();
    // The storage of `surface` as it stands, shared (the device keeps a
    // presented frame so). Under Lock().
    static std::shared_ptr<const PixelStorage> ShareStorage(Surface& surface);

    // Starts recording a draw into `target` (pixels from TargetWords). The
    // pipeline is copied unless one of the same `pipelineVersion` (never 0)
    // was copied lately. Under Lock().
    void BeginDraw(const SurfacePtr& targetSurface, const SurfacePtr& depthSurface, const SurfacePtr& texture,
        const Pipeline& pipeline, uint64_t pipelineVersion, const RasterTarget& target, uint32_t cullMode,
        bool lastPixel);
    // Vertices of the current draw; triangles and lines refer to them by the
    // index returned (in the draw's kind of storage).
    uint32_t AddVertex(const RVertex& v);
    // A triangle of the vertices at `at`, whose positions are those of
    // `corners` (the vertices as added: read from there rather than from
    // the record just written).
    void AddTriangle(const std::array<uint32_t, 3>& at, const std::array<const RVertex*, 3>& corners,
        uint32_t flatColour, uint32_t flatSpecular);
    void AddLine(uint32_t a, uint32_t b, uint32_t flatColour);
    void AddRectangle(const RectQuad& quad);
    // Pixels the current draw writes as they are (a draw made before whose
    // pixels were kept): held until the records are let go.
    void AddPixelRuns(std::shared_ptr<const PixelRuns> runs);
    // The current draw or clear is recorded. Handing off: publishes what is
    // recorded to the bands once it is enough to be worth it, and wakes
    // workers when enough has been published since they last ran dry.
    void EndDraw();
    // Records a clear of `targetSurface` (rows of the bands it is drawn in)
    // and of `depthSurface` where given: every word of `area` set to
    // `value`. Both are written in band order with the draws. Under Lock().
    void BeginClear(const SurfacePtr& targetSurface, const SurfacePtr& depthSurface);
    void AddClear(uint32_t* words, size_t pitch, const Rect& area, uint32_t value);

    // Whether nothing is recorded.
    bool Idle() const { return prims_.Size() == 0; }

    // Rasterizes everything recorded (the queue before first) and lets go
    // of the surfaces. Finish takes Lock(); FinishLocked expects it held.
    void Finish();
    void FinishLocked();

private:
    static constexpr uint32_t kLine = 0xFFFFFFFFu;      // third corner of a line
    static constexpr uint32_t kRectangle = 0xFFFFFFFEu; // third corner of a rectangle (the first: its index)
    static constexpr uint32_t kClear = 0xFFFFFFFDu;     // third corner of a clear (the first: its index)
    static constexpr uint32_t kRuns = 0xFFFFFFFCu;      // third corner of kept pixels (the first: their index)
    static constexpr int kMinBandRows = 8;
    static constexpr int kBandsPerThread = 4;
    static constexpr size_t kRecentPipelines = 8;
    // Recorded primitives a queue holds at most: drawing on and on with no
    // whole clear and no read runs what is held rather than keep it all.
    static constexpr size_t kMaxHeldPrims = size_t(1) << 18;

    // Handing off, idle workers are woken once this much has been published
    // since they last ran dry: estimated pixels, or primitives (their
    // set-up).
    static constexpr int64_t kWakePixels = 16 * 1024;
    static constexpr size_t kWakePrims = 128;
    // A draw is published once this much is recorded and not published;
    // with workers, once this share of the target's pixels (and no fewer
    // than kPublishPixels) or this many primitives is.
    static constexpr int64_t kPublishPixels = 8 * 1024;
    static constexpr size_t kPublishPrims = 32;
    static constexpr int64_t kCrewBatchesPerTarget = 8;
    static constexpr size_t kCrewPublishPrims = 512;
    static constexpr size_t kCacheLine = 64;
    // How long a worker that ran dry watches for another publication: a
    // frame's recording has stretches that publish nothing for a while
    // (passes that draw little), and a worker that sleeps through one is
    // woken again only when the frame is finished, hundreds of
    // microseconds late on a virtual machine.
    static constexpr std::chrono::microseconds kDryWatch{300};
    // How long the first worker woken has to start before the recording
    // thread wakes the ones it was to wake.
    static constexpr std::chrono::microseconds kChainWait{200};

    // An array the recording thread appends to while band threads read what
    // was handed on: its storage only moves when it grows, which Add allows
    // only once no band thread runs (Stream never shrinks).
    template<class T>
    class Stream {
    public:
        size_t Size() const { return size_; }
        bool Full() const { return size_ == items_.size(); }
        T& Append() {
            if (Full()) items_.resize(std::max<size_t>(items_.size() * 2, 256));
            return items_[size_++];
        }
        const T* Data() const { return items_.data(); }
        const T& operator[](size_t i) const { return items_[i]; }
        T& operator[](size_t i) { return items_[i]; }
        T& Back() { return items_[size_ - 1]; }
        const T& Back() const { return items_[size_ - 1]; }
        void Clear() { size_ = 0; }

    private:
        std::vector<T> items_;
        size_t size_ = 0;
    };

    struct Draw {
        uint32_t pipeline = 0;
        uint32_t cullMode = 0;
        bool lastPixel = false;
        bool threeD = false; // the pipeline takes the 3D spans: whole vertices kept
        bool filled = true;  // made while the pixel filling was on (PixelFill.h)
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
    struct ClearArea {
        uint32_t* words = nullptr;
        size_t pitch = 0; // in words
        Rect area;
        uint32_t value = 0;
        bool filled = true; // made while the pixel filling was on (PixelFill.h)
    };
    // A band's list of primitives and how far it is published and drawn.
    // `done` is written by the thread holding `busy` only. What the
    // recording thread writes, what it publishes and what the band threads
    // write lie on separate cache lines: workers look at every band's
    // counters while the recording thread appends.
    struct Band {
        Stream<uint32_t> prims;
        bool dirty = false; // holds primitives not yet published (recording thread)
        alignas(kCacheLine) std::atomic<uint32_t> published{0};
        alignas(kCacheLine) std::atomic<uint32_t> done{0};
        std::atomic<bool> busy{false};
    };
    // The versions of the pipelines copied last and where they went: a walk
    // that alternates a few pipelines copies each once between finishes.
    struct Copied {
        uint64_t version = 0;
        uint32_t index = 0;
    };

    // Makes room for one more item, first waiting for the band threads when
    // the array must grow while they may be reading it.
    template<class T>
    T& Add(Stream<T>& stream) {
        if (!stream.Full()) return stream.Append();
        if (handedOn_) Drain();
        T& item = stream.Append();
        Look();
        return item;
    }
    // Takes the arrays' storage into view_ (no band thread runs).
    void Look();
    void Mark(const SurfacePtr& surface, bool writes);
    // Whether the recorded draws use `surface` (read or write it).
    bool Uses(const Surface& surface) const { return markedSet_.count(&surface) != 0; }
    // Whether they write it; whether they use the storage it has now.
    bool Writes(const Surface& surface) const {
        return std::find(written_.begin(), written_.end(), &surface) != written_.end();
    }
    bool Reaches(const Surface& surface) const {
        return Uses(surface) && std::find(moved_.begin(), moved_.end(), &surface) == moved_.end();
    }
    // Finishes the queues other than this one and the one before that hold
    // `surface`.
    void FinishOthers(const Surface& surface);
    // Lets go of the surfaces and the records (rasterized or dropped unrun).
    void Release();
    // Bands of bandRows_ rows over `target` (finishing another target's).
    void UseTarget(Surface& target);
    // Files a primitive under the bands of rows top..bottom (inclusive),
    // or of those rows inside the current draw's clip.
    void File(uint32_t prim, int64_t top, int64_t bottom);
    void FileInClip(uint32_t prim, int64_t top, int64_t bottom);
    // The position of a vertex of the current draw.
    void PositionOf(uint32_t vertex, int64_t& x, int64_t& y) const;
    void RunPrim(uint32_t index, int band) const;
    // Runs a band this thread holds through what is published, lets it go,
    // and takes it again if more was published meanwhile.
    void RunBand(int band);
    // Takes bands with published work until none is left (or, on a worker,
    // the caller has come onto the worker's core: `core`).
    void TakeBands(bool worker, int core = -1);
    // A woken worker's turn: wakes the others the caller asked for, then
    // helps.
    void Help(unsigned worker);
    // Wakes up to `count` sleeping workers not kept on `core` (where any
    // worker lies elsewhere); counts them in running_. Returns how many.
    int WakeWorkers(int count, int core);
    void Publish();
    // Wakes idle workers, at most `limit` running at once; `finishing`: the
    // caller waits for the bands now.
    void Wake(int limit, bool finishing = false);
    // Every recorded primitive rasterized and no worker inside the records.
    void Drain();
    // No worker enters the records from here on; waits for those inside.
    void Close();
    // Waits until every worker woken is through (before the crew goes).
    void Quiesce();

    int threads_ = 1;
    std::unique_ptr<os::CoreWorkers> crew_;            // threads_ - 1 workers
    int recordingHelpers_ = 1;                         // workers running while recording goes on
    std::chrono::steady_clock::time_point chainWoken_; // when the first of a chain was woken
    bool handOff_ = false;
    // Bands were published since the records were last let go: band threads
    // may be reading the records.
    bool handedOn_ = false;
    // The target of the bands: bands of bandRows_ rows from row 0.
    Surface* batchTarget_ = nullptr;
    int bandRows_ = 0;
    // What a draw waits for before it is published (for the target).
    int64_t publishPixels_ = kPublishPixels;
    size_t publishPrims_ = kPublishPrims;
    size_t bandCount_ = 0;
    std::unique_ptr<Band[]> bands_;
    size_t bandsAllocated_ = 0;
    std::vector<uint32_t> dirtyBands_;
    std::array<Copied, kRecentPipelines> copied_{};
    size_t copiedNext_ = 0;
    Stream<Pipeline> pipelines_;
    Stream<Draw> draws_;
    Stream<RVertex> vertices_;        // of the draws with threeD
    Stream<FlatVertex> flatVertices_; // of the others
    Stream<Prim> prims_;
    Stream<RectQuad> rectangles_;
    Stream<ClearArea> clears_;
    Stream<const PixelRuns*> pixelRuns_;
    std::vector<std::shared_ptr<const PixelRuns>> heldRuns_; // what pixelRuns_ points to
    // Where the band threads read the arrays: it changes only when an array
    // grows, with no band thread running, and lies apart from the sizes the
    // recording thread writes all the time.
    struct alignas(kCacheLine) View {
        const Pipeline* pipelines = nullptr;
        const Draw* draws = nullptr;
        const RVertex* vertices = nullptr;
        const FlatVertex* flatVertices = nullptr;
        const Prim* prims = nullptr;
        const RectQuad* rectangles = nullptr;
        const ClearArea* clears = nullptr;
        const PixelRuns* const* pixelRuns = nullptr;
    };
    View view_;
    // Published since the workers were last woken (handing off).
    int64_t wakePixels_ = 0;
    size_t wakePrims_ = 0;
    int64_t pendingPixels_ = 0; // of the primitives recorded since the last publish
    size_t pendingPrims_ = 0;
    // The surfaces the records use, those they write, and storage the queue
    // after this one moved its surfaces off while these records still write
    // or read it.
    std::vector<SurfacePtr> marked_;
    std::unordered_set<const Surface*> markedSet_;
    std::vector<const Surface*> written_;
    std::vector<std::shared_ptr<PixelStorage>> kept_;
    DrawQueue* before_ = nullptr;
    // Surfaces the queue after moved onto new storage, away from these
    // records. Surfaces on which these records meet those of the queue
    // before (one writes the storage the other uses): finishing this queue
    // finishes that one first. The surfaces the clear being recorded is the
    // first use of.
    std::vector<const Surface*> moved_;
    std::vector<const Surface*> tiedToBefore_;
    std::array<const Surface*, 2> freshInClear_{};
    // What the workers write, and what they read all the time, lie on cache
    // lines of their own: the counts above are written per primitive, and a
    // line shared with them would be taken from the recording thread each
    // time a worker looks.
    alignas(kCacheLine) std::atomic<int> running_{0}; // workers woken and not yet through
    std::atomic<int> chained_{0};                     // workers the first one woken is to wake
    // Workers inside the records (taking or running bands). A worker enters
    // only while the records are open: from the first publication until the
    // caller, draining, has found no band left to take. Closing waits for
    // those inside and for no one else, so a worker woken onto a core busy
    // with another program, which may not run for milliseconds, never holds
    // up the frame: it finds the records closed when it runs and leaves.
    alignas(kCacheLine) std::atomic<int> inside_{0};
    std::atomic<bool> open_{false};
    // The core the thread finishing the queue runs on: workers kept there
    // are not woken and leave it when they find it there.
    alignas(kCacheLine) std::atomic<int> recordingCore_{-1};
    // Stepped at each publication: a worker that ran dry watches it a short
    // while before it sleeps, as waking it again costs a system call.
    alignas(kCacheLine) std::atomic<uint32_t> publications_{0};
    static std::atomic<uint64_t> taken_;
};

} // namespace gpu::detail
