#pragma once
// Keyframed animation of a frame hierarchy: animation sets of per-frame key
// tracks (scale, rotation as a quaternion, translation), played by a
// controller that keeps a running time and writes each animated frame's
// transformation. Sets loop: the local time is the running time modulo the
// set's period. Between two keys scale and translation are linear and the
// rotation is spherical-linear; before the first key the first holds, after
// the last the last.
#include "platform/gpu/Gpu.h"
#include "platform/gpux/Math2D.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gpux {

// Quaternions as the library stores them: x, y, z, w.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    bool operator==(const Quaternion&) const = default;
};
// The rotation matrix of a unit quaternion for row vectors.
gpu::Matrix MatrixRotationQuaternion(const Quaternion& q);
// Spherical-linear interpolation along the shorter arc.
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);

template<typename T>
struct Key {
    double time = 0; // in seconds
    T value;
};

struct AnimationTrack {
    std::string frameName;
    std::vector<Key<Vec3>> scale;
    std::vector<Key<Quaternion>> rotation;
    std::vector<Key<Vec3>> translation;
    // The transformation at a local time: scale × rotation × translation.
    gpu::Matrix Sample(double time) const;
};

struct AnimationSet {
    std::string name;
    double period = 0; // seconds: the time of the last key of any track
    std::vector<AnimationTrack> tracks;
};

class AnimationController {
public:
    AnimationController() = default;
    AnimationController(const AnimationController&) = delete;
    AnimationController& operator=(const AnimationController&) = delete;

    void AddAnimationSet(AnimationSet set) { sets_.push_back(std::move(set)); }
    uint32_t GetNumAnimationSets() const { return uint32_t(sets_.size()); }
    const AnimationSet& GetAnimationSet(uint32_t index) const { return sets_[index]; }
    // Chooses the set that plays (the first one at the start). kErrInvalidCall
    // for an index past the sets.
    [[nodiscard]] gpu::Result SetActiveSet(uint32_t index);
    uint32_t GetActiveSet() const { return active_; }
    // Registers the matrix the track of that frame name writes; the matrix
    // must outlive the controller's use of it.
    void RegisterOutput(const std::string& frameName, gpu::Matrix* matrix);

    // Advances the running time (seconds, not negative) and writes every
    // registered output of the active set at the new time.
    [[nodiscard]] gpu::Result AdvanceTime(double seconds);
    double GetTime() const { return time_; }
    // Back to running time 0 (outputs are written at the next advance).
    void ResetTime() { time_ = 0; }

private:
    struct Output {
        std::string frameName;
        gpu::Matrix* matrix = nullptr;
    };
    std::vector<AnimationSet> sets_;
    std::vector<Output> outputs_;
    uint32_t active_ = 0;
    double time_ = 0;
};

} // namespace gpux
