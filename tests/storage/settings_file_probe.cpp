// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// A small helper for the settings file tests: it runs the file reader or writer in a process of
// its own, so a test can run it as an ordinary user (permission bits do not stop root), or run
// two of them at once as two copies of the game.
//
//   settings_file_probe uid          prints the effective user id
//   settings_file_probe load PATH    loads into start-up settings, prints the record it ends
//                                    with as hex; exit 0 when loaded, 3 when not opened
//   settings_file_probe save PATH    saves a record with the score 654321; exit 0 when saved,
//                                    3 not
//   settings_file_probe copy PATH SCORE NAME DIFFICULTY
//                                    a copy of the game: loads, prints "loaded", waits for a
//                                    line on its input (the window closes), then, as a game
//                                    would have, takes the record when SCORE beats the loaded
//                                    one, sets the speed and saves; prints "saved", exit 0, or
//                                    exit 3 when the save failed

#include "StartupSettings.h"
#include "storage/SettingsFile.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "uid") == 0) {
        std::printf("%u\n", unsigned(geteuid()));
        return 0;
    }
    if (argc < 3)
        return 2;

    Settings s = startupSettings();
    const QString path = QString::fromLocal8Bit(argv[2]);

    if (argc == 3 && std::strcmp(argv[1], "load") == 0) {
        const LoadResult result = LoadSettings(s, path);
        std::printf("%s\n", encodeSettings(s).toHex().constData());
        return result == LoadResult::Loaded ? 0 : 3;
    }
    if (argc == 3 && std::strcmp(argv[1], "save") == 0) {
        s.BestScore = 654321;
        s.BestName = "Probe";
        return SaveSettings(s, path) ? 0 : 3;
    }
    if (argc == 6 && std::strcmp(argv[1], "copy") == 0) {
        LoadSettings(s, path);
        std::printf("loaded\n");
        std::fflush(stdout);
        char line[64];
        if (!std::fgets(line, sizeof line, stdin))
            return 2;
        const int score = std::atoi(argv[3]);
        if (score > s.BestScore) {
            s.BestScore = score;
            s.BestName = argv[4];
        }
        s.Difficulty = std::atoi(argv[5]);
        if (!SaveSettings(s, path))
            return 3;
        std::printf("saved\n");
        return 0;
    }
    return 2;
}
