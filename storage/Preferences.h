// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

// The player's own preferences, which the settings and record file has no room for: the colour
// symbols, and whether the game listens to gamepads. They live in an INI file of their own,
// Glimmet/Preferences.ini in the player's configuration folder, so the record file stays as it
// always was. A missing or unreadable file reads as the defaults, and a file that cannot be
// written keeps nothing, without a word to the player: these are conveniences, never worth an
// error box.
//
// The game reads and writes the file itself. What it writes is
//
//   [Display]
//   ColourSymbols=true          (or false)
//   [Input]
//   Gamepad=false               (or true)
//
// and it reads that as a player or another release of the game may have left it, keeping what it
// does not know, as INI readers that share a file do:
//
// - Sections and keys it does not know (a newer release's [Sound] Volume=3) are kept, byte for
//   byte, and so are blank lines, comment lines starting with ';' or '#', spaces and tabs around
//   names and values, CRLF line ends, a UTF-8 byte order mark, a last line without its line end.
// - A damaged line is ignored, and kept as it stands: a line with control characters or bytes
//   that are not UTF-8, a line that is neither a section, a key with its value, a comment nor
//   blank. A key whose value is not one its preference takes (ColourSymbols=yes) reads as the
//   default; a switch writes its value there. Keys outside their section are not theirs.
// - A key given twice counts where it was given last; a switch changes that one.
// - A file of more than kMaxFileBytes, or one that cannot be read (not a regular file, no
//   access, an input/output error), reads as the defaults and is never rewritten.
//
// Names are compared exactly (case and all), as the game writes them.
namespace Preferences {

// A file of the game's is at most 52 bytes; this leaves a player room for comments and a newer
// release room for more, and no more is ever read.
inline constexpr qint64 kMaxFileBytes = 4096;

// One preference: where it stands in the file and the values it takes. A yes-or-no is written
// true or false and read as 1 or 0; a number is written in decimal and read only within its
// range. Anything else there reads as the fallback.
struct Preference {
    enum class Kind { YesNo, Number };
    const char* section;  // without its brackets
    const char* key;
    Kind kind;
    int minimum;
    int maximum;
    int fallback;
};

inline constexpr Preference kColourSymbols{
    "Display", "ColourSymbols", Preference::Kind::YesNo, 0, 1, 0};
inline constexpr Preference kGamepad{"Input", "Gamepad", Preference::Kind::YesNo, 0, 1, 1};

// $XDG_CONFIG_HOME/Glimmet/Preferences.ini, with ~/.config when XDG_CONFIG_HOME is unset, empty
// or not an absolute path; the same file QSettings names for the INI format in the user scope.
// Empty when the player has no home folder (see homeFolder()): nothing is read or written then.
QString filePath();

// The preference as the file holds it, or its fallback.
int value(const Preference& preference);
// Returns whether the file now holds the value (one outside the preference's range is refused).
// Only its value changes, or its line is added (to its section, or with its section at the
// end); every other byte stays. A missing file is made, with its folders; one the player made
// read-only is left alone. The new file replaces the old one whole, so a failed write leaves
// the old file as it was.
bool setValue(const Preference& preference, int value);

inline bool colourSymbols()
{
    return value(kColourSymbols) != 0;
}
inline bool setColourSymbols(bool on)
{
    return setValue(kColourSymbols, on);
}

// Whether gamepads play the game: on unless the file says Gamepad=false. The game itself never
// writes it; a player turns the pad off by hand, and setGamepad is there for the same edit made
// by a program (the tests).
inline bool gamepad()
{
    return value(kGamepad) != 0;
}
inline bool setGamepad(bool on)
{
    return setValue(kGamepad, on);
}

}  // namespace Preferences
