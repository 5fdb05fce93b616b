/*
 * Holds the rectangles and drawn marks that drawers record, either directly in UiControlTable or,
 * while a ControlHitSheet is open, in one static buffer that the owning sheet later copies to the
 * table. Writers go through SheetHitRecord, which picks the destination, and ControlHit looks in
 * the buffer before the table. The buffer is shared without a lock, so calls must stay on one
 * thread.
 */
#include "ui/ControlHits.h"

#include "ui/ControlTable.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

bool IsHitRecordId(int id) { return id >= 0 && id < kControlCount; }

// The records of the window painting now, and which ids they cover: an id
// is on the sheet once a drawer recorded it, in the order first recorded.
struct PaintHitSheetRecords {
    bool open = false;
    std::array<ControlHitRecord, kControlCount> records{};
    std::array<bool, kControlCount> onSheet{};
    // Only the first count entries are valid; onSheet admits an id once, so count cannot pass
    // kControlCount.
    std::array<std::int16_t, kControlCount> ids{};
    int count = 0;
};
static_assert(kControlCount <= 32'767, "sheet ids are 16-bit");

PaintHitSheetRecords& PaintHitSheet() {
    static PaintHitSheetRecords sheet;
    return sheet;
}

ControlHitRecord TableHitRecord(const UiControlRecord& c) { return {c.left, c.top, c.right, c.bottom, c.drawn}; }

// The record a drawer writes to: the sheet's (started from the table's)
// while a sheet is open, else none (the caller writes the table).
ControlHitRecord* SheetHitRecord(int id) {
    PaintHitSheetRecords& s = PaintHitSheet();
    if (!s.open) return nullptr;
    const auto i = std::size_t(id);
    // Seeded from the table because a drawer may record only the rectangle or only the mark, while
    // Store copies back all five fields.
    if (!s.onSheet[i]) {
        s.onSheet[i] = true;
        s.records[i] = TableHitRecord(UiControlTable[i]);
        s.ids[std::size_t(s.count++)] = std::int16_t(id);
    }
    return &s.records[i];
}

} // namespace

ControlHitRecord ControlHit(int id) {
    if (!IsHitRecordId(id)) return {};
    const PaintHitSheetRecords& s = PaintHitSheet();
    const auto i = std::size_t(id);
    return s.open && s.onSheet[i] ? s.records[i] : TableHitRecord(UiControlTable[i]);
}

void RecordControlHitRect(int id, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    if (!IsHitRecordId(id)) return;
    if (ControlHitRecord* r = SheetHitRecord(id)) {
        r->left = left;
        r->top = top;
        r->right = right;
        r->bottom = bottom;
        return;
    }
    UiControlRecord& c = UiControlTable[std::size_t(id)];
    c.left = left;
    c.top = top;
    c.right = right;
    c.bottom = bottom;
}

void RecordControlDrawn(int id, std::uint8_t drawn) {
    if (!IsHitRecordId(id)) return;
    if (ControlHitRecord* r = SheetHitRecord(id))
        r->drawn = drawn;
    else
        UiControlTable[std::size_t(id)].drawn = drawn;
}

void RecordControlsNotDrawn(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, kControlCount - 1);
    // Ids -2 to 3 become 3 down to 0; an inverted range marks nothing.
    for (int c = last; c >= first; --c) RecordControlDrawn(c, 0);
}

// Only a sheet that finds none open becomes the owner; a nested one's Store and destructor return
// early, leaving the records to the outer sheet.
ControlHitSheet::ControlHitSheet() : owner_(!PaintHitSheet().open) { PaintHitSheet().open = true; }

ControlHitSheet::~ControlHitSheet() {
    if (!owner_) return;
    Store();
    PaintHitSheet().open = false;
}

void ControlHitSheet::Store() {
    if (!owner_) return;
    PaintHitSheetRecords& s = PaintHitSheet();
    for (int k = 0; k < s.count; ++k) {
        const auto i = std::size_t(s.ids[std::size_t(k)]);
        const ControlHitRecord& r = s.records[i];
        UiControlRecord& c = UiControlTable[i];
        c.left = r.left;
        c.top = r.top;
        c.right = r.right;
        c.bottom = r.bottom;
        c.drawn = r.drawn;
        // The stale record may stay: with its mark cleared, the id is seeded afresh from the table
        // when next recorded.
        s.onSheet[i] = false;
    }
    s.count = 0;
}
