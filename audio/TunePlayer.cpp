// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "audio/TunePlayer.h"

#include "audio/ModuleLoader.h"
#include "audio/PcmOutput.h"
#include "platform/Process.h"
#include "storage/RegularFile.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>

namespace {

// As the synthesizer bounds a tune it reads.
constexpr qint64 LargestTune = qint64(4) << 20;
// What the sound server may still hold of a stream when its last samples have been sent.
constexpr int TailDrainMs = 400;

}  // namespace

TunePlayer::TunePlayer(Parts parts) : parts(std::move(parts))
{
    endTimer.setSingleShot(true);
    idleTimer.setSingleShot(true);
    QObject::connect(&endTimer, &QTimer::timeout, &context, [this] { pieceEnded(); });
    QObject::connect(&idleTimer, &QTimer::timeout, &context, [this] { releaseOutput(); });
}

TunePlayer::~TunePlayer()
{
    close();
    output.reset();
}

std::unique_ptr<PcmOutput> TunePlayer::loadOutputModule(const QString& modulePath)
{
    const QString path = modulePath.isEmpty()
                             ? Process::moduleFolder() + QStringLiteral("/libglimmet_pcm.so")
                             : modulePath;
    const auto create =
        loadModuleFactory<GlimmetCreatePcmOutput>(path, "glimmet_create_pcm_output");
    return create ? std::unique_ptr<PcmOutput>(create()) : nullptr;
}

QString TunePlayer::fileName() const
{
    return name;
}

void TunePlayer::setFileName(const QString& fileName)
{
    name = fileName;
    if (parts.synthesizer)
        parts.synthesizer->setFileName(fileName);
}

bool TunePlayer::renderingFits()
{
    if (!parts.makeOutput || name.isEmpty())
        return false;
    const auto found = RenderedTune::readHeader(RenderedTune::wavNameFor(name));
    if (!found)
        return false;
    const RegularFile::Contents midi = RegularFile::read(name, LargestTune);
    if (midi.outcome != RegularFile::Contents::Read ||
        RenderedTune::checksumOf(midi.bytes) !=
            RenderedTune::Checksum{found->midiSize, found->midiCrc})
        return false;
    if (!soundFontSummed) {
        soundFontSummed = true;
        soundFontSum = RenderedTune::checksumOfFile(parts.soundFont);
    }
    if (soundFontSum != RenderedTune::Checksum{found->soundFontSize, found->soundFontCrc})
        return false;
    // The output is made once: without its module every piece goes to the synthesizer for the
    // rest of the run.
    if (!output) {
        if (outputTried)
            return false;
        outputTried = true;
        output = parts.makeOutput();
        if (!output)
            return false;
    }
    wavPath = RenderedTune::wavNameFor(name);
    header = *found;
    return true;
}

void TunePlayer::openRendering()
{
    rendered = true;
    started = false;
    endedAt = -1;
    code = NoError;
}

void TunePlayer::open()
{
    close();
    const bool fits = renderingFits();
    if (fits) {
        // The sound server is looked for at every piece, whatever it was at the last one. A
        // server that is there, or there but not answering yet, keeps the renderings: they play
        // when it answers, and are silent while it does not (the synthesizer would wait for it
        // just the same). One that has been there and is gone keeps them too, silent, until it
        // is back. Without one so far, the synthesizer may have an output of its own (a machine
        // without a sound server); once it has found none, the renderings wait for a server.
        const PcmOutput::Server server = output->connect();
        if (server != PcmOutput::Server::Absent)
            serverSeen = true;
        if (serverSeen || synthesizerMute || server != PcmOutput::Server::Absent) {
            openRendering();
            return;
        }
    }
    rendered = false;
    if (!parts.synthesizer) {
        code = NoOutputDevice;
        throw MidiPlayerError("no synthesizer");
    }
    try {
        parts.synthesizer->open();
    } catch (const MidiPlayerError&) {
        // Nothing to play through, neither a sound server nor an output of the synthesizer's:
        // the piece plays silent by the clock, and the next one looks for the server again.
        if (fits && parts.synthesizer->error() == NoOutputDevice) {
            synthesizerMute = true;
            openRendering();
            return;
        }
        throw;
    }
}

void TunePlayer::close()
{
    if (rendered) {
        endTimer.stop();
        if (output)
            output->stop();
        rendered = false;
        started = false;
        code = NoError;
        idleTimer.start(parts.outputIdleMs);
        return;
    }
    if (parts.synthesizer)
        parts.synthesizer->close();
}

void TunePlayer::play()
{
    if (!rendered) {
        if (!parts.synthesizer)
            throw MidiPlayerError("No device is open");
        parts.synthesizer->play();
        return;
    }
    if (started && endedAt < 0) {
        // Still playing: it plays on.
        code = NoError;
        return;
    }
    idleTimer.stop();
    const PcmOutput::Server server =
        output ? output->play(wavPath, header.dataOffset, header.frames, header.sampleRate)
               : PcmOutput::Server::Absent;
    code = NoError;
    if (server == PcmOutput::Server::Absent) {
        // The sound server has gone since it was last there. Told once, reported like a failed
        // play of the synthesizer, the code giving way to 0 when the report comes; the pieces
        // after it are silent without a word until the server is back. A server never there is
        // no loss to tell.
        if (!lossTold && serverSeen) {
            lossTold = true;
            code = OutputLost;
            QTimer::singleShot(0, &context, [this] {
                if (rendered)
                    code = NoError;
            });
        }
    } else if (server == PcmOutput::Server::Ready) {
        lossTold = false;
        serverSeen = true;
        if (!playedOnce) {
            // Connecting to the sound server leaves its buffers freed on the heap: give them back.
            playedOnce = true;
            Process::returnFreedMemory();
        }
    }
    // The piece keeps its time whether the server plays it or not.
    started = true;
    endedAt = -1;
    clock.start();
    endTimer.start(int(header.musicFrames * 1000 / header.sampleRate) + 1);
}

int TunePlayer::error() const
{
    if (!rendered && code == NoError && parts.synthesizer)
        return parts.synthesizer->error();
    return code;
}

QString TunePlayer::errorText() const
{
    if (!rendered && code == NoError && parts.synthesizer)
        return parts.synthesizer->errorText();
    switch (code) {
    case NoError: return QCoreApplication::translate("Music", "Příkaz byl úspěšně dokončen.");
    case OutputLost:
        return QCoreApplication::translate("Music",
                                           "Spojení se zvukovým serverem se přerušilo a %1 "
                                           "nelze přehrát. Hudba začne znovu hrát, až bude "
                                           "zvukový server zase k dispozici.")
            .arg(QDir::toNativeSeparators(name));
    case NoOutputDevice:
        return QCoreApplication::translate("Music",
                                           "Chybí výstup MIDI: syntezátor se nepodařilo načíst.");
    default: return QCoreApplication::translate("Music", "Neznámý kód chyby");
    }
}

qint64 TunePlayer::framesPlayed() const
{
    if (!started)
        return 0;
    if (endedAt >= 0)
        return endedAt;
    return std::min(clock.elapsed() * header.sampleRate / 1000, header.musicFrames);
}

int TunePlayer::position() const
{
    if (!rendered)
        return 0;
    return int(framesPlayed() * header.totalTicks / header.musicFrames);
}

int TunePlayer::length() const
{
    return rendered && started ? header.totalTicks : 0;
}

bool TunePlayer::playedToEnd() const
{
    return rendered && started && endedAt >= 0;
}

void TunePlayer::pieceEnded()
{
    if (!rendered || !started)
        return;
    endedAt = header.musicFrames;
    code = NoError;
    // The output goes as the synthesizer's did, outputIdleMs after the piece's end, but not
    // before the rendering's release tail has been played out of the sound server's buffer.
    const qint64 tailMs = (header.frames - header.musicFrames) * 1000 / header.sampleRate;
    idleTimer.start(std::max(int(tailMs) + TailDrainMs, parts.outputIdleMs));
}

void TunePlayer::releaseOutput()
{
    if (rendered && started && endedAt < 0)
        return;
    if (output) {
        output->stop();
        output->release();
    }
}
