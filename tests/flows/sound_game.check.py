"""What sound_game.txt's run heard (sound.wav, 16-bit mono): each sound is
found by its own samples from the install tree's wave bank, projected onto
the run's sound at the moments the script put it.

- The build sound of the track tool (wave 8, at the tools' volume 0.8) from
  the click that builds the run: from the sound mixed after the click's
  frame, within a frame and the sound engine's tick.
- The level crossing's bell (the first train loop, wave 75, at its full
  level with the crossing in view): silent before the train is put down,
  ringing from the frame the click puts it down within four pieces of the
  crossing, without a gap, until the train has passed; silent again before
  the play click.
- The play list's first track (wave 159, at its definition's volume 0.95):
  none of its notes before the train comes, its notes from the play click
  on, every 250 ms to the end.
Usage: sound_game.check.py <the run's game folder>"""
import os
import sys

from savedgame import FREE_SLOT, train_slot
from sounds import RATE, SCALE, bank_wave, best_gain, generator, read_generators, read_wav, run_switch, \
    script_frames, tone

HERE = os.path.dirname(os.path.abspath(__file__))
FLOW = os.path.join(HERE, "sound_game.txt")
WAV = "sound.wav"
SAVE = "sound.kvd"
TRAIN_SLOT = 10

FRAME_MS = int(run_switch(FLOW, "--frame-ms"))
FRAME = RATE * FRAME_MS / 1000.0  # samples of sound a frame
# The sound engine takes a new sound up on its tick, every 8 ms of sound; a
# sound asked for in a frame is mixed from the next frame's sound on, so it
# starts within a frame and a tick of its frame's first sample.
TICK_MS = 8
LATENCY = int(FRAME + RATE * TICK_MS / 1000)
# A level is met within this fraction of it.
LEVEL_TOLERANCE = 0.1

BUILD_WAVE = 8
TOOL_VOLUME = 0.8
# The part of a short sound that is projected: its first 2,000 samples.
CLICK_SAMPLES = 2000

CROSSING_WAVE = 75
CROSSING_LEVEL = 1.0
# The bell is a loop of whole periods: its projection is taken over a window
# of four frames at the best of its phases. Heard above HEARD, quiet below
# QUIET (fractions of its level).
BELL_WINDOW_FRAMES = 4
HEARD = 0.5
QUIET = 0.2
# The map takes the click and the fleet puts the train down within the
# frames after the release; the bell rings from there.
PLACING_FRAMES = 3
# The train takes this long at least to pass the crossing from a standstill
# three pieces before it.
PASSING_FRAMES = 60

# The play list's first track; its notes (250 ms each, a major scale over the
# pitch of the tunes' generator row) are found by their tones in windows of
# 100 ms, at the track's definition volume.
MUSIC_TRACK = 159
MUSIC_VOLUME = 0.95
NOTE_SAMPLES = RATE / 4
NOTE_WINDOW = RATE // 10
OWN_NOTES = 8
# The play list starts the track at the click and starts it again on its
# next step, with a cross-fade into itself; the track is heard from 0.6 s
# after the click (from the second start), and no later than this.
MUSIC_RESTART_MS = 750
MUSIC_LATENCY = LATENCY + RATE * MUSIC_RESTART_MS // 1000
GENERATORS = os.path.join(HERE, "..", "..", "data", "sound", "generators.txt")

failures = []


def fail(message):
    failures.append(message)


def period(loop):
    """The shortest period of a loop of whole periods, in samples."""
    for p in range(2, len(loop) // 2):
        if all(loop[i] == loop[i + p] for i in range(0, 4 * p)):
            return p
    return len(loop)


def check_click(samples, frame_start, name, wave, level, game):
    reference = bank_wave(game, wave)[:CLICK_SAMPLES]
    g, start = best_gain(samples, max(0, frame_start - int(FRAME)), frame_start + LATENCY + int(FRAME), reference)
    print("%s: wave %d from sample %d (frame %.2f), level %.2f" % (name, wave, start, start / FRAME, g))
    if abs(g - level) > level * LEVEL_TOLERANCE:
        fail("%s: wave %d heard at level %.2f, not %.2f" % (name, wave, g, level))
    elif not frame_start <= start <= frame_start + LATENCY:
        fail("%s: wave %d starts at sample %d, not within %d samples of the click's frame from %d"
             % (name, wave, start, LATENCY, frame_start))


def bell_level(samples, start, wave):
    """How much of the loop (one period of it, as wave) the window from start
    holds, at the best of its phases: the window is folded onto one period
    and projected."""
    p = len(wave)
    count = int(BELL_WINDOW_FRAMES * FRAME) // p * p
    fold = [0.0] * p
    for i, x in enumerate(samples[start:start + count]):
        fold[i % p] += x
    energy = sum(x * x for x in wave) * (count // p)
    return max(sum(fold[j] * wave[(j + ph) % p] for j in range(p)) for ph in range(p)) / energy


def check_crossing(samples, frame_start, until, game):
    loop = bank_wave(game, CROSSING_WAVE)
    wave = list(loop[:period(loop)])
    # The bell is measured up to the play click (the tune has notes at its
    # pitch).
    frames = int(until / FRAME) - BELL_WINDOW_FRAMES
    levels = [bell_level(samples, int(f * FRAME), wave) for f in range(frames)]
    first_click_frame = int(frame_start / FRAME)
    before = [f for f in range(frames) if f + BELL_WINDOW_FRAMES <= first_click_frame and levels[f] > QUIET]
    if before:
        fail("crossing: the bell heard at frame %d, before the train was put down" % before[0])
    ringing = [f for f in range(frames) if levels[f] >= HEARD * CROSSING_LEVEL]
    if not ringing:
        fail("crossing: the bell not heard")
        return
    last = ringing[-1]
    print("crossing: the bell from the window of frame %d to that of frame %d (levels %.2f to %.2f), the click"
          " in frame %d" % (ringing[0], last, min(levels[ringing[0]:last + 1]), max(levels[ringing[0]:last + 1]),
                            first_click_frame))
    # The first window that holds the bell ends after the click's frame and
    # starts before the frames the train takes to be put down are over.
    if not first_click_frame < ringing[0] + BELL_WINDOW_FRAMES or ringing[0] > first_click_frame + PLACING_FRAMES + 1:
        fail("crossing: the bell rings from the window of frame %d, not within %d frames of the click in frame %d"
             % (ringing[0], PLACING_FRAMES, first_click_frame))
    gaps = [f for f in range(ringing[0], last + 1) if levels[f] < HEARD * CROSSING_LEVEL]
    if gaps:
        fail("crossing: the bell falls silent at frame %d while the train passes" % gaps[0])
    mean = sum(levels[ringing[0]:last + 1]) / (last + 1 - ringing[0])
    if abs(mean - CROSSING_LEVEL) > CROSSING_LEVEL * LEVEL_TOLERANCE:
        fail("crossing: the bell at level %.2f on average, not %.2f" % (mean, CROSSING_LEVEL))
    if last - ringing[0] < PASSING_FRAMES:
        fail("crossing: the bell rings for %d frames only" % (last - ringing[0]))
    if last >= frames - 1 or any(levels[f] > QUIET for f in range(last + BELL_WINDOW_FRAMES + 1, frames)):
        fail("crossing: the bell does not fall silent before the play click (window %d of %d)"
             % (last, frames))


def strongest_note(samples, start, notes):
    return max(tone(samples, start, NOTE_WINDOW, n) for n in notes)


def check_music(samples, frame_start, quiet_until, opening, game):
    rows = read_generators(GENERATORS)
    _, pitch, _ = generator(rows, MUSIC_TRACK)
    notes = [pitch * 2 ** (step / 12) for step in SCALE]
    # The track's own level: its notes as the wave bank holds them.
    track = bank_wave(game, MUSIC_TRACK)
    own = sorted(strongest_note(track, int(k * NOTE_SAMPLES), notes) for k in range(OWN_NOTES))[OWN_NOTES // 2]
    level = own * MUSIC_VOLUME
    windows = range(int(opening * FRAME) + NOTE_WINDOW, len(samples) - NOTE_WINDOW, NOTE_WINDOW)
    # Before the train comes (the bell rings at the tune's pitch) nothing of
    # the tune is heard.
    before = [w for w in windows
              if w + NOTE_WINDOW <= quiet_until and strongest_note(samples, w, notes) > QUIET * level]
    if before:
        fail("music: a note of the tune heard at frame %.1f, before the play click" % (before[0] / FRAME))
    onset = None
    for f in range(int(frame_start / FRAME) - 1, int(len(samples) / FRAME) - 8):
        if strongest_note(samples, int(f * FRAME), notes) >= HEARD * level:
            onset = int(f * FRAME)
            break
    if onset is None:
        fail("music: wave %d not heard after the play click" % MUSIC_TRACK)
        return
    print("music: wave %d's notes from sample %d (frame %.2f; the click's frame starts at %d)"
          % (MUSIC_TRACK, onset, onset / FRAME, frame_start))
    if not frame_start - NOTE_WINDOW <= onset <= frame_start + MUSIC_LATENCY:
        fail("music: heard from sample %d, not within %d samples of the click's frame from %d"
             % (onset, MUSIC_LATENCY, frame_start))
    # Each 250 ms from the start on holds a note: the best of three windows
    # in it (a window across a change of notes holds neither whole).
    heard = [(s, max(strongest_note(samples, int(s + k * NOTE_SAMPLES / 3), notes) for k in range(3)))
             for s in range(onset + NOTE_WINDOW, len(samples) - 2 * NOTE_WINDOW - int(NOTE_SAMPLES), int(NOTE_SAMPLES))]
    if not heard:
        fail("music: the run ends before a note of the tune is heard whole")
        return
    print("music: note levels %d to %d (its own %d)" % (min(h[1] for h in heard), max(h[1] for h in heard), level))
    low = [h for h in heard if h[1] < HEARD * level]
    if low:
        fail("music: no note of the tune at frame %.1f (level %d of %d)" % (low[0][0] / FRAME, low[0][1], level))


def main():
    game = sys.argv[1]
    samples = read_wav(os.path.join(game, WAV))
    marks, frames = script_frames(FLOW)
    # The sound of the frames the game plays before the script's first one
    # comes first.
    opening = round(len(samples) / FRAME) - frames
    print("%s: %d samples, %d frames of the script after %d of the opening" % (WAV, len(samples), frames, opening))
    if opening < 0:
        print("%s holds less sound than the script's %d frames" % (WAV, frames))
        return 1

    def frame_start(name):
        # The frame a marked line is played in, numbered from 1, and its
        # first sample.
        return int((opening + marks[name] - 1) * FRAME)

    check_click(samples, frame_start("build"), "build", BUILD_WAVE, TOOL_VOLUME, game)
    check_crossing(samples, frame_start("crossing"), frame_start("music"), game)
    check_music(samples, frame_start("music"), frame_start("crossing"), opening, game)

    type_code, on_track = train_slot(os.path.join(game, SAVE), TRAIN_SLOT)
    if type_code == FREE_SLOT or on_track != 1:
        fail("the bought train is not on the track (type code %d, on the track %d)" % (type_code, on_track))

    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
