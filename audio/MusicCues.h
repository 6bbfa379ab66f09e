// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

#include <functional>

class MidiPlayer;
struct Settings;

// The game's music: tune n is the file "n.mid" in the game's folder, played for a game event
// (1 a run of three, 2 a longer run, 3 an emptied well, 4 game over, 5 a new record, 6 a new
// game). The main window owns the cues together with the player and the settings they work on.
//
// A cue never fails its caller. The first failure of the device is shown once through showError;
// after it the cues stay silent until the player's own reports clear the recorded code. (A sound
// server that goes away is the player's to tell once: see MidiPlayer.)
class MusicCues {
public:
    // showError shows a failure's text in a modal box; it may run a nested event loop.
    // tuneFolder is where the tunes are; empty means the executable's folder.
    MusicCues(Settings& settings, MidiPlayer& player, std::function<void(const QString&)> showError,
              const QString& tuneFolder = {});

    void PlayTune(int n);
    // The sound switch: turns the music on or off, shows the switch pressed while the music is
    // on (through showPressed, before any tune), then asks for tune 1. Returns whether the music
    // is on when it is done.
    bool SoundButtonClick();
    void setShowPressed(std::function<void(bool pressed)> showPressed);

    QString tuneFileName(int n) const;

private:
    Settings& m_settings;
    MidiPlayer& m_player;
    std::function<void(const QString&)> m_showError;
    std::function<void(bool)> m_showPressed;
    QString m_folder;  // ends with a separator
};
