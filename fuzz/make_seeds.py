#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/ (the RTF reader's into
rtf/fuzz/corpus/, beside the reader): small files of the kinds the tests make (settings records
whole, cut and damaged; bitmaps of every depth and header the decoder reads, whole and cut short;
the same compressed at several zlib levels; tunes; rich text; small SoundFonts). Run it again
after changing it; tools/fuzz.sh adds the game's own pictures, tunes and rules text from a
build's run folder when there is one."""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
# Targets whose seeds are kept beside their reader rather than here.
FOLDERS = {"rtf": os.path.join(HERE, "..", "rtf", "fuzz", "corpus")}


def put(target, name, data):
    folder = FOLDERS.get(target, os.path.join(HERE, "corpus", target))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# Settings and record file: 59 bytes, little-endian.
def record(keys=(0x64, 0x66, 0x60, 0x65, 0x61), difficulty=5, colours=3, columns=9,
           classic=1, extended=0, best=0, name=b"", length=None, tail=b""):
    field = bytes([len(name) if length is None else length]) + name
    field = (field + bytes(21))[:21] if not tail else (field + tail + bytes(21))[:21]
    return (struct.pack("<5i3i", *keys, difficulty, colours, columns)
            + bytes([classic, extended]) + struct.pack("<i", best) + field)


first = record()
assert len(first) == 59
put("settings", "first-run", first)
put("settings", "cut-at-30", first[:30])
put("settings", "empty", b"")
put("settings", "longer", first + b"extra bytes after the record")
czech = "Příliš žluťoučký kůň".encode("cp1250")
put("settings", "record-holder", record(difficulty=7, colours=4, columns=20, extended=1,
                                          best=123450, name=czech))
put("settings", "length-byte-255", record(name=b"Name", length=255, tail=b"garbage"))
put("settings", "undefined-cp1250", record(name=b"\x81\x83\x88\x90\x98"))
put("settings", "negative-values", record(keys=(-1, 0, 0x7FFFFFFF, -2147483648, 13),
                                           difficulty=-5, colours=99, columns=-20,
                                           classic=2, extended=255, best=-1))


# Bitmaps.
def bmp(width, height, bits, pixels, palette=b"", header=40, compression=0, masks=b"",
        colours_used=0, offset=None):
    if header == 12:
        info = struct.pack("<IHHHH", 12, width, height, 1, bits)
    else:
        info = struct.pack("<IiiHHIIiiII", header, width, height, 1, bits, compression,
                           len(pixels), 2835, 2835, colours_used, 0)
        info += bytes(header - 40)
    start = 14 + len(info) + len(masks) + len(palette)
    if offset is None:
        offset = start
    body = info + masks + palette + bytes(max(0, offset - start)) + pixels
    return b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, offset) + body


def rows(width, height, bits, value=lambda x, y: (x + y) & 0xFF):
    stride = (width * bits + 31) // 32 * 4
    out = b""
    for y in range(height):
        line = bytearray(stride)
        for x in range(width):
            v = value(x, y)
            if bits == 24:
                line[3 * x:3 * x + 3] = bytes([v, 255 - v, (v * 7) & 255])
            elif bits == 32:
                line[4 * x:4 * x + 4] = bytes([v, 255 - v, (v * 7) & 255, 255])
            elif bits == 16:
                line[2 * x:2 * x + 2] = struct.pack("<H", (v * 257) & 0x7FFF)
            elif bits == 8:
                line[x] = v & 0xFF
            elif bits == 4:
                line[x // 2] |= (v & 15) << (4 if x % 2 == 0 else 0)
            elif bits == 1:
                if v & 1:
                    line[x // 8] |= 0x80 >> (x % 8)
        out += bytes(line)
    return out


def palette(count, entry=4):
    return b"".join(bytes([i * 37 & 255, i * 91 & 255, i * 13 & 255] + [0] * (entry - 3))
                    for i in range(count))


bitmaps = {
    "truecolour-7x5": bmp(7, 5, 24, rows(7, 5, 24)),
    "top-down-4x3": bmp(4, -3, 24, rows(4, 3, 24)),
    "palette-8bit-6x4": bmp(6, 4, 8, rows(6, 4, 8), palette(256)),
    "palette-8bit-few-colours": bmp(5, 2, 8, rows(5, 2, 8, lambda x, y: x % 3), palette(3),
                                    colours_used=3),
    "palette-4bit-5x3": bmp(5, 3, 4, rows(5, 3, 4), palette(16)),
    "two-colour-9x3": bmp(9, 3, 1, rows(9, 3, 1), palette(2)),
    "bitfields-32bit": bmp(3, 2, 32, rows(3, 2, 32), compression=3,
                           masks=struct.pack("<III", 0xFF0000, 0xFF00, 0xFF)),
    "bitfields-16bit": bmp(3, 2, 16, rows(3, 2, 16), compression=3,
                           masks=struct.pack("<III", 0x7C00, 0x3E0, 0x1F)),
    "plain-16bit": bmp(3, 3, 16, rows(3, 3, 16)),
    "rle8": bmp(4, 2, 8, bytes([4, 1, 0, 0, 2, 7, 0, 2, 0, 1]), palette(8), compression=1,
                colours_used=8),
    "rle4": bmp(4, 2, 4, bytes([4, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 1]), palette(16),
                compression=2),
    "core-header-8bit": bmp(4, 2, 8, rows(4, 2, 8), palette(256, 3), header=12),
    "v4-header": bmp(2, 2, 24, rows(2, 2, 24), header=108),
    "v5-header": bmp(2, 2, 32, rows(2, 2, 32), header=124),
    "pixels-after-a-gap": bmp(2, 2, 24, rows(2, 2, 24), offset=80),
}
for name, data in bitmaps.items():
    put("bitmap", name, data)
tc = bitmaps["truecolour-7x5"]
pal = bitmaps["palette-8bit-6x4"]
put("bitmap", "truecolour-cut-short", tc[:-5])
put("bitmap", "palette-cut-in-the-table", pal[:14 + 40 + 100])
put("bitmap", "headers-only", tc[:30])
put("bitmap", "zero-width", bmp(0, 5, 24, b""))
put("bitmap", "not-a-bitmap", b"Glimmet, no picture at all")
put("bitmap", "just-bm", b"BM\x10\0\0\0\0\0")

# Pictures: the bitmaps compressed as the game's picture files are.
for level in (0, 1, 6, 9):
    put("zcb", "truecolour-level-%d" % level, zlib.compress(tc, level))
    put("zcb", "palette-level-%d" % level, zlib.compress(pal, level))
for name in ("two-colour-9x3", "bitfields-32bit", "rle8", "core-header-8bit"):
    put("zcb", name, zlib.compress(bitmaps[name], 6))
packed = zlib.compress(tc, 6)
put("zcb", "empty-file", b"")
put("zcb", "stream-of-no-data", zlib.compress(b"", 9))
put("zcb", "header-only", packed[:2])
put("zcb", "checksum-changed", packed[:-1] + bytes([packed[-1] ^ 0xFF]))
put("zcb", "cut-short", packed[:len(packed) * 2 // 3])
put("zcb", "bytes-after-the-stream", packed + b"x" * 100)
put("zcb", "not-a-bitmap", zlib.compress(b"Glimmet, no picture at all" * 20, 6))
put("zcb", "bitmap-cut-short", zlib.compress(tc[:-5], 6))
squeezer = zlib.compressobj(6, zlib.DEFLATED, 15, 9, zlib.Z_DEFAULT_STRATEGY, zdict=b"BM" * 50)
put("zcb", "preset-dictionary", squeezer.compress(tc) + squeezer.flush())
put("zcb", "larger-than-one-request", zlib.compress(bmp(128, 96, 24, rows(128, 96, 24)), 9))


# Tunes: standard MIDI files.
def chunk(kind, data):
    return kind + struct.pack(">I", len(data)) + data


def midi(fmt, division, tracks):
    return chunk(b"MThd", struct.pack(">HHH", fmt, len(tracks), division)) + b"".join(
        chunk(b"MTrk", t) for t in tracks)


end = b"\x00\xff\x2f\x00"
notes = b"\x00\xc0\x0b\x00\x90\x3c\x64\x60\x80\x3c\x40\x00\x90\x40\x64\x60\x40\x00"
put("midi", "format-0", midi(0, 96, [b"\x00\xff\x51\x03\x07\xa1\x20" + notes + end]))
put("midi", "format-1-two-tracks", midi(1, 480, [b"\x00\xff\x58\x04\x04\x02\x18\x08" + end,
                                                 notes + end]))
put("midi", "running-status-and-sysex", midi(0, 96, [
    b"\x00\xf0\x05\x7e\x7f\x09\x01\xf7\x00\xb0\x07\x64\x00\x0a\x40" + notes
    + b"\x00\xe0\x00\x40\x00\xff\x01\x05Hello" + end]))
put("midi", "smpte-division", midi(0, 0xE728, [notes + end]))
put("midi", "no-end-of-track", midi(0, 96, [notes]))
put("midi", "header-only", chunk(b"MThd", struct.pack(">HHH", 0, 1, 96)))
put("midi", "empty-track", midi(0, 96, [b""]))
put("midi", "extra-chunk", chunk(b"MThd", struct.pack(">HHH", 1, 1, 96))
    + chunk(b"XFIH", b"junk") + chunk(b"MTrk", notes + end))
put("midi", "not-midi", b"RIFF\0\0\0\0WAVEfmt ")


# SoundFonts: the RIFF lists of a SoundFont, with the preset data the key reader walks.
def riff_chunk(kind, data):
    return kind + struct.pack("<I", len(data)) + data + (b"\0" if len(data) & 1 else b"")


def soundfont(presets, instruments, samples=1, info=b"ifil\x04\0\0\0\x02\0\x01\0"):
    """presets: [(bank, program, [(lo, hi, instrument or None)])]; instruments: [[(lo, hi,
    sample or None)]]. A zone of None points nowhere (a global zone when it comes first)."""
    def zones(all_zones, target):
        bags, gens, count = b"", b"", 0
        for zone_list in all_zones:
            for lo, hi, to in zone_list:
                bags += struct.pack("<HH", count, 0)
                gens += struct.pack("<HBB", 43, lo, hi)
                count += 1
                if to is not None:
                    gens += struct.pack("<HH", target, to)
                    count += 1
        return bags + struct.pack("<HH", count, 0), gens + b"\0" * 4
    name = lambda n: n.ljust(20, b"\0")
    phdr, bag = b"", 0
    for bank, program, z in presets:
        phdr += name(b"P%d" % program) + struct.pack("<HHH", program, bank, bag) + b"\0" * 12
        bag += len(z)
    phdr += name(b"EOP") + struct.pack("<HHH", 0, 0, bag) + b"\0" * 12
    inst, bag = b"", 0
    for z in instruments:
        inst += name(b"I") + struct.pack("<H", bag)
        bag += len(z)
    inst += name(b"EOI") + struct.pack("<H", bag)
    shdr = b"".join(name(b"S%d" % i) + struct.pack("<IIIIIBbHH", i * 60, i * 60 + 10, i * 60 + 2,
                                                    i * 60 + 8, 44100, 60, 0, 0, 1)
                    for i in range(samples)) + name(b"EOS") + b"\0" * 26
    pbag, pgen = zones([z for _, _, z in presets], 41)
    ibag, igen = zones(instruments, 53)
    pdta = (b"pdta" + riff_chunk(b"phdr", phdr) + riff_chunk(b"pbag", pbag)
            + riff_chunk(b"pmod", b"\0" * 10) + riff_chunk(b"pgen", pgen)
            + riff_chunk(b"inst", inst) + riff_chunk(b"ibag", ibag)
            + riff_chunk(b"imod", b"\0" * 10) + riff_chunk(b"igen", igen)
            + riff_chunk(b"shdr", shdr))
    body = (b"sfbk" + riff_chunk(b"LIST", b"INFO" + riff_chunk(b"ifil", info[8:]))
            + riff_chunk(b"LIST", b"sdta" + riff_chunk(b"smpl", b"\0" * (120 * samples)))
            + riff_chunk(b"LIST", pdta))
    return riff_chunk(b"RIFF", body)


kit = soundfont([(128, 0, [(0, 127, 0)]), (0, 11, [(0, 127, None), (40, 90, 1)])],
                [[(36, 36, 0), (38, 38, 1), (42, 42, 0)], [(0, 60, None), (30, 50, 1), (51, 70, 0)]],
                samples=2)
put("soundfont", "drum-kit-and-vibraphone.sf2", kit)
put("soundfont", "no-presets.sf2", soundfont([], []))
put("soundfont", "cut-in-the-preset-data.sf2", kit[:len(kit) - 120])

# Rich text, as the reader's tests write it.
rtf = [
    r"{\rtf1\ansi\ansicpg1250 P\'f8\'edli\'9a \'9elu\'9dou\'e8k\'fd k\'f9\'f2}",
    r"{\rtf1\ansicpg1252\deff0{\fonttbl{\f0\fcharset0 Times;}{\f1\fcharset238 Arial CE;}}"
    r"\'e8{\f1\'e8\'9e}\'e8\f1\'f8}",
    r"{\rtf1{\fonttbl{\f1\fcharset238\cpg1252 Arial;}}\f1\'e8}",
    r"{\rtf1 \u269?\u345?}{\rtf1\uc2\u269\'e8\'e8x}",
    r"{\rtf1{\uc2\u269 ab}\u345 cd}",
    r"{\rtf1 \u-1279?\u-255? \u-10179?\u-8704?}",
    r"{\rtf1 a\\b\{c\}d\~e\-f\_g \endash\emdash\bullet\lquote\rquote\ldblquote\rdblquote}",
    r"{\rtf1 A{\*\unknown B}C{\info{\title T}}D{\stylesheet{\s0 Normal;}}E"
    r"{\pict\wmetafile8\bin4 }{x}G}F}",
    r"{\rtf1 see {\field{\*\fldinst HYPERLINK ""http://x""}{\fldrslt here}} now}",
    r"{\rtf1{\*\pn\pnlvlblt{\pntxtb X}}{\pntext 1.\tab}item a{\v hidden\par}b}",
    r"{\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red255\green0\blue0;\red0\green128\blue0;}"
    r"{\b0\i\ul\strike\fs40\cf2 inner}outer\par\qc\li200\ri100\fi-50\sb60\sa30 centred\par}",
    "{\\rtf1 a\r\nb\nc\\\nd}",
    "{" * 300 + r"\rtf1 deep" + "}" * 300,
]
for i, text in enumerate(rtf):
    put("rtf", "snippet-%02d" % i, text.encode("latin-1"))
