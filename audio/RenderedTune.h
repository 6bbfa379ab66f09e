// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

// A tune rendered ahead by the synthesizer: a WAV file (16-bit stereo PCM) beside the tune,
// "<n>.wav" for "<n>.mid", written by the build from the game's own tunes and SoundFont. It names
// what it was rendered from (the size and CRC-32 of the MIDI file and of the SoundFont), so the
// player plays it only in place of that very piece with that very sound: a tune the player has
// replaced, or another SoundFont, is synthesized as before.
namespace RenderedTune {

struct Header {
    int sampleRate = 44100;
    qint64 dataOffset = 0;   // where the samples begin in the file
    qint64 frames = 0;       // stereo frames in the file, the release tail included
    qint64 musicFrames = 0;  // frames until the piece's last tick
    int totalTicks = 0;      // the piece's length in MIDI ticks
    quint32 midiSize = 0, midiCrc = 0;
    quint32 soundFontSize = 0, soundFontCrc = 0;
};

// How long after a piece's last tick its rendering goes on, at most: as long as the synthesizer
// keeps sounding after a piece in the game (its release and reverb) before it is cut off.
constexpr double TailSeconds = 3.0;

// The frames of a rendering worth keeping: up to its piece's end, then up to the last frame that
// is not silent at 16 bits.
template <typename Rendering>
qint64 audibleFrames(const Rendering& rendering)
{
    qint64 frames = qint64(rendering.left.size());
    const auto silent = [](float sample) {
        return sample * 32767.0f < 0.5f && sample * 32767.0f > -0.5f;
    };
    while (frames > rendering.musicFrames && silent(rendering.left[std::size_t(frames - 1)]) &&
           silent(rendering.right[std::size_t(frames - 1)]))
        --frames;
    return frames;
}

// The file name of the rendering of `midiFile`: the same name with ".wav" for its extension.
QString wavNameFor(const QString& midiFile);

// Float samples (-1..1) to 16-bit, rounded to the nearest step and clipped; interleaved.
std::vector<qint16> toPcm16(const std::vector<float>& left, const std::vector<float>& right,
                            qint64 frames);

// A complete WAV file of `samples` (interleaved stereo) with its header.
QByteArray wavFile(const std::vector<qint16>& samples, const Header& header);

// The header of a rendering file; nothing when the file is missing, is not such a file or its
// sizes do not add up.
std::optional<Header> readHeader(const QString& path);

// The size and CRC-32 of the regular file `path`, read in pieces; nothing when it cannot be read.
struct Checksum {
    quint32 size = 0, crc = 0;
    bool operator==(const Checksum&) const = default;
};
std::optional<Checksum> checksumOfFile(const QString& path);
Checksum checksumOf(QByteArrayView bytes);

}  // namespace RenderedTune
