#pragma once
// Where a control was drawn this frame: its hit rectangle and its drawn
// mark, which the hit test reads. The drawers produce these records as they
// draw; while a window paints (a ControlHitSheet is open) they are kept on
// the sheet, not in the control table, and the layer stores them in the
// table once the painter has returned. So a painter leaves the control table
// as it found it, and a painter that reads a record it made earlier in the
// same paint (a guide marker's anchor, a button's caption) reads it from the
// sheet. With no sheet open the records go straight to the table.
//
// Main thread only.
#include <cstdint>

struct ControlHitRecord {
    std::int32_t left = 0; // the screen rectangle, inclusive
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::uint8_t drawn = 0; // 1 once drawn this frame
};

// The record this paint has made so far for a control, else the table's;
// an empty record for an id outside the table.
ControlHitRecord ControlHit(int id);

// A control's hit rectangle and drawn mark, as a drawer records them. Ids
// outside the table do nothing.
void RecordControlHitRect(int id, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
void RecordControlDrawn(int id, std::uint8_t drawn);
// Marks controls first..last (clamped to the table) not drawn.
void RecordControlsNotDrawn(int first, int last);

// Open while one window paints: the drawers' records wait on it, and
// Store() (or the end of the scope) puts them in the control table. A sheet
// opened while another is open adds nothing: its records wait on the first.
class ControlHitSheet {
public:
    ControlHitSheet();
    ~ControlHitSheet();
    ControlHitSheet(const ControlHitSheet&) = delete;
    ControlHitSheet& operator=(const ControlHitSheet&) = delete;

    // Puts the records made so far in the control table and empties the
    // sheet; it stays open.
    void Store();

private:
    bool owner_;
};
