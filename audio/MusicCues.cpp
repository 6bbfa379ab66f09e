// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "audio/MusicCues.h"

#include "audio/MidiPlayer.h"
#include "core/Settings.h"
#include "platform/Process.h"

MusicCues::MusicCues(Settings& settings, MidiPlayer& player,
                     std::function<void(const QString&)> showError, const QString& tuneFolder)
    : m_settings(settings),
      m_player(player),
      m_showError(std::move(showError)),
      m_folder(tuneFolder.isEmpty() ? Process::dataFolder() : tuneFolder)
{
    if (!m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

QString MusicCues::tuneFileName(int n) const
{
    return m_folder + QString::number(n) + QStringLiteral(".mid");
}

void MusicCues::PlayTune(int n)
{
    // Music off: the device is not touched at all.
    if (!m_settings.SoundOn)
        return;
    const QString name = tuneFileName(n);
    // A failure already shown keeps the music silent, without another word.
    if (m_player.error() != MidiPlayer::NoError)
        return;
    try {
        // The same tune again reuses its device: playing, it plays on; ended, it starts over.
        if (m_player.fileName() != name) {
            if (!m_player.fileName().isEmpty())
                m_player.close();
            m_player.setFileName(name);
            m_player.open();
        }
        m_player.play();
    } catch (...) {
        // The failing command has recorded its code; the game event goes on regardless.
    }
    const int code = m_player.error();
    if (code != MidiPlayer::NoError && code != MidiPlayer::NoOutputDevice && m_showError)
        m_showError(m_player.errorText());
}

void MusicCues::setShowPressed(std::function<void(bool pressed)> showPressed)
{
    m_showPressed = std::move(showPressed);
}

bool MusicCues::SoundButtonClick()
{
    m_settings.SoundOn = !m_settings.SoundOn;
    if (m_showPressed)
        m_showPressed(m_settings.SoundOn);
    // Switching on plays tune 1 at once; switching off lets a playing tune go on to its end.
    PlayTune(1);
    // An error box inside PlayTune runs events: read the switch afresh.
    return m_settings.SoundOn;
}
