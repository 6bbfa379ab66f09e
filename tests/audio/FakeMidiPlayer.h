// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "audio/MidiPlayer.h"

#include <QFileInfo>
#include <QMap>
#include <QStringList>

// A music device for the cue tests. It logs each device command with what it did, by file name
// without the folder ("open 3.mid", "play 3.mid: start", "play 3.mid: plays on"), counts every
// call (queries too), and fails the commands it is told to fail. The test plays the part of the
// device's later reports: pieceEnds() and report().
class FakeMidiPlayer : public MidiPlayer {
public:
    QStringList log;
    mutable int calls = 0;
    QMap<QString, int> openFailures;  // file name (without folder) -> code its open records
    bool noDevice = false;            // every open fails with NoOutputDevice
    int playFailure = NoError;        // code the next play records instead of playing

    QString fileName() const override
    {
        ++calls;
        return m_fileName;
    }
    void setFileName(const QString& name) override
    {
        ++calls;
        m_fileName = name;
    }
    void open() override
    {
        ++calls;
        if (m_open)
            closeDevice();
        log << QStringLiteral("open ") + shortName();
        const int code = noDevice ? int(NoOutputDevice) : openFailures.value(shortName());
        if (code != NoError) {
            m_error = code;
            throw MidiPlayerError("open failed");
        }
        m_open = true;
        m_state = Ready;
        m_error = NoError;
    }
    void close() override
    {
        ++calls;
        if (m_open)
            closeDevice();
    }
    void play() override
    {
        ++calls;
        if (!m_open)
            throw MidiPlayerError("no device is open");
        const QString prefix = QStringLiteral("play ") + shortName() + QStringLiteral(": ");
        if (playFailure != NoError) {
            m_error = playFailure;
            playFailure = NoError;
            log << prefix + QStringLiteral("fails");
            return;
        }
        switch (m_state) {
        case Ready: log << prefix + QStringLiteral("start"); break;
        case Playing: log << prefix + QStringLiteral("plays on"); break;
        case AtEnd: log << prefix + QStringLiteral("rewind, start"); break;
        }
        m_state = Playing;
        m_error = NoError;
    }
    int error() const override
    {
        ++calls;
        return m_error;
    }
    QString errorText() const override
    {
        ++calls;
        return QStringLiteral("error %1 for %2").arg(m_error).arg(shortName());
    }

    // A device opened and playing before the test begins.
    void alreadyPlaying(const QString& name)
    {
        m_fileName = name;
        m_open = true;
        m_state = Playing;
    }
    // The piece plays to its end; the device then reports.
    void pieceEnds()
    {
        if (m_state == Playing) {
            m_state = AtEnd;
            log << QStringLiteral("ends ") + shortName();
        }
        report();
    }
    // A report about an earlier play: the device's mode is queried.
    void report() { m_error = m_open ? NoError : NotOpen; }

private:
    enum State { Ready, Playing, AtEnd };

    QString shortName() const { return QFileInfo(m_fileName).fileName(); }
    void closeDevice()
    {
        log << QStringLiteral("close ") + shortName();
        m_open = false;
        m_state = Ready;
        m_error = NoError;
    }

    QString m_fileName;
    bool m_open = false;
    State m_state = Ready;
    int m_error = NoError;
};
