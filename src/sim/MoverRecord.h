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

// The saved record of a mover, the same for every mover: Cell is the
// mover's cell (an ambient object's has a level, a ship's does not), AreaSize
// the size of the area its kind or class fills with its own fields, Point
// its path point. Cell and Point each name their saved size (kSavedSize) and
// their fields (a static Fields).
// Rules names the mover's own check of a record read from a file (a static
// IsRunnable taking the record).
template<typename Cell, std::size_t AreaSize, typename Point, typename Rules>
struct MoverRecord {
    using CellType = Cell;
    using PointType = Point;

    int32_t kind = 0; // an ambient object's kind, a ship's fleet
    int32_t state = 0;
    int32_t id = 0; // an ambient object's id, a ship's voyage id
    int32_t counter = 0;
    Cell home;        // the whale's home cell, a ship's start cell
    int32_t away = 0; // the whale exploring, a ship outbound
    std::array<uint8_t, AreaSize> kindFields{};
    std::array<float, 3> position{};
    Cell cell;
    std::array<ViewPoint, kViewCount> screenPoints{}, screenOffsets{};
    std::array<float, kViewCount> headings{}, targetHeadings{};
    std::array<float, 3> lookAhead{};
    float t = 0.0f; // how far along the current leg or turn
    int32_t pathIndex = 0;
    std::vector<Point> path;

    static constexpr std::size_t kPointSize = Point::kSavedSize;
    // The size word, the four words, the home cell, the away word, the area,
    // the position, the cell, the view points and offsets, the headings and
    // their targets, the look-ahead, t, and the path's count and index.
    static constexpr std::size_t kBaseSize = 4 + 4 * 4 + Cell::kSavedSize + 4 + AreaSize + 3 * 4 + Cell::kSavedSize +
        2 * kViewCount * 8 + 2 * kViewCount * 4 + 3 * 4 + 4 + 2 * 4;

    // The record's fields in their saved order.
    template<typename Io, typename Self>
    static void Fields(Io& io, Self& r) {
        io.i32(r.kind);
        io.i32(r.state);
        io.i32(r.id);
        io.i32(r.counter);
        Cell::Fields(io, r.home);
        io.i32(r.away);
        io.bytes(r.kindFields);
        io.floats(r.position);
        Cell::Fields(io, r.cell);
        io.views(r.screenPoints);
        io.views(r.screenOffsets);
        io.floats(r.headings);
        io.floats(r.targetHeadings);
        io.floats(r.lookAhead);
        io.f32(r.t);
        io.path(r.pathIndex, r.path);
    }

    [[nodiscard]] std::size_t Size() const { return kBaseSize + kPointSize * path.size(); }
    // Reads one record at the reader's position (ReadMoverRecord).
    [[nodiscard]] bool Read(os::ByteReader& in) { return ReadMoverRecord(in, *this); }
    // Reads one record from the front of the bytes; 0 when it cannot be read
    // (ReadMoverRecord), else its length.
    [[nodiscard]] std::size_t Read(std::span<const uint8_t> bytes) {
        os::ByteReader in(bytes);
        return ReadMoverRecord(in, *this) ? in.pos() : 0;
    }
    void Write(os::ByteWriter& out) const { WriteMoverRecord(out, *this); }
    void Write(std::span<uint8_t> destination) const {
        os::ByteWriter out(destination);
        WriteMoverRecord(out, *this);
    }
    // Whether the mover can run the record.
    [[nodiscard]] bool IsRunnable() const { return Rules::IsRunnable(*this); }
};

// Which member of a mover holds each field of its record that the mover
// takes back on loading (the kind and the area are the mover's own to
// write and to read).
template<typename Mover, typename Record>
struct MoverRecordMembers {
    using Cell = typename Record::CellType;
    using Point = typename Record::PointType;
    int32_t Mover::*state;
    int32_t Mover::*id;
    int32_t Mover::*counter;
    Cell Mover::*home;
    int32_t Mover::*away;
    std::array<float, 3> Mover::*position;
    Cell Mover::*cell;
    std::array<ViewPoint, kViewCount> Mover::*screenPoints;
    std::array<ViewPoint, kViewCount> Mover::*screenOffsets;
    std::array<float, kViewCount> Mover::*headings;
    std::array<float, kViewCount> Mover::*targetHeadings;
    std::array<float, 3> Mover::*lookAhead;
    float Mover::*t;
    int32_t Mover::*pathIndex;
    std::vector<Point> Mover::*path;
};

// The one copy between a mover and its record: copy(moverField, recordField)
// for every field the members name, in the record's order.
template<typename Mover, typename Record, typename Members, typename Copy>
void CopyMoverFields(Mover& mover, Record& record, const Members& m, Copy copy) {
    copy(mover.*m.state, record.state);
    copy(mover.*m.id, record.id);
    copy(mover.*m.counter, record.counter);
    copy(mover.*m.home, record.home);
    copy(mover.*m.away, record.away);
    copy(mover.*m.position, record.position);
    copy(mover.*m.cell, record.cell);
    copy(mover.*m.screenPoints, record.screenPoints);
    copy(mover.*m.screenOffsets, record.screenOffsets);
    copy(mover.*m.headings, record.headings);
    copy(mover.*m.targetHeadings, record.targetHeadings);
    copy(mover.*m.lookAhead, record.lookAhead);
    copy(mover.*m.t, record.t);
    copy(mover.*m.pathIndex, record.pathIndex);
    copy(mover.*m.path, record.path);
}

template<typename Mover, typename Record, typename Members>
void SaveMoverFields(const Mover& mover, Record& record, const Members& m) {
    CopyMoverFields(mover, record, m, [](const auto& from, auto& to) { to = from; });
}

template<typename Mover, typename Record, typename Members>
void LoadMoverFields(Mover& mover, const Record& record, const Members& m) {
    CopyMoverFields(mover, record, m, [](auto& to, const auto& from) { to = from; });
}
