// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QImage>

// The game's pictures. The title page's pictures lie over its background (`page`, Intro-p): each
// keyed picture is flattened onto the part of the page beneath it, so its soft edges blend into
// exactly what the player sees around them.
namespace Pictures {

constexpr QSize PageSize{518, 216};

QImage introBackground();               // Intro-p, 518 x 216
QImage introTitle(const QImage& page);  // Intro-t, 401 x 129, keyed, at 56, -24
// Controls, 124 x 137, keyed, at 2, 80, with its caption under the keys
QImage controlsTile(const QImage& page, const QString& caption);
QImage startTile(const QImage& page);  // Start, 124 x 137, keyed, at 392, 80
QImage pinkBackground();               // Pink_bg, 183 x 173
QImage logo(const QImage& pink);       // 161 x 36, 16 colours, keyed, over Pink_bg

QImage stopwatch(int size);  // the pause button's picture
QImage noEntry(int size);    // the end button's picture
QImage speaker(int size);    // the music switch, 16 (and 32) pixels
QImage icon(int size);       // the program's icon

}  // namespace Pictures
