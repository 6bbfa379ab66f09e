// A small helper for the settings file test: it runs the file reader or writer in a process of
// its own, so the test can run it as an ordinary user (permission bits do not stop root).
//
//   settings_file_probe uid          prints the effective user id
//   settings_file_probe load PATH    loads into start-up settings, prints the record it ends
//                                    with as hex; exit 0 when loaded, 3 when not opened
//   settings_file_probe save PATH    saves a record with the score 4242; exit 0 when saved, 3 not

#include "SettingsFile.h"
#include "StartupSettings.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "uid") == 0) {
        std::printf("%u\n", unsigned(geteuid()));
        return 0;
    }
    if (argc != 3)
        return 2;

    Settings s = startupSettings();
    const QString path = QString::fromLocal8Bit(argv[2]);

    if (std::strcmp(argv[1], "load") == 0) {
        const LoadResult result = LoadSettings(s, path);
        std::printf("%s\n", encodeSettings(s).toHex().constData());
        return result == LoadResult::Loaded ? 0 : 3;
    }
    if (std::strcmp(argv[1], "save") == 0) {
        s.BestScore = 4242;
        s.BestName = "Probe";
        return SaveSettings(s, path) ? 0 : 3;
    }
    return 2;
}
