#pragma once
// the frame channel reaching into core: forbidden.
#include "core/SingletonTable.h"
#include "platform/os/Path.h"
