// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "audio/MidiPresets.h"

#include <cstddef>
#include <map>
#include <string>

// The keys each preset of a SoundFont has a sample for. A key counts when a zone of the preset
// and a zone with a sample of that zone's instrument both take it, and so do their global zones
// where these set a key range; velocity ranges are not looked at. Only the preset data is read.
// A file that cannot be read or is damaged gives what was read before the damage, or nothing.
std::map<MidiPreset, MidiKeys> soundFontKeys(const std::string& path);

// The same from the contents of the SoundFont's "pdta" list (its sub-chunks, after "pdta").
std::map<MidiPreset, MidiKeys> soundFontKeys(const unsigned char* pdta, std::size_t size);
