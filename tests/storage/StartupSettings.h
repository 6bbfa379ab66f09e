// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "core/Settings.h"

#include <sys/types.h>

// The user the permission cases run as when the tests run as root.
constexpr uid_t kNobody = 65534;

// The settings as the main window has them just before the file is read.
inline Settings startupSettings()
{
    Settings s;
    s.Difficulty = 5;
    s.ColorCount = 3;
    s.ColumnCount = 9;
    s.ClassicMode = true;
    s.ExtendedPieces = false;
    return s;
}
