#include "platform/gpu/DrawQueue.h"

#include "platform/gpu/PixelFill.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace gpu {

namespace {
std::atomic<bool> g_pixelsFilled{true};
} // namespace

void SetPixelsFilled(bool filled) { g_pixelsFilled.store(filled, std::memory_order_relaxed); }
bool PixelsFilled() { return g_pixelsFilled.load(std::memory_order_relaxed); }

void Surface::FinishQueuedDraws(bool writing) const {
    std::lock_guard lock(detail::DrawQueue::Lock());
    // A queue that lets go of the surface hands it to the queue before it
    // when that one uses it too: a writer waits for both, a reader for the
    // one that writes it.
    for (;;) {
        detail::DrawQueue* queue = queue_.load(std::memory_order_acquire);
        if (!queue || (!writing && !queuedWrites_.load(std::memory_order_acquire))) return;
        queue->FinishLocked();
    }
}

namespace detail {

namespace {

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

} // namespace

void QueueLock::Contended() {
    for (int tries = 0;; ++tries) {
        if (!held_.load(std::memory_order_relaxed) && !held_.exchange(true, std::memory_order_acquire)) return;
        // A draw holds it for microseconds; finishing a queue, for as long
        // as the bands take: past a short spin the thread sleeps and leaves
        // its core to the holder (a yield would keep it running wherever
        // the core has nothing else to do).
        if (tries < 1000)
            Pause();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

QueueLock& DrawQueue::Lock() {
    static QueueLock lock;
    return lock;
}

std::atomic<uint64_t> DrawQueue::taken_{0};

DrawQueue::~DrawQueue() {
    Finish();
    // Joins the workers, so none is still inside the queue.
    Quiesce();
    crew_.reset();
}

void DrawQueue::SetThreads(int threads) {
    threads = std::clamp(threads, 1, kMaxRasterThreads);
    std::lock_guard lock(Lock());
    FinishLocked();
    if (threads == threads_ && (threads == 1 || crew_)) return;
    threads_ = threads;
    Quiesce();
    crew_.reset(); // joins the workers before another crew takes over
    if (threads > 1) crew_ = std::make_unique<os::CoreWorkers>(unsigned(threads - 1), [this](unsigned w) { Help(w); });
    // While this thread records, the workers that run alongside it leave it
    // a core of its own (where there are fewer cores than threads).
    const int cores = std::max(int(os::WorkPool::WorkersForThisMachine()), 1);
    recordingHelpers_ = std::clamp(cores - 1, 1, std::max(threads - 1, 1));
}

void DrawQueue::SetHandOff(bool handOff) {
    std::lock_guard lock(Lock());
    FinishLocked();
    handOff_ = handOff;
}

void DrawQueue::Finish() {
    std::lock_guard lock(Lock());
    FinishLocked();
}

void DrawQueue::FinishOthers(const Surface& surface) {
    for (DrawQueue* other = surface.queue_.load(std::memory_order_acquire); other && other != this && other != before_;
         other = surface.queue_.load(std::memory_order_acquire))
        other->FinishLocked();
}

uint32_t* DrawQueue::TargetWords(Surface& surface) {
    // The queue before this one runs before it: its marks pass to this one.
    // Storage shared with another surface is copied for the writer, so
    // what the queue before writes into it is finished first.
    FinishOthers(surface);
    if (before_ && surface.data_.use_count() > 1) before_->FinishLocked();
    return surface.OwnWords();
}

uint32_t* DrawQueue::OverwriteWords(Surface& surface) {
    // With the pixel filling off a clear writes nothing, and the surface
    // keeps the pixels it held: in its own storage, after what was drawn
    // into it before.
    if (!PixelsFilled()) return TargetWords(surface);
    FinishOthers(surface);
    DrawQueue* other = surface.queue_.load(std::memory_order_acquire);
    const bool before = before_ && before_->Reaches(surface);
    if (before || surface.data_.use_count() > 1) {
        // Whoever still holds the old storage keeps it; the surface starts
        // on new storage, every word of which the clear writes.
        if (before) {
            before_->kept_.push_back(surface.data_);
            std::erase(before_->written_, &surface);
            // From here on the queue before reaches the surface's storage no
            // more, so this one meets it there no more; it did not before
            // either where this clear is its first use of the surface.
            before_->moved_.push_back(&surface);
            if (std::find(freshInClear_.begin(), freshInClear_.end(), &surface) != freshInClear_.end())
                std::erase(tiedToBefore_, &surface);
        }
        if (Uses(surface)) kept_.push_back(surface.data_);
        surface.data_ = std::make_shared<PixelStorage>(surface.data_->size());
        std::fill(surface.data_->begin(), surface.data_->end(), 0u);
        if (other == before_) {
            surface.queuedWrites_.store(false, std::memory_order_release);
            surface.queue_.store(nullptr, std::memory_order_release);
        }
    }
    return surface.OwnWords();
}

void DrawQueue::DropCovered(std::span<Surface* const> covered) {
    // Bands handed on may be running: what they hold is drawn.
    if (prims_.Size() == 0 || !PixelsFilled() || handedOn_) return;
    for (const Surface* s : written_)
        if (std::find(covered.begin(), covered.end(), s) == covered.end()) return;
    Release();
}

void DrawQueue::Retire() {
    if (written_.empty())
        Release();
    else
        FinishLocked();
}

std::shared_ptr<const PixelStorage> DrawQueue::ShareStorage(Surface& surface) { return surface.data_; }

void DrawQueue::Mark(const SurfacePtr& surface, bool writes) {
    if (!surface) return;
    FinishOthers(*surface);
    DrawQueue* other = surface->queue_.load(std::memory_order_acquire);
    // This queue's draws must wait for those before where they write what
    // those use, or use what those write, in the storage those use.
    if (before_ && before_->Reaches(*surface) && (writes || before_->Writes(*surface)) &&
        std::find(tiedToBefore_.begin(), tiedToBefore_.end(), surface.get()) == tiedToBefore_.end())
        tiedToBefore_.push_back(surface.get());
    // A surface that points here is among the marked already.
    if (other != this) {
        surface->queue_.store(this, std::memory_order_release);
        if (markedSet_.insert(surface.get()).second) marked_.push_back(surface);
    }
    if (writes) {
        if (std::find(written_.begin(), written_.end(), surface.get()) == written_.end())
            written_.push_back(surface.get());
        surface->queuedWrites_.store(true, std::memory_order_release);
    }
}

void DrawQueue::UseTarget(Surface& target) {
    if ((batchTarget_ && batchTarget_ != &target) || prims_.Size() >= kMaxHeldPrims) FinishLocked();
    if (batchTarget_) return;
    // Bands a few times as many as the threads, so a thread that gets the
    // busy rows does not hold up the rest. No band thread runs here (the
    // queue is finished), so the bands may be replaced.
    batchTarget_ = &target;
    const int rows = std::max(target.Height(), 1);
    publishPixels_ = kPublishPixels, publishPrims_ = kPublishPrims;
    if (crew_) {
        publishPixels_ = std::max(kPublishPixels, int64_t(target.Width()) * rows / kCrewBatchesPerTarget);
        publishPrims_ = kCrewPublishPrims;
    }
    bandRows_ = std::max(kMinBandRows, (rows + threads_ * kBandsPerThread - 1) / (threads_ * kBandsPerThread));
    bandCount_ = size_t((rows + bandRows_ - 1) / bandRows_);
    if (bandCount_ > bandsAllocated_) {
        bands_ = std::make_unique<Band[]>(bandCount_);
        bandsAllocated_ = bandCount_;
    }
}

void DrawQueue::BeginDraw(const SurfacePtr& targetSurface, const SurfacePtr& depthSurface, const SurfacePtr& texture,
    const Pipeline& pipeline, uint64_t pipelineVersion, const RasterTarget& target, uint32_t cullMode, bool lastPixel) {
    UseTarget(*targetSurface);
    Mark(targetSurface, true);
    Mark(depthSurface, true);
    Mark(texture, false);
    const Copied* copied = nullptr;
    for (const Copied& c : copied_)
        if (c.version == pipelineVersion) copied = &c;
    if (!copied) {
        Add(pipelines_) = pipeline;
        Copied& slot = copied_[copiedNext_];
        copiedNext_ = (copiedNext_ + 1) % copied_.size();
        slot = Copied{pipelineVersion, uint32_t(pipelines_.Size() - 1)};
        copied = &slot;
    }
    Draw& d = Add(draws_);
    d.pipeline = copied->index;
    d.cullMode = cullMode;
    d.lastPixel = lastPixel;
    d.threeD = pipeline.Uses3DSpans();
    d.filled = PixelsFilled();
    d.target = target;
}

uint32_t DrawQueue::AddVertex(const RVertex& v) {
    if (draws_.Back().threeD) {
        Add(vertices_) = v;
        return uint32_t(vertices_.Size() - 1);
    }
    Add(flatVertices_) = FlatVertex{v.x, v.y, v.u, v.v, v.colour};
    return uint32_t(flatVertices_.Size() - 1);
}

void DrawQueue::PositionOf(uint32_t vertex, int64_t& x, int64_t& y) const {
    if (draws_.Back().threeD)
        x = vertices_[vertex].x, y = vertices_[vertex].y;
    else
        x = flatVertices_[vertex].x, y = flatVertices_[vertex].y;
}

void DrawQueue::File(uint32_t prim, int64_t top, int64_t bottom) {
    if (top > bottom) return;
    const int64_t last = std::min<int64_t>(bottom / bandRows_, int64_t(bandCount_) - 1);
    for (int64_t k = std::max<int64_t>(top / bandRows_, 0); k <= last; ++k) {
        Band& band = bands_[size_t(k)];
        Add(band.prims) = prim;
        if (!band.dirty) {
            band.dirty = true;
            dirtyBands_.push_back(uint32_t(k));
        }
    }
}

void DrawQueue::FileInClip(uint32_t prim, int64_t top, int64_t bottom) {
    const Rect& clip = draws_.Back().target.clip;
    File(prim, std::max<int64_t>(top, clip.top), std::min<int64_t>(bottom, int64_t(clip.bottom) - 1));
}

void DrawQueue::AddTriangle(const std::array<uint32_t, 3>& at, const std::array<const RVertex*, 3>& corners,
    uint32_t flatColour, uint32_t flatSpecular) {
    const int64_t ax = corners[0]->x, ay = corners[0]->y, bx = corners[1]->x, by = corners[1]->y;
    const int64_t cx = corners[2]->x, cy = corners[2]->y;
    // Rows whose centres may lie inside (positions in 1/256 pixel; >> floors).
    const int64_t top = std::min({ay, by, cy}) >> kSubBits;
    const int64_t bottom = std::max({ay, by, cy}) >> kSubBits;
    const int64_t width = (std::max({ax, bx, cx}) - std::min({ax, bx, cx})) >> kSubBits;
    pendingPixels_ += (bottom - top + 1) * (width + 1) / 2;
    ++pendingPrims_;
    Add(prims_) = Prim{uint32_t(draws_.Size() - 1), at[0], at[1], at[2], flatColour, flatSpecular};
    FileInClip(uint32_t(prims_.Size() - 1), top, bottom);
}

void DrawQueue::AddLine(uint32_t a, uint32_t b, uint32_t flatColour) {
    int64_t ax = 0, ay = 0, bx = 0, by = 0;
    PositionOf(a, ax, ay), PositionOf(b, bx, by);
    // A line's pixels round to the nearest row: one row of margin each way.
    const int64_t top = (std::min(ay, by) >> kSubBits) - 1;
    const int64_t bottom = (std::max(ay, by) >> kSubBits) + 1;
    pendingPixels_ += bottom - top + ((std::max(ax, bx) - std::min(ax, bx)) >> kSubBits);
    ++pendingPrims_;
    Add(prims_) = Prim{uint32_t(draws_.Size() - 1), a, b, kLine, flatColour, 0};
    FileInClip(uint32_t(prims_.Size() - 1), top, bottom);
}

void DrawQueue::AddRectangle(const RectQuad& quad) {
    Add(rectangles_) = quad;
    pendingPixels_ += int64_t(quad.pixels.Width()) * quad.pixels.Height();
    ++pendingPrims_;
    Add(prims_) = Prim{uint32_t(draws_.Size() - 1), uint32_t(rectangles_.Size() - 1), 0, kRectangle, 0, 0};
    FileInClip(uint32_t(prims_.Size() - 1), quad.pixels.top, int64_t(quad.pixels.bottom) - 1);
}

void DrawQueue::AddPixelRuns(std::shared_ptr<const PixelRuns> runs) {
    Add(pixelRuns_) = runs.get();
    pendingPixels_ += int64_t(runs->pixels.size()) / 8; // a copy costs a small part of drawing a pixel
    ++pendingPrims_;
    const int64_t top = runs->top, bottom = int64_t(runs->bottom) - 1;
    heldRuns_.push_back(std::move(runs));
    Add(prims_) = Prim{uint32_t(draws_.Size() - 1), uint32_t(pixelRuns_.Size() - 1), 0, kRuns, 0, 0};
    FileInClip(uint32_t(prims_.Size() - 1), top, bottom);
}

void DrawQueue::BeginClear(const SurfacePtr& targetSurface, const SurfacePtr& depthSurface) {
    UseTarget(*targetSurface);
    freshInClear_ = {Uses(*targetSurface) ? nullptr : targetSurface.get(),
        !depthSurface || Uses(*depthSurface) ? nullptr : depthSurface.get()};
    Mark(targetSurface, true);
    Mark(depthSurface, true);
}

void DrawQueue::AddClear(uint32_t* words, size_t pitch, const Rect& area, uint32_t value) {
    if (area.left >= area.right || area.top >= area.bottom) return;
    Add(clears_) = ClearArea{words, pitch, area, value, PixelsFilled()};
    // Filling costs a small part of drawing a pixel.
    pendingPixels_ += int64_t(area.Width()) * area.Height() / 8;
    ++pendingPrims_;
    Add(prims_) = Prim{0, uint32_t(clears_.Size() - 1), 0, kClear, 0, 0};
    File(uint32_t(prims_.Size() - 1), area.top, int64_t(area.bottom) - 1);
}

void DrawQueue::Publish() {
    // Workers read both all the time: a store takes their cache line away
    // from them, and a store that must wait for that would hold up the
    // recording (a missed publication is found by the next look, or Drain).
    if (crew_) {
        const int core = os::CoreWorkers::CurrentCore();
        if (recordingCore_.load(std::memory_order_relaxed) != core)
            recordingCore_.store(core, std::memory_order_relaxed);
    }
    for (const uint32_t k : dirtyBands_) {
        Band& band = bands_[k];
        band.dirty = false;
        band.published.store(uint32_t(band.prims.Size()), std::memory_order_release);
    }
    if (!dirtyBands_.empty()) {
        handedOn_ = true;
        if (crew_) {
            if (!open_.load(std::memory_order_relaxed)) open_.store(true, std::memory_order_seq_cst);
            publications_.store(publications_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        }
    }
    dirtyBands_.clear();
    wakePixels_ += pendingPixels_;
    wakePrims_ += pendingPrims_;
    pendingPixels_ = 0;
    pendingPrims_ = 0;
}

void DrawQueue::EndDraw() {
    if (!handOff_) return;
    // Publishing takes the bands' cache lines from the workers reading
    // them: small draws are published a few at a time. With workers, what
    // is published is read at once on other cores, lines the recording
    // thread is still writing among it: it publishes in larger batches.
    if (pendingPixels_ < publishPixels_ && pendingPrims_ < publishPrims_) return;
    Publish();
    if (!crew_) {
        // With no workers the recording thread draws what it recorded
        // itself, while the records are still in its caches.
        TakeBands(false);
        return;
    }
    if (wakePixels_ >= kWakePixels || wakePrims_ >= kWakePrims) Wake(recordingHelpers_);
}

void DrawQueue::Look() {
    view_ = View{pipelines_.Data(), draws_.Data(), vertices_.Data(), flatVertices_.Data(), prims_.Data(),
        rectangles_.Data(), clears_.Data(), pixelRuns_.Data()};
}

void DrawQueue::RunPrim(uint32_t index, int band) const {
    const View& in = view_;
    const Prim& p = in.prims[index];
    const int32_t bandTop = band * bandRows_, bandBottom = bandTop + bandRows_;
    if (p.c == kClear) {
        // A clear lies within the viewport, which lies within the target.
        const ClearArea& c = in.clears[p.a];
        // Taken, and its pixels passed over where nobody looks at them.
        if (!c.filled) return;
        const int32_t top = std::max(c.area.top, bandTop), bottom = std::min(c.area.bottom, bandBottom);
        if (top >= bottom) return;
        // The band's first row is filled word by word and the others copy
        // it: in the sanitized builds a copy is checked once a row, the
        // filling loop at every word.
        const size_t words = size_t(c.area.right - c.area.left);
        uint32_t* const first = c.words + size_t(top) * c.pitch + c.area.left;
        std::fill_n(first, words, c.value);
        for (int32_t y = top + 1; y < bottom; ++y)
            std::memcpy(c.words + size_t(y) * c.pitch + c.area.left, first, words * sizeof(uint32_t));
        return;
    }
    const Draw& d = in.draws[p.draw];
    if (!d.filled) return;
    const Pipeline& pipeline = in.pipelines[d.pipeline];
    RasterTarget t = d.target;
    t.clip.top = std::max(t.clip.top, bandTop);
    t.clip.bottom = std::min(t.clip.bottom, bandBottom);
    if (p.c == kRectangle) {
        DrawRectangle(t, pipeline, in.rectangles[p.a]);
        return;
    }
    if (p.c == kRuns) {
        DrawPixelRuns(t, *in.pixelRuns[p.a]);
        return;
    }
    // A flat vertex as a whole one: the 2D spans read none of the rest.
    auto whole = [&in](uint32_t i) {
        const FlatVertex& f = in.flatVertices[i];
        RVertex r;
        r.x = f.x, r.y = f.y, r.u = f.u, r.v = f.v, r.colour = f.colour;
        return r;
    };
    if (d.threeD) {
        const RVertex* v = in.vertices;
        if (p.c == kLine)
            DrawLine(t, pipeline, v[p.a], v[p.b], p.flatColour, d.lastPixel);
        else
            DrawTriangle(t, pipeline, v[p.a], v[p.b], v[p.c], p.flatColour, d.cullMode, p.flatSpecular);
    } else if (p.c == kLine) {
        DrawLine(t, pipeline, whole(p.a), whole(p.b), p.flatColour, d.lastPixel);
    } else {
        DrawTriangle(t, pipeline, whole(p.a), whole(p.b), whole(p.c), p.flatColour, d.cullMode, p.flatSpecular);
    }
}

void DrawQueue::RunBand(int k) {
    Band& band = bands_[size_t(k)];
    const uint32_t* list = band.prims.Data();
    uint32_t done = band.done.load(std::memory_order_relaxed);
    for (;;) {
        const uint32_t first = done;
        for (uint32_t end = band.published.load(std::memory_order_acquire); done < end;
             end = band.published.load(std::memory_order_acquire))
            for (; done < end; ++done) RunPrim(list[done], k);
        if (done != first) taken_.fetch_add(done - first, std::memory_order_relaxed);
        band.done.store(done, std::memory_order_release);
        band.busy.store(false, std::memory_order_seq_cst);
        // What was published after the last look and before the band was let
        // go found it taken: take it again unless another thread has.
        if (band.published.load(std::memory_order_seq_cst) == done ||
            band.busy.exchange(true, std::memory_order_acquire))
            return;
    }
}

void DrawQueue::TakeBands(bool worker, int core) {
    const int bands = int(bandCount_);
    for (;;) {
        bool took = false;
        for (int k = 0; k < bands; ++k) {
            // A worker that shares the recording thread's core would hold
            // up the recording: it leaves the bands to the others.
            if (worker && core >= 0 && core == recordingCore_.load(std::memory_order_relaxed)) return;
            Band& band = bands_[size_t(k)];
            if (band.busy.load(std::memory_order_relaxed) ||
                band.done.load(std::memory_order_relaxed) >= band.published.load(std::memory_order_acquire))
                continue;
            if (band.busy.exchange(true, std::memory_order_acquire)) continue;
            RunBand(k);
            took = true;
        }
        // A worker that finds nothing goes back to sleep at once rather than
        // spin on a core that the recording thread or the loading may want:
        // the recording thread wakes it again once enough is recorded
        // (kWakePixels, kWakePrims), and Drain takes what is left.
        if (!took) return;
    }
}

int DrawQueue::WakeWorkers(int count, int core) {
    const unsigned workers = crew_->Count();
    // Where every worker is kept on that core (or on none), any will do.
    bool elsewhere = false;
    for (unsigned i = 0; i < workers && !elsewhere; ++i) elsewhere = crew_->CoreOf(i) != core;
    // Counted before they can run, so that Drain waits for them, and so
    // that the recording thread does not wake more meanwhile.
    running_.fetch_add(count, std::memory_order_acq_rel);
    int woken = 0;
    for (unsigned i = 0; i < workers && woken < count; ++i)
        if ((!elsewhere || crew_->CoreOf(i) != core) && crew_->Wake(i)) ++woken;
    if (woken < count && running_.fetch_sub(count - woken, std::memory_order_acq_rel) == count - woken)
        running_.notify_all();
    return woken;
}

void DrawQueue::Help(unsigned worker) {
    // A worker kept on the recording thread's core would take no band (it
    // leaves them to the recording thread, which would lose its core to
    // it): it is first moved to a core no worker has, where there is one.
    // The recording thread is not kept on a core, and the scheduler may
    // well leave it on a worker's core for good (with one worker on two
    // cores, every band would then be the recording thread's).
    const int recording = recordingCore_.load(std::memory_order_relaxed);
    (void)crew_->MoveOff(recording);
    const int core = crew_->CoreOf(worker);
    // Waking a thread costs the waker a system call (tens of microseconds
    // on a virtual machine): the recording thread wakes one worker, which
    // wakes the others and then helps.
    if (const int more = chained_.exchange(0, std::memory_order_acq_rel); more > 0) (void)WakeWorkers(more, recording);
    inside_.fetch_add(1, std::memory_order_seq_cst);
    if (open_.load(std::memory_order_seq_cst)) {
        for (;;) {
            const uint32_t seen = publications_.load(std::memory_order_acquire);
            TakeBands(true, core);
            // Ran dry: the recording thread publishes again within
            // microseconds while a frame is recorded, and waking a sleeping
            // worker costs it a system call. The worker watches for the next
            // publication a short while (not on the recording thread's
            // core, and not once the records are closed) before it sleeps.
            bool more = false;
            const auto until = std::chrono::steady_clock::now() + kDryWatch;
            for (int look = 1; !more; ++look) {
                if (!open_.load(std::memory_order_relaxed) ||
                    (core >= 0 && core == recordingCore_.load(std::memory_order_relaxed)))
                    break;
                more = publications_.load(std::memory_order_relaxed) != seen;
                if (!more && look % 64 == 0 && std::chrono::steady_clock::now() >= until) break;
                Pause();
            }
            if (!more) break;
        }
    }
    if (inside_.fetch_sub(1, std::memory_order_seq_cst) == 1) inside_.notify_all();
    if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) running_.notify_all();
}

void DrawQueue::Wake(int limit, bool finishing) {
    if (!crew_) return;
    const int core = recordingCore_.load(std::memory_order_relaxed);
    if (chained_.load(std::memory_order_acquire) > 0) {
        // The worker woken to wake the others has not run yet: its core is
        // busy with another program, which may keep it off for
        // milliseconds while the others sleep. Past a short while (at once
        // when the caller waits for the bands), this thread wakes them.
        if (!finishing && std::chrono::steady_clock::now() - chainWoken_ < kChainWait) return;
        if (const int more = chained_.exchange(0, std::memory_order_acq_rel); more > 0) {
            wakePixels_ = 0;
            wakePrims_ = 0;
            (void)WakeWorkers(more, core);
        }
        return;
    }
    const int wanted = std::min(limit, int(crew_->Count())) - running_.load(std::memory_order_acquire);
    if (wanted <= 0) return;
    wakePixels_ = 0;
    wakePrims_ = 0;
    chained_.fetch_add(wanted - 1, std::memory_order_acq_rel);
    chainWoken_ = std::chrono::steady_clock::now();
    if (WakeWorkers(1, core) == 0)
        // None asleep to start the chain: none to chain to either.
        chained_.store(0, std::memory_order_release);
}

void DrawQueue::Drain() {
    Publish();
    Wake(threads_ - 1, true);
    for (;;) {
        // Workers already inside go on taking bands beside this thread; once
        // it finds none left to take, only the bands they hold remain, and
        // workers still on their way would find nothing.
        TakeBands(false);
        Close();
        // With every worker out, a band let go just as more was published
        // is the only work left: look once more.
        bool through = true;
        for (size_t k = 0; k < bandCount_ && through; ++k)
            through =
                bands_[k].done.load(std::memory_order_acquire) == bands_[k].published.load(std::memory_order_acquire);
        if (through) break;
    }
    wakePixels_ = 0;
    wakePrims_ = 0;
}

void DrawQueue::Close() {
    open_.store(false, std::memory_order_seq_cst);
    // Those inside are running bands (or about to look and leave): a short
    // spin usually sees them out without a system call.
    for (int look = 0;; ++look) {
        const int left = inside_.load(std::memory_order_seq_cst);
        if (left == 0) return;
        if (look < 4096)
            Pause();
        else
            inside_.wait(left, std::memory_order_acquire);
    }
}

void DrawQueue::Quiesce() {
    for (int left = running_.load(std::memory_order_acquire); left != 0;
         left = running_.load(std::memory_order_acquire))
        running_.wait(left, std::memory_order_acquire);
}

void DrawQueue::FinishLocked() {
    // The draws before run first where these meet them on a surface; where
    // they meet nowhere, those wait until their own pixels are asked for.
    if (before_ && !tiedToBefore_.empty()) before_->FinishLocked();
    if (prims_.Size() > 0) Drain();
    Release();
}

void DrawQueue::Release() {
    // Records let go unrun may still be read by workers inside them.
    if (open_.load(std::memory_order_relaxed)) Close();
    if (prims_.Size() > 0) {
        for (size_t k = 0; k < bandCount_; ++k) {
            Band& band = bands_[k];
            band.prims.Clear();
            band.dirty = false;
            band.published.store(0, std::memory_order_relaxed);
            band.done.store(0, std::memory_order_relaxed);
        }
        dirtyBands_.clear();
    }
    pipelines_.Clear();
    copied_.fill(Copied{});
    copiedNext_ = 0;
    draws_.Clear();
    vertices_.Clear();
    flatVertices_.Clear();
    prims_.Clear();
    rectangles_.Clear();
    clears_.Clear();
    pixelRuns_.Clear();
    heldRuns_.clear();
    pendingPixels_ = 0;
    pendingPrims_ = 0;
    handedOn_ = false;
    // A surface whose storage the queue before still uses goes back to it
    // (dropped records, or records that met none of its, leave its draws
    // unrun); the others are free.
    for (const SurfacePtr& s : marked_) {
        if (s->queue_.load(std::memory_order_acquire) != this) continue;
        if (before_ && before_->Reaches(*s)) {
            s->queuedWrites_.store(before_->Writes(*s), std::memory_order_release);
            s->queue_.store(before_, std::memory_order_release);
            continue;
        }
        s->queuedWrites_.store(false, std::memory_order_release);
        s->queue_.store(nullptr, std::memory_order_release);
    }
    marked_.clear();
    markedSet_.clear();
    written_.clear();
    kept_.clear();
    tiedToBefore_.clear();
    moved_.clear();
    freshInClear_ = {};
    batchTarget_ = nullptr;
}

} // namespace detail
} // namespace gpu
