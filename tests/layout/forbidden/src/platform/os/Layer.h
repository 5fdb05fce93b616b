#pragma once
// platform reaching into the floor above it: forbidden.
#include "core/SingletonTable.h"
