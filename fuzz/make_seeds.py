#!/usr/bin/env python3
"""Writes the seed corpora of the font image, option file, image palette,
texture loader, new-game list, land block and world grid targets: one valid
input of each kind and one input for each refusal of the reader."""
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
