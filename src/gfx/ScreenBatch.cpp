#include "gfx/ScreenBatch.h"

#include "gfx/ScreenPrimitives.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The batch holding draws, if any: one at a time, so that draws of two
// batches cannot pass each other.
CScreenBatch*& HoldingBatch() {
    static CScreenBatch* batch = nullptr;
    return batch;
}

// The area a draw can change: the viewport (which lies within the target)
// widened by a pixel on every side. The device rounds corners to 1/256 pixel
// and fills only pixel centres inside both the triangle and the viewport: a
// triangle whose corners all lie beyond one side of this area covers none.
struct ReachBounds {
    float left = 0, top = 0, right = 0, bottom = 0;
};

ReachBounds ReachOf(const gpu::Viewport& v) {
    return {float(v.x) - 1.0f, float(v.y) - 1.0f, float(int64_t(v.x) + v.width) + 1.0f,
        float(int64_t(v.y) + v.height) + 1.0f};
}

struct Corner {
    float x, y;
};

Corner PositionAt(const uint8_t* vertices, uint32_t stride, uint32_t i) {
    Corner c;
    std::memcpy(&c, vertices + size_t(i) * stride, sizeof(c));
    return c;
}

// The sides of the reach that every point added so far lies beyond. A point
// that is not a number lies beyond none.
class BeyondSides {
public:
    explicit BeyondSides(const ReachBounds& reach) : r_(reach) {}
    void Add(Corner c) {
        left_ = left_ && c.x < r_.left;
        right_ = right_ && c.x > r_.right;
        top_ = top_ && c.y < r_.top;
        bottom_ = bottom_ && c.y > r_.bottom;
    }
    bool Any() const { return left_ || right_ || top_ || bottom_; }

private:
    const ReachBounds& r_;
    bool left_ = true, right_ = true, top_ = true, bottom_ = true;
};

// Whether a triangle can change no pixel: its corners all beyond one side
// of the reach, or two of them at the same place (no area however the
// device rounds).
bool DrawsNothing(const ReachBounds& r, Corner a, Corner b, Corner c) {
    BeyondSides sides(r);
    for (const Corner& corner : {a, b, c}) sides.Add(corner);
    if (sides.Any()) return true;
    auto same = [](Corner p, Corner q) { return p.x == q.x && p.y == q.y; };
    return same(a, b) || same(b, c) || same(a, c);
}

// Whether every vertex of a draw lies beyond one side of the reach: then
// none of its triangles changes a pixel.
bool WhollyBeyond(const ReachBounds& r, const uint8_t* vertices, uint32_t vertexCount, uint32_t stride) {
    BeyondSides sides(r);
    for (uint32_t i = 0; i < vertexCount && sides.Any(); ++i) sides.Add(PositionAt(vertices, stride, i));
    return vertexCount > 0 && sides.Any();
}

} // namespace

namespace gfx_detail {

void FlushScreenBatch() {
    if (CScreenBatch* batch = HoldingBatch()) batch->Flush();
}

} // namespace gfx_detail

CScreenBatch::~CScreenBatch() { Flush(); }

void CScreenBatch::ReadShape(gpu::Device& device, uint32_t stride, States& out) {
    // Reads of fixed, in-range state cannot fail.
    (void)device.GetViewport(out.viewport);
    (void)device.GetFVF(out.fvf);
    out.stride = stride;
    (void)device.GetRenderState(gpu::kRsShadeMode, out.renderStates[kShadeModeAt]);
}

void CScreenBatch::Read(gpu::Device& device, uint32_t stride, States& out) {
    // Reads of fixed, in-range state cannot fail.
    (void)device.GetRenderTarget(0, out.target);
    (void)device.GetDepthStencilSurface(out.depth);
    (void)device.GetViewport(out.viewport);
    (void)device.GetTexture(0, out.texture0);
    (void)device.GetTexture(1, out.texture1);
    (void)device.GetFVF(out.fvf);
    out.stride = stride;
    for (size_t i = 0; i < kRenderStates.size(); ++i)
        (void)device.GetRenderState(kRenderStates[i], out.renderStates[i]);
    for (size_t i = 0; i < kStageStates.size(); ++i)
        (void)device.GetTextureStageState(0, kStageStates[i], out.stageStates[i]);
    for (size_t i = 0; i < kSamplerStates.size(); ++i)
        (void)device.GetSamplerState(0, kSamplerStates[i], out.samplerStates[i]);
}

void CScreenBatch::Apply(gpu::Device& device, const States& to, const States& from) {
    // The states were read from the device: it takes them back. Only those
    // that differ are set (a target set again would reset the viewport and
    // finish the recorded draws); a target comes before the viewport.
    if (to.target != from.target) (void)device.SetRenderTarget(0, to.target);
    if (to.depth != from.depth) (void)device.SetDepthStencilSurface(to.depth);
    if (to.target != from.target || !(to.viewport == from.viewport)) (void)device.SetViewport(to.viewport);
    if (to.texture0 != from.texture0) (void)device.SetTexture(0, to.texture0);
    if (to.texture1 != from.texture1) (void)device.SetTexture(1, to.texture1);
    if (to.fvf != from.fvf) (void)device.SetFVF(to.fvf);
    for (size_t i = 0; i < kRenderStates.size(); ++i)
        if (to.renderStates[i] != from.renderStates[i])
            (void)device.SetRenderState(kRenderStates[i], to.renderStates[i]);
    for (size_t i = 0; i < kStageStates.size(); ++i)
        if (to.stageStates[i] != from.stageStates[i])
            (void)device.SetTextureStageState(0, kStageStates[i], to.stageStates[i]);
    for (size_t i = 0; i < kSamplerStates.size(); ++i)
        if (to.samplerStates[i] != from.samplerStates[i])
            (void)device.SetSamplerState(0, kSamplerStates[i], to.samplerStates[i]);
}

bool CScreenBatch::Takes(gpu::PrimitiveType primitive, uint32_t primitiveCount, uint32_t vertexCount,
    const uint16_t* indices, uint32_t indexCount, const States& states) const {
    const bool list = primitive == gpu::PrimitiveType::TriangleList;
    const bool strip =
        primitive == gpu::PrimitiveType::TriangleStrip && states.renderStates[kShadeModeAt] != gpu::kShadeFlat;
    if (!list && !strip) return false;
    // Untransformed vertices and strides the device would refuse go on
    // their own, as does a draw too large for 16-bit indices.
    if ((states.fvf & gpu::kFvfPositionMask) != gpu::kFvfXyzRhw || states.stride < gpu::FvfSize(states.fvf))
        return false;
    if (primitiveCount == 0 || primitiveCount > kMaxVertices || vertexCount > kMaxVertices) return false;
    const uint32_t needed = list ? 3 * primitiveCount : primitiveCount + 2;
    if (!indices) return vertexCount >= needed;
    // A bad index makes the device refuse the draw: it must not take the
    // run's other draws with it.
    if (indexCount < needed) return false;
    for (uint32_t i = 0; i < needed; ++i)
        if (indices[i] >= vertexCount) return false;
    return true;
}

void CScreenBatch::Draw(gpu::PrimitiveType primitive, uint32_t primitiveCount, const void* vertices,
    uint32_t vertexCount, uint32_t stride, const uint16_t* indices, uint32_t indexCount) {
    gpu::Device* device = gfx_detail::ScreenDevice();
    if (!device || !vertices) return;
    // Whether the batch takes the draw depends on a few states only; a draw
    // it takes that lies wholly beyond the viewport is dropped before the
    // rest are read. States read at the device's present stamp are not
    // read again.
    const uint64_t stamp = device->StateStamp();
    const bool known = stamp == scratchStamp_;
    if (known)
        scratch_.stride = stride;
    else
        ReadShape(*device, stride, scratch_);
    if (!Takes(primitive, primitiveCount, vertexCount, indices, indexCount, scratch_)) {
        // Sends what is held first.
        gfx_detail::SubmitDraw(*device, primitive, primitiveCount, vertices, vertexCount, stride, indices, indexCount);
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    const ReachBounds reach = ReachOf(scratch_.viewport);
    if (WhollyBeyond(reach, bytes, vertexCount, stride)) return;
    if (!known) {
        Read(*device, stride, scratch_);
        scratchStamp_ = stamp;
    }
    // Each triangle's corners in the order the device draws them (a strip's
    // odd triangles as (1, 0, 2)), as indices into the draw's vertices.
    const bool list = primitive == gpu::PrimitiveType::TriangleList;
    auto index = [indices](uint32_t i) { return uint16_t(indices ? indices[i] : i); };
    auto corners = [&](uint32_t p, uint16_t(&out)[3]) {
        if (list) {
            out[0] = index(3 * p), out[1] = index(3 * p + 1), out[2] = index(3 * p + 2);
            return;
        }
        const bool odd = (p & 1) != 0;
        out[0] = index(odd ? p + 1 : p), out[1] = index(odd ? p : p + 1), out[2] = index(p + 2);
    };
    // Triangles that cannot change a pixel are left out; a draw of nothing
    // else is dropped whole and leaves the held run as it is.
    auto kept = [&](uint32_t p) {
        uint16_t c[3];
        corners(p, c);
        return !DrawsNothing(
            reach, PositionAt(bytes, stride, c[0]), PositionAt(bytes, stride, c[1]), PositionAt(bytes, stride, c[2]));
    };
    uint32_t first = 0;
    while (first < primitiveCount && !kept(first)) ++first;
    if (first == primitiveCount) return;

    // The held run's states were the device's at heldStamp_: while the
    // stamp stands, only the stride can differ.
    const bool sameStates = stamp == heldStamp_ ? stride == states_.stride : scratch_ == states_;
    if (!Empty() && (!sameStates || vertexCount_ + vertexCount > kMaxVertices)) Flush();
    CScreenBatch*& holding = HoldingBatch();
    if (holding && holding != this) holding->Flush();
    if (Empty()) {
        // A flush above read the device with the spacing of the run it sent.
        scratch_.stride = stride;
        states_ = scratch_;
        // The device's stamp if scratch_ still are its states (a flush of
        // another batch above may have moved it).
        heldStamp_ = device->StateStamp() == scratchStamp_ ? scratchStamp_ : 0;
    }
    holding = this;

    const uint32_t base = vertexCount_;
    vertices_.insert(vertices_.end(), bytes, bytes + size_t(vertexCount) * stride);
    vertexCount_ += vertexCount;
    for (uint32_t p = first; p < primitiveCount; ++p) {
        if (p != first && !kept(p)) continue;
        uint16_t c[3];
        corners(p, c);
        for (const uint16_t i : c) indices_.push_back(uint16_t(base + i));
    }
}

void CScreenBatch::Flush() {
    CScreenBatch*& holding = HoldingBatch();
    if (holding == this) holding = nullptr;
    if (Empty()) return;
    gpu::Device* device = gfx_detail::ScreenDevice();
    if (device) {
        const uint64_t stamp = device->StateStamp();
        if (stamp == scratchStamp_) {
            scratch_.stride = states_.stride;
        } else {
            Read(*device, states_.stride, scratch_);
            scratchStamp_ = stamp;
        }
        const bool switched = !(scratch_ == states_);
        if (switched) Apply(*device, states_, scratch_);
        gfx_detail::SubmitDraw(*device, gpu::PrimitiveType::TriangleList, uint32_t(indices_.size() / 3),
            vertices_.data(), vertexCount_, states_.stride, indices_.data(), uint32_t(indices_.size()));
        // The states put back are those read, but the stamp has moved.
        if (switched) {
            Apply(*device, scratch_, states_);
            scratchStamp_ = device->StateStamp();
        }
    }
    vertices_.clear();
    indices_.clear();
    vertexCount_ = 0;
    // The surfaces are let go with the run.
    states_ = States{};
    heldStamp_ = 0;
}
