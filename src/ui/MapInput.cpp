#include "ui/MapInput.h"

void HandleViewInput(CWindowLayer*) {}
