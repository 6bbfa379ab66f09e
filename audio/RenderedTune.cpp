// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "audio/RenderedTune.h"

#include "storage/RegularFile.h"

#include <QFile>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace RenderedTune {

namespace {

// The chunk that names what a rendering was made from.
constexpr char SourceChunk[] = "glmt";
// Nine 32-bit fields: the version, seven for the values of Header (musicFrames takes two) and a
// closing zero.
constexpr quint32 SourceChunkSize = 36;
// readHeader refuses a file with another version, so a change to the chunk's layout needs a new
// number here.
constexpr quint32 SourceVersion = 1;

// No rendering of a jingle comes near this (ten minutes of stereo).
constexpr qint64 LargestRendering = qint64(10) * 60 * 44100 * 4;

void put32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void put16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

}  // namespace

// A dot counts as the start of an extension only after the last slash: "a/3.mid" gives "a/3.wav",
// but "a.d/3" gives "a.d/3.wav". With neither in the name both positions are -1 and the name is
// kept whole.
QString wavNameFor(const QString& midiFile)
{
    const qsizetype dot = midiFile.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = midiFile.lastIndexOf(QLatin1Char('/'));
    return (dot > slash ? midiFile.left(dot) : midiFile) + QStringLiteral(".wav");
}

// Interleaves the channels, left first. Both vectors must hold at least `frames` samples.
std::vector<qint16> toPcm16(const std::vector<float>& left, const std::vector<float>& right,
                            qint64 frames)
{
    std::vector<qint16> out(std::size_t(frames) * 2);
    const auto one = [](float sample) {
        const float scaled = std::nearbyint(sample * 32767.0f);
        // Clamped before the conversion, which is undefined for a float outside the range of the
        // integer: 1.5 scales to about 49150 and becomes 32767.
        return qint16(std::clamp(scaled, -32768.0f, 32767.0f));
    };
    for (qint64 i = 0; i < frames; ++i) {
        out[std::size_t(i) * 2] = one(left[std::size_t(i)]);
        out[std::size_t(i) * 2 + 1] = one(right[std::size_t(i)]);
    }
    return out;
}

QByteArray wavFile(const std::vector<qint16>& samples, const Header& header)
{
    const quint32 dataBytes = quint32(samples.size() * sizeof(qint16));
    QByteArray out;
    out.append("RIFF");
    // The size leaves out the eight bytes of "RIFF" and of the size itself: 80 plus the data.
    put32(out, 4 + (8 + 16) + (8 + SourceChunkSize) + (8 + dataBytes));
    out.append("WAVE");
    out.append("fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 2);  // stereo
    put32(out, quint32(header.sampleRate));
    // Bytes a second: a frame is two channels of two bytes, so 44100 frames make 176400.
    put32(out, quint32(header.sampleRate) * 4);
    put16(out, 4);
    put16(out, 16);
    out.append(SourceChunk, 4);
    put32(out, SourceChunkSize);
    put32(out, SourceVersion);
    put32(out, header.midiSize);
    put32(out, header.midiCrc);
    put32(out, header.soundFontSize);
    put32(out, header.soundFontCrc);
    put32(out, quint32(header.totalTicks));
    // The 64-bit count goes as two halves, the low one first.
    put32(out, quint32(header.musicFrames));
    put32(out, quint32(header.musicFrames >> 32));
    put32(out, 0);
    out.append("data");
    put32(out, dataBytes);
    for (qint16 sample : samples)
        put16(out, quint16(sample));
    return out;
}

// Accepts the fixed layout wavFile writes, not WAV files in general: the same chunks in another
// order, or with one between them, give nothing. The samples are not read or checked.
std::optional<Header> readHeader(const QString& path)
{
    QFile file;
    if (!RegularFile::open(file, path))
        return std::nullopt;
    const qint64 size = file.size();
    if (size > LargestRendering + 1024)
        return std::nullopt;
    const QByteArray head = file.read(12 + 8 + 16 + 8 + SourceChunkSize + 8);
    const auto* d = reinterpret_cast<const uchar*>(head.constData());
    // The length is tested first, so a short file is refused before a field past its end is read.
    if (head.size() != 12 + 8 + 16 + 8 + qsizetype(SourceChunkSize) + 8 ||
        !head.startsWith("RIFF") || head.mid(8, 8) != "WAVEfmt " ||
        qFromLittleEndian<quint32>(d + 16) != 16 || qFromLittleEndian<quint16>(d + 20) != 1 ||
        qFromLittleEndian<quint16>(d + 22) != 2 || qFromLittleEndian<quint16>(d + 34) != 16 ||
        head.mid(36, 4) != SourceChunk || qFromLittleEndian<quint32>(d + 40) != SourceChunkSize ||
        qFromLittleEndian<quint32>(d + 44) != SourceVersion || head.mid(80, 4) != "data")
        return std::nullopt;
    Header header;
    header.sampleRate = int(qFromLittleEndian<quint32>(d + 24));
    header.midiSize = qFromLittleEndian<quint32>(d + 48);
    header.midiCrc = qFromLittleEndian<quint32>(d + 52);
    header.soundFontSize = qFromLittleEndian<quint32>(d + 56);
    header.soundFontCrc = qFromLittleEndian<quint32>(d + 60);
    header.totalTicks = int(qFromLittleEndian<quint32>(d + 64));
    header.musicFrames = qint64(qFromLittleEndian<quint32>(d + 68)) |
                         (qint64(qFromLittleEndian<quint32>(d + 72)) << 32);
    const quint32 dataBytes = qFromLittleEndian<quint32>(d + 84);
    header.dataOffset = head.size();
    header.frames = dataBytes / 4;
    // The data must be whole frames and lie within the file, so a rendering cut short is refused.
    // A musicFrames with its top bit set reads as negative and fails here too.
    if (header.sampleRate < 8000 || header.sampleRate > 192000 || dataBytes % 4 != 0 ||
        header.dataOffset + qint64(dataBytes) > size || header.musicFrames > header.frames ||
        header.musicFrames <= 0 || header.totalTicks <= 0)
        return std::nullopt;
    return header;
}

// Gives the same result as checksumOfFile for the same bytes, so the two can be compared. The size
// must fit 32 bits.
Checksum checksumOf(QByteArrayView bytes)
{
    return {quint32(bytes.size()),
            quint32(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())))};
}

std::optional<Checksum> checksumOfFile(const QString& path)
{
    QFile file;
    if (!RegularFile::open(file, path))
        return std::nullopt;
    // zlib's starting value, which the loop carries from piece to piece; an empty file ends with
    // size 0 and this value.
    uLong crc = crc32(0, nullptr, 0);
    qint64 total = 0;
    // On the heap: a piece of the stack this size would stay in memory for the rest of the run.
    std::vector<char> buffer(65536);
    while (true) {
        const qint64 got = file.read(buffer.data(), qint64(buffer.size()));
        // A read that fails midway gives nothing, not the checksum of the part read so far.
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), uInt(got));
        total += got;
        // The size is kept in 32 bits; a larger file would wrap to a wrong one.
        if (total > qint64(0xFFFFFFFFu))
            return std::nullopt;
    }
    return Checksum{quint32(total), quint32(crc)};
}

}  // namespace RenderedTune
