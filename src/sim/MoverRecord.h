#pragma once
// What the ambient objects (AmbientObject.h) and the ships
// (transport/Ship.h) have in common: each moves along a path of points in
// world units of 32 per cell, the mover and every point keeping a map pixel
// for each of the four view directions, and each saves itself in one frame:
// a size word (a base size and a point size for each path point), the
// mover's own fields, the path's point count and index, and the points.
//
// The frame is read and written here once. A record names its fields once,
// in a list that the writer and the reader both walk:
//     static constexpr std::size_t kBaseSize, kPointSize;
//     template<typename Io, typename Self> static void Fields(Io& io, Self& r);
// which ends with io.path(index, points); a point type names its own fields
// the same way (a static Fields of the point).
#include "core/Numeric.h"
#include "platform/os/ByteIO.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr int kViewCount = 4;
// World units per cell along x and z.
inline constexpr float kMoverUnitsPerCell = 32.0f;

// A map pixel at zoom 1 in one view direction.
struct ViewPoint {
    float x = 0.0f, y = 0.0f;
};

[[nodiscard]] inline bool FiniteFloats(std::span<const float> values) {
    return std::all_of(values.begin(), values.end(), IsFiniteValue);
}
[[nodiscard]] inline bool FiniteViewPoints(std::span<const ViewPoint> points) {
    return std::all_of(
        points.begin(), points.end(), [](ViewPoint p) { return IsFiniteValue(p.x) && IsFiniteValue(p.y); });
}

// The writer's side of a field list.
class MoverFieldWriter {
public:
    explicit MoverFieldWriter(os::ByteWriter& out) : out_(out) {}
    void i16(int16_t v) { out_.i16(v); }
    void i32(int32_t v) { out_.i32(v); }
    void f32(float v) { out_.f32(v); }
    void pad(std::size_t n) { out_.zeros(n); }
    template<std::size_t N>
    void bytes(const std::array<uint8_t, N>& a) {
        out_.bytes(a.data(), N);
    }
    template<std::size_t N>
    void floats(const std::array<float, N>& a) {
        for (const float v : a) out_.f32(v);
    }
    void views(const std::array<ViewPoint, kViewCount>& a) {
        for (const ViewPoint& p : a) {
            out_.f32(p.x);
            out_.f32(p.y);
        }
    }
    template<typename Point>
    void path(int32_t index, const std::vector<Point>& points) {
        out_.u32(uint32_t(points.size()));
        out_.i32(index);
        for (const Point& p : points) Point::Fields(*this, p);
    }

private:
    os::ByteWriter& out_;
};

// The reader's side: the path's point count must be the one the size word
// gives.
class MoverFieldReader {
public:
    MoverFieldReader(os::ByteReader& in, std::size_t points) : in_(in), points_(points) {}
    void i16(int16_t& v) { v = in_.i16(); }
    void i32(int32_t& v) { v = in_.i32(); }
    void f32(float& v) { v = in_.f32(); }
    void pad(std::size_t n) { (void)in_.skip(n); }
    template<std::size_t N>
    void bytes(std::array<uint8_t, N>& a) {
        (void)in_.bytes(a.data(), N);
    }
    template<std::size_t N>
    void floats(std::array<float, N>& a) {
        for (float& v : a) v = in_.f32();
    }
    void views(std::array<ViewPoint, kViewCount>& a) {
        for (ViewPoint& p : a) {
            p.x = in_.f32();
            p.y = in_.f32();
        }
    }
    template<typename Point>
    void path(int32_t& index, std::vector<Point>& points) {
        const uint32_t count = in_.u32();
        index = in_.i32();
        if (!in_.ok() || count != points_) {
            failed_ = true;
            return;
        }
        points.assign(points_, Point{});
        for (Point& p : points) Point::Fields(*this, p);
    }
    [[nodiscard]] bool failed() const { return failed_; }

private:
    os::ByteReader& in_;
    std::size_t points_;
    bool failed_ = false;
};

// Reads one record at the reader's position; false when its size word is
// below the base size, is not the base size and whole points, the record does
// not fit in what is left, or its point count is not the one of its size.
template<typename Record>
[[nodiscard]] bool ReadMoverRecord(os::ByteReader& in, Record& r) {
    const std::size_t begin = in.pos();
    const uint32_t size = in.u32();
    if (!in.ok() || size < Record::kBaseSize || size - 4 > in.remaining()) return false;
    // The point count is bounded by the record's own bytes before anything
    // is made of it.
    const std::size_t points = (size - Record::kBaseSize) / Record::kPointSize;
    if (Record::kBaseSize + points * Record::kPointSize != size) return false;
    MoverFieldReader io(in, points);
    Record::Fields(io, r);
    return in.ok() && !io.failed() && in.pos() - begin == size;
}

template<typename Record>
void WriteMoverRecord(os::ByteWriter& out, const Record& r) {
    out.u32(uint32_t(r.Size()));
    MoverFieldWriter io(out);
    Record::Fields(io, r);
}
