#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets whose inputs are built rather
than kept as files: one valid input of each kind and one input for each
refusal of the reader."""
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
records = b"".join(struct.pack("<7i", i % 2, 0, i % 3, -1, i % 9, 0, i + 1) for i in range(100))
put(opt, "valid", b"\x00" + struct.pack("<I", 42) + records)
put(opt, "bad_language", b"\x00" + struct.pack("<I", 42) + records[:-28] + struct.pack("<7i", 0, 0, 0, 0, 9, 0, 0))
put(opt, "bad_version", b"\x00" + struct.pack("<I", 41) + records)
put(opt, "bad_short", b"\x00" + struct.pack("<I", 42) + records[:-1])
put(opt, "bad_long", b"\x00" + struct.pack("<I", 42) + records + b"\x00")
put(opt, "bad_empty", b"\x00")
put(opt, "pattern", b"\x01" + struct.pack("<7i", 1, 9, 0, 9, 2, 9, 3))

# --- shortcut file ------------------------------------------------------------
sc = "fuzz_shortcutfile"
bindings = b"".join(struct.pack("<6i", 2 + i % 10, 42 if i % 3 == 0 else 0, 54 if i % 3 == 0 else 0,
                                  0x1E if i % 7 == 0 else 0, 0, 0) for i in range(90))
put(sc, "valid", b"\x00" + struct.pack("<I", 6) + bindings)
put(sc, "short_whole_records", b"\x00" + struct.pack("<I", 6) + bindings[:24 * 5])
put(sc, "short_part_record", b"\x00" + struct.pack("<I", 6) + bindings[:24 * 5 + 7])
put(sc, "bad_version", b"\x00" + struct.pack("<I", 5) + bindings)
put(sc, "bad_code", b"\x00" + struct.pack("<I", 6) + bindings[:24] + struct.pack("<6i", 256, 0, 0, 0, 0, 0))
put(sc, "bad_no_version", b"\x00\x06\x00")
put(sc, "pattern", b"\x01" + struct.pack("<6i", 0x1F, 0x2A, 0x36, 0xC8, 0, 0))

# --- guide data -----------------------------------------------------------------
gd = "fuzz_guidedata"
marker = struct.pack("<4iB3x", -5, 7, 300, -400, 1)
put(gd, "one_marker_block137", b"\x00" + struct.pack("<I", 1) + bytes(137 * 96 * 20) + marker)
put(gd, "short", b"\x00" + struct.pack("<I", 1) + marker * 3 + b"\x01\x02")
put(gd, "bad_version", b"\x00" + struct.pack("<I", 2) + marker)
put(gd, "bad_no_version", b"\x00\x01")
put(gd, "pattern", b"\x01" + marker)

# --- item data ------------------------------------------------------------------
it = "fuzz_itemdata"
record = bytes(range(64))
put(it, "short", b"\x00" + struct.pack("<I", 5) + record * 3 + b"\x07")
put(it, "bad_version", b"\x00" + struct.pack("<I", 4) + record)
put(it, "bad_no_version", b"\x00\x05\x00")
put(it, "pattern", b"\x01" + record)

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

# --- section 18: the road traffic -----------------------------------------------------
s18 = "fuzz_section18"
CAR, TRUCK = 16, 16 + 160  # the records of the target's valid section


def road_patch(offset, value):
    return struct.pack("<H", offset) + struct.pack("<i", value)


put(s18, "raw_empty", b"\x00")
put(s18, "raw_short_header", b"\x00" + struct.pack("<3I", 2, 15, 0)[:15])
put(s18, "raw_no_vehicles", b"\x00" + struct.pack("<3I", 2, 16, 0) + bytes([0, 1, 0, 1]))
put(s18, "raw_version_1", b"\x00" + struct.pack("<3I", 1, 16, 0) + bytes(4))
put(s18, "as_written", b"\x01")
for name, offset, value in [
        ("bad_size_word", 4, 17), ("bad_count", 8, 3), ("bad_record_size", CAR, 0xFFFF),
        ("bad_kind", CAR + 4, 2), ("bad_state_0", CAR + 12, 0), ("bad_state_4", CAR + 12, 4),
        ("bad_entry_count", CAR + 92, 3), ("bad_ring_start", CAR + 96, 2),
        ("bad_heading", CAR + 28, 0x01040602), ("bad_turn", CAR + 32, 3), ("bad_length", CAR + 28, 0x01010902),
        ("bad_position", CAR + 28, 0x01010607), ("bad_entry_cell", CAR + 40, 0xFFFF),
        ("bad_truck_mode", TRUCK + 140, 5), ("bad_route_count", TRUCK + 144, 1),
        ("bad_route_index", TRUCK + 148, 99), ("bad_route_point", TRUCK + 160, -1)]:
    put(s18, name, b"\x01" + road_patch(offset, value))
put(s18, "phase_and_wishes", b"\x01" + road_patch(12, 0x00010001) + road_patch(CAR + 128, 2))
put(s18, "truck_roaming", b"\x01" + road_patch(TRUCK + 140, 0))
put(s18, "truck_parked", b"\x01" + road_patch(TRUCK + 140, 4) + road_patch(TRUCK + 152, 1))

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
# --- section 21: the clouds ---------------------------------------------------------
s21 = "fuzz_section21"


def cloud(kind=1, scale=1.4, travelled=0.0, path=2722.4, speed=10.0, start=0, end=48 * 3600000, fade=8 * 3600000,
          accumulated=0, opacity=255):
    return (struct.pack("<8i", kind, 0, 50, 50, 75, 75, 75, -2) +
            struct.pack("<6f", scale, travelled, path, speed, 0.1, -0.3) +
            struct.pack("<4q", start, end, accumulated, fade) + bytes([opacity, 255]) + bytes(6))


def clouds(*records, count=None):
    return struct.pack("<I", len(records) if count is None else count) + b"".join(records)


put(s21, "absent", b"")
put(s21, "empty", clouds())
put(s21, "one_bank", clouds(cloud()))
put(s21, "started_and_fading", clouds(cloud(start=36000000, end=36000000 + 48 * 3600000, opacity=128, accumulated=700)))
put(s21, "three_kinds", clouds(cloud(kind=0), cloud(kind=2, end=-1, fade=0), cloud(kind=1, travelled=2700.0)))
put(s21, "far_times", clouds(cloud(end=0x7FFFFFFFFFFFFFFF, accumulated=0x7FFFFFFFFFFFFFFF, fade=0x7FFFFFFFFFFFFFFF)))
put(s21, "bad_count_high", clouds(cloud(), count=2))
put(s21, "bad_count_low", clouds(cloud(), cloud(), count=1))
put(s21, "bad_short", clouds(cloud())[:-1])
put(s21, "bad_kind_3", clouds(cloud(kind=3)))
put(s21, "bad_kind_negative", clouds(cloud(kind=-1)))
put(s21, "bad_scale", clouds(cloud(scale=0.5)))
put(s21, "bad_speed_nan", clouds(cloud(speed=float("nan"))))
put(s21, "bad_path_infinite", clouds(cloud(path=float("inf"))))
put(s21, "bad_fade_negative", clouds(cloud(fade=-1)))

# --- section 23: the fireworks' launch sites ---------------------------------------
s23 = "fuzz_section23"


def fireworks(sites, next_number=None, selected=0, version=1, size=None, count=None):
    body = b"".join(struct.pack("<hhhhi", x, y, level, reserved, number) for x, y, level, reserved, number in sites)
    return struct.pack("<IIIii", version, 20 + len(body) if size is None else size,
                       len(sites) if count is None else count,
                       len(sites) if next_number is None else next_number, selected) + body


put(s23, "absent", b"")
put(s23, "no_sites", fireworks([]))
put(s23, "two_sites", fireworks([(10, 20, 2, 0, 0), (200, 100, 5, 0, 1)], selected=1))
put(s23, "corners_and_reserved", fireworks([(0, 0, 0, 7, 3), (255, 255, 15, -1, 9)], next_number=10, selected=9))
put(s23, "selection_names_no_site", fireworks([(50, 60, 3, 0, 4)], next_number=5, selected=2))
put(s23, "largest_next_number", fireworks([(50, 60, 3, 0, 0)], next_number=0x7FFFFFFF))
put(s23, "other_version", fireworks([(300, 0, 0, 0, 0)], version=2, size=0))
put(s23, "bad_short_header", fireworks([])[:-1])
put(s23, "bad_size_word", fireworks([(10, 20, 2, 0, 0)], size=20))
put(s23, "bad_count_high", fireworks([(10, 20, 2, 0, 0)], count=2))
put(s23, "bad_count_wraps", fireworks([(10, 20, 2, 0, 0)], count=0x40000001))
put(s23, "bad_x_256", fireworks([(256, 20, 2, 0, 0)]))
put(s23, "bad_y_negative", fireworks([(10, -1, 2, 0, 0)]))
put(s23, "bad_level_16", fireworks([(10, 20, 16, 0, 0)]))

# --- section 4: the weather --------------------------------------------------------
s4 = "fuzz_section4"
WEATHER = 21880
DROPS, SIZES, HISTORY = 72, 72 + 2 * 3600, 21744


def weather(patches=(), size=WEATHER):
    b = bytearray(WEATHER)
    for offset, fmt, value in patches:
        struct.pack_into(fmt, b, offset, value)
    return bytes(b[:size]) + bytes(max(0, size - WEATHER))


def raining(extra=()):
    p = [(4, "<i", 2), (8, "<i", 2), (36, "<f", 15.0), (52, "<i", 4000), (68, "<i", 18)]
    p += [(HISTORY + 4 * h, "<i", 2) for h in range(24)]
    p += [(21728 + 4 * i, "<i", v) for i, v in enumerate((100, 200, 600))]
    for i in range(0, 900, 7):
        p += [(DROPS + 4 * i, "<i", 1), (DROPS + 3600 + 4 * i, "<i", 2 + i % 2), (SIZES + 4 * i, "<i", i % 3)]
        p += [(DROPS + 3 * 3600 + 4 * i, "<f", float(i)), (DROPS + 4 * 3600 + 4 * i, "<f", float(i % 1400) - 500.0)]
        p += [(DROPS + 5 * 3600 + 4 * i, "<f", 255.0)]
    return weather(p + list(extra))


put(s4, "fresh", weather())
put(s4, "raining", raining())
put(s4, "armed_event_with_sound", raining([(21716, "<i", 1), (21720, "<i", 1)]))
put(s4, "transition_without_length", raining([(4, "<i", 3), (48, "<i", 900), (52, "<i", 0)]))
put(s4, "drop_at_nan", raining([(DROPS + 3 * 3600, "<f", float("nan")), (21672, "<f", float("inf"))]))
put(s4, "extreme_times", raining([(24, "<q", -2**63), (21692, "<q", 2**63 - 1), (21708, "<q", -2**63)]))
put(s4, "period_c_zero", raining([(21736, "<i", 0)]))
put(s4, "bad_shown_code_4", weather([(0, "<i", 4)]))
put(s4, "bad_history_code_negative", weather([(HISTORY + 4 * 23, "<i", -1)]))
put(s4, "bad_live_drop_size_3", weather([(DROPS + 4 * 5, "<i", 1), (SIZES + 4 * 5, "<i", 3)]))
put(s4, "bad_one_byte_short", weather(size=WEATHER - 1))
put(s4, "bad_absent", b"")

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
# --- section 22: the development timers ----------------------------------------------
s22 = "fuzz_section22"
TIMERS = 131080


def timers_patch(offset, value, size=TIMERS):
    raw = scaled(offset, size, 24)
    return bytes([raw & 255, (raw >> 8) & 255, raw >> 16]) + struct.pack("<I", value & 0xFFFFFFFF)


put(s22, "absent", b"\x00")
put(s22, "bad_header_only", b"\x00" + struct.pack("<II", 1, TIMERS))
put(s22, "timers", b"\x01")
put(s22, "timer_set", b"\x01" + timers_patch(8 + 2 * 40000, 4800 << 16 | 17))
put(s22, "size_word_ignored", b"\x01" + timers_patch(4, 7))
put(s22, "bad_version_2", b"\x01" + timers_patch(0, 2))
put(s22, "bad_one_byte_short", b"\x02\xff")
put(s22, "bad_one_byte_long", b"\x02\x01")
# --- the construction sites (section 17) and the map-edge lines' bytes ---
cons = "fuzz_section13_17"
SITES = 65548 + 3 * 40  # the target's image: sites (83, 100), (43, 150), (3, 200)


def site_patch(offset, value):
    raw = scaled(offset, SITES, 24)
    return bytes([raw & 255, (raw >> 8) & 255, raw >> 16]) + struct.pack("<i", value)


def link_patch(offset, value):
    return bytes([offset]) + struct.pack("<i", value)


put(cons, "raw_empty", b"\x00")
put(cons, "raw_short", b"\x00" + bytes(range(40)))
put(cons, "sites_as_written", b"\x01")
put(cons, "sites_count_above_records", b"\x01" + site_patch(65544, 4))
put(cons, "sites_x_off_the_map", b"\x01" + site_patch(65548, 256) + site_patch(65548 + 32, 256 | 100 << 16))
put(cons, "sites_level_16", b"\x01" + site_patch(65548 + 36, 16))
put(cons, "sites_job_in_another_column", b"\x01" + site_patch(65548 + 32, 84 | 100 << 16))
put(cons, "sites_column_twice", b"\x01" + site_patch(65588, 83) + site_patch(65592, 100) +
    site_patch(65588 + 32, 83 | 100 << 16))
put(cons, "sites_accumulator", b"\x01" + site_patch(65548 + 24, 0x12345678))
put(cons, "links_as_written", b"\x02")
put(cons, "links_row_255", b"\x02" + link_patch(0, 255))
put(cons, "links_orientation_2", b"\x02" + link_patch(4, 2))
put(cons, "links_progress_129", b"\x02" + link_patch(8, 129))
put(cons, "links_maglev_train_on_high_speed", b"\x02" + link_patch(32, 72))
put(cons, "links_cars_17", b"\x02" + link_patch(48, 17))
put(cons, "links_active_2", b"\x02" + link_patch(16, 2))
put(cons, "links_maglev_track_1", b"\x02" + link_patch(112 + 40, 73) + link_patch(112 + 8, -1))
# --- the train fleet (sections 12 and 13) ---
fleet = "fuzz_section12_13"
FLEET1 = 51720
FLEET2 = 69376
CAR0 = 1320  # slot 0's first car; slot 0 runs three cars on the track


def fleet_patch(size, offset, value):
    raw = scaled(offset, size, 24)
    return bytes([raw & 255, (raw >> 8) & 255, raw >> 16]) + struct.pack("<I", value & 0xFFFFFFFF)


def section12(offset, value):
    return fleet_patch(FLEET1, offset, value)


def section13(offset, value):
    return fleet_patch(FLEET2, offset, value)


put(fleet, "raw_empty", b"\x00")
put(fleet, "raw_short", b"\x00" + bytes(range(64)))
put(fleet, "section12_as_written", b"\x01")
put(fleet, "section12_slot_taken_by_vehicle_0", b"\x01" + section12(4, 0xFFFF0000) + section12(124, 0))
put(fleet, "section12_on_track_2", b"\x01" + section12(60, 0xFF000002) + section12(64, 0))
put(fleet, "section12_eight_cars", b"\x01" + section12(120, 0x00000008))
put(fleet, "section12_lead_car_in_the_middle", b"\x01" + section12(180, 0x00000001))
put(fleet, "section12_step_counter_95_braking", b"\x01" + section12(120, 0x00000043) + section12(300, 95))
put(fleet, "section12_shape_past_the_table", b"\x01" + section12(CAR0 + 24, 243))
put(fleet, "section12_point_past_the_record", b"\x01" + section12(CAR0 + 28, 200))
put(fleet, "section12_direction_0", b"\x01" + section12(CAR0 + 32, 0))
put(fleet, "section12_cell_off_the_map", b"\x01" + section12(CAR0 + 12, 256))
put(fleet, "section12_off_track_car_anywhere", b"\x01" + section12(CAR0 + 7 * 120 + 12, 5000))
put(fleet, "section13_as_written", b"\x02")
put(fleet, "section13_exit_state_past_the_cars", b"\x02" + section13(8564, 7))
put(fleet, "section13_exit_count_32", b"\x02" + section13(8624, 32))
put(fleet, "section13_large_id_another_checksum", b"\x02" + section13(8864 + 8, 1))
put(fleet, "section13_large_id_not_installed", b"\x02" + section13(8744 + 4, 301))
put(fleet, "section13_small_id_edited", b"\x02" + section13(8744, 0x00050005) + section13(8864, 7))
put(fleet, "section13_link_row_255", b"\x02" + section13(7440, 255))
put(fleet, "section13_byte_behind_the_reserved", b"\x02" + section13(13584, 1))
put(fleet, "section13_revenue", b"\x02" + section13(20, 3000000000))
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

# Scenes as the import child hands them back (read without an import).
def scene_text(t):
    b = t.encode()
    return struct.pack("<I", len(b)) + b


def scene_list(items, one):
    return struct.pack("<I", len(items)) + b"".join(one(i) for i in items)


IDENTITY = (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)


def scene_mesh(material, vertices, faces, normals=(), uvs=(), bones=()):
    corners = [c for f in faces for c in f]
    ends, at = [], 0
    for f in faces:
        at += len(f)
        ends.append(at)
    return (struct.pack("<I", material) + scene_list(vertices, lambda v: struct.pack("<3f", *v)) +
            scene_list(normals, lambda v: struct.pack("<3f", *v)) + scene_list(uvs, lambda v: struct.pack("<2f", *v)) +
            scene_list(corners, lambda c: struct.pack("<I", c)) + scene_list(ends, lambda e: struct.pack("<I", e)) +
            scene_list(bones, lambda b: scene_text(b[0]) + struct.pack("<16f", *IDENTITY) +
                       scene_list(b[1], lambda w: struct.pack("<If", *w))))


def scene_node(name, meshes=(), children=(), matrix=IDENTITY):
    return (scene_text(name) + struct.pack("<16f", *matrix) + scene_list(meshes, lambda m: struct.pack("<I", m)) +
            scene_list(children, lambda c: struct.pack("<I", c)))


def scene(materials, meshes, nodes, animations=()):
    material = lambda m: bytes([m[0]]) + struct.pack("<13f", *m[1]) + scene_text(m[2])
    return (struct.pack("<I", 0x534D564B) + scene_list(materials, material) + scene_list(meshes, lambda m: m) +
            scene_list(nodes, lambda n: n) + scene_list(animations, lambda a: a))


def scene_animation(name, ticks, channels):
    keys = lambda fmt: (lambda k: struct.pack(fmt, *k))
    return scene_text(name) + struct.pack("<d", ticks) + scene_list(channels, lambda c: (
        scene_text(c[0]) + scene_list(c[1], keys("<d3f")) + scene_list(c[2], keys("<d3f")) +
        scene_list(c[3], keys("<d4f"))))


RED = (1, 0, 0, 1, 0.2, 0.2, 0.2, 1, 0, 0, 0, 1, 5)
SQUARE = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]
for target in ("fuzz_meshfile", "fuzz_meshhierarchy"):
    put(target, "scene_quad", scene([(1, RED, "red.tga"), (0, RED, "")], [
        scene_mesh(0, SQUARE, [[0, 1, 2, 3]], normals=[(0, 0, 1)] * 4, uvs=[(0, 0), (1, 0), (1, 1), (0, 1)])],
        [scene_node("Root", children=[1]), scene_node("Quad", meshes=[0])]))
    put(target, "scene_skinned", scene([(1, RED, "")], [
        scene_mesh(0, SQUARE, [[0, 1, 2], [0, 2, 3]], bones=[("A", [(0, 1), (1, 1)]), ("B", [(2, 0.5), (3, 1)])])],
        [scene_node("$dummy_root", children=[1, 2]), scene_node("A", meshes=[0], children=[3]), scene_node("B"),
         scene_node("C", matrix=IDENTITY[:12] + (1, 2, 3, 1))],
        [scene_animation("Walk", 4800, [("A", [(0, 1, 1, 1)], [(0, 0, 0, 0), (4800, 2, 4, 6)],
                                         [(0, 1, 0, 0, 0), (4800, 0.707107, 0, 0, 0.707107)])])]))
    put(target, "scene_bad_tree", scene([], [scene_mesh(0, SQUARE, [[0, 1, 2]])],
                                        [scene_node("Root", children=[1]), scene_node("Loop", meshes=[0], children=[1])]))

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

# --- vehicle name files: one language's companies, user companies and train
# types, in the files' own ini rules ('#' starts no comment, quotes are taken
# off, the first section and the first key of a name count).
names = "fuzz_namefile"
put(names, "valid", "[Railroad Company]\r\nSYSTEM=3\r\nUSER=1\r\n#0000=North Line\r\n#0001=\"Quoted, Co\"\r\n"
    "#0002=S\u00fcdbahn\r\n#1000=Own Line\r\n[Train Type]\r\nDATA=2\r\n#0000=Express\r\n#0001=Local\r\n".encode())
put(names, "lower_case_repeated", b"; names\n[railroad company]\nsystem = 2\n#0000 = A\n#0000 = B\n"
    b"[RAILROAD COMPANY]\n#0001=never read\n[train type]\ndata=1\n#0000='q'\n")
put(names, "missing_entries", b"[Railroad Company]\nSYSTEM=4\n#0002=Third\n[Train Type]\nDATA=-3\n")
put(names, "too_many", b"[Railroad Company]\nSYSTEM=99999\nUSER=2147483647\n[Train Type]\nDATA=10001\n")
put(names, "long_name", b"[Train Type]\nDATA=1\n#0000=" + b"N" * 5000 + b"\n")
put(names, "unclosed_section", b"[Railroad Company\nSYSTEM=1\n#0000=x\n[]\n=\n[Train Type]x\nDATA=1\n")
put(names, "bad_bytes", bytes(range(256)))
put(names, "empty", b"")
# --- the land block: a side byte (1 + byte % 24), then a whole block of a
# land of that side: 12-byte cells, then (side + 1)^2 corner heights.
land = "fuzz_section9"
def land_seed(name, side, height_at, lock_at=lambda x, y: 0):
    cells = bytearray(12 * side * side)
    for y in range(side):
        for x in range(side):
            cells[12 * (y * side + x) + 4] = lock_at(x, y)
    heights = bytes(height_at(x, y) for y in range(side + 1) for x in range(side + 1))
    put(land, name, bytes([side - 1]) + bytes(cells) + heights)
land_seed("flat_zero", 24, lambda x, y: 0)
land_seed("flat_sea_surface", 16, lambda x, y: 8)
land_seed("one_cell", 1, lambda x, y: 48 * (x ^ y))
land_seed("height_49", 8, lambda x, y: 49 if (x, y) == (3, 5) else 20)
land_seed("ramp", 12, lambda x, y: min(48, 6 * x))
land_seed("cliffs", 24, lambda x, y: ((y // 5 + x // 3) * 37) % 49)
land_seed("noise", 20, lambda x, y: (x * 7919 + y * 104729 + x * y * 31) % 49)
land_seed("pit_in_plateau", 24, lambda x, y: 0 if (x, y) == (12, 12) else 48)
land_seed("locks_and_steps", 10, lambda x, y: 48 if y > 5 else 0, lambda x, y: (x + y) % 3)

# --- the world grid's sections: a mode byte, then by mode % 16 raw bytes
# (0), patches to one level (1 to 11: 2-byte cell number x, y and 8 cell
# bytes; the level in the grid is mode / 16), the first bytes of a flag grid
# (12 to 14) or patches to the whole section (15: 3-byte record number x, y,
# level and 8 cell bytes; bit 7 erases an accepted grid).
grid = "fuzz_section10_11"
EMPTY_TAIL = [255, 255]
grid_seeds = {
    "bad_category": [(0, 0, 0, [45, 0, 0, 0, 0, 0] + EMPTY_TAIL)],
    "bad_continuation_chain": [(40, 40, 2, [43, 1, 0, 0, 1, 0] + EMPTY_TAIL),
                               (41, 40, 2, [43, 1, 0, 0, 1, 0] + EMPTY_TAIL),
                               (42, 40, 2, [1, 0, 0, 0, 0, 0] + EMPTY_TAIL)],
    "bad_continuation_edge": [(250, 5, 2, [43, 1, 0, 0, 6, 0] + EMPTY_TAIL)],
    "bad_secondary": [(0, 5, 2, [28, 1, 0, 0, 1, 0] + EMPTY_TAIL), (254, 5, 2, [36, 3, 0, 0, 131, 0] + EMPTY_TAIL)],
    "bad_type": [(0, 0, 0, [6, 2, 0, 0, 0, 0] + EMPTY_TAIL)],
    "hotel": [(10, 10, 2, [15, 0, 1, 0, 0, 0] + EMPTY_TAIL), (9, 10, 2, [43, 1, 0, 0, 1, 0] + EMPTY_TAIL),
              (10, 9, 2, [43, 1, 0, 0, 0, 1] + EMPTY_TAIL), (9, 9, 2, [43, 1, 0, 0, 1, 1] + EMPTY_TAIL)],
    "port_parts": [(30, 30, 2, [28, 0, 1, 0, 133, 129] + EMPTY_TAIL), (31, 31, 2, [28, 3, 0, 0, 1, 1] + EMPTY_TAIL),
                   (29, 28, 2, [28, 4, 0, 0, 129, 130] + EMPTY_TAIL)],
    "track": [(20, 20, 2, [6, 53, 1, 3, 1, 0] + EMPTY_TAIL), (21, 20, 2, [6, 32, 0, 0, 0, 0, 33, 40]),
              (22, 20, 2, [9, 0, 0, 0, 0, 0] + EMPTY_TAIL), (10, 10, 2, [15, 0, 1, 0, 0, 0] + EMPTY_TAIL),
              (9, 10, 2, [43, 1, 0, 0, 1, 0] + EMPTY_TAIL), (10, 9, 2, [43, 1, 0, 0, 0, 1] + EMPTY_TAIL),
              (9, 9, 2, [43, 1, 0, 0, 1, 1] + EMPTY_TAIL)],
    "yard": [(5, 5, 3, [40, 0, 0, 2, 0, 0] + EMPTY_TAIL), (4, 5, 3, [40, 0, 0, 0, 1, 0] + EMPTY_TAIL),
             (6, 6, 3, [40, 0, 0, 0, 129, 129] + EMPTY_TAIL)],
}
for name, patches in grid_seeds.items():
    level = patches[0][2]
    put(grid, "level_" + name, bytes([1 + 16 * level]) + b"".join(bytes([x, y] + cell) for x, y, _, cell in patches))
    whole = bytes([0x8F if name == "track" else 15])
    put(grid, "whole_" + name, whole + b"".join(bytes([x, y, lv] + cell) for x, y, lv, cell in patches))
put(grid, "flags_empty", bytes([12]))
put(grid, "flags_pattern", bytes([12]) + bytes((i * 37) % 256 for i in range(700)))
put(grid, "raw_empty", bytes([0]))
put(grid, "raw_short", bytes(range(10)))

# --- the game state's sections: a mode byte (bit 0 ANSI texts, bit 1 the
# older window layout, bits 2 to 4 the section 1 to 8 whose exact size the
# rest is repeated to), then a pattern.
sections = "fuzz_savesections"
pattern = bytes((11 + 37 * i) % 256 for i in range(300))
for section in range(2, 9):
    put(sections, "section%d_pattern" % section, bytes([(section - 1) << 2]) + pattern)
put(sections, "section3_ansi_old_layout", bytes([(2 << 2) | 3]) + pattern)
# --- AVI movies -------------------------------------------------------------------
avi = "fuzz_avisource"
# A 16 x 16 baseline JPEG picture (4:2:0, quality 50), written once by the JPEG
# compressor: the frame of the motion-JPEG seeds.
JPEG_16X16 = bytes.fromhex(
    "ffd8ffe000104a46494600010100000100010000ffdb004300100b0c0e0c0a100e0d0e1211101318281a181616183123251d"
    "283a333d3c3933383740485c4e404457453738506d51575f626768673e4d71797064785c656763ffdb004301111212181518"
    "2f1a1a2f63423842636363636363636363636363636363636363636363636363636363636363636363636363636363636363"
    "6363636363636363ffc00011080010001003012200021101031101ffc4001f00000105010101010101000000000000000001"
    "02030405060708090a0bffc400b5100002010303020403050504040000017d01020300041105122131410613516107227114"
    "328191a1082342b1c11552d1f02433627282090a161718191a25262728292a3435363738393a434445464748494a53545556"
    "5758595a636465666768696a737475767778797a838485868788898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5"
    "b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1f2f3f4f5f6f7f8f9faffc4001f010003"
    "0101010101010101010000000000000102030405060708090a0bffc400b51100020102040403040705040400010277000102"
    "031104052131061241510761711322328108144291a1b1c109233352f0156272d10a162434e125f11718191a262728292a35"
    "363738393a434445464748494a535455565758595a636465666768696a737475767778797a82838485868788898a92939495"
    "969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae2e3e4e5e6e7e8e9ea"
    "f2f3f4f5f6f7f8f9faffda000c03010002110311003f00c64b1f6a9d2c7dab792c7daac258fb52cbf17b153c7799ffd9")


def chunk(tag, data):
    data = bytes(data)
    return tag + struct.pack("<I", len(data)) + data + (b"\x00" if len(data) % 2 else b"")


def riff_list(tag, kind, contents):
    return chunk(tag, kind + contents)


def avi_movie(w, h, bits, compression, frames, scale=1, rate=25, usec=40000, sound_first=False, records=False,
              declared=None):
    length = len(frames) if declared is None else declared
    avih = struct.pack("<10I", usec, 0, 0, 0x10, length, 0, 2 if sound_first else 1, 0, w, abs(h)) + bytes(16)
    bih = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, compression, 0, 0, 0, 0, 0)

    def strl(kind, scale, rate, length, fmt):
        strh = kind + struct.pack("<IIHHIIIIIIIIhhhh", 0, 0, 0, 0, 0, scale, rate, 0, length, 0, 0xFFFFFFFF, 0,
                                  0, 0, 0, 0)
        return riff_list(b"LIST", b"strl", chunk(b"strh", strh) + chunk(b"strf", fmt))

    hdrl = chunk(b"avih", avih)
    if sound_first:
        hdrl += strl(b"auds", 1, 22050, 0, struct.pack("<HHIIHH", 1, 2, 22050, 88200, 4, 16))
    hdrl += strl(b"vids", scale, rate, length, bih)
    tag = b"01dc" if sound_first else b"00dc"
    movi = b""
    for f in frames:
        piece = chunk(tag, f) + (chunk(b"00wb", bytes(8)) if sound_first else b"")
        movi += riff_list(b"LIST", b"rec ", piece) if records else piece
    body = riff_list(b"LIST", b"hdrl", hdrl) + chunk(b"JUNK", bytes(6)) + riff_list(b"LIST", b"movi", movi)
    return b"RIFF" + struct.pack("<I", len(body) + 4) + b"AVI " + body


def raw_frame(w, h, bits, seed):
    stride = (w * bits + 31) // 32 * 4
    return bytes((seed + i) % 251 for i in range(stride * h))


MJPG = 0x47504A4D
put(avi, "rgb24_3x2_padded", avi_movie(3, 2, 24, 0, [raw_frame(3, 2, 24, s) for s in (1, 2)]))
put(avi, "rgb32_topdown", avi_movie(4, -2, 32, 0, [raw_frame(4, 2, 32, 5)]))
put(avi, "rgb32_sound_records", avi_movie(2, 2, 32, 0, [raw_frame(2, 2, 32, s) for s in (1, 2, 3)],
                                          sound_first=True, records=True))
put(avi, "mjpeg_with_empty_frame", avi_movie(16, 16, 24, MJPG, [JPEG_16X16, b"", JPEG_16X16], scale=1001,
                                             rate=30000))
put(avi, "mjpeg_usec_rate", avi_movie(16, 16, 24, MJPG, [JPEG_16X16], rate=0, usec=33367))
put(avi, "mjpeg_scan_cut_short", avi_movie(16, 16, 24, MJPG, [JPEG_16X16[:-20]]))
put(avi, "bad_jpeg_cut", avi_movie(16, 16, 24, MJPG, [JPEG_16X16[:300]]))
put(avi, "bad_short_frame", avi_movie(4, 2, 32, 0, [raw_frame(4, 2, 32, 1)[:-1]]))
put(avi, "bad_too_many_frames", avi_movie(2, 2, 32, 0, [raw_frame(2, 2, 32, 1)], declared=100000))
put(avi, "bad_side", avi_movie(4097, 1, 32, 0, [raw_frame(4097, 1, 32, 1)]))
put(avi, "bad_truncated", avi_movie(2, 2, 32, 0, [raw_frame(2, 2, 32, 1)])[:-3])
put(avi, "bad_codec", avi_movie(2, 2, 16, 0, [bytes(8)]))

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

# --- section 19: the ships ---------------------------------------------------
s19 = "fuzz_section19"


def ship_point(x, y, control=0):
    # A route point at a cell's centre; the view positions are not read back.
    return struct.pack("<3f", 32 * x + 16, 0, -(32 * y + 16)) + bytes(32) + struct.pack("<hhi", x, y, control)


def ship_record(fleet, state, points, segment=0, sub_phase=0, area=0, cell=(10, 10), position=None, blend=0.25):
    if fleet == 0:
        fields = struct.pack("<hhiBBBBhhiii", 60, 60, 0, 1, 1, 0, 0, 4, 0, 60, 0, sub_phase) + bytes(20)
    else:
        fields = bytes(28) + struct.pack("<i", area) + bytes([1] + [0] * 15)
    x, z = position if position else (32 * cell[0] + 16, -(32 * cell[1] + 16))
    body = (struct.pack("<iiiihhi", fleet, state, 3, 0, cell[0], cell[1], 1) + fields +
            struct.pack("<3f", x, 0, z) + struct.pack("<hh", *cell) + bytes(64) + bytes(32) +
            struct.pack("<3f", x + 100, 0, z) + struct.pack("<f", blend) +
            struct.pack("<Ii", len(points), segment) + b"".join(points))
    return struct.pack("<I", 4 + len(body)) + body


def ship_section(records, ports=(), version=7, counter=4):
    body = (struct.pack("<IIiii", len(records), len(ports), counter, len(ports), 0) + bytes(24) +
            b"".join(struct.pack("<hhiBBBB", x, y, i, d, 1, 0, 0) for i, (x, y, d) in enumerate(ports)) +
            b"".join(records))
    return struct.pack("<II", version, 8 + len(body)) + body


leg = [ship_point(10, 10), ship_point(20, 10)]
corner = [ship_point(10, 10), ship_point(19, 10), ship_point(20, 10, 1), ship_point(20, 11), ship_point(20, 20)]
put(s19, "absent", b"")
put(s19, "fresh", ship_section([]))
put(s19, "version6", ship_section([], version=6) + b"\x01\x02")
put(s19, "ports", ship_section([], ports=[(60, 60, 0), (120, 30, 3)]))
put(s19, "container_sailing", ship_section([ship_record(0, 1, leg)], ports=[(60, 60, 0)]))
put(s19, "container_in_a_curve", ship_section([ship_record(0, 1, corner, segment=1, blend=0.5)]))
put(s19, "container_berthing", ship_section([ship_record(0, 5, leg, sub_phase=3)]))
put(s19, "container_planning", ship_section([ship_record(0, 4, [])], ports=[(60, 60, 0)]))
put(s19, "both_fleets", ship_section([ship_record(1, 3, leg, area=5), ship_record(0, 8, [])]))
put(s19, "cruiser_lying_off", ship_section([ship_record(1, 5, [], area=15)]))
put(s19, "bad_fleet_2", ship_section([ship_record(2, 1, leg)]))
put(s19, "bad_fleet_twice", ship_section([ship_record(1, 1, leg), ship_record(1, 1, leg)]))
put(s19, "bad_state_0", ship_section([ship_record(0, 0, leg)]))
put(s19, "bad_cruiser_state_7", ship_section([ship_record(1, 7, leg)]))
put(s19, "bad_sub_phase_4", ship_section([ship_record(0, 5, leg, sub_phase=4)]))
put(s19, "bad_one_point", ship_section([ship_record(0, 1, leg[:1])]))
put(s19, "bad_segment_at_end", ship_section([ship_record(0, 2, leg, segment=1)]))
put(s19, "bad_area_16", ship_section([ship_record(1, 5, [], area=16)]))
put(s19, "bad_cell_off_map", ship_section([ship_record(0, 1, leg, cell=(256, 3))]))
put(s19, "bad_position_nan", ship_section([ship_record(0, 1, leg, position=(float("nan"), -10))]))
put(s19, "bad_position_off_map", ship_section([ship_record(0, 1, leg, position=(40, 5))]))
put(s19, "bad_port_off_map", ship_section([], ports=[(300, 1, 0)]))
put(s19, "bad_port_direction", ship_section([], ports=[(3, 1, 4)]))
put(s19, "bad_record_cut", ship_section([ship_record(0, 1, leg)])[:-3])
put(s19, "bad_size_word", ship_section([ship_record(0, 1, leg)]) + b"\x00")
put(s19, "bad_short_header", ship_section([])[:40])

# --- section 20: the ambient objects --------------------------------------------
s20 = "fuzz_section20"


def ambient_point(x, y, level, curve=0):
    # A path point at a cell's centre; the map-pixel points are not read back.
    return struct.pack("<3f", 32 * x + 16, 32 * level, -(32 * y + 16)) + bytes(32) + struct.pack("<hhhxxi", x, y, level,
                                                                                                   curve)


def ambient_record(kind, state, points, index=0, cell=(10, 10, 12), area=None, position=None, t=0.25):
    area = area if area is not None else bytes(60)
    position = position if position else (32 * cell[0] + 16, 32 * cell[2], -(32 * cell[1] + 16))
    body = (struct.pack("<iiiihhhxxi", kind, state, 3, 0, 0, 0, 0, 0) + area + struct.pack("<3f", *position) +
            struct.pack("<hhhxx", *cell) + bytes(64) + bytes(32) + struct.pack("<3f", position[0] + 60, position[1],
                                                                              position[2]) +
            struct.pack("<fIi", t, len(points), index) + b"".join(points))
    return struct.pack("<I", 4 + len(body)) + body


def jet_area(direction=1, airport_id=0):
    return struct.pack("<hhhxxiBBxxii", 7, 9, 0, airport_id, direction, 0, 0, 0) + struct.pack("<4xff", 1.0, 0.0) + \
        bytes(60 - 36)


def whale_area(region=3):
    return bytes(24) + struct.pack("<i", region) + bytes(16) + bytes([1] + [0] * 15)


def ambient_section(records, airports=(), layout=8, event_day=5, serial=3, next_id=None, chosen=0):
    next_id = len(airports) if next_id is None else next_id
    body = (struct.pack("<IIiiii", len(records), len(airports), serial, next_id, chosen, event_day) +
            struct.pack("<12h", *([0, 8] + [0] * 10)) +
            b"".join(struct.pack("<hhhxxiBBxx", x, y, level, i, d, rest) for i, (x, y, level, d, rest) in
                     enumerate(airports)) + b"".join(records))
    return struct.pack("<II", layout, 8 + len(body)) + body


line = [ambient_point(10, 10, 12), ambient_point(200, 10, 12)]
curve = [ambient_point(10, 10, 12, 1), ambient_point(100, 10, 12, 1), ambient_point(100, 100, 12), ambient_point(200, 100, 12)]
sea = [ambient_point(10, 10, 0), ambient_point(40, 10, 0)]
put(s20, "absent", b"")
put(s20, "empty", ambient_section([]))
put(s20, "other_layout", ambient_section([], layout=7) + b"\x01\x02")
put(s20, "airports", ambient_section([], airports=[(30, 40, 2, 1, 0), (90, 40, 0, 3, 4)]))
put(s20, "gulls_flying", ambient_section([ambient_record(5, 1, line)]))
put(s20, "santa_in_a_curve", ambient_section([ambient_record(2, 1, curve, index=1, cell=(100, 10, 13))]))
put(s20, "whale_waiting", ambient_section([ambient_record(6, 2, sea, cell=(12, 10, 0), area=whale_area())]))
put(s20, "jet_parked", ambient_section([ambient_record(0, 6, line, area=jet_area())], airports=[(7, 9, 0, 1, 0)]))
put(s20, "three_under_way", ambient_section([ambient_record(6, 1, sea, cell=(10, 10, 0), area=whale_area(0)),
                                             ambient_record(3, 1, line, cell=(10, 10, 11)),
                                             ambient_record(0, 1, line, area=jet_area(3))]))
put(s20, "bad_airport_off_map", ambient_section([], airports=[(256, 40, 2, 1, 0)]))
put(s20, "bad_airport_level", ambient_section([], airports=[(30, 40, 16, 1, 0)]))
put(s20, "bad_airport_direction", ambient_section([], airports=[(30, 40, 2, 4, 0)]))
put(s20, "bad_airport_count", ambient_section([], airports=[(30, 40, 2, 1, 0)])[:8] + struct.pack("<II", 0, 1 << 28) +
    ambient_section([], airports=[(30, 40, 2, 1, 0)])[16:])
put(s20, "bad_object_count", ambient_section([ambient_record(5, 1, line)])[:8] + struct.pack("<I", 0xFFFFFFFF) +
    ambient_section([ambient_record(5, 1, line)])[12:])
put(s20, "bad_kind_7", ambient_section([ambient_record(7, 1, line)]))
put(s20, "bad_kind_twice", ambient_section([ambient_record(5, 1, line), ambient_record(5, 1, line)]))
put(s20, "bad_state_0", ambient_section([ambient_record(5, 0, line)]))
put(s20, "bad_state_8", ambient_section([ambient_record(5, 8, line)]))
put(s20, "bad_index_past_path", ambient_section([ambient_record(5, 1, line, index=2)]))
put(s20, "bad_cell_off_grid", ambient_section([ambient_record(5, 1, line, cell=(10, 10, 16))]))
put(s20, "bad_point_off_grid", ambient_section([ambient_record(5, 1, [ambient_point(10, 10, 12), ambient_point(256, 3, 12)])]))
put(s20, "bad_position_nan", ambient_section([ambient_record(5, 1, line, position=(float("nan"), 0, -10))]))
put(s20, "bad_point_far_off", ambient_section([ambient_record(5, 1, [ambient_point(10, 10, 12),
                                                                     struct.pack("<3f", 6416, -128, -4.9e32) + bytes(32) +
                                                                     struct.pack("<hhhxxi", 200, 10, 12, 0)])]))
put(s20, "bad_t_negative", ambient_section([ambient_record(5, 1, line, t=-1e30)]))
put(s20, "bad_jet_direction", ambient_section([ambient_record(0, 1, line, area=jet_area(4))]))
put(s20, "bad_whale_region", ambient_section([ambient_record(6, 1, sea, cell=(10, 10, 0), area=whale_area(16))]))
put(s20, "bad_record_cut", ambient_section([ambient_record(5, 1, line)])[:-3])
put(s20, "bad_trailing_byte", ambient_section([ambient_record(5, 1, line)]) + b"\x00")
put(s20, "bad_short_header", ambient_section([])[:40])

# --- the wave bank "Sound.Dat" -------------------------------------------------


def block_file(user_header, entries, flags=1, stored=None):
    """A block data file of raw entries with their sums filled."""
    count = len(entries)
    directory_offset = (32 + len(user_header) + 7) & ~7
    data_offset = directory_offset + ((24 + 32 * count + 7) & ~7)
    rows, data, sums = [], b"", 0
    for i, body in enumerate(entries):
        total = sum(body)
        sums += total
        packed = stored[i] if stored and i in stored else 0
        rows.append(struct.pack("<QQQQ", len(body), packed, len(data), total))
        data += body + bytes((8 - len(body) % 8) % 8)
    header = struct.pack("<4sIQIIII", b"TKBD", 32 + len(user_header), data_offset + len(data), directory_offset,
                         data_offset, 0, len(user_header))
    directory = struct.pack("<IIIIQ", 24 + 32 * count, count, flags, 0, sums & 0xFFFFFFFFFFFFFFFF)
    head = header + user_header
    head += bytes(directory_offset - len(head))
    body = directory + b"".join(rows)
    body += bytes(data_offset - directory_offset - len(body))
    return head + body + data


def bank_header(count, title=b"Kelvoria Wave Block Data File.", reserved=0):
    return title.ljust(32, b"\x00") + struct.pack("<III", count, reserved, 0)


bank_sounds = [wave(wave_fmt(), wave_chunk(b"data", bytes([i % 256, 1]) * 4)) for i in range(173)]
put("fuzz_wavebank", "bank", block_file(bank_header(173), bank_sounds))
put("fuzz_wavebank", "bad_count", block_file(bank_header(172), bank_sounds[:172]))
put("fuzz_wavebank", "bad_title", block_file(bank_header(173, b"Other Wave Block Data File."), bank_sounds))
put("fuzz_wavebank", "bad_reserved", block_file(bank_header(173, reserved=1), bank_sounds))
put("fuzz_wavebank", "compressed_entry", block_file(bank_header(173), bank_sounds, flags=3, stored={5: 8}))
put("fuzz_wavebank", "broken_entries", block_file(bank_header(173), [b"RIFX" + s[4:] if i % 3 == 0 else s[:20]
                                                                    for i, s in enumerate(bank_sounds)]))
put("fuzz_wavebank", "bad_truncated", block_file(bank_header(173), bank_sounds)[:-9])

# --- section 7: the property grid and land prices ---------------------------------
s7 = "fuzz_section7"
PROPERTY = 1836712


def property_patch(offset, value):
    raw = scaled(offset, PROPERTY, 24)
    return bytes([raw & 255, (raw >> 8) & 255, raw >> 16]) + struct.pack("<I", value & 0xFFFFFFFF)


def property_cell(x, y, category, subtype, direction):
    # Registered, category, subtype, direction: the first word of the cell.
    return property_patch((x * 256 + y) * 24, 1 | category << 8 | subtype << 16 | direction << 24)


put(s7, "raw_empty", b"\x00")
put(s7, "raw_wrong_size", b"\x00" + b"property")
put(s7, "zero_block", b"\x01")
put(s7, "yard_registered", b"\x01" + property_cell(3, 4, 40, 14, 1))
put(s7, "hotel_with_prices", b"\x01" + property_cell(10, 20, 15, 0, 2) + property_patch((10 * 256 + 20) * 24 + 8, 500)
    + property_patch(1572864 + (10 * 256 + 20) * 4, 1200) + property_patch(1836528, 5) + property_patch(1836532, 6))
put(s7, "bad_business_x", b"\x01" + property_patch(1836528, 256))
put(s7, "bad_business_y_negative", b"\x01" + property_patch(1836532, -1))
put(s7, "bad_no_structure_type", b"\x01" + property_cell(3, 4, 43, 0, 0))
put(s7, "bad_direction", b"\x01" + property_cell(3, 4, 40, 14, 4))
put(s7, "bad_yard_size", b"\x01" + property_cell(3, 4, 40, 12, 0))

# --- play list ------------------------------------------------------------------
pl = "fuzz_playlist"
PL_TITLE = "Kelvoria Play List Data File."


def pl_header(count, playing=1, repeat=0, size=212, version=1):
    title = PL_TITLE.encode("utf-16-le").ljust(64, b"\x00")
    head = struct.pack("<I", size) + title + struct.pack("<IIII", version, count, playing, repeat)
    return head.ljust(212, b"\x00")


def pl_record(name, on=1, current=0, size=56, version=1, area=None):
    raw = name.encode("utf-16-le") + b"\x00\x00"
    length = (len(raw) + 3) & ~3 if area is None else area
    body = raw.ljust(length, b"\x00")[:length]
    return (struct.pack("<IIIIII", size, version, 1, on, current, length).ljust(56, b"\x00") + body)


put(pl, "valid_empty", pl_header(0))
put(pl, "valid_unknown_tracks", pl_header(2, repeat=1) + pl_record("no such tune", on=0) + pl_record("x", current=1))
put(pl, "valid_builtin", pl_header(1) + pl_record("\uff2b\uff36 \u30d7\u30ed\u30ed\u30fc\u30b0", on=0, current=1))
put(pl, "bad_header_size", pl_header(0, size=208))
put(pl, "bad_header_cut", pl_header(0)[:100])
put(pl, "bad_version", pl_header(0, version=2))
put(pl, "bad_title", pl_header(0).replace(b"K\x00e\x00", b"X\x00e\x00", 1))
put(pl, "bad_record_size", pl_header(1) + pl_record("a", size=60))
put(pl, "bad_record_version", pl_header(1) + pl_record("a", version=2))
put(pl, "bad_record_cut", pl_header(1) + pl_record("a")[:40])
put(pl, "bad_count_past_end", pl_header(3) + pl_record("a"))
put(pl, "bad_name_past_end", pl_header(1) + pl_record("abc")[:60])
put(pl, "bad_name_unended", pl_header(1) + pl_record("abcd", area=8))

# --- file dialog preview ---------------------------------------------------------
# Form byte 1: the bytes from offset 64 of a written save are replaced; with
# bit 1 set the file ends with them. Form 0: the whole file.
fp = "fuzz_filepreview"
def bmp_header(magic=b"BM", offset=72, info=40, w=128, h=128, planes=1, bits=32, comp=0):
    return (magic + struct.pack("<IHHI", 65608, 0, 0, offset) +
            struct.pack("<IiiHHIIiiII", info, w, h, planes, bits, comp, 65536, 0, 0, 0, 0))
put(fp, "written", b"\x01" + bmp_header())
put(fp, "pixels_at_the_end", b"\x03" + bmp_header(offset=65608) + bytes(131144 - 54))
put(fp, "pixel_offset_past_end", b"\x01" + bmp_header(offset=0xFFFF0000))
put(fp, "cut_after_header", b"\x03" + bmp_header())
put(fp, "bad_bits_24", b"\x01" + bmp_header(bits=24))
put(fp, "bad_top_down", b"\x01" + bmp_header(h=-128))
put(fp, "bad_magic", b"\x01" + bmp_header(magic=b"BN"))
put(fp, "raw_short", b"\x00" + b"KVAI" + bytes(60) + bmp_header())
