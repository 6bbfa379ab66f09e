// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Feeds arbitrary bytes to the music player as a tune file: the player's open reads the file and
// checks that it is a standard MIDI file, and a file that passes goes on to FluidSynth's MIDI
// file player, which reads its tracks and events when the piece starts. Here that player is
// timed by the samples written, so the piece is read and played on this thread at once. The
// scan for the presets and keys a tune plays (which picks the SoundFonts to load) reads the
// same bytes first: each preset it finds plays a key and is of bank 0 or the drum kit's 128.

#include "audio/FluidSynthPlayer.h"
#include "audio/MidiPresets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <fluidsynth.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

fluid_synth_t* synth = nullptr;
QString* tuneFile = nullptr;
FluidSynthPlayer* player = nullptr;

void quiet(int, const char*, void*) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
        fluid_set_log_function(level, quiet, nullptr);
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_settings_setint(settings, "synth.polyphony", 64);
    synth = new_fluid_synth(settings);

    // No SoundFont and no audio output: a file that passes the player's check ends its open
    // with "no MIDI output", one that does not with "not a MIDI file".
    FluidSynthPlayer::Options options;
    options.soundFontPlaces = {};
    options.audioDrivers = {};
    player = new FluidSynthPlayer(options);
    tuneFile = new QString(QDir::temp().filePath(
        QStringLiteral("glimmet-midi-fuzz-%1.mid").arg(QCoreApplication::applicationPid())));
    std::atexit([] { QFile::remove(*tuneFile); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const auto& [preset, keys] : notesPlayed(data, size)) {
        if (keys.none() || (preset.first != 0 && preset.first != 128) || preset.second < 0 ||
            preset.second > 127)
            std::abort();
    }

    {
        QFile file(*tuneFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    player->setFileName(*tuneFile);
    bool accepted = false;
    try {
        player->open();
        std::abort();  // without an output device no open succeeds
    } catch (const MidiPlayerError&) {
        if (player->error() == MidiPlayer::NoOutputDevice)
            accepted = true;
        else if (player->error() != MidiPlayer::NotMidiFile)
            std::abort();
    }
    if (!accepted)
        return 0;

    // What play hands to FluidSynth: the file's bytes in memory.
    fluid_player_t* midi = new_fluid_player(synth);
    if (fluid_player_add_mem(midi, data, size) == FLUID_OK && fluid_player_play(midi) == FLUID_OK) {
        float left[64], right[64];
        // A third of a second of music at most: a piece may last for hours.
        for (int block = 0; block < 230 && fluid_player_get_status(midi) == FLUID_PLAYER_PLAYING;
             ++block)
            fluid_synth_write_float(synth, 64, left, 0, 1, right, 0, 1);
    }
    delete_fluid_player(midi);
    fluid_synth_system_reset(synth);
    return 0;
}
