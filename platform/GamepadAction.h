// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// What a gamepad asks of the game. The first five stand for the player's control keys; Start and
// Back for the keys and buttons the main window gives them (Enter, the pause button, Escape).
enum class GamepadAction {
    Left,
    Right,
    Drop,
    ColourCycle,
    Rotate,
    Start,
    Back,
};
