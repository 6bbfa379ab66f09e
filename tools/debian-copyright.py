#!/usr/bin/env python3
# Writes debian/copyright, the machine-readable copyright file of the Debian package, by the
# source's paths, from the one place each file's licence and copyright are stated: the file's
# own SPDX header, or REUSE.toml for the files that cannot carry one.
#
#   tools/debian-copyright.py           writes debian/copyright
#   tools/debian-copyright.py --check   exit 0 when debian/copyright is what it would write, else
#                                       1 with the difference; 77 outside a git checkout
#
# The files are those git tracks. The most common copyright and licence is the "Files: *"
# paragraph; every other file gets a paragraph of its own (a folder's /* when all the files below
# it share one). The REUSE.toml annotations that match no tracked file describe what the build
# makes from other works (the game's SoundFont, the renderings of its tunes): they are named in
# the header, and their licence is the licence of the package as a whole.
#
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later

import difflib
import os
import re
import subprocess
import sys
import textwrap
import tomllib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTPUT = os.path.join(ROOT, "debian", "copyright")

# The tags are spelt in two pieces, so that nothing reads them as this file's own.
COPYRIGHT_TAG = "SPDX" + "-FileCopyrightText:"
LICENCE_TAG = "SPDX" + "-License-Identifier:"
TAG_LINE = re.compile(r"^\W*(" + re.escape(COPYRIGHT_TAG) + "|" + re.escape(LICENCE_TAG) +
                      r")\s*(.*?)\s*(-->|\*/)?\s*$")

# SPDX identifiers as Debian's copyright format names them, and their texts.
DEBIAN_NAMES = {"GPL-2.0-or-later": "GPL-2+", "GPL-2.0-only": "GPL-2", "CC0-1.0": "CC0-1.0"}
GPL_WARRANTY = """\
 This program is distributed in the hope that it will be useful, but WITHOUT
 ANY WARRANTY; without even the implied warranty of MERCHANTABILITY or
 FITNESS FOR A PARTICULAR PURPOSE. See the GNU General Public License for
 more details.
 .
 You should have received a copy of the GNU General Public License along
 with this program. If not, see <https://www.gnu.org/licenses/>.
 .
 On Debian systems, the complete text of the GNU General Public License
 version 2 can be found in "/usr/share/common-licenses/GPL-2"."""
TEXTS = {
    "GPL-2+": """\
 This program is free software; you can redistribute it and/or modify it
 under the terms of the GNU General Public License as published by the Free
 Software Foundation; either version 2 of the License, or (at your option)
 any later version.
 .
""" + GPL_WARRANTY,
    "GPL-2": """\
 This program is free software; you can redistribute it and/or modify it
 under the terms of the GNU General Public License version 2.
 .
""" + GPL_WARRANTY,
    "CC0-1.0": """\
 To the extent possible under law, the authors have dedicated all copyright
 and related and neighboring rights to this work to the public domain
 worldwide. This work is distributed without any warranty.
 .
 On Debian systems, the complete text of the CC0 1.0 Universal Public Domain
 Dedication can be found in "/usr/share/common-licenses/CC0-1.0".""",
}

# The licences above from the narrowest to the widest, as far as they combine.
NARROWEST_FIRST = ["GPL-2", "GPL-2+", "CC0-1.0"]

HEADER_COMMENT = """\
 Written by tools/debian-copyright.py from the SPDX headers of the files and
 from REUSE.toml, which say each file's licence and copyright; the project's
 tests check that this file is what it writes.
 .
 The build makes these files, which are not in the source:
 ."""
HEADER_COMMENT_END = """\
 The game's SoundFont is cut from the TimGM6mb General MIDI SoundFont
 (TimGM6mb.sf2 of the Debian package timgm6mb-soundfont, under the GNU General
 Public License version 2, whose copyright file names its origin), keeping
 only the instruments and the samples of the keys the game's six tunes play;
 the renderings are those tunes played with it by FluidSynth. Tim Brechbill
 on its samples: "I created some of the samples myself and all others are
 either public domain or fall under the terms of the GNU General Public
 License." The package as built may therefore be distributed under the
 licence given above."""


def tracked_files():
    out = subprocess.run(["git", "-C", ROOT, "ls-files", "-z"], check=True,
                         capture_output=True).stdout
    return sorted(name for name in out.decode().split("\0")
                  if name and os.path.isfile(os.path.join(ROOT, name)))


def glob_to_regex(pattern):
    """A REUSE.toml path: ** is any characters, * any but /."""
    out = ""
    i = 0
    while i < len(pattern):
        if pattern.startswith("**", i):
            out += ".*"
            i += 2
        elif pattern[i] == "*":
            out += "[^/]*"
            i += 1
        else:
            out += re.escape(pattern[i])
            i += 1
    return re.compile(out + r"\Z")


def listed(value):
    return value if isinstance(value, list) else [value]


def header_info(path):
    """The copyright lines and the licence of a file's own tags, or None without any."""
    with open(path, "rb") as f:
        data = f.read()
    if b"\0" in data[:8192]:
        return None
    copyrights, licences = [], []
    for line in data.decode("utf-8", "replace").splitlines():
        m = TAG_LINE.match(line)
        if not m:
            continue
        value = m.group(2).strip()
        target = copyrights if m.group(1) == COPYRIGHT_TAG else licences
        if value and value not in target:
            target.append(value)
    if not copyrights and not licences:
        return None
    return tuple(copyrights), " AND ".join(licences)


def debian_licence(expression):
    try:
        return " and ".join(DEBIAN_NAMES[part] for part in expression.split(" AND "))
    except KeyError as unknown:
        sys.exit(f"debian-copyright.py: no Debian name for the licence {unknown}")


def paragraph(files, copyrights, licence):
    return (f"Files: {' '.join(files)}\n"
            f"Copyright: {(chr(10) + ' ').join(copyrights)}\n"
            f"License: {licence}\n")


def generate():
    with open(os.path.join(ROOT, "REUSE.toml"), "rb") as f:
        toml = tomllib.load(f)
    notes = [(note, [glob_to_regex(p) for p in listed(note["path"])])
             for note in toml.get("annotations", [])]
    used = set()
    info = {}
    for name in tracked_files():
        if name.startswith("LICENSES/"):
            continue  # the licence texts, which "Files: *" takes along
        found = header_info(os.path.join(ROOT, name))
        matching = [i for i, (_, ps) in enumerate(notes) if any(p.match(name) for p in ps)]
        used.update(matching)
        # The last annotation that matches stands; a file's own header stands above them all.
        if found is None:
            if not matching:
                sys.exit(f"debian-copyright.py: {name} says no licence, nor does REUSE.toml")
            note = notes[matching[-1]][0]
            found = (tuple(listed(note["SPDX-FileCopyrightText"])),
                     note["SPDX-License-Identifier"])
        copyrights, licence = found
        if not copyrights or not licence:
            sys.exit(f"debian-copyright.py: {name} lacks a copyright or a licence")
        info[name] = (copyrights, debian_licence(licence))

    groups = {}
    for name, key in info.items():
        groups.setdefault(key, []).append(name)
    common = max(groups, key=lambda key: len(groups[key]))

    # The other files, a folder as folder/* where every tracked file below it is of one group.
    def patterns_for(names):
        names = set(names)
        chosen = []
        folders = sorted({os.path.dirname(n) for n in names if "/" in n}, key=len)
        covered = set()
        for folder in folders:
            if any(folder == c or folder.startswith(c + "/") for c in chosen):
                continue
            below = {n for n in info if n.startswith(folder + "/")}
            if below and below <= names:
                chosen.append(folder)
                covered |= below
        return sorted([f + "/*" for f in chosen] + sorted(names - covered))

    made = []
    for index, (note, patterns) in enumerate(notes):
        if index not in used:
            made.append(note)
    if not made:
        sys.exit("debian-copyright.py: REUSE.toml names no file the build makes")
    # The package as built holds the made files beside the game's own: the narrowest licence of
    # them all is the whole's (GPL-2+ together with GPL-2 is GPL-2).
    whole = {debian_licence(note["SPDX-License-Identifier"]) for note in made} | {common[1]}
    narrowest = [licence for licence in NARROWEST_FIRST if licence in whole]
    if not narrowest or not whole <= set(NARROWEST_FIRST):
        sys.exit(f"debian-copyright.py: no licence of the whole for {sorted(whole)}")
    whole_licence = narrowest[0]

    head = ("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
            f"Upstream-Name: {toml['SPDX-PackageName']}\n"
            f"Upstream-Contact: {toml['SPDX-PackageSupplier']}\n"
            f"Source: {toml['SPDX-PackageDownloadLocation']}\n"
            f"License: {whole_licence}\n"
            f"Comment:\n{HEADER_COMMENT}\n")
    for note in made:
        paths = ", ".join(p.replace("**/", "").replace("**", "*")
                          for p in listed(note["path"]))
        line = (f"{paths} ({debian_licence(note['SPDX-License-Identifier'])}): "
                f"{'; '.join(listed(note['SPDX-FileCopyrightText']))}.")
        head += "\n".join(textwrap.wrap(line, 78, initial_indent=" - ",
                                         subsequent_indent="   ")) + "\n"
    head += f" .\n{HEADER_COMMENT_END}\n"

    out = [head, paragraph(["*"], *common)]
    for key in sorted(groups, key=lambda k: (k[1], k[0])):
        if key != common:
            out.append(paragraph(patterns_for(groups[key]), *key))
    licences = [whole_licence] + sorted({key[1] for key in groups} - {whole_licence})
    for licence in licences:
        out.append(f"License: {licence}\n{TEXTS[licence]}\n")
    return "\n".join(out)


def main():
    check = sys.argv[1:] == ["--check"]
    if sys.argv[1:] not in ([], ["--check"]):
        sys.exit("usage: tools/debian-copyright.py [--check]")
    try:
        inside = subprocess.run(["git", "-C", ROOT, "rev-parse", "--show-toplevel"],
                                capture_output=True, text=True)
        top = inside.stdout.strip() if inside.returncode == 0 else ""
    except FileNotFoundError:
        top = ""
    if not top or os.path.realpath(top) != os.path.realpath(ROOT):
        print("SKIP: not a git checkout (or no git): the tracked files are not known")
        return 77 if check else 1
    text = generate()
    if not check:
        with open(OUTPUT, "w", encoding="utf-8") as f:
            f.write(text)
        return 0
    with open(OUTPUT, encoding="utf-8") as f:
        current = f.read()
    if current == text:
        print("debian/copyright is what tools/debian-copyright.py writes")
        return 0
    sys.stdout.writelines(difflib.unified_diff(current.splitlines(True), text.splitlines(True),
                                               "debian/copyright", "as written"))
    print("debian/copyright differs: run tools/debian-copyright.py")
    return 1


if __name__ == "__main__":
    sys.exit(main())
