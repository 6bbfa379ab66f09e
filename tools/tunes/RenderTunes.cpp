// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Renders each tune with the game's SoundFont, as the synthesizer plays it in the game, into a
// WAV file beside it ("3.mid" -> "3.wav"), which the game then plays instead of running the
// synthesizer. Each file names the tune and the SoundFont it was made from (see RenderedTune).
//
//   glimmet_render_tunes <SoundFont> <tune.mid>...
#include "audio/FluidSynthPlayer.h"
#include "audio/RenderedTune.h"

#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <SoundFont> <tune.mid>...\n", argv[0]);
        return 2;
    }
    const QString soundFont = QString::fromLocal8Bit(argv[1]);
    const auto fontSum = RenderedTune::checksumOfFile(soundFont);
    if (!fontSum) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const QString tune = QString::fromLocal8Bit(argv[i]);
        const auto tuneSum = RenderedTune::checksumOfFile(tune);
        const FluidSynthPlayer::Rendering rendering =
            FluidSynthPlayer::render(tune, soundFont, RenderedTune::TailSeconds);
        if (!tuneSum || !rendering.error.isEmpty()) {
            std::fprintf(stderr, "cannot render %s: %s\n", argv[i], qPrintable(rendering.error));
            return 1;
        }
        const qint64 frames = RenderedTune::audibleFrames(rendering);
        RenderedTune::Header header;
        header.sampleRate = rendering.sampleRate;
        header.musicFrames = rendering.musicFrames;
        header.totalTicks = rendering.totalTicks;
        header.midiSize = tuneSum->size;
        header.midiCrc = tuneSum->crc;
        header.soundFontSize = fontSum->size;
        header.soundFontCrc = fontSum->crc;
        const QByteArray wav = RenderedTune::wavFile(
            RenderedTune::toPcm16(rendering.left, rendering.right, frames), header);
        QFile out(RenderedTune::wavNameFor(tune));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(wav) != wav.size() ||
            !out.flush()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out.fileName()));
            return 1;
        }
    }
    return 0;
}
