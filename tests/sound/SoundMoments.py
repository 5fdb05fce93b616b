"""Measures the sound of the headless runs of SoundMoments.sh: RMS in 10 ms
windows finds when a sound starts and ends, and the period of the start
(autocorrelation) tells which sound it is, by the pitch kvdata's generator
gave that wave (data/sound/generators.txt).

Usage: SoundMoments.py <group> <folder of the runs' WAV files> <generators.txt>
                      <folder of the saved games> <frames of the group's runs...>
  hours    <frames a run>
  weather  <frames of the hours' runs> <frames of the rain's run>
  trains   <frames of the level crossing's runs> <frames of the platform's run>
  ship     <frames of the ship's runs>
  movie    <frames recorded> <frames after the recording>
Each WAV is 16-bit mono at 22,050 Hz: 441 samples a 20 ms frame. A run of
N frames writes the game's N frames after a few frames of its opening. The
train moments come with the frames of their events (counted from the frame
the game is opened, one before its first clock step), found by the saved
games' writer as it played each game on the same fixed frames."""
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
# The rain's loop, heard WEATHER_DELAY_MS after the map shows rain and
# swelling to its full level over WEATHER_SWELL_MS; the school noon's two
# sounds; the evening's.
RAIN = 142
WEATHER_DELAY_MS = 4000
WEATHER_SWELL_MS = 3000
SCHOOL_NOON = (22, 23)
EVENING = 151
# The train loop of the first point (a level crossing under a train); the
# arrival at a ground station; the start and running waves of the first
# column of vehicle sound kind 0. The loop falls to level 0 over a 50 ms
# ramp once its point is gone.
TRAIN_LOOP = 75
GROUND_ARRIVAL = 79
START_WAVE = 25
RUNNING_WAVE = 28
RAMP_MS = 50
TICK_MS = 8
# The container ship's departure horn (point-sound kind 0), one-shot.
SHIP_DEPARTURE = 143
# A recording switches the sound off: every world player stops its sounds
# with their definitions' fade-out, 100 ms at the longest, and a stop is
# heard from the sound engine's next tick, within the frame. So the world
# falls silent within a frame and the fade-out of the recording's first
# frame, and a sound started when the recording ends is heard from the
# frame after.
LONGEST_WORLD_FADE_MS = 100
# The sounds at boarding are told apart by the frequencies of a 0.8 s
# stretch (wide enough to part 70 Hz from 79 Hz), each within this of its
# pitch. Both sounds of boarding last 0.9 s, so the running wave is alone
# from 1.2 s on.
TONE_SAMPLES = 17640
TONE_TOLERANCE = 0.5
RUNNING_ALONE_FRAMES = 60
# The opened game's first frames make a little city noise around the new
# building of the hour sounds' runs (the city loop, far quieter than the
# sounds measured): heard is louder than this.
HEARD = 400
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


def even_period_pitch(pitch):
    """The pitch a looped or noise wave is heard at: the generator rounds a
    period to an even count of samples."""
    period = int(RATE / pitch + 0.5)
    period += period % 2
    return RATE / period


def frame_rms(samples, frame):
    return rms(samples, frame * FRAME, FRAME)


def first_heard_frame(samples, start, level=HEARD):
    for f in range(start, len(samples) // FRAME):
        if frame_rms(samples, f) > level:
            return f
    return None


def check_weather_and_hours(folder, generators, frames, rain_frames):
    """The rain from the first frame on, the school noon on a working day
    and not on a Saturday, the evening at 20:00."""
    runs = {n: read_wav("%s/%s.wav" % (folder, n)) for n in ("rain", "school_noon", "school_saturday", "evening")}
    crossing = len(runs["rain"]) // FRAME - rain_frames

    # Rain: nothing until the delay has run out, then the loop, rising over
    # the swell and heard at its own pitch.
    rain = runs["rain"]
    due = crossing + WEATHER_DELAY_MS // 20
    loud = loud_windows(rain[: (due - 1) * FRAME], 0)
    if loud:
        fail("rain: a sound at %.2f s, before the rain is due at %.2f s" % (loud[0] / RATE, due * FRAME / RATE))
    start = onset(rain)
    if start is None:
        fail("rain: not heard")
    else:
        if not (due - 1) * FRAME <= start < (due + 25) * FRAME:
            fail("rain: heard from frame %.2f, not 4 s after the map showed it in frame %d" % (start / FRAME, crossing))
        swell = WEATHER_SWELL_MS // 20
        levels = [frame_rms(rain, due + swell * k // 4) for k in (1, 2, 3)]
        settled = frame_rms(rain, due + swell + 10)
        if not levels[0] < levels[1] < levels[2] < settled * 1.05:
            fail("rain: does not swell over 3 s (%s, then %d)" % (levels, settled))
        wanted = even_period_pitch(generator(generators, RAIN)[1])
        # A periodic noise repeats at every multiple of its period too: the
        # search starts above the octave below.
        heard = pitch_at(rain, (due + swell + 10) * FRAME, lowest=int(wanted * 0.75))
        if not near(heard, wanted):
            fail("rain: heard at %.1f Hz, not the rain's %.1f Hz" % (heard, wanted))

    # The hours' runs are as long as the others.
    crossing = len(runs["school_noon"]) // FRAME - frames

    # The school noon: one of its two sounds in the frame that reaches 12:00
    # on a Tuesday; nothing above the city's noise on a Saturday.
    noon = runs["school_noon"]
    first = first_heard_frame(noon, 0)
    if first is None:
        fail("school noon: not heard on a working day")
    else:
        if first != crossing:
            fail("school noon: heard from frame %d, not in frame %d of 12:00" % (first, crossing))
        heard = pitch_at(noon, first * FRAME)
        wanted = [even_period_pitch(generator(generators, w)[1]) for w in SCHOOL_NOON]
        if not any(near(heard, w) for w in wanted):
            fail("school noon: heard at %.1f Hz, not at %s" % (heard, ["%.1f" % w for w in wanted]))
        again = first_heard_frame(noon, first + generator(generators, SCHOOL_NOON[1])[2] // FRAME + 2)
        if again is not None:
            fail("school noon: heard again at frame %d" % again)
    saturday = first_heard_frame(runs["school_saturday"], 0)
    if saturday is not None:
        fail("school noon: heard on a Saturday, at frame %d" % saturday)

    # The evening: its sound in the frame that reaches 20:00.
    evening = runs["evening"]
    first = first_heard_frame(evening, 0)
    if first is None:
        fail("evening: not heard")
    else:
        if first != crossing:
            fail("evening: heard from frame %d, not in frame %d of 20:00" % (first, crossing))
        heard = pitch_at(evening, first * FRAME)
        wanted = even_period_pitch(generator(generators, EVENING)[1])
        if not near(heard, wanted):
            fail("evening: heard at %.1f Hz, not the evening's %.1f Hz" % (heard, wanted))


def read_events(folder, name):
    with open("%s/%s.frames" % (folder, name)) as f:
        return [int(line) for line in f if line.strip()]


def first_sample(samples, start=0):
    """The first sample at or after start that is not silence itself."""
    for i in range(start, len(samples)):
        if samples[i] != 0:
            return i
    return None


def tone(samples, start, length, frequency):
    """The amplitude of one frequency over a stretch of samples (Goertzel
    under a Hann window)."""
    w = 2 * math.pi * frequency / RATE
    c = 2 * math.cos(w)
    s1 = s2 = 0.0
    for i in range(length):
        s0 = samples[start + i] * (0.5 - 0.5 * math.cos(2 * math.pi * i / (length - 1))) + c * s1 - s2
        s2, s1 = s1, s0
    return math.sqrt(max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) * 4 / length


def strongest_tone(samples, start, low, high, length=TONE_SAMPLES):
    """The frequency between low and high (Hz, in quarter steps) that the
    stretch holds most of: sounds that play at once are told apart."""
    steps = int((high - low) * 4)
    return max((low + k / 4 for k in range(steps + 1)), key=lambda f: tone(samples, start, length, f))


def check_world(folder, moments, generators, crossing_frames, platform_frames):
    """The level crossing and the platform, each at the frames of its event."""
    runs = {n: read_wav("%s/%s.wav" % (folder, n)) for n in ("crossing", "no_crossing", "platform")}

    # The level crossing: what the run has more than the same train on a line
    # without the crossing is the train loop, from the frame the crossing is
    # occupied until its release, then at level 0 within the ramp.
    occupied, released = read_events(moments, "crossing")
    first = len(runs["crossing"]) // FRAME - crossing_frames - 1
    more = [a - b for a, b in zip(runs["crossing"], runs["no_crossing"])]
    start = first_sample(more)
    begin, end = (first + occupied) * FRAME, (first + released) * FRAME
    if start is None:
        fail("level crossing: the train loop not heard")
    else:
        if not begin <= start < begin + FRAME:
            fail("level crossing: heard from frame %.2f, not in frame %d where the crossing is occupied"
                 % (start / FRAME, first + occupied))
        wanted = even_period_pitch(generator(generators, TRAIN_LOOP)[1])
        heard = pitch_at(more, start + FRAME)
        if not near(heard, wanted):
            fail("level crossing: heard at %.1f Hz, not the train loop's %.1f Hz" % (heard, wanted))
        # The loop is added to the train's own sound, not taken from it.
        if rms(runs["crossing"], begin + FRAME, end - begin - FRAME) <= rms(
                runs["no_crossing"], begin + FRAME, end - begin - FRAME):
            fail("level crossing: the run with the crossing is not the louder one while it is occupied")
        gaps = [i for i in range(begin + FRAME, end - WINDOW, WINDOW) if rms(more, i) <= HEARD]
        if gaps:
            fail("level crossing: the loop falls silent at %.2f s, before the release at %.2f s"
                 % (gaps[0] / RATE, end / RATE))
        # The release's 50 ms ramp starts with the engine's first tick in the
        # frame, 8 ms in, and moves a tick at a time: its level 0 is set by
        # the first tick after its 50 ms.
        loud = loud_windows(more, end + (TICK_MS + RAMP_MS + TICK_MS) * RATE // 1000)
        if loud:
            fail("level crossing: still heard at %.2f s, after the release at %.2f s" % (loud[0] / RATE, end / RATE))

    # The platform: silence while the train stands; in the frame it boards
    # and leaves, the ground station's arrival sound, with the start wave
    # under it; the running wave chained on without a gap, alone once both
    # have ended.
    (boarding,) = read_events(moments, "platform")
    platform = runs["platform"]
    first = len(platform) // FRAME - platform_frames - 1
    begin = (first + boarding) * FRAME
    start = first_sample(platform)
    if start is None:
        fail("platform: nothing heard")
        return
    if not begin <= start < begin + FRAME:
        fail("platform: heard from frame %.2f, not in frame %d where the train boards" % (start / FRAME,
                                                                                        first + boarding))
    arrival = even_period_pitch(generator(generators, GROUND_ARRIVAL)[1])
    starting = even_period_pitch(generator(generators, START_WAVE)[1])
    running = even_period_pitch(generator(generators, RUNNING_WAVE)[1])
    after = begin + FRAME
    heard = strongest_tone(platform, after, arrival - 10, arrival + 10)
    if abs(heard - arrival) > TONE_TOLERANCE:
        fail("platform: the sound at boarding is at %.2f Hz, not the ground station's arrival at %.2f Hz"
             % (heard, arrival))
    heard = strongest_tone(platform, after, starting - 15, running + 15)
    if abs(heard - starting) > TONE_TOLERANCE:
        fail("platform: the train sets out at %.2f Hz, not with its start wave at %.2f Hz" % (heard, starting))
    alone = begin + RUNNING_ALONE_FRAMES * FRAME
    heard = strongest_tone(platform, alone, starting - 15, running + 15)
    if abs(heard - running) > TONE_TOLERANCE:
        fail("platform: the train runs on at %.2f Hz, not with its running wave at %.2f Hz" % (heard, running))
    gaps = [i for i in range(after, alone, WINDOW) if rms(platform, i) <= SILENT]
    if gaps:
        fail("platform: a gap at %.2f s between the start and the running wave" % (gaps[0] / RATE))


def check_ship(folder, moments, generators, ship_frames):
    """The container ship's departure horn from the frame it leaves its berth
    and not before: what its run has more than the same bay without the
    ship."""
    ship, bay = (read_wav("%s/%s.wav" % (folder, n)) for n in ("ship", "no_ship"))
    # The saved game stands one ship step before the ship sails, so the first
    # frame that moves the clock sets it out: the replay's first frame (one
    # 20 ms frame long) as much as the run's first game frame (its clamped
    # 100 ms), the frame the hour moments fall in.
    (sails,) = read_events(moments, "ship")
    if sails != 0:
        fail("ship: the replay set the ship out in frame %d, not in the first frame" % sails)
        return
    first = len(ship) // FRAME - ship_frames
    begin = first * FRAME
    more = [a - b for a, b in zip(ship, bay)]
    start = first_sample(more)
    if start is None:
        fail("ship: the departure horn not heard")
        return
    if not begin <= start < begin + FRAME:
        fail("ship: heard from frame %.2f, not in frame %d where the ship leaves its berth" % (start / FRAME, first))
    _, pitch, length = generator(generators, SHIP_DEPARTURE)
    wanted = even_period_pitch(pitch)
    heard = pitch_at(more, start + FRAME, lowest=int(wanted * 0.75))
    if not near(heard, wanted):
        fail("ship: heard at %.1f Hz, not the departure horn's %.1f Hz" % (heard, wanted))
    # The horn is added to the bay's own sound, not taken from it.
    if rms(ship, begin + FRAME, length - FRAME) <= rms(bay, begin + FRAME, length - FRAME):
        fail("ship: the run with the ship is not the louder one while its horn sounds")


def check_movie(folder, recorded, after):
    """A recording: the world heard before it, silent from within a frame and
    the longest fade-out of its first frame until it ends, heard again from
    the frame after its end; the movie holds one frame a recorded frame."""
    samples = read_wav("%s/movie.wav" % folder)
    # The script waits `recorded` frames from the start's frame on, and
    # `after` frames from the frame that types Esc. The program reads the
    # key before its next frame, so that frame is the first after the end.
    first = len(samples) // FRAME - recorded - after  # the recording's first frame
    end = first + recorded + 1  # the first frame after the recording
    before = [frame_rms(samples, f) for f in range(first - 5, first)]
    if min(before) <= SILENT:
        fail("movie: the world is not heard before the recording (frame RMS %s)" % [int(r) for r in before])
    silent_from = first * FRAME + (FRAME + LONGEST_WORLD_FADE_MS * RATE // 1000)
    loud = [i for i in range(silent_from, end * FRAME - WINDOW, WINDOW // 2) if rms(samples, i) > SILENT]
    if loud:
        fail("movie: heard %.0f ms after the recording's first frame (silent from %.0f ms at the latest)"
             % ((loud[-1] - first * FRAME) * 1000 / RATE, (silent_from - first * FRAME) * 1000 / RATE))
    heard = [i for i in range(first * FRAME, end * FRAME) if abs(samples[i]) > SILENT]
    if heard:
        print("movie: silent %.0f ms after the recording's first frame" % ((heard[-1] - first * FRAME) * 1000 / RATE))
    back = [frame_rms(samples, f) for f in range(end, len(samples) // FRAME)]
    if min(back) <= SILENT:
        fail("movie: the world not heard again after the recording (frame RMS %s)" % [int(r) for r in back])
    with open("%s/movie.avi" % folder, "rb") as f:
        avi = f.read()
    # The main header's total frames (the movie is far below one RIFF form).
    at = avi.find(b"avih")
    total = struct.unpack("<I", avi[at + 24 : at + 28])[0] if at >= 0 else -1
    if total != end - first:
        fail("movie: %d frames in the movie for %d recorded game frames" % (total, end - first))


def check_hours(folder, generators, frames):
    """The month's tune with and without effects and with the play list on;
    the fireworks with and without effects."""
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
        wanted = even_period_pitch(fireworks_pitch)
        if not near(heard, wanted):
            fail("fireworks: heard at %.1f Hz, not the fireworks' %.1f Hz" % (heard, wanted))

    # Effects off: no sound at all.
    loud = loud_windows(runs["fireworks_no_effects"], 0)
    if loud:
        fail("fireworks with effects off: a sound at %.2f s" % (loud[0] / RATE))


def main():
    group, folder, generators, moments = sys.argv[1], sys.argv[2], read_generators(sys.argv[3]), sys.argv[4]
    counts = [int(a) for a in sys.argv[5:]]
    groups = {
        "hours": lambda: check_hours(folder, generators, *counts),
        "weather": lambda: check_weather_and_hours(folder, generators, *counts),
        "trains": lambda: check_world(folder, moments, generators, *counts),
        "ship": lambda: check_ship(folder, moments, generators, *counts),
        "movie": lambda: check_movie(folder, *counts),
    }
    if group not in groups:
        print("no group %s of sound moments" % group)
        return 2
    groups[group]()

    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
