// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "audio/MidiPlayer.h"

#include <QString>

#include <memory>

// The music device as the game holds it: the synthesizer lives in a module beside the executable
// (libglimmet_synth.so) that is loaded at the first open, so the start-up neither maps nor links
// the synthesizer and its sound libraries. Until then the commands need nothing of it; a module
// that cannot be loaded counts as no output device.
class LazyMidiPlayer : public MidiPlayer {
public:
    // modulePath empty: libglimmet_synth.so in the executable's folder.
    explicit LazyMidiPlayer(const QString& modulePath = {});
    ~LazyMidiPlayer() override;

    QString fileName() const override;
    void setFileName(const QString& name) override;
    void open() override;
    void close() override;
    void play() override;
    int error() const override;
    QString errorText() const override;

    // Whether the module has been loaded (for tests and figures).
    bool loaded() const { return real != nullptr; }

private:
    bool load();

    QString modulePath;
    bool tried = false;
    std::unique_ptr<MidiPlayer> real;
    QString name;
    int code = NoError;
};

// The module's one entry point: a new synthesizer-backed player.
extern "C" {
using GlimmetCreateMidiPlayer = MidiPlayer* (*)();
}
