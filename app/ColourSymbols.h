// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "game/GameHost.h"

#include <QColor>
#include <QRect>

class QPainter;

// The colour-vision aid: one symbol for each of the ten cell colours, so that a player who
// cannot tell two colours apart tells their cells apart by the symbol. The symbols are vector
// shapes drawn at device pixels, so they stay sharp at any screen density, and they are inked in
// black or in white, whichever stands out more against the cell.
namespace ColourSymbols {

constexpr int Count = PieceColourCount;

// The symbol of a cell colour, 0 to 9: the piece colour's own index; -1 for the well's own
// colours (the empty cell).
constexpr int symbolOf(Colour fill)
{
    return pieceColourIndex(fill);
}

// Black or white, whichever contrasts more with the fill.
QColor inkFor(QColor fill);

// Draws the symbol centred in a cell's inside, given in device pixels of the painter's device.
void draw(QPainter& painter, const QRect& inside, int symbol, QColor ink);

}  // namespace ColourSymbols
