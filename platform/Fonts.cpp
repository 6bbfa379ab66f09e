// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/Fonts.h"

#include <QStringList>

// Builds a font sized in pixels rather than points, so the screen's DPI setting does not change
// it.
QFont GameFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    // Must be above zero: Qt ignores other sizes with a warning.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}
