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

# --- palette colour maps and palette textures ---------------------------------------
pcm = "fuzz_palettecolourmap"
pt = "fuzz_palettetexture"
for name, data in [
        ("map32_4x3", mapped(32, 256, 4, 3)),
        ("map24_id", tga(1, 1, 0, 3, 24, 2, 2, 8, 0, bytes(9) + bytes([0, 1, 2, 1]), id_len=7)),
        ("map32_short_map", mapped(32, 5, 3, 3)),
        ("bad_rle", tga(9, 1, 0, 2, 32, 2, 1, 8, 0, bytes(8) + bytes([0x81, 1]))),
        ("bad_first_entry", mapped(32, 4, 2, 2, first=1)),
        ("bad_entry_bits16", mapped(16, 4, 2, 2)),
        ("bad_257_entries", mapped(32, 257, 2, 2)),
        ("bad_no_entries", tga(1, 1, 0, 0, 32, 2, 2, 8, 0, bytes(4))),
        ("bad_zero_width", mapped(32, 4, 0, 2)),
        ("bad_wide", tga(1, 1, 0, 1, 32, 4097, 1, 8, 0, bytes(4) + bytes(4097))),
        ("bad_depth16", tga(1, 1, 0, 1, 32, 2, 2, 16, 0, bytes(4) + bytes(8))),
        ("bad_pixels_short", mapped(32, 4, 3, 3)[:-1]),
        ("bad_map_cut", mapped(32, 256, 2, 2)[:18 + 100]),
        ("bad_header_cut", mapped(32, 4, 2, 2)[:17]),
        ("bad_id_past_end", struct.pack("<BBBHHBHHHHBB", 200, 1, 1, 0, 1, 32, 0, 0, 1, 1, 8, 0) + bytes(4)),
]:
    put(pcm, name, data)
    for mode in range(3):
        put(pt, "mode%d_%s" % (mode, name), bytes([mode]) + data)

# --- section 24: the palette set's wanted column --------------------------------------
s24 = "fuzz_section24"
put(s24, "absent", b"")
put(s24, "column_0", struct.pack("<I", 0))
put(s24, "column_6", struct.pack("<I", 6))
put(s24, "undetermined", struct.pack("<I", 0xFFFFFFFF))
put(s24, "bad_column_7", struct.pack("<I", 7))
put(s24, "bad_minus_2", struct.pack("<I", 0xFFFFFFFE))
put(s24, "bad_three_bytes", bytes([1, 0, 0]))
put(s24, "bad_five_bytes", bytes([1, 0, 0, 0, 0]))
# --- the points schedule, station and timetable sections ---
sec = "fuzz_section14_16"
STATIONS = 54000
POINTS = 5408000


def scaled(offset, size, bits):
    # The patch offset the target scales to `offset`.
    top = (1 << bits) - 1
    for raw in range(offset * top // (size - 4), top + 1):
        if raw * (size - 4) // top == offset:
            return raw
    raise ValueError(offset)


def station_patch(offset, value):
    return struct.pack("<H", scaled(offset, STATIONS, 16)) + struct.pack("<i", value)


def points_patch(offset, value):
    raw = scaled(offset, POINTS, 24)
    return bytes([raw & 255, (raw >> 8) & 255, raw >> 16]) + struct.pack("<I", value)


put(sec, "raw_empty", b"\x00")
put(sec, "raw_short", b"\x00" + b"station")
put(sec, "stations_as_written", b"\x01")
# Record 10 in use with a good anchor, lines and platform.
good10 = b"".join(station_patch(10 * 540 + o, v) for o, v in [(4, 2), (12, 40), (16, 50), (20, 3), (360, 7), (8, 1)])
put(sec, "stations_one_more", b"\x01" + good10)
put(sec, "stations_anchor_off_the_map", b"\x01" + good10 + station_patch(10 * 540 + 12, 256))
put(sec, "stations_level_past", b"\x01" + good10 + station_patch(10 * 540 + 20, 16))
put(sec, "stations_six_lines", b"\x01" + station_patch(4, 6))
put(sec, "stations_platform_of_six", b"\x01" + station_patch(360, 6))
put(sec, "stations_name_unterminated", b"\x01" + b"".join(station_patch(28 + 4 * i, 0x00410041) for i in range(64)))
old = bytearray(412)
old[0:28] = struct.pack("<7i", 1, 3, 1, 12, 34, 2, 0)
old[28:31] = b"\x89\x77A"  # a Shift-JIS name
old[156 + 76:156 + 80] = struct.pack("<i", 5)
put(sec, "old_format_all_in_use", b"\x02" + bytes(old))
bad_old = bytearray(old)
bad_old[4:8] = struct.pack("<i", 9)
put(sec, "old_format_nine_lines", b"\x02" + bytes(bad_old))
put(sec, "old_format_name_fills_its_field", b"\x02" + bytes(old[:28]) + b"B" * 128 + bytes(old[156:]))
put(sec, "points_as_written", b"\x03")
good5 = b"".join(points_patch(5 * 10816 + o, v) for o, v in [(4, 7), (8, 9), (12, 2), (0, 64 << 16 | 1)])
put(sec, "points_one_more", b"\x03" + good5)
put(sec, "points_minutes_set", b"\x03" + good5 + points_patch(5 * 10816 + 16 + 180 * 3, 0xFFFFFFFF))
put(sec, "points_straight_piece", b"\x03" + points_patch(0, 32 << 16 | 1))
put(sec, "points_cell_off_the_map", b"\x03" + points_patch(4, 300))
put(sec, "points_level_below", b"\x03" + points_patch(10816 + 12, 0xFFFFFFFF))
# --- models ------------------------------------------------------------------
# The model files are text; a container of them with only an escape, 0 and
# the bytes themselves is valid without the recipe table (the fuzzer finds
# the recipe blocks by itself).
IDENTITY = ("FrameTransformMatrix {\n 1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,"
            "0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000;;\n}\n")
QUAD = ("xof 0303txt 0032\nFrame Root {\n" + IDENTITY +
        "Mesh Quad {\n4;\n0.0;0.0;1.0;,\n1.0;0.0;2.0;,\n1.0;1.0;3.0;,\n0.0;1.0;4.0;;\n2;\n3;0,1,2;,\n3;0,2,3;;\n"
        "MeshNormals {\n1;\n0.0;0.0;-1.0;;\n2;\n3;0,0,0;,\n3;0,0,0;;\n}\n"
        "MeshTextureCoords {\n4;\n0.0;0.0;,\n1.0;0.0;,\n1.0;1.0;,\n0.0;1.0;;\n}\n"
        "MeshMaterialList {\n2;\n2;\n0,\n1;;\n"
        "Material Red {\n1.0;0.0;0.0;1.0;;\n5.0;\n0.1;0.2;0.3;;\n0.0;0.0;0.0;;\nTextureFilename { \"red.tga\"; }\n}\n"
        "Material Blue {\n0.0;0.0;1.0;1.0;;\n0.0;\n0.0;0.0;0.0;;\n0.0;0.0;0.0;;\n}\n}\n}\n}\n")
POLYGON = ("xof 0303txt 0032\nMesh Square {\n5;\n-1.0;-1.0;0.0;,\n-1.0;1.0;0.0;,\n1.0;1.0;0.0;,\n1.0;-1.0;0.0;,\n"
           "0.0;0.0;5.0;;\n2;\n4;0,1,2,3;,\n3;0,2,4;;\n}\n")


def weights(bone, indices, values):
    return ("SkinWeights {\n\"%s\";\n%d;\n%s;\n%s;\n1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;\n}\n"
            % (bone, len(indices), ",".join(map(str, indices)), ",".join("%.2f" % v for v in values)))


SKINNED = ("xof 0303txt 0032\nFrame Root {\n" + IDENTITY +
           "".join("Frame %s {\n%s}\n" % (b, IDENTITY) for b in "ABC") +
           "Mesh Body {\n9;\n" + ",\n".join("%d.0;%d.0;0.0;" % (x, y) for x, y in
                                          [(0, 0), (1, 0), (0, 1), (2, 0), (3, 0), (2, 1), (4, 0), (5, 0), (4, 1)]) +
           ";\n3;\n3;0,2,1;,\n3;3,5,4;,\n3;6,8,7;;\n"
           "MeshMaterialList {\n1;\n3;\n0,\n0,\n0;;\nMaterial {\n0.5;0.5;0.5;1.0;;\n0.0;\n0.0;0.0;0.0;;\n0.0;0.0;0.0;;\n}\n}\n"
           "XSkinMeshHeader {\n3;\n3;\n3;\n}\n" +
           weights("A", [0, 1, 2, 3], [1, 1, 1, 1]) + weights("B", [4, 6, 8], [1, 1, 0.5]) +
           weights("C", [5, 7, 8], [1, 1, 0.5]) +
           "}\n}\nAnimTicksPerSecond {\n4800;\n}\nAnimationSet Walk {\nAnimation {\n{A}\n"
           "AnimationKey {\n0;\n2;\n0;4;1.0,0.0,0.0,0.0;;,\n4800;4;0.707107,0.0,0.0,0.707107;;;\n}\n"
           "AnimationKey {\n2;\n2;\n0;3;0.0,0.0,0.0;;,\n4800;3;2.0,4.0,6.0;;;\n}\n}\n}\n")


def raw_container(payload, model_len=None):
    model_len = len(payload) if model_len is None else model_len
    return b".TKX" + struct.pack("<II", len(payload), model_len) + bytes([200, 0]) + payload


for target in ("fuzz_meshfile", "fuzz_meshhierarchy"):
    put(target, "quad.x", QUAD.encode())
    put(target, "polygon.x", POLYGON.encode())
    put(target, "skinned.x", SKINNED.encode())
    put(target, "skinned_in_container", raw_container(SKINNED.encode()))
    put(target, "bad_truncated.x", SKINNED.encode()[:400])
    put(target, "bad_container", b".TKX" + struct.pack("<II", 8, 8) + bytes([31]) + bytes(8))

mc = "fuzz_modelcontainer"
put(mc, "raw_tail", raw_container(b"xof 0303txt 0032\n"))
put(mc, "shorter_model", raw_container(b"abcdef", 3))
put(mc, "escape_then_selector", b".TKX" + struct.pack("<II", 16, 16) + bytes([130, 1, 40]) + bytes(range(16)) +
    bytes([200, 0]) + bytes(16))
put(mc, "plain_blocks", b".TKX" + struct.pack("<II", 16, 16) + bytes([32]) + bytes(range(20)) + bytes([90]) +
    bytes(range(20)))
put(mc, "bad_selector", b".TKX" + struct.pack("<II", 4, 4) + bytes([31, 0, 0, 0, 0]))
put(mc, "bad_escape", b".TKX" + struct.pack("<II", 4, 4) + bytes([130, 2, 0, 0, 0]))
put(mc, "bad_lengths", b".TKX" + struct.pack("<II", 99, 100) + bytes(4))
put(mc, "bad_short", b".TKX" + bytes(4))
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

# --- WAVE images and WAVE files ----------------------------------------------------


def wave_chunk(cid, body, declared=None):
    length = len(body) if declared is None else declared
    return cid + struct.pack("<I", length) + body + (b"\x00" if len(body) % 2 else b"")


def wave_fmt(tag=1, channels=1, rate=22050, bits=16, align=None, extra=None):
    align = channels * (bits // 8) if align is None else align
    body = struct.pack("<HHIIHH", tag, channels, rate, rate * align, align, bits)
    if extra is not None:
        body += struct.pack("<H", len(extra)) + extra
    return wave_chunk(b"fmt ", body)


def wave(*chunks):
    inner = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(inner)) + inner


wave_samples = bytes(range(64))
for target in ("fuzz_waveimage", "fuzz_wavefile"):
    put(target, "pcm16_mono", wave(wave_fmt(), wave_chunk(b"data", wave_samples)))
    put(target, "pcm8_stereo", wave(wave_fmt(channels=2, bits=8), wave_chunk(b"data", wave_samples)))
    put(target, "odd_list", wave(wave_fmt(), wave_chunk(b"LIST", b"abc"), wave_chunk(b"data", wave_samples[:9])))
    put(target, "adpcm_extra", wave(wave_fmt(tag=2, extra=b"\x01\x02\x03\x04"), wave_chunk(b"data", wave_samples)))
    put(target, "extra_past_body", wave(wave_chunk(b"fmt ", wave_fmt(tag=2)[8:] + b"\x40\x00"),
                                        wave_chunk(b"data", wave_samples)))
    put(target, "data_cut", wave(wave_fmt(), wave_chunk(b"data", wave_samples))[:-20])
    put(target, "data_claims_more", wave(wave_fmt(), wave_chunk(b"data", wave_samples, declared=0xFFFFFFFF)))
    put(target, "empty_data", wave(wave_fmt(), wave_chunk(b"data", b"")))
    put(target, "bad_data_first", wave(wave_chunk(b"data", wave_samples), wave_fmt()))
    put(target, "bad_short_fmt", wave(wave_chunk(b"fmt ", wave_fmt()[8:22]), wave_chunk(b"data", wave_samples)))
    put(target, "bad_zero_align", wave(wave_fmt(align=0), wave_chunk(b"data", wave_samples)))
    put(target, "bad_zero_rate", wave(wave_fmt(rate=0), wave_chunk(b"data", wave_samples)))
    put(target, "bad_zero_channels", wave(wave_fmt(channels=0), wave_chunk(b"data", wave_samples)))
    put(target, "bad_huge_chunk", wave(wave_fmt(), wave_chunk(b"LIST", b"ab", declared=0xFFFFFFF0),
                                       wave_chunk(b"data", wave_samples)))
    put(target, "bad_no_data", wave(wave_fmt()))
    put(target, "bad_not_riff", b"RIFX" + wave(wave_fmt(), wave_chunk(b"data", wave_samples))[4:])
    put(target, "bad_header_only", wave()[:12])
