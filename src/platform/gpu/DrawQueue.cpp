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

DrawQueue::~DrawQueue() { Finish(); }

void DrawQueue::SetThreads(int threads) {
    threads = std::clamp(threads, 1, kMaxRasterThreads);
    std::lock_guard lock(Mutex());
    FinishLocked();
    if (threads == threads_ && (threads == 1 || pool_)) return;
    threads_ = threads;
    pool_ = threads > 1 ? std::make_unique<os::WorkPool>(unsigned(threads - 1)) : nullptr;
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
        bands_.resize(size_t((rows + bandRows_ - 1) / bandRows_));
    }
    Mark(targetSurface, true);
    Mark(depthSurface, true);
    Mark(texture, false);
    if (!havePipeline_ || pipelineVersion != lastVersion_) {
        pipelines_.push_back(pipeline);
        lastVersion_ = pipelineVersion;
        havePipeline_ = true;
    }
    Draw d;
    d.pipeline = uint32_t(pipelines_.size() - 1);
    d.cullMode = cullMode;
    d.lastPixel = lastPixel;
    d.target = target;
    draws_.push_back(d);
}

uint32_t DrawQueue::AddVertex(const RVertex& v) {
    vertices_.push_back(v);
    return uint32_t(vertices_.size() - 1);
}

void DrawQueue::File(uint32_t prim, int64_t top, int64_t bottom) {
    const Rect& clip = draws_.back().target.clip;
    top = std::max<int64_t>(top, clip.top);
    bottom = std::min<int64_t>(bottom, int64_t(clip.bottom) - 1);
    if (top > bottom) return;
    const int64_t last = std::min<int64_t>(bottom / bandRows_, int64_t(bands_.size()) - 1);
    for (int64_t b = top / bandRows_; b <= last; ++b) bands_[size_t(b)].push_back(prim);
}

void DrawQueue::AddTriangle(uint32_t a, uint32_t b, uint32_t c, uint32_t flatColour, uint32_t flatSpecular) {
    const RVertex &va = vertices_[a], &vb = vertices_[b], &vc = vertices_[c];
    // Rows whose centres may lie inside (positions in 1/256 pixel; >> floors).
    const int64_t top = std::min({va.y, vb.y, vc.y}) >> kSubBits;
    const int64_t bottom = std::max({va.y, vb.y, vc.y}) >> kSubBits;
    prims_.push_back(Prim{uint32_t(draws_.size() - 1), a, b, c, flatColour, flatSpecular});
    File(uint32_t(prims_.size() - 1), top, bottom);
}

void DrawQueue::AddLine(uint32_t a, uint32_t b, uint32_t flatColour) {
    const RVertex &va = vertices_[a], &vb = vertices_[b];
    // A line's pixels round to the nearest row: one row of margin each way.
    const int64_t top = (std::min(va.y, vb.y) >> kSubBits) - 1;
    const int64_t bottom = (std::max(va.y, vb.y) >> kSubBits) + 1;
    prims_.push_back(Prim{uint32_t(draws_.size() - 1), a, b, kLine, flatColour, 0});
    File(uint32_t(prims_.size() - 1), top, bottom);
}

void DrawQueue::AddRectangle(const RectQuad& quad) {
    rectangles_.push_back(quad);
    prims_.push_back(Prim{uint32_t(draws_.size() - 1), uint32_t(rectangles_.size() - 1), 0, kRectangle, 0, 0});
    File(uint32_t(prims_.size() - 1), quad.pixels.top, int64_t(quad.pixels.bottom) - 1);
}

void DrawQueue::RunBand(int band) {
    const int32_t bandTop = band * bandRows_, bandBottom = bandTop + bandRows_;
    for (const uint32_t index : bands_[size_t(band)]) {
        const Prim& p = prims_[index];
        const Draw& d = draws_[p.draw];
        const Pipeline& pipeline = pipelines_[d.pipeline];
        RasterTarget t = d.target;
        t.clip.top = std::max(t.clip.top, bandTop);
        t.clip.bottom = std::min(t.clip.bottom, bandBottom);
        if (p.c == kRectangle)
            DrawRectangle(t, pipeline, rectangles_[p.a]);
        else if (p.c == kLine)
            DrawLine(t, pipeline, vertices_[p.a], vertices_[p.b], p.flatColour, d.lastPixel);
        else
            DrawTriangle(
                t, pipeline, vertices_[p.a], vertices_[p.b], vertices_[p.c], p.flatColour, d.cullMode, p.flatSpecular);
    }
}

void DrawQueue::FinishLocked() {
    if (!prims_.empty()) {
        // Every thread takes the next band not yet taken until none is left.
        std::atomic<int> next{0};
        const int bands = int(bands_.size());
        auto take = [this, &next, bands] {
            for (int band = next.fetch_add(1); band < bands; band = next.fetch_add(1)) RunBand(band);
        };
        helpers_.clear();
        for (unsigned i = 0; pool_ && i < pool_->WorkerCount(); ++i) helpers_.push_back(pool_->Submit(take));
        take();
        for (std::future<void>& helper : helpers_) helper.get();
        helpers_.clear();
    }
    for (std::vector<uint32_t>& band : bands_) band.clear();
    pipelines_.clear();
    havePipeline_ = false;
    draws_.clear();
    vertices_.clear();
    prims_.clear();
    rectangles_.clear();
    for (const SurfacePtr& s : marked_) {
        s->queuedWrites_.store(false, std::memory_order_release);
        s->queue_.store(nullptr, std::memory_order_release);
    }
    marked_.clear();
    batchTarget_ = nullptr;
}

} // namespace detail
} // namespace gpu
