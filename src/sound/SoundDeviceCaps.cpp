/*
 * Defines the one shared record, starting at the audio layer's frequency limits.
 */
#include "sound/SoundDeviceCaps.h"

SoundDeviceCapsRecord SoundDeviceCaps;
