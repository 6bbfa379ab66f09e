// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <stdexcept>
#include <string>

// The one error type of the game's readers. Its message is what the player sees in the error box
// ("Cannot open file Intro-p.zcb", "error", "Bitmap image is not valid").
class GlimmetError : public std::runtime_error {
public:
    explicit GlimmetError(const std::string& message) : std::runtime_error(message) {}
};
