/*
 * Defines the single GameInfo record, which starts with no game running.
 */
#include "core/GameInfo.h"

GameInfoRecord GameInfo;
