// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "game/GameHost.h"

#include <QColor>

// The RGB values of the engine's colours: the window paints the well and the preview with them.
namespace EnginePalette {

QColor colour(Colour entry);

}  // namespace EnginePalette
