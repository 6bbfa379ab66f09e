// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// A small helper for the settings location test: it makes the game's start-up choice of the
// settings file in a process of its own, so the test can run it as an ordinary user (permission
// bits do not stop root).
//
//   settings_location_probe uid                     prints the effective user id
//   settings_location_probe creatable FOLDER        exit 0 when a file can be made there, 1 not
//   settings_location_probe run PROGRAM USER        chooses between the two folders, then runs
//                                                   the game's load and save (below)
//   settings_location_probe here                    the same for this executable's folder and
//                                                   the player's data folder from the environment
//
// run and here print the chosen path, "beside" or "user", and the record as loaded into the
// start-up settings (hex) or "not loaded"; then they save that record with the best score one
// higher, as a game that set a new record would. Exit 0, or 3 when the save failed.

#include "StartupSettings.h"
#include "storage/SettingsLocation.h"

#include <QCoreApplication>

#include <unistd.h>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "uid") == 0) {
        std::printf("%u\n", unsigned(geteuid()));
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "creatable") == 0)
        return canCreateFileIn(QString::fromLocal8Bit(argv[2])) ? 0 : 1;

    const bool run = argc == 4 && std::strcmp(argv[1], "run") == 0;
    const bool here = argc == 2 && std::strcmp(argv[1], "here") == 0;
    if (!run && !here)
        return 2;
    const SettingsLocation location =
        run ? SettingsLocation::choose(QString::fromLocal8Bit(argv[2]),
                                       QString::fromLocal8Bit(argv[3]))
            : SettingsLocation::forThisProgram();

    Settings s = startupSettings();
    const bool loaded = location.load(s) == LoadResult::Loaded;
    std::printf("%s\n%s\n%s\n", qPrintable(location.filePath()),
                location.besideProgram() ? "beside" : "user",
                loaded ? encodeSettings(s).toHex().constData() : "not loaded");
    s.BestScore += 1;
    return location.save(s) ? 0 : 3;
}
