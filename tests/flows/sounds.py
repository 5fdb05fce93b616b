"""Reads what a flow's run heard for the flows' checkers: the WAV file that
--audio-wav wrote, the frames of a script's marked lines, and the samples of
a built-in sound from the install tree's wave bank "Data/Sound.Dat" (a block
data file whose entry of a built-in sound, numbered by its wave id, is the
sound's whole WAVE file). The sound tests' own measures (tests/sound) read
the same 16-bit mono WAV."""
import os
import re
import struct
import sys

from savedgame import read_section, section_count

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sound"))
# The sound tests' own reader and measures, and their reference data.
from SoundMoments import RATE, SCALE, generator, read_generators, read_wav, tone  # noqa: E402,F401

BANK = "Data/Sound.Dat"
# The bank's entries hold the built-in sounds 0 to 172 by their wave ids.
LAST_BANK_WAVE = 172
PCM = 1
BITS = 16
CHANNELS = 1


def riff_samples(data, name):
    """The 16-bit mono samples of a RIFF WAVE image at the mixer's rate; every
    chunk length is checked against the image."""
    if len(data) < 12 or data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(name + " is not a WAVE image")
    at, fmt = 12, None
    while at + 8 <= len(data):
        cid = data[at:at + 4]
        length = struct.unpack_from("<I", data, at + 4)[0]
        body = at + 8
        if body + length > len(data):
            raise ValueError(name + ": chunk %r runs past the image" % cid)
        if cid == b"fmt " and length >= 16:
            fmt = struct.unpack_from("<HHIIHH", data, body)
        elif cid == b"data":
            if fmt is None:
                raise ValueError(name + ": data before its format")
            tag, channels, rate, _, _, bits = fmt
            if (tag, channels, rate, bits) != (PCM, CHANNELS, RATE, BITS):
                raise ValueError(name + ": format %s, not 16-bit mono at %d Hz" % (fmt, RATE))
            return struct.unpack_from("<%dh" % (length // 2), data, body)
        at = body + length + (length & 1)
    raise ValueError(name + ": no data chunk")


def bank_wave(game_folder, wave_id):
    """The samples of a built-in sound as the install tree's wave bank holds
    them."""
    path = os.path.join(game_folder, BANK)
    if not 0 <= wave_id <= LAST_BANK_WAVE or wave_id >= section_count(path):
        raise ValueError("%s holds no wave %d" % (path, wave_id))
    return riff_samples(read_section(path, wave_id), "%s wave %d" % (path, wave_id))


def run_switch(flow_path, name):
    """The value of a switch on a flow's "# run:" line, or None."""
    with open(flow_path) as f:
        for line in f:
            if line.startswith("# run:"):
                found = re.search(r"(?:^|\s)%s\s+(\S+)" % re.escape(name), line[len("# run:"):])
                return found.group(1) if found else None
    return None


def script_frames(flow_path, marker="# heard:"):
    """({NAME: frame of the line after "# heard: NAME"}, frames the script
    plays). A line is played in frame 1 + the frames its waits let pass
    before it, as the run's log counts them."""
    marks, frame, pending = {}, 1, []
    with open(flow_path) as f:
        for line in f:
            line = line.strip()
            if line.startswith(marker):
                pending.append(line[len(marker):].strip())
                continue
            if not line or line.startswith("#"):
                continue
            for name in pending:
                marks[name] = frame
            pending = []
            if line.startswith("wait "):
                frame += int(line.split()[1])
    return marks, frame - 1


def gain(samples, start, reference):
    """How much of the reference the samples from start hold: their
    projection on it (1.0: the reference at its own level)."""
    energy = sum(x * x for x in reference)
    if energy == 0 or start < 0 or start + len(reference) > len(samples):
        return 0.0
    return sum(a * b for a, b in zip(samples[start:start + len(reference)], reference)) / energy


def best_gain(samples, first, last, reference):
    """(gain, start) of the start between first and last (both included)
    where the samples hold most of the reference."""
    return max((gain(samples, s, reference), s) for s in range(first, last + 1))
