#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later
"""How the well looks to players with a colour-vision deficiency, with the colour symbols off and on.

Runs glimmet_colour_well (built beside this script in the build tree) at the densities given, which
pictures a paused well holding all ten colours with the symbols off and on, then:

- simulates protanopia, deuteranopia and tritanopia on the pictures with the matrices of Machado,
  Oliveira and Fernandes (2009) at severity 1.0, applied to linear RGB, and writes the simulated
  pictures beside the originals (sim-<deficiency>-<off|on>-<well|window>.png);
- lists, per deficiency, the pairs of cell colours whose simulated colours differ by less than 10
  in CIEDE2000: the colours such a player finds hard to tell apart without the symbols;
- with the symbols on, finds each cell's symbol in the simulated picture (the pixels nearer the
  symbol's ink than the cell's colour) and checks that every cell's symbol is the one of its colour
  and differs from the symbol of every other colour in at least a tenth of the cell's inside.

Plain Python 3: PNG is read and written with zlib. Usage:

    colour_vision.py --tool build/tools/colourvision/glimmet_colour_well --out build/shots [--scale 1 2]

The exit status is 1 when a symbol check fails.
"""

import argparse
import itertools
import math
import os
import pathlib
import struct
import subprocess
import sys
import zlib

CELL = 15
COLUMNS = 10
ROWS = 22

# The cell colours by colour index, and their names.
COLOURS = [
    ("yellow", (255, 255, 0)),
    ("aqua", (0, 255, 255)),
    ("red", (255, 0, 0)),
    ("purple", (128, 0, 128)),
    ("white", (255, 255, 255)),
    ("lime", (0, 255, 0)),
    ("fuchsia", (255, 0, 255)),
    ("blue", (0, 0, 255)),
    ("black", (0, 0, 0)),
    ("grey", (128, 128, 128)),
]

# Machado, Oliveira and Fernandes 2009, severity 1.0, for linear RGB.
DEFICIENCIES = {
    "protanopia": (
        (0.152286, 1.052583, -0.204868),
        (0.114503, 0.786281, 0.099216),
        (-0.003882, -0.048116, 1.051998),
    ),
    "deuteranopia": (
        (0.367322, 0.860646, -0.227968),
        (0.280085, 0.672501, 0.047413),
        (-0.011820, 0.042940, 0.968881),
    ),
    "tritanopia": (
        (1.255528, -0.076749, -0.178779),
        (-0.078411, 0.930809, 0.147602),
        (0.004733, 0.691367, 0.303900),
    ),
}

HARD = 10.0  # CIEDE2000 below this: hard to tell apart


# --- PNG --------------------------------------------------------------------------------------

def read_png(path):
    """Returns (width, height, rows), each row a list of (r, g, b)."""
    data = pathlib.Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, idat, palette = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if depth != 8 or interlace or ctype not in (2, 3, 6):
        raise ValueError(f"{path}: only 8-bit RGB, RGBA or palette PNG without interlace")
    channels = {2: 3, 3: 1, 6: 4}[ctype]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + pred) & 0xFF
        previous = line
        if ctype == 3:
            rows.append([palette[v] for v in line])
        else:
            rows.append([tuple(line[i:i + 3]) for i in range(0, stride, channels)])
    return width, height, rows


def write_png(path, rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    pathlib.Path(path).write_bytes(
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
        + chunk(b"IDAT", zlib.compress(raw, 9))
        + chunk(b"IEND", b""))


# --- colour -----------------------------------------------------------------------------------

def to_linear(v):
    v /= 255.0
    return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4


def from_linear(v):
    v = min(1.0, max(0.0, v))
    v = v * 12.92 if v <= 0.0031308 else 1.055 * v ** (1 / 2.4) - 0.055
    return int(round(v * 255))


LINEAR = [to_linear(v) for v in range(256)]


def simulate(rgb, matrix):
    lin = [LINEAR[v] for v in rgb]
    return tuple(from_linear(sum(m * c for m, c in zip(row, lin))) for row in matrix)


def lab(rgb):
    r, g, b = (LINEAR[v] for v in rgb)
    x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047
    y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b
    z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883

    def f(t):
        return t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116

    fx, fy, fz = f(x), f(y), f(z)
    return 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)


def ciede2000(lab1, lab2):
    """CIEDE2000 colour difference (Sharma, Wu and Dalal 2005), kL = kC = kH = 1."""
    l1, a1, b1 = lab1
    l2, a2, b2 = lab2
    c1, c2 = math.hypot(a1, b1), math.hypot(a2, b2)
    cbar7 = ((c1 + c2) / 2) ** 7
    g = 0.5 * (1 - math.sqrt(cbar7 / (cbar7 + 25 ** 7)))
    a1p, a2p = (1 + g) * a1, (1 + g) * a2
    c1p, c2p = math.hypot(a1p, b1), math.hypot(a2p, b2)
    h1p = math.degrees(math.atan2(b1, a1p)) % 360 if c1p else 0.0
    h2p = math.degrees(math.atan2(b2, a2p)) % 360 if c2p else 0.0
    dl, dc = l2 - l1, c2p - c1p
    if c1p * c2p == 0:
        dh = 0.0
    else:
        dh = h2p - h1p
        if dh > 180:
            dh -= 360
        elif dh < -180:
            dh += 360
    dH = 2 * math.sqrt(c1p * c2p) * math.sin(math.radians(dh / 2))
    lbar, cbarp = (l1 + l2) / 2, (c1p + c2p) / 2
    if c1p * c2p == 0:
        hbar = h1p + h2p
    elif abs(h1p - h2p) <= 180:
        hbar = (h1p + h2p) / 2
    else:
        hbar = (h1p + h2p + 360) / 2 if h1p + h2p < 360 else (h1p + h2p - 360) / 2
    t = (1 - 0.17 * math.cos(math.radians(hbar - 30)) + 0.24 * math.cos(math.radians(2 * hbar))
         + 0.32 * math.cos(math.radians(3 * hbar + 6)) - 0.20 * math.cos(math.radians(4 * hbar - 63)))
    dtheta = 30 * math.exp(-(((hbar - 275) / 25) ** 2))
    rc = 2 * math.sqrt(cbarp ** 7 / (cbarp ** 7 + 25 ** 7))
    sl = 1 + 0.015 * (lbar - 50) ** 2 / math.sqrt(20 + (lbar - 50) ** 2)
    sc = 1 + 0.045 * cbarp
    sh = 1 + 0.015 * cbarp * t
    rt = -math.sin(math.radians(2 * dtheta)) * rc
    return math.sqrt((dl / sl) ** 2 + (dc / sc) ** 2 + (dH / sh) ** 2 + rt * (dc / sc) * (dH / sh))


_lab_cache = {}


def difference(c1, c2):
    for c in (c1, c2):
        if c not in _lab_cache:
            _lab_cache[c] = lab(c)
    return ciede2000(_lab_cache[c1], _lab_cache[c2])


# --- the well ---------------------------------------------------------------------------------

def simulate_rows(rows, matrix):
    cache = {}
    out = []
    for row in rows:
        line = []
        for px in row:
            if px not in cache:
                cache[px] = simulate(px, matrix)
            line.append(cache[px])
        out.append(line)
    return out


def cell_inside(column, row, scale):
    """Device pixels of a cell's 13 x 13 inside: x0, y0, x1, y1 (exclusive)."""
    edge = lambda u: int(math.floor(u * scale + 0.5))
    return (edge(column * CELL + 1), edge(row * CELL + 1),
            edge(column * CELL + CELL - 1), edge(row * CELL + CELL - 1))


def coloured_cells(rows, scale):
    """(column, row, colour index) of every cell that holds one of the ten colours."""
    cells = []
    for row in range(ROWS):
        for column in range(COLUMNS):
            x0, y0, x1, y1 = cell_inside(column, row, scale)
            counts = {}
            for y in range(y0, y1):
                for x in range(x0, x1):
                    counts[rows[y][x]] = counts.get(rows[y][x], 0) + 1
            fill = max(counts, key=counts.get)
            for index, (_, rgb) in enumerate(COLOURS):
                if fill == rgb:
                    cells.append((column, row, index))
    return cells


def symbol_mask(rows, column, row, scale, fill):
    """The pixels of a cell's inside nearer the ink (the pixel farthest from the fill) than the fill."""
    x0, y0, x1, y1 = cell_inside(column, row, scale)
    pixels = [rows[y][x] for y in range(y0, y1) for x in range(x0, x1)]
    ink = max(set(pixels), key=lambda p: difference(p, fill))
    mask = tuple(difference(p, ink) < difference(p, fill) for p in pixels)
    return mask, ink


def analyse(folder, scale):
    _, _, off = read_png(folder / "well-off.png")
    _, _, on = read_png(folder / "well-on.png")
    cells = coloured_cells(off, scale)
    present = sorted({index for _, _, index in cells})
    x0, y0, x1, y1 = cell_inside(0, 0, scale)
    area = (x1 - x0) * (y1 - y0)
    report = {"scale": scale, "cells": len(cells), "colours": present, "area": area, "rows": []}
    ok = len(present) == len(COLOURS)

    for name, matrix in [("normal vision", None)] + list(DEFICIENCIES.items()):
        sim_off = simulate_rows(off, matrix) if matrix else off
        sim_on = simulate_rows(on, matrix) if matrix else on
        if matrix:
            for kind, rows in (("off", sim_off), ("on", sim_on)):
                write_png(folder / f"sim-{name}-{kind}-well.png", rows)
            for kind in ("off", "on"):
                window = folder / f"window-{kind}.png"
                if window.exists():
                    _, _, rows = read_png(window)
                    write_png(folder / f"sim-{name}-{kind}-window.png", simulate_rows(rows, matrix))
        # The colour each cell shows, as simulated, from the picture without symbols.
        fills = {}
        for column, row, index in cells:
            a, b, _, _ = cell_inside(column, row, scale)
            fills.setdefault(index, sim_off[b][a])
        closest = min((difference(fills[i], fills[j]), COLOURS[i][0], COLOURS[j][0])
                      for i, j in itertools.combinations(present, 2))
        # With the symbols: each cell's symbol as the simulated picture shows it.
        masks, contrast = {}, []
        consistent = True
        for column, row, index in cells:
            mask, ink = symbol_mask(sim_on, column, row, scale, fills[index])
            contrast.append((difference(ink, fills[index]), COLOURS[index][0]))
            if index in masks and masks[index] != mask:
                consistent = False
            masks.setdefault(index, mask)
        pixels_apart = lambda i, j: sum(a != b for a, b in zip(masks[i], masks[j]))
        apart = min((pixels_apart(i, j), COLOURS[i][0], COLOURS[j][0])
                    for i, j in itertools.combinations(present, 2))
        # The pairs that run together, with how far apart their symbols are.
        hard = []
        for i, j in itertools.combinations(present, 2):
            d = difference(fills[i], fills[j])
            if d < HARD:
                hard.append((COLOURS[i][0], COLOURS[j][0], d, pixels_apart(i, j)))
        told_apart = consistent and apart[0] * 10 >= area
        ok = ok and told_apart
        report["rows"].append({
            "name": name, "hard": hard, "closest": closest, "consistent": consistent,
            "apart": apart, "contrast": min(contrast), "ok": told_apart,
        })
    return report, ok


def print_report(report):
    s = report["scale"]
    print(f"\n### Density {s:g}: {report['cells']} cells, {len(report['colours'])} colours, "
          f"cell inside {report['area']} device pixels\n")
    print("| vision | pairs hard to tell apart without symbols (CIEDE2000 < 10) | closest pair "
          "| symbol against its cell, least CIEDE2000 | symbols: least pixels apart (two colours) "
          "| every cell's symbol is its colour's | told apart |")
    print("|---|---|---|---|---|---|---|")
    for r in report["rows"]:
        hard = ", ".join(f"{a}/{b} {d:.1f} (symbols {n} px apart)" for a, b, d, n in r["hard"]) or "none"
        closest = f"{r['closest'][1]}/{r['closest'][2]} {r['closest'][0]:.1f}"
        contrast = f"{r['contrast'][0]:.1f} ({r['contrast'][1]})"
        apart = f"{r['apart'][0]} of {report['area']} ({r['apart'][1]}/{r['apart'][2]})"
        print(f"| {r['name']} | {hard} | {closest} | {contrast} | {apart} "
              f"| {'yes' if r['consistent'] else 'NO'} | {'yes' if r['ok'] else 'NO'} |")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--tool", help="glimmet_colour_well; without it the pictures must exist")
    parser.add_argument("--out", required=True, help="folder for the pictures, one per density")
    parser.add_argument("--scale", nargs="+", type=float, default=[1.0, 2.0])
    args = parser.parse_args()
    out = pathlib.Path(args.out)
    all_ok = True
    for scale in args.scale:
        folder = out / f"scale{scale:g}"
        if args.tool:
            env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QT_SCALE_FACTOR=f"{scale:g}")
            subprocess.run([args.tool, str(folder)], env=env, check=True,
                           stderr=subprocess.DEVNULL)
        report, ok = analyse(folder, scale)
        print_report(report)
        all_ok = all_ok and ok
    print(f"\nPictures in {out}/scale*/ (sim-<vision>-<off|on>-<well|window>.png).")
    return 0 if all_ok else 1


if __name__ == "__main__":
    sys.exit(main())
