// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "audio/MidiPlayer.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <memory>
#include <vector>

// The music device: FluidSynth with a General MIDI SoundFont, playing one MIDI file at a time
// through the system's audio output. The synthesizer and its SoundFont are made on the first
// open, so start-up does not wait for them, and live until the player is destroyed. The audio
// driver renders all the time it exists, silence too, so it is let go a few seconds after a
// piece has played out and its notes have died away, and is made again for the next piece.
//
// All commands run on the user-interface thread. FluidSynth plays on threads of its own; the one
// thing that comes back from them, the report that a piece has played to its end, is handed to
// the user-interface thread before it touches the player. Between pieces nothing of the player
// runs but the audio driver. The audio driver is made and deleted on a thread of its own, waited
// for a bounded time only: a sound server that has stopped answering would hold FluidSynth in
// either for good. A piece without a driver plays to nobody, keeping its time.
class FluidSynthPlayer : public MidiPlayer {
public:
    struct Options {
        // Where the SoundFont is looked for, in order: a file, or a folder standing for any
        // *.sf2 in it (by name). The first that loads is used; when a piece plays presets it
        // lacks, the next that loads is added.
        QStringList soundFontPlaces = defaultSoundFontPlaces();
        // Audio drivers to try in order; an empty name is FluidSynth's default.
        // The sound server first: FluidSynth's default here is ALSA, whose configuration costs
        // memory even where it then fails.
        QStringList audioDrivers = {QStringLiteral("pulseaudio"), QString(),
                                    QStringLiteral("pipewire"), QStringLiteral("alsa")};
        // How long the audio driver stays after a piece has played out before it is let go
        // (with whatever still rings, far below hearing by then).
        int driverIdleMs = 3000;
        // More FluidSynth settings by name (for example "audio.file.name"), set before the
        // synthesizer is made.
        QMap<QString, QString> settings;
    };

    FluidSynthPlayer();
    explicit FluidSynthPlayer(Options options);
    ~FluidSynthPlayer() override;
    FluidSynthPlayer(const FluidSynthPlayer&) = delete;
    FluidSynthPlayer& operator=(const FluidSynthPlayer&) = delete;

    QString fileName() const override;
    void setFileName(const QString& name) override;
    void open() override;
    void close() override;
    void play() override;
    int error() const override;
    QString errorText() const override;

    bool isOpen() const;
    // The piece being played, in MIDI ticks: how far it has got and how long it is (0 until it
    // has started).
    int position() const;
    int length() const;
    bool playedToEnd() const;
    // Notes sounding in the synthesizer right now.
    int activeVoices() const;
    // Whether the audio driver exists (it renders, and costs processor time, while it does).
    bool rendering() const;
    // The SoundFont in use; empty before the first open, or when none could be loaded.
    QString soundFont() const;
    // All SoundFonts loaded: the first, then those loaded for a piece that plays presets the
    // ones before did not have.
    QStringList soundFonts() const;

    // The game's own Glimmet.sf2 beside the executable (the presets of its tunes), then
    // /usr/share/sounds/sf2/default-GM.sf2, the other SoundFonts of that folder, and any other
    // SoundFont beside the executable.
    static QStringList defaultSoundFontPlaces();
    static QString findSoundFont(const QStringList& places);

    // A MIDI file rendered without an audio driver, as fast as the machine goes.
    struct Rendering {
        int sampleRate = 44100;
        std::vector<float> left, right;  // the whole rendering, release tail included
        qint64 musicFrames = 0;          // frames until the piece's last tick
        int totalTicks = 0;              // the piece's length in MIDI ticks
        QString error;                   // empty when the piece was rendered
    };
    // Renders with the synthesizer settings of live play, then tailSeconds after the piece's
    // last tick; gives up after maxSeconds.
    static Rendering render(const QString& midiFile, const QString& soundFont,
                            double tailSeconds = 1.0, double maxSeconds = 60.0);

private:
    struct Core;
    struct DriverJob;
    struct Engine;
    struct Playing;
    enum class DriverStart {
        Started,  // a driver renders
        Silent,   // the output does not answer (yet): the piece is silent, the next one tries again
        Failed,   // no driver would start: the output has gone
    };

    [[noreturn]] void fail(int code);
    void start();
    bool startEngine();
    bool loadNextSoundFont(Engine& engine);
    void loadPresetsFor(const QByteArray& midi);
    DriverStart startDriver();
    void releaseDriverWhenIdle();
    void retire(std::unique_ptr<Playing> playing);
    void postReport();
    void pieceEnded(quint64 id);
    void queryMode();

    Options m_options;
    QString m_fileName;
    QByteArray m_midi;  // the open file's contents
    bool m_open = false;
    int m_error = NoError;
    QString m_errorFile;
    std::unique_ptr<Engine> m_engine;
    bool m_engineTried = false;
    // A driver still being made after the wait for it was given up; no other is tried beside it.
    std::shared_ptr<DriverJob> m_driverJob;
    bool m_lossTold = false;  // the output's going has been told, and no driver has started since
    std::unique_ptr<Playing> m_playing;
    quint64 m_plays = 0;
    // Where the last piece stood when it reached its end and its player was let go.
    struct Ended {
        int position = 0;
        int length = 0;
        bool reached = false;
    } m_ended;
    // Stopped players, deleted RetireDelayMs after their stop.
    static constexpr int RetireDelayMs = 100;
    std::deque<std::unique_ptr<Playing>> m_retired;
    // Lives on the user-interface thread; reports from FluidSynth's threads are queued to it.
    QObject m_reports;
    // Lets the audio driver go when nothing has played for a while.
    QTimer m_idle;
};
