"""Measures the sound of the headless runs of SoundMoments.sh: RMS in 10 ms
windows finds when a sound starts and ends, and the period of the start
(autocorrelation) tells which sound it is, by the pitch kvdata's generator
gave that wave (data/sound/generators.txt).

Usage: SoundMoments.py <folder of the runs' WAV files> <generators.txt> <frames a run>
Each WAV is 16-bit mono at 22,050 Hz: 441 samples a 20 ms frame. A run of
N frames writes the game's N frames after a few frames of its opening."""
import math
import struct
import sys

RATE = 22050
FRAME = 441  # samples in a 20 ms frame
WINDOW = 220  # samples in a 10 ms window
# Each save stands a game minute before its moment, and the first frame of
# an opened game moves the clock past it (the real time of that frame is
# clamped to 100 ms, 180 game seconds at the starting speed): the moment
# falls in the game's first frame. A point sound starts in that frame; a
# tune is streamed and starts within the two frames after it.
TUNE_LATENCY_FRAMES = 2
SILENT = 30  # RMS at or below this is silence
# The tune of March's first day, the whip the opening plays, and the
# fireworks' sound (point-sound kind 10).
MARCH_TUNE = 162
OPENING_WHIP = 158
FIREWORKS = 155
# Tunes: notes of a major scale over the generator's pitch, 250 ms each.
SCALE = [0, 2, 4, 5, 7, 9, 11, 12]
NOTE_SAMPLES = 250 * RATE // 1000
PITCH_TOLERANCE = 0.02

failures = []


def fail(message):
    failures.append(message)


def read_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE" or len(data) < 44:
        raise ValueError(path + " is not a WAV file")
    count = (len(data) - 44) // 2
    return struct.unpack("<%dh" % count, data[44 : 44 + 2 * count])


def read_generators(path):
    rows = []
    with open(path) as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            first, last, shape, pitch, step, ms, ms_step = line.split()[:7]
            rows.append((int(first), int(last), shape, float(pitch), float(step), int(ms), int(ms_step)))
    return rows


def generator(rows, wave):
    """The shape, pitch and length in samples of a wave."""
    for first, last, shape, pitch, step, ms, ms_step in rows:
        if first <= wave <= last:
            return shape, pitch + step * (wave - first), (ms + ms_step * (wave - first)) * RATE // 1000
    raise ValueError("no generator for wave %d" % wave)


def tune_first_note(pitch, wave):
    """The pitch of a tune's first note, as kvdata's generator draws it."""
    state = (wave * 7919) & 0xFFFFFFFF
    state = (state * 1103515245 + 12345) & 0xFFFFFFFF
    noise = ((state >> 16) & 0x7FFF) / 16383.5 - 1.0
    degree = (1 + int((noise + 1.0) * 2.0)) % 8
    return pitch * 2 ** (SCALE[degree] / 12)


def rms(samples, start, length=WINDOW):
    part = samples[start : start + length]
    return math.sqrt(sum(x * x for x in part) / max(1, len(part)))


def onset(samples, start=0):
    """The first sample at or after start where a sound is heard."""
    for i in range(start, len(samples)):
        if abs(samples[i]) > SILENT:
            return i
    return None


def pitch_at(samples, start, length=1500, lowest=50, highest=3000):
    """The strongest period of the samples from start, as a frequency."""
    part = samples[start : start + length + RATE // lowest]
    best, best_lag = None, 0
    for lag in range(RATE // highest, RATE // lowest):
        c = sum(part[i] * part[i + lag] for i in range(length))
        if best is None or c > best:
            best, best_lag = c, lag
    return RATE / best_lag


def near(measured, wanted):
    return abs(measured - wanted) <= wanted * PITCH_TOLERANCE


def loud_windows(samples, start):
    """The 10 ms windows from start that are not silent."""
    return [i for i in range(start, len(samples) - WINDOW, WINDOW) if rms(samples, i) > SILENT]


def main():
    folder, generators, frames = sys.argv[1], read_generators(sys.argv[2]), int(sys.argv[3])
    _, tune_pitch, _ = generator(generators, MARCH_TUNE)
    first_note = tune_first_note(tune_pitch, MARCH_TUNE)
    _, _, whip_length = generator(generators, OPENING_WHIP)

    names = ("month_tune", "month_tune_play_list", "month_tune_no_effects", "fireworks", "fireworks_no_effects")
    runs = {n: read_wav("%s/%s.wav" % (folder, n)) for n in names}
    # The frames of the opening, before the game's first frame.
    crossing = len(runs["month_tune"]) // FRAME - frames

    # Effects off: the tune alone, from the moment's frame or the two after.
    alone = runs["month_tune_no_effects"]
    start = onset(alone)
    if start is None:
        fail("effects off: no tune at all")
    else:
        if not crossing * FRAME <= start < (crossing + 1 + TUNE_LATENCY_FRAMES) * FRAME:
            fail("effects off: the tune starts at frame %.2f, not by frame %d after 0:00 in frame %d"
                 % (start / FRAME, crossing + TUNE_LATENCY_FRAMES, crossing))
        # Past the fade-in, still in the first note.
        heard = pitch_at(alone, start + NOTE_SAMPLES // 2)
        if not near(heard, first_note):
            fail("effects off: the tune's first note is %.1f Hz, not %.1f Hz" % (heard, first_note))

    # Effects on: the same tune from the same sample. A saved game comes
    # back with its windows as they were left: the main bar does not slide
    # in, so no opening whip comes before it (one heard is allowed).
    both = runs["month_tune"]
    if start is not None:
        later = start + NOTE_SAMPLES - 1000
        if both[later : later + 500] != alone[later : later + 500]:
            fail("effects on: the tune is not the one heard with effects off")

    # The play list on: nothing from the moment on (a whip heard before it
    # is let end).
    listed = runs["month_tune_play_list"]
    begin = (crossing + 1) * FRAME
    listed_whip = onset(listed)
    if listed_whip is not None and listed_whip < crossing * FRAME:
        begin = max(begin, listed_whip + whip_length)
    loud = loud_windows(listed, begin)
    if loud:
        fail("play list: a sound at %.2f s, where the month's tune is not to play" % (loud[0] / RATE))

    # The fireworks: the play-list run has the same opening and no other
    # sound, so what this run has more is the fireworks'.
    _, fireworks_pitch, _ = generator(generators, FIREWORKS)
    more = [a - b for a, b in zip(runs["fireworks"], listed)]
    start = onset(more)
    if start is None:
        fail("fireworks: not heard")
    else:
        if not crossing * FRAME <= start < (crossing + 1) * FRAME:
            fail("fireworks: start at frame %.2f, not in frame %d of 18:00" % (start / FRAME, crossing))
        heard = pitch_at(more, start)
        # The generator rounds a period to an even count of samples.
        period = round(RATE / fireworks_pitch)
        period += period % 2
        if not near(heard, RATE / period):
            fail("fireworks: heard at %.1f Hz, not the fireworks' %.1f Hz" % (heard, RATE / period))

    # Effects off: no sound at all.
    loud = loud_windows(runs["fireworks_no_effects"], 0)
    if loud:
        fail("fireworks with effects off: a sound at %.2f s" % (loud[0] / RATE))

    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
