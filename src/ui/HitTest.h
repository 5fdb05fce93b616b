#pragma once
// The hit test's drag state: the control a press captured and the train
// list rows being dragged.
//
// Placeholder until the hit test is built: nothing captures a control, so
// the state stays empty.
#include <cstdint>

struct DragStateRecord {
    int32_t capturedControl = 0; // 0 none
    int32_t dragActive = 0;
    int32_t listDrag = 0; // the captured train-list row while rows are dragged, 0 none
};
extern DragStateRecord DragState;
