// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "audio/MidiPlayer.h"
#include "audio/RenderedTune.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class PcmOutput;

// The music device of the game. A tune that has its rendering beside it (see RenderedTune), made
// from the very file and the very SoundFont it would be synthesized with, is played from that
// rendering to the sound server: no synthesizer is loaded or run for it. Every other piece (a
// tune the player has replaced, a machine without a sound server) goes to the synthesizer as
// before, with its errors as before. The commands keep the device's rules either way: a piece
// that plays plays on, one that has played to its end starts again, a close stops it at once.
//
// A rendering keeps its time by the clock whatever the sound server does with it: a server that
// does not answer in time leaves the piece silent, not the cues stuck, and one that has gone
// away is told once (OutputLost), the pieces after it silent until it is back. Every piece looks
// for the server again, also when there was none at the first: the music comes as soon as the
// server does.
class TunePlayer : public MidiPlayer {
public:
    struct Parts {
        // The synthesizer, for the pieces without a rendering.
        std::unique_ptr<MidiPlayer> synthesizer;
        // Makes the output for renderings (loads its module); null when there is none.
        std::function<std::unique_ptr<PcmOutput>()> makeOutput;
        // The SoundFont the synthesizer would play the game's tunes with.
        QString soundFont;
        // How long after a piece's end the output is let go (not before its rendering has
        // played out).
        int outputIdleMs = 3000;
    };

    explicit TunePlayer(Parts parts);
    ~TunePlayer() override;

    QString fileName() const override;
    void setFileName(const QString& name) override;
    void open() override;
    void close() override;
    void play() override;
    int error() const override;
    QString errorText() const override;

    // While a rendering is open: true, and the piece's place in MIDI ticks (how far it has got,
    // how long it is) and whether it has played to its end.
    bool playingRendering() const { return rendered; }
    int position() const;
    int length() const;
    bool playedToEnd() const;

    // The module's output, in the executable's folder; null when it cannot be loaded.
    static std::unique_ptr<PcmOutput> loadOutputModule(const QString& modulePath = {});

private:
    // Whether the open piece has a rendering the game can play (made from this very piece and
    // SoundFont) and an output to play it to; takes its place in the file.
    bool renderingFits();
    void openRendering();
    void pieceEnded();
    void releaseOutput();
    qint64 framesPlayed() const;

    Parts parts;
    QString name;
    bool rendered = false;  // the open piece is a rendering
    bool started = false;
    bool outputTried = false;
    bool playedOnce = false;
    bool lossTold = false;    // the server's going has been told, and it has not been back since
    bool serverSeen = false;  // a sound server has been there (answering or not) this run
    bool synthesizerMute = false;  // the synthesizer found no output of its own
    std::unique_ptr<PcmOutput> output;
    QString wavPath;
    RenderedTune::Header header;
    std::optional<RenderedTune::Checksum> soundFontSum;
    bool soundFontSummed = false;
    QElapsedTimer clock;
    qint64 endedAt = -1;  // frames played when the piece ended (or was stopped), else -1
    int code = NoError;
    QObject context;
    QTimer endTimer, idleTimer;
};
