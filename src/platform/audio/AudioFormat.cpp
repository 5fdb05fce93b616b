/*
 * Tests a format record field by field, so one whose derived sizes disagree with its channels,
 * bits and rate is refused.
 */
#include "platform/audio/AudioFormat.h"

#include "platform/audio/AudioDevice.h"

namespace audio {

bool IsPlayablePcm(const WaveFormat& format) {
    if (format.formatTag != kFormatPcm) return false;
    if (format.channels != 1 && format.channels != 2) return false;
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return false;
    if (format.samplesPerSec < kMinFrequency || format.samplesPerSec > kMaxFrequency) return false;
    // 16-bit stereo must give 2 * (16 / 8) = 4.
    if (format.blockAlign != format.channels * (format.bitsPerSample / 8)) return false;
    return format.avgBytesPerSec == format.samplesPerSec * format.blockAlign;
}

} // namespace audio
