// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/EnginePalette.h"

#include <array>

namespace EnginePalette {

namespace {

// In the order of Colour: the ten piece colours, then the well's own.
constexpr std::array<QRgb, 14> Palette = {
    0xFFFF00,  // yellow
    0x00FFFF,  // aqua
    0xFF0000,  // red
    0x800080,  // purple
    0xFFFFFF,  // white
    0x00FF00,  // lime
    0xFF00FF,  // fuchsia
    0x0000FF,  // blue
    0x000000,  // black
    0x808080,  // grey
    0xC0C0C0,  // an empty cell: silver
    0x000000,  // a piece cell's outline: black
    0xC0C0C0,  // the well: silver
    0xC0C0C0,  // the preview: silver
};
static_assert(int(Colour::EmptyCell) == PieceColourCount);
static_assert(int(Colour::PreviewBackground) + 1 == int(Palette.size()));

}  // namespace

QColor colour(Colour entry)
{
    return QColor::fromRgb(Palette[std::size_t(entry)]);
}

}  // namespace EnginePalette
