// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
#include <cstdint>
#include <string>

// The program-wide settings: the five control keys, the game parameters of the settings page
// and the record. One object lives for the whole run (created by main); the engine, the main
// window and the settings file all work on that one object by reference.
//
// Keys are Windows virtual-key codes, so old settings files keep their meaning on any platform.
struct Settings {
    std::int32_t KeyLeft = 0x64;        // keypad 4
    std::int32_t KeyRight = 0x66;       // keypad 6
    std::int32_t KeyColorCycle = 0x65;  // keypad 5
    std::int32_t KeyDrop = 0x60;        // keypad 0
    std::int32_t KeyRotate = 0x61;      // keypad 1
    std::int32_t BestScore = 0;
    // The record holder's name in UTF-8, at most 20 characters.
    std::string BestName;
    // The stored 21-byte name field as last read or written (length byte and 20 character
    // bytes). A save overlays the new name on it, so bytes past the name keep what they held.
    std::array<std::uint8_t, 21> BestNameField{};
    bool SoundOn = true;  // never stored

    // Given their start-up values by the main window just before the settings file is read.
    std::int32_t Difficulty = 0;
    std::int32_t ColorCount = 0;
    std::int32_t ColumnCount = 0;
    bool ClassicMode = false;
    bool ExtendedPieces = false;

    bool operator==(const Settings&) const = default;
};
