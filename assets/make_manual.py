#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later
"""Writes the rules shown by the game from their texts beside this script: Manual.rtf (Czech)
from Manual.txt and Manual.en.rtf (English) from Manual.en.txt.

Manual.txt is UTF-8 text in a tiny markup:
  # title                  the centred title
  ## heading               a section heading
  - item                   a bulleted item (continuation lines are indented)
  > note                   a note in plain grey italics
  other lines              body text; a blank line ends a paragraph
  **words**                emphasis inside any paragraph

Body text carries no formatting of its own, so the rules window shows it in its default look. The
result is pure ASCII: letters beyond it are written as \\'hh in the file's code page, Windows-1250
for Czech and Windows-1252 for English. Run with --check to compare the committed files with what
their texts give, without writing them.
"""

import pathlib
import re
import sys

HERE = pathlib.Path(__file__).resolve().parent

# source, target, code page, the font's character set, the document's title
MANUALS = (
    ("Manual.txt", "Manual.rtf", 1250, 238, "Pravidla hry Glimmet"),
    ("Manual.en.txt", "Manual.en.rtf", 1252, 0, "Rules of Glimmet"),
)

HEADER = (
    r"{\rtf1\ansi\ansicpg%(codepage)d\deff0\uc1" "\n"
    r"{\fonttbl{\f0\fswiss\fcharset%(charset)d Arial;}}" "\n"
    # 1 headings, 2 emphasis, 3 notes
    r"{\colortbl;\red128\green0\blue0;\red0\green0\blue0;\red96\green96\blue96;}" "\n"
    r"{\*\generator make_manual.py;}" "\n"
    r"{\info{\title %(title)s}}" "\n"
)

PARAGRAPH = {
    "title": r"\pard\qc\sa120{\b\fs40\cf1 %s}\par",
    "heading": r"\pard\sb200\sa60{\b\fs30\cf1 %s}\par",
    "item": r"\pard\fi-284\li284\sa40 \'95\tab %s\par",
    "last item": r"\pard\fi-284\li284\sa100 \'95\tab %s\par",
    "note": r"\pard\sb120\sa100{\b0\i\cf3 %s}\par",
    "body": r"\pard\sa100 %s\par",
}


def escape(text, codepage):
    out = []
    for ch in text:
        if ch in "\\{}":
            out.append("\\" + ch)
        elif " " <= ch <= "~":
            out.append(ch)
        else:
            try:
                out.append("".join("\\'%02x" % b for b in ch.encode("cp%d" % codepage)))
            except UnicodeEncodeError:
                code = ord(ch)
                out.append("\\u%d?" % (code - 65536 if code > 32767 else code))
    return "".join(out)


def inline(text, codepage):
    parts = re.split(r"\*\*(.+?)\*\*", text)
    return "".join(
        ("{\\b\\cf2 %s}" % escape(part, codepage)) if i % 2 else escape(part, codepage)
        for i, part in enumerate(parts)
    )


def paragraphs(lines):
    kind, words = None, []
    for line in lines + [""]:
        stripped = line.strip()
        starts = None
        for mark, name in (("## ", "heading"), ("# ", "title"), ("- ", "item"), ("> ", "note")):
            if stripped.startswith(mark):
                starts = name
                stripped = stripped[len(mark):]
                break
        # A "> " line goes on a note; any other marked line or a blank one ends the paragraph.
        if kind and (not stripped or (starts and not (starts == "note" and kind == "note"))):
            yield kind, " ".join(words)
            kind, words = None, []
        if not stripped:
            continue
        if kind is None:
            kind = starts or "body"
        words.append(stripped)


def wrap(line, width=96):
    # RTF ignores line ends, so long lines are broken after a space, which stays.
    out, current = [], ""
    for piece in re.split(r"(?<= )", line):
        if current and len(current) + len(piece) > width:
            out.append(current)
            current = ""
        current += piece
    out.append(current)
    return "\n".join(out)


def render(source, codepage, charset, title):
    lines = (HERE / source).read_text(encoding="utf-8").splitlines()
    found = list(paragraphs(lines))
    body = []
    for i, (kind, text) in enumerate(found):
        # The last item of a list keeps the distance of a paragraph from the text below it.
        if kind == "item" and (i + 1 == len(found) or found[i + 1][0] != "item"):
            kind = "last item"
        body.append(wrap(PARAGRAPH[kind] % inline(text, codepage)))
    header = HEADER % {"codepage": codepage, "charset": charset, "title": escape(title, codepage)}
    return header + "\n".join(body) + "\n}\n"


def main():
    check = "--check" in sys.argv[1:]
    failed = 0
    for source, target, codepage, charset, title in MANUALS:
        rtf = render(source, codepage, charset, title)
        rtf.encode("ascii")
        path = HERE / target
        if not check:
            path.write_text(rtf, encoding="ascii", newline="\n")
        elif not path.is_file() or path.read_text(encoding="ascii") != rtf:
            print("%s differs from %s: run assets/make_manual.py" % (target, source), file=sys.stderr)
            failed = 1
    return failed


if __name__ == "__main__":
    sys.exit(main())
