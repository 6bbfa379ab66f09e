// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "storage/SettingsFile.h"

#include <QString>

#include <utility>

// Where the settings and record file lives. A game run from its own folder keeps "Glimmet.ini"
// beside the executable, as it always has. A game installed into a folder the player cannot
// write keeps it in the player's data folder instead, in the same format and under the same
// rules. The choice is made once, at start-up, and holds for the whole run.
class SettingsLocation {
public:
    // Beside the program when a file can really be made in programFolder, else in userFolder;
    // a file already in userFolder does not change the choice.
    static SettingsLocation choose(const QString& programFolder, const QString& userFolder);

    // The choice for the running program: its executable's folder or userDataFolder().
    static SettingsLocation forThisProgram();
    // The player's own file in userDataFolder(), whatever the program's folder allows.
    static SettingsLocation forPlayer();

    // The file's absolute path (empty when the player has no folder for it: nothing is read or
    // written then), and whether it lies beside the program.
    QString filePath() const { return path; }
    bool besideProgram() const { return portable; }

    // LoadSettings on the chosen file. Nothing is created, not even the player's folder.
    LoadResult load(Settings& s) const;
    // SaveSettings on the chosen file; the player's folder is made first when it is missing.
    bool save(const Settings& s) const;

private:
    SettingsLocation(QString path, bool portable) : path(std::move(path)), portable(portable) {}

    QString path;
    bool portable;
};

// True when a new file can be made in folder. Tried for real, with a uniquely named file that is
// removed at once: permission bits say nothing for root, nor for a read-only mount.
bool canCreateFileIn(const QString& folder);

// The game's folder in the player's data folder, by the XDG base-directory convention:
// $XDG_DATA_HOME/Glimmet, or ~/.local/share/Glimmet when XDG_DATA_HOME is unset, empty or not
// an absolute path (the home folder as homeFolder() finds it); empty without a home folder.
QString userDataFolder();
