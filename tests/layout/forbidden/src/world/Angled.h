#pragma once
// the land reaching up into the windows through angle brackets: forbidden.
#include <ui/WindowTable.h>
#include <vector>
