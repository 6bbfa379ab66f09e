// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// A small helper for the music test: the music cues on the real synthesizer in a process whose
// address space is cut to what it already uses and a megabyte more, so that reading a tune of a
// few megabytes runs out of memory for real.
//
//   music_memory_probe TUNE_FOLDER
//
// asks for tune 1 three times and tune 2 once, prints "box TEXT" for every error box, then
// "code N" with the player's recorded code. Exit 0, or 2 when the limit could not be set.

#include "audio/FluidSynthPlayer.h"
#include "audio/MusicCues.h"
#include "core/Settings.h"

#include <QCoreApplication>
#include <QFile>

#include <sys/resource.h>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    FluidSynthPlayer::Options options;
    options.soundFontPlaces = {};
    FluidSynthPlayer player(options);
    Settings settings;
    MusicCues cues(
        settings, player,
        [](const QString& text) {
            std::printf("box %s\n", qPrintable(text));
            std::fflush(stdout);
        },
        QString::fromLocal8Bit(argv[1]));

    // The address space in use now, from the kernel's own count.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 2;
    qint64 used = 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            used = line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
    }
    const rlimit limit{rlim_t(used + (1 << 20)), rlim_t(used + (1 << 20))};
    if (used == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
        return 2;

    cues.PlayTune(1);
    cues.PlayTune(1);
    cues.PlayTune(2);
    cues.PlayTune(1);
    std::printf("code %d\n", player.error());
    return 0;
}
