#include "ui/HitTest.h"

DragStateRecord DragState;
