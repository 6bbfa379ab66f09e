# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later

"""The game as a screen reader sees it, over AT-SPI.

Run inside a private D-Bus session under an X server of its own (accessibility-atspi.sh does
both). It starts the accessibility bus and the game, reads the settings page's accessible tree
and listens to the game's events while xdotool plays, keyboard only:

- on a first start the rules window names its text and button;
- every control of the settings page has its name and role (a table), the two clickable pictures
  are buttons that can be pressed, the sound switch says which key switches it;
- Alt+H switches the music, Tab brings the focus to the key set-up picture and Space starts the
  key set-up, whose five prompts reach the screen reader one after the other;
- the counters are read with their captions; the record's name dialog names its field by the
  prompt;
- a game over, Alt+O's key set-up and the farewell are reported as alerts carrying their text.

Prints one line per check and exits 1 when any failed.
"""

import argparse
import os
import struct
import subprocess
import sys
import time

parser = argparse.ArgumentParser()
parser.add_argument("--launcher", required=True)
parser.add_argument("--game", required=True)
args = parser.parse_args()

failures = []


def check(ok, what, detail=""):
    print(("ok   - " if ok else "FAIL - ") + what + (f"  [{detail}]" if detail and not ok else ""),
          flush=True)
    if not ok:
        failures.append(what)
    return ok


# The accessibility bus first: pyatspi connects to it when it is imported.
launcher = subprocess.Popen([args.launcher, "--launch-immediately"], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
for _ in range(100):
    probe = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                            "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                           capture_output=True, text=True)
    if probe.returncode == 0:
        break
    time.sleep(0.1)
else:
    print("FAIL - the accessibility bus did not start")
    sys.exit(1)

import pyatspi  # noqa: E402
from gi.repository import GLib  # noqa: E402

# The roles the checks name, by the role itself: the words a release prints for them differ
# (at-spi2-core 2.56 calls a push button "button").
ROLES = {
    "alert": pyatspi.ROLE_ALERT, "canvas": pyatspi.ROLE_CANVAS,
    "check box": pyatspi.ROLE_CHECK_BOX, "dialog": pyatspi.ROLE_DIALOG,
    "filler": pyatspi.ROLE_FILLER, "frame": pyatspi.ROLE_FRAME, "image": pyatspi.ROLE_IMAGE,
    "label": pyatspi.ROLE_LABEL, "panel": pyatspi.ROLE_PANEL,
    "push button": pyatspi.ROLE_PUSH_BUTTON, "radio button": pyatspi.ROLE_RADIO_BUTTON,
    "spin button": pyatspi.ROLE_SPIN_BUTTON, "text": pyatspi.ROLE_TEXT,
    "toggle button": pyatspi.ROLE_TOGGLE_BUTTON,
}
ROLE_WORDS = {int(role): word for word, role in ROLES.items()}


def role_of(node):
    """The role of an object in the words of ROLES, or as its release spells it if not there."""
    role = node.getRole()
    return ROLE_WORDS.get(int(role), node.getRoleName())


# Every event the game sends, with its source's role and name as they were when it came.
events = []


def on_event(event):
    try:
        role, name = role_of(event.source), event.source.name
    except Exception:  # the source may be gone already
        role, name = "?", "?"
    events.append((event.type, role, name, event.detail1))


for kind in ("object:property-change:accessible-name", "object:state-changed:showing",
             "object:state-changed:focused", "object:state-changed:checked", "window:activate"):
    pyatspi.Registry.registerEventListener(on_event, kind)


def pump(seconds=0.0, until=None):
    """Handles D-Bus traffic for some time, or until the condition holds; returns it."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.iteration(False):
            pass
        if until is not None and until():
            return True
        if time.monotonic() >= end:
            return until is None
        time.sleep(0.02)


run_dir = os.path.dirname(args.game)
env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
           QT_QPA_PLATFORM="xcb")
game_log = open(os.path.join(run_dir, "game.log"), "w")


def start_game():
    return subprocess.Popen([args.game], cwd=run_dir, env=env, stdout=game_log, stderr=game_log)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "Glimmet":
            return app
    return None


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def find(role, name, root=None):
    """The first object of the role (any role for None) and the name."""
    root = root or application()
    if root is None:
        return None
    for node in walk(root):
        if (role is None or role_of(node) == role) and node.name == name:
            return node
    return None


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def xdotool(*words):
    subprocess.run(["xdotool", *words], check=False, capture_output=True)


def focus_window(title):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                           capture_output=True, text=True).stdout.split()
    if found:
        xdotool("windowfocus", "--sync", found[0])
    return bool(found)


def alert_said(text, since, kind=None):
    """Whether an alert carrying the text was reported since event n (appearing, activated or
    renamed; only the given kind of event when one is given)."""
    return any(role == "alert" and text in name and kind in (None, type_)
               for type_, role, name, _ in events[since:])


def key_set_up(start, what):
    """Starts the key set-up with the given keys; its five prompts must reach the reader. The box
    stays up from one prompt to the next, so each new prompt must come as a change of its name
    (where the box is shown inside the main window, nothing else would tell)."""
    prompts = ["posun vlevo", "posun vpravo", "posun dolů", "rotaci objektu", "rotaci barev"]
    since = len(events)
    xdotool("key", *start)
    for step, prompt in enumerate(prompts):
        said = pump(5, lambda: alert_said("Stiskni tlačítko pro\n" + prompt, since,
                                          "object:property-change:accessible-name"))
        check(said, f"{what}: prompt {step + 1} \"{prompt}\" reported as an alert",
              repr([e for e in events[since:] if e[1] in ("alert", "label")]))
        # Answered in any case, so a failure here leaves the game as the next checks expect it.
        xdotool("key", "x")
    pump(1)


# A first start, without a settings file: the rules come first, in a window whose text and
# button a screen reader can name. Enter closes it; Escape then closes the game.
game = start_game()
rules = None
if pump(20, lambda: find("dialog", "Pravidla hry") is not None):
    rules = find("dialog", "Pravidla hry")
check(rules is not None, "the rules window is \"Pravidla hry\"")
if rules is not None:
    text = [n for n in walk(rules) if n.name == "Pravidla hry" and n is not rules and
            role_of(n) != "dialog"]
    check(bool(text), "the rules text is named \"Pravidla hry\"",
          repr([(role_of(n), n.name) for n in walk(rules)]))
    check(find("push button", "OK", rules) is not None, "the rules window's button is \"OK\"")
    focus_window("Pravidla hry")
    xdotool("key", "Return")
pump(10, lambda: find("check box", "Rozšířené kostky") is not None)
focus_window("Glimmet")
xdotool("key", "Escape")
try:
    game.wait(10)
except subprocess.TimeoutExpired:
    game.kill()
    game.wait()

# A settings file of the start-up values with a record of -1, so the first game over is a record
# and asks for a name, and the second shows the game-over message. No rules window at start.
with open(os.path.join(run_dir, "Glimmet.ini"), "wb") as f:
    f.write(struct.pack("<8i2?i21s", 0x64, 0x66, 0x65, 0x60, 0x61, 5, 3, 9, True, False, -1,
                        b"\0" * 21))
game = start_game()
if not pump(20, lambda: find("check box", "Rozšířené kostky") is not None):
    print("FAIL - the game's window did not appear on the accessibility bus")
    game.kill()
    sys.exit(1)
app = application()

# The settings page: role and name of every control, and the help a description gives.
EXPECTED = [
    # role, name, words in the description
    ("frame", "Glimmet", None),
    ("push button", "Ovládání", "Alt+O"),
    ("push button", "Start", "Enter"),
    ("label", "Nastavení parametrů hry", None),
    # The radio groups: named once, by the buttons' group, not as panels entered.
    ("filler", "Počet sloupců", None),
    ("filler", "Počet barev", None),
    ("filler", "Druh hry", None),
    ("radio button", "Glimmet", None),
    ("radio button", "Glimmet II", None),
    ("check box", "Rozšířené kostky", None),
    ("spin button", "Obtížnost", "1 až 9"),
    ("check box", "Hudba", "Alt+H"),
    ("image", "Glimmet", None),
    ("canvas", "Hrací pole", None),
    ("canvas", "Další kostka", None),
]
for role, name, words in EXPECTED:
    node = find(role, name, app)
    ok = node is not None and (words is None or words in node.description)
    check(ok, f"{role} \"{name}\"" + (f" described with \"{words}\"" if words else ""),
          "missing" if node is None else repr(node.description))

# Nothing a player can operate on the settings page goes unnamed.
page = find("check box", "Rozšířené kostky", app).parent.parent.parent
operable = {"push button", "check box", "radio button", "spin button", "toggle button"}
unnamed = [role_of(n) for n in walk(page) if role_of(n) in operable and not n.name]
check(not unnamed, "every control of the settings page has a name", repr(unnamed))
for name in ("Ovládání", "Start"):
    picture = find("push button", name, app)
    names = []
    if picture is not None:
        actions = picture.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
    check("Press" in names, f"the picture \"{name}\" can be pressed", repr(names))

# Music off with Alt+H, from the keyboard alone. The focus is on the first setting (its checked
# button, "10" columns), not on the pictures or the switch, which show a focus frame only when
# Tab brings the focus to them.
focus_window("Glimmet")
pump(0.5)
holders = [(role_of(n), n.name) for n in walk(page)
           if n.getState().contains(pyatspi.STATE_FOCUSED)]
check(holders == [("radio button", "10")], "the focus starts on the first setting's checked button",
      repr(holders))
# The switch, by its name or else by where it lies (the one check box in a filler).
sound = find("check box", "Hudba", app) or next(
    n for n in walk(page) if role_of(n) == "check box" and role_of(n.parent) == "filler")
was_on = sound.getState().contains(pyatspi.STATE_CHECKED)
xdotool("key", "alt+h")
check(pump(3, lambda: sound.getState().contains(pyatspi.STATE_CHECKED) != was_on),
      "Alt+H switches the music")

# Tab brings the focus to the key set-up picture; Space starts the key set-up.
controls = find("push button", "Ovládání", app)


def focused(node):
    return node is not None and node.getState().contains(pyatspi.STATE_FOCUSED)


for _ in range(12):
    if focused(controls):
        break
    xdotool("key", "Tab")
    pump(0.3)
if check(focused(controls), "Tab brings the focus to \"Ovládání\""):
    key_set_up(["space"], "Space on \"Ovládání\"")

# A game: the counters are read with their captions.
focus_window("Glimmet")
xdotool("key", "Return")
def game_shown():
    pause = find("push button", "Pausa", app)
    return pause is not None and showing(pause)


pump(5, game_shown)
check(find("label", "Body: 0", app) is not None, "the score counter reads \"Body: 0\"")
labels = [n.name for n in walk(app) if role_of(n) == "label"]
for caption in ("Životy: ", "Kolo: "):
    check(any(n.startswith(caption) and n[len(caption):].isdigit() for n in labels),
          f"a counter reads \"{caption}N\"", repr(labels))

# Escape ends it with a record: the name dialog names its field by its prompt.
xdotool("key", "Escape")
field = None
if pump(10, lambda: find("text", "Zadej své jméno", app) is not None):
    field = find("text", "Zadej své jméno", app)
check(field is not None, "the record's name field is named \"Zadej své jméno\"",
      repr([(role_of(n), n.name) for n in walk(app) if role_of(n) == "text"]))
check(find("dialog", "Nejlepší skóre!", app) is not None, "the name dialog is \"Nejlepší skóre!\"")
focus_window("Nejlepší skóre!")
xdotool("type", "Ada")
xdotool("key", "Return")
pump(10, lambda: find("dialog", "Nejlepší skóre!", app) is None)

# The next game over is the message, reported as an alert.
pump(1)
focus_window("Glimmet")
xdotool("key", "Return")
pump(5, game_shown)
since = len(events)
xdotool("key", "Escape")
check(pump(5, lambda: alert_said("Konec hry, skóre: 0", since)),
      "the game over is reported as an alert \"Konec hry, skóre: 0\"",
      repr([e for e in events[since:] if e[1] in ("alert", "label")]))
for type_, role, name, detail in events[since:]:
    if role == "alert" and "Konec hry" in name:
        print(f"       {type_}: {role} {name!r}")
pump(7, lambda: showing(find("check box", "Rozšířené kostky", app)))

# Alt+O starts the key set-up from anywhere on the settings page.
focus_window("Glimmet")
key_set_up(["alt+o"], "Alt+O")

# Escape closes the game; the farewell is reported too.
since = len(events)
focus_window("Glimmet")
xdotool("key", "Escape")
check(pump(5, lambda: alert_said("Těšilo mne,", since)), "the farewell is reported as an alert")
try:
    game.wait(10)
except subprocess.TimeoutExpired:
    game.kill()
    check(False, "the game ends after the farewell")
launcher.terminate()

if failures:
    game_log.close()
    print("--- game output")
    print(open(os.path.join(run_dir, "game.log")).read())
print(f"{len(failures)} of the checks failed" if failures else "all checks passed")
sys.exit(1 if failures else 0)
