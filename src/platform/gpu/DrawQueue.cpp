#include "platform/gpu/DrawQueue.h"

#include <algorithm>
#include <atomic>

namespace gpu {

void Surface::FinishQueuedDraws() const {
    std::lock_guard lock(detail::DrawQueue::Mutex());
    if (detail::DrawQueue* queue = queue_.load(std::memory_order_acquire)) queue->FinishLocked();
}

namespace detail {

std::mutex& DrawQueue::Mutex() {
    static std::mutex mutex;
    return mutex;
}

DrawQueue::~DrawQueue() {
    Finish();
    // Joins the workers, so none is still inside a batch's counter.
    pool_.reset();
}

void DrawQueue::SetThreads(int threads) {
    threads = std::clamp(threads, 1, kMaxRasterThreads);
    std::lock_guard lock(Mutex());
    FinishLocked();
    if (threads == threads_ && (threads == 1 || pool_)) return;
    threads_ = threads;
    pool_.reset(); // joins the workers before another pool takes over
    pool_ = threads > 1 ? std::make_unique<os::WorkPool>(unsigned(threads - 1)) : nullptr;
    // While this thread records, the workers that run alongside it leave it
    // a core of its own (where there are fewer cores than threads).
    const int cores = std::max(int(os::WorkPool::WorkersForThisMachine()), 1);
    recordingHelpers_ = std::clamp(cores - 1, 1, std::max(threads - 1, 1));
}

void DrawQueue::Finish() {
    std::lock_guard lock(Mutex());
    FinishLocked();
}

uint32_t* DrawQueue::TargetWords(Surface& surface) {
    DrawQueue* other = surface.queue_.load(std::memory_order_acquire);
    if (other && other != this) other->FinishLocked();
    return surface.OwnWords();
}

void DrawQueue::Mark(const SurfacePtr& surface, bool writes) {
    if (!surface) return;
    DrawQueue* other = surface->queue_.load(std::memory_order_acquire);
    if (other && other != this) other->FinishLocked();
    if (other != this) {
        marked_.push_back(surface);
        surface->queue_.store(this, std::memory_order_release);
    }
    if (writes) surface->queuedWrites_.store(true, std::memory_order_release);
}

void DrawQueue::BeginDraw(const SurfacePtr& targetSurface, const SurfacePtr& depthSurface, const SurfacePtr& texture,
    const Pipeline& pipeline, uint64_t pipelineVersion, const RasterTarget& target, uint32_t cullMode, bool lastPixel) {
    if (batchTarget_ && batchTarget_ != targetSurface.get()) FinishLocked();
    if (!batchTarget_) {
        // Bands a few times as many as the threads, so a thread that gets
        // the busy rows does not hold up the rest.
        batchTarget_ = targetSurface.get();
        const int rows = std::max(targetSurface->Height(), 1);
        bandRows_ = std::max(kMinBandRows, (rows + threads_ * kBandsPerThread - 1) / (threads_ * kBandsPerThread));
        bandCount_ = size_t((rows + bandRows_ - 1) / bandRows_);
        for (Batch& b : batches_) b.bands.resize(bandCount_);
    }
    Mark(targetSurface, true);
    Mark(depthSurface, true);
    Mark(texture, false);
    Batch& b = *recording_;
    const Batch::Copied* copied = nullptr;
    for (const Batch::Copied& c : b.copied)
        if (c.version == pipelineVersion) copied = &c;
    if (!copied) {
        b.pipelines.push_back(pipeline);
        Batch::Copied& slot = b.copied[b.copiedNext];
        b.copiedNext = (b.copiedNext + 1) % b.copied.size();
        slot = Batch::Copied{pipelineVersion, uint32_t(b.pipelines.size() - 1)};
        copied = &slot;
    }
    Draw d;
    d.pipeline = copied->index;
    d.cullMode = cullMode;
    d.lastPixel = lastPixel;
    d.threeD = pipeline.Uses3DSpans();
    d.target = target;
    b.draws.push_back(d);
}

uint32_t DrawQueue::AddVertex(const RVertex& v) {
    Batch& b = *recording_;
    if (b.draws.back().threeD) {
        b.vertices.push_back(v);
        return uint32_t(b.vertices.size() - 1);
    }
    b.flatVertices.push_back(FlatVertex{v.x, v.y, v.u, v.v, v.colour});
    return uint32_t(b.flatVertices.size() - 1);
}

void DrawQueue::PositionOf(uint32_t vertex, int64_t& x, int64_t& y) const {
    const Batch& b = *recording_;
    if (b.draws.back().threeD)
        x = b.vertices[vertex].x, y = b.vertices[vertex].y;
    else
        x = b.flatVertices[vertex].x, y = b.flatVertices[vertex].y;
}

void DrawQueue::File(uint32_t prim, int64_t top, int64_t bottom) {
    Batch& b = *recording_;
    const Rect& clip = b.draws.back().target.clip;
    top = std::max<int64_t>(top, clip.top);
    bottom = std::min<int64_t>(bottom, int64_t(clip.bottom) - 1);
    if (top > bottom) return;
    const int64_t last = std::min<int64_t>(bottom / bandRows_, int64_t(bandCount_) - 1);
    for (int64_t k = top / bandRows_; k <= last; ++k) {
        std::vector<uint32_t>& band = b.bands[size_t(k)];
        if (band.empty()) ++b.bandsUsed;
        band.push_back(prim);
    }
}

void DrawQueue::AddTriangle(uint32_t a, uint32_t b, uint32_t c, uint32_t flatColour, uint32_t flatSpecular) {
    Batch& batch = *recording_;
    int64_t ax = 0, ay = 0, bx = 0, by = 0, cx = 0, cy = 0;
    PositionOf(a, ax, ay), PositionOf(b, bx, by), PositionOf(c, cx, cy);
    // Rows whose centres may lie inside (positions in 1/256 pixel; >> floors).
    const int64_t top = std::min({ay, by, cy}) >> kSubBits;
    const int64_t bottom = std::max({ay, by, cy}) >> kSubBits;
    const int64_t width = (std::max({ax, bx, cx}) - std::min({ax, bx, cx})) >> kSubBits;
    batch.pixels += (bottom - top + 1) * (width + 1) / 2;
    batch.prims.push_back(Prim{uint32_t(batch.draws.size() - 1), a, b, c, flatColour, flatSpecular});
    File(uint32_t(batch.prims.size() - 1), top, bottom);
}

void DrawQueue::AddLine(uint32_t a, uint32_t b, uint32_t flatColour) {
    Batch& batch = *recording_;
    int64_t ax = 0, ay = 0, bx = 0, by = 0;
    PositionOf(a, ax, ay), PositionOf(b, bx, by);
    // A line's pixels round to the nearest row: one row of margin each way.
    const int64_t top = (std::min(ay, by) >> kSubBits) - 1;
    const int64_t bottom = (std::max(ay, by) >> kSubBits) + 1;
    batch.pixels += bottom - top + ((std::max(ax, bx) - std::min(ax, bx)) >> kSubBits);
    batch.prims.push_back(Prim{uint32_t(batch.draws.size() - 1), a, b, kLine, flatColour, 0});
    File(uint32_t(batch.prims.size() - 1), top, bottom);
}

void DrawQueue::AddRectangle(const RectQuad& quad) {
    Batch& batch = *recording_;
    batch.rectangles.push_back(quad);
    batch.pixels += int64_t(quad.pixels.Width()) * quad.pixels.Height();
    batch.prims.push_back(
        Prim{uint32_t(batch.draws.size() - 1), uint32_t(batch.rectangles.size() - 1), 0, kRectangle, 0, 0});
    File(uint32_t(batch.prims.size() - 1), quad.pixels.top, int64_t(quad.pixels.bottom) - 1);
}

void DrawQueue::EndDraw() {
    const Batch& b = *recording_;
    // Draws are made roughly in screen order: a batch of a few rows' worth
    // would keep most threads idle.
    if (!pool_ || (b.pixels < kLaunchPixels && b.prims.size() < kLaunchPrims) || b.bandsUsed < threads_) return;
    if (running_) {
        // Still busy: keep recording into this batch.
        if (running_->helpers.load(std::memory_order_acquire) != 0) return;
        WaitRunning(false);
    }
    Launch(recordingHelpers_);
}

void DrawQueue::RunBand(const Batch& batch, int band) const {
    const int32_t bandTop = band * bandRows_, bandBottom = bandTop + bandRows_;
    for (const uint32_t index : batch.bands[size_t(band)]) {
        const Prim& p = batch.prims[index];
        const Draw& d = batch.draws[p.draw];
        const Pipeline& pipeline = batch.pipelines[d.pipeline];
        RasterTarget t = d.target;
        t.clip.top = std::max(t.clip.top, bandTop);
        t.clip.bottom = std::min(t.clip.bottom, bandBottom);
        if (p.c == kRectangle) {
            DrawRectangle(t, pipeline, batch.rectangles[p.a]);
            continue;
        }
        // A flat vertex as a whole one: the 2D spans read none of the rest.
        auto whole = [&batch](uint32_t i) {
            const FlatVertex& f = batch.flatVertices[i];
            RVertex r;
            r.x = f.x, r.y = f.y, r.u = f.u, r.v = f.v, r.colour = f.colour;
            return r;
        };
        if (d.threeD) {
            const std::vector<RVertex>& v = batch.vertices;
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
}

void DrawQueue::TakeBands(Batch& batch) const {
    const int bands = int(bandCount_);
    for (int band = batch.next.fetch_add(1); band < bands; band = batch.next.fetch_add(1)) RunBand(batch, band);
}

void DrawQueue::Launch(int workers) {
    Batch& b = *recording_;
    b.next.store(0, std::memory_order_relaxed);
    workers = pool_ ? std::min(workers, int(pool_->WorkerCount())) : 0;
    b.helpers.store(workers, std::memory_order_relaxed);
    auto help = [this, &b] {
        TakeBands(b);
        if (b.helpers.fetch_sub(1, std::memory_order_acq_rel) == 1) b.helpers.notify_all();
    };
    // Waking a thread costs the waker a system call: this thread wakes one
    // worker, which wakes the others and then helps.
    if (workers > 0)
        (void)pool_->Submit([this, help, workers] {
            for (int i = 1; i < workers; ++i) (void)pool_->Submit(help);
            help();
        });
    running_ = &b;
    recording_ = &b == &batches_[0] ? &batches_[1] : &batches_[0];
}

void DrawQueue::WaitRunning(bool help) {
    if (!running_) return;
    if (help) TakeBands(*running_);
    for (int left = running_->helpers.load(std::memory_order_acquire); left != 0;
         left = running_->helpers.load(std::memory_order_acquire))
        running_->helpers.wait(left, std::memory_order_acquire);
    running_->Clear();
    running_ = nullptr;
}

void DrawQueue::Batch::Clear() {
    for (std::vector<uint32_t>& band : bands) band.clear();
    pipelines.clear();
    copied.fill(Copied{});
    copiedNext = 0;
    draws.clear();
    vertices.clear();
    flatVertices.clear();
    prims.clear();
    rectangles.clear();
    pixels = 0;
    bandsUsed = 0;
}

void DrawQueue::FinishLocked() {
    WaitRunning(true);
    if (!recording_->prims.empty()) {
        // The last batch on every thread, this one included.
        Launch(threads_ - 1);
        WaitRunning(true);
    } else {
        recording_->Clear();
    }
    for (const SurfacePtr& s : marked_) {
        s->queuedWrites_.store(false, std::memory_order_release);
        s->queue_.store(nullptr, std::memory_order_release);
    }
    marked_.clear();
    batchTarget_ = nullptr;
}

} // namespace detail
} // namespace gpu
