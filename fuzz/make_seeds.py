#!/usr/bin/env python3
"""Writes the seed corpora of the font image, option file, image palette,
texture loader, new-game list and AVI movie targets: one valid input of each
kind and one input for each refusal of the reader."""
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
