#include "ui/CommandDispatch.h"

int DispatchCommand(CWindowLayer*) { return 0; }
