#pragma once

#include <QString>

// The player's own preferences, which the settings and record file has no room for: today only
// the colour symbols. They live in an INI file of their own, Glimmet/Preferences.ini in the
// player's configuration folder, so the record file stays as it always was. A missing, damaged
// or unreadable file reads as the defaults, and a file that cannot be written keeps nothing,
// without a word to the player: these are conveniences, never worth an error box.
namespace Preferences {

// $XDG_CONFIG_HOME/Glimmet/Preferences.ini, with ~/.config when XDG_CONFIG_HOME is unset, empty
// or not an absolute path; the same file QSettings names for the INI format in the user scope.
QString filePath();

bool colourSymbols();
// Returns whether the choice reached the file.
bool setColourSymbols(bool on);

}  // namespace Preferences
