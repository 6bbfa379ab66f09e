// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <bitset>
#include <cstddef>
#include <map>
#include <utility>

// The SoundFont presets a Standard MIDI File plays its notes with, as (bank, program), and the
// keys each of them plays (note-ons of velocity above 0): bank 128 for the percussion channel
// (MIDI channel 10), bank 0 for the others; a channel that plays before its first program
// change plays program 0. Bank selects are not followed. A file cut short or damaged gives what
// was read up to the damage.
using MidiPreset = std::pair<int, int>;
using MidiKeys = std::bitset<128>;
std::map<MidiPreset, MidiKeys> notesPlayed(const unsigned char* data, std::size_t size);
