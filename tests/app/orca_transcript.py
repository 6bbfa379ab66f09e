# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later

"""What Orca spoke while tests/app/orca-speech.sh played the game, step by step, and the checks.

    orca_transcript.py --log ORCA_DEBUG_LOG --marks MARKS [--last-key TIME] [--expect STEP|WORDS]...

MARKS has one line per thing the player did, "TIME<tab>STEP<tab>WHAT" (TIME in seconds since
the epoch, as `date +%s.%N` prints it). Every "SPEECH OUTPUT" entry of Orca's debug log is put
under the last mark before it, and the transcript printed: a marker line per mark, the
utterances under it.

Each --expect is "STEP|WORDS" or "STEP|WORDS|OTHER WORDS|...": one of the alternatives must have
been heard while the marks named STEP were the last ones (all of them: a step may have many
marks). Words are matched as whole words in the step's speech, the utterances joined by spaces
and every run of blanks taken as one space, so "Hra" is not heard in "Hrací pole".

--last-key is the time of the player's last key press: Orca must have handled a key event at
or after it, or it stopped processing events somewhere in the game.

Exit 0 when every expectation was heard and Orca handled the last key, 1 otherwise.
"""

import argparse
import datetime
import re
import sys

parser = argparse.ArgumentParser()
parser.add_argument("--log", required=True)
parser.add_argument("--marks", required=True)
parser.add_argument("--last-key", type=float)
parser.add_argument("--expect", action="append", default=[])
args = parser.parse_args()

marks = []
with open(args.marks, encoding="utf-8") as f:
    for line in f:
        when, step, what = line.rstrip("\n").split("\t", 2)
        marks.append((float(when), step, what))
if not marks:
    sys.exit("orca_transcript.py: no marks")

# Orca stamps its lines with the time of day only: the day is the one of the first mark, and a
# time of day well before the first mark's has passed midnight.
start = datetime.datetime.fromtimestamp(marks[0][0])
midnight = start.replace(hour=0, minute=0, second=0, microsecond=0).timestamp()
first_of_day = marks[0][0] - midnight


def epoch(time_of_day):
    h, m, s = time_of_day.split(":")
    seconds = int(h) * 3600 + int(m) * 60 + float(s)
    if seconds < first_of_day - 3600:
        seconds += 86400
    return midnight + seconds


STAMP = re.compile(r"^(\d\d:\d\d:\d\d\.\d+) - (.*)$")
# An utterance's entry: the text in quotes, then the voice ("{...}", after " voice=NAME" for a
# voice other than the default one).
SPEECH = re.compile(r"^SPEECH OUTPUT: '(.*)'(?: voice=\S+)? ?(?:\{.*\})?\s*$", re.S)
# Continuation lines of a stamped entry are indented by 18 spaces (the stamp's width).
CONTINUED = " " * 18

utterances = []  # (time, text)
key_events = []  # (time, type, key)
last_time = marks[0][0]
with open(args.log, encoding="utf-8", errors="replace") as f:
    lines = f.read().split("\n")
i = 0
while i < len(lines):
    line = lines[i]
    i += 1
    stamped = STAMP.match(line)
    if stamped:
        last_time = epoch(stamped.group(1))
        line = stamped.group(2)
        if line.startswith("SPEECH OUTPUT: '"):
            while i < len(lines) and lines[i].startswith(CONTINUED) and not STAMP.match(lines[i]):
                line += "\n" + lines[i][len(CONTINUED):]
                i += 1
    if line.startswith("SPEECH OUTPUT: '"):
        # A character or a key's name is logged without a stamp: it goes with the last one seen.
        said = SPEECH.match(line)
        text = said.group(1) if said else line[len("SPEECH OUTPUT: '"):].rsplit("'", 1)[0]
        utterances.append((last_time, text))
    elif line.startswith("KEYBOARD_EVENT:"):
        kind, key, when = line.split("type=", 1)[-1].strip(), "?", None
        while i < len(lines) and lines[i].startswith(" "):
            field = lines[i].strip()
            if field.startswith("keyval_name="):
                key = field[len("keyval_name="):].strip("()")
            elif field.startswith("time="):
                when = float(field[len("time="):])
            i += 1
        if when is None:
            # Orca 45 and later log the X server's timestamp instead, and the event without a
            # stamp of its own: the time of the line logged just before it.
            when = last_time
        if when is not None:
            last_time = when
            key_events.append((when, kind, key))


def mark_index(when):
    """The index of the last mark at or before the time (-1 before the first)."""
    index = -1
    for n, (t, _, _) in enumerate(marks):
        if t <= when:
            index = n
    return index


heard = {}  # step -> the utterances heard under its marks
under = [[] for _ in marks]
before = []
for when, text in utterances:
    n = mark_index(when)
    (under[n] if n >= 0 else before).append(text)
    if n >= 0:
        heard.setdefault(marks[n][1], []).append(text)


def shown(text):
    return text.replace("\n", "\\n")


for text in before:
    print(f"    '{shown(text)}'")
for n, (when, step, what) in enumerate(marks):
    stamp = datetime.datetime.fromtimestamp(when).strftime("%H:%M:%S.%f")[:-3]
    print(f"--- {stamp} [{step}] {what}")
    for text in under[n]:
        print(f"    '{shown(text)}'")

print()
failed = 0
for expected in args.expect:
    step, *alternatives = expected.split("|")
    speech = " ".join(" ".join(heard.get(step, [])).split())
    found = [words for words in alternatives
             if re.search(r"(?<!\w)" + re.escape(" ".join(words.split())) + r"(?!\w)", speech)]
    wanted = " or ".join(f'"{words}"' for words in alternatives)
    if found:
        print(f"heard   [{step}] {wanted}")
    else:
        print(f"MISSING [{step}] {wanted}")
        failed += 1

if args.expect:
    print(f"{len(args.expect) - failed} of {len(args.expect)} expected phrases heard")

if args.last_key is not None:
    handled = [e for e in key_events if e[0] >= args.last_key]
    if handled:
        print(f"ok      Orca handled the last key press ({len(key_events)} key events in all)")
    else:
        last = key_events[-1] if key_events else None
        seen = (f"its last key event {last[1]} {last[2]} at "
                f"{datetime.datetime.fromtimestamp(last[0]).strftime('%H:%M:%S.%f')[:-3]}, under "
                f"[{marks[mark_index(last[0])][1]}] {marks[mark_index(last[0])][2]}"
                if last else "no key event at all")
        print(f"FAIL    Orca did not handle the last key press: {seen}")
        failed += 1

sys.exit(1 if failed else 0)
