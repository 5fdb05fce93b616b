#pragma once
// Corners addressed for height editing.
//
// An edit point counts in half cells, 0 to 2 × side along each axis. It names
// a cell, (px / 2, py / 2) with the last column or row standing in for the
// coordinate 2 × side, and the corner of that cell its low bits select; the
// corner it designates on the height array is ((px + 1) / 2, (py + 1) / 2).
// The canonical point of corner (X, Y) is (2X, 2Y). The neighbours of a
// point lie 2 half cells away along x and y.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

struct EditPoint {
    int16_t px = 0, py = 0;

    friend bool operator==(EditPoint, EditPoint) = default;
};
struct EditPointValue {
    EditPoint point;
    int32_t value = 0; // the target height
};

// Flags of adding points to the selection: add or replace a point's target;
// toggle a point (removed when present); with neither the points replace
// the selection.
inline constexpr int kEditPointsAdd = 4;
inline constexpr int kEditPointsToggle = 8;

// The corner an edit point designates.
[[nodiscard]] inline int EditPointCornerX(EditPoint p) { return (p.px + 1) / 2; }
[[nodiscard]] inline int EditPointCornerY(EditPoint p) { return (p.py + 1) / 2; }

// The cell an edit point names on a land of the given side, and the number 0
// to 3 of the designated corner around that cell.
struct EditPointCell {
    int x = 0, y = 0, corner = 0;
};
[[nodiscard]] inline EditPointCell CellOfEditPoint(EditPoint p, int cellsPerSide) {
    const int extent = 2 * cellsPerSide;
    // The far edge counts as the last cell with its low bit set.
    const int lowX = p.px >= extent ? 1 : p.px & 1;
    const int lowY = p.py >= extent ? 1 : p.py & 1;
    static constexpr int kCornerOfBits[4] = {0, 1, 3, 2};
    return {std::clamp(p.px / 2, 0, cellsPerSide - 1), std::clamp(p.py / 2, 0, cellsPerSide - 1),
        kCornerOfBits[lowX + 2 * lowY]};
}

// A set of edit points still to move, taken in bucket order: the first point
// is the earliest added of the lowest bucket, (px × 64 + py) mod 257. The
// order decides which corner of a spreading edit moves first.
class EditWorkSet {
public:
    static constexpr int kBuckets = 257;

    // Adds the point unless it is already in the set.
    void Insert(EditPoint p) {
        std::vector<EditPoint>& bucket = buckets_[std::size_t(Bucket(p))];
        if (std::find(bucket.begin(), bucket.end(), p) != bucket.end()) return;
        bucket.push_back(p);
        first_ = std::min(first_, Bucket(p));
        ++count_;
    }
    [[nodiscard]] bool Empty() const { return count_ == 0; }
    // Removes and returns the first point; the set must not be empty.
    EditPoint TakeFirst() {
        while (buckets_[std::size_t(first_)].empty()) ++first_;
        std::vector<EditPoint>& bucket = buckets_[std::size_t(first_)];
        const EditPoint p = bucket.front();
        bucket.erase(bucket.begin());
        --count_;
        return p;
    }
    void Clear() {
        for (std::vector<EditPoint>& bucket : buckets_) bucket.clear();
        count_ = 0;
        first_ = kBuckets;
    }

private:
    static int Bucket(EditPoint p) { return int(((uint32_t(p.px) * 64u + uint32_t(p.py)) & 0x0FFFFFFFu) % kBuckets); }

    std::array<std::vector<EditPoint>, kBuckets> buckets_{};
    int count_ = 0;
    int first_ = kBuckets;
};
