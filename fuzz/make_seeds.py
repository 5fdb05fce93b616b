#!/usr/bin/env python3
"""Writes the seed corpora of the font image, option file, image palette,
texture loader and new-game list targets: one valid input of each kind and
one input for each refusal of the reader."""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(bytes(data))


def tga(image_type, map_type, map_first, map_len, entry_bits, w, h, depth, desc, body, id_len=0):
    return (struct.pack("<BBBHHBHHHHBB", id_len, map_type, image_type, map_first, map_len, entry_bits, 0, 0, w, h,
                        depth, desc) + bytes(id_len) + bytes(body))


def mapped(entry_bits, entries, w, h, desc=0, first=0):
    size = (entry_bits + 7) // 8
    cmap = b"".join(struct.pack("<I", 0xFF000000 | (i * 0x010203))[:size] for i in range(entries))
    pixels = bytes((i * 7) % (entries + 2) for i in range(w * h))
    return tga(1, 1, first, entries, entry_bits, w, h, 8, desc, cmap + pixels)


# --- font image -------------------------------------------------------------
font = "fuzz_fontimage"
put(font, "map24_16x16", mapped(24, 16, 16, 16))
put(font, "map32_topdown", mapped(32, 4, 8, 4, desc=0x20))
put(font, "map16_first2", mapped(16, 3, 4, 4, first=2))
put(font, "bad_short_header", mapped(24, 4, 4, 4)[:17])
put(font, "bad_true_colour", tga(2, 0, 0, 0, 0, 2, 2, 32, 0, bytes(16)))
put(font, "bad_depth16", tga(1, 1, 0, 1, 24, 2, 2, 16, 0, bytes(3 + 8)))
put(font, "bad_entry_bits", tga(1, 1, 0, 1, 8, 2, 2, 8, 0, bytes(1 + 4)))
put(font, "bad_zero_side", tga(1, 1, 0, 1, 24, 0, 2, 8, 0, bytes(3)))
put(font, "bad_id_past_end", tga(1, 1, 0, 0, 24, 1, 1, 8, 0, b"", id_len=0)[:18] [:0] +
    struct.pack("<BBBHHBHHHHBB", 200, 1, 1, 0, 0, 24, 0, 0, 1, 1, 8, 0) + bytes(4))
put(font, "bad_map_past_end", mapped(24, 16, 2, 2)[:18 + 20])
put(font, "bad_pixels_past_end", mapped(24, 2, 8, 8)[:-1])

# --- option file --------------------------------------------------------------
opt = "fuzz_optionfile"
records = b"".join(struct.pack("<7i", i % 2, 0, i % 3, -1, i, 0, i + 1) for i in range(100))
put(opt, "valid", b"\x00" + struct.pack("<I", 42) + records)
put(opt, "bad_version", b"\x00" + struct.pack("<I", 41) + records)
put(opt, "bad_short", b"\x00" + struct.pack("<I", 42) + records[:-1])
put(opt, "bad_long", b"\x00" + struct.pack("<I", 42) + records + b"\x00")
put(opt, "bad_empty", b"\x00")
put(opt, "pattern", b"\x01" + struct.pack("<7i", 1, 9, 0, 9, 2, 9, 3))

# --- image palette -------------------------------------------------------------
pal = "fuzz_landpalette"
put(pal, "mapped_tga", mapped(24, 8, 4, 4))
put(pal, "true_colour_tga", tga(2, 0, 0, 0, 0, 2, 2, 24, 0x20, bytes(range(12))))
put(pal, "bad_truncated", mapped(24, 8, 4, 4)[:30])
put(pal, "bad_empty", b"")

# --- texture loader ------------------------------------------------------------
tex = "fuzz_textureloader"
#   mode, image w, image h, texture w, texture h, mips, format, colour key
put(tex, "tga_3x5_auto", bytes([0, 2, 4, 0, 0, 0, 1, 0]) + bytes(range(60)))
put(tex, "tga_grow_r5g6b5", bytes([0, 1, 1, 40, 9, 3, 3, 0]) + bytes([1, 2, 3, 255, 9, 8, 7, 6]))
put(tex, "tga_shrink_dxt5", bytes([0, 31, 20, 8, 4, 0, 8, 1]) + bytes(range(256)))
put(tex, "tga_key_a4r4g4b4", bytes([0, 7, 7, 16, 16, 1, 6, 1]) + bytes([5, 5, 5, 5, 1, 2, 3, 4]))
put(tex, "bad_format_p8", bytes([0, 3, 3, 0, 0, 0, 9, 0]) + bytes(16))
dds_dir = os.path.join(HERE, "corpus", "fuzz_dds")
for name in ("dxt5_3levels.dds", "argb_2levels.dds", "bad_truncated.dds"):
    with open(os.path.join(dds_dir, name), "rb") as f:
        put(tex, "file_" + name, bytes([0x80, 0, 0, 0, 0, 0, 0, 0]) + f.read())

# --- new-game list ---------------------------------------------------------------
ngl = "fuzz_newgamelist"
with open(os.path.join(HERE, "corpus", "fuzz_saveinfo", "wide_record"), "rb") as f:
    record = bytearray(f.read())
new_game = bytearray(record)
new_game[40:44] = struct.pack("<I", 1)  # the record's new-game flag
saved_game = bytes(record)              # flag 0: a saved game, not offered
bad_magic = bytearray(new_game)
bad_magic[0] = ord("X")
sep = b"FILE"
# The page size is the input's length modulo 4; pad to choose it.
def seed(name, files, page):
    data = sep.join(files)
    while len(data) % 4 != page:
        data += b"\x00"
    put(ngl, name, data)
seed("two_new_one_saved", [b"\x01" + new_game, b"\x01" + saved_game, b"\x01" + new_game], 2)
seed("text_file_not_listed", [b"\x03" + new_game, b"\x01" + new_game], 1)
seed("bad_magic_and_raw", [b"\x01" + bytes(bad_magic), b"\x00" + b"KVD garbage"], 3)
seed("page_zero", [b"\x01" + new_game], 0)
seed("empty_files", [b"", b"\x00"], 1)

# --- vehicle catalogue and user vehicle files -------------------------------------
cat = "fuzz_vehiclecatalogue"


def wide(text, units):
    data = text.encode("utf-16-le")[:2 * (units - 1)]
    return data + bytes(2 * units - len(data))


def ansi(text, size):
    data = text.encode("cp932")[:size - 1]
    return data + bytes(size - len(data))


def catalogue_record(kind=0, min_f=1, default_f=2, max_f=3, parts=1, folder="Veh", model="car", turned=0, car_part=0):
    ints = struct.pack("<5i", 1, 0, kind, 2, 3) + struct.pack("<4i", 0, 0, 0, 0)
    ints += struct.pack("<5i", min_f, max_f, default_f, 120, 150)
    ints += struct.pack("<7i", *[100 + c for c in range(7)])
    ints += struct.pack("<7i", *[101] * 7)
    ints += struct.pack("<7i", *[1000 * (c + 1) for c in range(7)])
    texts = wide("Test", 32) + wide("Second", 32) + bytes(128) + wide("About", 416) + bytes(832) + wide(folder, 24)
    formations = b"".join(bytes([car_part] * 7) + bytes(7) for _ in range(7))
    entry = bytes([turned, 0]) + wide(model, 24) + wide("", 24) + wide("", 26)
    entries = entry + bytes(150 * 31)
    return ints + texts + struct.pack("<i", parts) + formations + entries + bytes(2)


def ansi_catalogue_record(name="Test", folder="Veh"):
    ints = struct.pack("<35i", *([1, 0, 6, 0, 0, 0, 0, 0, 0, 1, 4, 2, 300, 200] + [50] * 21))
    texts = ansi(name, 32) + ansi("", 32) * 3 + ansi("About", 416) + bytes(416) + ansi(folder, 24)
    formations = bytes(98)
    entry = bytes([0]) + ansi("m", 24) + ansi("", 24) + ansi("c" * 26, 27)
    return ints + texts + struct.pack("<i", 1) + formations + entry * 32 + bytes(2)


def catalogue(records, fmt=1, count=None):
    n = len(records) if count is None else count
    return b"TRDT" + struct.pack("<II", fmt, n) + b"".join(records)


assert len(catalogue_record()) == 7012 and len(ansi_catalogue_record()) == 3660
put(cat, "two_records", catalogue([catalogue_record(), catalogue_record(kind=7, max_f=7, default_f=7)]))
put(cat, "ansi_record", catalogue([ansi_catalogue_record("\u7279\u6025")], fmt=0))
put(cat, "refused_formation", catalogue([catalogue_record(min_f=3, default_f=2)]))
put(cat, "refused_folder", catalogue([catalogue_record(folder="..")]))
put(cat, "refused_model", catalogue([catalogue_record(model="..\\x")]))
put(cat, "refused_car_part", catalogue([catalogue_record(car_part=96)]))
put(cat, "refused_turned_part", catalogue([catalogue_record(turned=200)]))
put(cat, "refused_part_count", catalogue([catalogue_record(parts=33)]))
put(cat, "bad_magic", b"TRDX" + catalogue([catalogue_record()])[4:])
put(cat, "bad_short_header", b"TRDT\x01\x00")
put(cat, "bad_short_records", catalogue([catalogue_record()])[:-1])
put(cat, "bad_huge_count", catalogue([catalogue_record()], count=0xFFFFFFFF))

usr = "fuzz_uservehicle"


def user_record(vid=1001, folder="Fz", parts=1, max_f=2, speed_class=42):
    head = struct.pack("<16i", 1, vid, 4, 1000, 0, 110, speed_class, 150, 1, max_f, 1, 0, 0, 0, 0, parts)
    block = bytes(16) + struct.pack("<21i", *([5000] * 7 + [140] * 7 + [230] * 7))
    entry = bytes([0, 0]) + wide("car", 24) + wide("", 24) + wide("", 26)
    texts = wide("Mine", 32) + wide("Second", 32) + wide("User", 32) + wide(folder, 32) + wide("About", 416)
    return head + block * 7 + entry + bytes(150 * 95) + texts


def ansi_user_record(vid=1002, folder="Fz"):
    head = struct.pack("<16i", 1, vid, 6, 1000, 0, 80, 78, 0, 1, 3, 2, 0, 0, 0, 0, 2)
    block = bytes(16) + struct.pack("<21i", *([4000] * 7 + [0] * 7 + [40] * 7))
    entry = bytes([1]) + ansi("m", 24) + ansi("", 24) + ansi("", 27)
    texts = ansi("Mine", 32) + ansi("", 32) + ansi("User", 32) + ansi(folder, 32) + ansi("About", 416)
    return head + block * 7 + entry * 96 + texts


assert len(user_record()) == 16252 and len(ansi_user_record()) == 8604
put(usr, "wide_record", b"TUDT" + struct.pack("<II", 1, 0) + user_record())
put(usr, "ansi_record", b"TUDT" + struct.pack("<II", 0, 0) + ansi_user_record())
put(usr, "taken_beyond_range", b"TUDT" + struct.pack("<II", 1, 0) + user_record(vid=10000))
put(usr, "refused_parts", b"TUDT" + struct.pack("<II", 1, 0) + user_record(parts=97))
put(usr, "refused_formation", b"TUDT" + struct.pack("<II", 1, 0) + user_record(max_f=8))
put(usr, "bad_short", (b"TUDT" + struct.pack("<II", 1, 0) + user_record())[:-1])
put(usr, "bad_magic", b"TRDT" + struct.pack("<II", 1, 0) + user_record())
put(usr, "bad_header_only", b"TUDT" + struct.pack("<II", 1, 0))
