// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The synthesizer module the game loads at its first tune (see LazyMidiPlayer).
#include "audio/FluidSynthPlayer.h"
#include "audio/LazyMidiPlayer.h"

extern "C" Q_DECL_EXPORT MidiPlayer* glimmet_create_midi_player()
{
    return new FluidSynthPlayer;
}
