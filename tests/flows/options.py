"""What the options flows check: the option file Data/option.dat (a version
word, then seven 32-bit values an option: value, default, committed value,
dependency, level, default level, committed level), the shortcut file
Data/shortcut.dat (a version word, then 90 records of two key combinations
of three 32-bit values: key, left and right modifier) and the capture
settings in Kelvoria.ini; and where the screenshots show what changed."""
import configparser
import struct

from pictures import stack

OPTION_FILE_VERSION = 42
OPTION_FIELDS = 7
OPTION_VALUE, OPTION_LEVEL = 0, 4
SHORTCUT_FILE_VERSION = 6
SHORTCUT_FIELDS = 6
SHORTCUT_RECORDS = 90

# Options by number.
MOVIE_LOW_FRAME_RATE = 33
MOVIE_RGB555 = 34
MOVIE_COMPRESSED = 35
MOVIE_SPACE_CHECK = 36
LANGUAGE = 99
# Languages by the language menu's order; the flow keeps English.
LANGUAGES = ("Japanese", "English (US)", "English", "French", "German", "Spanish", "Italian",
             "Simplified Chinese", "Traditional Chinese")
KEPT_LANGUAGE = 2
# The shortcut changed: the company window's command, from the key 2 to K.
COMPANY_WINDOW_COMMAND = 2
KEY_K = 0x25
# The movie window's options the flow set, as the option file and the
# settings file's "CAPTURE MOVIE" section hold them.
MOVIE_OPTIONS = {MOVIE_LOW_FRAME_RATE: 1, MOVIE_RGB555: 0, MOVIE_COMPRESSED: 0, MOVIE_SPACE_CHECK: 0}
MOVIE_SETTINGS = {"RATE": "1", "COLOR": "0", "COMPRESS": "0", "BUFFER": "0"}

# Crops of the screenshots (x, y, width, height in the client area): the
# main bar's first three captions beside the open system menu and its date
# (which tells the two Englishes apart; the clock's hand beside it moves),
# and the movie window's option rows with their check marks (the pointer
# away from them).
BAR_CAPTIONS = (232, 4, 320, 22)
BAR_DATE = (1100, 4, 112, 22)
MOVIE_OPTION_ROWS = (174, 460, 170, 100)


def language_crop(picture):
    """The main bar's captions over its date."""
    return stack([picture.crop(*BAR_CAPTIONS), picture.crop(*BAR_DATE)])


def read_words(path, version, fields, count=None):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 4 or struct.unpack_from("<I", data)[0] != version:
        raise ValueError(path + ": not of version %d" % version)
    if (len(data) - 4) % (4 * fields) or (count is not None and (len(data) - 4) != 4 * fields * count):
        raise ValueError(path + ": %d bytes" % len(data))
    words = struct.unpack_from("<%di" % ((len(data) - 4) // 4), data, 4)
    return [words[i:i + fields] for i in range(0, len(words), fields)]


def options(folder):
    return read_words(folder + "/Data/option.dat", OPTION_FILE_VERSION, OPTION_FIELDS)


def shortcut(folder, command):
    """The first key combination of a command: (key, left, right modifier)."""
    records = read_words(folder + "/Data/shortcut.dat", SHORTCUT_FILE_VERSION, SHORTCUT_FIELDS, SHORTCUT_RECORDS)
    return tuple(records[command][:3])


def movie_settings(folder):
    settings = configparser.ConfigParser()
    settings.optionxform = str
    settings.read(folder + "/Kelvoria.ini")
    section = settings["CAPTURE MOVIE"] if settings.has_section("CAPTURE MOVIE") else {}
    return {key: section.get(key) for key in MOVIE_SETTINGS}


def saved_as_changed(folder):
    """True when the three files hold what the flow changed; prints them."""
    records = options(folder)
    language = records[LANGUAGE][OPTION_LEVEL]
    movie = {n: records[n][OPTION_VALUE] for n in MOVIE_OPTIONS}
    key = shortcut(folder, COMPANY_WINDOW_COMMAND)
    settings = movie_settings(folder)
    print("option.dat: language %d, movie options %s; shortcut.dat: the company window on %s; "
          "Kelvoria.ini: %s" % (language, movie, key, settings))
    return language == KEPT_LANGUAGE and movie == MOVIE_OPTIONS and key == (KEY_K, 0, 0) and settings == MOVIE_SETTINGS
