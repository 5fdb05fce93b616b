/*
 * Gives the shared game record its one definition, with static storage duration.
 */
#include "app/GameInfo.h"

GameInfoRecord GameInfo;
