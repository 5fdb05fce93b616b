/*
 * Plays keyframe animation by writing sampled transforms into matrices that callers registered by
 * frame name. AdvanceTime moves a running clock, wraps it to the active set's period and samples
 * each track that has a matching output. Sampling looks up scale, rotation and translation
 * separately, so their keys needn't share times. Registered matrices are held by pointer and must
 * outlive the calls that advance time.
 */
#include "platform/gpux/Animation.h"

#include <algorithm>
#include <cmath>

namespace gpux {

// Expects a unit quaternion and sets only the upper 3 × 3. A quarter turn about z (z = w ≈ 0.707)
// gives a first row of 0, 1, 0: x turns to y.
gpu::Matrix MatrixRotationQuaternion(const Quaternion& q) {
    gpu::Matrix m;
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    m.m[0][0] = 1 - 2 * (y * y + z * z);
    m.m[0][1] = 2 * (x * y + z * w);
    m.m[0][2] = 2 * (x * z - y * w);
    m.m[1][0] = 2 * (x * y - z * w);
    m.m[1][1] = 1 - 2 * (x * x + z * z);
    m.m[1][2] = 2 * (y * z + x * w);
    m.m[2][0] = 2 * (x * z + y * w);
    m.m[2][1] = 2 * (y * z - x * w);
    m.m[2][2] = 1 - 2 * (x * x + y * y);
    return m;
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b0, float t) {
    Quaternion b = b0;
    float cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and −q are the same rotation; flipping one takes the shorter way round and keeps the angle
    // within 90°.
    if (cosine < 0) {
        cosine = -cosine;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    float wa = 1 - t, wb = t;
    // Nearly equal rotations: the linear blend is exact enough and the sine
    // below would divide by almost nothing.
    if (cosine < 0.9999f) {
        const float angle = std::acos(cosine);
        const float s = std::sin(angle);
        wa = std::sin((1 - t) * angle) / s;
        wb = std::sin(t * angle) / s;
    }
    return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

namespace {

// The two keys around a time and the fraction between them.
template<typename T>
bool Bracket(const std::vector<Key<T>>& keys, double time, const Key<T>*& a, const Key<T>*& b, float& t) {
    // The outputs stay untouched, so Sample keeps its default for that part.
    if (keys.empty()) return false;
    // Times outside the keys hold the nearest end key; nothing is extrapolated.
    if (time <= keys.front().time || keys.size() == 1) {
        a = b = &keys.front();
        t = 0;
        return true;
    }
    if (time >= keys.back().time) {
        a = b = &keys.back();
        t = 0;
        return true;
    }
    const auto next =
        std::upper_bound(keys.begin(), keys.end(), time, [](double v, const Key<T>& k) { return v < k.time; });
    if (next == keys.end() || next == keys.begin()) {
        // Only keys out of order reach here (the loader sorts them).
        a = b = &keys.back();
        t = 0;
        return true;
    }
    // With keys at 0, 10 and 20 and time 12, b is the key at 20, a the one at 10, and t = 0.2.
    b = &*next;
    a = &*(next - 1);
    const double span = b->time - a->time;
    t = span > 0 ? float((time - a->time) / span) : 0.0f;
    return true;
}

Vec3 Lerp(Vec3 a, Vec3 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t}; }

} // namespace

gpu::Matrix AnimationTrack::Sample(double time) const {
    Vec3 s{1, 1, 1}, p{};
    Quaternion q{};
    const Key<Vec3>*a = nullptr, *b = nullptr;
    float t = 0;
    if (Bracket(scale, time, a, b, t)) s = Lerp(a->value, b->value, t);
    if (Bracket(translation, time, a, b, t)) p = Lerp(a->value, b->value, t);
    const Key<Quaternion>*qa = nullptr, *qb = nullptr;
    if (Bracket(rotation, time, qa, qb, t)) q = Slerp(qa->value, qb->value, t);
    gpu::Matrix m = MatrixMultiply(MatrixScaling(s.x, s.y, s.z), MatrixRotationQuaternion(q));
    // Translation goes in the last row, so it applies after scale and rotation and isn't affected
    // by them.
    m.m[3][0] = p.x, m.m[3][1] = p.y, m.m[3][2] = p.z;
    return m;
}

gpu::Result AnimationController::SetActiveSet(uint32_t index) {
    if (index >= sets_.size()) return gpu::kErrInvalidCall;
    // The clock isn't reset, so the new set continues from the accumulated time.
    active_ = index;
    return gpu::kOk;
}

void AnimationController::RegisterOutput(const std::string& frameName, gpu::Matrix* matrix) {
    outputs_.push_back(Output{frameName, matrix});
}

gpu::Result AnimationController::AdvanceTime(double seconds) {
    // The negated comparison also rejects NaN.
    if (!(seconds >= 0) || !std::isfinite(seconds)) return gpu::kErrInvalidCall;
    time_ += seconds;
    if (sets_.empty()) return gpu::kOk;
    const AnimationSet& set = sets_[active_];
    // A clock of 7.5 with period 3 samples at 1.5; without a positive period the time stays 0.
    const double local = set.period > 0 ? std::fmod(time_, set.period) : 0.0;
    for (const AnimationTrack& track : set.tracks)
        for (const Output& output : outputs_)
            if (output.frameName == track.frameName && output.matrix) *output.matrix = track.Sample(local);
    return gpu::kOk;
}

} // namespace gpux
