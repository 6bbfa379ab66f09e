#!/usr/bin/env python3
"""Writes Manual.rtf, the rules shown by the game, from Manual.txt beside this script.

Manual.txt is UTF-8 text in a tiny markup:
  # title                  the centred title
  ## heading               a section heading
  - item                   a bulleted item (continuation lines are indented)
  > note                   a note in plain grey italics
  other lines              body text; a blank line ends a paragraph
  **words**                emphasis inside any paragraph

Body text carries no formatting of its own, so the rules window shows it in its default look. The
result is pure ASCII: Czech letters are written as \\'hh in Windows-1250. Run with --check to
compare the committed Manual.rtf with what the text gives, without writing it.
"""

import pathlib
import re
import sys

HERE = pathlib.Path(__file__).resolve().parent
SOURCE = HERE / "Manual.txt"
TARGET = HERE / "Manual.rtf"

HEADER = (
    r"{\rtf1\ansi\ansicpg1250\deff0\uc1" "\n"
    r"{\fonttbl{\f0\fswiss\fcharset238 Arial;}}" "\n"
    # 1 headings, 2 emphasis, 3 notes
    r"{\colortbl;\red128\green0\blue0;\red0\green0\blue0;\red96\green96\blue96;}" "\n"
    r"{\*\generator make_manual.py;}" "\n"
    r"{\info{\title Pravidla hry Glimmet}}" "\n"
)

PARAGRAPH = {
    "title": r"\pard\qc\sa120{\b\fs40\cf1 %s}\par",
    "heading": r"\pard\sb200\sa60{\b\fs30\cf1 %s}\par",
    "item": r"\pard\fi-284\li284\sa40 \'95\tab %s\par",
    "last item": r"\pard\fi-284\li284\sa100 \'95\tab %s\par",
    "note": r"\pard\sb120\sa100{\b0\i\cf3 %s}\par",
    "body": r"\pard\sa100 %s\par",
}


def escape(text):
    out = []
    for ch in text:
        if ch in "\\{}":
            out.append("\\" + ch)
        elif " " <= ch <= "~":
            out.append(ch)
        else:
            try:
                out.append("".join("\\'%02x" % b for b in ch.encode("cp1250")))
            except UnicodeEncodeError:
                code = ord(ch)
                out.append("\\u%d?" % (code - 65536 if code > 32767 else code))
    return "".join(out)


def inline(text):
    parts = re.split(r"\*\*(.+?)\*\*", text)
    return "".join(
        ("{\\b\\cf2 %s}" % escape(part)) if i % 2 else escape(part) for i, part in enumerate(parts)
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


def render():
    lines = SOURCE.read_text(encoding="utf-8").splitlines()
    found = list(paragraphs(lines))
    body = []
    for i, (kind, text) in enumerate(found):
        # The last item of a list keeps the distance of a paragraph from the text below it.
        if kind == "item" and (i + 1 == len(found) or found[i + 1][0] != "item"):
            kind = "last item"
        body.append(wrap(PARAGRAPH[kind] % inline(text)))
    return HEADER + "\n".join(body) + "\n}\n"


def main():
    rtf = render()
    rtf.encode("ascii")
    if "--check" in sys.argv[1:]:
        if TARGET.read_text(encoding="ascii") != rtf:
            print("Manual.rtf differs from Manual.txt: run assets/make_manual.py", file=sys.stderr)
            return 1
        return 0
    TARGET.write_text(rtf, encoding="ascii", newline="\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
