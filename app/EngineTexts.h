// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

#include <string>

// The engine writes its texts in Czech and knows nothing of translation: the window turns them
// into the game's language as they arrive. A text may be one of the engine's fixed texts or
// begin with one ("Konec hry, skóre: " followed by the score); the rest is kept as it is.
QString engineText(const std::string& text);
