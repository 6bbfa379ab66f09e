// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

// The player's own preferences, which the settings and record file has no room for: the colour
// symbols, and whether the game listens to gamepads. They live in an INI file of their own,
// Glimmet/Preferences.ini in the player's configuration folder, so the record file stays as it
// always was. A missing, damaged
// or unreadable file reads as the defaults, and a file that cannot be written keeps nothing,
// without a word to the player: these are conveniences, never worth an error box.
//
// The game reads and writes the file itself, and only a file it understands whole:
//
//   [Display]
//   ColourSymbols=true          (or false)
//   [Input]
//   Gamepad=false               (or true)
//
// each section with its one key, in either order and either one alone, which is exactly what it
// writes, plus what a player editing it by hand may add and the game keeps byte for byte: blank lines, comment lines starting with ';' or '#' (UTF-8), spaces and
// tabs around the names and the value, CRLF line ends, a last line without its line end. A file
// holding anything else (another section or key, a key twice or outside its section, a value
// other than true or false, bytes that are not UTF-8 text, control characters, more than
// kMaxFileBytes) is not the game's: it reads as the defaults (no symbols, the gamepad on) and is
// never rewritten.
namespace Preferences {

// A file of the game's is at most 52 bytes; this leaves a player room for comments, and no more
// is ever read.
inline constexpr qint64 kMaxFileBytes = 4096;

// $XDG_CONFIG_HOME/Glimmet/Preferences.ini, with ~/.config when XDG_CONFIG_HOME is unset, empty
// or not an absolute path; the same file QSettings names for the INI format in the user scope.
// Empty when the player has no home folder (see homeFolder()): nothing is read or written then.
QString filePath();

bool colourSymbols();
// Returns whether the file now holds the choice. Only a file the game understands is changed
// (its value, nothing else), or a missing one made with its folders; one the player made
// read-only is left alone. The new file replaces the old one whole, so a failed write leaves
// the old file as it was.
bool setColourSymbols(bool on);

// Whether gamepads play the game: on unless the file says Gamepad=false. The game itself never
// writes it; a player turns the pad off by hand, and setGamepad is there for the same edit
// made by a program (the tests). Changed the way setColourSymbols changes its value.
bool gamepad();
bool setGamepad(bool on);

}  // namespace Preferences
