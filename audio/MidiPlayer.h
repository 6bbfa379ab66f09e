// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

#include <stdexcept>

// Raised by MidiPlayer::open when the device cannot be opened, and by play without an open device.
// The music cues catch it; the player never sees it.
class MidiPlayerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The device that plays one MIDI file at a time for the music cues. The owner of the cues (the
// main window) owns the player; tests use a fake.
//
// Every command records its result in error(): 0 for success, a non-zero code otherwise, and the
// code stays until the next command replaces it. Running out of memory is a failure like any
// other: recorded, and raised as MidiPlayerError. Reports of a play (it reached its end, was
// interrupted or failed) arrive later on the user-interface thread; the player then asks the
// device for its mode, which records 0 while a device is open and NotOpen otherwise. That mode
// query is the only way a failure code gives way to 0 without a new command.
//
// A lost output is told once: the first command that finds the sound server gone records
// OutputLost; the pieces after it play to nobody, silent, recording 0, and the music is heard
// again as soon as the server is back. A server that stops answering is not told at all: the
// piece it does not answer for in time is silent. No command waits on the sound server or the
// audio output for more than a fraction of a second.
//
// The texts are in the game's language (the context "Music" of its translation).
class MidiPlayer {
public:
    // Result codes. NoOutputDevice means there is nothing to play through (no synthesizer sound
    // set, no audio output); the cues stay silent then without a message.
    enum Code : int {
        NoError = 0,
        NotOpen = 1,         // a command needed an open device
        CannotOpenFile = 2,  // the file is missing or cannot be read
        NotMidiFile = 3,     // the file is not a standard MIDI file
        DeviceFailed = 4,    // the synthesizer refused a command
        OutOfMemory = 5,     // the memory ran out while a command was carried out
        OutputLost = 6,      // the sound server (or audio output) the music played to went away
        NoOutputDevice = 343,
    };

    virtual ~MidiPlayer() = default;

    // The file the next open is for; empty at start.
    virtual QString fileName() const = 0;
    virtual void setFileName(const QString& name) = 0;

    // Opens a device for fileName(), closing an open one first. On failure records the code and
    // throws MidiPlayerError.
    virtual void open() = 0;
    // Stops what plays, silences every note and closes the device; records the result. Raises
    // nothing; does nothing when no device is open.
    virtual void close() = 0;
    // Starts playing from the current position and returns at once; a piece that has played to
    // its end starts again from its beginning, a piece that is playing plays on. Records the
    // result. Throws MidiPlayerError, recording nothing, when no device is open.
    virtual void play() = 0;

    virtual int error() const = 0;
    // The text for error(): a sentence for the player, "Unknown error code" for a code without one.
    virtual QString errorText() const = 0;
};
